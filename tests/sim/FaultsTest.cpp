/*
 * ApplyFault reads one fault spec into a Faults, returning an empty string when it is accepted and
 * a reason when it is not. The tests check that the listed names set their flags and that counts
 * go to their fields.
 */
#include <gtest/gtest.h>

#include "sim/Faults.h"

namespace tessera::sim {
namespace {

TEST(Faults, NamesAndCountsSetTheirFault) {
    Faults faults;
    for (const char* name :
         {"silent", "no-config", "stop-after=4", "trickle=8", "corrupt", "byte0-high",
          "no-final-ok", "old-firmware", "unknown-model", "ok-crlf", "unplug=0"}) {
        EXPECT_EQ(ApplyFault(name, faults), "") << name;
    }
    EXPECT_TRUE(faults.neverAnswer && faults.noSavedConfig && faults.corruptImage &&
                faults.highNibble && faults.noFinalOk && faults.oldFirmware &&
                faults.unknownModel && faults.okWithLineEnd);
    EXPECT_EQ(faults.stopAfterBlocks, 4);
    EXPECT_EQ(faults.trickleBytes, 8);
    EXPECT_EQ(faults.hangUpAfterBlocks, 0);
}

TEST(Faults, BadSpecsAreRefusedWithAReason) {
    // Refused: a value given to a plain name, counts that are missing, empty, negative, not all
    // digits, zero for trickle, or too large.
    for (const char* option : {"loud", "silent=2", "stop-after", "stop-after=", "stop-after=-1",
                               "stop-after=2x", "trickle=0", "unplug=99999999999"}) {
        Faults faults;
        EXPECT_NE(ApplyFault(option, faults), "") << option;
    }
    Faults faults;
    // The reason for an unknown name contains the trickle=k form.
    EXPECT_NE(ApplyFault("loud", faults).find("trickle=k"), std::string::npos);
}

}  // namespace
}  // namespace tessera::sim
