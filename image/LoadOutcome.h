#pragma once
// How judging a configuration file ended, for a load and for the file an import reads alike,
// and the one message each refusal shows wherever it is shown.

namespace tessera {

enum class LoadOutcome {
    Loaded,            // length and checksum right: the file loads, or is imported
    Invalid,           // shorter than a compact image
    ChecksumMismatch,  // the image as read does not match its own stored checksum
};

// The editor's message for an outcome that refuses the file; empty for Loaded.
const char* RefusalMessage(LoadOutcome outcome);

}  // namespace tessera
