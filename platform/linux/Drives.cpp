// Linux drives: the mount points of the mount table, or the folders of KELVARO_DRIVES.
#include "platform/Drives.h"

#include "platform/DriveList.h"
#include "platform/FileSystem.h"

#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace kelvaro::platform {
namespace {

// One mount-table entry, holding only the mount point and the file system type.
struct MountLine {
    std::string root;    // mount point followed by '/'
    std::string fsType;
};

// Undoes the octal escapes (\040 and the like) of a mount-table field.
std::string DecodeMountField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // An escape needs exactly three octal digits after the backslash, and a first digit of
        // 0..3 keeps the value within a byte. For example, "\040" gives (4 << 3) = 32, a space. A
        // backslash without such digits is copied as is.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1];
            const char b = field[i + 2];
            const char c = field[i + 3];
            if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out.push_back(static_cast<char>(((a - '0') << 6) | ((b - '0') << 3) | (c - '0')));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

// Reads the mount table of this process. False when it cannot be read.
bool ReadMountTable(std::vector<MountLine>& lines) {
    lines.clear();
    // "e" opens the file close-on-exec; /proc/self/mounts lists the mounts of this process's mount
    // namespace.
    std::FILE* file = std::fopen("/proc/self/mounts", "re");
    if (file == nullptr) return false;
    std::string text;
    std::array<char, 16384> buffer{};
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file);
        text.append(buffer.data(), n);
        // A short read means either end of file or an error; ferror below tells which.
        if (n < buffer.size()) break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        // The last line may lack a newline; end is then text.size() and the loop stops.
        pos = end + 1;
        // device mount-point type options dump pass
        std::array<std::string_view, 3> fields{};
        std::size_t count = 0;
        std::size_t i = 0;
        // Only the first three blank-separated fields are split; a line with fewer is skipped.
        while (count < fields.size() && i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
            if (i > start) fields[count++] = line.substr(start, i - start);
        }
        if (count < fields.size()) continue;
        // The device field is ignored; the mount point is decoded before it becomes a root.
        lines.push_back({drivelist::AsRoot(DecodeMountField(fields[1])), std::string(fields[2])});
    }
    return true;
}


std::uint32_t TypeOfFileSystem(std::string_view type) {
    static constexpr std::string_view kDisk[] = {
        "ext2", "ext3", "ext4", "xfs", "btrfs", "vfat", "msdos", "exfat", "ntfs", "ntfs3",
        "f2fs", "jfs", "reiserfs", "hfs", "hfsplus", "nilfs2", "zfs", "bcachefs", "ufs", "minix"};
    static constexpr std::string_view kRemote[] = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p", "afs", "ceph", "glusterfs",
        "lustre", "davfs"};
    static constexpr std::string_view kOptical[] = {"iso9660", "udf"};
    static constexpr std::string_view kRam[] = {"tmpfs", "ramfs"};
    // The lists are disjoint, so their order does not matter; any type not listed, including proc,
    // sysfs and FUSE types, yields kDriveUnknown.
    for (std::string_view t : kDisk) if (t == type) return kDriveFixed;
    for (std::string_view t : kRemote) if (t == type) return kDriveRemote;
    for (std::string_view t : kOptical) if (t == type) return kDriveCdRom;
    for (std::string_view t : kRam) if (t == type) return kDriveRamDisk;
    return kDriveUnknown;  // virtual file systems, FUSE and whatever else
}

}  // namespace

bool GetLogicalDriveStrings(std::string& drives) {
    drives.clear();
    if (drivelist::ListFails()) return false;
    std::vector<std::string> roots;
    // When a substitute list is given, it is used as is, and the mount table is not read.
    if (!drivelist::SubstituteRoots(roots)) {
        std::vector<MountLine> lines;
        if (!ReadMountTable(lines)) return false;
        for (MountLine& line : lines) {
            bool seen = false;
            // A root mounted more than once is kept once, at its first position.
            for (const std::string& r : roots) seen = seen || r == line.root;
            if (!seen) roots.push_back(std::move(line.root));
        }
        // The root file system is searched even where the table does not show it (a chroot).
        bool hasRoot = false;
        for (const std::string& r : roots) hasRoot = hasRoot || r == "/";
        if (!hasRoot) {
            roots.emplace_back("/");
            // Rotation brings "/" to the front and keeps the others in order: [/home/, /boot/]
            // becomes [/, /home/, /boot/].
            std::rotate(roots.begin(), roots.end() - 1, roots.end());
        }
    }
    drives = drivelist::JoinDriveStrings(roots);
    return true;
}

std::uint32_t GetDriveType(const std::string& root) {
    std::uint32_t substitute = kDriveUnknown;
    if (drivelist::SubstituteDriveType(root, substitute)) return substitute;
    struct stat info {};
    if (::stat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return kDriveNoRootDir;
    // This is checked before the mount table, so "/" is fixed even when the table does not list
    // it.
    if (root == "/") return kDriveFixed;  // the root file system, whatever its type
    std::vector<MountLine> lines;
    if (!ReadMountTable(lines)) return kDriveUnknown;
    // The last mount on a mount point is the one that can be seen there.
    std::uint32_t type = kDriveNoRootDir;
    for (const MountLine& line : lines) {
        if (line.root == root) type = TypeOfFileSystem(line.fsType);
    }
    return type;
}

namespace testing {

bool BindMount(const std::string& source, const std::string& target) {
    // A bind mount needs mount privileges (CAP_SYS_ADMIN); without them this returns false.
    return ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
}

bool Unmount(const std::string& target) {
    if (::umount2(target.c_str(), 0) == 0) return true;
    // If the plain unmount fails, for example because the target is busy, a lazy detach is tried.
    return ::umount2(target.c_str(), MNT_DETACH) == 0;
}

}  // namespace testing
}  // namespace kelvaro::platform
