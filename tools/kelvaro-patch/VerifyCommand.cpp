// kelvaro-patch verify FONT
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "otf/ByteOrder.h"
#include "tools/kelvaro-patch/Commands.h"
#include "tools/kelvaro-patch/FontFile.h"

namespace kelvaro::tool {

// argv starts at the command name, so argc is 2 when exactly one FONT is given.
int RunVerifyCommand(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("usage: kelvaro-patch verify FONT");
        return 0;
    }
    if (argc != 2) return Fail(kUsageError, "verify: usage: kelvaro-patch verify FONT");
    FontFile font;
    std::string error;
    if (!font.Load(argv[1], error)) return Fail(1, "verify: %s", error.c_str());

    bool allRight = true;
    const CTagObject* head = nullptr;
    bool bShortHead = false;
    for (const auto& table : font.tables) {
        // A table that does not lie in the image is reported and counted as a failure, and its
        // checksum is not computed.
        if (!table->IsInImage()) {
            std::printf("  \"%s\" lies outside the file\n", table->m_szTag);
            allRight = false;
            continue;
        }
        std::uint32_t sum = CalcCheckSum(table->m_pData.data(), table->m_dwLength);
        if (std::strcmp(table->m_szTag, "head") == 0 && table->m_dwLength >= 12) {
            // The head checksum is taken with its checkSumAdjustment as zero.
            std::uint32_t adjustment = 0;
            ReverseBytes(&adjustment, table->m_pData.data() + 8, 4);
            std::uint8_t field[4];
            std::memcpy(field, table->m_pData.data() + 8, 4);
            // Checksums add big-endian 32-bit words and this field is the word at offset 8, so
            // taking off its own sum yields the sum the table would have with the field set to
            // zero.
            sum -= CalcCheckSum(field, 4);
            // Only the first complete head table is kept for the checkSumAdjustment check below.
            if (head == nullptr) head = table.get();
        } else if (std::strcmp(table->m_szTag, "head") == 0) {
            // A head too short to hold the field still has its checksum compared, but cannot
            // supply a checkSumAdjustment.
            bShortHead = true;
        }
        const bool ok = sum == table->m_dwCheckSum;
        std::printf("  \"%s\" checksum 0x%08X %s", table->m_szTag, table->m_dwCheckSum,
                    ok ? "right\n" : "WRONG");
        if (!ok) std::printf(" (the table sums to 0x%08X)\n", sum);
        allRight = allRight && ok;
    }
    const std::uint32_t whole = SumAllWords(font.image);
    if (head == nullptr) {
        std::printf(bShortHead ? "  head table too short to hold a checkSumAdjustment\n"
                               : "  no head table: no checkSumAdjustment\n");
        allRight = false;
    } else {
        std::uint32_t adjustment = 0;
        ReverseBytes(&adjustment, head->m_pData.data() + 8, 4);
        // The whole-file sum already contains the stored adjustment, so subtracting it gives the
        // sum with the field at zero; the OpenType rule is that the adjustment equals 0xB1B0AFBA
        // minus that sum.
        const std::uint32_t expected = 0xB1B0AFBAu - (whole - adjustment);
        const bool ok = expected == adjustment;
        std::printf("  checkSumAdjustment 0x%08X %s", adjustment, ok ? "right\n" : "WRONG");
        if (!ok) std::printf(" (should be 0x%08X)\n", expected);
        allRight = allRight && ok;
    }
    std::printf("%s: %s\n", argv[1], allRight ? "all checksums are right" : "checksums are WRONG");
    // Status 1 covers any wrong checksum, a table outside the file and a missing or short head
    // alike.
    return allRight ? 0 : 1;
}

}  // namespace kelvaro::tool
