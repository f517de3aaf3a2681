/*
 * Maps each refusing outcome to its message constant; Loaded leaves the switch and gets an empty
 * string.
 */
#include "image/LoadOutcome.h"

#include "common/Messages.h"

namespace tessera {

const char* RefusalMessage(LoadOutcome outcome) {
    switch (outcome) {
        case LoadOutcome::Invalid:
            return msg::kFileInvalid;
        case LoadOutcome::ChecksumMismatch:
            return msg::kChecksumIncorrect;
        case LoadOutcome::Loaded:
            break;
    }
    return "";
}

}  // namespace tessera
