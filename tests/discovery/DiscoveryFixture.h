// A program folder with its `host` folder, fonts and patches made by the test-support writers,
// and substitute drives, all inside one temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "discovery/FolderCheckCtrl.h"
#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "tests/support/FontBuilder.h"
#include "tests/support/PatchBuilder.h"
#include "tests/support/TestFolder.h"

namespace kelvaro::discoverytest {

using testsupport::Bytes;

// An installed release of a font: its name (fifth name record) and head revision.
struct Release {
    std::string fontName;
    std::uint32_t revision = 0;
};

inline Bytes MakeFont(const Release& release) {
    testsupport::FontBuilder builder;
    builder.FontRevision(release.revision).Names(release.fontName, "mac 13", "win 13");
    return builder.Build();
}

// A patch that revises the given release (its header names the release).
inline Bytes MakePatchFor(const Release& release) {
    testsupport::FontBuilder installed;
    installed.FontRevision(release.revision).Names(release.fontName, "mac 13", "win 13");
    testsupport::FontBuilder revised = installed;
    revised.FontRevision(release.revision + 0x100u);
    return testsupport::MakePatch(installed.Build(), revised.Build(), release.fontName,
                                  release.revision)
        .Build();
}

// Undoes a bind mount however the test ends.
class BindMount {
public:
    BindMount(const std::string& source, const std::string& target)
        : m_target(target), m_mounted(platform::testing::BindMount(source, target)) {}
    ~BindMount() {
        if (m_mounted) platform::testing::Unmount(m_target);
    }
    BindMount(const BindMount&) = delete;
    BindMount& operator=(const BindMount&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    std::string m_target;
    bool m_mounted;
};

class DiscoveryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* value = std::getenv("KELVARO_DRIVES")) m_savedDrives = value;
        platform::testing::SetExecutablePathForTesting(m_folder.Path() + "app" +
                                                       platform::kPathSeparator + "kelvaro");
        ReleaseFolderCheckCtrl();
    }
    void TearDown() override {
        ReleaseFolderCheckCtrl();
        platform::testing::SetExecutablePathForTesting("");
        platform::testing::FailDriveList(false);
        platform::testing::SetDriveListVariable(m_savedDrives ? m_savedDrives->c_str() : nullptr);
    }

    std::string HostFolder() const {
        return m_folder.Path() + "app" + platform::kPathSeparator + "host" + platform::kPathSeparator;
    }

    // Writes bytes to a path relative to the test folder (sub-folders are created) and returns
    // the full path.
    std::string Put(const std::string& relative, const Bytes& bytes) {
        const std::string path = m_folder.File(relative);
        EXPECT_TRUE(testsupport::TestFolder::Write(path, bytes)) << path;
        return path;
    }
    std::string PutPatch(const std::string& name, const Release& release) {
        return Put("app/host/" + name, MakePatchFor(release));
    }
    // Creates a folder (and its parents) relative to the test folder; returns it ending in the
    // path separator.
    std::string Folder(const std::string& relative) {
        std::string path = m_folder.File(relative + "/.keep");
        path.resize(path.size() - 5);
        return path;
    }

    testsupport::TestFolder m_folder;
    std::optional<std::string> m_savedDrives;
};

}  // namespace kelvaro::discoverytest
