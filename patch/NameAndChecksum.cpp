// The last steps of a rebuild: the installed copy's name ID 13 strings go into the revised
// name table, and the name and head checksums and the checkSumAdjustment are renewed.
#include <cstring>
#include <vector>

#include "otf/ByteOrder.h"
#include "patch/OpenTypeManager.h"
#include "patch/Progress.h"

namespace kelvaro {
namespace {

constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBAu;

struct FoundTable {
    std::size_t entryOffset = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// The first directory entry of the revised font tagged exactly tag, with its table inside the
// font.
bool FindRevisedTable(std::span<const std::uint8_t> font, std::uint16_t numTables,
                      const char* tag, FoundTable& found) {
    const CByteReader reader(font);
    for (std::size_t i = 0; i < numTables; ++i) {
        const std::size_t at = 12 + 16 * i;
        std::span<const std::uint8_t> entry;
        if (!reader.Bytes(at, 16, entry)) return false;
        if (std::memcmp(entry.data(), tag, 4) != 0) continue;
        found.entryOffset = at;
        reader.U32(at + 8, found.offset);
        reader.U32(at + 12, found.length);
        return reader.Has(found.offset, found.length);
    }
    return false;
}

}  // namespace

std::int32_t COpenTypeManager::WriteSerialNumber(
    const char* pszFontPath, std::uint32_t /*dwSfntVersion*/, std::uint16_t wNumTables,
    std::uint16_t /*wSearchRange*/, std::uint16_t /*wEntrySelector*/,
    std::uint16_t /*wRangeShift*/, ProgressCallback callback, void* context, std::int32_t nCount,
    std::int32_t nIndex) {
    const std::size_t length = m_dwNewFontLength <= m_pNewFontData.size() ? m_dwNewFontLength : 0;
    const std::span<std::uint8_t> font(m_pNewFontData.data(), length);
    FoundTable name;
    if (wNumTables == 0 || !FindRevisedTable(font, wNumTables, "name", name)) {
        return UPDATE_ERR_NO_NAME;
    }
    const CByteReader table(std::span<const std::uint8_t>(font.subspan(name.offset, name.length)));
    std::uint16_t count = 0;
    std::uint16_t storage = 0;
    if (!table.U16(2, count) || !table.U16(4, storage)) return UPDATE_ERR_NO_NAME;
    // Every record and every name ID 13 string must lie inside the table before anything
    // is written.
    if (!table.Has(6, 12 * static_cast<std::uint64_t>(count))) return UPDATE_ERR_NO_NAME;
    struct Record {
        std::uint16_t platformId = 0;
        std::uint16_t nameId = 0;
        std::uint16_t length = 0;
        std::uint16_t offset = 0;
    };
    std::vector<Record> nameId13Records;
    for (std::size_t r = 0; r < count; ++r) {
        Record record;
        table.U16(6 + 12 * r, record.platformId);
        table.U16(6 + 12 * r + 6, record.nameId);
        table.U16(6 + 12 * r + 8, record.length);
        table.U16(6 + 12 * r + 10, record.offset);
        if (record.nameId != 13) continue;
        if (!table.Has(static_cast<std::uint64_t>(storage) + record.offset, record.length)) {
            return UPDATE_ERR_NO_NAME;
        }
        nameId13Records.push_back(record);
    }

    if (ReportProgress(callback, context, nCount, nIndex, 65, false, pszFontPath,
                       kLine2Serial) != 0) {
        return UPDATE_CANCELLED;
    }

    std::uint8_t* base = font.data() + name.offset;
    for (const Record& record : nameId13Records) {
        const std::vector<std::uint8_t>& source =
            record.platformId == 1 ? m_szMacNameId13 : m_szWinNameId13;
        std::uint8_t* target = base + storage + record.offset;
        // The captured string cut at the record's length, or followed by zeros.
        const std::size_t copied = record.length < source.size() ? record.length : source.size();
        if (copied != 0) std::memcpy(target, source.data(), copied);
        std::memset(target + copied, 0, record.length - copied);
    }
    PutBigEndian32(font.data() + name.entryOffset + 4, CalcCheckSum(base, name.length));
    return UPDATE_OK;
}

std::int32_t COpenTypeManager::RecalcCheckSum(
    const char* pszFontPath, std::uint32_t /*dwSfntVersion*/, std::uint16_t wNumTables,
    std::uint16_t /*wSearchRange*/, std::uint16_t /*wEntrySelector*/,
    std::uint16_t /*wRangeShift*/, ProgressCallback callback, void* context, std::int32_t nCount,
    std::int32_t nIndex) {
    const std::size_t length = m_dwNewFontLength <= m_pNewFontData.size() ? m_dwNewFontLength : 0;
    const std::span<std::uint8_t> font(m_pNewFontData.data(), length);
    FoundTable head;
    // A head table too short to hold its checkSumAdjustment counts as none.
    const bool hasHead =
        FindRevisedTable(font, wNumTables, "head", head) && head.length >= 12;
    std::int32_t result = UPDATE_OK;
    if (hasHead) {
        std::uint8_t* table = font.data() + head.offset;
        PutBigEndian32(table + 8, 0);
        PutBigEndian32(font.data() + head.entryOffset + 4, CalcCheckSum(table, head.length));
    } else {
        result = UPDATE_ERR_NO_HEAD;
    }
    const std::uint32_t adjustment = kChecksumMagic - SumAllWords(font);
    if (ReportProgress(callback, context, nCount, nIndex, 75, false, pszFontPath,
                       kLine2Checksum) != 0) {
        return UPDATE_CANCELLED;
    }
    if (hasHead) PutBigEndian32(font.data() + head.offset + 8, adjustment);
    return result;
}

}  // namespace kelvaro
