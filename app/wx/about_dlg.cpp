/*
 * Builds the box from its template table, then centres it, since centring needs the final size.
 */
#include "about_dlg.h"

#include "resource.h"
#include "template_controls.h"
#include "zarvel_texts.h"

namespace zarvel {

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, IDD_ABOUTBOX, wxString::FromUTF8(texts::kAboutCaption)) {
  CreateTemplateDialog(*this, kAboutBoxSize, kAboutBoxControls);
  CentreOnParent();
}

}  // namespace zarvel
