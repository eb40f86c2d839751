// The fields of a head table.
#pragma once

#include <cstdint>
#include <span>

#include "otf/OpenTypeObject.h"

namespace kelvaro {

inline constexpr std::size_t kHeadTableSize = 54;

class CHeadInfoObject : public COpenTypeObject {
public:
    // Reads the fields from the table's bytes; false (fields unchanged) when fewer than
    // 54 bytes are given.
    bool Read(std::span<const std::uint8_t> table);

    std::uint32_t m_dwVersion = 0;
    std::uint32_t m_dwFontRevision = 0;
    std::uint32_t m_dwCheckSumAdjustment = 0;
    std::uint32_t m_dwMagicNumber = 0;
    std::uint16_t m_wFlags = 0;
    std::uint16_t m_wUnitsPerEm = 0;
    std::uint8_t m_Created[8] = {};   // as stored
    std::uint8_t m_Modified[8] = {};  // as stored
    std::int16_t m_sXMin = 0;
    std::int16_t m_sYMin = 0;
    std::int16_t m_sXMax = 0;
    std::int16_t m_sYMax = 0;
    std::uint16_t m_wMacStyle = 0;
    std::uint16_t m_wLowestRecPPEM = 0;
    std::int16_t m_sFontDirectionHint = 0;
    std::int16_t m_sIndexToLocFormat = 0;
    std::int16_t m_sGlyphDataFormat = 0;
};

}  // namespace kelvaro
