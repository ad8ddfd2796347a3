#pragma once
// The base of the widget suites: the offscreen application, the UI context of a headless test,
// and the theme as a cell the test can change (built-in default at the start of each suite).

#include <memory>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/tests/offscreen_app.h"
#include "core/keymap/keymap.h"
#include "core/theme/theme.h"
#include "reactive/reactive.h"

namespace vek::app::ui::test_support {

class WidgetSuite : public app::testing::UiContextTest {
 protected:
  static void SetUpTestSuite() {
    ensure_offscreen_application("vek-ui-tests");
    reactive::Scope::root().run(
        [] { theme_signal() = reactive::create_signal(core::theme::built_in_default()); });
    app::theme::install_theme_signal(theme_signal());
  }
  // For suites whose views read shortcuts: installs `keymap` as the signal they read.
  static void install_keymap(std::shared_ptr<const core::keymap::Keymap> keymap) {
    reactive::Scope::root().run([&] { keymap_signal() = reactive::create_signal(std::move(keymap)); });
    app::components::install_keymap_signal(keymap_signal());
  }
  static reactive::Signal<core::theme::Theme>& theme_signal() {
    static reactive::Signal<core::theme::Theme> s;
    return s;
  }
  static reactive::Signal<std::shared_ptr<const core::keymap::Keymap>>& keymap_signal() {
    static reactive::Signal<std::shared_ptr<const core::keymap::Keymap>> s;
    return s;
  }
};

}  // namespace vek::app::ui::test_support
