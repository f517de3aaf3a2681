#pragma once
// A line log written to a file, flushed line by line so a crash or a pulled plug keeps it.

#include <cstdio>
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

    // Creates or truncates `path`; returns the system's reason on failure, empty on success.
    std::string Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }

    void Append(std::string_view text) override;

  private:
    std::FILE* file_ = nullptr;
};

}  // namespace tessera
