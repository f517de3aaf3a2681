#pragma once
// Dialog 130: the COM port and the speed of a download or an upload, asked before every transfer.

#include <windows.h>

#include <optional>

#include "app/logic/ConnectChoice.h"

namespace tessera::win32 {

// Opens the dialog at `opening`; the user's choice after OK, nothing after Cancel. With
// `offerBackup` (an upload) its check box offers to save the processor's configuration first.
std::optional<ConnectChoice> AskConnectChoice(HWND owner, const ConnectChoice& opening,
                                              bool offerBackup);

}  // namespace tessera::win32
