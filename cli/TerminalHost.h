#pragma once
// What the window would show, written to stderr: status texts and messages one per line, and a
// progress bar while blocks move when stderr is a terminal.

#include "common/UserHost.h"

namespace tessera::cli {

class TerminalHost final : public UserHost {
  public:
    TerminalHost();
    ~TerminalHost() override;

    void SetStatus(const std::string& text) override;
    void ShowMessage(const std::string& text, MessageIcon icon) override;
    void ShowProgress(int done, int total) override;

  private:
    void Print(const std::string& text);
    void ClearProgress();

    bool terminal_;
    bool progressShown_ = false;
};

}  // namespace tessera::cli
