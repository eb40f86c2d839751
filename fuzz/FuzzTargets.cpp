/*
 * Holds the five fuzz entry functions. Each one feeds a single input to a reader, to the in-memory
 * rebuild or to the patch maker, and checks the result against the model in RebuildCheck
 * (ReadTableDirectory, ReadPatchEntries, PiecesFit, CheckRebuild). A broken rule comes back as
 * violation text, and checked tells whether the deepest checks were reached. Readers that take a
 * path get the same bytes through InputFile. Every InputFile uses one path in a folder shared by
 * the whole process, so only one may be alive at a time. The rebuild targets share
 * FixedInstalledFont and FixedPatch, and AllTargets maps each executable's name to its function.
 */
#include "fuzz/FuzzTargets.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/RebuildCheck.h"
#include "otf/ByteOrder.h"
#include "otf/OpenTypeHeader.h"
#include "otf/TagHeadObject.h"
#include "otf/TagNameObject.h"
#include "otf/TagObject.h"
#include "patch/FontRebuilder.h"
#include "patch/MakeSabunData.h"
#include "patch/OpenTypeManager.h"
#include "patch/PatchMaker.h"
#include "platform/FileSystem.h"
#include "tests/support/TestFolder.h"
#include "tools/kelvaro-patch/Commands.h"
#include "tools/kelvaro-patch/FontFile.h"

namespace kelvaro::fuzz {
namespace {

// The whole-font sum that OpenType requires once the head table's checkSumAdjustment is in place.
constexpr std::uint32_t kWholeFontSum = 0xB1B0AFBAu;
// A 1 MiB limit on revised lengths that the fuzzer lets the engine build; larger inputs are
// skipped because they only cost time.
constexpr std::uint32_t kLargestRevisedFont = 1u << 20;
// The tags whose tables an update accepts. An input counts as usable only when every directory tag
// is one of these.
constexpr const char* kAcceptedTags[] = {"BASE", "CFF ", "GPOS", "GSUB", "OS/2", "VORG",
                                         "cmap", "head", "hhea", "hmtx", "maxp", "name",
                                         "post", "vhea", "vmtx", "EBDT", "EBLC"};

// The caller keeps at + 3 inside b.
std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// Compares length with size - offset only after offset <= size is known, so no sum can wrap. With
// size 100 and offset 96, a length of 4 is inside and a length of 5 is not.
bool Inside(std::size_t size, std::uint64_t offset, std::uint64_t length) {
    return offset <= size && length <= size - offset;
}

// Tags are four bytes without a terminator, so memcmp compares exactly four.
bool IsAccepted(const std::array<std::uint8_t, 4>& tag) {
    return std::any_of(std::begin(kAcceptedTags), std::end(kAcceptedTags),
                       [&](const char* t) { return std::memcmp(t, tag.data(), 4) == 0; });
}

// A file holding one input, in a folder of this process that is removed at exit; the file is
// removed when the object goes.
class InputFile {
public:
    explicit InputFile(std::span<const std::uint8_t> data) {
        // Made on first use and shared by every InputFile. All of them use the one name "input" in
        // it, so two live objects would remove each other's file.
        static testsupport::TestFolder folder;
        m_path = folder.File("input");
        platform::RemoveFile(m_path);  // left by an input that crashed a replay
        // When the file cannot be made, Ok stays false and the callers skip their file checks
        // instead of reporting a violation.
        m_ok = platform::CreateNewFile(m_path, data) == platform::CreateResult::Created;
    }
    ~InputFile() { platform::RemoveFile(m_path); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool Ok() const { return m_ok; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_ok = false;
};

// A violation also sets checked, so it counts as reaching the checks.
FuzzOutcome Violation(std::string text) { return {std::move(text), true}; }

// What kelvaro-patch verify must conclude about a font whose directory fits the file.
bool ChecksumsRight(std::span<const std::uint8_t> font, const std::vector<TableRecord>& tables) {
    // Gives the verdict that kelvaro-patch verify must reach. Every table must be inside the font,
    // no longer than kMaxTableLength, and its word sum must match its directory checksum; for
    // head, bytes 8 to 11 (the adjustment) count as zero. Then the first head's adjustment must
    // complete the whole-font sum.
    bool right = true;
    const TableRecord* head = nullptr;
    for (const TableRecord& t : tables) {
        // The loop goes on so the head is still found, but the verdict is already false.
        if (t.length > kMaxTableLength || !Inside(font.size(), t.offset, t.length)) {
            right = false;
            continue;
        }
        std::vector<std::uint8_t> bytes(font.begin() + t.offset, font.begin() + t.offset + t.length);
        if (std::memcmp(t.tag.data(), "head", 4) == 0 && t.length >= 12) {
            std::fill_n(bytes.begin() + 8, 4, 0);
            // Only the first head of 12 or more bytes supplies the adjustment, as in
            // RenewChecksums.
            if (head == nullptr) head = &t;
        }
        right = right && TableSum(bytes) == t.checkSum;
    }
    // Without a head there is no adjustment to check, so verify must fail.
    if (head == nullptr) return false;
    const std::uint32_t adjustment = Be32(font, head->offset + 8);
    // TableSum(font) includes the adjustment itself, so it is subtracted first. All arithmetic
    // wraps modulo 2^32, as the OpenType sums do.
    return right && kWholeFontSum - (TableSum(font) - adjustment) == adjustment;
}

}  // namespace

FuzzOutcome FuzzFontReader(std::span<const std::uint8_t> input) {
    FuzzOutcome outcome;
    // ReadHeader must accept exactly the inputs with a 12-byte offset table that start with
    // "OTTO".
    const bool otto = input.size() >= 12 && std::memcmp(input.data(), "OTTO", 4) == 0;
    COpenTypeHeader header;
    if (header.ReadHeader(input) != otto) return Violation("ReadHeader disagrees about \"OTTO\"");
    std::vector<TableRecord> tables;
    // For non-OTTO input the directory is not read, tables stays empty and the loop below does
    // nothing.
    const bool directory = otto && ReadTableDirectory(input, tables);

    // The table model on every directory entry.
    PatchCatalogEntry entry{};
    bool haveRevision = false;
    bool haveName = false;
    // Starts as the directory verdict. Any table that lies outside the input or has a tag not in
    // kAcceptedTags clears it.
    bool usable = directory;  // what an update accepts: accepted tags, every table inside
    for (const TableRecord& t : tables) {
        const bool inside = t.length <= kMaxTableLength && Inside(input.size(), t.offset, t.length);
        usable = usable && inside && IsAccepted(t.tag);
        CTagObject table;
        table.ReadEntry(kTypeTable, input, t.entryOffset);
        // The model's inside test and IsInImage must agree for every entry, including entries past
        // the input's end.
        if (table.IsInImage() != inside) return Violation("ReadEntry misjudges whether a table is inside");
        if (!inside) continue;
        if (table.m_dwOffset != t.offset || table.m_dwLength != t.length ||
            table.m_dwCheckSum != t.checkSum || table.m_pData.size() < t.length) {
            return Violation("ReadEntry read the directory entry wrong");
        }
        if (CalcCheckSum(table.m_pData.data(), table.m_dwLength) !=
            TableSum(input.subspan(t.offset, t.length))) {
            return Violation("CalcCheckSum disagrees with the table's words");
        }
        if (std::memcmp(t.tag.data(), "head", 4) == 0) {
            CTagHeadObject head;
            head.ReadEntry(kTypeHeadTable, input, t.entryOffset);
            // ReadHead must succeed exactly when head has the 54 bytes of OpenType's fixed head
            // table.
            if (head.ReadHead(input) != (t.length >= 54)) return Violation("ReadHead misjudges the length");
            // Only the first head long enough supplies the revision used for identification.
            if (t.length >= 54 && !haveRevision) {
                if (head.m_HeadInfo.m_dwFontRevision != Be32(input, t.offset + 4)) {
                    return Violation("ReadHead read the wrong fontRevision");
                }
                entry.dwFontRevision = head.m_HeadInfo.m_dwFontRevision;
                haveRevision = true;
            }
        }
        if (std::memcmp(t.tag.data(), "name", 4) == 0) {
            CTagNameObject name;
            name.ReadEntry(kTypeNameTableEntry, input, t.entryOffset);
            if (name.ReadName(input)) {
                char fifth[kNameId13Size] = {};
                // Only the first name table whose fifth record can be read supplies the font name.
                if (!haveName && name.GetFifthRecordString(fifth)) {
                    std::memcpy(entry.szFontName, fifth, std::strlen(fifth) + 1);
                    haveName = true;
                }
                std::vector<std::uint8_t> mac;
                std::vector<std::uint8_t> win;
                name.GetNameId13Strings(mac, win);
            }
        }
    }
    // Identification of a font by its own revision and fifth record must succeed.
    COpenTypeManager identify;
    std::uint32_t revision = 0;
    // The entry is built from the font's own revision and fifth record, so a font that has both
    // must be recognised.
    const bool identified = identify.IdentifyImage(input, entry, revision);
    // When either field is missing, any verdict from IdentifyImage passes.
    if (haveRevision && haveName && !identified) {
        return Violation("IdentifyImage does not know a font by its own revision and name");
    }

    // The same image as a file: the update's read, identification, the word-sum check of the
    // installed copy and kelvaro-patch verify.
    const InputFile file(input);
    if (!file.Ok()) return outcome;
    COpenTypeManager manager;
    // A return of 0 means the update accepted the file.
    const std::int32_t read = manager.ReadFontFile(file.Path().c_str(), nullptr, nullptr, 1, 0);
    // Acceptance must match usable: a directory that fits, every table inside and every tag
    // accepted.
    if ((read == 0) != (usable && !input.empty())) {
        return Violation("ReadFontFile " + std::string(read == 0 ? "accepted" : "refused") +
                         " a font that it should " + (read == 0 ? "refuse" : "accept"));
    }
    if (read == 0) {
        std::vector<std::uint8_t> mac;
        std::vector<std::uint8_t> win;
        for (std::size_t i = 0; i < tables.size(); ++i) {
            // 12 + 16 * i is the offset of directory entry i. The loop stops at the first entry
            // that yields the strings.
            if (manager.CaptureNameId13(12 + 16 * i, mac, win)) break;
        }
    }
    COpenTypeManager fileIdentify;
    std::uint32_t fileRevision = 0;
    // Reading the same bytes from a file must identify exactly as reading them from memory did.
    if (fileIdentify.IdentifyFont(file.Path().c_str(), entry, fileRevision) != identified) {
        return Violation("IdentifyFont and IdentifyImage disagree");
    }
    if (!input.empty() && manager.VerifyInstalledFont(file.Path().c_str(), SumWholeWords(input)) != 0) {
        return Violation("VerifyInstalledFont does not accept the file's own word sum");
    }
    tool::FontFile font;
    std::string error;
    // Load must succeed exactly when the input starts with "OTTO" and its directory fits.
    if (directory != font.Load(file.Path(), error)) return Violation("FontFile::Load misjudges the font");
    if (directory) {
        std::string path = file.Path();
        // RunVerifyCommand takes a mutable argv, so the verb and the path are copied into writable
        // storage. argc is 2 and argv ends with nullptr.
        char verb[] = "verify";
        char* argv[] = {verb, path.data(), nullptr};
        const int status = tool::RunVerifyCommand(2, argv);
        // Verify must report success exactly when ChecksumsRight does.
        if ((status == 0) != ChecksumsRight(input, tables)) {
            return Violation(std::string("kelvaro-patch verify says the checksums are ") +
                             (status == 0 ? "right" : "wrong") + ", they are not");
        }
        // Checked only once the tool's verdict has been compared.
        outcome.checked = true;
    }
    return outcome;
}

// Compares ReadPatchImage with the ReadPatchEntries model, first field by field and then by
// lookup. Next it applies each entry to the matching table of the fixed font and compares the
// bytes with ExpectedTableBytes. Last it checks the header read and the whole-file read of the
// same bytes.
FuzzOutcome FuzzPatchReader(std::span<const std::uint8_t> input) {
    FuzzOutcome outcome;
    CMakeSabunData data;
    const bool read = data.ReadPatchImage(input);
    std::vector<PatchEntryView> entries;
    const bool expected = ReadPatchEntries(input, entries);
    if (read != expected) {
        return Violation(std::string("ReadPatchImage ") + (read ? "accepted" : "refused") +
                         " a patch that runs " + (read ? "past" : "within") + " its end");
    }
    if (read) {
        if (data.m_arrEntries.size() != entries.size()) return Violation("ReadPatchImage lost entries");
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const CSabunTagObject& got = *data.m_arrEntries[k];
            const PatchEntryView& want = entries[k];
            // m_szTag holds the four tag bytes plus a zero. m_bHasPieces must be set exactly when
            // the entry has a piece block (a nonzero piece offset).
            bool same = std::memcmp(got.m_szTag, want.tag.data(), 4) == 0 && got.m_szTag[4] == 0 &&
                        got.m_nIndex == want.index && got.m_dwPieceOffset == want.pieceOffset &&
                        got.m_dwNewLength == want.newLength && got.m_dwNewOffset == want.newOffset &&
                        got.m_bHasPieces == (want.pieceOffset != 0) &&
                        got.m_arrOldPieces.GetSize() == want.oldPieces.size() &&
                        got.m_arrNewPieces.size() == want.newPieces.size();
            for (std::size_t p = 0; same && p < want.oldPieces.size(); ++p) {
                const COldTagObject& piece = *got.m_arrOldPieces[p];
                same = piece.m_dwSrcOffset == want.oldPieces[p].src &&
                       piece.m_dwLength == want.oldPieces[p].length &&
                       piece.m_dwDstOffset == want.oldPieces[p].dst;
            }
            for (std::size_t p = 0; same && p < want.newPieces.size(); ++p) {
                const CNewTagObject& piece = *got.m_arrNewPieces[p];
                same = piece.m_dwDstOffset == want.newPieces[p].dst &&
                       piece.m_dwLength == want.newPieces[p].data.size() &&
                       std::equal(want.newPieces[p].data.begin(), want.newPieces[p].data.end(),
                                  piece.m_pData.begin());
            }
            if (!same) return Violation("ReadPatchImage read entry " + std::to_string(k) + " wrong");
        }
        // An entry's index is one byte in its record, so 0 to 255 covers every value it can take.
        for (int index = 0; index < 256; ++index) {
            const CSabunTagObject* found = data.FindEntry(index);
            const auto want = std::find_if(entries.begin(), entries.end(),
                                           [&](const PatchEntryView& e) { return e.index == index; });
            // Both must say whether the index is present, and FindEntry must return the object for
            // the first entry with that index.
            if ((found == nullptr) != (want == entries.end()) ||
                (found != nullptr && found != data.m_arrEntries[static_cast<std::size_t>(
                                                  want - entries.begin())].get())) {
                return Violation("FindEntry does not return the first entry of an index");
            }
        }
        // Every entry applied to the matching table of the fixed font, in a buffer of its own.
        const Bytes& font = FixedInstalledFont();
        std::vector<TableRecord> tables;
        ReadTableDirectory(font, tables);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const TableRecord* match = nullptr;
            for (const TableRecord& t : tables) {
                // Keeps the first table with the tag, as FindTable does.
                if (t.tag == entries[k].tag) match = match == nullptr ? &t : match;
            }
            // Tables of up to 2 GiB are allowed; building huge ones only costs the fuzzer time.
            if (match == nullptr || entries[k].newLength > kLargestRevisedFont) continue;
            CTagObject table;
            table.ReadEntry(kTypeTable, font, match->entryOffset);
            const bool applied = table.ApplyPatch(*data.m_arrEntries[k]);
            std::string why;
            // Only accepting an entry that does not fit is a violation; refusing an entry that
            // fits passes.
            const bool fits = PiecesFit(entries[k], match->length, why);
            if (applied && !fits) return Violation("ApplyPatch accepted an entry although " + why);
            if (applied) {
                const Bytes want = ExpectedTableBytes(font, *match, entries[k]);
                if (table.m_dwNewLength != want.size() ||
                    !std::equal(want.begin(), want.end(), table.m_pNewData.begin())) {
                    return Violation("ApplyPatch built other bytes than the entry's pieces give");
                }
                // Set only when an applied table has been compared byte for byte.
                outcome.checked = true;
            }
        }
    }

    // The catalogue's header read and the update's whole-file read of the same bytes as a file.
    const InputFile file(input);
    if (!file.Ok() || input.empty()) return outcome;
    CMakeSabunData header;
    char name[33];
    // Pre-filled with a nonzero byte, so a read that leaves name[32] unwritten fails the
    // terminator test below.
    std::memset(name, 0x55, sizeof(name));
    std::uint32_t revision = 0;
    const bool magic = input.size() >= 4 && std::memcmp(input.data(), "QOTP", 4) == 0;
    const bool headerRead = header.ReadPatchHeader(file.Path().c_str(), name, revision);
    if (headerRead) {
        // The fields checked here need 40 bytes: a 4-byte magic, a 32-byte name and a 4-byte
        // revision.
        if (!magic || input.size() < 40) return Violation("ReadPatchHeader accepted a file without a header");
        if (std::memcmp(name, input.data() + 4, 32) != 0 || name[32] != '\0' ||
            revision != Be32(input, 36)) {
            return Violation("ReadPatchHeader read the name or revision wrong");
        }
    } else if (magic && input.size() >= 53) {
        return Violation("ReadPatchHeader refused a file with a whole header");
    }
    CMakeSabunData whole;
    // The whole-file read must reach the same verdict as the in-memory read.
    if (whole.ReadPatchFile(file.Path().c_str()) != read) {
        return Violation("ReadPatchFile and ReadPatchImage disagree");
    }
    return outcome;
}

FuzzOutcome FuzzRebuildPatch(std::span<const std::uint8_t> input) {
    // A patch may rightly ask for a revised font of up to 4 GiB that is nearly all zeros; such
    // inputs only cost the fuzzer memory and time, so they are left out.
    if (input.size() >= 44 && Be32(input, 40) > kLargestRevisedFont) return {};
    const Bytes& font = FixedInstalledFont();
    std::vector<std::uint8_t> revised;
    const std::int32_t status = RebuildFontInMemory(font, input, revised);
    FuzzOutcome outcome;
    // CheckRebuild judges both a refusal and an acceptance, and sets checked only for an
    // acceptance.
    outcome.violation = CheckRebuild(font, input, status, revised, outcome.checked);
    return outcome;
}

FuzzOutcome FuzzRebuildFont(std::span<const std::uint8_t> input) {
    const Bytes& patch = FixedPatch();
    std::vector<std::uint8_t> revised;
    // The same check with the roles swapped: the installed font varies and the patch is fixed.
    const std::int32_t status = RebuildFontInMemory(input, patch, revised);
    FuzzOutcome outcome;
    outcome.violation = CheckRebuild(input, patch, status, revised, outcome.checked);
    return outcome;
}

Bytes MakerInput(std::span<const std::uint8_t> oldFont, std::span<const std::uint8_t> newFont) {
    Bytes input;
    input.reserve(4 + oldFont.size() + newFont.size());
    const auto n = static_cast<std::uint32_t>(oldFont.size());
    // Most significant byte first, so an OLD of 300 bytes gives the prefix 00 00 01 2C.
    for (std::size_t k = 0; k < 4; ++k) input.push_back(static_cast<std::uint8_t>(n >> (24 - 8 * k)));
    input.insert(input.end(), oldFont.begin(), oldFont.end());
    input.insert(input.end(), newFont.begin(), newFont.end());
    return input;
}

FuzzOutcome FuzzMaker(std::span<const std::uint8_t> input) {
    FuzzOutcome outcome;
    if (input.size() < 4) return outcome;
    // The stated length is clamped to the bytes after the prefix. A 10-byte input stating 100
    // gives a 6-byte OLD and an empty NEW.
    const std::size_t oldSize = std::min<std::size_t>(Be32(input, 0), input.size() - 4);
    const std::span<const std::uint8_t> oldFont = input.subspan(4, oldSize);
    // NEW as a maker would hand it in: its checksums right.
    Bytes newFont(input.begin() + static_cast<std::ptrdiff_t>(4 + oldSize), input.end());
    // An input whose directory cannot be read is left as it is.
    RenewChecksums(newFont);

    CPatchMaker maker;
    if (!maker.Make(oldFont, newFont)) {
        // A refused Make must leave no partial patch behind.
        if (!maker.GetPatch().empty()) return Violation("a refused patch is not empty");
        return outcome;
    }
    const std::vector<std::uint8_t>& patch = maker.GetPatch();
    outcome.checked = true;
    std::vector<TableRecord> oldTables;
    ReadTableDirectory(oldFont, oldTables);
    const TableRecord* head = FindTable(oldTables, "head");
    // The patch must have its whole 53-byte header, the magic, and at bytes 36 to 39 OLD's
    // revision from head bytes 4 to 7.
    if (patch.size() < 53 || std::memcmp(patch.data(), "QOTP", 4) != 0 || head == nullptr ||
        Be32(patch, 36) != Be32(oldFont, head->offset + 4)) {
        return Violation("the patch header does not name OLD's revision");
    }
    std::vector<std::uint8_t> rebuilt;
    const std::int32_t status = RebuildFontInMemory(oldFont, patch, rebuilt);
    if (status != 0) return Violation("the engine refuses the patch made: status " + std::to_string(status));
    if (rebuilt.size() != newFont.size()) return Violation("the patch rebuilds NEW at another length");
    // Bytes the rebuild takes from the installed font or recomputes (name ID 13 strings and
    // checksums) may differ from NEW. Every other byte must match.
    const std::vector<bool> carried = CarriedBytes(newFont);
    for (std::size_t k = 0; k < newFont.size(); ++k) {
        if (rebuilt[k] != newFont[k] && !carried[k]) {
            return Violation("the patch rebuilds another font than NEW at byte " + std::to_string(k));
        }
    }
    bool checked = false;
    // Also holds the rebuilt font to every general rule of the rebuild. The local checked is
    // ignored because outcome.checked is already set.
    outcome.violation = CheckRebuild(oldFont, patch, status, rebuilt, checked);
    return outcome;
}

const std::vector<FuzzTarget>& AllTargets() {
    // The names match those SeedInputs knows and the fuzz_<name> executables.
    static const std::vector<FuzzTarget> targets = {
        {"font_reader", FuzzFontReader},     {"patch_reader", FuzzPatchReader},
        {"rebuild_patch", FuzzRebuildPatch}, {"rebuild_font", FuzzRebuildFont},
        {"maker", FuzzMaker},
    };
    return targets;
}

}  // namespace kelvaro::fuzz
