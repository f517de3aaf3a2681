#pragma once
// Steps of a save where a test may step in, on every system.

namespace tessera {

enum class SaveStep { TemporaryMade, BytesWritten, NamedBesideTarget };

struct SaveTestHooks {
    bool namedTemporary = false;  // as on a file system that has no unnamed files
    void (*atStep)(SaveStep step) = nullptr;
};

}  // namespace tessera
