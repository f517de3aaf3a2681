#pragma once
// A command's text on stdout: a full disk or a closed pipe is a failure, not a success with
// missing text.

namespace tessera::cli {

// Flushes stdout; when any of the command's text could not be written, says so on stderr and
// returns false.
bool FinishStandardOutput();

}  // namespace tessera::cli
