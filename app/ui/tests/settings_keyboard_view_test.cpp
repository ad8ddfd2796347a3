// The Keyboard section offscreen with the window's hotkey dialog over it: Record on a row,
// keys typed into the dialog and Save rebind the action, the row shows the new shortcut,
// a chord in use is refused with the dialog left open, and Reset asks first.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/frame/hotkey_dialog.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/tests/widget_suite.h"
#include "app/ui/window/frame/hotkey_dialog_view.h"
#include "core/config/config.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::ui {
namespace {

class SettingsKeyboardView : public test_support::WidgetSuite {
 protected:
  void SetUp() override {
    WidgetSuite::SetUp();
    app::testing::global_toasts();
    app::testing::drain_toasts();
    scope.run([&] {
      ctx.draft = app::settings::create_draft();
      ctx.config = reactive::create_signal(core::config::LayeredConfig{});
      ctx.keys.keymap = reactive::create_signal(
          std::make_shared<const core::keymap::Keymap>(data::keymap::load_configured(dir.path(), {})));
      ctx.keys.hotkey_dialog_open = reactive::create_signal(false);
      ctx.keys.hotkey_request = reactive::create_signal(std::optional<app::state::HotkeyRequest>());
      ctx.keys.hotkey_capture = reactive::create_signal(app::state::HotkeyCapture{});
    });
    ctx.keymap_folder = dir.path();
    ctx.disk_layers = [] { return core::config::LayeredConfig{}; };
  }
  void TearDown() override {
    page_.dispose();
    delete window_;
    window_ = nullptr;
    WidgetSuite::TearDown();
  }
  void show() {
    window_ = new QWidget;
    window_->resize(900, 700);
    page_ = scope.child();
    page_.run([&] {
      auto* area = new QScrollArea(window_);
      area->setWidgetResizable(true);
      area->setGeometry(0, 0, 900, 700);
      area->setWidget(settings::keyboard_page(ctx));
      app::shell::install_capture_reset_effect(ctx.keys);
      frame::install_hotkey_dialog(window_, ctx.keys);
    });
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
  }
  // The shown widget of that name inside the row of `row_key` (or anywhere without one).
  QWidget* in_row(const std::string& row_key, const char* name) const {
    QWidget* row = nullptr;
    for (QWidget* w : window_->findChildren<QWidget*>(QString::fromStdString("settings-shortcut-" + row_key)))
      if (w->isVisible()) row = w;
    EXPECT_NE(row, nullptr) << row_key;
    return row ? row->findChild<QWidget*>(QString::fromUtf8(name)) : nullptr;
  }
  QString keys_of(const std::string& row_key) const {
    auto* l = qobject_cast<toolkit::TextLabel*>(in_row(row_key, "settings-shortcut-keys"));
    return l ? l->text() : QString();
  }
  void click(QWidget* w) const {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  // A replaced control waits hidden for its deletion: only a shown one counts.
  QWidget* named(const char* name) const {
    for (QWidget* w : window_->findChildren<QWidget*>(QString::fromUtf8(name)))
      if (w->isVisible()) return w;
    return nullptr;
  }

  app::testing::TempDir dir;
  app::settings::SettingsContext ctx;
  reactive::Scope page_;
  QWidget* window_ = nullptr;
};

TEST_F(SettingsKeyboardView, RecordTypedChordsAndSaveRebindTheRowAndAUsedChordKeepsTheDialogOpen) {
  // Keys reach the dialog as the window routes them: to the shown overlays first.
  toolkit::EventRouter router{nullptr};
  show();
  const std::string sync = "Global/SyncNow";
  ASSERT_NE(keys_of(sync), QString());

  click(in_row(sync, "settings-shortcut-record"));
  ASSERT_TRUE(ctx.keys.hotkey_dialog_open.get_untracked());
  QApplication::processEvents();
  QWidget* box = named("hotkey-recording-box");
  ASSERT_NE(box, nullptr);
  // The palette's chord belongs to another action.
  click(box);
  QTest::keyClick(box, Qt::Key_K, Qt::ControlModifier);
  QApplication::processEvents();
  // The dialog names the owner above its buttons; Save does nothing while it does.
  auto* clash = qobject_cast<toolkit::TextLabel*>(named("hotkey-conflict"));
  ASSERT_NE(clash, nullptr);
  EXPECT_TRUE(clash->isVisible());
  EXPECT_TRUE(clash->text().startsWith(QStringLiteral("Ctrl+K is assigned to ")))
      << clash->text().toStdString();
  click(named("hotkey-save"));
  EXPECT_TRUE(app::testing::drain_toasts().empty());
  EXPECT_TRUE(ctx.keys.hotkey_dialog_open.get_untracked());

  click(named("hotkey-recording-box"));
  QTest::keyClick(named("hotkey-recording-box"), Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
  click(named("hotkey-save"));
  EXPECT_FALSE(ctx.keys.hotkey_dialog_open.get_untracked());
  EXPECT_TRUE(app::testing::drain_toasts().empty());
  EXPECT_EQ(keys_of(sync), QStringLiteral("Ctrl+Shift+Y")) << "the list is built again from the new keymap";
  EXPECT_TRUE(std::filesystem::exists(data::keymap::user_keymap_path(dir.path())));

  // Reset asks first; Cancel leaves everything as it was.
  click(named("settings-shortcuts-reset"));
  ASSERT_NE(named("settings-shortcuts-cancel"), nullptr);
  click(named("settings-shortcuts-cancel"));
  ASSERT_NE(named("settings-shortcuts-reset"), nullptr);
  EXPECT_EQ(keys_of(sync), QStringLiteral("Ctrl+Shift+Y"));
  click(named("settings-shortcuts-reset"));
  click(named("settings-shortcuts-confirm-reset"));
  EXPECT_FALSE(std::filesystem::exists(data::keymap::user_keymap_path(dir.path())));
  EXPECT_NE(keys_of(sync), QStringLiteral("Ctrl+Shift+Y"));
  ASSERT_NE(named("settings-shortcuts-reset"), nullptr) << "the question closes";
  const auto toasts = app::testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Shortcuts reset");
}

}  // namespace
}  // namespace vek::app::ui
