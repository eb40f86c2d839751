// Makes a patch file that turns one release of a font (OLD, the installed release) into the next
// (NEW), and checks it by rebuilding NEW from OLD with the engine's own rebuild before handing it
// out.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kelvaro {

// What the patch says about one table of the revised font.
struct MadeTableReport {
    std::string tag;
    bool unchanged = false;
    std::uint32_t newLength = 0;
    std::uint64_t copiedBytes = 0;  // bytes of the revised table taken from the installed table
    std::uint64_t newBytes = 0;     // bytes carried in the patch
    std::size_t copies = 0;
    std::size_t runs = 0;
};

// Rebuilds the revised font from an installed font and a patch file image in memory; returns an
// update status (0 for success).
using FontRebuildFunction = std::function<std::int32_t(
    std::span<const std::uint8_t>, std::span<const std::uint8_t>, std::vector<std::uint8_t>&)>;

class CPatchMaker {
public:
    // The engine's rebuild is used unless another one is given (tests give a faulty one).
    CPatchMaker();
    explicit CPatchMaker(FontRebuildFunction rebuild);

    // Makes the patch from the two font images and checks it. False with a one-line reason in
    // GetError when a font is refused or the check fails; the patch is then empty.
    bool Make(std::span<const std::uint8_t> oldFont, std::span<const std::uint8_t> newFont);

    const std::vector<std::uint8_t>& GetPatch() const { return m_patch; }
    const std::vector<MadeTableReport>& GetTables() const { return m_tables; }
    const std::string& GetError() const { return m_error; }
    const std::string& GetFontName() const { return m_fontName; }
    std::uint32_t GetFontRevision() const { return m_fontRevision; }

private:
    bool Fail(std::string message);

    FontRebuildFunction m_rebuild;
    std::vector<std::uint8_t> m_patch;
    std::vector<MadeTableReport> m_tables;
    std::string m_error;
    std::string m_fontName;
    std::uint32_t m_fontRevision = 0;
};

}  // namespace kelvaro
