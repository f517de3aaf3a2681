// libFuzzer target: any bytes at any times must leave the simulated processor sound, its transmit
// buffer within its size.

#include <cstddef>
#include <cstdint>

#include "sim/Processor.h"

// Every input builds a processor and its image afresh; ASan would keep 256 MB of that freed
// memory to catch late uses. The last few inputs' worth is plenty for that, and keeps a long run
// within about a hundred megabytes (run it with -rss_limit_mb=160 to hold it to that).
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=16";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessera::sim;
    if (size < 2) {
        return 0;
    }
    ProcessorConfig config;
    config.modelCode = data[0] % 5;
    config.faults.trickleBytes =
        (data[1] & 0x0F) == 0 ? std::nullopt : std::optional(data[1] & 0x0F);
    config.faults.hangUpAfterBlocks =
        (data[1] & 0x30) == 0x30 ? std::optional(data[1] >> 6) : std::nullopt;
    config.faults.corruptImage = (data[1] & 0x10) != 0;
    Processor processor(config);
    Duration now{0};
    for (std::size_t i = 2; i < size; ++i) {
        now +=
            std::chrono::milliseconds{data[i] >> 7 ? 200 : 1};  // sometimes long enough to time out
        processor.Receive(data[i], now);
        processor.Tick(now);
        processor.Uart().TakeDue(now);  // the line carries the bytes away as their time comes
        processor.TakeNotes();
        if (processor.Uart().Queued() > kTransmitBufferBytes) {
            __builtin_trap();
        }
    }
    if (processor.LastUpload() && processor.LastUpload()->size() != processor.ImageSize()) {
        __builtin_trap();
    }
    return 0;
}
