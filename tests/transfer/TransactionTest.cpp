/*
 * Tabulates every way a transaction can end, as WayOut cases, and runs each one the same way. A
 * case sets faults on the simulated processor before the rig is built, can then disturb the rig's
 * line hooks or images, and runs one transaction. It then checks the result, the final status, the
 * exact list of message boxes and the last events of the merged trace. The helper functions above
 * the table build those expected tails from the fixed sequences each ending shares: the closing X
 * and its pauses, the close, and then the box and status. After every case the test checks that
 * the port is closed. Unless the simulated device has gone, it also checks that COM1 opens again
 * at the connect speed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// The name is passed twice, so the format may use it up to two times. A format that uses it fewer
// times simply ignores the spare argument. Results longer than 255 characters are cut to fit the
// buffer.
std::string Formatted(const char* format, const char* name) {
    char text[256];
    std::snprintf(text, sizeof text, format, name, name);
    return text;
}

Trace NoOkAfter(Trace head) {
    head.insert(head.end(), 8, "p40");  // a ReadReply of 20 that never completes
    return head;
}

// The defaults describe an Alder download at 57600 on COM1 that is expected to fail. Each case
// only overrides the fields it differs in.
struct WayOut {
    const char* name;
    int modelCode = protocol::kModelAlder;
    TransferDirection direction = TransferDirection::Download;
    int baud = 57600;
    const char* portName = "COM1";
    std::function<void(sim::Faults&)> faults = nullptr;
    std::function<void(Rig&)> setUp = nullptr;  // disturbs the line or the window's images
    TransactionResult result = TransactionResult::Failed;
    std::string finalStatus;
    std::vector<Message> messages;
    // The tail is matched against the end of the trace, so whatever happened before those events
    // is not checked.
    Trace tail;  // the last events of the line and of the user's view, in order
};

void PrintTo(const WayOut& c, std::ostream* os) {
    *os << c.name;
}

const std::string kAlderSaved = Formatted(msg::kDownloadFailedFormat, "Alder");
const std::string kDamsonSaved = Formatted(msg::kDownloadFailedFormat, "Damson");
// Why the line failed, beneath the editor's own text.
const std::string kNoSuchPort = "\nCause: COM7 could not be opened: No such file or directory.";
const std::string kGone =
    "\nCause: the serial device is gone (unplugged, or its other end closed).";
const std::string kAlderUploadFailed = Formatted(msg::kUploadFailedFormat, "Alder");

// No X appears in this tail: once the first handshake goes unanswered, the stop message is shown
// and the port is only closed.
Trace NoOkAtFirstHandshake() {
    return Joined(NoOkAfter({"> e", "p18"}), {Stop(msg::kConnectFailed), "close"});
}

// Once the link has moved to the new speed, a failure there still sends X with its pacing and the
// 100 ms pause. The stop box and the connect-failed status come before the X.
Trace NoOkAtNewSpeed() {
    return Joined(NoOkAfter({"> e", "p18"}),
                  {Stop(msg::kSpeedFailed), Status(msg::kStatusConnectFailed), "> X", "p18", "p100",
                   "close"});
}

// After an identity reply that is not understood, X is paced but not followed by the 100 ms pause.
// The stop message comes only after the close.
Trace UnknownDevice(const std::string& status) {
    return {"> I", "p18", Status(status), "> X", "p18", "close", Stop(msg::kUnknownDevice)};
}

Trace DownloadEnd(const std::string& box, const char* status) {
    return {"> X", "p18", "p100", "close", Box(box), Status(status)};
}

// A finished upload sends X, then 05 paced by 25 ms, then the 100 ms pause. The box and the status
// come after the close.
Trace UploadDone(const char* model) {
    return {"> X",
            "p18",
            "> 05",
            "p25",
            "p100",
            "close",
            Box(Formatted(msg::kUploadDoneFormat, model)),
            Status(msg::kStatusUploadDone)};
}

Trace CommError(const std::string& box) {
    // After the failed block, the comm-error status is shown, then ten "e" writes with their 18 ms
    // pacing, before the link is ended.
    Trace trace =
        Repeated({"> [256 bytes]", "p125", Status(msg::kStatusCommError)}, {"> e", "p18"}, 10);
    return Joined(trace,
                  {"> X", "p18", "p100", "close", Box(box), Status(msg::kStatusUploadFailed)});
}

// The third block's bytes stop after 100 for longer than its write may last.
void HoldThirdBlock(Rig& rig) {
    // The counter lives in a shared_ptr because the hook outlives this function and may be copied.
    // Every copy then counts the same blocks.
    auto blocks = std::make_shared<int>(0);
    rig.line.beforeWrite = [&rig, blocks](std::span<const std::uint8_t> bytes) {
        // Only full-size block writes are counted. The third one is held after 100 bytes for 300
        // ms, and the expected cause reports that as 100 of 256 bytes sent.
        if (bytes.size() == protocol::kMaxBlock && ++*blocks == 3) {
            rig.sim.HoldOutput(100, std::chrono::milliseconds{300});
        }
    };
}

// Line noise that arrives just ahead of the identity reply and cuts it short.
std::function<void(Rig&)> NoiseBeforeIdentity(const char* noise) {
    // noise points to a string literal, which stays valid for as long as the stored hook does.
    return [noise](Rig& rig) {
        rig.line.beforeWrite = [&rig, noise](std::span<const std::uint8_t> bytes) {
            // The noise is delivered when the identify byte is written, so it sits in the input
            // before the processor's own reply is read.
            if (bytes.size() == 1 && bytes[0] == protocol::kIdentify) {
                rig.sim.Deliver(ToBytes(noise));
            }
        };
    };
}

std::vector<WayOut> AllWaysOut() {
    // These are the status lines the editor is expected to show for each case's identity reply.
    // Noise of "122204.00" leaves the revision but no id or serial, and "?" leaves none of the
    // values.
    const std::string unknown = "Status: Unknown device id(4). SW Rev:122204 Serial: 16\n";
    const std::string noSerial = "Status: Unknown device id(0). SW Rev:122204 Serial: 0\n";
    const std::string noValues = "Status: Unknown device id(0). SW Rev:000000 Serial: 0\n";
    const std::string old = "Status: Damson SW Rev:122104 Serial:16\n";
    // In CorruptUpload, flipping one bit of the stored checksum makes the upload refuse the image
    // before any block is written. Both HangUp cases and ShortWrite use hangUpAfterBlocks, which
    // leaves the device gone at the end.
    return {
        {.name = "Silent",
         .faults = [](sim::Faults& f) { f.neverAnswer = true; },
         .finalStatus = msg::kStatusConnecting,
         .messages = {{msg::kConnectFailed, MessageIcon::Stop}},
         .tail = NoOkAtFirstHandshake()},
        {.name = "OkWithLineEnd",
         .direction = TransferDirection::Upload,
         .faults = [](sim::Faults& f) { f.okWithLineEnd = true; },
         .finalStatus = msg::kStatusConnecting,
         .messages = {{msg::kConnectFailed, MessageIcon::Stop}},
         .tail = NoOkAtFirstHandshake()},
        {.name = "NoSuchPort",
         .portName = "COM7",
         .finalStatus = msg::kStatusConnecting,
         .messages = {{msg::kConnectFailed + kNoSuchPort, MessageIcon::Stop}},
         // Nothing reaches the line: the writes only pause.
         .tail = Joined(NoOkAfter({Status(msg::kStatusConnecting), "p1000", "p100", "p18"}),
                        {Stop(msg::kConnectFailed + kNoSuchPort)})},
        {.name = "AnswersAtTheOldSpeed",
         .modelCode = protocol::kModelCedar,
         .baud = 31250,  // a speed the unit does not know: it stays at 9600
         .finalStatus = msg::kStatusConnectFailed,
         .messages = {{msg::kSpeedFailed, MessageIcon::Stop}},
         .tail = NoOkAtNewSpeed()},
        {.name = "ReopenRefused",
         .direction = TransferDirection::Upload,
         .setUp =
             [](Rig& rig) {
                 // Only the open with index 1 is refused as a missing device, the reopen at the
                 // new speed, as the speed-failed message shows.
                 rig.line.beforeOpen = [&rig](int index) {
                     rig.sim.RefuseOpenSteps({.device = index == 1});
                 };
             },
         .finalStatus = msg::kStatusConnectFailed,
         .messages = {{std::string(msg::kSpeedFailed) +
                           "\nCause: COM1 could not be opened: No such file or directory.",
                       MessageIcon::Stop}},
         // The X cannot reach a port that is not open; its pacing and the pause still run.
         .tail = Joined(NoOkAfter({"p100", "p18"}),
                        {Stop(std::string(msg::kSpeedFailed) +
                              "\nCause: COM1 could not be opened: No such file or directory."),
                         Status(msg::kStatusConnectFailed), "p18", "p100"})},
        {.name = "UnknownModel",
         .faults = [](sim::Faults& f) { f.unknownModel = true; },
         .finalStatus = unknown,
         .messages = {{msg::kUnknownDevice, MessageIcon::Stop}},
         .tail = UnknownDevice(unknown)},
        {.name = "IdentityWithoutSerial",
         .setUp = NoiseBeforeIdentity("122204.00"),
         .finalStatus = noSerial,
         .messages = {{msg::kUnknownDevice, MessageIcon::Stop}},
         .tail = UnknownDevice(noSerial)},
        {.name = "IdentityWithoutValues",
         .direction = TransferDirection::Upload,
         .setUp = NoiseBeforeIdentity("?"),
         .finalStatus = noValues,
         .messages = {{msg::kUnknownDevice, MessageIcon::Stop}},
         .tail = UnknownDevice(noValues)},
        {.name = "OldFirmware",
         .modelCode = protocol::kModelDamson,
         .direction = TransferDirection::Upload,
         .faults = [](sim::Faults& f) { f.oldFirmware = true; },
         .finalStatus = old,
         .messages = {{msg::kFirmwareTooOld, MessageIcon::Stop}},
         .tail = {"> I", "p18", Status(old), Stop(msg::kFirmwareTooOld), "> X", "p18", "p100",
                  "close"}},
        {.name = "NoSavedConfig",
         .baud = 28800,
         .faults = [](sim::Faults& f) { f.noSavedConfig = true; },
         .finalStatus = msg::kStatusDownloadFailed,
         .messages = {{kAlderSaved, MessageIcon::None}},
         .tail = DownloadEnd(kAlderSaved, msg::kStatusDownloadFailed)},
        {.name = "StopAfterBlocks",
         .faults = [](sim::Faults& f) { f.stopAfterBlocks = 5; },
         .finalStatus = msg::kStatusDownloadFailed,
         .messages = {{kAlderSaved, MessageIcon::None}},
         .tail = DownloadEnd(kAlderSaved, msg::kStatusDownloadFailed)},
        {.name = "CorruptImage",
         .modelCode = protocol::kModelDamson,
         .faults = [](sim::Faults& f) { f.corruptImage = true; },
         .finalStatus = msg::kStatusDownloadFailed,
         .messages = {{kDamsonSaved, MessageIcon::None}},
         .tail = DownloadEnd(kDamsonSaved, msg::kStatusDownloadFailed)},
        {.name = "HangUpDuringDownload",
         .faults = [](sim::Faults& f) { f.hangUpAfterBlocks = 2; },
         .finalStatus = msg::kStatusDownloadFailed,
         .messages = {{kAlderSaved + kGone, MessageIcon::None}},
         .tail = DownloadEnd(kAlderSaved + kGone, msg::kStatusDownloadFailed)},
        {.name = "DownloadDone",
         .modelCode = protocol::kModelBirch,
         .baud = 14400,
         .result = TransactionResult::Ok,
         .finalStatus = msg::kStatusDownloadDone,
         .messages = {{Formatted(msg::kDownloadDoneFormat, "Birch"), MessageIcon::None}},
         .tail =
             DownloadEnd(Formatted(msg::kDownloadDoneFormat, "Birch"), msg::kStatusDownloadDone)},
        {.name = "CorruptUpload",
         .modelCode = protocol::kModelDamson,
         .direction = TransferDirection::Upload,
         .setUp = [](Rig& rig) { rig.extended[kExtended.checksum] ^= 0x10; },
         .finalStatus = msg::kStatusUploadFailed,
         .messages = {{msg::kUploadCorrupt, MessageIcon::Stop},
                      {Formatted(msg::kUploadFailedFormat, "Damson"), MessageIcon::None}},
         // Nothing but the closing X after the transaction's own commands.
         .tail = {"> I", "p18", Status("Status: Damson SW Rev:122204 Serial:16\n"),
                  Status(msg::kStatusUploadStart), Stop(msg::kUploadCorrupt), "> X", "p18", "p100",
                  "close", Box(Formatted(msg::kUploadFailedFormat, "Damson")),
                  Status(msg::kStatusUploadFailed)}},
        {.name = "ShortWrite",
         .direction = TransferDirection::Upload,
         .faults = [](sim::Faults& f) { f.hangUpAfterBlocks = 3; },
         .finalStatus = msg::kStatusUploadFailed,
         .messages = {{kAlderUploadFailed + kGone, MessageIcon::None}},
         .tail = CommError(kAlderUploadFailed + kGone)},
        {.name = "WriteRanOutOfTime",
         .direction = TransferDirection::Upload,
         .setUp = HoldThirdBlock,
         .finalStatus = msg::kStatusUploadFailed,
         .messages = {{kAlderUploadFailed +
                           "\nCause: a write to the line ran out of time with 100 of 256 bytes "
                           "sent.",
                       MessageIcon::None}},
         .tail = CommError(kAlderUploadFailed +
                           "\nCause: a write to the line ran out of time with 100 of 256 bytes "
                           "sent.")},
        {.name = "UploadDone",
         .modelCode = protocol::kModelCedar,
         .direction = TransferDirection::Upload,
         .baud = 9600,
         .result = TransactionResult::Ok,
         .finalStatus = msg::kStatusUploadDone,
         .messages = {{Formatted(msg::kUploadDoneFormat, "Cedar"), MessageIcon::None}},
         .tail = UploadDone("Cedar")},
        {.name = "UploadDoneWithoutFinalOk",
         .modelCode = protocol::kModelCedar,
         .direction = TransferDirection::Upload,
         .faults = [](sim::Faults& f) { f.noFinalOk = true; },
         .result = TransactionResult::Ok,
         .finalStatus = msg::kStatusUploadDone,
         .messages = {{Formatted(msg::kUploadDoneFormat, "Cedar"), MessageIcon::None}},
         .tail = Joined({"p40", "p100"}, UploadDone("Cedar"))},
    };
}

class WaysOut : public ::testing::TestWithParam<WayOut> {};

TEST_P(WaysOut, EndsTheLinkInItsOwnOrderWithItsTexts) {
    const WayOut& c = GetParam();
    // A fresh config rather than Holding is used, so only the case's model code and faults shape
    // the processor. The faults must be set before the Rig copies the config.
    sim::ProcessorConfig config;
    config.modelCode = c.modelCode;
    if (c.faults) {
        c.faults(config.faults);
    }
    Rig rig(std::move(config));
    // setUp runs after the rig exists so it can install line hooks or change the window's images.
    // The images are copied only afterwards, so a deliberate change made by setUp counts as the
    // "before" state.
    if (c.setUp) {
        c.setUp(rig);
    }
    const CompactImage compactBefore = rig.compact;
    const ExtendedImage extendedBefore = rig.extended;

    EXPECT_EQ(rig.Run(c.direction, c.baud, c.portName), c.result);

    EXPECT_EQ(rig.host.LastStatus(), c.finalStatus);
    EXPECT_EQ(rig.host.Messages(), c.messages);
    const Trace trace = rig.TraceSince();
    ASSERT_GE(trace.size(), c.tail.size());
    EXPECT_EQ(Trace(trace.end() - static_cast<std::ptrdiff_t>(c.tail.size()), trace.end()), c.tail);
    EXPECT_FALSE(rig.sim.PortOpen());
    // Only a successful download is allowed to change the window's images. Failures and uploads
    // must leave both images exactly as they were.
    if (c.result != TransactionResult::Ok || c.direction == TransferDirection::Upload) {
        EXPECT_EQ(rig.compact, compactBefore);
        EXPECT_EQ(rig.extended, extendedBefore);
    }
    // The next transaction finds the port free, unless the far end has gone.
    rig.line.beforeOpen = nullptr;
    // The hook and the refused steps are cleared so that a refusal set up by the case does not
    // block the reopen check.
    rig.sim.RefuseOpenSteps({});
    // After a hang-up the simulated device is gone, and opening it again would fail for that
    // reason alone.
    if (!rig.sim.DeviceGone()) {
        SerialPort next(rig.line, rig.clock);
        EXPECT_EQ(next.Open("COM1", protocol::kConnectBaud, protocol::kParityNone), kOpenOk);
    }
}

INSTANTIATE_TEST_SUITE_P(Transaction, WaysOut, ::testing::ValuesIn(AllWaysOut()),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tessera::testing
