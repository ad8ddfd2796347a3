// The command palette in the real window on the seeded M portfolio, from one start: the
// trigger in the command bar, the empty query, a typed query, a security's context, a flow
// picking a tag, a text step, no matches while offline, the list loading before the panel
// settles, a 660 px window (the least width) and amounts hidden.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/pages/palette/view_view.h"
#include "app/ui/window/main_window.h"
#include "data/clock.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace palette_shots {

QLineEdit* editor(testing::Running& app) {
  return app.window().findChild<QLineEdit*>(QStringLiteral("palette-editor"));
}

void rest(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(app.window().width() - 20, app.window().height() - 40));
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  // A page opened from the palette builds its far cards over later turns: all of them are
  // in before the shot, or the page's length (its scroll bar) differs between two renders.
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return (!clock || clock->active == 0) && app::ui::toolkit::later_turns_pending() == 0;
  });
}

bool open_with(testing::Running& app, const QString& typed) {
  const app::state::AppState& s = app.state();
  QTest::keyClick(&app.window(), Qt::Key_K, Qt::ControlModifier);
  if (!app.wait_until(
          [&] { return s.nav.palette_open.get_untracked() && editor(app) && editor(app)->hasFocus(); }))
    return false;
  if (!typed.isEmpty()) QTest::keyClicks(editor(app), typed);
  rest(app);
  return true;
}

void close(testing::Running& app) {
  const app::state::AppState& s = app.state();
  s.nav.palette_open.set(false);
  s.nav.palette_query.set("");
  rest(app);
}

// The first held security with at least three tags.
std::optional<app::state::HoldingRow> tagged_holding(const app::state::AppState& s) {
  const app::state::SymbolTagMap tags = s.subject.symbol_tags.get_untracked();
  if (!tags) return std::nullopt;
  for (const app::state::HoldingRow& row : s.portfolio.holding_rows.get_untracked()) {
    const auto it = tags->find(core::SecurityId(row.security_id));
    if (it != tags->end() && it->second && it->second->size() >= 3 && !row.ticker.empty()) return row;
  }
  return std::nullopt;
}

std::vector<Shot> take(testing::Running& app) {
  const app::state::AppState& s = app.state();
  const ui::palette::PaletteWindow palette = ui::palette::find_palette(&app.window());
  if (!palette.host) return {};
  std::vector<Shot> shots;
  auto shoot = [&](const char* caption) { shots.push_back({QString::fromUtf8(caption), app.grab()}); };
  s.prefs.palette_recents.set({"view.holdings", "action.toggle_privacy", "view.transactions"});
  s.prefs.palette_favorites.set({"view.performance"});
  rest(app);

  shoot("trigger: the command bar's search field, Ctrl+K chip");

  open_with(app, {});
  shoot("empty-query-M: recents, favourites, Go to");
  close(app);

  open_with(app, QStringLiteral("ap"));
  shoot("typed-ap: sections, a more row");
  close(app);

  const auto held = tagged_holding(s);
  if (held) {
    app::palette::dispatch(app::palette::DispatchContext{s, palette.session()->palette, std::nullopt,
                                                         data::SystemClock::shared(), nullptr},
                           app::palette::command::OpenSecurity{
                               held->ticker, held->name.value_or(held->ticker), held->security_id});
    app.wait_until([&] { return s.nav.current_view.get_untracked() == app::state::View::Security; });
    rest(app);
  }
  open_with(app, {});
  shoot("context-security: three tags");
  QTest::keyClicks(editor(app), QStringLiteral("to tag"));
  rest(app);
  QTest::keyClick(editor(app), Qt::Key_Return);
  rest(app);
  QTest::keyClicks(editor(app), QStringLiteral("Moon"));
  rest(app);
  shoot("flow-pick-tag: breadcrumb, create row");
  close(app);

  open_with(app, QStringLiteral("create tag"));
  QTest::keyClick(editor(app), Qt::Key_Return);
  rest(app);
  QTest::keyClicks(editor(app), QStringLiteral("Moonshots"));
  rest(app);
  shoot("enter-text: a new tag's name");
  close(app);

  const uint8_t network = s.status.network_state.get_untracked();
  s.status.network_state.set(2);
  open_with(app, QStringLiteral("zzqxw"));
  shoot("no-matches-offline");
  close(app);
  s.status.network_state.set(network);

  open_with(app, {});
  palette.progress().set(0.0);
  palette.settled().set(false);
  rest(app);
  shoot("loading: the list's bar before the panel settles");
  palette.progress().set(1.0);
  palette.settled().set(true);
  close(app);

  app.window().resize(660, 820);
  rest(app);
  open_with(app, QStringLiteral("perf"));
  shoot("narrow-660: \"perf\" with its matched characters");
  close(app);
  app.window().resize(1280, 820);
  rest(app);

  s.prefs.hide_amounts.set(true);
  open_with(app, QStringLiteral("priv"));
  shoot("amounts-hidden: the privacy toggle says so");
  close(app);
  s.prefs.hide_amounts.set(false);
  return shots;
}

}  // namespace palette_shots
}  // namespace

QImage palette_shot(QSize size, const std::string& theme) {
  return real_window_states(
      app::state::View::Overview, size, theme,
      [&](testing::Running& app) { return palette_shots::take(app); }, 10);
}

}  // namespace vek::app::ui::gallery
