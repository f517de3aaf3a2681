#pragma once
// Dialog 131: the modal display of a running transfer (its steps, the status text, blocks done
// of blocks in all) and its Cancel. It closes only when the transfer has ended.

#include <windows.h>

#include <string>

#include "app/logic/TransferSession.h"

namespace tessera::win32 {

class ProgressDialog final : public ProgressDisplay {
  public:
    ProgressDialog(HWND owner, const std::string& title, TransferSession& session);

    void ShowSteps(const std::string& lines) override;
    void ShowStatus(const std::string& line) override;
    void ShowBlocks(int done, int total) override;
    void ShowStopping() override;
    void RunModal() override;
    void Close() override;

  private:
    static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam);
    INT_PTR Answer(LRESULT result);
    // Tells every message box of this thread OK; returns how many were open.
    int DismissBoxes() const;
    // The session ends: the system ends the process once WM_ENDSESSION returns, so the worker's
    // calls are served here until it has ended the link.
    void ServeUntilClosed();
    // Each draws its part of the kept state into the dialog, once it exists.
    void DrawSteps() const;
    void DrawStatus() const;
    void DrawBlocks() const;
    void DrawCancel() const;

    HWND owner_;
    std::wstring title_;
    TransferSession& session_;
    HWND dialog_ = nullptr;
    bool closed_ = false;
    // What the display shows, kept for the dialog that exists only once RunModal has begun.
    std::wstring steps_;
    std::wstring status_;
    int blocksDone_ = 0;
    int blocksTotal_ = 0;
    bool stopping_ = false;
};

}  // namespace tessera::win32
