/*
 * Tests how the identity reply "revision.model.serial", written in hex fields, is parsed and
 * produced, checking that the two functions agree on its fixed length. It also tests the status
 * lines built from an identity, the model name and layout lookups, and how revisions are ordered
 * against the oldest supported one.
 */
#include <gtest/gtest.h>

#include "device/Identity.h"
#include "device/Protocol.h"

namespace tessera {
namespace {

TEST(Identity, ParsesTheThreeHexValues) {
    // "122204.03.0010" gives revision 0x122204, model 3 and serial 0x10. The status line prints
    // the serial in decimal as 16 but the revision as its hex digits.
    const auto reply = ParseIdentityReply("122204.03.0010");
    ASSERT_TRUE(reply.complete);
    const Identity* id = &reply.identity;
    EXPECT_EQ(id->revision, 0x122204u);
    EXPECT_EQ(id->modelCode, 3);
    EXPECT_EQ(id->serial, 16);
    EXPECT_EQ(IdentityStatus(*ModelName(id->modelCode), *id),
              "Status: Damson SW Rev:122204 Serial:16\n");
}

TEST(Identity, ReplyMissingAValueIsIncompleteWithZeros) {
    // Each text lacks a field or has a non-hex field; "Ok" is not an identity reply at all.
    for (const char* text : {"", "122204", "122204.03", "122204.03.", "zz.03.0010", "Ok"}) {
        const auto reply = ParseIdentityReply(text);
        EXPECT_FALSE(reply.complete) << text;
    }
    // Fields parsed before the missing one keep their values, and the missing serial is 0.
    const auto partial = ParseIdentityReply("122204.03");
    EXPECT_EQ(partial.identity.revision, 0x122204u);
    EXPECT_EQ(partial.identity.modelCode, 3);
    EXPECT_EQ(partial.identity.serial, 0);
}

// The unit's reply format and the editor's reading of it are two texts: they must agree.
TEST(Identity, ReplyAsTheUnitSendsItReadsBackWhole) {
    // The maximum values fill 6, 2 and 4 hex digits, so with two dots every reply is 14
    // characters, the same as the zero case once zero-padded.
    for (const Identity& sent : {Identity{0x122204, 3, 0x10}, Identity{0, 0, 0},
                                 Identity{0xFFFFFF, 0xFF, 0xFFFF}, Identity{0x010105, 4, 0xBEEF}}) {
        const std::string text = IdentityReplyText(sent);
        EXPECT_EQ(text.size(), static_cast<std::size_t>(protocol::kIdentityReplyLength)) << text;
        const auto read = ParseIdentityReply(text);
        EXPECT_TRUE(read.complete) << text;
        EXPECT_EQ(read.identity.revision, sent.revision) << text;
        EXPECT_EQ(read.identity.modelCode, sent.modelCode) << text;
        EXPECT_EQ(read.identity.serial, sent.serial) << text;
    }
    EXPECT_EQ(IdentityReplyText({0x122204, 3, 0x10}), "122204.03.0010");
}

TEST(Identity, UnknownModelStatusShowsCodeInHex) {
    const Identity id{0x122204, 0x1A, 7};
    // Only codes 0 to 3 have names here; 4 and -1 have none, and an unnamed code appears in the
    // status as lowercase hex.
    EXPECT_EQ(UnknownDeviceStatus(id), "Status: Unknown device id(1a). SW Rev:122204 Serial: 7\n");
    EXPECT_FALSE(ModelName(4).has_value());
    EXPECT_FALSE(ModelName(-1).has_value());
    EXPECT_EQ(*ModelName(0), "Alder");
    EXPECT_EQ(ModelLayout(3), Layout::Extended);
    EXPECT_EQ(ModelLayout(2), Layout::Compact);
}

TEST(Identity, RevisionsCompareAsMonthDayYear) {
    struct Case {
        std::uint32_t revision;
        int expected;  // against 122204
    };
    // The digit pairs read as month, day and two-digit year. For example, 0x010105 is later than
    // 0x122204 because its year 05 is above 04, and 0x123103 is earlier because its year is 03.
    const Case cases[] = {
        {0x122204, 0}, {0x010105, 1},  {0x122104, -1},  {0x123103, -1},
        {0x122304, 1}, {0x112204, -1}, {0xFF122204, 0},  // bits above 23 ignored
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareRevision(c.revision, protocol::kOldestRevision), c.expected)
            << std::hex << c.revision;
    }
}

}  // namespace
}  // namespace tessera
