// The device-reply seeds must stay good transfers as the protocol changes, or fuzzing would start
// at the handshake again. When this fails, write them anew with make_fuzz_seeds (see
// fuzz/CMakeLists.txt).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/UserHost.h"
#include "fuzz/ScriptedTransaction.h"
#include "image/SampleImage.h"

namespace tessera {
namespace {

// Drops each status text and keeps each message text, so a failing seed's assertion can print what
// the transaction told the user.
class QuietHost final : public UserHost {
  public:
    void SetStatus(const std::string& text) override { (void)text; }
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        messages.push_back(text);
        (void)icon;
    }
    std::vector<std::string> messages;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FuzzSeeds, DeviceReplySeedsAreGoodTransfersBothWaysWithBothLayouts) {
    // A set, so several seeds for the same direction and model count once.
    std::set<std::pair<bool, std::string>> covered;  // download?, model
    const std::filesystem::path folder =
        std::filesystem::path(TESSERA_FUZZ_CORPUS) / "fuzz_device_reply";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        QuietHost host;
        // Fresh images for each seed, so one seed's download cannot change what the next one is
        // compared against.
        fuzz::EditorImages images = fuzz::SampleEditorImages();
        const fuzz::ScriptRun run = fuzz::RunScript(ReadFile(entry.path()), host, images);
        ASSERT_EQ(run.result, TransactionResult::Ok)
            << name << ": " << ::testing::PrintToString(host.messages);
        EXPECT_FALSE(run.portLeftOpen) << name;
        // A Damson download is checked against the extended file, any other download against the
        // compact image; uploads get no image check here.
        if (run.download && run.model == "Damson") {
            EXPECT_EQ(images.extended, MakeSampleExtendedFile()) << name;
        } else if (run.download) {
            EXPECT_EQ(images.compact, MakeSampleCompactImage()) << name;
        }
        covered.emplace(run.download, run.model);
    }
    // Set equality: a missing pair or a seed for any other pair fails the test.
    const std::set<std::pair<bool, std::string>> expected = {
        {true, "Cedar"}, {true, "Damson"}, {false, "Alder"}, {false, "Damson"}};
    EXPECT_EQ(covered, expected);
}

}  // namespace
}  // namespace tessera
