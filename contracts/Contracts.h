// Records, status codes and callbacks that cross the boundaries between the controller, the
// discovery, the patch engine and the dialogs.
#pragma once

#include <cstdint>
#include <string>

namespace kelvaro {

// One usable patch file of the folder `host`. Created value-initialised (every field zero or
// empty). The path is held whole, whatever its length; the other texts keep fixed widths.
struct PatchCatalogEntry {
    std::string szPatchPath;          // full path of the patch file
    char szFontFileName[260] = {};    // patch file stem followed by ".otf"
    char szFontName[260] = {};        // font name of the patch header, at most 32 bytes
    std::uint32_t dwFontRevision = 0; // head fontRevision of the font the patch revises (host order)
};

// One installed target font found by the search. Created value-initialised; the path is held
// whole, whatever its length.
struct FoundFontRecord {
    std::string szPath;               // full path of the installed font file
    std::int32_t bSkip = 0;           // nonzero: the controller passes over this record
    std::uint32_t dwFontRevision = 0; // installed font's head fontRevision
};

// Result of one font's revision; 0 is success, every other value ends the revision run.
enum UpdateStatus : std::int32_t {
    UPDATE_OK = 0,
    UPDATE_ERR_READ_FONT = 1,
    UPDATE_ERR_CREATE_TEMP = 3,
    UPDATE_ERR_COPY = 4,
    UPDATE_CANCELLED = 8,
    UPDATE_ERR_READ_PATCH = 9,
    UPDATE_ERR_NO_NAME = 10,
    UPDATE_ERR_READ_BACK = 11,
    UPDATE_ERR_NO_HEAD = 12,
    UPDATE_ERR_CHECKSUM = 13,
};

// Called by the search with a progress text; nonzero asks the search to stop.
using SearchCallback = std::int32_t (*)(const char* text, void* context);

// Called by the patch engine; nonzero asks the engine to stop.
using ProgressCallback = std::int32_t (*)(std::int32_t total, std::int32_t current,
                                          const char* text1, const char* text2, void* context);

}  // namespace kelvaro
