// The import and transfer commands this build links in; each joins here when it is written.

#include "app/logic/EditorCommands.h"

namespace tessera {

EditorCommands BuiltInEditorCommands() {
    return EditorCommands{};
}

}  // namespace tessera
