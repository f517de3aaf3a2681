#include "app/logic/ChosenFile.h"

#include "image/ConfigFile.h"

namespace tessera {

FileRead ReadChosenFile(const std::string& path) {
    return ReadFilePrefix(path, kFileReadLimit);
}

}  // namespace tessera
