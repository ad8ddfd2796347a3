// The Appearance, Performance and Allocation sections shown offscreen over a draft and
// preferences of the test's: the controls apply to the window's preferences at once or
// preview through the draft as each row says, and showing a page changes nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "app/logic/kit/components/select.h"
#include "app/logic/pages/settings/draft.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/config/config.h"

namespace vek::app::ui {
namespace {

using core::config::ConfigValue;
using core::config::LayeredConfig;

// Shows a whole settings page over state the test owns and drives it with real clicks and keys.
// SetUp fills ctx with a draft, a live config and preference signals made in the suite's scope;
// show() builds the page in a child scope, so a test can dispose of the page and build another
// over the same pending edits. An edit is then checked where it lands: previewed() reads the live
// config's user layer, while the preference signals are read directly. `disk` plays the saved
// files, so a test that needs stored values fills it, and the live config with it, before show().
class SettingsSectionsView : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    scope.run([&] {
      ctx.draft = app::settings::create_draft();
      ctx.config = reactive::create_signal(LayeredConfig{});
      ctx.prefs.theme = theme_signal();
      ctx.prefs.ui_font_family = reactive::create_signal(std::string("@theme-default"));
      ctx.prefs.hide_amounts = reactive::create_signal(false);
      ctx.prefs.allocation_exclude_cash = reactive::create_signal(false);
      ctx.prefs.motion = reactive::create_signal(core::config::MotionConfig{});
    });
    // Captures `this` and copies `disk` at the time of the call, so layers a test assigns after
    // SetUp are still the ones returned.
    ctx.disk_layers = [this] { return disk; };
  }
  void TearDown() override {
    delete window_;
    window_ = nullptr;
    WidgetSuite::TearDown();
  }
  void show(const std::function<toolkit::View*()>& build) {
    window_ = new QWidget;
    // A scope of its own lets a test end the page with page_.dispose() while the signals in ctx,
    // made in the parent scope, live on.
    page_ = scope.child();
    QWidget* content = page_.run(build);
    content->setParent(window_);
    content->setFixedWidth(820);
    content->adjustSize();
    window_->resize(840, content->height() + 40);
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  template <class W = QWidget>
  W* named(const char* name) const {
    // Searches by object name and type, hidden widgets included. A missing name or another type
    // fails the test without stopping it and returns null, which click() and type() check before
    // use.
    W* w = window_->findChild<W*>(QString::fromUtf8(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void click(const char* name) const {
    if (QWidget* w = named(name)) QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  // Replaces the field's text as a user would, key by key, so the page also sees the texts on the
  // way: "0.6" passes through "0" and "0.".
  void type(const char* name, const char* text) const {
    auto* input = named<components::TextInput>(name);
    if (!input) return;
    input->editor()->setFocus();
    input->editor()->selectAll();
    // keyClicks with no characters sends nothing and would leave the old text in place; Backspace
    // deletes the selection instead.
    if (*text)
      QTest::keyClicks(input->editor(), text);
    else
      QTest::keyClick(input->editor(), Qt::Key_Backspace);
  }
  // Returns the value in force in the user layer, or nullopt when the key is not there. The value
  // is copied, because the pointer from get_dotted points into the config lent to the callback.
  std::optional<ConfigValue> previewed(std::string_view key) const {
    return ctx.config.with_untracked([&](const LayeredConfig& c) -> std::optional<ConfigValue> {
      const ConfigValue* v = core::config::get_dotted(c.user, key);
      return v ? std::optional<ConfigValue>(*v) : std::nullopt;
    });
  }
  bool shows_text(const QString& text) const {
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->text() == text && l->isVisible()) return true;
    return false;
  }

  app::settings::SettingsContext ctx;
  LayeredConfig disk;
  reactive::Scope page_;
  QWidget* window_ = nullptr;
};

TEST_F(SettingsSectionsView, AppearanceSwitchesApplyAtOnceAndShowingThePageWritesNothing) {
  // 0.8 is set before the effect below starts to count, so this write is not taken for one of the
  // page's.
  ctx.prefs.motion.update([](core::config::MotionConfig& m) { m.scale = 0.8; });
  // The effect runs once when it is created, which brings the count from -1 to 0; from then on it
  // equals the writes to the motion signal.
  int motion_writes = -1;
  scope.run([&] {
    reactive::create_effect([&, m = ctx.prefs.motion] {
      m.track();
      ++motion_writes;
    });
  });
  show([&] { return settings::appearance_page(ctx, {"PT Sans", ".Hidden", "DejaVu Sans"}, false); });
  EXPECT_EQ(motion_writes, 0) << "a scale between the options stays until the user picks one";
  EXPECT_EQ(ctx.prefs.motion.get_untracked().scale, 0.8);
  EXPECT_TRUE(shows_text(QStringLiteral("1.0×")));
  EXPECT_TRUE(shows_text(QStringLiteral("Theme default")));
  EXPECT_TRUE(shows_text(QStringLiteral("13px")));
  EXPECT_TRUE(shows_text(QStringLiteral("OS reduce-motion: not detected")));

  click("settings-switch-motion.flash.enabled");
  EXPECT_FALSE(ctx.prefs.motion.get_untracked().flash.enabled);
  // One click makes exactly one write; a control that wrote its value back would raise the count
  // to 2.
  EXPECT_EQ(motion_writes, 1);
  click("settings-switch-ui.hide_amounts");
  EXPECT_TRUE(ctx.prefs.hide_amounts.get_untracked());
  EXPECT_FALSE(app::settings::has_unsaved_changes(ctx.draft)) << "nothing goes through the draft";
  app::settings::discard(ctx.draft, ctx.config);
  EXPECT_TRUE(ctx.prefs.hide_amounts.get_untracked()) << "Discard leaves the preferences alone";

  // The page is not built again before the check, so the new text can come only from the picker
  // following the signal.
  ctx.prefs.ui_font_family.set("");
  EXPECT_TRUE(shows_text(QStringLiteral("System default"))) << "the picker follows the live override";
  page_.dispose();
}

TEST_F(SettingsSectionsView, PerformanceStartsFromTheDefaultsAndPreviewsTypedRates) {
  show([&] { return settings::performance_page(ctx); });
  EXPECT_EQ(named<components::TextInput>("settings-risk-free-rate")->editor()->text(),
            QStringLiteral("0.0000"));
  EXPECT_TRUE(shows_text(QStringLiteral("95%")));
  EXPECT_EQ(named<components::TextInput>("settings-sortino-target")->editor()->placeholderText(),
            QStringLiteral("blank = risk-free rate"));
  EXPECT_FALSE(app::settings::has_unsaved_changes(ctx.draft)) << "Save would write nothing";

  type("settings-risk-free-rate", "0.045");
  EXPECT_EQ(previewed("performance.risk_free_rate"), ConfigValue(0.045));
  // Nothing is stored for this key, so a text that does not read leaves no value at all; with a
  // stored one, the saved number would stay in force.
  type("settings-sortino-target", "abc");
  EXPECT_EQ(previewed("performance.sortino_target"), std::nullopt);
  // The blanks around the number are dropped: " 0.08 " previews 0.08.
  type("settings-sortino-target", " 0.08 ");
  EXPECT_EQ(previewed("performance.sortino_target"), ConfigValue(0.08));
  // Ends the first page completely, widgets and scope, while ctx keeps the draft and the live
  // config. What the second page shows must therefore come from those.
  delete window_;
  window_ = nullptr;
  page_.dispose();

  // Built again, the page shows the pending edit with its decimals.
  show([&] { return settings::performance_page(ctx); });
  // The pending 0.045 comes back with four decimals, as the default did with "0.0000".
  EXPECT_EQ(named<components::TextInput>("settings-risk-free-rate")->editor()->text(),
            QStringLiteral("0.0450"));
  type("settings-risk-free-rate", "");
  EXPECT_EQ(previewed("performance.risk_free_rate"), ConfigValue(0.0)) << "a cleared rate records 0";
  page_.dispose();
}

// A rate typed with a decimal comma or as letters is said under its field and leaves the
// saved rate in force: neither the default nor the "4" typed on the way is saved.
TEST_F(SettingsSectionsView, ANumberThatDoesNotReadIsSaidUnderItsFieldAndKeepsTheSavedOne) {
  disk.user = *core::config::parse_toml("[performance]\nrisk_free_rate = 0.03\nsortino_target = 0.05\n");
  // The live config starts equal to the saved layers, so previewed() gives 0.03 and 0.05 before
  // any typing and the draft has nothing to save.
  ctx.config.set(disk);
  show([&] { return settings::performance_page(ctx); });
  // The refusal lines under different fields share one object name, so the search starts at the
  // field's own parent; from the window it could find another field's line.
  auto line_under = [&](const char* input) -> toolkit::TextLabel* {
    QWidget* field = named(input);
    if (!field || !field->parentWidget()) return nullptr;
    return field->parentWidget()->findChild<toolkit::TextLabel*>(QStringLiteral("settings-number-refusal"));
  };
  // The line exists from the start and is merely hidden, so this pointer stays good through the
  // edits below.
  toolkit::TextLabel* rate_line = line_under("settings-risk-free-rate");
  ASSERT_NE(rate_line, nullptr);
  EXPECT_FALSE(rate_line->isVisible());

  type("settings-risk-free-rate", "4,5");
  QApplication::processEvents();
  EXPECT_TRUE(rate_line->isVisible());
  EXPECT_EQ(rate_line->text(), QStringLiteral("It is not a number; Save keeps 0.0300"));
  EXPECT_EQ(named<components::TextInput>("settings-risk-free-rate")->editor()->text(), QStringLiteral("4,5"));
  // "4" reads as a number until the comma follows, so this also proves that the saved 0.03 came
  // back in its place.
  EXPECT_EQ(previewed("performance.risk_free_rate"), ConfigValue(0.03));
  EXPECT_FALSE(app::settings::has_unsaved_changes(ctx.draft)) << "Save would write nothing";
  type("settings-risk-free-rate", "0.045");
  EXPECT_FALSE(rate_line->isVisible());
  EXPECT_EQ(previewed("performance.risk_free_rate"), ConfigValue(0.045));

  toolkit::TextLabel* target_line = line_under("settings-sortino-target");
  ASSERT_NE(target_line, nullptr);
  type("settings-sortino-target", "");
  QApplication::processEvents();
  EXPECT_TRUE(target_line->isVisible());
  EXPECT_EQ(target_line->text(), QStringLiteral("A blank does not clear it; Save keeps 0.0500"));
  page_.dispose();
}

// The drawings' colour and Fibonacci levels take text: one that does not read ("#12zz45",
// "fff", a level "abc") was saved as typed and drawn in the accent, or its level dropped,
// unseen. It is said under its field and the saved value stays in force.
TEST_F(SettingsSectionsView, ADrawingColourOrLevelThatDoesNotReadIsSaidAndKeepsTheSavedOne) {
  disk.user = *core::config::parse_toml(
      "[charts.drawings]\ndefault_color = \"#7AA2F7\"\n[charts.drawings.fib]\nlevels = \"0,0.5,1\"\n");
  ctx.config.set(disk);
  show([&] { return settings::charts_page(ctx); });
  // Gives an empty string for a hidden line, so the cases can state "no refusal" and a refusal
  // text in the same comparison.
  const auto line = [&](const char* name) -> QString {
    auto* l = named<toolkit::TextLabel>(name);
    return l && l->isVisible() ? l->text() : QString();
  };
  // Here a `previewed` of nullopt means that the saved value stays in force, unlike the helper of
  // that name, where it means the key is absent.
  struct Case {
    const char* text;
    const char* refusal;  // empty: it reads
    std::optional<ConfigValue> previewed;
  };
  const Case colours[] = {
      {"#12zz45", "It is not a colour: type six hex digits such as #7AA2F7; Save keeps #7AA2F7",
       std::nullopt},
      {"fff", "It is not a colour: type six hex digits such as #7AA2F7; Save keeps #7AA2F7", std::nullopt},
      {"  #12ab45 ", "", ConfigValue(std::string("#12ab45"))},
      {"", "", ConfigValue(std::string())},
  };
  // The cases run in order on one page and draft, each typed over the text of the one before;
  // nothing is reset between them.
  for (const Case& c : colours) {
    SCOPED_TRACE(c.text);
    type("settings-drawing-color", c.text);
    QApplication::processEvents();
    EXPECT_EQ(line("settings-drawing-color-refusal"), QString::fromUtf8(c.refusal));
    EXPECT_EQ(named<components::TextInput>("settings-drawing-color")->editor()->text(),
              QString::fromUtf8(c.text))
        << "the typed text stays";
    // The preview holds the trimmed colour while the field keeps the blanks: "  #12ab45 " stays as
    // typed and "#12ab45" is previewed.
    EXPECT_EQ(previewed("charts.drawings.default_color"),
              c.previewed.value_or(ConfigValue(std::string("#7AA2F7"))));
  }
  // One bad level refuses the whole list: 0, 0.382 and 1 are not kept without "abc", and the
  // message quotes just the part that does not read.
  const Case levels[] = {
      {"0, 0.382, abc, 1",
       "\u201cabc\u201d is not a level: type numbers such as 0.236, 0.5, 1; Save keeps 0,0.5,1",
       std::nullopt},
      {"0,0.618,1 ", "", ConfigValue(std::string("0,0.618,1"))},
  };
  for (const Case& c : levels) {
    SCOPED_TRACE(c.text);
    type("settings-fib-levels", c.text);
    QApplication::processEvents();
    EXPECT_EQ(line("settings-fib-levels-refusal"), QString::fromUtf8(c.refusal));
    EXPECT_EQ(previewed("charts.drawings.fib.levels"),
              c.previewed.value_or(ConfigValue(std::string("0,0.5,1"))));
  }
  page_.dispose();
}

TEST_F(SettingsSectionsView, AllocationTargetsPreviewAndExcludeCashOutlastsDiscard) {
  disk.user = *core::config::parse_toml("[allocation]\ntarget_drift_threshold = 0.03\n");
  ctx.config.set(disk);
  show([&] { return settings::allocation_page(ctx); });
  EXPECT_TRUE(shows_text(QStringLiteral("Asset Class")));
  EXPECT_TRUE(shows_text(QStringLiteral("Value / Change")));
  EXPECT_TRUE(shows_text(QStringLiteral("3%"))) << "0.03 is none of the choices: it shows as its own";
  // The threshold is in the user layer of `disk`, so its row carries that file's badge.
  EXPECT_TRUE(shows_text(QStringLiteral("user.toml")));
  EXPECT_FALSE(app::settings::has_unsaved_changes(ctx.draft));

  type("settings-target-equity", "0.6");
  EXPECT_EQ(previewed("allocation.targets.equity"), ConfigValue(0.6));
  type("settings-target-equity", "abc");
  EXPECT_EQ(previewed("allocation.targets.equity"), std::nullopt) << "letters are no target";
  type("settings-target-equity", "0.6");
  type("settings-target-equity", "");
  EXPECT_EQ(previewed("allocation.targets.equity"), std::nullopt)
      << "clearing an unsaved target takes it back";
  // Typed once more so that the discard below has a pending target to drop.
  type("settings-target-equity", "0.6");

  click("settings-switch-ui.allocation_exclude_cash");
  EXPECT_TRUE(ctx.prefs.allocation_exclude_cash.get_untracked());
  app::settings::discard(ctx.draft, ctx.config);
  EXPECT_TRUE(ctx.prefs.allocation_exclude_cash.get_untracked())
      << "the flag applies at once, outside the draft";
  EXPECT_EQ(previewed("allocation.targets.equity"), std::nullopt)
      << "the discarded target is no longer in force";
  // Discard goes back to the stored values rather than emptying the user layer: the unsaved 0.6
  // goes and the stored 0.03 remains.
  EXPECT_EQ(previewed("allocation.target_drift_threshold"), ConfigValue(0.03))
      << "the stored threshold stays";
  page_.dispose();
}

}  // namespace
}  // namespace vek::app::ui
