// The import review page in the real window on the seeded M portfolio, one start per
// picture: the empty page with and without the import command, a generic CSV export staged
// against the portfolio (with amounts shown and hidden), its "database changed" notice and
// blockers, the single column at 859, a running commit, the discard dialog, and the
// committed import read-only. Each state is captioned in a grid of full-size pictures.

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/import_review/review_state.h"
#include "app/logic/window/frame/layout_switchers.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/import_review/decisions_panel_view.h"
#include "app/ui/window/main_window.h"
#include "core/import.h"
#include "tools/gallery/review_shots.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace import_review_shots {

using app::state::View;

constexpr size_t kStates = 9;

// The pointer rests in the empty body, so no button or sidebar entry shows its hover.
void settle(testing::Running& app) { settle_review(app, QPoint(900, 450)); }

// Buys and sells of three of the portfolio's own securities and one it does not hold, in
// an export without an account column, with one row whose date cannot be read; `more` buys
// before that row move it down the file.
std::string export_text(testing::Running& app, int more = 0) {
  const std::vector<std::string> tickers = stored_tickers(app, 3);
  std::string text = "Date,Action,Symbol,Description,Quantity,Price,Amount\n";
  text += "2025-02-03,Buy," + tickers[0] + ",,10,41.20,-412.00\n";
  text += "2025-02-10,Buy," + tickers[1] + ",,4,120.00,-480.00\n";
  text += "2025-03-04,Sell," + tickers[0] + ",,5,44.10,220.50\n";
  text += "2025-03-17,Dividend," + tickers[2] + ",,,,18.35\n";
  text += "2025-04-01,Buy,NEWCO,Newco Holdings,25,8.00,-200.00\n";
  for (int i = 0; i < more; ++i) {
    text += "2025-04-" + std::to_string(10 + i) + ",Buy," + tickers[i % 3] + ",," + std::to_string(1 + i) +
            ",50.00,-" + std::to_string(50 * (1 + i)) + ".00\n";
  }
  text += "someday,Buy," + tickers[1] + ",,1,1.00,-1.00\n";
  return text;
}

bool stage_export(testing::Running& app, int more = 0) {
  return stage_statement(app, "brokerage-export-2025.csv", export_text(app, more), QStringLiteral("Cancel"));
}

std::vector<Shot> take_shots(testing::Running& app) {
  const app::state::AppState& s = app.state();
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption) {
    settle(app);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
  };
  quiet_import_notices(s);
  shoot("empty");
  const auto command = s.shared->callbacks.statement_file.import_statement;
  s.shared->callbacks.statement_file.import_statement = nullptr;
  rebuild_review(app);
  shoot("empty, without an import command");
  s.shared->callbacks.statement_file.import_statement = command;

  if (!stage_export(app)) return shots;
  shoot("loaded");
  s.prefs.hide_amounts.set(true);
  shoot("amounts-hidden");
  s.prefs.hide_amounts.set(false);

  // A re-checked plan's notice, and a decision that leaves the rows nowhere to go: the
  // statement's account made a snapshot account, which takes no transactions.
  const std::string key = s.flows.staged_import.get_untracked()->plan->accounts.front().key;
  s.flows.review_message.set(std::string(
      "The database changed while this import was open, so it was re-checked: 2 of its transactions were "
      "stored meanwhile"));
  s.flows.decisions.update([&](core::import::ImportDecisions& d) {
    core::AccountInput account = core::Account::new_imported(key, core::Currency::USD);
    account.tracking = core::Tracking::Snapshot;
    d.account_overrides.insert_or_assign(key, core::import::AccountChoice::create(std::move(account)));
  });
  shoot("error");
  s.flows.review_message.set(std::nullopt);
  s.flows.decisions.set({});

  app.window().resize(859, 820);
  shoot("narrow-859");
  app.window().resize(1280, 820);

  s.flows.commit_running.set(true);
  shoot("loading");
  s.flows.commit_running.set(false);

  s.flows.decisions.update([](core::import::ImportDecisions& d) {
    d.excluded_rows.insert({core::import::RowKind::Transaction, 2});
  });
  if (!app.click_text("Cancel")) return shots;
  shoot("discard-dialog");
  if (!app.click_text("Keep reviewing")) return shots;

  if (!app.click_text("Commit")) return shots;
  if (!app.wait_until([&] { return s.nav.current_view.get_untracked() == View::Holdings; })) return shots;
  fix_commit_time(s);
  s.flows.show_last_import.set(true);
  app.open(View::ImportReview);
  if (!app.wait_until([&] { return app.find_text("Close") != nullptr; })) return shots;
  shoot("last-import");
  return shots;
}

// The decisions panel of the page, its menu included when it opens over the panel.
QImage panel_picture(testing::Running& app) {
  QImage window = app.grab();
  QWidget* panel = nullptr;
  for (auto* w : app.window().findChildren<QWidget*>(QStringLiteral("summary-area"))) {
    if (w->isVisible()) panel = w;
  }
  if (!panel) return window;
  const qreal dpr = window.devicePixelRatio();
  const QRect r(panel->mapTo(&app.window(), QPoint(0, 0)), panel->size());
  return window.copy(QRect((r.topLeft() * dpr), (r.size() * dpr)));
}

// The skipped lines' link focuses a line through the page's own signals; until it is there,
// a panel on the same review state, as large as the page's, stands in for it.
QImage focused_raw_file(testing::Running& app, uint64_t line) {
  QWidget* area = nullptr;
  for (auto* w : app.window().findChildren<QWidget*>(QStringLiteral("summary-area"))) {
    if (w->isVisible()) area = w;
  }
  if (!area) return {};
  auto scope = reactive::Scope::root().child();
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(holder, window::import_body_style);
  scope.run([&] {
    const app::import_review::ImportReviewState review = app::import_review::review_state(
        app.state(), app::import_review::make_page_host_signals(app.state().flows, app.window().width()));
    review.summary_tab.set(app::import_review::SummaryTab::RawText);
    review.focused_line.set(line);
    holder->add(ui::import_review::decisions_panel(review, false, false));
  });
  holder->setAttribute(Qt::WA_DontShowOnScreen);
  holder->resize(area->size());
  holder->show();
  settle(app);
  const QImage picture = holder->grab().toImage();
  delete holder;
  scope.dispose();
  return picture;
}

// The panel's body, as wide as it is laid out.
int panel_width(testing::Running& app) {
  for (auto* w : app.window().findChildren<QWidget*>(QStringLiteral("decisions-body"))) {
    if (w->isVisible()) return w->width();
  }
  return 0;
}

// Resizes the window until the panel's body is `wanted` wide.
void fit_panel(testing::Running& app, int wanted) {
  for (int i = 0; i < 3; ++i) {
    settle(app);
    const int now = panel_width(app);
    if (now == 0 || now == wanted) return;
    app.window().resize(app.window().width() + wanted - now, app.window().height());
  }
  settle(app);
}

std::vector<Shot> take_panel_shots(testing::Running& app, QSize size) {
  const app::state::AppState& s = app.state();
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption) {
    settle(app);
    shots.push_back({QString::fromUtf8(caption), panel_picture(app)});
  };
  quiet_import_notices(s);
  if (!stage_export(app, 5)) return shots;
  fit_panel(app, 1080);

  if (!app.click_text("Positions 0")) return shots;
  shoot("empty");
  if (!app.click_text("Transactions 10")) return shots;

  // No plan yet: the panel built before the first one is derived.
  const auto plan = s.flows.review_plan.get_untracked();
  s.flows.review_plan.set(nullptr);
  rebuild_review(app);
  shoot("loading");
  s.flows.review_plan.set(plan);
  rebuild_review(app);
  shoot("loaded");

  // A symbol the plan cannot place, and a row the user excluded.
  const auto staged = *s.flows.staged_import.get_untracked();
  auto broken = std::make_shared<core::import::ImportPlan>(*staged.plan);
  std::erase_if(broken->securities, [](const core::import::PlannedSecurity& p) { return p.key == "NEWCO"; });
  app::state::StagedImport shown = staged;
  shown.plan = broken;
  s.flows.staged_import.set(shown);
  s.flows.decisions.update([&](core::import::ImportDecisions& d) {
    d.excluded_rows.insert({core::import::RowKind::Transaction, 1});
  });
  shoot("error");
  s.flows.staged_import.set(staged);
  s.flows.decisions.set({});

  fit_panel(app, 780);
  shoot("narrow");
  fit_panel(app, 920);
  shoot("medium");
  app.window().resize(size);
  fit_panel(app, 1080);

  s.prefs.hide_amounts.set(true);
  shoot("amounts-hidden");
  s.prefs.hide_amounts.set(false);

  settle(app);
  shots.push_back({QStringLiteral("raw-file"), focused_raw_file(app, 12)});
  if (!app.click_text("Raw file")) return shots;

  app::state::StagedImport ofx = staged;
  ofx.raw_text = nullptr;
  s.flows.staged_import.set(ofx);
  if (!app.click_text("Transactions 10") || !app.click_text("Raw file")) return shots;
  shoot("raw-ofx");
  s.flows.staged_import.set(staged);
  if (!app.click_text("Transactions 10")) return shots;

  std::vector<QWidget*> rows;
  for (auto* w : app.window().findChildren<QWidget*>(QStringLiteral("table-row"))) {
    if (w->isVisible()) rows.push_back(w);
  }
  std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
  if (rows.size() < 3) return shots;
  QTest::mousePress(rows[2], Qt::RightButton, {}, QPoint(180, rows[2]->height() / 2));
  QTest::mouseRelease(rows[2], Qt::RightButton, {}, QPoint(180, rows[2]->height() / 2));
  // Taken with the pointer in the status bar: where the settle leaves it, the menu would
  // show one of its rows hovered, caught at a different point of its fade in each render.
  settle(app);
  QTest::mouseMove(&app.window(), QPoint(20, app.window().height() - 8));
  app.wait_until([] {
    QApplication::processEvents();
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
  shots.push_back({QStringLiteral("row-menu"), app.grab()});
  return shots;
}

}  // namespace import_review_shots
}  // namespace

QImage import_review_panel_shot(QSize size, const std::string& theme) {
  using namespace import_review_shots;
  std::vector<Shot> shots;
  real_window(testing::Seed::M, View::ImportReview, size, theme,
              [&](testing::Running& app) { shots = take_panel_shots(app, size); });
  if (shots.size() != 10) return {};
  QSize cell;
  for (const Shot& shot : shots) cell = cell.expandedTo(shot.image.size() / shot.image.devicePixelRatio());
  return shot_grid(shots, cell, theme == "Light Vek");
}

QImage import_review_frame_shot(QSize size, const std::string& theme) {
  using namespace import_review_shots;
  std::vector<Shot> shots;
  const QImage last = real_window(testing::Seed::M, View::ImportReview, size, theme,
                                  [&](testing::Running& app) { shots = take_shots(app); });
  if (last.isNull() || shots.size() != kStates) return {};
  return shot_grid(shots, size, theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
