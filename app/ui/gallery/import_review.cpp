// The import review page in the real window on the seeded M portfolio, one start per
// picture: the empty page with and without the import command, a generic CSV export staged
// against the portfolio (with amounts shown and hidden), its "database changed" notice and
// blockers, the single column at 859, a running commit, the discard dialog, and the
// committed import read-only. Each state is captioned in a grid of full-size pictures.

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/import_flow/start.h"
#include "app/logic/main/launchers/import_launchers.h"
#include "app/logic/main/startup/window_wiring.h"
#include "app/logic/ui_context/ui_context.h"
#include "app/tests/vek_harness.h"
#include "app/ui/gallery/sheet.h"
#include "app/ui/main_window.h"
#include "core/config/config.h"
#include "data/repo/securities.h"

namespace vek::app::ui::gallery {

namespace {
namespace import_review_shots {

using app::state::View;

constexpr size_t kStates = 9;

struct Shot {
  QString caption;
  QImage image;
};

// The pointer rests in the empty body, so no button or sidebar entry shows its hover, and
// the colour runs of a page switch end before the picture.
void settle(testing::Running& app) {
  QTest::mouseMove(&app.window(), QPoint(900, 450));
  app.wait_until([] {
    QApplication::processEvents();
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
  for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// Buys and sells of three of the portfolio's own securities and one it does not hold, in
// an export without an account column, with one row whose date cannot be read.
std::string export_text(testing::Running& app) {
  std::vector<std::string> tickers;
  if (auto stored = data::repo::list_securities(app.repository()); stored.ok()) {
    for (const core::Security& s : *stored)
      if (s.ticker) tickers.push_back(*s.ticker);
  }
  std::sort(tickers.begin(), tickers.end());
  tickers.resize(std::min<size_t>(tickers.size(), 3));
  while (tickers.size() < 3) tickers.push_back("VTI");
  std::string text = "Date,Action,Symbol,Description,Quantity,Price,Amount\n";
  text += "2025-02-03,Buy," + tickers[0] + ",,10,41.20,-412.00\n";
  text += "2025-02-10,Buy," + tickers[1] + ",,4,120.00,-480.00\n";
  text += "2025-03-04,Sell," + tickers[0] + ",,5,44.10,220.50\n";
  text += "2025-03-17,Dividend," + tickers[2] + ",,,,18.35\n";
  text += "2025-04-01,Buy,NEWCO,Newco Holdings,25,8.00,-200.00\n";
  text += "someday,Buy," + tickers[1] + ",,1,1.00,-1.00\n";
  return text;
}

// The import command's work on this thread: read, plan and stage the export.
bool stage_export(testing::Running& app) {
  const std::filesystem::path file = *app.context().data_dir / "brokerage-export-2025.csv";
  std::ofstream(file, std::ios::binary) << export_text(app);
  main::ImportHooks hooks;
  hooks.runtime = app.context().runtime_handle;
  hooks.repo = app.context().repository;
  hooks.mailbox = app.context().window->mailbox;
  hooks.write_gate = app.context().window->write_gate;
  auto ctx = main::import_context(hooks, View::Performance);
  if (!ctx) return false;
  import_flow::start_import(*ctx, file);
  return app.wait_until([&] { return app.find_text("Cancel") != nullptr; });
}

// The routine import toasts would sit over the header's buttons.
void quiet_import_notices(const app::state::AppState& s) {
  s.prefs.config.update([](core::config::LayeredConfig& layers) {
    auto table = core::config::parse_toml("[notifications]\nimport = false\n");
    if (table.ok()) layers.local = table.value();
  });
}

// The committed import, as if committed at a fixed 14:05, so every picture reads alike.
void fix_commit_time(const app::state::AppState& s) {
  s.flows.import_summary.update([](std::optional<app::state::ImportSummary>& c) {
    if (c)
      c->committed_at =
          core::LocalDateTime(std::chrono::local_days(std::chrono::year(2026) / 1 / 1).time_since_epoch() +
                              std::chrono::hours(14) + std::chrono::minutes(5));
  });
}

void rebuild(testing::Running& app) {
  app.open(View::Holdings);
  app.open(View::ImportReview);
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
  const auto command = s.shared->callbacks.import_statement;
  s.shared->callbacks.import_statement = nullptr;
  rebuild(app);
  shoot("empty, without an import command");
  s.shared->callbacks.import_statement = command;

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

// The pictures two to a row, each under its caption.
QImage grid(const std::vector<Shot>& shots, QSize cell, bool light) {
  constexpr int kGap = 16;
  constexpr int kCaption = 28;
  const int rows = static_cast<int>((shots.size() + 1) / 2);
  QImage out(2 * cell.width() + 3 * kGap, rows * (cell.height() + kCaption + kGap) + kGap,
             QImage::Format_ARGB32);
  out.fill(light ? QColor(0xe6, 0xe6, 0xe9) : QColor(0x14, 0x15, 0x18));
  QPainter p(&out);
  QFont font(QStringLiteral("Inter"));
  font.setPixelSize(14);
  font.setWeight(QFont::DemiBold);
  p.setFont(font);
  p.setPen(light ? QColor(0x30, 0x30, 0x36) : QColor(0xd0, 0xd0, 0xd6));
  for (size_t i = 0; i < shots.size(); ++i) {
    const int x = kGap + static_cast<int>(i % 2) * (cell.width() + kGap);
    const int y = kGap + static_cast<int>(i / 2) * (cell.height() + kCaption + kGap);
    p.drawText(QRect(x, y, cell.width(), kCaption - 6), Qt::AlignLeft | Qt::AlignVCenter, shots[i].caption);
    p.drawImage(QPoint(x, y + kCaption), shots[i].image);
  }
  return out;
}

}  // namespace import_review_shots
}  // namespace

QImage import_review_frame_shot(QSize size, const std::string& theme) {
  using namespace import_review_shots;
  std::vector<Shot> shots;
  const QImage last = real_window(testing::Seed::M, View::ImportReview, size, theme,
                                  [&](testing::Running& app) { shots = take_shots(app); });
  if (last.isNull() || shots.size() != kStates) return {};
  return grid(shots, size, theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
