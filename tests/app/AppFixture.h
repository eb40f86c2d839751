// A whole program tree for end-to-end runs of the controller: the executable's folder (a test
// seam) with its `host` folder, substitute drive roots holding installed fonts and download
// files, the scripted front end, and recorders in place of the restart and the font cache.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/Resources.h"
#include "platform/dialog/ScriptedFrontEnd.h"
#include "tests/support/FontBuilder.h"
#include "tests/support/TestFolder.h"

namespace kelvaro::apptest {

using testsupport::Bytes;

// One target font: its file names and the release that its patch revises.
struct Target {
    const char* fontFile;    // e.g. "QnVeltoriStdDB.otf"
    const char* patchFile;   // e.g. "QnVeltoriStdDB.pa"
    const char* fontName;    // the fifth name record of the installed release
    std::uint32_t revision;
};

extern const Target kVeltori;
extern const Target kKarume;
extern const Target kSelva;

// The installed release and the revised one.
Bytes InstalledFont(const Target& target);
Bytes RevisedFont(const Target& target);
// The head fontRevision of a font file (0 when it has no readable head table).
std::uint32_t RevisionOf(const Bytes& font);

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Folder of drive n (1-based), created; the drive list holds drives 1..DriveCount().
    std::string Drive(int n);
    void UseDrives(int count);
    // Writes the target's installed release at drive n, relative path folder (no leading '/').
    std::string InstallFont(const Target& target, int drive, const std::string& folder);
    // Writes the target's patch into host/.
    void PutPatch(const Target& target);
    // Writes a download-folder file named code under drive n.
    std::string PutDownloadFile(int drive, const std::string& code);
    // Creates count empty folders under drive n.
    void PutFolders(int drive, int count);

    // Runs the program (application object and main dialog) and returns its exit status.
    int Run();

    std::string ExeName() const { return m_exeName; }
    std::string ShownText(std::size_t index, int controlId) const;
    // The rows added to the main dialog's list, in order.
    std::vector<std::string> ListedRows() const;
    static bool Exists(const std::string& path);

    testsupport::TestFolder m_folder;
    platform::CScriptedFrontEnd m_front;
    int m_nRestarts = 0;
    int m_nCacheRefreshes = 0;
    int m_nBroadcastsBefore = 0;

private:
    std::optional<std::string> m_savedDrives;
    std::string m_exeName;
    int m_nDrives = 1;
};

}  // namespace kelvaro::apptest
