/*
 * Builds the program's arguments from the wide command line the system keeps, each converted by
 * Narrow, instead of from main's argv.
 */
#include "platform/Arguments.h"

#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include "platform/windows/WinText.h"

namespace tessera {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        // When the system cannot split the command line, the arguments main received are used
        // unchanged.
        return {argv, argv + argc};
    }
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        arguments.push_back(Narrow(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

}  // namespace tessera
