// The setting rows in a shown window: the badge names the file of the value as last read
// from disk (a preview never changes it), its tooltip waits 600 ms, the rows' controls and
// badges line up whatever the label, and the text field edits a bound draft.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/tests/settings_save.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/config/config.h"
#include "core/theme/theme.h"
#include "data/config/config_store.h"

namespace vek::app::ui {
namespace {

using core::config::ConfigValue;
using core::config::LayeredConfig;
using namespace std::chrono_literals;

// Builds setting rows inside the fixture's reactive scope, puts them in a real window and checks
// what a user would see: texts, visibility, positions and widths. A test makes its signals and
// widgets in scope.run, hands the topmost widget to show(), then looks labels up by their text
// with shown(), which skips hidden ones, so a lookup belongs after show(). Tooltip time is
// simulated: enter() delivers the pointer and rest_for() fires queued work by its delay. window_
// owns the widget tree, and the helpers and TearDown share it.
class SettingRowsView : public test_support::WidgetSuite {
 protected:
  void TearDown() override {
    delete window_;
    UiContextTest::TearDown();
  }
  void show(QWidget* content, int width = 900) {
    window_ = new QWidget;
    content->setParent(window_);
    // The width is fixed before adjustSize so that the height comes out for that width, which
    // matters for a row that wraps. The window has no layout, so its spare 20 and 200 px do not
    // stretch the content.
    content->setFixedWidth(width);
    content->adjustSize();
    window_->resize(width + 20, content->height() + 200);
    window_->show();
    // A failed ASSERT leaves show() alone; the calling test is marked failed but runs on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  // The labels reading `text` that are shown.
  std::vector<toolkit::TextLabel*> shown(const QString& text) const {
    std::vector<toolkit::TextLabel*> out;
    for (auto* l : window_->findChildren<toolkit::TextLabel*>())
      if (l->text() == text && l->isVisible()) out.push_back(l);
    return out;
  }
  // Fires what the tooltip scheduled once `elapsed` has passed since the pointer came.
  void rest_for(std::chrono::milliseconds elapsed) {
    while (!scheduler->pending.empty() && scheduler->pending.front().delay <= elapsed) scheduler->fire();
  }
  // Sends the event straight to `w` without moving the real pointer. sendEvent is synchronous, so
  // the widget has handled it on return.
  static void enter(QWidget* w) {
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(w, &e);
  }
  // Window coordinates let widgets with different parents be compared; x() alone is relative to
  // the parent.
  int left_in_window(QWidget* w) const { return w->mapTo(window_, QPoint(0, 0)).x(); }

  // Owns the shown content through Qt's parent link. Null until show(), and deleting null does
  // nothing, so a test need not show a window.
  QWidget* window_ = nullptr;
};

// Three sources in one column: the theme is in both files and local wins, the cache size is in
// user.toml although it equals the default, and the third key is in the defaults layer, so its row
// has no badge.
TEST_F(SettingRowsView, BadgesNameTheFileAndTheDefaultsLayerKeepsAnEmptyPlace) {
  LayeredConfig disk;
  core::config::set_dotted(disk.user, "ui.theme", ConfigValue("Light Vek"));
  core::config::set_dotted(disk.local, "ui.theme", ConfigValue("One Dark Vek"));
  core::config::set_dotted(disk.user, "search.prefix_cache_size", ConfigValue(200));  // as the default
  core::config::set_dotted(disk.defaults, "search.prefix_cache_ttl_sec", ConfigValue(300));

  toolkit::View* column = nullptr;
  std::vector<QWidget*> controls;
  scope.run([&] {
    column = new toolkit::View(toolkit::Axis::Column);
    const std::pair<const char*, const char*> rows[] = {
        {"Theme", "ui.theme"},
        {"Cache Size", "search.prefix_cache_size"},
        {"A label much longer than its two hundred pixel column", "search.prefix_cache_ttl_sec"}};
    for (const auto& [label, key] : rows) {
      auto* control = settings::text_field(reactive::create_signal(std::string("x")));
      controls.push_back(control);
      column->add(settings::setting_row(label, control, "default text",
                                        app::settings::value_source(disk, key), settings::RowWidth::Fixed));
    }
  });
  show(column);

  // Exactly one of each also proves that the theme row does not name user.toml as well, and that
  // the defaults row names neither file.
  EXPECT_EQ(shown("local.toml").size(), 1u);
  EXPECT_EQ(shown("user.toml").size(), 1u);
  // Controls start at the same place and keep their width, a long label included.
  for (QWidget* c : controls) {
    EXPECT_EQ(left_in_window(c), left_in_window(controls[0]));
    EXPECT_EQ(c->width(), 240);
  }
  EXPECT_EQ(left_in_window(shown("local.toml")[0]), left_in_window(shown("user.toml")[0]));
}

TEST_F(SettingRowsView, TheBadgeTooltipShowsTheDefaultAfter600MsAndNotAt500) {
  toolkit::View* row = nullptr;
  scope.run([&] {
    row =
        settings::setting_row("Cache Size", settings::text_field(reactive::create_signal(std::string("250"))),
                              "200 entries", settings::ValueSource::User);
  });
  show(row);
  auto* controller = row->findChild<toolkit::TooltipController*>();
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(shown("user.toml").size(), 1u);
  // The event goes to the label's parent, the badge around the text, because Qt does not pass an
  // enter event on from a child to its parent.
  enter(shown("user.toml")[0]->parentWidget());
  rest_for(500ms);
  EXPECT_FALSE(controller->is_open());
  EXPECT_TRUE(shown("default: 200 entries").empty());
  // The argument is the whole time since the pointer came, not a further wait: work queued with a
  // 600 ms delay is held back by the call with 500 and fires here.
  rest_for(600ms);
  EXPECT_TRUE(controller->is_open());
  EXPECT_EQ(shown("default: 200 entries").size(), 1u);
}

TEST_F(SettingRowsView, ADefaultRowHasNoBadgeAndNoTooltip) {
  toolkit::View* row = nullptr;
  scope.run([&] {
    row = settings::setting_row("Cache TTL (seconds)",
                                settings::text_field(reactive::create_signal(std::string("300"))),
                                "300 seconds", settings::ValueSource::Default);
  });
  show(row);
  // The controller must be absent altogether; a closed one would still be found.
  EXPECT_EQ(row->findChild<toolkit::TooltipController*>(), nullptr);
  EXPECT_TRUE(shown("user.toml").empty());
}

TEST_F(SettingRowsView, APreviewLeavesTheBadgeAsTheFilesHaveIt) {
  app::testing::TempDir dir;
  auto draft = scope.run([] { return app::settings::create_draft(); });
  auto live = scope.run([] { return reactive::create_signal(LayeredConfig{}); });
  auto on = scope.run([] { return reactive::create_signal(true); });
  scope.run([&] { app::settings::bind_live_switch(draft, live, on, true, "notifications.export"); });
  // Turning the switch from true to false is the edit that makes the preview.
  on.set(false);
  // Guards the test against passing for nothing: without the key in the live user layer there
  // would be no preview for the badge to ignore.
  ASSERT_NE(core::config::get_dotted(live.get_untracked().user, "notifications.export"), nullptr);

  // The section is built again while the preview holds: the badge reads the files.
  auto disk = data::config::read_layers(dir.path());
  ASSERT_TRUE(disk.ok());
  toolkit::View* row = nullptr;
  scope.run([&] {
    // The source comes from the layers read from the still empty directory, not from `live`, so
    // the row counts as a default one and shows no badge.
    row = settings::setting_row("Data export", new QWidget, "On",
                                app::settings::value_source(*disk, "notifications.export"));
  });
  show(row);
  EXPECT_TRUE(shown("user.toml").empty());

  // Once saved, the next build names user.toml.
  ASSERT_TRUE(app::settings::save_into(draft, dir.path()).empty());
  // Read again because the earlier result dates from before the save.
  disk = data::config::read_layers(dir.path());
  ASSERT_TRUE(disk.ok());
  EXPECT_EQ(app::settings::value_source(*disk, "notifications.export"), settings::ValueSource::User);
}

TEST_F(SettingRowsView, TheTextFieldEditsTheBoundDraftKeyByKeystroke) {
  auto draft = scope.run([] { return app::settings::create_draft(); });
  auto text = scope.run([] { return reactive::create_signal(std::string("200")); });
  components::TextInput* input = nullptr;
  scope.run([&] {
    app::settings::bind_integer_text(draft, text, "200", "search.prefix_cache_size");
    input = settings::text_field(text);
  });
  show(input, 240);
  input->editor()->setFocus();
  // With the old text selected, the first key replaces "200"; otherwise the digits would be added
  // to it.
  input->editor()->selectAll();
  QTest::keyClicks(input->editor(), "25");
  EXPECT_EQ(text.get_untracked(), "25");
  QTest::keyClicks(input->editor(), "0");
  // The field now reads "250", and the draft holds the integer 250 rather than the text.
  EXPECT_EQ(app::settings::edited_value(draft.edits, "search.prefix_cache_size"), ConfigValue(250));
  EXPECT_TRUE(app::settings::has_unsaved_changes(draft));
  // The text becomes "250x", which is no integer. The 250 from the key before must leave the draft
  // too, or Save would write a number the field no longer shows.
  QTest::keyClicks(input->editor(), "x");
  EXPECT_FALSE(app::settings::has_unsaved_changes(draft)) << "no part of a text that does not read is kept";
}

TEST_F(SettingRowsView, AnInfoRowKeepsItsLabelColumnWithALongOrEmptyValue) {
  toolkit::View* column = nullptr;
  scope.run([&] {
    column = new toolkit::View(toolkit::Axis::Column);
    column->add(settings::info_row(
        "Index Location", "/home/someone/.local/share/vek/a/very/long/path/that/goes/on/and/on/index"));
    column->add(settings::info_row("Indexed Documents", ""));
  });
  show(column, 460);
  const auto label = shown("Index Location");
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(label[0]->width(), 200);
  const auto empty = shown("Indexed Documents");
  ASSERT_EQ(empty.size(), 1u);
  // The label's parent is the row. It must stay taller than 20 px although its value has no text
  // to give it height.
  EXPECT_GT(empty[0]->parentWidget()->height(), 20);
}

TEST_F(SettingRowsView, AFillRowGivesTheFreeWidthToItsControl) {
  toolkit::View* row = nullptr;
  toolkit::View* control = nullptr;
  scope.run([&] {
    control = components::text_input(reactive::create_signal(std::string("/home/me/Vault")));
    // Layer 1 starts from the select field's style and replaces just the width, so the control
    // asks for the full width and the row decides what is left for it.
    toolkit::bind(
        control,
        [] {
          app::theme::StyleRecord s = app::settings::select_field_style();
          s.width = app::theme::Length::percent(100);
          return s;
        },
        1);
    row = settings::setting_row("Vault folder", control, "notes", settings::ValueSource::User,
                                settings::RowWidth::Fill);
  });
  auto* col = scope.run([] { return new toolkit::View(toolkit::Axis::Column); });
  // Pins the column at 760 px, so that the sum below starts from a known width.
  app::theme::StyleRecord cs;
  cs.width = app::theme::Length::px(760);
  col->set_layer(0, cs);
  col->add(row);
  show(col, 760);
  QApplication::processEvents();
  // 760 less the label, three 12 px gaps, the 8 px gap and the badge.
  EXPECT_EQ(control->width(), 760 - 200 - 36 - 8 - 70);
  // The control gets 446 px, and 200 + 446 + 36 + 8 + 70 is 760 again: the parts fill the row
  // without running over.
  EXPECT_EQ(row->width(), 760);
}

// A page narrower than label, control and badge puts the control and badge on a line of
// their own below the label, 12 px down, inside the page; wide enough, they share a line.
TEST_F(SettingRowsView, ARowTooWideForItsPageWrapsItsControlBelowTheLabel) {
  struct Case {
    int width;
    bool wraps;
  };
  // The widths lie on both sides of the point where the row wraps, which is above 460 and no
  // higher than 560.
  for (const Case c : {Case{760, false}, Case{560, false}, Case{460, true}}) {
    SCOPED_TRACE(c.width);
    toolkit::View* col = nullptr;
    toolkit::View* control = nullptr;
    scope.run([&] {
      col = new toolkit::View(toolkit::Axis::Column);
      control = components::text_input(reactive::create_signal(std::string("x")));
      toolkit::bind(
          control, [] { return app::settings::select_field_style(); }, 1);
      col->add(settings::setting_row("Benchmark Symbol", control, "SPY", settings::ValueSource::User));
      col->add(settings::setting_row("Second", new QWidget, "", settings::ValueSource::Default));
    });
    show(col, c.width);
    QApplication::processEvents();
    const auto label = shown("Benchmark Symbol");
    ASSERT_EQ(label.size(), 1u);
    QWidget* row = label[0]->parentWidget();
    const int label_y = label[0]->mapTo(window_, QPoint(0, 0)).y();
    const int control_y = control->mapTo(window_, QPoint(0, 0)).y();
    if (c.wraps) {
      EXPECT_GE(control_y, label_y + label[0]->height() + 12);
    } else {
      EXPECT_LT(control_y, label_y + label[0]->height());
    }
    // Maps the control's right edge into the row; a control pushed out of the page would end
    // beyond the row's width.
    EXPECT_LE(control->mapTo(row, QPoint(control->width(), 0)).x(), row->width());
    // The next row starts below all of this one: nothing overlaps.
    const auto second = shown("Second");
    ASSERT_EQ(second.size(), 1u);
    EXPECT_GE(second[0]->mapTo(window_, QPoint(0, 0)).y(), control_y + control->height());
    // Each pass shows a window of its own. The pointer is cleared so that TearDown does not delete
    // the last one a second time.
    delete window_;
    window_ = nullptr;
  }
}

}  // namespace
}  // namespace vek::app::ui
