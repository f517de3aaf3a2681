#pragma once
// Running tessera-cli in a child process and a scratch folder for its files.

#include <cstdint>
#include <string>
#include <vector>

namespace tessera::test {

struct CliRun {
    int exitCode = -1;  // 128 + signal when the program was killed
    std::string out;
    std::string err;
};

// Runs the binary named by TESSERA_CLI with `args`; stdout goes to `stdoutPath` when given.
CliRun RunCli(const std::vector<std::string>& args, const std::string& stdoutPath = "");

// A fresh folder, removed with everything in it when the object goes.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Entries() const;  // names in the folder, sorted

  private:
    std::string path_;
};

std::vector<std::uint8_t> ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool Exists(const std::string& path);

}  // namespace tessera::test
