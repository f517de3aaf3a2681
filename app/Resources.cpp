#include "app/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterTesseraResources() {
    Q_INIT_RESOURCE(tessera);
}

namespace tessera::gui {

void InitResources() {
    static const bool registered = [] {
        RegisterTesseraResources();
        return true;
    }();
    (void)registered;
}

}  // namespace tessera::gui
