// Drives as the search sees them. On Linux a "drive" is a mount point, its root string the mount
// point followed by the path separator; on Windows a logical drive. The variable KELVARO_DRIVES
// (a list of folders separated as PATH is: ':' on Linux, ';' on Windows) replaces the whole
// list when it is set, each folder then counting as a fixed drive.
#pragma once

#include <cstdint>
#include <string>

namespace kelvaro::platform {

// What separates the folders of KELVARO_DRIVES.
#ifdef _WIN32
inline constexpr char kDriveListSeparator = ';';
#else
inline constexpr char kDriveListSeparator = ':';
#endif

// Drive types, numbered as the native drive-type query numbers them.
inline constexpr std::uint32_t kDriveUnknown = 0;
inline constexpr std::uint32_t kDriveNoRootDir = 1;
inline constexpr std::uint32_t kDriveRemovable = 2;
inline constexpr std::uint32_t kDriveFixed = 3;
inline constexpr std::uint32_t kDriveRemote = 4;
inline constexpr std::uint32_t kDriveCdRom = 5;
inline constexpr std::uint32_t kDriveRamDisk = 6;

// Fills drives with the drive-string list: every root string (ending with the path separator)
// followed by a zero byte, in the system's order, each root once, the whole ended by an empty
// string (one more zero byte). False when the list cannot be obtained.
bool GetLogicalDriveStrings(std::string& drives);

// The type of the drive whose root string is root (one of the list above).
std::uint32_t GetDriveType(const std::string& root);

namespace testing {

// Sets KELVARO_DRIVES to value, or removes it when value is null.
void SetDriveListVariable(const char* value);

// When on, GetLogicalDriveStrings fails as if the system could not give the list.
void FailDriveList(bool fail);

// Bind-mounts folder source onto folder target, and undoes it. False when the system refuses
// (for example without the right to mount); tests skip their mount cases then.
bool BindMount(const std::string& source, const std::string& target);
bool Unmount(const std::string& target);

}  // namespace testing
}  // namespace kelvaro::platform
