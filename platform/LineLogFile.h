#pragma once
// A line log written to a file as the line is used, so a crash or a pulled plug keeps what was
// logged. The file is made under the rules of a save: only a regular file is replaced, links are
// followed as a save follows them, and the old file's permissions are kept.

#include <cstdint>
#include <string>
#include <string_view>

#include "device/LineLog.h"

namespace tessera {

class LineLogFile final : public LineLogSink {
  public:
    LineLogFile() = default;
    ~LineLogFile() override;
    LineLogFile(const LineLogFile&) = delete;
    LineLogFile& operator=(const LineLogFile&) = delete;

    // Puts a new, empty log in place at `path`, or refuses as a save would: what stands there
    // (a folder, pipe, device or terminal) is judged by what it is, without opening it. Returns
    // the reason on failure, empty on success.
    std::string Open(const std::string& path);
    bool IsOpen() const { return handle_ != kClosed; }

    // Every write is checked: after the first that fails nothing more is written, and
    // WriteError() says why.
    void Append(std::string_view text) override;
    // Empty while the log holds everything appended to it.
    std::string WriteError() const override { return writeError_; }

  private:
    void Close();

    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;  // the system's handle of the open file
    std::string writeError_;
};

}  // namespace tessera
