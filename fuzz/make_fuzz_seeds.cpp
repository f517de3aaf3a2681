// Writes the seed corpora of the fuzz targets into the folder given, one folder per target, so
// fuzzing starts past the first checks: sample configuration files of both layouts, and for
// fuzz_device_reply a good download and upload of each layout as the simulated processor answers
// them, each replayed through the scripted line once to prove it still succeeds there.
//   make_fuzz_seeds fuzz/corpus

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "common/UserHost.h"
#include "device/Protocol.h"
#include "device/StopToken.h"
#include "fuzz/ScriptedLine.h"
#include "fuzz/ScriptedTransaction.h"
#include "image/Layout.h"
#include "image/SampleImage.h"
#include "sim/Processor.h"
#include "sim/SimBackend.h"
#include "sim/VirtualClock.h"
#include "transfer/DeviceTransaction.h"

using namespace tessera;

namespace {

class QuietHost final : public UserHost {
  public:
    void SetStatus(const std::string& text) override { (void)text; }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        (void)text;
        (void)icon;
    }
};

// Passes everything to the simulated line and files what each read brought under the write
// before it: the reply that write drew.
class RecordingLine final : public SerialBackend {
  public:
    explicit RecordingLine(SerialBackend& inner) : inner_(inner) {}

    bool OpenDevice(const std::string& portName) override { return inner_.OpenDevice(portName); }
    bool SetEventMask() override { return inner_.SetEventMask(); }
    bool SetTimeouts(const SerialTimeouts& timeouts) override {
        return inner_.SetTimeouts(timeouts);
    }
    bool SetLineSettings(const LineSettings& settings) override {
        return inner_.SetLineSettings(settings);
    }
    void CloseDevice() override { inner_.CloseDevice(); }
    std::size_t Write(std::span<const std::uint8_t> bytes) override {
        replies.emplace_back();
        return inner_.Write(bytes);
    }
    std::size_t Read(std::span<std::uint8_t> buffer) override {
        const std::size_t count = inner_.Read(buffer);
        if (!replies.empty()) {
            replies.back().bytes.insert(replies.back().bytes.end(), buffer.begin(),
                                        buffer.begin() + static_cast<std::ptrdiff_t>(count));
        }
        return count;
    }
    std::size_t BytesWaiting() override { return inner_.BytesWaiting(); }
    std::string LastError() const override { return inner_.LastError(); }

    std::vector<fuzz::Reply> replies;

  private:
    SerialBackend& inner_;
};

struct Seed {
    const char* name;
    int modelCode;
    bool download;
};

bool WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool MakeReplySeed(const Seed& seed, const std::filesystem::path& folder) {
    VirtualClock clock;
    sim::ProcessorConfig config;
    config.modelCode = seed.modelCode;
    sim::Processor processor(config);
    sim::SimBackend sim(clock, processor, "COM1");
    RecordingLine recording(sim);
    StopToken stop;
    QuietHost host;
    fuzz::EditorImages images = fuzz::SampleEditorImages();
    if (DeviceTransaction({recording, clock, host, images.compact, images.extended, stop}, "COM1",
                          protocol::kOfferedBauds[0],
                          seed.download ? TransferDirection::Download
                                        : TransferDirection::Upload) != TransactionResult::Ok) {
        std::fprintf(stderr, "%s: the simulated processor's transfer failed\n", seed.name);
        return false;
    }
    const std::uint8_t setup = seed.download ? fuzz::kSetupDownload : 0;
    const std::vector<std::uint8_t> script = fuzz::EncodeScript(setup, 0, recording.replies);

    fuzz::EditorImages replayed = fuzz::SampleEditorImages();
    if (fuzz::RunScript(script, host, replayed).result != TransactionResult::Ok) {
        std::fprintf(stderr, "%s: the recorded replies do not replay to a good transfer\n",
                     seed.name);
        return false;
    }
    return WriteFile(folder / seed.name, script);
}

// The two layouts' sample files, for every target that reads a whole file.
bool MakeFileSeeds(const std::filesystem::path& folder) {
    const CompactImage compact = MakeSampleCompactImage(7);
    const ExtendedImage extended = MakeSampleExtendedFile(7);
    return WriteFile(folder / "compact", compact) && WriteFile(folder / "extended", extended);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER\n", argv[0]);
        return 2;
    }
    const Seed seeds[] = {
        {"download-compact", protocol::kModelCedar, true},
        {"download-extended", protocol::kModelDamson, true},
        {"upload-compact", protocol::kModelAlder, false},
        {"upload-extended", protocol::kModelDamson, false},
    };
    const std::filesystem::path root = argv[1];
    bool ok =
        MakeFileSeeds(root / "fuzz_config_file") && MakeFileSeeds(root / "fuzz_checksum_by_marker");
    for (const Seed& seed : seeds) {
        ok = MakeReplySeed(seed, root / "fuzz_device_reply") && ok;
    }
    return ok ? 0 : 1;
}
