// The sidebar's page entries (the shown page active, a hovered entry, a click waiting for the
// next turn with its entry already active, the tooltip open with the page's shortcut), and the
// brokerage sync pieces of the Sync section: no attempt, a third failure in a row, the
// reconnect notice, two accounts' transaction history, and all of them in a 360 px column.
#include <QApplication>
#include <QEnterEvent>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/settings/sync.h"
#include "app/logic/pages/sidebar/main_sidebar.h"
#include "app/logic/pages/sidebar/navigation.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/settings/sync_view.h"
#include "app/ui/pages/sidebar/main_sidebar_view.h"
#include "data/clock.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace sidebar_entries_parts {

using app::state::View;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// The entries of the page group in the sidebar's own column, over a window state of their own.
struct Entries {
  app::state::AppState s;
  toolkit::View* column = nullptr;
  toolkit::View* group = nullptr;
};

Entries entries(View shown, std::optional<View> pending = std::nullopt) {
  Entries e;
  e.s = app::state::AppState::create_empty();
  e.s.nav.current_view.set(shown);
  if (pending)
    e.s.nav.sidebar_selection.set(
        app::state::SidebarSelection{app::state::SidebarSelection::Kind::View, *pending, {}});
  app::sidebar::Context c = app::sidebar::context_of(e.s);
  e.column = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(e.column, [] {
    StyleRecord st = app::sidebar::sidebar_column_style();
    st.height = app::theme::Length::px(200);
    st.set_padding(0, 8);
    return st;
  });
  e.group = ui::sidebar::page_group(c);
  e.column->add(e.group);
  return e;
}

// The entry of a page inside the group: the wrapper's row, as the pointer would find it.
QWidget* entry_row(toolkit::View* group, size_t index) {
  const QList<QWidget*> wrappers = group->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  if (static_cast<qsizetype>(index) >= wrappers.size()) return nullptr;
  QWidget* wrapper = wrappers[static_cast<qsizetype>(index)];
  const QList<QWidget*> rows = wrapper->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  return rows.isEmpty() ? wrapper : rows.front();
}

void hover(QWidget* row) {
  if (!row) return;
  QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
  QApplication::sendEvent(row, &enter);
}

// The tooltip's label drawn open just under the entries, where the toolkit would place it.
toolkit::View* with_open_tooltip(QWidget* column, View page) {
  auto* col = new toolkit::View(toolkit::Axis::Column);
  StyleRecord st;
  st.row_gap = 4;
  st.align_items = app::theme::AlignItems::Start;
  col->set_layer(0, st);
  col->add(column);
  col->add(ui::components::page_tooltip_label(page));
  return col;
}

std::shared_ptr<const std::function<void()>> nothing() {
  return std::make_shared<const std::function<void()>>([] {});
}

struct SyncPieces {
  std::optional<app::settings::BrokerageSyncAttempt> attempt;
  std::optional<std::string> notice;
  std::optional<std::string> error;
  std::vector<app::settings::TransactionSyncRow> rows;
};

QWidget* sync_pieces(const SyncPieces& p, double width, double height = 300) {
  app::settings::SyncInputs in;
  in.attempt = reactive::create_signal(p.attempt);
  in.relink_notice = reactive::create_signal(p.notice);
  in.brokerage_error = reactive::create_signal(p.error);
  in.transaction_rows = reactive::create_signal(p.rows);
  in.resyncing = reactive::create_signal(false);
  in.reconnect = nothing();
  // Today is fixed, so the rows' colours do not move with the day the sheet is drawn.
  in.clock = std::make_shared<data::ManualClock>(std::chrono::sys_days(std::chrono::year(2026) / 3 / 10) +
                                                 std::chrono::hours(12));
  auto* column = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(column, [] {
    StyleRecord st;
    st.width = app::theme::Length::percent(100);
    return st;
  });
  column->add(ui::settings::relink_warning(in));
  column->add(ui::settings::attempt_sentence(in.attempt));
  column->add(ui::settings::error_line(in));
  column->add(ui::settings::transaction_history(in));
  return settings_column(column, width, height);
}

std::vector<app::settings::TransactionSyncRow> two_accounts() {
  return {
      {"Fidelity Brokerage ··4821", {}, std::string("2026-03-09"), std::string("2026-03-09")},
      {"Schwab Roth IRA ··0917", {"AAPL"}, std::string("2026-03-02"), std::nullopt},
  };
}

}  // namespace sidebar_entries_parts
}  // namespace

void sidebar_entries_sheet(toolkit::View& page) {
  using namespace sidebar_entries_parts;
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  {
    Entries e = entries(View::Holdings);
    row->add(captioned(QStringLiteral("active: Holdings shown"), e.column));
  }
  {
    Entries e = entries(View::Holdings);
    hover(entry_row(e.group, 1));
    row->add(captioned(QStringLiteral("hover: Allocation"), e.column));
  }
  {
    Entries e = entries(View::Holdings, View::Accounts);
    row->add(captioned(QStringLiteral("pending-navigation: Accounts clicked"), e.column));
  }
  {
    Entries e = entries(View::Holdings);
    hover(entry_row(e.group, 3));
    row->add(
        captioned(QStringLiteral("tooltip-open: Accounts"), with_open_tooltip(e.column, View::Accounts)));
  }
  page.add(row);
}

void sync_status_sheet(toolkit::View& page) {
  using namespace sidebar_entries_parts;
  const std::string at = "2026-03-10T08:15:00Z";
  auto* row = flow(24, 24, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("none"), sync_pieces({}, 560)));
  SyncPieces failed;
  failed.attempt =
      app::settings::BrokerageSyncAttempt{at, true, std::string("The broker did not answer in time."), 3};
  failed.error = "The broker did not answer in time.";
  row->add(captioned(QStringLiteral("failed-streak-3"), sync_pieces(failed, 560)));
  SyncPieces notice;
  notice.attempt = app::settings::BrokerageSyncAttempt{at, false, std::string("Connection disabled."), 1};
  notice.notice =
      "Your Fidelity connection is disabled \u2014 reconnect it to resume syncing. Reconnecting repairs the "
      "link "
      "in place.";
  row->add(captioned(QStringLiteral("reconnect-notice"), sync_pieces(notice, 560)));
  SyncPieces history;
  history.attempt = app::settings::BrokerageSyncAttempt{at, true, std::nullopt, 0};
  history.rows = two_accounts();
  row->add(captioned(QStringLiteral("history-two-rows"), sync_pieces(history, 560)));
  SyncPieces all = failed;
  all.notice = notice.notice;
  all.rows = two_accounts();
  row->add(captioned(QStringLiteral("narrow-360"), sync_pieces(all, 360, 640)));
  page.add(row);
}

}  // namespace vek::app::ui::gallery
