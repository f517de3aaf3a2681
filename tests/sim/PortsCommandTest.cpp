// tessera-cli ports and the port mapping as the system sees it, with a test's own alias folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/PortDiscovery.h"
#include "tests/sim/SimProcess.h"

namespace tessera::testing {
namespace {

// Runs the command through the shell and gathers everything it writes to standard output. A popen
// that fails gives an empty string, and the exit status is never looked at, so each test judges
// the printed text alone.
std::string OutputOf(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        std::size_t got = 0;
        // Reads up to 512 bytes at a time until fread returns zero at the end of the stream.
        // Appending by count keeps zero bytes that a C-string append would cut off.
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, got);
        }
        ::pclose(pipe);
    }
    return output;
}

TEST(PortsCommand, ShowsTheSimulatorsAliasAndItsDevice) {
    TempConfigHome home;
    SimProcess sim(home, {"--com", "3"});
    ASSERT_TRUE(sim.Ready());
    const std::string output = OutputOf(std::string(TESSERA_CLI_BINARY) + " ports");
    EXPECT_NE(output.find(home.PortsFolder()), std::string::npos) << output;
    const std::string line = "COM3  " + home.PortsFolder() + "/COM3 -> " + sim.DevicePath();
    EXPECT_NE(output.find(line), std::string::npos) << output;
    // Only COM3 has an alias here, so finding COM16 shows that the listing names the dialog's
    // ports even when no alias exists for them.
    EXPECT_NE(output.find("COM16"), std::string::npos);
}

// An alias that is no link says what it is, rather than passing for a link that cannot be read.
TEST(PortsCommand, AnAliasThatIsNoLinkIsNamedForWhatItIs) {
    TempConfigHome home;
    // A folder named COM5 and a regular file named COM2 stand where links are expected; each must
    // be reported by its kind.
    std::filesystem::create_directories(home.PortsFolder() + "/COM5");
    std::ofstream(home.PortsFolder() + "/COM2") << "not a link";
    const std::string output = OutputOf(std::string(TESSERA_CLI_BINARY) + " ports");
    for (const std::string& line :
         {"COM2  " + home.PortsFolder() + "/COM2  (a regular file, not a link to a device)",
          "COM5  " + home.PortsFolder() + "/COM5  (a folder, not a link to a device)"}) {
        EXPECT_NE(output.find(line), std::string::npos) << output;
    }
}

// Names above COM16 open with --port though the dialog does not offer them: listed after it.
TEST(PortsCommand, ListsAliasesAboveCom16AfterTheDialogsSixteen) {
    TempConfigHome home;
    std::filesystem::create_directories(home.PortsFolder());
    std::filesystem::create_symlink("/dev/null", home.PortsFolder() + "/COM42");
    std::filesystem::create_symlink("/dev/zero", home.PortsFolder() + "/COM17");
    const std::string output = OutputOf(std::string(TESSERA_CLI_BINARY) + " ports");
    // The leading newline and trailing space tie each name to the start of a line, so "COM16"
    // cannot match inside another entry.
    const auto com16 = output.find("\nCOM16 ");
    const auto com17 = output.find("\nCOM17 " + home.PortsFolder() + "/COM17 -> /dev/zero\n");
    const auto com42 = output.find("\nCOM42 " + home.PortsFolder() + "/COM42 -> /dev/null\n");
    ASSERT_NE(com16, std::string::npos) << output;
    EXPECT_NE(com17, std::string::npos) << output;
    EXPECT_NE(com42, std::string::npos) << output;
    // COM42 was created before COM17, yet it must come after it, so aliases above COM16 are sorted
    // by number and not by creation order.
    EXPECT_LT(com16, com17);
    EXPECT_LT(com17, com42);
}

TEST(PortAliasFolder, FollowsTesseraPortsDirElseXdgConfigHomeElseHome) {
    TempConfigHome home;
    // TempConfigHome arranges the environment so that, with no override, the folder is the test's
    // own PortsFolder.
    EXPECT_EQ(PortAliasFolder(), home.PortsFolder());
    ::setenv("TESSERA_PORTS_DIR", "/run/session/ports", 1);
    EXPECT_EQ(PortAliasFolder(), "/run/session/ports");
    ::setenv("TESSERA_PORTS_DIR", "", 1);  // empty: as if unset
    EXPECT_EQ(PortAliasFolder(), home.PortsFolder());
    ::unsetenv("TESSERA_PORTS_DIR");
    ::setenv("XDG_CONFIG_HOME", "", 1);  // unset or empty: the default under $HOME
    ::setenv("HOME", home.Path().c_str(), 1);
    // With both overrides gone and XDG_CONFIG_HOME empty, HOME alone decides; pointing it at the
    // temp home makes the expected path the test's own.
    EXPECT_EQ(PortAliasFolder(), home.Path() + "/.config/tessera/ports");
}

TEST(ResolvePortName, NamesOtherThanComNAreRefusedWithAReason) {
    TempConfigHome home;
    std::string error;
    // A device path is refused outright: the result is empty and the error names the COMn form
    // that is accepted.
    EXPECT_EQ(ResolvePortName("/dev/ttyS0", error), "");
    EXPECT_NE(error.find("COMn"), std::string::npos);
    std::filesystem::create_directories(home.PortsFolder());
    std::filesystem::create_symlink("/dev/null", home.PortsFolder() + "/COM42");
    // A COMn name resolves to the alias path in the folder, not to the link's target /dev/null.
    EXPECT_EQ(ResolvePortName("COM42", error), home.PortsFolder() + "/COM42");
}

}  // namespace
}  // namespace tessera::testing
