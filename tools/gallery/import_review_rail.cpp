// The import review's rail and dialogs in the real window on the seeded M portfolio, in one
// start the two sheets share: a statement naming two accounts (one matched by the last four digits of
// a stored account's number, one new) staged against the portfolio, then the rail's states
// (no account, no plan, the warning of a snapshot target, the single column, the form with
// a custom type, the open picker, the committed import) and the dialogs' (no stored
// account, the search, narrowed and without a match, five accounts, the single column).

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/window/main_window.h"
#include "core/import.h"
#include "data/repo/accounts.h"
#include "tools/gallery/review_shots.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace import_review_rail_shots {

using app::state::View;

void settle(testing::Running& app) { settle_review(app, QPoint(1200, 780)); }

// The first stored account gets a number whose last four digits the statement's first
// account ends in; the second is tracked by snapshots.
void number_accounts(data::SqliteRepository& repo) {
  auto accounts = data::repo::list_accounts(repo);
  if (!accounts.ok() || accounts->size() < 2) return;
  core::Account first = (*accounts)[0];
  first.account_number = "Z00-441234";
  (void)repo.with_transaction(
      [&](data::sql::Connection& c) { return data::repo::upsert_account(repo, c, first); });
  const auto old = data::repo::account_tracking_text(repo, (*accounts)[1].id);
  if (old.ok() && *old)
    (void)data::repo::set_account_tracking(repo, (*accounts)[1].id, **old, core::Tracking::Snapshot);
}

std::string statement_text(testing::Running& app) {
  const std::vector<std::string> tickers = stored_tickers(app, 2);
  std::string text = "Date,Account,Action,Symbol,Description,Quantity,Price,Amount\n";
  text += "2025-02-03,XXXX-1234,Buy," + tickers[0] + ",,10,41.20,-412.00\n";
  text += "2025-02-10,XXXX-1234,Buy," + tickers[1] + ",,4,120.00,-480.00\n";
  text += "2025-03-04,Brokerage 5678,Buy,XYZQ,Xyzq Robotics,25,8.00,-200.00\n";
  return text;
}

bool stage(testing::Running& app) {
  return stage_statement(app, "two-accounts-2025.csv", statement_text(app), QStringLiteral("ACCOUNTS"));
}

void quiet_notices(const app::state::AppState& s) {
  s.flows.review_message.set(std::nullopt);
  quiet_import_notices(s);
}

QWidget* shown(testing::Running& app, const QString& name) { return shown_widget(app, name); }

void click(testing::Running& app, QWidget* w) { click_and_settle(app, w, QPoint(1200, 780)); }

void type_in(testing::Running& app, const QString& text) {
  if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, text);
  settle(app);
}

std::vector<Shot> account_shots(testing::Running& app) {
  const app::state::AppState& s = app.state();
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption) {
    settle(app);
    scroll_to_section(app, QStringLiteral("accounts-section"));
    settle(app);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
  };
  quiet_notices(s);
  if (!stage(app)) return shots;
  quiet_notices(s);
  const app::state::StagedImport staged = *s.flows.staged_import.get_untracked();

  // A file that names no account has no rows under one either.
  restage(s, staged, [](core::import::ImportPlan& p, core::ParsedStatement& st, app::state::StagedImport&) {
    p.accounts.clear();
    p.rows.clear();
    st.accounts.clear();
    st.account_details.clear();
    st.rows.clear();
    st.holdings.clear();
  });
  rebuild_review(app);
  shoot("empty");
  s.flows.staged_import.set(staged);

  const auto plan = s.flows.review_plan.get_untracked();
  s.flows.review_plan.set(nullptr);
  rebuild_review(app);
  shoot("loading");
  s.flows.review_plan.set(plan);
  rebuild_review(app);
  shoot("loaded");

  // The matched reference sent to the snapshot-tracked account.
  const auto known = staged.plan->known_accounts;
  for (const core::import::KnownAccount& k : known) {
    if (!k.is_snapshot()) continue;
    s.flows.decisions.update([&](core::import::ImportDecisions& d) {
      d.account_overrides.insert_or_assign("XXXX-1234", core::import::AccountChoice::existing(k.id));
    });
    break;
  }
  rebuild_review(app);
  shoot("error");
  s.flows.decisions.set({});
  rebuild_review(app);

  const QSize wide = app.window().size();
  app.window().resize(859, wide.height());
  settle(app);
  app.click_text("Decisions");
  shoot("narrow-859");
  app.window().resize(wide);
  settle(app);

  // The new account's form with a custom type typed in.
  if (QWidget* type = shown(app, QStringLiteral("new-account-type"))) {
    click(app, type);
    app.click_text(QString::fromUtf8("Custom\u2026"));
    if (auto* input = qobject_cast<components::TextInput*>(shown(app, QStringLiteral("new-account-name")))) {
      input->editor()->setFocus();
      input->editor()->selectAll();
      type_in(app, QStringLiteral("Family trust"));
    }
    for (auto* input : app.window().findChildren<components::TextInput*>()) {
      if (input->isVisible() && input->editor()->placeholderText() == QStringLiteral("Account type")) {
        input->editor()->setFocus();
        type_in(app, QStringLiteral("Trust"));
      }
    }
    click(app, shown(app, QStringLiteral("new-account-swatch-purple")));
  }
  shoot("new-account-form");

  std::vector<QWidget*> pickers;
  for (auto* w : app.window().findChildren<QWidget*>(QStringLiteral("account-picker")))
    if (w->isVisible()) pickers.push_back(w);
  std::sort(pickers.begin(), pickers.end(), [](QWidget* a, QWidget* b) {
    return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
  });
  if (!pickers.empty()) click(app, pickers.front());
  shoot("picker-open");
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &app.window(), Qt::Key_Escape);
  settle(app);

  // The committed import, read-only: every decision one line.
  if (!app.click_text("Commit")) return shots;
  if (!app.wait_until([&] { return s.nav.current_view.get_untracked() != View::ImportReview; })) return shots;
  // The commit's time fixed, or renders either side of a minute would differ.
  fix_commit_time(s);
  s.flows.show_last_import.set(true);
  app.open(View::ImportReview);
  app.wait_until([&] { return app.find_text("Close") != nullptr; });
  shoot("read-only");
  return shots;
}

std::vector<Shot> dialog_shots(testing::Running& app) {
  const app::state::AppState& s = app.state();
  std::vector<Shot> shots;
  const auto shoot = [&](const char* caption) {
    settle(app);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
  };
  quiet_notices(s);
  if (!stage(app)) return shots;
  quiet_notices(s);
  const app::state::StagedImport staged = *s.flows.staged_import.get_untracked();

  restage(s, staged, [](core::import::ImportPlan& p, core::ParsedStatement&, app::state::StagedImport&) {
    p.known_accounts.clear();
  });
  settle(app);
  s.flows.assign_target.set(std::string("Brokerage 5678"));
  shoot("empty");
  s.flows.assign_target.set(std::nullopt);
  s.flows.staged_import.set(staged);
  settle(app);

  s.flows.map_target.set(std::string("XYZQ"));
  shoot("loaded");
  type_in(app, QStringLiteral("y 1"));
  shoot("search-narrowed");
  type_in(app, QStringLiteral("zzq"));
  shoot("error");
  s.flows.map_target.set(std::nullopt);

  restage(s, staged, [](core::import::ImportPlan& p, core::ParsedStatement&, app::state::StagedImport&) {
    while (p.known_accounts.size() > 5) p.known_accounts.pop_back();
  });
  settle(app);
  s.flows.assign_target.set(std::string("Brokerage 5678"));
  shoot("assign-five-accounts");
  s.flows.assign_target.set(std::nullopt);
  s.flows.staged_import.set(staged);

  const QSize wide = app.window().size();
  app.window().resize(700, wide.height());
  settle(app);
  s.flows.map_target.set(std::string("XYZQ"));
  shoot("narrow");
  s.flows.map_target.set(std::nullopt);
  app.window().resize(wide);
  return shots;
}

}  // namespace import_review_rail_shots
}  // namespace

const StartWith kNumberedAccounts{"seeded M, accounts numbered", import_review_rail_shots::number_accounts};

QImage import_review_accounts_shot(QSize size, const std::string& theme) {
  using namespace import_review_rail_shots;
  std::vector<Shot> shots;
  real_window(
      testing::Seed::M, View::ImportReview, size, theme,
      [&](testing::Running& app) { shots = account_shots(app); }, kNumberedAccounts.edit_database);
  if (shots.size() != 8) return {};
  return shot_grid(shots, size, theme == "Light Vek");
}

QImage import_review_dialogs_shot(QSize size, const std::string& theme) {
  using namespace import_review_rail_shots;
  std::vector<Shot> shots;
  real_window(
      testing::Seed::M, View::ImportReview, size, theme,
      [&](testing::Running& app) { shots = dialog_shots(app); }, kNumberedAccounts.edit_database);
  if (shots.size() != 6) return {};
  return shot_grid(shots, size, theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
