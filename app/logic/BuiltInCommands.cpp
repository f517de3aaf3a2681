// The import and transfer commands this build links in; each joins here when it is written.

#include "app/logic/EditorCommands.h"
#include "app/logic/ImportCommands.h"

namespace tessera {

EditorCommands BuiltInEditorCommands() {
    EditorCommands commands;
    commands.importOutputConfiguration = RunImportOutputConfiguration;
    commands.importExecute = RunImportExecute;
    return commands;
}

}  // namespace tessera
