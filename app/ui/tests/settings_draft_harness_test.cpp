// The settings draft in the real window on the seeded portfolio: a text field bound to the
// prefix cache's size is typed into, the draft is saved into the run's user.toml, and once
// the window's configuration is read again from the files (as the page's Save does) the
// search results cache is replaced by one of the new size.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/support/config/config.h"
#include "app/logic/tests/settings_save.h"
#include "app/tests/vek_harness.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/window/main_window.h"
#include "core/config/config.h"
#include "core/config/readers.h"
#include "data/config/config_store.h"

namespace vek::app::testing {
namespace {

TEST(SettingsDraftEndToEnd, ASavedCacheSizeReachesUserTomlAndReplacesThePrefixCache) {
  Harness harness(HarnessOptions{.seed = Seed::S, .user_toml = "[ui]\ntheme = \"Light Vek\"\n"});
  const Ended ended = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    ASSERT_NE(s.shared->prefix_cache, nullptr);
    EXPECT_EQ(s.shared->prefix_cache->capacity(), 200u);
    s.shared->prefix_cache->insert("app", {state::RemoteQuote{"AAPL", "Apple", "NMS", "EQUITY"}});

    const reactive::Scope page = reactive::Scope::root().child();
    settings::SettingsDraft draft;
    reactive::Signal<std::string> text;
    ui::components::TextInput* field = nullptr;
    page.run([&] {
      draft = settings::create_draft();
      const uint64_t size = s.prefs.config.with_untracked([](const core::config::LayeredConfig& c) {
        return core::config::get_search_prefix_cache_size(c).value_or(200);
      });
      text = reactive::create_signal(std::to_string(size));
      settings::bind_integer_text(draft, text, text.get_untracked(), "search.prefix_cache_size");
      field = ui::settings::text_field(text);
    });
    field->setParent(&app.window());
    field->show();
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), "250");
    EXPECT_EQ(text.get_untracked(), "250");
    EXPECT_TRUE(settings::has_unsaved_changes(draft));

    EXPECT_TRUE(settings::save_into(draft, data::config::config_folder()).empty());
    EXPECT_FALSE(settings::has_unsaved_changes(draft));
    s.prefs.config.set(config::load_or_empty());
    EXPECT_EQ(s.shared->prefix_cache->capacity(), 250u);
    EXPECT_EQ(s.shared->prefix_cache->get("app"), std::nullopt) << "the old cache's entries went with it";

    delete field;
    page.dispose();
  });
  EXPECT_TRUE(ended.clean()) << ended.error;

  auto layers = data::config::read_layers(harness.sandbox().config_dir());
  ASSERT_TRUE(layers.ok());
  const core::config::ConfigValue* size = core::config::get_dotted(layers->user, "search.prefix_cache_size");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(*size, core::config::ConfigValue(250));
  // What user.toml held before stays.
  const core::config::ConfigValue* theme = core::config::get_dotted(layers->user, "ui.theme");
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(*theme, core::config::ConfigValue("Light Vek"));
}

}  // namespace
}  // namespace vek::app::testing
