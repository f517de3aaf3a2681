#include "app/QtSettings.h"

#include <QSettings>
#include <QThreadPool>
#include <QVariant>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace tessera::gui {
namespace {

constexpr const char* kSettingsScope = "tessera";

// The process's one writer, so values land in the order written, and what it has not written
// yet.
class Writer {
  public:
    Writer() { pool_.setMaxThreadCount(1); }

    std::optional<QVariant> Pending(const std::string& key) {
        const std::lock_guard lock(mutex_);
        const auto found = pending_.find(key);
        if (found == pending_.end()) {
            return std::nullopt;
        }
        return found->second.value;
    }

    void Write(const std::string& key, const QVariant& value) {
        std::uint64_t serial = 0;
        {
            const std::lock_guard lock(mutex_);
            serial = ++serial_;
            pending_[key] = {value, serial};
        }
        pool_.start([this, key, value, serial] {
            QSettings(kSettingsScope, kSettingsScope).setValue(QString::fromStdString(key), value);
            const std::lock_guard lock(mutex_);
            // A later value for the key, even an equal one, is still on its way: it stays the one
            // read.
            if (const auto found = pending_.find(key);
                found != pending_.end() && found->second.serial == serial) {
                pending_.erase(found);
            }
        });
    }

    void WaitForDone() { pool_.waitForDone(); }

  private:
    struct Value {
        QVariant value;
        std::uint64_t serial = 0;
    };
    std::mutex mutex_;
    std::map<std::string, Value> pending_;
    std::uint64_t serial_ = 0;
    QThreadPool pool_;  // declared last: it ends first, while what it uses is still there
};

Writer& TheWriter() {
    static Writer writer;
    return writer;
}

QVariant Read(const std::string& key) {
    if (std::optional<QVariant> pending = TheWriter().Pending(key)) {
        return *pending;
    }
    return QSettings(kSettingsScope, kSettingsScope).value(QString::fromStdString(key));
}

}  // namespace

QtSettings::~QtSettings() {
    TheWriter().WaitForDone();
}

bool QtSettings::ReadBool(const std::string& key, bool fallback) const {
    const QVariant value = Read(key);
    return value.isValid() ? value.toBool() : fallback;
}

void QtSettings::WriteBool(const std::string& key, bool value) {
    TheWriter().Write(key, value);
}

std::string QtSettings::ReadString(const std::string& key, const std::string& fallback) const {
    const QVariant value = Read(key);
    return value.isValid() ? value.toString().toStdString() : fallback;
}

void QtSettings::WriteString(const std::string& key, const std::string& value) {
    TheWriter().Write(key, QString::fromStdString(value));
}

}  // namespace tessera::gui
