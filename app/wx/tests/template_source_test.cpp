// The GTK dialogs are built from the tables in dialog_template.cpp; Zarvel.exe
// from res/zarvel.rc. This reads the resource script and holds every control
// of the tables against it: kind, text, identifier, position and size, in
// the same order, so the two can never drift apart.

#include <gtest/gtest.h>
#include <wx/defs.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dialog_template.h"
#include "resource.h"

namespace zarvel {
namespace {

// One dialog as read from the script. AddControl appends to the three vectors together, so an
// index means the same control in all of them. The text inside a ControlTemplate stays empty here;
// comparisons take it from texts.
struct ScriptDialog {
  DialogSize size{};
  std::vector<ControlTemplate> controls;
  std::vector<std::string> texts;  // the controls' texts, kept alive here
  std::vector<bool> readOnly;      // the controls' ES_READONLY
};

// Splits a resource-script statement at the commas outside quotes.
std::vector<std::string> Fields(const std::string& line) {
  // Starting with one empty field keeps fields.back() valid from the first character on, and a
  // line without commas comes back as a single field.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : line) {
    // The quotes stay in the field for Unquoted to remove: "a, b",7 splits into "a, b" and 7. A
    // doubled quote switches the state twice and so leaves it unchanged.
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  // Trimming happens while the quotes are still there, so spaces at the ends of a quoted text are
  // kept.
  for (std::string& f : fields) f = std::regex_replace(f, std::regex("^\\s+|\\s+$"), "");
  return fields;
}

// Takes one character off both ends of a field that begins with a quote: "OK" has 4 characters, so
// the 2 from position 1 remain. Unquoted fields pass through as they are.
std::string Unquoted(const std::string& field) {
  return field.size() >= 2 && field.front() == '"' ? field.substr(1, field.size() - 2) : field;
}

// Turns a name in the script into the number the tables use; IDOK becomes wxWidgets' own wxID_OK.
// A name not listed gives -2 instead of stopping the reading, and then shows up as a differing ID.
// A control with a new name in the script needs an entry here.
int IdOf(const std::string& name) {
  static const std::map<std::string, int> kIds{
      {"IDC_STATIC", IDC_STATIC},           {"IDOK", wxID_OK},
      {"IDC_BROWSE", IDC_BROWSE},           {"IDC_PATH", IDC_PATH},
      {"IDC_TEMP_PATH", IDC_TEMP_PATH},     {"IDC_TOOL_PARAM", IDC_TOOL_PARAM},
      {"IDC_SAFE_HEIGHT", IDC_SAFE_HEIGHT}, {"IDC_LIFT_COUNT", IDC_LIFT_COUNT},
      {"IDC_DELETE_TEMP", IDC_DELETE_TEMP}, {"IDC_DELETE_TOOL", IDC_DELETE_TOOL},
      {"IDC_CONVERT", IDC_CONVERT}};
  const auto it = kIds.find(name);
  return it == kIds.end() ? -2 : it->second;
}

// One control statement: the keyword, then its fields.
void AddControl(const std::string& keyword, std::vector<std::string> f, ScriptDialog* dialog) {
  // A missing field or one that does not start with a number throws, and gtest reports the
  // exception as a failure of the test.
  const auto at = [&f](std::size_t i) { return std::stoi(f.at(i)); };
  ControlTemplate c{};
  std::string text;
  bool readOnly = false;
  // The keyword decides where the numbers begin. EDITTEXT has no text, so its position and size
  // are fields 1 to 4; CONTROL has text, ID, class and style before them, so they are 4 to 7; the
  // others have text and ID, so they are 2 to 5.
  if (keyword == "EDITTEXT") {
    c = {IdOf(f[0]), ControlKind::kEdit, "", at(1), at(2), at(3), at(4)};
    readOnly = f.size() > 5 && f[5].find("ES_READONLY") != std::string::npos;
  } else if (keyword == "CONTROL") {
    // The style alone separates the two kinds: a CONTROL without SS_ICON is taken as a check box.
    // An icon's first field names its image, so it is not kept as text.
    const bool icon = f[3].find("SS_ICON") != std::string::npos;
    text = icon ? "" : Unquoted(f[0]);
    c = {IdOf(f[1]), icon ? ControlKind::kIcon : ControlKind::kCheckBox, "", at(4), at(5), at(6),
         at(7)};
  } else {
    text = Unquoted(f[0]);
    // Keywords other than the two for buttons count as labels.
    ControlKind kind = keyword == "PUSHBUTTON"      ? ControlKind::kPushButton
                       : keyword == "DEFPUSHBUTTON" ? ControlKind::kDefPushButton
                                                    : ControlKind::kLabel;
    if (f.size() > 6 && f[6].find("SS_NOPREFIX") != std::string::npos) {
      kind = ControlKind::kLabelNoPrefix;
    }
    c = {IdOf(f[1]), kind, "", at(2), at(3), at(4), at(5)};
  }
  dialog->texts.push_back(text);
  dialog->controls.push_back(c);
  dialog->readOnly.push_back(readOnly);
}

// Skips lines until the dialog's header, then collects controls up to its END. If the script
// cannot be opened or has no such header, the list stays empty and the count in ExpectSameAsScript
// differs from a table that has entries.
ScriptDialog ReadDialog(const std::string& name) {
  std::ifstream script(ZARVEL_SOURCE_DIR "/res/zarvel.rc");
  ScriptDialog dialog;
  const std::regex head(name + " DIALOGEX 0, 0, (\\d+), (\\d+)");
  // A statement must stand on one line, with a keyword of capital letters and something after it.
  const std::regex statement("^\\s*([A-Z]+)\\s+(.*)$");
  bool inside = false;
  for (std::string line; std::getline(script, line);) {
    std::smatch m;
    if (std::regex_search(line, m, head)) {
      dialog.size = {std::stoi(m[1]), std::stoi(m[2])};
      inside = true;
    } else if (inside && line.rfind("END", 0) == 0) {
      // Without stopping here, the controls of later dialogs in the script would be added to this
      // one.
      break;
    } else if (inside && std::regex_match(line, m, statement) && m[1] != "BEGIN" &&
               m[1] != "STYLE" && m[1] != "CAPTION" && m[1] != "FONT" && m[1] != "EXSTYLE") {
      AddControl(m[1], Fields(m[2]), &dialog);
    }
  }
  return dialog;
}

template <std::size_t N>
void ExpectSameAsScript(const ScriptDialog& script, DialogSize size,
                        const std::array<ControlTemplate, N>& table) {
  EXPECT_EQ(script.size.cx, size.cx);
  EXPECT_EQ(script.size.cy, size.cy);
  // Ends the comparison when the counts differ, since the loop reads both lists up to N.
  ASSERT_EQ(script.controls.size(), N);
  for (std::size_t i = 0; i < N; ++i) {
    SCOPED_TRACE("control " + std::to_string(i) + " " + script.texts[i]);
    const ControlTemplate& s = script.controls[i];
    const ControlTemplate& t = table[i];
    EXPECT_EQ(s.id, t.id);
    EXPECT_EQ(static_cast<int>(s.kind), static_cast<int>(t.kind));
    EXPECT_EQ(script.texts[i], t.text);
    // Compared as one list, so a failure shows position and size together.
    EXPECT_EQ((std::vector<int>{s.x, s.y, s.cx, s.cy}), (std::vector<int>{t.x, t.y, t.cx, t.cy}));
    // The GTK fields are read-only: so must Zarvel.exe's be.
    EXPECT_EQ(script.readOnly[i], s.kind == ControlKind::kEdit);
  }
}

TEST(TemplateSourceTest, TheMainDialogIsTheResourceScriptsControlByControl) {
  ExpectSameAsScript(ReadDialog("IDD_ZARVEL_DIALOG"), kMainDialogSize, kMainDialogControls);
}

TEST(TemplateSourceTest, TheAboutBoxIsTheResourceScriptsControlByControl) {
  ExpectSameAsScript(ReadDialog("IDD_ABOUTBOX"), kAboutBoxSize, kAboutBoxControls);
}

}  // namespace
}  // namespace zarvel
