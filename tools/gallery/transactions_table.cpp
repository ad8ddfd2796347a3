// The transactions page in the real window on the seeded M portfolio, one start per sheet.
// The table: grouped and flat on the first page, sorted by amount, dividends in several
// currencies, with no match, in a narrow window and with amounts hidden. The toolbar: no
// filter, filters and custom dates, the pager loading and in the middle, oldest first, the
// compact bar at 700 px, amounts hidden. The page: no transactions, no match, loading,
// grouped with a strip in two currencies, flat, a snapshot account, the row menu open,
// 974 px, amounts hidden.
#include <QApplication>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/transactions/filters.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "app/logic/window/state/app_state.h"
#include "app/tests/vek_harness.h"
#include "app/ui/pages/transactions/transactions_page_view.h"
#include "app/ui/tests/real_pointer.h"
#include "app/ui/window/main_window.h"
#include "data/repo/accounts.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace transactions_table_shots {

using app::transactions::TransactionsPageState;

// The page's state once the page is built and its loads have landed.
std::optional<TransactionsPageState> page_of(testing::Running& app) {
  auto* root = dynamic_cast<transactions::TransactionsPageView*>(
      app.window().findChild<QWidget*>(QStringLiteral("transactions-page")));
  if (!root) return std::nullopt;
  return root->page_state();
}

// Until the newest load's answer is shown (when one was sent after `after`) and nothing moves.
void settle(testing::Running& app, const TransactionsPageState& page, std::optional<uint64_t> after) {
  if (after) {
    app.wait_until([&] {
      const auto shown = app.state().loaded.transactions_page.get_untracked();
      const uint64_t sent = page.generation.get_untracked();
      return sent > *after && shown && shown->sequence == sent &&
             !app.state().loaded.transactions_loading.get_untracked();
    });
  }
  QTest::mouseMove(&app.window(), QPoint(1200, 60));
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  app.wait_until([] {
    const auto clock = app::ui_context::frame_clock();
    return !clock || clock->active == 0;
  });
}

// The page's load counters before a change.
struct Loads {
  uint64_t sent = 0;
  uint64_t scheduled = 0;
};
Loads loads_of(const TransactionsPageState& page) {
  return {page.generation.get_untracked(), page.debounce_generation.get_untracked()};
}

// After a change: its load, when it sent one, shown and settled.
void after_change(testing::Running& app, const TransactionsPageState& page, Loads before) {
  // A filter or sort change schedules a load after the debounce (off the first page, after
  // going back to it on the next turn); a layout change schedules none, and waiting for its
  // load would only wait out the deadline.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  const Loads now = loads_of(page);
  const bool reloads =
      now.sent > before.sent || (now.scheduled != before.scheduled &&
                                 app.wait_until([&] { return page.generation.get_untracked() > before.sent; },
                                                std::chrono::milliseconds(400)));
  // Without a load, what moved is laid out once nothing has moved for a while.
  if (!reloads) settle_geometry(app.window());
  settle(app, page, reloads ? std::optional<uint64_t>(before.sent) : std::nullopt);
}

using Step = std::function<void()>;

// Takes each picture between its change and its undo, each change from the page at rest.
class Shooter {
 public:
  Shooter(testing::Running& app, const TransactionsPageState& page) : app_(app), page_(page) {}
  void shoot(const char* caption, const Step& change, const Step& undo, const Step& before_grab = {}) {
    Loads before = loads_of(page_);
    if (change) change();
    after_change(app_, page_, before);
    if (before_grab) before_grab();
    shots.push_back({QString::fromUtf8(caption), app_.grab()});
    before = loads_of(page_);
    if (undo) undo();
    after_change(app_, page_, before);
  }
  std::vector<Shot> shots;

 private:
  testing::Running& app_;
  const TransactionsPageState& page_;
};

// The first n account ids of the window's account list.
std::vector<std::string> first_accounts(const app::state::AppState& s, size_t n) {
  std::vector<std::string> ids;
  for (const app::state::AccountListRow& a : s.flows.account_list_rows.get_untracked()) {
    if (ids.size() == n) break;
    ids.push_back(a.id);
  }
  return ids;
}

std::vector<Shot> take_shots(testing::Running& app) {
  std::vector<Shot> shots;
  const auto page = page_of(app);
  if (!page) return shots;
  settle(app, *page, 0);
  const app::state::AppState& s = app.state();
  Shooter shooter(app, *page);
  auto shoot = [&](const char* caption, const Step& change, const Step& undo) {
    shooter.shoot(caption, change, undo);
  };
  shoot("grouped: the first page of the seeded M portfolio under its account headers", {}, {});
  shoot(
      "flat", [&] { page->flat.set(true); }, [&] { page->flat.set(false); });
  shoot(
      "sorted-amount: flat, the largest amount first",
      [&] {
        page->flat.set(true);
        page->table_sort.set(app::components::table::TableSort{7, true});
      },
      [&] {
        page->flat.set(false);
        page->table_sort.set(app::components::table::TableSort{0, true});
      });
  shoot(
      "two-currencies: dividends, flat; each amount outside US dollars with its pill",
      [&] {
        page->flat.set(true);
        page->kinds.set({core::TransactionKind::Dividend});
      },
      [&] {
        page->flat.set(false);
        page->kinds.set({});
      });
  shoot(
      "empty-result: a tag search that matches no security", [&] { page->search_text.set("#nosuchtag"); },
      [&] { page->search_text.set(""); });
  shoot(
      "narrow-974: the window 974 px wide, the table scrolled sideways",
      [&] { app.window().resize(974, 820); }, [&] { app.window().resize(1280, 820); });
  shoot(
      "amounts-hidden", [&] { s.prefs.hide_amounts.set(true); }, [&] { s.prefs.hide_amounts.set(false); });
  return shooter.shots;
}

std::vector<Shot> toolbar_shots(testing::Running& app) {
  const auto page = page_of(app);
  if (!page) return {};
  settle(app, *page, 0);
  const app::state::AppState& s = app.state();
  Shooter shooter(app, *page);
  shooter.shoot("no-filters: every chip at rest, sweeps hidden", {}, {});
  shooter.shoot(
      "filters-active: one account, two kinds, custom dates shown",
      [&] {
        page->account_ids.set(first_accounts(s, 1));
        app::transactions::set_kind_codes(*page, {"buy", "div"});
        page->range_key.set("custom");
        page->custom_from_text.set("2023-01-01");
        page->custom_to_text.set("2024-06-30");
      },
      [&] { app::transactions::clear_filters(*page); });
  shooter.shoot(
      "pager-loading: a load on its way", [&] { s.loaded.transactions_loading.set(true); },
      [&] { s.loaded.transactions_loading.set(false); });
  shooter.shoot(
      "pager-middle: the second page", [&] { page->page_offset.set(250); },
      [&] { page->page_offset.set(0); });
  shooter.shoot(
      "sort-oldest: the sort flipped",
      [&] {
        page->table_sort.set(app::components::table::TableSort{0, false});
      },
      [&] {
        page->table_sort.set(app::components::table::TableSort{0, true});
      });
  shooter.shoot(
      "narrow-700: the compact bar", [&] { app.window().resize(700, 820); },
      [&] { app.window().resize(1280, 820); });
  shooter.shoot(
      "amounts-hidden", [&] { s.prefs.hide_amounts.set(true); }, [&] { s.prefs.hide_amounts.set(false); });
  return shooter.shots;
}

std::vector<Shot> page_shots(testing::Running& app) {
  const auto page = page_of(app);
  if (!page) return {};
  settle(app, *page, 0);
  const app::state::AppState& s = app.state();
  Shooter shooter(app, *page);
  auto& loader = s.shared->callbacks.jobs.transactions.load_transactions_page;
  const auto kept_loader = loader;
  // A folder with no transactions answers every load as the page job does over it: no rows,
  // no totals, through the window's mailbox under the load's own number.
  window::MailboxHandle mailbox = app.context().window->mailbox;
  using PageLoad = std::remove_cvref_t<decltype(loader)>::element_type;
  const auto nothing_stored =
      std::make_shared<PageLoad>([mailbox](const data::repo::TransactionQuery& query,
                                           const std::shared_ptr<std::atomic<uint64_t>>&, uint64_t sequence) {
        app::state::TransactionsPageResult empty;
        empty.sequence = sequence;
        empty.offset = query.offset;
        mailbox.write([&](window::UiMailbox& m) { m.transactions_page.put(std::move(empty)); });
      });
  shooter.shoot(
      "no-transactions: nothing stored, sweeps shown",
      [&] {
        loader = nothing_stored;
        page->hide_sweeps.set(0);
      },
      [&] {
        loader = kept_loader;
        page->hide_sweeps.set(1);
      },
      // A refresh the quote cycle sent meanwhile is answered before the picture, so the
      // empty state is never drawn as the blank one of a load on its way.
      [&] { app.wait_until([&] { return !s.loaded.transactions_loading.get_untracked(); }); });
  shooter.shoot(
      "no-match: filters that match nothing", [&] { page->search_text.set("#nosuchtag"); },
      [&] { page->search_text.set(""); });
  shooter.shoot(
      "loading", [&] { s.loaded.transactions_loading.set(true); },
      [&] { s.loaded.transactions_loading.set(false); });
  shooter.shoot(
      "grouped: dividends in two currencies and more, under account headers",
      [&] { app::transactions::set_kind_codes(*page, {"div"}); },
      [&] { app::transactions::clear_filters(*page); });
  shooter.shoot(
      "flat", [&] { page->flat.set(true); }, [&] { page->flat.set(false); });
  // The start holds "House fund", added as an account tracked by dated snapshots.
  shooter.shoot(
      "snapshot-account: only an account tracked by snapshots", [&] { page->account_ids.set({"house"}); },
      [&] { page->account_ids.set({}); });
  shooter.shoot(
      "menu-open: a row's menu",
      [&] {
        // The secondary button on the page's first shown row, through the window as a
        // person's pointer goes (other pages build tables of their own, hidden).
        for (QWidget* row : app.window().findChildren<QWidget*>(QStringLiteral("table-row"))) {
          if (!row->isVisible() || row->visibleRegion().isEmpty()) continue;
          const QPoint at = row->mapTo(&app.window(), QPoint(300, row->height() / 2));
          ui::test_support::pointer_click(&app.window(), at, Qt::RightButton);
          break;
        }
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
      },
      [&] { s.overlays.context_menu_position.set(std::nullopt); });
  shooter.shoot(
      "narrow-974: the window 974 px wide", [&] { app.window().resize(974, 820); },
      [&] { app.window().resize(1280, 820); });
  shooter.shoot(
      "amounts-hidden", [&] { s.prefs.hide_amounts.set(true); }, [&] { s.prefs.hide_amounts.set(false); });
  return shooter.shots;
}

// An account added by hand and tracked by dated snapshots, so it has no transactions.
void add_snapshot_account(data::SqliteRepository& repo) {
  auto conn = repo.connection();
  if (!conn.ok()) return;
  core::Account house;
  house.id = core::AccountId("house");
  house.institution = "Manual";
  house.account_type = core::AccountType::Brokerage;
  house.display_name = "House fund";
  house.color = "teal";
  house.tracking = core::Tracking::Snapshot;
  house.created_at = std::chrono::sys_days(std::chrono::year{2025} / 12 / 1);
  (void)data::repo::insert_account(repo, **conn, house);
}

}  // namespace transactions_table_shots
}  // namespace

const StartWith kSnapshotAccount{"seeded M, an account tracked by snapshots",
                                 transactions_table_shots::add_snapshot_account};

QImage transactions_table_shot(QSize size, const std::string& theme) {
  using namespace transactions_table_shots;
  return real_window_states(
      app::state::View::Transactions, size, theme, [&](testing::Running& app) { return take_shots(app); }, 7);
}

QImage transactions_toolbar_shot(QSize size, const std::string& theme) {
  using namespace transactions_table_shots;
  return real_window_states(
      app::state::View::Transactions, size, theme, [&](testing::Running& app) { return toolbar_shots(app); },
      7);
}

QImage transactions_page_shot(QSize size, const std::string& theme) {
  using namespace transactions_table_shots;
  return real_window_states(
      app::state::View::Transactions, size, theme, [&](testing::Running& app) { return page_shots(app); }, 9,
      kSnapshotAccount.edit_database);
}

}  // namespace vek::app::ui::gallery
