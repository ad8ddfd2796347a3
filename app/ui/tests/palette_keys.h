#pragma once
// The palette as a person opens it by keys in the real window: Ctrl+K, a ticker typed, and
// the wait until the palette lists that security.

#include <QLineEdit>
#include <QTest>
#include <string>
#include <variant>

#include "app/logic/pages/palette/rows.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/window/main_window.h"

namespace vek::app::testing {

// The palette's field once it lists `symbol` typed into it; null when the palette did not
// open or never listed it.
inline QLineEdit* palette_listing(Running& app, const std::string& symbol) {
  const state::AppState& s = app.state();
  app.window().activateWindow();
  QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
  QLineEdit* editor = nullptr;
  if (!app.wait_until([&] {
        editor = app.window().findChild<QLineEdit*>(QStringLiteral("palette-editor"));
        return s.nav.palette_open.get_untracked() && editor && editor->hasFocus();
      }))
    return nullptr;
  QTest::keyClicks(editor, QString::fromStdString(symbol));
  const palette::PaletteSession* session = ui::palette::find_palette(&app.window()).session();
  if (!session) return nullptr;
  const bool listed = app.wait_until([&] {
    const auto results = session->results.get_untracked();
    if (!results) return false;
    for (const palette::PaletteRow& r : results->rows)
      if (const auto* sym = std::get_if<palette::row::Symbol>(&r); sym && sym->symbol.symbol == symbol)
        return true;
    return false;
  });
  return listed ? editor : nullptr;
}

}  // namespace vek::app::testing
