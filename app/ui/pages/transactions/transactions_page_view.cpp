/*
 * Assembles the page around one set of signals: the filters, table and pager receive copies of the
 * page state that refer to the same signals, so a change made in one reaches the others. Rows come
 * from the loaded result in the application state, while the pager writes the requested offset and
 * page size back to the page's signals. The root view owns the scope in which the state, its rules
 * and the child views are made. The state must exist first, then its rules, then the views that
 * read it.
 */
#include "app/ui/pages/transactions/transactions_page_view.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/components/table/row_keys.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/transactions/columns.h"
#include "app/logic/pages/transactions/filters.h"
#include "app/logic/pages/transactions/row_menu.h"
#include "app/logic/pages/transactions/toolbar.h"
#include "app/logic/window/display/account_names.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/layout_switch_view.h"
#include "app/ui/kit/components/table/table_view.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/transactions/cells_view.h"
#include "app/ui/pages/transactions/empty_states_view.h"
#include "app/ui/pages/transactions/filters_view.h"
#include "app/ui/pages/transactions/pagination_view.h"
#include "app/ui/pages/transactions/summary_strip_view.h"
#include "app/ui/pages/transactions/toolbar_view.h"

namespace vek::app::ui::transactions {

namespace {
namespace toolkit = ui::toolkit;
namespace table = app::components::table;
namespace tv = ui::components::table;
using app::theme::Length;
using app::theme::StyleRecord;

// The zero minimums let the page become smaller than its content, so a long table doesn't force
// the page past the room it has.
StyleRecord fill_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  return s;
}

// Not shrinking keeps the title at full height when the window is short; the table has to give way
// instead.
StyleRecord title_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = app::theme::AlignItems::Center;
  s.padding = app::theme::Edges{20, 32, 10, 32};
  s.flex_shrink = 0;
  return s;
}

QWidget* title_row() {
  auto* row = toolkit::box(toolkit::Axis::Row, title_row_style);
  auto* title = toolkit::label("Transactions", app::theme::page_title_text_style);
  title->setObjectName(QStringLiteral("transactions-title"));
  row->add(title);
  row->add(toolkit::grow_spacer());
  return row;
}

// The export as the Export button and the application menu run it; it keeps no handle of
// the window alive and does nothing once the page is gone.
std::function<void()> export_action(const app::transactions::TransactionsPageState& page,
                                    const state::AppState& s) {
  // Takes the shared handles alone from the application state. The query and sort are captured by
  // copy too, so the action can run after both reference parameters have ended.
  app::transactions::ExportEnv env;
  env.shared = s.shared;
  return
      [env, query = page.query, sort = page.sort] { app::transactions::export_matching(env, query, sort); };
}

QWidget* toolbar(const app::transactions::TransactionsPageState& page, std::function<void()> action) {
  namespace c = ui::components;
  auto* row = toolkit::box(toolkit::Axis::Row, app::components::page_toolbar_style);
  row->setObjectName(QStringLiteral("transactions-toolbar"));
  // The order of the pushes is the order of the actions: layout switch, export, sort.
  std::vector<c::FilterAction> actions;
  actions.push_back(
      {[flat = page.flat](bool) -> QWidget* { return ui::components::view_mode_switch(flat); }, false});
  // The builder copies the action rather than moving it out, so it can make the button more than
  // once.
  actions.push_back({[action](bool) -> QWidget* { return export_button(action); }, false});
  actions.push_back({[sort = page.table_sort](bool) -> QWidget* { return sort_control(sort); }, false});
  // The filter definitions are passed as a function over a copy of the page state, so the bar can
  // ask for them after this call has returned.
  row->add(c::filter_bar(c::FilterItems{[page] { return filter_definitions(page); }}, std::move(actions)));
  return row;
}

// Rows of one account under one header: its short name and its colour key.
std::pair<std::string, table::GroupInfo> account_group(const app::transactions::TransactionRow& row,
                                                       const std::vector<core::Account>& accounts) {
  // The group's key is the account id and the name is just its label, so two accounts with the
  // same short name stay under separate headers. An account without a colour key keeps the default
  // dot.
  table::GroupInfo info;
  info.label = app::accounts::short_account_name(row.account_label);
  if (auto key = app::transactions::account_color_key(row.account_id, accounts))
    info.dot = {table::GroupDot::Kind::ColorKey, *key};
  return {row.account_id, std::move(info)};
}
}  // namespace

TransactionsPageView::TransactionsPageView() : ui::toolkit::View(ui::toolkit::Axis::Column) {
  setObjectName(QStringLiteral("transactions-page"));
}

ui::toolkit::View* transactions_table(const app::transactions::TransactionsPageState& page,
                                      const state::AppState& s) {
  // Shared and constant, because the table's configuration goes on using the columns after this
  // function returns.
  auto columns =
      std::make_shared<const app::transactions::TransactionColumns>(app::transactions::transaction_columns());
  tv::TableViewConfig<app::transactions::TransactionRow> config;
  config.cells = transaction_cells(*columns, s.portfolio, page.accounts);
  config.table.columns = columns;
  config.table.default_sort = {0, table::SortDirection::Descending};
  config.table.active_nav = s.nav.list_navigator;
  config.table.current_view = s.nav.current_view;
  config.table.nav_view = state::View::Transactions;
  config.table.row_key = [](const app::transactions::TransactionRow& r) { return r.id; };
  // A text added to a cell must be added here as well, or a change to it alone would leave the row
  // with its old measured widths.
  config.table.row_fingerprint = [](const app::transactions::TransactionRow& r) {
    // The name cell's texts too: the table keeps a row's measured widths while this holds.
    return table::hash_texts({r.amount_text, r.price_text, r.quantity_text, r.account_label, r.kind_label,
                              r.symbol, r.security_name, r.memo});
  };
  // The signal says flat and the table asks for grouping, hence the negation. The tracked read
  // lets the layout switch take effect without building the table again.
  config.table.grouping_on = [flat = page.flat] { return !flat.get(); };
  // Accounts are read untracked: each call sees the list as it stands, but a change to the list
  // doesn't by itself call this again.
  config.table.display.group_key = [accounts = page.accounts](const app::transactions::TransactionRow& r) {
    return accounts.with_untracked(
        [&](const std::vector<core::Account>& list) { return account_group(r, list); });
  };
  // The page holds one page of the matches: a header counts all of its account's.
  config.table.display.group_count = [published = s.loaded.transactions_page](const std::string& account) {
    // With 120 matches in an account and 50 rows on the page, the header says 120. No loaded
    // result, or an account missing from the counts, gives no number, which differs from a count
    // of zero.
    return published.with_untracked([&](const std::optional<state::TransactionsPageResult>& r) {
      std::optional<uint64_t> n;
      if (r)
        if (auto it = r->account_counts.find(account); it != r->account_counts.end()) n = it->second;
      return n;
    });
  };
  config.table.row_height = 36;
  config.table.content_width = app::transactions::least_row_width(*columns);
  config.table.double_click_activates = true;
  // "/" puts the keys in the search field, as on the other pages with one.
  config.table.focus_filter = table::share_handler<void()>(
      [request = page.search_focus_request] { request.update([](uint64_t& n) { ++n; }); });
  // One handler behind a shared pointer serves every empty state built later; it holds its own
  // copy of the page state.
  auto clear =
      std::make_shared<const std::function<void()>>([page] { app::transactions::clear_filters(page); });
  // The import command is read when the empty state is built: start-up may install it later.
  config.empty_view = [page, clear, shared = std::weak_ptr<state::SharedHandles>(s.shared),
                       loading = s.loaded.transactions_loading] {
    // The weak pointer keeps this builder from holding the shared handles alive. Once they are
    // gone the empty state gets no import action and linking counts as not configured.
    const auto handles = shared.lock();
    app::components::Action import_file =
        handles ? handles->callbacks.statement_file.import_statement : nullptr;
    return empty_state_slot(clear, import_file, page.unfiltered, loading, page.single_snapshot_account,
                            handles && handles->brokerage_linking_configured);
  };
  auto clipboard = std::make_shared<ui::platform::SystemClipboard>();
  // The menu opens long after this function has returned, so the page and application state are
  // captured by copy. The clipboard is made once and shared by the menus of all rows.
  config.on_context_menu = [page, s, clipboard](const app::transactions::TransactionRow& row, QPoint at) {
    app::transactions::row_context_menu(page, s, row, state::WindowPoint{double(at.x()), double(at.y())},
                                        clipboard);
  };
  return tv::table_view(std::move(config), app::transactions::table_state(page));
}

QWidget* transactions_page(const state::AppState& s) {
  auto* root = new TransactionsPageView;
  toolkit::bind(root, fill_style);
  // What is made inside belongs to the root's scope, so the page's state and bindings are tied to
  // the page's view and not to the caller.
  root->scope().run([&] {
    app::transactions::TransactionsPageState page = app::transactions::make_page_state(s);
    const ui_context::UiContext* ctx = ui_context::current();
    // Building without a current UI context is allowed; the rules then receive a null scheduler.
    app::transactions::install_page_rules(page, s, ctx ? ctx->scheduler : nullptr);
    // Copied, not moved, as the views below still need the state.
    root->set_page_state(page);
    // The application menu's export runs this page's until the next build replaces it.
    std::function<void()> action = export_action(page, s);
    // The menu gets a copy of the action. This must come before the toolbar, which takes the
    // original by move and leaves it unusable here.
    s.shared->callbacks.pages.export_transactions_csv = std::make_shared<const std::function<void()>>(action);
    root->add(title_row());
    root->add(toolbar(page, std::move(action)));
    root->add(summary_strip_host(page.summary));
    root->add(transactions_table(page, s));
    // The pager reads the result and loading flag of the application state, but the offset and
    // size it changes are the page's own.
    root->add(pagination_bar(s.loaded.transactions_page, s.loaded.transactions_loading, page.page_offset,
                             page.page_size));
  });
  return root;
}

}  // namespace vek::app::ui::transactions
