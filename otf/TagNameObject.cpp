/*
 * Parses the name table that ReadEntry located, then answers two lookups over the parsed records.
 * One gives the fifth record's string as a C string; the other gives the name ID 13 strings of the
 * Macintosh and Windows English records.
 */
#include "otf/TagNameObject.h"

#include <cstring>

namespace kelvaro {

bool CTagNameObject::ReadName(std::span<const std::uint8_t> /*image*/) {
    // m_pData already refers to the table inside the image that ReadEntry was given.
    if (!IsInImage()) return false;
    // Only the table's own m_dwLength bytes are parsed, not the padding that m_pData may also
    // include.
    return m_NameTable.Parse(m_pData.first(m_dwLength));
}

bool CTagNameObject::GetFifthRecordString(char (&pszBuffer)[kNameId13Size]) {
    if (m_NameTable.m_arrRecords.size() < 5) return false;
    const CNameRecordObject& record = *m_NameTable.m_arrRecords[4];
    // The cap keeps memchr inside the buffer even for a record whose string read failed and whose
    // buffer kept its 260 bytes.
    const std::size_t available = record.m_wLength < kNameStringSize ? record.m_wLength
                                                                      : kNameStringSize;
    const std::uint8_t* string = record.m_szString.data();
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(string, 0, available));
    // A zero byte ends the string early: with m_wLength 10 and a zero at byte 3, length is 3.
    const std::size_t length = zero != nullptr ? static_cast<std::size_t>(zero - string) : available;
    if (length == 0 || length >= kNameId13Size) return false;
    std::memcpy(pszBuffer, string, length);
    pszBuffer[length] = '\0';
    // The result is also kept in m_szText, terminator included.
    std::memcpy(m_szText, pszBuffer, length + 1);
    return true;
}

bool CTagNameObject::GetNameId13Strings(std::vector<std::uint8_t>& szMac,
                                        std::vector<std::uint8_t>& szWin) {
    bool bMac = false;
    bool bWin = false;
    for (const auto& record : m_NameTable.m_arrRecords) {
        if (record->m_wNameID != 13) continue;
        const bool isMac = record->m_wPlatformID == 1 && record->m_wEncodingID == 0 &&
                           record->m_wLanguageID == 0;
        const bool isWin = record->m_wPlatformID == 3 && record->m_wEncodingID == 1 &&
                           record->m_wLanguageID == 0x0409;
        // Records of other platforms are skipped. So is a later record of a platform already
        // found, so the first one in file order wins.
        if ((isMac && bMac) || (isWin && bWin) || (!isMac && !isWin)) continue;
        if (record->m_szString.size() < record->m_wLength) return false;  // a record not read
        const auto first = record->m_szString.begin();
        (isMac ? szMac : szWin).assign(first, first + record->m_wLength);
        (isMac ? bMac : bWin) = true;
    }
    // Either buffer may already have been filled when false is returned.
    return bMac && bWin;
}

}  // namespace kelvaro
