// A fresh folder for one test, removed with everything in it afterwards. While it lives,
// TMPDIR (TMP on Windows) points at its "tmp" subfolder, so code under test that writes
// temporary files writes them there (and a test can check that none is left behind).
#pragma once

#include "platform/FileSystem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::testsupport {

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // The folder, ending with the path separator.
    const std::string& Path() const { return m_path; }
    // The folder that TMPDIR (TMP on Windows) names while this object lives, ending with the
    // path separator.
    std::string TempPath() const { return m_path + "tmp" + platform::kPathSeparator; }
    // Path of name inside the folder (sub-folders of name are created).
    std::string File(const std::string& name) const;
    // Names of the entries of TempPath().
    std::vector<std::string> TempEntries() const;

    static bool Write(const std::string& path, const std::vector<std::uint8_t>& data);
    static std::vector<std::uint8_t> Read(const std::string& path);

private:
    std::string m_path;
    std::string m_savedTmpdir;
    bool m_hadTmpdir = false;
};

}  // namespace kelvaro::testsupport
