// A buy imported into an account that tracks its ledger, in the real window on the seeded M
// portfolio: the import command's shortcut, the review's Commit, then the Holdings page.
// The holding's row shows ten more shares than before, and its drawer's lots add up to it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/pages/holdings/view_spec.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/table/data_row.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/tests/window_doubles.h"
#include "app/ui/window/main_window.h"
#include "core/datetime.h"
#include "core/keymap/keymap.h"
#include "core/money_fmt.h"
#include "data/net/environment.h"
#include "data/tests/fake_http_server.h"

namespace vek::app::testing {
namespace {
namespace ledger_import_holdings {

namespace fs = std::filesystem;
using core::keymap::KeyChord;
using core::keymap::KeymapAction;
using ui::toolkit::TextLabel;

void settle() {
  for (int i = 0; i < 4; ++i) {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void click(Running& app, QWidget* w) {
  ui::test_support::pointer_click(app.window().window(), ui::test_support::centre_in_window(w));
  settle();
}

// The first Global chord sequence of the action in the running keymap, typed at the window
// (nothing focused, so no text field takes the keys).
void type_action(Running& app, const KeymapAction& action) {
  std::vector<KeyChord> chords;
  for (const auto& b : app.state().keys.keymap.get_untracked()->bindings)
    if (b.action == action && b.context.kind == core::keymap::KeyContext::Kind::Global) {
      chords = b.keys;
      break;
    }
  ASSERT_FALSE(chords.empty());
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  for (const KeyChord& chord : chords) {
    Qt::KeyboardModifiers mods;
    if (chord.meta || chord.ctrl) mods |= Qt::ControlModifier;
    if (chord.alt) mods |= Qt::AltModifier;
    if (chord.shift) mods |= Qt::ShiftModifier;
    const auto* c = std::get_if<char32_t>(&chord.key.v);
    ASSERT_TRUE(c && *c >= U'a' && *c <= U'z');
    QTest::keyClick(&app.window(), static_cast<Qt::Key>(Qt::Key_A + static_cast<int>(*c - U'a')), mods);
  }
  settle();
}

// The shown Holdings row whose ticker and account cells read the position's; null while
// none shows.
ui::components::table::DataRow* holdings_row(QWidget& window, const state::HoldingRow& position) {
  const QString ticker = QString::fromStdString(position.ticker);
  const QString account = QString::fromStdString(position.account_label);
  for (auto* row : window.findChildren<ui::components::table::DataRow*>(QStringLiteral("table-row"))) {
    if (!row->isVisible()) continue;
    bool ticker_shown = false;
    for (auto* l : row->findChildren<TextLabel*>(QStringLiteral("holdings-cell")))
      ticker_shown = ticker_shown || l->text() == ticker;
    auto* name = row->findChild<TextLabel*>(QStringLiteral("holdings-account-name"));
    if (ticker_shown && name && name->text() == account) return row;
  }
  return nullptr;
}

// What the position's row reads in that column; empty while the row or the cell is not shown.
std::string cell_text(QWidget& window, const state::HoldingRow& position, size_t column) {
  auto* row = holdings_row(window, position);
  if (!row || column >= row->cells().size() || !row->cells()[column]) return {};
  auto* label = qobject_cast<TextLabel*>(row->cells()[column]);
  if (!label) label = row->cells()[column]->findChild<TextLabel*>();
  return label ? label->text().toStdString() : std::string();
}

// The shares of every lot the open drawer lists (the first amount of each lot row);
// empty while it lists none.
std::optional<core::Decimal> drawer_lot_shares(QWidget& window) {
  QWidget* drawer = ui::test_support::visible_named(window, QStringLiteral("holdings-drawer"));
  QWidget* tables =
      drawer ? ui::test_support::visible_named(*drawer, QStringLiteral("lots-tables")) : nullptr;
  if (!tables) return std::nullopt;
  core::Decimal sum;
  bool any = false;
  for (QWidget* row : tables->findChildren<QWidget*>(QStringLiteral("lot-row"))) {
    const auto amounts = row->findChildren<TextLabel*>(QStringLiteral("lot-amount"));
    if (amounts.isEmpty()) continue;  // the header
    sum = *sum.checked_add(core::money_fmt::parse_number_text(amounts.front()->text().toStdString()));
    any = true;
  }
  return any ? std::optional(sum) : std::nullopt;
}

TEST(LedgerImportHoldingsEndToEnd, AnImportedBuyAddsItsSharesToTheHoldingsRowAndItsLots) {
  auto file = std::make_shared<fs::path>();
  HarnessOptions o;
  o.seed = Seed::M;
  // The account beside the ticker, so the row names its position.
  o.user_toml =
      "[holdings]\ncolumns = [\"ticker\", \"account\", \"quantity\", \"price\", \"market_value\"]\n";
  o.platform = [file, market = ui::test_support::answering_market()](startup::Platform& p) {
    p.file_chooser = std::make_shared<ui::test_support::OneFileChooser>(file);
    p.run_background = false;
    p.net_environment = [port = market->port()] { return loopback_services(port); };
  };
  Harness harness(o);
  const Ended end = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const state::AppState& s = app.state();
    QWidget& window = app.window();
    window.resize(1280, 820);
    ASSERT_TRUE(app.wait_until([&] { return !s.portfolio.holding_rows.get_untracked().empty(); }));

    // A position with a ticker in an account that tracks its ledger by hand (no brokerage
    // link), which no other row's ticker and account cells read.
    const std::vector<state::HoldingRow> rows = s.portfolio.holding_rows.get_untracked();
    const auto one_row_reads = [&](const state::HoldingRow& r) {
      return std::count_if(rows.begin(), rows.end(), [&](const state::HoldingRow& o) {
               return o.ticker == r.ticker && o.account_label == r.account_label;
             }) == 1;
    };
    std::optional<state::HoldingRow> target;
    for (const state::HoldingRow& r : rows) {
      if (r.ticker.empty() || r.account_label.empty() || r.currency != core::Currency::USD ||
          !one_row_reads(r))
        continue;
      for (const core::Account& a : s.portfolio.accounts.get_untracked())
        if (a.id.str() == r.account_id && a.tracking == core::Tracking::Ledger &&
            a.linked_via == core::LinkSource::Manual)
          target = r;
      if (target) break;
    }
    ASSERT_TRUE(target) << "the seeded portfolio has a ledger account's position";
    const std::string ticker = target->ticker;

    app.open(state::View::Holdings);
    const size_t quantity = [&] {
      const auto order = holdings::holdings_column_order(holdings::holdings_config(s.prefs));
      return size_t(std::find(order.begin(), order.end(), config::HoldingsColumn::Quantity) - order.begin());
    }();
    QLineEdit* search = nullptr;
    ASSERT_TRUE(app.wait_until([&] {
      for (QLineEdit* e : window.findChildren<QLineEdit*>())
        if (e->isVisible() && e->placeholderText() == QStringLiteral("Search ticker or name")) search = e;
      return search != nullptr;
    }));
    QTest::keyClicks(search, QString::fromStdString(ticker));
    std::string before;
    ASSERT_TRUE(app.wait_until([&] {
      before = cell_text(window, *target, quantity);
      return !before.empty();
    })) << "the row of "
        << ticker << " shows its quantity";
    const core::Decimal held = core::money_fmt::parse_number_text(before);
    ASSERT_TRUE(held.is_positive()) << before;

    // A one-row export naming the account by its id: Buy 10 at $100 today.
    const std::string date = core::format_date(core::utc_date(core::now_utc()));
    *file = *app.context().data_dir / "one-buy.csv";
    std::ofstream(*file, std::ios::binary)
        << "Date,Account,Action,Symbol,Quantity,Price,Amount\n"
        << date << "," << target->account_id << ",Buy," << ticker << ",10,100.00,-1000.00\n";

    type_action(app, KeymapAction::plain(KeymapAction::Kind::ImportCsv));
    ASSERT_TRUE(app.wait_until([&] {
      return s.nav.current_view.get_untracked() == state::View::ImportReview &&
             s.flows.review_plan.get_untracked() != nullptr && app.find_text("Commit") != nullptr;
    })) << "the file is read and its review shown";
    const auto plan = s.flows.review_plan.get_untracked();
    ASSERT_EQ(plan->rows.size(), 1U);
    EXPECT_EQ(plan->rows.front().status.kind, core::import::RowStatus::New);
    ASSERT_EQ(plan->accounts.size(), 1U);
    EXPECT_EQ(plan->account_choice(plan->accounts.front().key),
              core::import::AccountChoice::existing(core::AccountId(target->account_id)));
    click(app, app.find_text("Commit"));
    ASSERT_TRUE(app.wait_until([&] { return s.nav.current_view.get_untracked() == state::View::Holdings; }))
        << "the commit lands on Holdings";

    // The row the page shows, not a record behind it.
    const core::Decimal expected = *held.checked_add(core::Decimal(10));
    std::string after;
    EXPECT_TRUE(app.wait_until([&] {
      after = cell_text(window, *target, quantity);
      return !after.empty() && core::money_fmt::parse_number_text(after) == expected;
    })) << ticker
        << " reads " << after << " after the import, " << before << " before";

    // The drawer's lots, derived from the transactions, add up to the row.
    click(app, holdings_row(window, *target));
    std::optional<core::Decimal> lots;
    EXPECT_TRUE(app.wait_until([&] {
      lots = drawer_lot_shares(window);
      return lots && *lots == expected;
    })) << "the lots hold "
        << (lots ? lots->to_string() : std::string("nothing"));
    EXPECT_TRUE(app.save_png("ledger-import-holdings.png"));
  });
  EXPECT_TRUE(end.clean()) << end.error << " status " << end.status;
}

}  // namespace ledger_import_holdings
}  // namespace
}  // namespace vek::app::testing
