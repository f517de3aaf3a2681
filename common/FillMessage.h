#pragma once
// The editor's messages name one thing (a file, a folder, a model), some of them twice: each "%s"
// in the text stands for it. Filled by replacement, not printf, so the value may hold any
// character. Messages that name several things take them in order.

#include <cstddef>
#include <initializer_list>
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

// How many "%s" a message holds, for a static_assert beside the code that fills it.
consteval std::size_t PlaceholderCount(std::string_view format) {
    std::size_t count = 0;
    for (std::size_t at = format.find("%s"); at != std::string_view::npos;
         at = format.find("%s", at + 2)) {
        ++count;
    }
    return count;
}

// Each "%s" takes the next of `values`, in order; one left without a value stays as it is.
inline std::string FillMessageEach(std::string_view format,
                                   std::initializer_list<std::string_view> values) {
    std::string text;
    std::size_t from = 0;
    for (const std::string_view value : values) {
        const std::size_t at = format.find("%s", from);
        if (at == std::string_view::npos) {
            break;
        }
        text.append(format, from, at - from);
        text.append(value);
        from = at + 2;
    }
    text.append(format, from);
    return text;
}

}  // namespace tessera
