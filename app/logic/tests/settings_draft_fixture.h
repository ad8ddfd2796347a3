#pragma once
// A settings section's draft over a temporary folder's user.toml, in a scope of the test's own
// on a thread marked as the main one; a section's test binds its signals after `load`.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/logic/pages/settings/draft.h"
#include "app/logic/support/config/config.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/temp_dir.h"
#include "core/config/config.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

class SettingsDraftFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    scope = reactive::Scope::root().child();
  }
  void TearDown() override { scope.dispose(); }
  // Writes `toml` as user.toml (none when empty), then loads the live layers and a fresh draft.
  void load(const std::string& toml) {
    if (!toml.empty()) std::ofstream(dir / "user.toml") << toml;
    scope.run([&] {
      live = reactive::create_signal(config::load_or_empty(dir.path()));
      draft = create_draft();
    });
  }
  testing::TempDir dir;
  reactive::Scope scope;
  reactive::Signal<core::config::LayeredConfig> live;
  SettingsDraft draft;
};

}  // namespace vek::app::settings
