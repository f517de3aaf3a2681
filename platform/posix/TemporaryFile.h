#pragma once
// The new file of a save: made beside the file it replaces, and given that name only when it is
// complete, so that no half-written or stray file is ever seen.

#include <sys/types.h>

#include <mutex>
#include <string>

#include "platform/SaveTestHooks.h"

namespace tessera {

class TemporaryFile {
  public:
    // An unnamed file in `folder` where its file system has them, so nothing is left even if
    // the program is killed; else a hidden named one, which SIGINT, SIGTERM and SIGHUP remove
    // before they take effect. Fd() is -1 and Error() the system's reason when none can be made.
    // Hidden files that earlier saves left in `folder` when they were killed go first.
    // One save at a time: a second one waits for the first.
    TemporaryFile(const std::string& folder, mode_t mode, const SaveTestHooks& hooks = {});
    ~TemporaryFile();  // closes it, and removes it unless it was put in place
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int Fd() const { return fd_; }
    int Error() const { return error_; }

    // Gives the complete file the name `target`, which lives in the folder it was made in; an
    // existing file of that name (`replacing`) is replaced in one step. Names are taken relative
    // to the folder, so a temporary name never makes a save fail where `target` itself fits.
    // Returns 0, or the system's error number.
    int PutInPlace(const std::string& target, bool replacing);

    // The file, once put in place, for writing on after this object is gone (a line log).
    int Release();

    // True when one of those signals came since this file was made; the save must then stop.
    static bool Interrupted();
    // Calls the test hook for `step`, if there is one.
    void Step(SaveStep step) const;

  private:
    int MakeNamed(mode_t mode);
    int NameBeside(const std::string& source);
    void RemoveLeftovers() const;

    std::unique_lock<std::mutex> lock_;
    int folderFd_ = -1;
    SaveTestHooks hooks_;
    int fd_ = -1;
    int error_ = 0;
    std::string name_;  // a named temporary's name in its folder, until it is put in place
};

// The prefix of every hidden name a save gives its new file, followed by the process id.
inline constexpr const char* kTemporaryPrefix = ".tessera-save-";

}  // namespace tessera
