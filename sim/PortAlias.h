#pragma once
// The simulator's COMn alias: made only where no alias is, removed only while it is still ours.
// A user's alias, perhaps the link to their own adapter, is never replaced or deleted.

#include <sys/stat.h>

#include <string>

namespace tessera::sim {

class PortAlias {
  public:
    PortAlias() = default;
    ~PortAlias();  // leaves the alias in place: Remove takes it away
    PortAlias(const PortAlias&) = delete;
    PortAlias& operator=(const PortAlias&) = delete;

    // Makes `folder`/`name` a link to `device`. An entry of that name is left as it is and the
    // answer names it, unless it is a link into /dev/pts/ whose pty is gone (or is `device`
    // itself): an alias of a simulator that was killed, which no adapter can be. Returns the
    // reason, empty on success.
    std::string Create(const std::string& folder, const std::string& name,
                       const std::string& device);
    // Removes the alias if it is still the link Create made and still leads to its device;
    // anything else found under its name stays. Returns a warning, empty when there is none.
    std::string Remove();

  private:
    std::string Describe(const std::string& entry) const;
    // The answer when an entry other than ours holds the alias's name: names it and the way out.
    std::string Refusal(const std::string& path) const;
    bool IsStalePtyLink(const std::string& entry, struct stat& info) const;
    // Puts our link in place of the stale one judged as `stale`; the refusal when it cannot.
    std::string ReplaceStale(const struct stat& stale, const std::string& path);
    // Whether `entry` is the very link Create made, still leading to the device.
    bool IsOurLink(const std::string& entry) const;
    // Moves `from` to `to` within the folder, never over an entry that is there.
    bool MoveWithin(const std::string& from, const std::string& to) const;
    std::string AsidePath() const;

    int folder_ = -1;  // the folder, held open so a rename of it cannot redirect us
    std::string folderPath_;
    std::string name_;
    std::string aside_;  // our private name in the folder, for a moment only
    std::string device_;
    dev_t linkDevice_ = 0;  // which link we made: a new link of the same name is not ours
    ino_t linkInode_ = 0;
};

}  // namespace tessera::sim
