// The drive list's parts that are the same on every system: the folders of KELVARO_DRIVES and
// the test seam that makes the list fail. Only the drive code in platform/ includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::platform::drivelist {

// folder as a root string: ending with a path separator.
std::string AsRoot(std::string folder);

// The folders of KELVARO_DRIVES as root strings, each once, in the variable's order; false when
// the variable is not set (an empty variable is an empty list).
bool SubstituteRoots(std::vector<std::string>& roots);

// The drive-string list of GetLogicalDriveStrings made of roots: each root and a zero byte, and
// one more zero byte at the end.
std::string JoinDriveStrings(const std::vector<std::string>& roots);

// With KELVARO_DRIVES set: true, and type is kDriveFixed for one of its roots and
// kDriveNoRootDir for anything else. Without it: false.
bool SubstituteDriveType(const std::string& root, std::uint32_t& type);

// True while a test has the drive list fail.
bool ListFails();

}  // namespace kelvaro::platform::drivelist
