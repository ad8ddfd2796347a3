#pragma once
// The transactions page's spine: the state its filters, table and pager share, the filter
// record built from the inputs, and the rules that decide when a page of rows is asked for.
// Loads go through the window's page loader on the background runtime, debounced, each with
// a generation from the page's counter; answers come back through the mailbox into
// `transactions_page`, which the page follows.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/components/table/table.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/loaded_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/portfolio_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "app/logic/window/state/subject_state.h"
#include "core/chart/time_range.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/records.h"
#include "data/repo/transaction_listing.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::transactions {

using state::TransactionRow;
using TransactionsSummary = state::TransactionTotals;

// The listing's filter as the page derives it; compared field by field.
struct TransactionQuery {
  std::vector<std::string> account_ids;
  std::vector<core::TransactionKind> kinds;  // ascending in the kind order
  std::optional<std::string> search;
  std::optional<std::vector<std::string>> tag_security_ids;  // present only with tag words
  std::optional<core::Decimal> min_amount;
  std::optional<core::Decimal> max_amount;
  std::optional<core::Decimal> min_quantity;
  std::optional<core::Decimal> max_quantity;
  std::optional<core::Date> from;
  std::optional<core::Date> to;
  bool exclude_sweeps = false;
};

// Nothing filtered: no list, text, tag, bound or date. Sweeps count either way: hidden is the
// page's resting state, the one clearing the filters returns to.
bool is_unfiltered(const TransactionQuery& query);
bool query_eq(const TransactionQuery& a, const TransactionQuery& b);

// The column order of the table: 0 Date, 1 Account, 2 Type, 3 Symbol, 4 Name, 5 Qty, 6 Price,
// 7 Amount.
inline constexpr size_t kColumnCount = 8;

struct PageSort {
  bool descending = true;
  size_t column = 0;
  friend bool operator==(const PageSort&, const PageSort&) = default;
};

// The header's sort as the database takes it: none is Date descending, a column past the
// last is Date in the same direction.
PageSort page_sort_of(const std::optional<components::table::TableSort>& sort);

struct TransactionsPageRequest {
  TransactionQuery query;
  PageSort sort;
  uint64_t page_offset = 0;
  uint64_t page_size = 250;
};

// The repository's listing query of a request.
data::repo::TransactionQuery listing_query(const TransactionsPageRequest& request);

TransactionsSummary summary_of(const std::optional<state::TransactionsPageResult>& result);

inline constexpr uint64_t kDefaultPageSize = 250;
inline constexpr std::chrono::milliseconds kLoadDebounce{120};

// Made once when the page is built, in the page's scope; gone with it.
struct TransactionsPageState {
  // Filter inputs.
  reactive::Signal<std::vector<std::string>> account_ids;   // empty: every account
  reactive::Signal<std::vector<std::string>> kind_codes;    // the Kind filter's chosen codes
  reactive::Signal<std::set<core::TransactionKind>> kinds;  // empty: every kind
  reactive::Signal<std::string> range_key;                  // a preset's id, or "custom"
  reactive::Signal<core::TimeRange> range;
  reactive::Signal<std::string> custom_from_text;
  reactive::Signal<std::string> custom_to_text;
  reactive::Signal<std::string> search_text;
  reactive::Signal<uint64_t> search_focus_request;  // raised to put the keys in the search field
  reactive::Signal<std::string> min_amount_text;
  reactive::Signal<std::string> max_amount_text;
  reactive::Signal<std::string> min_quantity_text;
  reactive::Signal<std::string> max_quantity_text;
  reactive::Signal<size_t> hide_sweeps;  // 0 shown; anything else leaves sweeps out

  // The window's accounts as the page reads them (filters, dots, group headers, the snapshot
  // test): the loaded accounts, else those of the window's account list.
  reactive::Signal<std::vector<core::Account>> accounts;

  // The table's signals: the page's rows, the header's sort, the grouped or flat layout,
  // the selection and the rows in the order shown.
  reactive::Signal<components::table::SharedList<TransactionRow>> rows;
  reactive::Signal<std::optional<components::table::TableSort>> table_sort;
  reactive::Trigger refresh;
  reactive::Signal<bool> flat;
  reactive::Signal<components::table::Selection> selected;
  reactive::Signal<components::table::ShownRows<TransactionRow>> visible_rows;

  // Derived, each written only when its value changes.
  reactive::Signal<TransactionQuery> query;
  reactive::Signal<PageSort> sort;
  reactive::Signal<bool> unfiltered;
  reactive::Signal<bool> single_snapshot_account;
  reactive::Signal<TransactionsSummary> summary;

  // Paging and loading.
  reactive::Signal<uint64_t> page_offset;  // matching rows before the page: a multiple of page_size
  reactive::Signal<uint64_t> page_size;
  reactive::Signal<uint64_t> generation;           // loads sent
  reactive::Signal<uint64_t> debounce_generation;  // debounced loads scheduled
  reactive::Signal<bool> stale;                    // the next visible moment must load

  // The newest generation asked for, shared with the loading jobs, which drop an answer
  // once a newer one is asked for.
  std::shared_ptr<std::atomic<uint64_t>> latest_generation;
};

// Every input at its initial value; the derived signals as those inputs give them.
TransactionsPageState make_page_state(const state::AppState& s);

// The table's view of the page's signals.
components::table::TableState<TransactionRow> table_state(const TransactionsPageState& page);

// The tag data a query reads.
struct TagData {
  state::SymbolTagMap symbol_tags;
  state::TagColorMap tag_colors;
};

// The filter record of the inputs, read tracked; `now` places a preset range's start.
TransactionQuery build_query(const TransactionsPageState& page, const TagData& tags, core::Instant now);
// The same, reading the window's tag data (tracked) and the wall clock.
TransactionQuery build_query(const TransactionsPageState& page, const state::SubjectState& subject);

// The account list's rows as accounts: id, names, colour, tracking and the type's label.
std::vector<core::Account> accounts_of_rows(const std::vector<state::AccountListRow>& rows);
// The loaded accounts when there are any, else those of the account list (read tracked).
std::vector<core::Account> page_accounts(const state::PortfolioState& portfolio,
                                         const state::FlowState& flows);

// Exactly one id selected, and the account with that id is tracked by dated snapshots.
bool single_snapshot_account(const std::vector<std::string>& account_ids,
                             const std::vector<core::Account>& accounts);

// Both texts, trimmed, as "%Y-%m-%d" dates: Custom(from, to), even when the end comes first.
std::optional<core::TimeRange> custom_range(std::string_view from_text, std::string_view to_text);
// Why a typed custom date is no date ("From: no such date, type YYYY-MM-DD"), the From
// field's first; none while each field reads or is blank. The table keeps its last range.
std::optional<std::string> custom_range_refusal(std::string_view from_text, std::string_view to_text);

// Sends a load: nothing without the page loader; otherwise the next generation is asked for,
// the page marks itself loading and not stale, and the loader returns at once.
void load_page(const TransactionsPageState& page, const state::LoadedState& loaded,
               const state::SharedHandles& shared);
// Loads while the Transactions page is current; otherwise marks the page stale.
void load_if_visible(const TransactionsPageState& page, const state::NavigationState& nav,
                     const state::LoadedState& loaded, const state::SharedHandles& shared);

// Installs the page's rules in the current scope: the derived signals, the offset reset
// and the debounced loads on `scheduler`, the load when the page shows while stale, the
// reload when stored transactions change, and the rows and summary of each published result.
// Without a scheduler nothing is scheduled.
void install_page_rules(const TransactionsPageState& page, const state::AppState& s,
                        std::shared_ptr<animation::Scheduler> scheduler);

}  // namespace vek::app::transactions
