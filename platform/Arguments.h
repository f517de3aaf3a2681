#pragma once
// The program's arguments as UTF-8, whatever code page the system runs in.

#include <string>
#include <vector>

namespace tessera {

// `argv` as main received it, the program first. On Windows the wide command line is read
// instead: the ANSI arguments have already lost every character outside the code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace tessera
