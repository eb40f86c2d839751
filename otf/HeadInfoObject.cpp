/*
 * Decodes the fixed 54-byte head table into the object's fields. Each numeric field is
 * byte-reversed out of its big-endian place, and the two 8-byte timestamps are copied exactly as
 * stored.
 */
#include "otf/HeadInfoObject.h"

#include <cstring>

#include "otf/ByteOrder.h"

namespace kelvaro {

bool CHeadInfoObject::Read(std::span<const std::uint8_t> table) {
    // Set before the size check, so even a failed read marks the object's kind.
    m_nTypeCode = kTypeHeadInfo;
    if (table.size() < kHeadTableSize) return false;
    const std::uint8_t* h = table.data();
    // Offsets follow the head table layout: four 32-bit words first, then 16-bit fields from 16,
    // with the timestamps at 20 and 28.
    ReverseBytes(&m_dwVersion, h + 0, 4);
    ReverseBytes(&m_dwFontRevision, h + 4, 4);
    ReverseBytes(&m_dwCheckSumAdjustment, h + 8, 4);
    ReverseBytes(&m_dwMagicNumber, h + 12, 4);
    ReverseBytes(&m_wFlags, h + 16, 2);
    ReverseBytes(&m_wUnitsPerEm, h + 18, 2);
    std::memcpy(m_Created, h + 20, 8);
    std::memcpy(m_Modified, h + 28, 8);
    ReverseBytes(&m_sXMin, h + 36, 2);
    ReverseBytes(&m_sYMin, h + 38, 2);
    ReverseBytes(&m_sXMax, h + 40, 2);
    ReverseBytes(&m_sYMax, h + 42, 2);
    ReverseBytes(&m_wMacStyle, h + 44, 2);
    ReverseBytes(&m_wLowestRecPPEM, h + 46, 2);
    ReverseBytes(&m_sFontDirectionHint, h + 48, 2);
    ReverseBytes(&m_sIndexToLocFormat, h + 50, 2);
    ReverseBytes(&m_sGlyphDataFormat, h + 52, 2);
    return true;
}

}  // namespace kelvaro
