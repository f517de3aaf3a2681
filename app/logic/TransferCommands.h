#pragma once
// Buttons 1002 and 1003: ask for the port and the speed, run one device transaction over a line
// made for it, and judge what a download brought.

#include "app/logic/TransferLine.h"

namespace tessera {

class EditorWindow;

void RunDownload(EditorWindow& window, const TransferLineFactory& makeLine);
void RunUpload(EditorWindow& window, const TransferLineFactory& makeLine);

}  // namespace tessera
