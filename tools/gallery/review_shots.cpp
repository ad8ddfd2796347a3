/*
 * Brings the running app's import review into a repeatable state before a picture is taken. A
 * statement is written to disk and staged through the import flow; widgets are then found by name,
 * clicked or scrolled to, and the window is left to settle. The helpers share the app's window and
 * its state signals, and their waits pump Qt events on the calling thread.
 */
#include "tools/gallery/review_shots.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/logic/flows/import/import_launchers.h"
#include "app/logic/flows/import/start.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/tests/vek_harness.h"
#include "app/ui/pages/import_review/review_rail_view.h"
#include "app/ui/window/main_window.h"
#include "core/config/config.h"
#include "data/repo/securities.h"

namespace vek::app::ui::gallery {

void settle_review(testing::Running& app, QPoint pointer) {
  QTest::mouseMove(&app.window(), pointer);
  // The rail's account cards past the first screenful come over later frames: wait for the
  // last.
  app.wait_until([&app] {
    // Pumping events inside the condition lets frames advance while it waits. A missing frame
    // clock counts as at rest.
    QApplication::processEvents();
    const auto clock = app::ui_context::frame_clock();
    return (!clock || clock->active == 0) && !import_review::account_cards_pending(&app.window());
  });
  // A few more passes deliver what the last frame itself posted.
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

std::vector<std::string> stored_tickers(testing::Running& app, size_t n) {
  std::vector<std::string> tickers;
  if (auto stored = data::repo::list_securities(app.repository()); stored.ok()) {
    for (const core::Security& s : *stored)
      if (s.ticker) tickers.push_back(*s.ticker);
  }
  std::sort(tickers.begin(), tickers.end());
  // Shrinks only, since growing would add empty strings. With one stored ticker "BND" and n of 3
  // the result is BND, VTI, VTI; a failed listing gives VTI throughout.
  tickers.resize(std::min(tickers.size(), n));
  while (tickers.size() < n) tickers.push_back("VTI");
  return tickers;
}

bool stage_statement(testing::Running& app, const std::string& file_name, const std::string& text,
                     const QString& shown) {
  const std::filesystem::path file = *app.context().data_dir / file_name;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // import reads it. Binary mode keeps the line ends as given.
  std::ofstream(file, std::ios::binary) << text;
  import_flow::ImportHooks hooks;
  hooks.runtime = app.context().runtime_handle;
  hooks.repo = app.context().repository;
  hooks.mailbox = app.context().window->mailbox;
  hooks.write_gate = app.context().window->write_gate;
  auto ctx = import_flow::import_context(hooks, app::state::View::Performance);
  if (!ctx) return false;
  // An import an earlier sheet of the start staged shows the same text: the wait is for this one's.
  const auto plan_of = [&app] {
    const auto staged = app.state().flows.staged_import.get_untracked();
    return staged ? staged->plan : nullptr;
  };
  // Must be taken before the import starts. Holding the old plan also keeps its address from being
  // reused, so comparing pointers is reliable.
  const auto before = plan_of();
  import_flow::start_import(*ctx, file);
  return app.wait_until([&] {
    const auto plan = plan_of();
    return plan && plan != before && app.find_text(shown) != nullptr;
  });
}

QWidget* shown_widget(testing::Running& app, const QString& name) {
  for (auto* w : app.window().findChildren<QWidget*>(name))
    if (w->isVisible()) return w;
  return nullptr;
}

void click_and_settle(testing::Running& app, QWidget* w, QPoint pointer) {
  if (!w) return;
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  settle_review(app, pointer);
}

void scroll_to_section(testing::Running& app, const QString& name) {
  QWidget* section = shown_widget(app, name);
  if (!section) return;
  // Stops at the nearest scroll area, leaving outer ones alone. The bar limits the value, so a
  // section near the end may stop below the top.
  for (QWidget* w = section->parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QScrollArea*>(w);
    if (!area || !area->widget()) continue;
    area->verticalScrollBar()->setValue(section->mapTo(area->widget(), QPoint(0, 0)).y());
    break;
  }
}

void quiet_import_notices(const app::state::AppState& s) {
  s.prefs.config.update([](core::config::LayeredConfig& layers) {
    auto table = core::config::parse_toml("[notifications]\nimport = false\n");
    // Replaces the whole local layer, not just this key.
    if (table.ok()) layers.local = table.value();
  });
}

void rebuild_review(testing::Running& app) {
  app.open(app::state::View::Holdings);
  app.open(app::state::View::ImportReview);
}

void fix_commit_time(const app::state::AppState& s) {
  s.flows.import_summary.update([](std::optional<app::state::ImportSummary>& c) {
    if (c)
      c->committed_at =
          core::LocalDateTime(std::chrono::local_days(std::chrono::year(2026) / 1 / 1).time_since_epoch() +
                              std::chrono::hours(14) + std::chrono::minutes(5));
  });
}

}  // namespace vek::app::ui::gallery
