/*
 * Turns a RunReport into an indented JSON document and writes it to a file in one atomic step.
 * RunReportJson builds one object per font, shows each revision in three forms through
 * RevisionJson, then wraps the font list in the run's own fields. WriteRunReport only hands that
 * text, as bytes, to the platform writer.
 */
#include "app/RunReport.h"

#include "platform/FileSystem.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace kelvaro {
namespace {

std::string Hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

// The revision is 16.16 fixed point, so dividing by 65536 gives the version number: 0x00011000 is
// 69632, which becomes "1.0625" next to the hex "0x00011000".
nlohmann::json RevisionJson(std::uint32_t revision) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.4f", revision / 65536.0);
    return nlohmann::json{{"value", revision}, {"text", text}, {"hex", Hex32(revision)}};
}

}  // namespace

std::string RunReportJson(const RunReport& report) {
    nlohmann::json fonts = nlohmann::json::array();
    for (const ReportFont& font : report.fonts) {
        // revision_after and status start as null so that these keys are present even when
        // unknown; seconds and checksum_adjustment are added only when known.
        nlohmann::json item{{"path", font.strPath},
                            {"revision_before", RevisionJson(font.dwRevisionBefore)},
                            {"revision_after", nullptr},
                            {"result", font.strResult},
                            {"status", nullptr}};
        if (font.revisionAfter) item["revision_after"] = RevisionJson(*font.revisionAfter);
        if (font.status) item["status"] = *font.status;
        if (font.seconds) item["seconds"] = *font.seconds;
        if (font.checkSumAdjustment) item["checksum_adjustment"] = Hex32(*font.checkSumAdjustment);
        fonts.push_back(std::move(item));
    }
    const nlohmann::json document{{"program", "kelvaro"},
                                  {"version", report.strVersion},
                                  {"machine", report.strMachine},
                                  {"mode", report.strMode},
                                  {"started", report.strStarted},
                                  {"finished", report.strFinished},
                                  {"log", report.strLogPath},
                                  {"fonts", std::move(fonts)},
                                  {"exit_status", report.nExitStatus}};
    // Indents by two blanks; the replace handler turns bytes that are not UTF-8, as in odd paths,
    // into U+FFFD instead of throwing.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

bool WriteRunReport(const std::string& path, const RunReport& report) {
    const std::string text = RunReportJson(report);
    // The result is the platform writer's; RunReportJson can still throw, which Finish in the
    // session catches.
    return platform::WriteFileAtomically(
        path, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size()));
}

}  // namespace kelvaro
