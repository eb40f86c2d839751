// The application's icon (resource 128), drawn by the program itself at any size.
#pragma once

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

namespace kelvaro::platform::gui {

// Resource number of the application's icon.
inline constexpr int kAppIconId = 128;

// The icon drawn as a square bitmap of size x size pixels with an alpha channel.
wxBitmap DrawAppIcon(int size);

// The icon in the sizes that window managers ask for (16, 24, 32, 48, 64, 128).
wxIconBundle AppIconBundle();

}  // namespace kelvaro::platform::gui
