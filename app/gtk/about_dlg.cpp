/*
 * Applies the frame first because its font sets the size of the dialog units in which the controls
 * are placed.
 */
#include "about_dlg.h"

#include "resource.h"
#include "template_controls.h"
#include "zarvel_texts.h"

namespace zarvel {

CAboutDlg::CAboutDlg(wxWindow* parent)
    : wxDialog(parent, IDD_ABOUTBOX, wxString::FromUTF8(texts::kAboutCaption)) {
  ApplyTemplateFrame(*this, kAboutBoxSize);
  for (const ControlTemplate& control : kAboutBoxControls) CreateTemplateControl(*this, control);
  CentreOnParent();
}

}  // namespace zarvel
