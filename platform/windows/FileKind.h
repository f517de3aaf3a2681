#pragma once
// What an open handle names, for refusing anything but a regular file by what it is.

#include <windows.h>

#include <string>

namespace tessera {

// Why an open handle is not a configuration file or a log; empty for a regular disk file.
std::string NotARegularFile(HANDLE handle);

}  // namespace tessera
