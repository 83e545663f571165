/*
 * Leads paths from outside into CZarvelDlg::BrowseFile, where the browse button's choice also ends
 * up.
 */
#include "open_files.h"

#include "zarvel_texts.h"

namespace zarvel {

void BrowseFirstFile(CZarvelDlg& dlg, IZarvelView& view, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  if (paths.size() > 1) view.ShowMessage(texts::kOnlyFirstFile);
  dlg.BrowseFile(paths.front());
}

}  // namespace zarvel
