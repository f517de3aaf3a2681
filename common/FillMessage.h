#pragma once
// The editor's messages name one thing (a file, a folder, a model), some of them twice: each "%s"
// in the text stands for it. Filled by replacement, not printf, so the value may hold any
// character.

#include <string>
#include <string_view>

namespace tessera {

inline std::string FillMessage(std::string_view format, std::string_view value) {
    std::string text;
    std::size_t from = 0;
    for (std::size_t at = format.find("%s"); at != std::string_view::npos;
         at = format.find("%s", from)) {
        text.append(format, from, at - from);
        text.append(value);
        from = at + 2;
    }
    text.append(format, from);
    return text;
}

}  // namespace tessera
