// The connect dialog's two lines on which device a COM port opens, for every way it can be mapped.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/PortDescription.h"

namespace tessera::test {
namespace {

// Each case gives a mapping, the alias path for that port and the exact lines expected. The home
// prefix becomes ~ only where a slash follows it, which is why /home/annex stays as written.
TEST(PortDescription, EachMappingInTwoLinesWithHomePathsShortened) {
    const std::string home = "/home/ann";
    const std::string alias = "/home/ann/.config/tessera/ports/COM2";
    const struct {
        const char* name;
        PortMapping mapping;
        // When no device is present, an aliasPath adds the alias to create to the advice, and
        // nullopt leaves only the request to plug in an adapter.
        std::optional<std::string> aliasPath;
        std::vector<std::string> lines;
    } cases[] = {
        {"alias",
         {2, PortSource::Alias, alias, "/dev/ttyUSB0"},
         alias,
         {"Opens /dev/ttyUSB0", "through the alias ~/.config/tessera/ports/COM2"}},
        {"unreadable alias",
         {2, PortSource::Alias, alias, ""},
         alias,
         {"The alias ~/.config/tessera/ports/COM2 cannot be read"}},
        {"device",
         {1, PortSource::Device, "/dev/ttyS0", "16550A UART"},
         std::nullopt,
         {"Opens /dev/ttyS0", "16550A UART"}},
        {"none, with an alias folder",
         {3, PortSource::None, "", ""},
         "/home/ann/.config/tessera/ports/COM3",
         {"No device present for this port",
          "Plug in an adapter, or make the alias ~/.config/tessera/ports/COM3"}},
        {"none, the system names its ports",
         {3, PortSource::None, "", ""},
         std::nullopt,
         {"No device present for this port", "Plug in an adapter"}},
        {"a folder that only starts like home",
         {2, PortSource::Alias, "/home/annex/COM2", "/dev/ttyUSB1"},
         "/home/annex/COM2",
         {"Opens /dev/ttyUSB1", "through the alias /home/annex/COM2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole vectors are compared, so an extra or a missing line fails as surely as a wrong
        // word. An alias with an empty device gives a single line.
        EXPECT_EQ(DescribePortMapping(c.mapping, c.aliasPath, home), c.lines);
    }
    // A home of "/" shortens nothing.
    EXPECT_EQ(DescribePortMapping({2, PortSource::Alias, "/COM2", "/dev/x"}, "/COM2", "/"),
              (std::vector<std::string>{"Opens /dev/x", "through the alias /COM2"}));
}

}  // namespace
}  // namespace tessera::test
