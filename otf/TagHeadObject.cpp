#include "otf/TagHeadObject.h"

namespace kelvaro {

bool CTagHeadObject::ReadHead(std::span<const std::uint8_t> /*image*/) {
    // m_pData already refers to the table inside the image that ReadEntry was given.
    if (!IsInImage() || m_dwLength < kHeadTableSize) return false;
    return m_HeadInfo.Read(m_pData);
}

}  // namespace kelvaro
