// The settings page as a new user meets it in the real window: an edit enables the footer,
// leaving through the sidebar asks first, and Save writes the edit and then leaves; back on
// the page, a theme picked in Appearance recolours the window and is written at once, and a
// target typed in Allocation is in force before Save and gone after Discard, and so is the
// vim layer Vim Mode adds to the running keymap; a shortcut recorded for Refresh Prices is shown,
// written for the next start and reset; and with Vim Mode on, "j" moves the holdings
// selection without a restart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/chart/pane_layout.h"
#include "app/logic/pages/settings/frame.h"
#include "app/logic/pages/settings/sections.h"
#include "app/logic/window/allocation/slices.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/pages/settings/settings_page_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/window_walk.h"
#include "app/ui/window/main_window.h"
#include "core/config/config.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::testing {
namespace {

// The shown label reading `text` inside the widget named `within`.
QWidget* settings_text_within(QWidget& window, const QString& within, const QString& text) {
  for (QWidget* area : window.findChildren<QWidget*>(within)) {
    if (!area->isVisible()) continue;
    for (auto* label : area->findChildren<ui::toolkit::TextLabel*>()) {
      if (label->isVisible() && label->text() == text) return label;
    }
  }
  return nullptr;
}

bool settings_click(QWidget* w) {
  if (!w) return false;
  // A click lands where the window shows the widget: scroll it into view first.
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(p)) {
      area->ensureWidgetVisible(w);
      QCoreApplication::processEvents();
      break;
    }
  }
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  return true;
}

// The shown widget of that name (a page left behind may wait for deletion).
template <class W = QWidget>
W* settings_shown(QWidget& window, const char* name) {
  for (W* w : window.findChildren<W*>(QString::fromUtf8(name)))
    if (w->isVisible()) return w;
  return nullptr;
}

bool settings_disabled(QWidget& window, const QString& name) {
  auto* view = window.findChild<ui::toolkit::View*>(name);
  return !view || view->states().disabled;
}

// Every section visited by pointer and left without a change: the live configuration the
// rest of the window reads is what it was, nothing asks to be saved, and a chart drawn
// afterwards still has its grid.
TEST(SettingsFrame, VisitingEverySectionWithoutAChangeChangesNothing) {
  Harness harness(Seed::S);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    const core::config::LayeredConfig before = s.prefs.config.get_untracked();
    app.open(state::View::Settings);
    for (const settings::SettingsSection section : settings::all_sections()) {
      const QString label = QString::fromUtf8(settings::section_label(section).data(),
                                              static_cast<int>(settings::section_label(section).size()));
      ASSERT_TRUE(app.wait_until([&] {
        return settings_text_within(window, "settings-nav", label) != nullptr;
      })) << label.toStdString();
      ASSERT_TRUE(settings_click(settings_text_within(window, "settings-nav", label)));
      auto* root = dynamic_cast<ui::settings::SettingsPageView*>(window.findChild<QWidget*>("settings-page"));
      ASSERT_NE(root, nullptr);
      ASSERT_TRUE(app.wait_until([&] { return root->inputs().frame.section.get_untracked() == section; }))
          << label.toStdString();
      // The section's rows are built and bound once it shows.
      app.wait_until([] { return false; }, std::chrono::milliseconds(30));
      EXPECT_EQ(s.prefs.config.get_untracked(), before) << "opening " << label.toStdString();
      EXPECT_FALSE(s.nav.settings_dirty.get_untracked()) << label.toStdString();
    }
    ASSERT_TRUE(settings_click(settings_text_within(window, "sidebar", "Holdings")));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }))
        << "nothing asks to be saved";
    EXPECT_EQ(s.prefs.config.get_untracked(), before);
    EXPECT_TRUE(chart_pane::show_grid_setting(s.prefs.config.get_untracked()));
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
  // The quit keeps the window's place there, and nothing else.
  const std::filesystem::path user_toml = harness.sandbox().config_dir() / "user.toml";
  if (std::filesystem::exists(user_toml)) {
    std::ifstream in(user_toml);
    std::stringstream text;
    text << in.rdbuf();
    const auto table = core::config::parse_toml(text.str());
    ASSERT_TRUE(table.ok()) << text.str();
    for (const auto& [key, value] : table.value()) EXPECT_EQ(key, "window") << text.str();
  }
}

// Typing in "Search settings" narrows the list, and the page beside it is always one the
// list holds: the first one kept when the shown one drops out, unchanged while it stays or
// while nothing is found.
TEST(SettingsFrame, TheShownSectionIsOneTheSearchKeeps) {
  Harness harness(Seed::S);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget& window = app.window();
    window.resize(1280, 820);
    app.open(state::View::Settings);
    ui::components::TextInput* search = nullptr;
    ASSERT_TRUE(app.wait_until(
        [&] { return (search = settings_shown<ui::components::TextInput>(window, "settings-search")); }));
    ui::test_support::pointer_click(&window, ui::test_support::centre_in_window(search));
    ASSERT_TRUE(app.wait_until([&] { return search->isAncestorOf(window.focusWidget()); }));
    // The labels the list shows, in the sections' order.
    const auto listed = [&] {
      std::vector<std::string> out;
      for (const settings::SettingsSection section : settings::all_sections()) {
        const std::string_view label = settings::section_label(section);
        if (settings_text_within(window, "settings-nav-list",
                                 QString::fromUtf8(label.data(), int(label.size()))))
          out.emplace_back(label);
      }
      return out;
    };
    const auto shown_page = [&] {
      QWidget* page = nullptr;
      for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isVisible() && w->objectName().startsWith(QStringLiteral("settings-page-")) &&
            w->objectName() != QStringLiteral("settings-page-column"))
          page = w;
      }
      return page ? page->objectName().toStdString() : std::string();
    };
    const auto type = [&](const char* text, bool appended) {
      for (int i = 0; !appended && i < 12; ++i) QTest::keyClick(window.windowHandle(), Qt::Key_Backspace);
      for (const char* c = text; *c; ++c) QTest::keyClick(window.windowHandle(), *c);
    };
    struct Step {
      const char* typed;
      bool appended;  // typed after what the field holds
      std::vector<std::string> listed;
      const char* page;
    };
    using L = std::vector<std::string>;
    L every;
    for (const settings::SettingsSection section : settings::all_sections())
      every.emplace_back(settings::section_label(section));
    const Step steps[] = {
        {"yahoo", false, L{"Sync"}, "settings-page-Sync"},
        {"vim", false, L{"Keyboard", "Holdings"}, "settings-page-Keyboard"},
        {"zzqx", true, L{}, "settings-page-Keyboard"},
        {"snaptrade", false, L{"Accounts", "Sync"}, "settings-page-Accounts"},
        {"", false, every, "settings-page-Accounts"},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.typed);
      type(step.typed, step.appended);
      EXPECT_TRUE(app.wait_until([&] { return listed() == step.listed && shown_page() == step.page; }))
          << "listed " << ::testing::PrintToString(listed()) << ", shown " << shown_page();
      if (std::string_view(step.typed) == "zzqx") {
        EXPECT_NE(settings_shown(window, "settings-no-match"), nullptr);
      }
    }
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

TEST(SettingsFrame, AnEditAsksBeforeLeavingAndSaveWritesItThenLeaves) {
  Harness harness(Seed::S);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    // Wide enough for the sidebar, which a narrow window hides.
    window.resize(1280, 820);
    app.open(state::View::Settings);
    ASSERT_TRUE(app.wait_until([&] {
      return settings_text_within(window, "settings-nav", "Notifications") != nullptr &&
             settings_text_within(window, "sidebar", "Holdings") != nullptr;
    }));
    EXPECT_TRUE(settings_disabled(window, "settings-save"));
    EXPECT_TRUE(settings_disabled(window, "settings-discard"));

    ASSERT_TRUE(settings_click(settings_text_within(window, "settings-nav", "Notifications")));
    ASSERT_TRUE(app.wait_until([&] {
      return window.findChild<QWidget*>("settings-switch-notifications.price_refresh") != nullptr;
    }));
    ASSERT_TRUE(settings_click(window.findChild<QWidget*>("settings-switch-notifications.price_refresh")));
    EXPECT_FALSE(settings_disabled(window, "settings-save"));
    EXPECT_FALSE(settings_disabled(window, "settings-discard"));
    EXPECT_TRUE(s.nav.settings_dirty.get_untracked());

    ASSERT_TRUE(settings_click(settings_text_within(window, "sidebar", "Holdings")));
    ASSERT_TRUE(app.wait_until(
        [&] { return settings_text_within(window, "settings-unsaved-dialog", "Save") != nullptr; }));
    EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Settings);
    ASSERT_TRUE(settings_click(settings_text_within(window, "settings-unsaved-dialog", "Save")));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
    EXPECT_EQ(settings_text_within(window, "settings-unsaved-dialog", "Save"), nullptr);
    EXPECT_FALSE(s.nav.settings_dirty.get_untracked());

    app.open(state::View::Settings);
    auto* root = dynamic_cast<ui::settings::SettingsPageView*>(window.findChild<QWidget*>("settings-page"));
    ASSERT_NE(root, nullptr);
    const settings::SettingsFrameSignals f = root->inputs().frame;
    settings::select_section(f, settings::SettingsSection::Appearance);
    ASSERT_TRUE(app.wait_until([&] { return settings_shown(window, "settings-theme") != nullptr; }));
    ASSERT_TRUE(settings_click(settings_shown(window, "settings-theme")));
    QWidget* light = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      for (auto* label : window.findChildren<ui::toolkit::TextLabel*>()) {
        if (label->isVisible() && label->text() == "Light Vek") light = label;
      }
      return light != nullptr;
    }));
    ASSERT_TRUE(settings_click(light));
    EXPECT_EQ(s.prefs.theme.get_untracked().name, "Light Vek");
    EXPECT_TRUE(app.wait_until([&] { return app.grab().pixelColor(1270, 810).lightness() > 200; }))
        << "the window recolours";
    EXPECT_TRUE(app.wait_until([&] {
      std::ifstream file(harness.sandbox().config_dir() / "user.toml");
      std::stringstream body;
      body << file.rdbuf();
      return body.str().find("theme = \"Light Vek\"") != std::string::npos;
    })) << "written at once, without Save";
    EXPECT_FALSE(s.nav.settings_dirty.get_untracked());

    settings::select_section(f, settings::SettingsSection::Allocation);
    ASSERT_TRUE(app.wait_until([&] { return settings_shown(window, "settings-target-equity") != nullptr; }));
    auto* equity = settings_shown<ui::components::TextInput>(window, "settings-target-equity");
    equity->editor()->setFocus();
    QTest::keyClicks(equity->editor(), "0.6");
    const auto equity_target = [&] {
      const auto targets = allocation::asset_class_targets(s.prefs.config.get_untracked());
      const auto it = targets.find(allocation::AssetClass::Equity);
      return it == targets.end() ? -1.0 : it->second.to_double();
    };
    EXPECT_EQ(equity_target(), 0.6) << "the Allocation page reads the target before Save";
    ASSERT_TRUE(settings_click(window.findChild<QWidget*>("settings-discard")));
    EXPECT_EQ(equity_target(), -1.0) << "Discard takes it back";
    EXPECT_FALSE(s.nav.settings_dirty.get_untracked());

    // Vim Mode reaches the running keymap before Save; Discard takes it out again.
    const auto binding_count = [&] { return s.keys.keymap.get_untracked()->bindings.size(); };
    const size_t plain = binding_count();
    settings::select_section(f, settings::SettingsSection::Keyboard);
    ASSERT_TRUE(app.wait_until([&] { return settings_shown(window, "settings-switch-vim") != nullptr; }));
    ASSERT_TRUE(settings_click(settings_shown(window, "settings-switch-vim")));
    EXPECT_TRUE(app.wait_until([&] { return binding_count() > plain; })) << "the vim layer is loaded";

    // Record Ctrl+Shift+Y for Refresh Prices through the hotkey dialog; it is what the next start
    // loads; Reset takes it out again.
    const auto sync_keys = [&]() -> QString {
      QWidget* row = settings_shown(window, "settings-shortcut-Global/SyncNow");
      auto* keys = row ? row->findChild<ui::toolkit::TextLabel*>("settings-shortcut-keys") : nullptr;
      return keys ? keys->text() : QString();
    };
    ASSERT_TRUE(app.wait_until([&] { return !sync_keys().isEmpty(); }));
    ASSERT_TRUE(settings_click(settings_shown(window, "settings-shortcut-Global/SyncNow")
                                   ->findChild<QWidget*>("settings-shortcut-record")));
    ASSERT_TRUE(app.wait_until([&] { return settings_shown(window, "hotkey-recording-box") != nullptr; }));
    QWidget* box = settings_shown(window, "hotkey-recording-box");
    ASSERT_TRUE(settings_click(box));
    QTest::keyClick(box, Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(settings_click(settings_shown(window, "hotkey-save")));
    EXPECT_TRUE(app.wait_until([&] { return sync_keys() == "Ctrl+Shift+Y"; })) << sync_keys().toStdString();
    const std::filesystem::path user_keymap = data::keymap::user_keymap_path(harness.sandbox().config_dir());
    const auto at_next_start = [&] {
      const core::keymap::Keymap loaded =
          data::keymap::load_configured(harness.sandbox().config_dir(), {"vim"});
      return keymap::shortcut_for_action(
                 core::keymap::KeymapAction::plain(core::keymap::KeymapAction::Kind::SyncNow),
                 loaded.bindings)
          .value_or("");
    };
    EXPECT_EQ(at_next_start(), "Ctrl+Shift+Y") << "the binding holds after a restart";
    ASSERT_TRUE(settings_click(settings_shown(window, "settings-shortcuts-reset")));
    ASSERT_TRUE(app.wait_until(
        [&] { return settings_shown(window, "settings-shortcuts-confirm-reset") != nullptr; }));
    ASSERT_TRUE(settings_click(settings_shown(window, "settings-shortcuts-confirm-reset")));
    EXPECT_TRUE(app.wait_until([&] { return !sync_keys().isEmpty() && sync_keys() != "Ctrl+Shift+Y"; }));
    EXPECT_FALSE(std::filesystem::exists(user_keymap));
    EXPECT_NE(at_next_start(), "Ctrl+Shift+Y");

    ASSERT_TRUE(settings_click(window.findChild<QWidget*>("settings-discard")));
    EXPECT_TRUE(app.wait_until([&] { return binding_count() == plain; }));

    // Vim on again and on to Holdings (the unsaved edit saved on the way): "j" moves the
    // selection, with no restart. The switch keeps its place after Discard until the page is
    // built again.
    settings::select_section(f, settings::SettingsSection::Appearance);
    settings::select_section(f, settings::SettingsSection::Keyboard);
    ASSERT_TRUE(app.wait_until([&] { return settings_shown(window, "settings-switch-vim") != nullptr; }));
    ASSERT_TRUE(settings_click(settings_shown(window, "settings-switch-vim")));
    ASSERT_TRUE(app.wait_until([&] { return binding_count() > plain; }));
    ASSERT_TRUE(settings_click(settings_text_within(window, "sidebar", "Holdings")));
    ASSERT_TRUE(app.wait_until(
        [&] { return settings_text_within(window, "settings-unsaved-dialog", "Save") != nullptr; }));
    ASSERT_TRUE(settings_click(settings_text_within(window, "settings-unsaved-dialog", "Save")));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.list_navigator.get_untracked().has_value(); }));
    // The table paints its selected row: the rows' backgrounds tell the selection.
    const auto row_paints = [&] {
      std::vector<std::optional<core::theme::Color>> paints;
      for (auto* row : window.findChildren<ui::toolkit::View*>("table-row"))
        if (row->isVisible()) paints.push_back(row->effective_style().background);
      return paints;
    };
    ASSERT_TRUE(app.wait_until([&] { return !row_paints().empty(); }));
    const auto before = row_paints();
    window.activateWindow();
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
    QTest::keyClick(focused, Qt::Key_J);
    EXPECT_TRUE(app.wait_until([&] { return row_paints() != before; }))
        << "j moves the holdings selection; keys went to " << focused->metaObject()->className() << " "
        << focused->objectName().toStdString();
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;

  std::ifstream in(harness.sandbox().config_dir() / "user.toml");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("price_refresh = false"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("keymap = [\"vim\"]"), std::string::npos) << text.str();
}

// The section list by keys alone, the pointer resting on another row all along: "/" puts the
// keys in the search field, Down and Up choose the next and the previous section listed (across
// a group's heading), and with an edit unsaved a key asks first as a click does.
TEST(SettingsFrame, TheSectionListTakesTheKeysWhereverThePointerRests) {
  Harness harness(Seed::S);
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    QWidget& window = app.window();
    window.resize(1280, 820);
    WindowWalk walk(app, 0);
    walk.keys("Ctrl+,");
    ASSERT_TRUE(
        app.wait_until([&] { return settings_text_within(window, "settings-nav", "Tags") != nullptr; }));
    walk.rest_on(settings_text_within(window, "settings-nav", "Tags"));
    auto* root = dynamic_cast<ui::settings::SettingsPageView*>(window.findChild<QWidget*>("settings-page"));
    ASSERT_NE(root, nullptr);
    const settings::SettingsFrameSignals f = root->inputs().frame;
    ASSERT_EQ(f.section.get_untracked(), settings::SettingsSection::Appearance);

    walk.keys("/");
    auto* search = settings_shown<ui::components::TextInput>(window, "settings-search");
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(app.wait_until([&] { return search->isAncestorOf(window.focusWidget()); }))
        << "/ puts the keys in the search field";
    using S = settings::SettingsSection;
    const struct {
      const char* keys;
      S section;
    } steps[] = {
        {"Down", S::Notifications}, {"Down Down", S::Keyboard},     {"Down", S::Accounts},
        {"Up", S::Keyboard},        {"Up Up Up Up", S::Appearance},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.keys);
      walk.keys(step.keys);
      EXPECT_EQ(f.section.get_untracked(), step.section) << walk.replay_note();
      const std::string_view label = settings::section_label(step.section);
      EXPECT_TRUE(app.wait_until([&] {
        return settings_shown(window, ("settings-page-" + std::string(label)).c_str()) != nullptr;
      }));
    }

    walk.keys("Down");
    ASSERT_TRUE(app.wait_until([&] {
      return window.findChild<QWidget*>("settings-switch-notifications.price_refresh") != nullptr;
    }));
    walk.click_on(window.findChild<QWidget*>("settings-switch-notifications.price_refresh"));
    ASSERT_TRUE(app.wait_until([&] { return app.state().nav.settings_dirty.get_untracked(); }));
    walk.rest_on(settings_text_within(window, "settings-nav", "Tags"));
    walk.keys("Down");
    EXPECT_TRUE(app.wait_until([&] {
      return settings_text_within(window, "settings-unsaved-dialog", "Keep editing") != nullptr;
    })) << "a key asks before it leaves an edit, as a click does";
    EXPECT_EQ(f.section.get_untracked(), S::Notifications);
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
