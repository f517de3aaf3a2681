/*
 * Builds the editor's sample images and runs one scripted transaction. RunScript reads the setup
 * byte and the stop write from the header, then builds a fresh virtual clock, stop token and
 * ScriptedLine over the rest of the script. It picks the direction and speed from the setup bits
 * and runs DeviceTransaction on the caller's images. Afterwards it records whether the port stayed
 * open and whether a stop was requested.
 */
#include "fuzz/ScriptedTransaction.h"

#include "device/Protocol.h"
#include "device/StopToken.h"
#include "fuzz/ScriptedLine.h"
#include "image/Conversion.h"
#include "image/SampleImage.h"
#include "sim/VirtualClock.h"

namespace tessera::fuzz {

EditorImages SampleEditorImages() {
    EditorImages images{};
    images.compact = MakeSampleCompactImage(7);
    // The extended image is derived from the compact one, so both start out describing the same
    // settings.
    CompactToExtended(images.compact, images.extended);
    return images;
}

ScriptRun RunScript(std::span<const std::uint8_t> script, UserHost& host, EditorImages& images) {
    ScriptRun run;
    if (script.size() < kHeaderLength) {
        return run;
    }
    const std::uint8_t setup = script[0];
    VirtualClock clock;
    StopToken stop;
    ScriptedLine line(clock, stop, setup, script[1], script.subspan(kHeaderLength));
    run.download = (setup & kSetupDownload) != 0;
    // The speed index is setup bits 1 and 2; for example, setup 0x05 gives (0x04) >> 1 = 2, the
    // third offered speed.
    const int baud = protocol::kOfferedBauds[(setup & kSetupBaudMask) >> 1];
    run.result = DeviceTransaction(
        {line, clock, host, images.compact, images.extended, stop, &run.model}, "COM1", baud,
        run.download ? TransferDirection::Download : TransferDirection::Upload);
    run.portLeftOpen = line.IsOpen();
    run.stopRequested = stop.Requested();
    return run;
}

}  // namespace tessera::fuzz
