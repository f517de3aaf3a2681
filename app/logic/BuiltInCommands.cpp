// The import and transfer commands the window runs.

#include "app/logic/EditorCommands.h"
#include "app/logic/ImportCommands.h"
#include "app/logic/SerialPortLine.h"
#include "app/logic/TransferCommands.h"

namespace tessera {

EditorCommands BuiltInEditorCommands() {
    EditorCommands commands{};
    commands.importOutputConfiguration = RunImportOutputConfiguration;
    commands.importExecute = RunImportExecute;
    AddTransferCommands(commands, SerialPortLines());
    return commands;
}

}  // namespace tessera
