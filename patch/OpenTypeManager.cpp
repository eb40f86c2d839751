// The manager object, the table lookup and the identification of an installed font.
#include "patch/OpenTypeManager.h"

#include <cstring>
#include <limits>

#include "otf/ByteOrder.h"
#include "otf/TagHeadObject.h"
#include "platform/FileSystem.h"

namespace kelvaro {

const char g_szTableTags[kTableTagCount][5] = {
    "BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG", "cmap", "head", "hhea",
    "hmtx", "maxp", "name", "post", "vhea", "vmtx", "EBDT", "EBLC"};

bool IsAcceptedTableTag(const char* pszTag) {
    for (const char* accepted : g_szTableTags) {
        if (std::strcmp(accepted, pszTag) == 0) return true;
    }
    return false;
}

COpenTypeManager::COpenTypeManager() { m_nTypeCode = kTypeManager; }

COpenTypeManager::~COpenTypeManager() { ResetData(); }

void COpenTypeManager::ReleaseFileData() {
    m_image = {};
    m_pFileData.clear();
    m_pFileData.shrink_to_fit();
}

void COpenTypeManager::ResetData() {
    m_arrTags.clear();  // the table objects refer into the image: release them first
    ReleaseFileData();
    m_pPatchData.reset();
    m_pNewFontData.clear();
    m_pNewFontData.shrink_to_fit();
}

CTagObject* COpenTypeManager::FindTagObject(const char* pszTag) const {
    if (pszTag == nullptr) return nullptr;
    for (const auto& table : m_arrTags) {
        if (std::strcmp(table->m_szTag, pszTag) == 0) return table.get();
    }
    return nullptr;
}

namespace {

bool EntryTagIs(std::span<const std::uint8_t> image, std::size_t entryOffset, const char* tag) {
    return entryOffset <= image.size() && image.size() - entryOffset >= 16 &&
           std::memcmp(image.data() + entryOffset, tag, 4) == 0;
}

// True when the offset table was accepted and the directory lies within the image.
bool DirectoryFits(const COpenTypeHeader& header, std::span<const std::uint8_t> image) {
    return 12u + 16u * static_cast<std::size_t>(header.m_wNumTables) <= image.size();
}

}  // namespace

bool COpenTypeManager::IdentifyFont(const char* pszPath, const PatchCatalogEntry& entry,
                                    std::uint32_t& dwRevision) {
    ResetData();
    if (pszPath == nullptr || !platform::ReadWholeFile(pszPath, m_pFileData)) return false;
    if (m_pFileData.empty() ||
        m_pFileData.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        ReleaseFileData();
        return false;
    }
    m_nFileLength = static_cast<std::int32_t>(m_pFileData.size());
    m_image = m_pFileData;
    const bool result = IdentifyHeldImage(entry, dwRevision);
    ReleaseFileData();
    return result;
}

bool COpenTypeManager::IdentifyImage(std::span<const std::uint8_t> image,
                                     const PatchCatalogEntry& entry, std::uint32_t& dwRevision) {
    ResetData();
    if (image.empty() ||
        image.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    m_nFileLength = static_cast<std::int32_t>(image.size());
    m_image = image;
    const bool result = IdentifyHeldImage(entry, dwRevision);
    m_image = {};
    return result;
}

bool COpenTypeManager::IdentifyHeldImage(const PatchCatalogEntry& entry, std::uint32_t& dwRevision) {
    m_header.SetOwner(this);
    if (!m_header.ReadHeader(m_image) || !DirectoryFits(m_header, m_image)) return false;
    bool revisionFound = false;
    for (std::size_t i = 0; i < m_header.m_wNumTables && !revisionFound; ++i) {
        revisionFound = CheckHeadRevision(12 + 16 * i, entry, dwRevision);
    }
    if (!revisionFound) return false;
    for (std::size_t i = 0; i < m_header.m_wNumTables; ++i) {
        if (CheckNameRecord(12 + 16 * i, entry)) return true;
    }
    return false;
}

bool COpenTypeManager::CheckHeadRevision(std::size_t entryOffset, const PatchCatalogEntry& entry,
                                         std::uint32_t& dwRevision) {
    if (!EntryTagIs(m_image, entryOffset, "head")) return false;
    CTagHeadObject head;
    head.ReadEntry(kTypeHeadTable, m_image, entryOffset);
    if (!head.ReadHead(m_image)) return false;
    dwRevision = head.m_HeadInfo.m_dwFontRevision;
    return head.m_HeadInfo.m_dwFontRevision == entry.dwFontRevision;
}

bool COpenTypeManager::CheckNameRecord(std::size_t entryOffset, const PatchCatalogEntry& entry) {
    if (!EntryTagIs(m_image, entryOffset, "name")) return false;
    CTagNameObject name;
    name.ReadEntry(kTypeNameTableEntry, m_image, entryOffset);
    if (!name.ReadName(m_image)) return false;
    char szText[kNameId13Size] = {};
    if (!name.GetFifthRecordString(szText)) return false;
    return std::strncmp(szText, entry.szFontName, sizeof(szText)) == 0;
}

}  // namespace kelvaro
