// The offset table of one font (its first 12 bytes).
#pragma once

#include <cstdint>
#include <span>

#include "otf/OpenTypeObject.h"

namespace kelvaro {

class COpenTypeManager;

inline constexpr std::uint32_t kSfntVersionOtto = 0x4F54544Fu;  // "OTTO"

class COpenTypeHeader : public COpenTypeObject {
public:
    void SetOwner(COpenTypeManager* pOwner) { m_pOwner = pOwner; }
    // Reads the offset table; false (fields unchanged) unless the image is at least 12 bytes
    // long and begins with "OTTO".
    bool ReadHeader(std::span<const std::uint8_t> image);

    std::int32_t m_nFormat = -1;  // 2 once a CFF ("OTTO") font has been accepted
    COpenTypeManager* m_pOwner = nullptr;
    std::uint32_t m_dwSfntVersion = 0;
    std::uint16_t m_wNumTables = 0;
    std::uint16_t m_wSearchRange = 0;
    std::uint16_t m_wEntrySelector = 0;
    std::uint16_t m_wRangeShift = 0;
};

}  // namespace kelvaro
