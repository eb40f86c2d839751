// A dialog template of the dialog layer as the in-memory extended dialog template (DLGTEMPLATEEX
// followed by its DLGITEMTEMPLATEEX items) that the system's dialog manager builds a window from:
// the same dialog units, font, styles, control ids and texts as the resource.
#pragma once

#include "platform/dialog/DialogTemplate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kelvaro::platform::wingui {

// The window styles of the dialog itself. WS_VISIBLE is never set: the dialog layer shows the
// window itself once its initialisation has run.
std::uint32_t DialogWindowStyle(const DialogTemplate& tmpl);
std::uint32_t DialogWindowExStyle(const DialogTemplate& tmpl);
// The window style of one control.
std::uint32_t ControlWindowStyle(const ControlTemplate& control);
// The window class of one control (the predefined classes by name).
const wchar_t* ControlWindowClass(ControlKind kind);
// The character set the template's font is asked for: the Japanese one for a Japanese face.
std::uint8_t FontCharSet(const std::string& fontName);

// The template as WORD-aligned data that stays valid as long as the vector lives.
std::vector<std::uint16_t> BuildInMemoryTemplate(const DialogTemplate& tmpl);

}  // namespace kelvaro::platform::wingui
