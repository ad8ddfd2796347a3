#pragma once
// The base of the widget suites: the offscreen application, the UI context of a headless test,
// and the theme as a cell the test can change (built-in default at the start of each suite).
// Held pointer buttons are released before every test of the executable (held_buttons.cpp).

#include <QApplication>
#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/ui/kit/toolkit/text_label.h"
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

// Three rounds of posted events and the deletions they leave, so views rebuilt by an effect are
// in place before a test reads them.
inline void settle_views() {
  for (int i = 0; i < 3; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// `root` or the first label under it that reads `text`; null when none does.
inline toolkit::TextLabel* label_reading(QWidget* root, const QString& text) {
  if (auto* self = dynamic_cast<toolkit::TextLabel*>(root); self && self->text() == text) return self;
  for (toolkit::TextLabel* l : root->findChildren<toolkit::TextLabel*>())
    if (l->text() == text) return l;
  return nullptr;
}

// A press and release at the middle of a widget that is not in a shown window.
inline void click_centre(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace vek::app::ui::test_support
