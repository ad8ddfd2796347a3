// The transactions table in the real window on the seeded M portfolio, one start for every
// state: grouped and flat on the first page, sorted by amount, dividends in several
// currencies, with no match, in a narrow window and with amounts hidden.
#include <QApplication>
#include <QTest>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/ui_context/ui_context.h"
#include "app/tests/vek_harness.h"
#include "app/ui/gallery/sheet.h"
#include "app/ui/main_window.h"
#include "app/ui/views/transactions/transactions_page_view.h"

namespace vek::app::ui::gallery {

namespace {
namespace transactions_table_shots {

using transactions::TransactionsPageState;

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

// After a change: its load, when it sent one, shown and settled.
void after_change(testing::Running& app, const TransactionsPageState& page, uint64_t before) {
  // A filter or sort change loads after the debounce; a layout change loads nothing.
  const bool reloads = app.wait_until([&] { return page.generation.get_untracked() > before; },
                                      std::chrono::milliseconds(400));
  settle(app, page, reloads ? std::optional<uint64_t>(before) : std::nullopt);
}

std::vector<Shot> take_shots(testing::Running& app) {
  std::vector<Shot> shots;
  const auto page = page_of(app);
  if (!page) return shots;
  settle(app, *page, 1);
  const app::state::AppState& s = app.state();
  auto shoot = [&](const char* caption, const std::function<void()>& change,
                   const std::function<void()>& undo) {
    uint64_t before = page->generation.get_untracked();
    if (change) change();
    after_change(app, *page, before);
    shots.push_back({QString::fromUtf8(caption), app.grab()});
    before = page->generation.get_untracked();
    if (undo) undo();
    after_change(app, *page, before);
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
  return shots;
}

}  // namespace transactions_table_shots
}  // namespace

QImage transactions_table_shot(QSize size, const std::string& theme) {
  using namespace transactions_table_shots;
  std::vector<Shot> shots;
  const QImage last = real_window(testing::Seed::M, app::state::View::Transactions, size, theme,
                                  [&](testing::Running& app) { shots = take_shots(app); });
  if (last.isNull() || shots.size() != 7) return {};
  return shot_grid(shots, size, theme == "Light Vek");
}

}  // namespace vek::app::ui::gallery
