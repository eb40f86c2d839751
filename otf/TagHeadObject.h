// The head table of a font, read from its directory entry.
#pragma once

#include "otf/HeadInfoObject.h"
#include "otf/TagObject.h"

namespace kelvaro {

class CTagHeadObject : public CTagObject {
public:
    // Reads m_HeadInfo from the table (call after ReadEntry); false when the table does not
    // lie within the image or is shorter than 54 bytes.
    bool ReadHead(std::span<const std::uint8_t> image);

    CHeadInfoObject m_HeadInfo;
};

}  // namespace kelvaro
