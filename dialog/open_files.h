#pragma once

#include <string>
#include <vector>

#include "zarvel_dlg.h"
#include "zarvel_view.h"

namespace zarvel {

// Files handed to the program from outside (named on the command line,
// dropped on the window): the first is browsed as a browse would; when
// there are more, the user is told first that only the first is taken.
// Nothing happens for an empty list.
void BrowseFirstFile(CZarvelDlg& dlg, IZarvelView& view, const std::vector<std::string>& paths);

}  // namespace zarvel
