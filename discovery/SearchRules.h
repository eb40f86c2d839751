// The cheap tests that the search applies to a name or path before it opens anything.
#pragma once

#include <string_view>

namespace kelvaro::discovery {

// True when a file name is examined at all (shorter than the name limit).
bool IsExaminedName(std::string_view name);

// The target-table row (0-based) whose font stem begins the stem of name, when name contains
// ".otf"; -1 when the name is no font candidate. Only the first matching row counts.
int FontCandidateRow(std::string_view name);

// True when name is one of the product codes of the target table (whole name, case-sensitive).
bool IsProductCodeName(std::string_view name);

// True when the first occurrence of the download-folder marker in path begins late enough.
bool HasDownloadMarker(std::string_view path);

}  // namespace kelvaro::discovery
