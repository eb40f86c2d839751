// Shared pieces of the engine tests: an installed font and its revised release with the patch
// between them, and a recorder for progress reports.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "contracts/Contracts.h"
#include "discovery/FolderCheckCtrl.h"
#include "platform/FileSystem.h"
#include "tests/support/FontBuilder.h"
#include "tests/support/PatchBuilder.h"
#include "tests/support/TestFolder.h"

namespace kelvaro::enginetest {

using testsupport::Bytes;

inline constexpr std::uint32_t kInstalledRevision = 0x00010000u;
inline constexpr std::uint32_t kRevisedRevision = 0x00011000u;
inline constexpr const char* kFontName = "QnVeltoriStd-DB";

// An installed release, the next release (same name ID 13 strings) and the patch.
struct FontPair {
    testsupport::FontBuilder installed;
    testsupport::FontBuilder revised;
    Bytes oldFont;
    Bytes newFont;
    testsupport::PatchBuilder patch;
};

inline FontPair MakePair(std::size_t cffSize = 4096) {
    FontPair pair;
    pair.installed.FontRevision(kInstalledRevision)
        .Names(kFontName, "Licensed to: Mac user 0042", "Licensed to: Windows user 0042")
        .CffSize(cffSize, 5);
    pair.revised = pair.installed;
    pair.revised.FontRevision(kRevisedRevision);
    Bytes cff = pair.installed.TableBytes("CFF ");
    for (std::size_t at = 100; at + 20 < cff.size(); at += 700) {
        for (std::size_t k = 0; k < 12; ++k) cff[at + k] = static_cast<std::uint8_t>(~cff[at + k]);
    }
    cff.insert(cff.end(), {9, 8, 7, 6, 5, 4, 3});  // grows by 7 bytes: new padding
    pair.revised.Table("CFF ", cff);
    pair.oldFont = pair.installed.Build();
    pair.newFont = pair.revised.Build();
    pair.patch = testsupport::MakePatch(pair.oldFont, pair.newFont, kFontName, kInstalledRevision);
    return pair;
}

// Records every progress report; answers nonzero at the report of stopAtStep.
struct Recorder {
    struct Report {
        std::int32_t overall;
        std::int32_t step;
        std::string line1;
        std::string line2;
    };
    std::vector<Report> reports;
    std::int32_t stopAtStep = -1;

    static std::int32_t Callback(std::int32_t overall, std::int32_t step, const char* line1,
                                 const char* line2, void* context) {
        auto* self = static_cast<Recorder*>(context);
        self->reports.push_back({overall, step, line1, line2});
        return step == self->stopAtStep ? 1 : 0;
    }
    std::vector<std::int32_t> Steps() const {
        std::vector<std::int32_t> steps;
        for (const auto& r : reports) steps.push_back(r.step);
        return steps;
    }
};

// A folder with a fake executable, its host/ folder holding the patch, and an installed font.
class UpdateSetup {
public:
    explicit UpdateSetup(const FontPair& pair, const std::string& fontFile = "QnVeltoriStdDB.otf")
        : UpdateSetup(pair.oldFont, pair.patch.Build(), fontFile) {}
    UpdateSetup(const Bytes& font, const Bytes& patch,
                const std::string& fontFile = "QnVeltoriStdDB.otf") {
        platform::testing::SetExecutablePathForTesting(m_folder.File("bin/kelvaro"));
        m_patchPath = m_folder.File("bin/host/QnVeltoriStdDB.pa");
        EXPECT_TRUE(testsupport::TestFolder::Write(m_patchPath, patch));
        m_fontPath = m_folder.File("fonts/" + fontFile);
        EXPECT_TRUE(testsupport::TestFolder::Write(m_fontPath, font));
        ReleaseFolderCheckCtrl();
        GetFolderCheckCtrl();  // the catalogue is built before any update
        platform::testing::SkipSleeps(true);
        platform::testing::FailNthFileOperation(0);
    }
    ~UpdateSetup() {
        platform::testing::FailNthFileOperation(0);
        ReleaseFolderCheckCtrl();
        platform::testing::SetExecutablePathForTesting("");
        platform::testing::SkipSleeps(false);
    }
    const std::string& FontPath() const { return m_fontPath; }
    const std::string& PatchPath() const { return m_patchPath; }
    Bytes InstalledBytes() const { return testsupport::TestFolder::Read(m_fontPath); }
    std::vector<std::string> TempEntries() const { return m_folder.TempEntries(); }
    const testsupport::TestFolder& Folder() const { return m_folder; }

private:
    testsupport::TestFolder m_folder;
    std::string m_fontPath;
    std::string m_patchPath;
};

}  // namespace kelvaro::enginetest
