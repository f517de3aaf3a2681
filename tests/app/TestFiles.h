#pragma once
// Configuration files made by code in a private temporary folder.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "image/Layout.h"
#include "image/SampleImage.h"

namespace tessera::test {

class TempDir {
  public:
    // Made new, never one that was there: another test's folder is never shared.
    TempDir() {
        std::random_device random;
        do {
            path_ = std::filesystem::temp_directory_path() /
                    ("tessera-" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(path_));
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string Path() const { return path_.string(); }
    std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

  private:
    std::filesystem::path path_;
};

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FileSpec {
    Layout layout = Layout::Compact;  // which sample image the file starts with
    std::size_t length = kCompactSize;
    bool checksumValid = true;
    bool marker = false;  // the extended-layout marker in byte 0
    std::uint32_t seed = 1;
};

// The sample image of the layout, with byte 0's marker as asked, cut or padded to the length.
inline std::vector<std::uint8_t> ConfigFileBytes(const FileSpec& file) {
    std::vector<std::uint8_t> bytes;
    if (file.layout == Layout::Extended) {
        const ExtendedImage image = MakeSampleExtendedImage(file.seed);
        bytes.assign(image.begin(), image.end());
    } else {
        const CompactImage image = MakeSampleCompactImage(file.seed);
        bytes.assign(image.begin(), image.end());
    }
    // The marker never enters the checksum, so setting or clearing it keeps the image valid.
    bytes[0] = static_cast<std::uint8_t>((bytes[0] & kLowNibbleMask) |
                                         (file.marker ? kExtendedMarker : 0));
    if (!file.checksumValid) {
        bytes[200] = static_cast<std::uint8_t>(bytes[200] ^ 0x01);
    }
    bytes.resize(file.length, 0x5A);
    return bytes;
}

}  // namespace tessera::test
