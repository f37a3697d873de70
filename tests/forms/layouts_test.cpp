// SPDX-License-Identifier: GPL-2.0-or-later
// The tables of the two windows, and how the main window takes its controls from them: once,
// at construction, with a loud end for a name that is not there.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/state.h"
#include "display/graphics.h"
#include "harness.h"
#include "screens/main_window.h"
#include "screens/window_layouts.h"

namespace forms_test {
namespace {

using forms::ControlKind;
using forms::FormLayout;

// Every answer is fixed: a message box returns kNone, no modal is open, the sensor gives no
// reading and the clock stands at 0. A window built over it therefore depends on no dialog, device
// or time.
class NoServices : public screens::WindowServices {
 public:
  forms::MsgBoxResult MsgBox(const std::string&, forms::MsgBoxButtons,
                             const std::string&) override {
    return forms::MsgBoxResult::kNone;
  }
  bool ModalOpen() const override { return false; }
  std::optional<uint8_t> ReadSensor(core::State&) override { return std::nullopt; }
  void QuitProgram() override {}
  platform::Nanos Now() const override { return 0; }
};

// Both windows built from the given tables, and the main window over them.
struct Windows {
  // The forms are made in the initialiser list because references must be bound there. The main
  // window waits for the body, when the state, graphics, services and both forms it is given
  // already exist. A control missing from a table ends the process inside this constructor.
  Windows(const FormLayout& pirun_layout, const FormLayout& fsettei_layout)
      : pirun(h.runtime->AddForm(pirun_layout)), fsettei(h.runtime->AddForm(fsettei_layout)) {
    window = std::make_unique<screens::MainWindow>(*state, graphics, pirun, fsettei, services);
  }
  // Must stay the first member. Members are built in declaration order, and graphics, pirun and
  // fsettei all refer to things h owns. Destruction runs backwards, so the window goes before
  // everything it was given.
  Harness h;
  std::unique_ptr<core::State> state = std::make_unique<core::State>();
  display::Graphics graphics{*h.graphics};
  NoServices services;
  forms::Form& pirun;
  forms::Form& fsettei;
  std::unique_ptr<screens::MainWindow> window;
};

// Works on its own copy, so the caller's table stays whole. Name and index must both match: -1
// finds a control outside an array, while Option3 needs its element number. If nothing matches,
// the table comes back unchanged.
FormLayout Without(FormLayout layout, const std::string& name, int index = -1) {
  std::erase_if(layout.controls,
                [&](const forms::ControlSpec& c) { return c.name == name && c.index == index; });
  return layout;
}

TEST(WindowLayoutsTest, EveryControlFitsInsideItsFormWithItsOwnNameAndTabIndex) {
  for (const FormLayout& layout : {screens::MainWindowLayout(), screens::SettingsDialogLayout()}) {
    SCOPED_TRACE(layout.form.name);
    std::set<std::string> names;
    std::set<int> tab_indices;
    for (const forms::ControlSpec& c : layout.controls) {
      // Elements of a control array share a name, so the index joins the key: Option3(0) and
      // Option3(1) may stand together, two of Option3(1) may not.
      const std::string name = c.name + "(" + std::to_string(c.index) + ")";
      EXPECT_TRUE(names.insert(name).second) << name << " twice";
      // A timer needs its own name like the rest, but is left out of the tab order and the bounds
      // checks.
      if (c.kind == ControlKind::kTimer) continue;
      EXPECT_TRUE(tab_indices.insert(c.tab_index).second) << name << ": tab index taken";
      // The inside of the form is its size less the one-cell frame.
      EXPECT_GE(c.top, 0) << name;
      EXPECT_GE(c.left, 0) << name;
      // A form of 20 x 10 cells has 18 x 8 inside, so a control at top 5 with height 3 ends at 8
      // and just fits.
      EXPECT_LE(c.top + c.height, layout.form.height - 2) << name;
      EXPECT_LE(c.left + c.width, layout.form.width - 2) << name;
    }
    // Tab indices run 0, 1, 2, ... without a gap.
    ASSERT_FALSE(tab_indices.empty());
    // The set is sorted and holds no index twice, so counting from 0 the largest is one less than
    // the size. With 0, 1, 3 the largest is 3 but the size gives 2, and the check fails.
    EXPECT_EQ(*tab_indices.rbegin(), static_cast<int>(tab_indices.size()) - 1);
  }
}

TEST(MainWindowTest, WiresItsHandlersToTheControlsOfTheTables) {
  Windows w(screens::MainWindowLayout(), screens::SettingsDialogLayout());
  std::set<std::string> handled;
  for (forms::Form* form : {&w.pirun, &w.fsettei}) {
    for (const auto& c : form->Controls()) {
      // The suffixes are added in a fixed order, so a box with three handlers always reads "got
      // key lost". Comparing the whole set then catches a handler on the wrong control as well as
      // one left out.
      std::string kinds;
      if (c->on_click) kinds += " click";
      if (c->on_timer) kinds += " timer";
      if (c->on_got_focus) kinds += " got";
      if (c->on_key_press) kinds += " key";
      if (c->on_lost_focus) kinds += " lost";
      if (!kinds.empty()) handled.insert(form->Name() + "." + c->Name() + kinds);
    }
  }
  EXPECT_EQ(handled, (std::set<std::string>{"Pirun.Timer1 timer", "Pirun.Timer2 timer",
                                            "Pirun.Timer3 timer", "Pirun.Setumei click",
                                            "Pirun.Settei click", "Pirun.DataReset click",
                                            "Pirun.Start click", "Pirun.Owari click",
                                            "Fsettei.FCancel click", "Fsettei.Text1 got key lost",
                                            "Fsettei.Text2 got key lost", "Fsettei.Owaru click"}));
  EXPECT_TRUE(w.pirun.on_load);
}

TEST(FormDeathTest, AMissingControlAbortsWithItsNameInEveryBuild) {
  Harness h;
  forms::Form& f = h.AddForm("Fsettei");
  f.Add({.name = "Option3", .index = 0, .kind = ControlKind::kOptionButton});
  EXPECT_EQ(f.FindControl("Nope"), nullptr);
  // EXPECT_DEATH runs the call in a child process, so the test lives on to make the next check.
  // The message is a regular expression, which is why the parentheses of an array element are
  // escaped.
  EXPECT_DEATH(f.Control("Nope"), "ondokei: no control Nope on form Fsettei");
  EXPECT_DEATH(f.Control("Option3", 1), "ondokei: no control Option3\\(1\\) on form Fsettei");
}

TEST(MainWindowDeathTest, AControlMissingFromATableAbortsAtConstructionWithItsName) {
  const struct {
    // Says which table loses the control. The other one stays complete, so the abort must name the
    // form the control was taken from.
    bool from_dialog;
    const char* name;
    int index;
    const char* message;
  } cases[] = {
      {false, "Start", -1, "ondokei: no control Start on form Pirun"},
      {false, "Timer2", -1, "ondokei: no control Timer2 on form Pirun"},
      {false, "Text2", -1, "ondokei: no control Text2 on form Pirun"},
      {true, "Option3", 1, "ondokei: no control Option3\\(1\\) on form Fsettei"},
      {true, "Owaru", -1, "ondokei: no control Owaru on form Fsettei"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FormLayout pirun = c.from_dialog ? screens::MainWindowLayout()
                                           : Without(screens::MainWindowLayout(), c.name, c.index);
    const FormLayout fsettei = c.from_dialog
                                   ? Without(screens::SettingsDialogLayout(), c.name, c.index)
                                   : screens::SettingsDialogLayout();
    EXPECT_DEATH(Windows(pirun, fsettei), c.message);
  }
}

}  // namespace
}  // namespace forms_test
