#pragma once

// The program's icon, built into the executable from res/zarvel-48.png and
// res/zarvel.png, so the binary shows it wherever it is started from.

#include <wx/bitmap.h>
#include <wx/iconbndl.h>

namespace zarvel {

// The icon in every size the executable carries, for a window's icon.
wxIconBundle LoadAppIcons();

// The icon scaled to `size` × `size` pixels.
wxBitmap AppIconBitmap(int size);

}  // namespace zarvel
