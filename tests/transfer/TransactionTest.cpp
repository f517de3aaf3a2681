#include <gtest/gtest.h>

#include <functional>

#include "common/Messages.h"
#include "device/Protocol.h"
#include "image/Checksum.h"
#include "tests/transfer/TransferRig.h"

namespace tessera::testing {
namespace {

using Message = std::pair<std::string, MessageIcon>;

std::string Status(const std::string& text) {
    return "status: " + text;
}
std::string Stop(const std::string& text) {
    return "stop: " + text;
}
std::string Box(const std::string& text) {
    return "box: " + text;
}

std::string Formatted(const char* format, const char* name) {
    char text[256];
    std::snprintf(text, sizeof text, format, name, name);
    return text;
}

Trace NoOkAfter(Trace head) {
    head.insert(head.end(), 8, "p40");  // a ReadReply of 20 that never completes
    return head;
}

struct WayOut {
    const char* name;
    int modelCode;
    int direction;
    std::function<void(sim::Faults&)> faults;
    std::function<void(Rig&)> setUp;  // disturbs the line or the window's images
    int baud;
    const char* portName;
    int result;
    std::string finalStatus;
    std::vector<Message> messages;
    Trace tail;  // the last events of the line and of the user's view, in order
};

const std::string kAlderSaved = Formatted(msg::kDownloadFailedFormat, "Alder");

std::vector<WayOut> AllWaysOut() {
    const auto none = [](sim::Faults&) {};
    const auto asIs = [](Rig&) {};
    const Trace refused9 = Joined(NoOkAfter({"> e", "p18"}), {Stop(msg::kConnectFailed), "close"});
    Trace step19 = NoOkAfter({"> e", "p18"});
    step19.insert(step19.end(), {Stop(msg::kSpeedFailed), Status(msg::kStatusConnectFailed), "> X",
                                 "p18", "p100", "close"});
    const auto endDownload = [](const std::string& box, const char* status) {
        return Trace{"> X", "p18", "p100", "close", Box(box), Status(status)};
    };
    const Trace uploadDone = {"> X",
                              "p18",
                              "> 05",
                              "p25",
                              "p100",
                              "close",
                              Box(Formatted(msg::kUploadDoneFormat, "Cedar")),
                              Status(msg::kStatusUploadDone)};
    Trace commError = {"> [256 bytes]", "p125", Status(msg::kStatusCommError)};
    commError = Repeated(commError, {"> e", "p18"}, 10);
    commError.insert(commError.end(), {"> X", "p18", "p100", "close",
                                       Box(Formatted(msg::kUploadFailedFormat, "Alder")),
                                       Status(msg::kStatusUploadFailed)});
    const std::string unknown = "Status: Unknown device id(4). SW Rev:122204 Serial: 16\n";
    const std::string noSerial = "Status: Unknown device id(0). SW Rev:122204 Serial: 0\n";
    const std::string noValues = "Status: Unknown device id(0). SW Rev:000000 Serial: 0\n";
    const auto unknownTail = [](const std::string& status) {
        return Trace{"> I", "p18",   Status(status),           "> X",
                     "p18", "close", Stop(msg::kUnknownDevice)};
    };
    const auto noiseBeforeIdentity = [](const char* noise) {
        return [noise](Rig& rig) {
            rig.line.beforeWrite = [&rig, noise](std::span<const std::uint8_t> bytes) {
                if (bytes.size() == 1 && bytes[0] == protocol::kIdentify) {
                    rig.sim.Deliver(ToBytes(noise));
                }
            };
        };
    };
    const std::string old = "Status: Damson SW Rev:122104 Serial:16\n";

    return {
        {"Silent",
         3,
         1,
         [](sim::Faults& f) { f.neverAnswer = true; },
         asIs,
         57600,
         "COM1",
         -1,
         msg::kStatusConnecting,
         {{msg::kConnectFailed, MessageIcon::Stop}},
         refused9},
        {"OkWithLineEnd",
         0,
         0,
         [](sim::Faults& f) { f.okWithLineEnd = true; },
         asIs,
         57600,
         "COM1",
         -1,
         msg::kStatusConnecting,
         {{msg::kConnectFailed, MessageIcon::Stop}},
         refused9},
        {"NoSuchPort",
         3,
         1,
         none,
         asIs,
         57600,
         "COM7",
         -1,
         msg::kStatusConnecting,
         {{std::string(msg::kConnectFailed) + "\n\nCOM7: No such file or directory",
           MessageIcon::Stop}},
         // Nothing reaches the line: the writes only pause.
         Joined(NoOkAfter({Status(msg::kStatusConnecting), "p1000", "p100", "p18"}),
                {Stop(std::string(msg::kConnectFailed) + "\n\nCOM7: No such file or directory")})},
        {"AnswersAtTheOldSpeed",
         2,
         1,
         none,
         asIs,
         31250,
         "COM1",
         -1,
         msg::kStatusConnectFailed,
         {{msg::kSpeedFailed, MessageIcon::Stop}},
         step19},
        {"ReopenRefused",
         1,
         0,
         none,
         [](Rig& rig) {
             rig.line.beforeOpen = [&rig](int index) {
                 rig.sim.RefuseOpenSteps({.device = index == 1});
             };
         },
         57600,
         "COM1",
         -1,
         msg::kStatusConnectFailed,
         {{std::string(msg::kSpeedFailed) + "\n\nCOM1: No such file or directory",
           MessageIcon::Stop}},
         // The X cannot reach a port that is not open; its pacing and the pause still run.
         Joined(NoOkAfter({"p100", "p18"}),
                {Stop(std::string(msg::kSpeedFailed) + "\n\nCOM1: No such file or directory"),
                 Status(msg::kStatusConnectFailed), "p18", "p100"})},
        {"UnknownModel",
         0,
         1,
         [](sim::Faults& f) { f.unknownModel = true; },
         asIs,
         57600,
         "COM1",
         -1,
         unknown,
         {{msg::kUnknownDevice, MessageIcon::Stop}},
         unknownTail(unknown)},
        {"IdentityWithoutSerial",
         0,
         1,
         none,
         noiseBeforeIdentity("122204.00"),
         57600,
         "COM1",
         -1,
         noSerial,
         {{msg::kUnknownDevice, MessageIcon::Stop}},
         unknownTail(noSerial)},
        {"IdentityWithoutValues",
         0,
         0,
         none,
         noiseBeforeIdentity("?"),
         57600,
         "COM1",
         -1,
         noValues,
         {{msg::kUnknownDevice, MessageIcon::Stop}},
         unknownTail(noValues)},
        {"OldFirmware",
         3,
         0,
         [](sim::Faults& f) { f.oldFirmware = true; },
         asIs,
         57600,
         "COM1",
         -1,
         old,
         {{msg::kFirmwareTooOld, MessageIcon::Stop}},
         {"> I", "p18", Status(old), Stop(msg::kFirmwareTooOld), "> X", "p18", "p100", "close"}},
        {"NoSavedConfig",
         0,
         1,
         [](sim::Faults& f) { f.noSavedConfig = true; },
         asIs,
         28800,
         "COM1",
         -1,
         msg::kStatusDownloadFailed,
         {{kAlderSaved, MessageIcon::None}},
         endDownload(kAlderSaved, msg::kStatusDownloadFailed)},
        {"StopAfterBlocks",
         0,
         1,
         [](sim::Faults& f) { f.stopAfterBlocks = 5; },
         asIs,
         57600,
         "COM1",
         -1,
         msg::kStatusDownloadFailed,
         {{kAlderSaved, MessageIcon::None}},
         endDownload(kAlderSaved, msg::kStatusDownloadFailed)},
        {"CorruptImage",
         3,
         1,
         [](sim::Faults& f) { f.corruptImage = true; },
         asIs,
         57600,
         "COM1",
         -1,
         msg::kStatusDownloadFailed,
         {{Formatted(msg::kDownloadFailedFormat, "Damson"), MessageIcon::None}},
         endDownload(Formatted(msg::kDownloadFailedFormat, "Damson"), msg::kStatusDownloadFailed)},
        {"HangUpDuringDownload",
         0,
         1,
         [](sim::Faults& f) { f.hangUpAfterBlocks = 2; },
         asIs,
         57600,
         "COM1",
         -1,
         msg::kStatusDownloadFailed,
         {{kAlderSaved, MessageIcon::None}},
         endDownload(kAlderSaved, msg::kStatusDownloadFailed)},
        {"DownloadDone",
         1,
         1,
         none,
         asIs,
         14400,
         "COM1",
         0,
         msg::kStatusDownloadDone,
         {{Formatted(msg::kDownloadDoneFormat, "Birch"), MessageIcon::None}},
         endDownload(Formatted(msg::kDownloadDoneFormat, "Birch"), msg::kStatusDownloadDone)},
        {"CorruptUpload",
         3,
         0,
         none,
         [](Rig& rig) { rig.extended[kExtended.checksum] ^= 0x10; },
         57600,
         "COM1",
         -1,
         msg::kStatusUploadFailed,
         {{msg::kUploadCorrupt, MessageIcon::Stop},
          {Formatted(msg::kUploadFailedFormat, "Damson"), MessageIcon::None}},
         // Nothing but the closing X after the transaction's own commands.
         {"> I", "p18", Status("Status: Damson SW Rev:122204 Serial:16\n"),
          Status(msg::kStatusUploadStart), Stop(msg::kUploadCorrupt), "> X", "p18", "p100", "close",
          Box(Formatted(msg::kUploadFailedFormat, "Damson")), Status(msg::kStatusUploadFailed)}},
        {"ShortWrite",
         0,
         0,
         [](sim::Faults& f) { f.hangUpAfterBlocks = 3; },
         asIs,
         57600,
         "COM1",
         -1,
         msg::kStatusUploadFailed,
         {{Formatted(msg::kUploadFailedFormat, "Alder"), MessageIcon::None}},
         commError},
        {"UploadDone",
         2,
         0,
         none,
         asIs,
         9600,
         "COM1",
         0,
         msg::kStatusUploadDone,
         {{Formatted(msg::kUploadDoneFormat, "Cedar"), MessageIcon::None}},
         uploadDone},
        {"UploadDoneWithoutFinalOk",
         2,
         0,
         [](sim::Faults& f) { f.noFinalOk = true; },
         asIs,
         57600,
         "COM1",
         0,
         msg::kStatusUploadDone,
         {{Formatted(msg::kUploadDoneFormat, "Cedar"), MessageIcon::None}},
         Joined({"p40", "p100"}, uploadDone)},
    };
}

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, EndsTheLinkInItsOwnOrderWithItsTexts) {
    const WayOut& c = GetParam();
    sim::ProcessorConfig config;
    config.modelCode = c.modelCode;
    c.faults(config.faults);
    Rig rig(std::move(config));
    c.setUp(rig);
    const CompactImage compactBefore = rig.compact;
    const ExtendedImage extendedBefore = rig.extended;

    EXPECT_EQ(rig.Run(c.direction, c.baud, c.portName), c.result);

    EXPECT_EQ(rig.host.LastStatus(), c.finalStatus);
    EXPECT_EQ(rig.host.Messages(), c.messages);
    const Trace trace = rig.TraceSince();
    ASSERT_GE(trace.size(), c.tail.size());
    EXPECT_EQ(Trace(trace.end() - static_cast<std::ptrdiff_t>(c.tail.size()), trace.end()), c.tail);
    EXPECT_FALSE(rig.sim.PortOpen());
    if (c.result != 0 || c.direction == kDirectionUpload) {
        EXPECT_EQ(rig.compact, compactBefore);
        EXPECT_EQ(rig.extended, extendedBefore);
    }
    // The next transaction finds the port free, unless the far end has gone.
    rig.line.beforeOpen = nullptr;
    rig.sim.RefuseOpenSteps({});
    if (!rig.sim.DeviceGone()) {
        SerialPort next(rig.line, rig.clock);
        EXPECT_EQ(next.Open("COM1", protocol::kConnectBaud, protocol::kParityNone), kOpenOk);
    }
}

INSTANTIATE_TEST_SUITE_P(Transaction, WaysOut, ::testing::ValuesIn(AllWaysOut()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tessera::testing
