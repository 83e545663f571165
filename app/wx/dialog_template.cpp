/*
 * Holds the rows from which the two dialogs are created. Row order matters, as controls created in
 * this order take it as their tab order. The array lengths are repeated in the header and must
 * change with the rows: a length too large would leave zeroed rows, which read as push buttons
 * with null text.
 */
#include "dialog_template.h"

#include <wx/defs.h>

#include "resource.h"
#include "zarvel_texts.h"

namespace zarvel {

// Right edges line up by sum: the wide fields end at 55 + 147 = 202, the lift count field at 152 +
// 50 = 202.
const std::array<ControlTemplate, 14> kMainDialogControls{{
    {IDC_BROWSE, ControlKind::kPushButton, texts::kBrowse, 16, 106, 50, 14},
    {IDC_STATIC, ControlKind::kLabel, texts::kPathLabel, 16, 15, 35, 8},
    {IDC_STATIC, ControlKind::kLabel, texts::kTempPathLabel, 16, 33, 35, 8},
    {IDC_STATIC, ControlKind::kLabel, texts::kSafeHeightLabel, 16, 70, 35, 8},
    {IDC_STATIC, ControlKind::kLabel, texts::kLiftCountLabel, 113, 70, 35, 8},
    {IDC_STATIC, ControlKind::kLabel, texts::kToolParamLabel, 16, 51, 35, 8},
    {IDC_PATH, ControlKind::kEdit, "", 55, 14, 147, 13},
    {IDC_TEMP_PATH, ControlKind::kEdit, "", 55, 31, 147, 13},
    {IDC_TOOL_PARAM, ControlKind::kEdit, "", 55, 48, 147, 13},
    {IDC_SAFE_HEIGHT, ControlKind::kEdit, "", 55, 68, 41, 13},
    {IDC_LIFT_COUNT, ControlKind::kEdit, "", 152, 68, 50, 13},
    {IDC_DELETE_TEMP, ControlKind::kCheckBox, texts::kDeleteTemp, 16, 89, 60, 10},
    {IDC_DELETE_TOOL, ControlKind::kCheckBox, texts::kDeleteTool, 112, 89, 60, 10},
    {IDC_CONVERT, ControlKind::kPushButton, texts::kConvert, 149, 106, 50, 14},
}};

// The homepage label ends at 15 + 92 = 107, one unit past the OK button's left edge at 106.
const std::array<ControlTemplate, 6> kAboutBoxControls{{
    {IDC_STATIC, ControlKind::kIcon, "", 14, 14, 20, 20},
    {IDC_STATIC, ControlKind::kLabelNoPrefix, texts::kAboutVersion, 42, 14, 114, 8},
    {IDC_STATIC, ControlKind::kLabel, texts::kAboutRights, 42, 27, 114, 8},
    {wxID_OK, ControlKind::kDefPushButton, texts::kAboutOk, 106, 51, 50, 14},
    {IDC_STATIC, ControlKind::kLabel, texts::kAboutContact, 15, 40, 133, 8},
    {IDC_STATIC, ControlKind::kLabel, texts::kAboutHomepage, 15, 53, 92, 8},
}};

}  // namespace zarvel
