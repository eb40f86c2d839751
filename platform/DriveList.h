// The drive list's parts that are the same on every system: the folders of KELVARO_DRIVES and
// the test seam that makes the list fail. Only the drive code in platform/ includes this header.
#pragma once

#include <string>
#include <vector>

namespace kelvaro::platform::drivelist {

// folder as a root string: ending with a path separator.
std::string AsRoot(std::string folder);

// The folders of KELVARO_DRIVES as root strings, each once, in the variable's order; false when
// the variable is not set (an empty variable is an empty list).
bool SubstituteRoots(std::vector<std::string>& roots);

// True while a test has the drive list fail.
bool ListFails();

}  // namespace kelvaro::platform::drivelist
