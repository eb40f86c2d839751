/*
 * Gives each test a uniquely named folder under the system's temporary folder, with a "tmp"
 * subfolder that the temporary-folder variable names while the object lives. The constructor saves
 * the variable's old state before pointing it at that subfolder. The destructor restores the old
 * value, or unsets the variable if it had none, and then removes the whole tree. ToPath and
 * FromPath convert in both directions through UTF-8, so the folder, File, Read and Write all agree
 * on one encoding.
 */
#include "tests/support/TestFolder.h"

#include "platform/FileSystem.h"
#include "platform/System.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace kelvaro::testsupport {

namespace fs = std::filesystem;

namespace {

// The variable the system's temporary folder comes from.
#ifdef _WIN32
constexpr const char* kTempVariable = "TMP";
#else
constexpr const char* kTempVariable = "TMPDIR";
#endif

// Paths are UTF-8 strings everywhere in the program, also where the system's own narrow
// encoding is another one.
fs::path ToPath(const std::string& path) {
    // Building the path from a u8string makes its bytes read as UTF-8 rather than in the narrow
    // system encoding.
    return fs::path(std::u8string(path.begin(), path.end()));
}

// Paths handed out use the system's own separator, as the program's own paths do.
std::string FromPath(fs::path path) {
    // make_preferred turns '/' into '\' on Windows and changes nothing on POSIX.
    path.make_preferred();
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

TestFolder::TestFolder() {
    const std::optional<std::string> tmpdir = platform::GetEnvironmentVariable(kTempVariable);
    // Whether the variable was set is kept apart from its value, so a variable that was set to an
    // empty string is restored as empty rather than unset.
    m_hadTmpdir = tmpdir.has_value();
    if (m_hadTmpdir) m_savedTmpdir = *tmpdir;
    // An empty value falls back to the library's temporary folder for choosing the base, but it is
    // still saved and restored as it was.
    const fs::path base = (tmpdir.has_value() && !tmpdir->empty()) ? ToPath(*tmpdir)
                                                                   : fs::temp_directory_path();
    std::random_device device;
    // create_directory returns false when the name already exists, so the loop tries new random
    // numbers until it makes a folder no one else has; other failures throw.
    for (;;) {
        const fs::path candidate = base / ("kelvaro-test-" + std::to_string(device()));
        if (fs::create_directory(candidate)) {
            m_path = FromPath(candidate) + platform::kPathSeparator;
            break;
        }
    }
    fs::create_directory(ToPath(TempPath()));
    // The variable is set only after the "tmp" folder exists, so code under test never sees it
    // name a missing folder.
    platform::SetEnvironmentVariable(kTempVariable, TempPath());
}

TestFolder::~TestFolder() {
    if (m_hadTmpdir) platform::SetEnvironmentVariable(kTempVariable, m_savedTmpdir);
    else platform::UnsetEnvironmentVariable(kTempVariable);
    std::error_code ec;
    // Owner permissions are added back on the folder itself before removal; both calls report
    // errors through ec, so the destructor never throws.
    fs::permissions(ToPath(m_path), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(ToPath(m_path), ec);
}

std::string TestFolder::File(const std::string& name) const {
    const fs::path path = ToPath(m_path) / ToPath(name);
    // Parent folders named in name are created, e.g. "out/a.otf" creates "out"; this throws on
    // failure.
    fs::create_directories(path.parent_path());
    return FromPath(path);
}

std::vector<std::string> TestFolder::TempEntries() const {
    std::vector<std::string> names;
    std::error_code ec;
    // With ec, a "tmp" folder that cannot be opened gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(ToPath(TempPath()), ec)) {
        names.push_back(FromPath(entry.path().filename()));
    }
    return names;
}

bool TestFolder::Write(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::ofstream out(ToPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // The stream state after the write is false when the file could not be opened or the write
    // failed.
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> TestFolder::Read(const std::string& path) {
    std::ifstream in(ToPath(path), std::ios::binary);
    // A file that cannot be opened reads as an empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

}  // namespace kelvaro::testsupport
