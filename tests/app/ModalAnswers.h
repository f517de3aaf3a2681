#pragma once
// Answers the dialogs that a click opens, one after another, from inside their modal loops.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

namespace tessera::test {

class ModalAnswers : public QObject {
    Q_OBJECT
  public:
    using Finder = std::function<QWidget*()>;
    using Action = std::function<void(QWidget*)>;

    ModalAnswers();

    // The next dialog must be a modal widget of type T; `act` answers it.
    template <typename T>
    ModalAnswers& Then(std::function<void(T*)> act) {
        return Add([] { return ActiveModalOf<T>(); },
                   [act](QWidget* w) { act(static_cast<T*>(w)); });
    }
    // The next step waits for what `find` returns.
    ModalAnswers& Add(Finder find, Action act);

    bool AllAnswered() const { return next_ == steps_.size(); }
    // Steps that never came, named by their position; the dialogs left open were closed.
    const QStringList& Failures() const { return failures_; }

    template <typename T>
    static QWidget* ActiveModalOf() {
        return qobject_cast<T*>(ActiveModal());
    }
    static QWidget* ActiveModal();

  private:
    void Poll();

    struct Step {
        Finder find;
        Action act;
    };
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QPointer<QWidget> handled_;
    QTimer timer_;
    QElapsedTimer sinceProgress_;
    QStringList failures_;
};

}  // namespace tessera::test
