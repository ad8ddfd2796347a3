/*
 * Builds the transactions page as a title over one table, with the page state the table works on.
 * transactions_page creates that state and its rules in the root view's scope and stores it on the
 * root; only then does it build the table, which is given the stored state. transactions_table
 * fills one config with columns, cells, keys and grouping and hands it to the generic table view.
 */
#include "app/ui/views/transactions/transactions_page_view.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/components/table/row_keys.h"
#include "app/logic/theme/text_styles.h"
#include "app/logic/ui_context/ui_context.h"
#include "app/logic/views/accounts/account_names.h"
#include "app/logic/views/transactions/columns.h"
#include "app/ui/components/table/table_view.h"
#include "app/ui/toolkit/bindings.h"
#include "app/ui/toolkit/text_label.h"
#include "app/ui/views/transactions/cells_view.h"

namespace vek::app::transactions {

namespace {
namespace transactions_page_view_detail {

namespace toolkit = ui::toolkit;
namespace table = components::table;
namespace tv = ui::components::table;
using theme::Length;
using theme::StyleRecord;

StyleRecord fill_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.height = Length::percent(100);
  s.flex_grow = 1;
  // Zero minimums let the page shrink below the size of its content.
  s.min_width = Length::px(0);
  s.min_height = Length::px(0);
  return s;
}

StyleRecord page_style() {
  StyleRecord s = fill_style();
  s.padding = theme::Edges{24, 24, 24, 24};
  s.row_gap = 16;
  return s;
}

// Rows of one account under one header: its short name and its colour key.
std::pair<std::string, table::GroupInfo> account_group(const TransactionRow& row,
                                                       const std::vector<core::Account>& accounts) {
  table::GroupInfo info;
  info.label = accounts::short_account_name(row.account_label);
  // An account with no colour key leaves the dot at its default.
  if (auto key = account_color_key(row.account_id, accounts))
    info.dot = {table::GroupDot::Kind::ColorKey, *key};
  // The id is the group key, so two accounts with the same short name stay apart.
  return {row.account_id, std::move(info)};
}

}  // namespace transactions_page_view_detail
}  // namespace

TransactionsPageView::TransactionsPageView() : ui::toolkit::View(ui::toolkit::Axis::Column) {
  setObjectName(QStringLiteral("transactions-page"));
}

ui::toolkit::View* transactions_table(const TransactionsPageState& page, const state::AppState& s) {
  using namespace transactions_page_view_detail;
  // Shared, so the cells are made from the same columns the table gets.
  auto columns = std::make_shared<const TransactionColumns>(transaction_columns());
  tv::TableViewConfig<TransactionRow> config;
  config.cells = transaction_cells(*columns, s);
  config.table.columns = columns;
  config.table.default_sort = {0, table::SortDirection::Descending};
  config.table.active_nav = s.nav.list_navigator;
  config.table.current_view = s.nav.current_view;
  config.table.nav_view = state::View::Transactions;
  config.table.row_key = [](const TransactionRow& r) { return r.id; };
  // The key says which row it is, the fingerprint whether its content changed: a new price_text
  // under the same id gives the hash a different input, while a change outside these six texts
  // does not.
  config.table.row_fingerprint = [](const TransactionRow& r) {
    return table::hash_texts(
        {r.amount_text, r.price_text, r.quantity_text, r.account_label, r.kind_label, r.symbol});
  };
  // Groups show while flat is false; get() is a tracked read, so the table can follow the flag.
  config.table.grouping_on = [flat = page.flat] { return !flat.get(); };
  config.table.display.group_key = [accounts = s.portfolio.accounts](const TransactionRow& r) {
    // Untracked, so a change to the accounts alone does not run the grouping again; names and
    // colours are looked up when it next runs.
    return accounts.with_untracked(
        [&](const std::vector<core::Account>& list) { return account_group(r, list); });
  };
  config.table.row_height = 36;
  config.table.content_width = kTableMinWidth;
  return tv::table_view(std::move(config), table_state(page));
}

QWidget* transactions_page(const state::AppState& s) {
  using namespace transactions_page_view_detail;
  auto* root = new TransactionsPageView;
  toolkit::bind(root, page_style);
  root->scope().run([&] {
    TransactionsPageState page = make_page_state(s);
    const ui_context::UiContext* ctx = ui_context::current();
    // Without a current UI context the rules get a null scheduler.
    install_page_rules(page, s, ctx ? ctx->scheduler : nullptr);
    root->set_page_state(page);
  });
  auto* title = new toolkit::TextLabel(QStringLiteral("Transactions"));
  title->setObjectName(QStringLiteral("transactions-title"));
  toolkit::bind(title, theme::page_title_text_style);
  root->add(title);
  // Built in the root's scope, so what the table creates there ends with the page.
  root->add(root->scope().run([&] { return transactions_table(root->page_state(), s); }));
  return root;
}

}  // namespace vek::app::transactions
