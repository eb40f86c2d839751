// Splitting of file names and paths as the discovery needs it.
#pragma once

#include <string_view>

#include "platform/FileSystem.h"

namespace kelvaro::discovery {

// The last component of a path (everything after the last separator).
inline std::string_view FileNameOf(std::string_view path) {
    const std::size_t sep = path.find_last_of(platform::kPathSeparators);
    return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

// A file name without its extension (the part from its last dot on).
inline std::string_view StemOf(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

}  // namespace kelvaro::discovery
