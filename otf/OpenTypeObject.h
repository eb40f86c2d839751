// Root class of every object of the font model and the patch engine.
#pragma once

#include <cstdint>

namespace kelvaro {

class COpenTypeObject {
public:
    COpenTypeObject() = default;
    virtual ~COpenTypeObject() = default;
    COpenTypeObject(const COpenTypeObject&) = default;
    COpenTypeObject& operator=(const COpenTypeObject&) = default;

    std::int32_t m_nTypeCode = -1;  // names the kind of object; nothing branches on it
    std::int32_t m_nReserved = 0;
};

// Type codes.
inline constexpr std::int32_t kTypeManager = 0;
inline constexpr std::int32_t kTypeHeader = 1;
inline constexpr std::int32_t kTypeTable = 2;
inline constexpr std::int32_t kTypeHeadTable = 19;
inline constexpr std::int32_t kTypeNameTableEntry = 23;
inline constexpr std::int32_t kTypeSabunData = 27;
inline constexpr std::int32_t kTypeSabunTag = 28;
inline constexpr std::int32_t kTypeOldTag = 29;
inline constexpr std::int32_t kTypeNewTag = 30;
inline constexpr std::int32_t kTypeHeadInfo = 32;
inline constexpr std::int32_t kTypeNameTable = 70;
inline constexpr std::int32_t kTypeNameRecord = 71;

}  // namespace kelvaro
