#include "tests/support/TestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace kelvaro::testsupport {

namespace fs = std::filesystem;

TestFolder::TestFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    m_hadTmpdir = tmpdir != nullptr;
    if (m_hadTmpdir) m_savedTmpdir = tmpdir;
    const fs::path base = (tmpdir != nullptr && *tmpdir != '\0') ? fs::path(tmpdir)
                                                                  : fs::temp_directory_path();
    std::random_device device;
    for (;;) {
        const fs::path candidate = base / ("kelvaro-test-" + std::to_string(device()));
        if (fs::create_directory(candidate)) {
            m_path = candidate.string() + "/";
            break;
        }
    }
    fs::create_directory(TempPath());
    ::setenv("TMPDIR", TempPath().c_str(), 1);
}

TestFolder::~TestFolder() {
    if (m_hadTmpdir) ::setenv("TMPDIR", m_savedTmpdir.c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::error_code ec;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

std::string TestFolder::File(const std::string& name) const {
    const fs::path path = fs::path(m_path) / name;
    fs::create_directories(path.parent_path());
    return path.string();
}

std::vector<std::string> TestFolder::TempEntries() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(TempPath(), ec)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

bool TestFolder::Write(const std::string& path, const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> TestFolder::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

}  // namespace kelvaro::testsupport
