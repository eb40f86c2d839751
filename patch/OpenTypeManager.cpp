// The manager object, the table lookup and the identification of an installed font.
#include "patch/OpenTypeManager.h"

#include <cstring>
#include <limits>

#include "otf/ByteOrder.h"
#include "otf/HeadInfoObject.h"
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

namespace {

// The most of a name table that its parse can reach: the records (at most 65535 of 12 bytes
// after the 6-byte header) and the strings (a 16-bit storage offset, string offset and
// length). Bytes beyond it never change the outcome, so they are never read.
constexpr std::uint32_t kNameTableReadLimit = 1u << 20;

// Reads the table of the directory entry at entryOffset of directory into a small image of its
// own: the entry, pointed at the table's bytes just behind it, and those bytes, at most
// readLimit of the table's length. The outcome of reading the entry from that image is the
// one the whole file would give, as long as nothing beyond readLimit is looked at. False when
// the table does not lie within the file or cannot be read.
bool ReadTableImage(const platform::FileReader& file, std::span<const std::uint8_t> directory,
                    std::size_t entryOffset, std::uint32_t readLimit,
                    std::vector<std::uint8_t>& image) {
    const CByteReader reader(directory);
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    if (!reader.U32(entryOffset + 8, offset) || !reader.U32(entryOffset + 12, length)) {
        return false;
    }
    if (length > kMaxTableLength ||
        static_cast<std::uint64_t>(offset) + length > file.Size()) {
        return false;
    }
    const std::uint32_t kept = length < readLimit ? length : readLimit;
    // The padding behind the table is taken where the file holds it, as the whole image would.
    const std::uint64_t padded = static_cast<std::uint64_t>(Align4(static_cast<std::int32_t>(kept)));
    const std::uint64_t available = file.Size() - offset;
    const std::size_t count = static_cast<std::size_t>(padded < available ? padded : available);
    constexpr std::size_t kEntrySize = 16;
    image.assign(kEntrySize + count, 0);
    std::memcpy(image.data(), directory.data() + entryOffset, 8);  // tag and checkSum
    PutBigEndian32(image.data() + 8, static_cast<std::uint32_t>(kEntrySize));
    PutBigEndian32(image.data() + 12, kept);
    return file.ReadAt(offset, std::span<std::uint8_t>(image).subspan(kEntrySize));
}

}  // namespace

bool COpenTypeManager::IdentifyFont(const char* pszPath, const PatchCatalogEntry& entry,
                                    std::uint32_t& dwRevision) {
    ResetData();
    if (pszPath == nullptr) return false;
    // Only the offset table, the directory, head and name are read: a file of any size costs
    // what those hold, and a file longer than a font image may be is passed over at its size.
    platform::FileReader file;
    if (!file.Open(pszPath)) return false;
    if (file.Size() == 0 ||
        file.Size() > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    m_nFileLength = static_cast<std::int32_t>(file.Size());

    constexpr std::size_t kOffsetTableSize = 12;
    if (file.Size() < kOffsetTableSize) return false;
    std::vector<std::uint8_t> directory(kOffsetTableSize);
    if (!file.ReadAt(0, directory)) return false;
    m_header.SetOwner(this);
    if (!m_header.ReadHeader(directory)) return false;
    const std::size_t directorySize = kOffsetTableSize + 16u * m_header.m_wNumTables;
    if (directorySize > file.Size()) return false;
    directory.resize(directorySize);
    if (!file.ReadAt(kOffsetTableSize,
                     std::span<std::uint8_t>(directory).subspan(kOffsetTableSize))) {
        return false;
    }

    std::vector<std::uint8_t> table;
    bool revisionFound = false;
    for (std::size_t i = 0; i < m_header.m_wNumTables && !revisionFound; ++i) {
        const std::size_t at = kOffsetTableSize + 16 * i;
        if (!EntryTagIs(directory, at, "head")) continue;
        // A head table shorter than its fixed part, or outside the file, is refused with the
        // revision left alone; only the fixed part is read.
        std::uint32_t length = 0;
        CByteReader(directory).U32(at + 12, length);
        if (length < kHeadTableSize) continue;
        if (!ReadTableImage(file, directory, at, static_cast<std::uint32_t>(kHeadTableSize),
                            table)) {
            continue;
        }
        m_image = table;
        revisionFound = CheckHeadRevision(0, entry, dwRevision);
        m_image = {};
    }
    if (!revisionFound) return false;
    for (std::size_t i = 0; i < m_header.m_wNumTables; ++i) {
        const std::size_t at = kOffsetTableSize + 16 * i;
        if (!EntryTagIs(directory, at, "name")) continue;
        if (!ReadTableImage(file, directory, at, kNameTableReadLimit, table)) continue;
        m_image = table;
        const bool matched = CheckNameRecord(0, entry);
        m_image = {};
        if (matched) return true;
    }
    return false;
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
