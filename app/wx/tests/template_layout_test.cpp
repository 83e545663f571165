// Fitting a template to the sizes its texts need, without a window.
#include <gtest/gtest.h>

#include "template_layout.h"

namespace zarvel {
namespace {

// 1.5 x 2 pixels a dialog unit, rounded down.
int ToX(int units) {
  return units * 3 / 2;
}
int ToY(int units) {
  return units * 2;
}

constexpr int kId = 0;
const ControlTemplate kLabelA{kId, ControlKind::kLabel, "a", 10, 10, 20, 8};
const ControlTemplate kLabelB{kId, ControlKind::kLabel, "b", 10, 30, 20, 8};
const ControlTemplate kEdit{kId, ControlKind::kEdit, "", 40, 8, 50, 12};
const ControlTemplate kButton{kId, ControlKind::kPushButton, "c", 40, 30, 50, 14};

FittedLayout Fit(const std::vector<ControlTemplate>& controls, const std::vector<wxSize>& minimum,
                 DialogSize size = {100, 50}) {
  return FitTemplate(size, controls, minimum, ToX, ToY);
}

TEST(FitTemplateTest, ControlsWhoseTextsFitKeepTheirDialogUnits) {
  const FittedLayout layout =
      Fit({kLabelA, kEdit, kButton}, {wxSize(30, 16), wxSize(), wxSize(75, 28)});
  EXPECT_EQ(layout.controls, (std::vector<wxRect>{wxRect(15, 20, 30, 16), wxRect(60, 16, 75, 24),
                                                  wxRect(60, 60, 75, 28)}));
  EXPECT_EQ(layout.client, wxSize(150, 100));
}

TEST(FitTemplateTest, AWideTextWidensItsColumnMovesWhatFollowsAndWidensTheWindow) {
  // Label b needs 8 pixels more: both labels (one column) grow, the edit and
  // the button to their right move, the window widens.
  const FittedLayout layout = Fit({kLabelA, kLabelB, kEdit, kButton},
                                  {wxSize(20, 16), wxSize(38, 16), wxSize(), wxSize(10, 10)});
  EXPECT_EQ(layout.controls, (std::vector<wxRect>{wxRect(15, 20, 38, 16), wxRect(15, 60, 38, 16),
                                                  wxRect(68, 16, 75, 24), wxRect(68, 60, 75, 28)}));
  EXPECT_EQ(layout.client, wxSize(158, 100));
}

TEST(FitTemplateTest, ATallTextLowersItsRowAndMovesWhatIsBelow) {
  const FittedLayout layout =
      Fit({kLabelA, kEdit, kButton}, {wxSize(1, 20), wxSize(), wxSize(1, 1)});
  // 4 pixels inserted at the label's bottom (unit 18): the edit spans it.
  EXPECT_EQ(layout.controls, (std::vector<wxRect>{wxRect(15, 20, 30, 20), wxRect(60, 16, 75, 28),
                                                  wxRect(60, 64, 75, 28)}));
  EXPECT_EQ(layout.client, wxSize(150, 104));
}

TEST(FitTemplateTest, AnIconStaysSquare) {
  const ControlTemplate icon{kId, ControlKind::kIcon, "", 10, 10, 20, 20};
  const ControlTemplate beside{kId, ControlKind::kLabel, "x", 40, 10, 40, 8};
  const FittedLayout layout = Fit({icon, beside}, {wxSize(), wxSize(10, 10)});
  // 20 x 20 units are 30 x 40 pixels: the icon becomes 40 x 40.
  EXPECT_EQ(layout.controls[0], wxRect(15, 20, 40, 40));
  EXPECT_EQ(layout.controls[1].x, 70);
}

TEST(FitTemplateTest, ALabelOverlappingAControlToItsRightEndsWhereItBegins) {
  const ControlTemplate label{kId, ControlKind::kLabel, "x", 10, 30, 35, 8};
  const FittedLayout layout = Fit({label, kButton}, {wxSize(10, 10), wxSize(10, 10)});
  EXPECT_EQ(layout.controls[0], wxRect(15, 60, 45, 16));  // units 10..40
  EXPECT_EQ(layout.controls[1].x, 60);

  const FittedLayout wide = Fit({label, kButton}, {wxSize(50, 10), wxSize(10, 10)});
  EXPECT_EQ(wide.controls[0], wxRect(15, 60, 50, 16));
  EXPECT_EQ(wide.controls[1].x, 65);
}

}  // namespace
}  // namespace zarvel
