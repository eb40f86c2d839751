// kelvaro-patch apply FONT PATCH -o OUT
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "contracts/Contracts.h"
#include "otf/TagHeadObject.h"
#include "patch/FontRebuilder.h"
#include "patch/MakeSabunData.h"
#include "patch/OpenTypeManager.h"
#include "platform/FileSystem.h"
#include "tools/kelvaro-patch/Commands.h"
#include "tools/kelvaro-patch/FontFile.h"

namespace kelvaro::tool {
namespace {

// Any code without a case of its own, including codes that RebuildFontInMemory may return, gets
// the general text.
const char* StatusText(std::int32_t status) {
    switch (status) {
        case UPDATE_ERR_READ_FONT:
            return "the installed font can't be read or isn't accepted, or the patch doesn't fit it";
        case UPDATE_ERR_CREATE_TEMP: return "the output file can't be written";
        case UPDATE_ERR_READ_PATCH: return "the patch file can't be read";
        case UPDATE_ERR_NO_NAME: return "the revised font has no usable name table";
        case UPDATE_ERR_NO_HEAD: return "the revised font has no usable head table";
        default: return "the revision failed";
    }
}

// Why the font at fontPath is not the release that the patch revises.
std::string MismatchText(const std::string& fontPath, const std::string& patchPath,
                         const char* pszName, std::uint32_t dwPatchRevision) {
    // The font is read again from its path, so the explanation is worked out from the file itself;
    // if the file cannot be read, the load error is the whole message.
    FontFile view;
    std::string error;
    if (!view.Load(fontPath, error)) return error;
    const std::string release = "the patch is for \"" + std::string(pszName) + "\" revision " +
                                RevisionText(dwPatchRevision);
    const std::string prefix = fontPath + " is not the release that " + patchPath + " revises (";
    // The revision of the first readable head table, unless a later one states the patch's.
    bool bHead = false;
    bool bMatch = false;
    std::uint32_t dwFontRevision = 0;
    // Example: head tables with revisions 1.0 and 1.1 and a patch for 1.1: the first sets 1.0, the
    // second matches, overwrites it and ends the loop; with a patch for 2.0 the message reports
    // 1.0. Unreadable head tables are skipped.
    for (std::size_t i = 0; i < view.tables.size() && !bMatch; ++i) {
        if (std::strcmp(view.tables[i]->m_szTag, "head") != 0) continue;
        CTagHeadObject head;
        head.ReadEntry(kTypeHeadTable, view.image, view.EntryOffset(i));
        if (!head.ReadHead(view.image)) continue;
        bMatch = head.m_HeadInfo.m_dwFontRevision == dwPatchRevision;
        if (!bHead || bMatch) dwFontRevision = head.m_HeadInfo.m_dwFontRevision;
        bHead = true;
    }
    if (!bHead) return prefix + release + "; the font has no readable head table)";
    if (!bMatch) {
        return prefix + release + "; the font has revision " + RevisionText(dwFontRevision) + ")";
    }
    // Reached when a head table does hold the patch's revision, so the message puts the mismatch
    // on the name.
    return prefix + release + "; the font's fifth name record does not hold that name)";
}

}  // namespace

int RunApplyCommand(int argc, char** argv) {
    std::vector<std::string> files;
    std::string out;
    // Options and files may come in any order; a lone "-" counts as a file because its second
    // character is the terminator.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0) {
            // -o as the last argument, or given a second time, is a usage error; a second -o never
            // replaces the first.
            if (i + 1 >= argc) return Fail(kUsageError, "apply: -o needs a file name");
            if (!out.empty()) return Fail(kUsageError, "apply: -o given twice");
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::puts("usage: kelvaro-patch apply FONT PATCH -o OUT");
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
            return Fail(kUsageError, "apply: unknown option '%s'", argv[i]);
        } else {
            files.emplace_back(argv[i]);
        }
    }
    if (files.size() != 2 || out.empty()) {
        return Fail(kUsageError, "apply: usage: kelvaro-patch apply FONT PATCH -o OUT");
    }
    const std::string& fontPath = files[0];
    const std::string& patchPath = files[1];
    if (out == fontPath || out == patchPath) {
        return Fail(kUsageError, "apply: OUT must be another file than FONT and PATCH");
    }

    // The patch must be made for this release of the font.
    CMakeSabunData header;
    // The zeroed 33rd byte keeps the name terminated for the printf calls, and all 33 bytes go
    // into the catalog entry.
    char szName[33] = {};
    std::uint32_t dwPatchRevision = 0;
    if (!header.ReadPatchHeader(patchPath.c_str(), szName, dwPatchRevision)) {
        return Fail(UPDATE_ERR_READ_PATCH, "apply: %s: %s", patchPath.c_str(),
                    StatusText(UPDATE_ERR_READ_PATCH));
    }
    // The entry is built only from the patch header, so IdentifyImage checks the font against the
    // name and revision the patch was made for.
    PatchCatalogEntry entry{};
    std::memcpy(entry.szFontName, szName, sizeof(szName));
    entry.dwFontRevision = dwPatchRevision;
    std::vector<std::uint8_t> font;
    // An empty font file counts as unreadable.
    if (!platform::ReadWholeFile(fontPath, font) || font.empty()) {
        return Fail(UPDATE_ERR_READ_FONT, "apply: cannot read %s", fontPath.c_str());
    }
    std::uint32_t dwFontRevision = 0;
    COpenTypeManager identify;
    // IdentifyImage reports only a bool, so MismatchText works out the reason separately.
    if (!identify.IdentifyImage(font, entry, dwFontRevision)) {
        return Fail(UPDATE_ERR_READ_FONT, "apply: %s",
                    MismatchText(fontPath, patchPath, szName, dwPatchRevision).c_str());
    }
    std::vector<std::uint8_t> patch;
    // The whole patch is read only once the font has been accepted; before that, only its header
    // had been read.
    if (!platform::ReadWholeFile(patchPath, patch)) {
        return Fail(UPDATE_ERR_READ_PATCH, "apply: cannot read %s", patchPath.c_str());
    }
    std::vector<std::uint8_t> revised;
    // Any status other than UPDATE_OK becomes the process exit status.
    const std::int32_t status = RebuildFontInMemory(font, patch, revised);
    if (status != UPDATE_OK) {
        return Fail(status, "apply: status %d: %s", status, StatusText(status));
    }
    // OUT is written only after the rebuild succeeds, so a failed run does not write it.
    if (!platform::WriteFileAtomically(out, revised)) {
        return Fail(UPDATE_ERR_CREATE_TEMP, "apply: cannot write %s", out.c_str());
    }
    // The revision printed is the one IdentifyImage found in the font, and the size is that of the
    // input font.
    std::printf("%s: \"%s\" revision %s, %zu bytes\n", fontPath.c_str(), szName,
                RevisionText(dwFontRevision).c_str(), font.size());
    std::printf("%s: %zu bytes applied\n", patchPath.c_str(), patch.size());
    std::printf("%s: revised font written, %zu bytes; name ID 13 strings carried over, "
                "checksums renewed\n",
                out.c_str(), revised.size());
    return 0;
}

}  // namespace kelvaro::tool
