// The import and transfer commands this build links in; each joins here when it is written.

#include "app/logic/EditorCommands.h"
#include "app/logic/SerialPortLine.h"
#include "app/logic/TransferCommands.h"

namespace tessera {

EditorCommands BuiltInEditorCommands() {
    EditorCommands commands{};
    AddTransferCommands(commands, SerialPortLines());
    return commands;
}

}  // namespace tessera
