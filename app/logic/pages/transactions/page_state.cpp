/*
 * Holds the transactions page's signals and the rules that turn edits, sorting, paging and changed
 * data into loads. make_page_state must run before install_page_rules, whose effects work on its
 * signals. Filter signals pass through build_query into page.query; a scheduling effect waits for
 * quiet, and load_page hands the request to the job service. The answer arrives in
 * loaded.transactions_page and is copied into the rows and the summary. A generation number goes
 * with each load, so an outdated job can tell that it is. Rules compare with an untracked read
 * before writing, so they do not wake on their own output.
 */
#include "app/logic/pages/transactions/page_state.h"

#include <algorithm>
#include <utility>

#include "app/logic/pages/transactions/filters.h"
#include "app/logic/pages/transactions/text_utils.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/tags/tag_state.h"
#include "core/unicode.h"

namespace vek::app::transactions {

namespace {
namespace table = components::table;

// Makes a blank text the same as no text: a search of spaces alone leaves the page unfiltered and
// the query unchanged.
std::optional<std::string> trimmed_or_none(std::string_view text) {
  const std::string_view t = core::unicode::trim(text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// The table is indexed by a column's position in transaction_columns: 5 is Qty and gives
// S::Quantity. An index past the end falls back to the date instead of reading outside the array.
data::repo::TransactionSort listing_sort(size_t column) {
  using S = data::repo::TransactionSort;
  static constexpr S kSorts[kColumnCount] = {S::Date, S::Account,  S::Kind,  S::Symbol,
                                             S::Name, S::Quantity, S::Price, S::Amount};
  return column < kColumnCount ? kSorts[column] : S::Date;
}

// What the scheduling rule saw on its previous run.
struct Seen {
  TransactionQuery query;
  PageSort sort;
};
}  // namespace

// exclude_sweeps is not looked at, because hiding sweeps is the default and must not make an
// untouched page look filtered. The tag list is tested for presence, not content: an empty one is
// still a filter.
bool is_unfiltered(const TransactionQuery& q) {
  return q.account_ids.empty() && q.kinds.empty() && !q.search && !q.tag_security_ids && !q.min_amount &&
         !q.max_amount && !q.min_quantity && !q.max_quantity && !q.from && !q.to;
}

// Unlike is_unfiltered, this also compares exclude_sweeps. A field added to the query belongs here
// as well; otherwise a change to that field alone would not reach page.query and nothing would
// load. The order of the account ids counts.
bool query_eq(const TransactionQuery& a, const TransactionQuery& b) {
  return a.account_ids == b.account_ids && a.kinds == b.kinds && a.search == b.search &&
         a.tag_security_ids == b.tag_security_ids && a.min_amount == b.min_amount &&
         a.max_amount == b.max_amount && a.min_quantity == b.min_quantity &&
         a.max_quantity == b.max_quantity && a.from == b.from && a.to == b.to &&
         a.exclude_sweeps == b.exclude_sweeps;
}

// No sort gives the default PageSort, and an index past the last column becomes 0, the date, in
// line with the fallback of listing_sort.
PageSort page_sort_of(const std::optional<components::table::TableSort>& sort) {
  if (!sort) return {};
  return {sort->descending, sort->column < kColumnCount ? sort->column : 0};
}

data::repo::TransactionQuery listing_query(const TransactionsPageRequest& request) {
  const TransactionQuery& q = request.query;
  data::repo::TransactionQuery out;
  core::TransactionFilter& f = out.filter;
  for (const std::string& id : q.account_ids) f.account_ids.emplace_back(id);
  f.kinds = q.kinds;
  f.search = q.search;
  if (q.tag_security_ids) {
    // Creates the list before anything is added, so tag words that match no security stay a filter
    // with nothing in it. Left unset, it would mean no filter, and the listing would show
    // everything.
    f.security_ids.emplace();
    for (const std::string& id : *q.tag_security_ids) f.security_ids->emplace_back(id);
  }
  f.amount_min = q.min_amount;
  f.amount_max = q.max_amount;
  f.quantity_min = q.min_quantity;
  f.quantity_max = q.max_quantity;
  f.date_from = q.from;
  f.date_to = q.to;
  f.hide_sweeps = q.exclude_sweeps;
  out.offset = request.page_offset;
  out.limit = request.page_size;
  out.sort = listing_sort(request.sort.column);
  out.sort_desc = request.sort.descending;
  return out;
}

TransactionsSummary summary_of(const std::optional<state::TransactionsPageResult>& result) {
  return result ? result->totals : TransactionsSummary{};
}

TransactionsPageState make_page_state(const state::AppState& s) {
  using reactive::create_signal;
  TransactionsPageState p;
  p.account_ids = create_signal(std::vector<std::string>{});
  p.kind_codes = create_signal(std::vector<std::string>{});
  p.kinds = create_signal(std::set<core::TransactionKind>{});
  p.range_key = create_signal(std::string("all"));
  p.range = create_signal(core::TimeRange{core::TimeRange::Kind::All, {}, {}});
  p.custom_from_text = create_signal(std::string());
  p.custom_to_text = create_signal(std::string());
  p.search_text = create_signal(std::string());
  p.search_focus_request = create_signal(uint64_t{0});
  p.min_amount_text = create_signal(std::string());
  p.max_amount_text = create_signal(std::string());
  p.min_quantity_text = create_signal(std::string());
  p.max_quantity_text = create_signal(std::string());
  p.hide_sweeps = create_signal(size_t{1});
  // Untracked, so that a caller creating the page inside an effect does not come to depend on the
  // account lists.
  p.accounts = create_signal(reactive::untrack([&] { return page_accounts(s.portfolio, s.flows); }));

  const auto published = s.loaded.transactions_page.get_untracked();
  // A page published earlier fills the table at once; stale starts as true below, so a fresh load
  // still follows when the view is shown.
  p.rows = create_signal(
      components::table::share_list(published ? published->rows : std::vector<TransactionRow>{}));
  // Column 0 descending, which is the newest date first.
  p.table_sort =
      create_signal(std::optional<components::table::TableSort>(components::table::TableSort{0, true}));
  p.refresh = reactive::create_trigger();
  p.flat = create_signal(false);
  p.selected = create_signal(components::table::Selection{});
  p.visible_rows = create_signal(components::table::ShownRows<TransactionRow>(
      components::table::share_list(std::vector<TransactionRow>{})));

  // Reads the filter signals, so they must be created above this line. The query, its unfiltered
  // flag and the sort start in agreement with them, which normally leaves the rules nothing to
  // write on their first run.
  const TransactionQuery initial = reactive::untrack([&] { return build_query(p, s.subject); });
  p.unfiltered = create_signal(is_unfiltered(initial));
  p.query = create_signal(initial);
  p.sort = create_signal(page_sort_of(p.table_sort.get_untracked()));
  p.single_snapshot_account = create_signal(false);
  p.summary = create_signal(summary_of(published));

  p.page_offset = create_signal(uint64_t{0});
  p.page_size = create_signal(kDefaultPageSize);
  p.generation = create_signal(uint64_t{0});
  p.debounce_generation = create_signal(uint64_t{0});
  p.stale = create_signal(true);
  // An atomic behind a shared pointer and not a signal: a running job can hold it and compare its
  // own number even after the page is gone.
  p.latest_generation = std::make_shared<std::atomic<uint64_t>>(0);
  return p;
}

// The table works on the page's own signals, so a click on a heading changes page.table_sort and
// through it the query's sort.
components::table::TableState<TransactionRow> table_state(const TransactionsPageState& page) {
  return {page.rows, page.table_sort, page.refresh, page.selected, page.visible_rows};
}

// The get() calls are tracked reads: inside the query rule they make the query depend on each
// filter signal read here. Time comes in as a parameter, so the same inputs give the same query.
TransactionQuery build_query(const TransactionsPageState& page, const TagData& tags, core::Instant now) {
  TransactionQuery q;
  const core::TimeRange range = page.range.get();
  if (range.kind == core::TimeRange::Kind::Custom) {
    q.from = range.from;
    q.to = range.to;
  } else if (const auto start = core::time_range::start_time(range, now)) {
    // A preset gives a first day and no last one. The time of day is dropped: a start at 15:30 UTC
    // on the 10th becomes the 10th.
    q.from = core::utc_date(core::Instant(std::chrono::seconds(static_cast<int64_t>(*start))));
  }

  const window::TagFilterQuery words = window::parse_tag_filter_query(page.search_text.get());
  if (!words.tags.empty()) {
    // Set even when nothing matches or no tags are loaded, because an empty list means that no
    // security qualifies, while none would mean that tags do not matter.
    std::vector<std::string> ids;
    if (tags.symbol_tags) {
      for (const auto& [security, tag_ids] : *tags.symbol_tags) {
        if (tags::matches_tag_terms(security, words.tags, tags.symbol_tags, tags.tag_colors))
          ids.push_back(security.str());
      }
    }
    // The map has no order of its own; a sorted list compares equal from map to map.
    std::sort(ids.begin(), ids.end());
    q.tag_security_ids = std::move(ids);
  }
  // What is left of the search after the tag words are taken out.
  q.search = trimmed_or_none(words.text);

  const std::set<core::TransactionKind> kinds = page.kinds.get();
  q.kinds.assign(kinds.begin(), kinds.end());
  q.account_ids = page.account_ids.get();

  q.min_amount = parse_bound(page.min_amount_text.get());
  q.max_amount = parse_bound(page.max_amount_text.get());
  q.min_quantity = parse_bound(page.min_quantity_text.get());
  q.max_quantity = parse_bound(page.max_quantity_text.get());
  q.exclude_sweeps = page.hide_sweeps.get() != 0;
  return q;
}

// The tag signals are tracked too, so retagging a security rebuilds the query. The clock is not a
// signal: a preset's start is worked out anew when something read here changes.
TransactionQuery build_query(const TransactionsPageState& page, const state::SubjectState& subject) {
  return build_query(page, TagData{subject.symbol_tags.get(), subject.tag_colors.get()}, core::now_utc());
}

// Fills the fields a list row carries, enough for names, colours and the snapshot test; the other
// fields of an account keep their defaults.
std::vector<core::Account> accounts_of_rows(const std::vector<state::AccountListRow>& rows) {
  std::vector<core::Account> out;
  out.reserve(rows.size());
  for (const state::AccountListRow& r : rows) {
    core::Account a;
    a.id = core::AccountId(r.id);
    a.account_type = core::AccountType::custom(r.type_label);
    a.institution = r.institution;
    a.nickname = r.nickname;
    a.display_name = r.display_name;
    a.color = r.color;
    // The row's flag is true for a snapshot account.
    a.tracking = r.tracking ? core::Tracking::Snapshot : core::Tracking::Ledger;
    a.linked_via = r.linked_via;
    out.push_back(std::move(a));
  }
  return out;
}

// The loaded accounts win whenever there are some. The list rows are read only when there are
// none, so an effect calling this depends on them just in that case, while it notices loaded
// accounts arriving either way.
std::vector<core::Account> page_accounts(const state::PortfolioState& portfolio,
                                         const state::FlowState& flows) {
  std::vector<core::Account> loaded = portfolio.accounts.get();
  if (!loaded.empty()) return loaded;
  return flows.account_list_rows.with(accounts_of_rows);
}

// Two chosen snapshot accounts give false, as does an id missing from the list; an empty table
// then shows the no-match panel.
bool single_snapshot_account(const std::vector<std::string>& account_ids,
                             const std::vector<core::Account>& accounts) {
  if (account_ids.size() != 1) return false;
  for (const core::Account& a : accounts) {
    if (a.id.str() == account_ids.front()) return a.tracking == core::Tracking::Snapshot;
  }
  return false;
}

// Needs both dates. While one is blank or unreadable the result is none, and the rule that calls
// this leaves the range in force as it was.
std::optional<core::TimeRange> custom_range(std::string_view from_text, std::string_view to_text) {
  auto from = core::parse_date(core::unicode::trim(from_text));
  auto to = core::parse_date(core::unicode::trim(to_text));
  if (!from || !to) return std::nullopt;
  return core::TimeRange{core::TimeRange::Kind::Custom, *from, *to};
}

// A blank field is not refused, although custom_range gives nothing for it, so a half-filled pair
// shows no complaint. When both texts are wrong, From is reported first.
std::optional<std::string> custom_range_refusal(std::string_view from_text, std::string_view to_text) {
  const auto refused = [](std::string_view text) {
    const std::string_view trimmed = core::unicode::trim(text);
    return !trimmed.empty() && !core::parse_date(trimmed);
  };
  if (refused(from_text)) return std::string("From: no such date, type YYYY-MM-DD");
  if (refused(to_text)) return std::string("To: no such date, type YYYY-MM-DD");
  return std::nullopt;
}

// Without a service it returns before touching any signal, so the loading flag is not left on with
// no job to answer it. The reads are untracked, which keeps an effect that calls this from
// depending on the query, the sort or the paging.
void load_page(const TransactionsPageState& page, const state::LoadedState& loaded,
               const state::SharedHandles& shared) {
  const auto& service = shared.callbacks.jobs.transactions.load_transactions_page;
  if (!service || !*service) return;
  // try_get gives none once the signal is gone, which can happen when a timer fires late.
  const auto next = page.generation.try_get();
  if (!next) return;  // the page is gone
  const uint64_t g = *next + 1;
  page.generation.set(g);
  loaded.transactions_loading.set(true);
  // Cleared only if set, so the rule that watches stale is not woken for nothing.
  if (page.stale.get_untracked()) page.stale.set(false);
  TransactionsPageRequest request{page.query.get_untracked(), page.sort.get_untracked(),
                                  page.page_offset.get_untracked(), page.page_size.get_untracked()};
  // Recorded before the job starts, so an older job still running sees it is outdated.
  page.latest_generation->store(g);
  (*service)(listing_query(request), page.latest_generation, g);
}

// A hidden page does no work: it is marked stale, and the rule on the current view loads it when
// it is shown again. Several changes while hidden thus cost one load.
void load_if_visible(const TransactionsPageState& page, const state::NavigationState& nav,
                     const state::LoadedState& loaded, const state::SharedHandles& shared) {
  if (nav.current_view.get_untracked() == state::View::Transactions) {
    load_page(page, loaded, shared);
  } else if (page.stale.is_alive() && !page.stale.get_untracked()) {
    page.stale.set(true);
  }
}

// Without a scheduler the filter, sort and stale rules still keep their signals right but start no
// load; a change of the stored transactions loads directly and needs no timer.
void install_page_rules(const TransactionsPageState& page, const state::AppState& s,
                        std::shared_ptr<animation::Scheduler> scheduler) {
  using reactive::create_effect;
  using reactive::untrack;

  // The query, written only when it changes: an equivalent edit loads nothing.
  create_effect([page, s] {
    TransactionQuery next = build_query(page, s.subject);
    if (!query_eq(next, page.query.get_untracked())) page.query.set(std::move(next));
  });

  create_effect([page] {
    const bool next = page.query.with([](const TransactionQuery& q) { return is_unfiltered(q); });
    if (next != page.unfiltered.get_untracked()) page.unfiltered.set(next);
  });

  // The window fills its account list, not always its loaded accounts.
  create_effect([page, s] {
    std::vector<core::Account> next = page_accounts(s.portfolio, s.flows);
    if (next != page.accounts.get_untracked()) page.accounts.set(std::move(next));
  });

  create_effect([page, accounts = page.accounts] {
    const bool next = accounts.with([&](const std::vector<core::Account>& list) {
      // A tracked read inside with(), so the rule runs again when either the account list or the
      // choice changes.
      return single_snapshot_account(page.account_ids.get(), list);
    });
    if (next != page.single_snapshot_account.get_untracked()) page.single_snapshot_account.set(next);
  });

  create_effect([page] {
    const PageSort next = page_sort_of(page.table_sort.get());
    if (next != page.sort.get_untracked()) page.sort.set(next);
  });

  // The range key decides: a preset key however it was set (the menu, the chip's clear, a
  // saved view) puts its range in force, so no range applies without its chip.
  create_effect([page] {
    const std::string key = page.range_key.get();
    // Untracked, so the rule hangs on the key alone. For "custom" it does nothing and the next
    // rule takes over.
    if (key != kCustomRangeKey) reactive::untrack([&] { select_range_preset(page, key); });
  });

  // A custom range applies once both typed dates read as dates.
  create_effect([page] {
    // Leaves before the date texts are read, so typing in them wakes this rule only while the
    // custom range is chosen.
    if (page.range_key.get() != "custom") return;
    const auto range = custom_range(page.custom_from_text.get(), page.custom_to_text.get());
    if (range && !(*range == page.range.get_untracked())) page.range.set(*range);
  });

  // Load scheduling. A changed filter or sort off the first page goes back to the first page
  // on the next tick (which runs this again); anything else loads after a quiet spell.
  auto seen = std::make_shared<std::optional<Seen>>();
  // Example: at offset 100 a new search counts as changed, is remembered in seen and schedules
  // offset 0. That write runs the effect again; the query now equals the remembered one and the
  // offset is 0, so the run goes on to the delayed load. The first page is asked for once, and the
  // old offset is not used with the new filter.
  create_effect([page, s, scheduler, seen] {
    TransactionQuery query = page.query.get();
    const PageSort sort = page.sort.get();
    const uint64_t offset = page.page_offset.get();
    // A new page size loads again but does not count as a changed filter, so it leaves the offset
    // alone.
    page.page_size.track();
    // False on the first run, when nothing has been seen yet, so a starting offset is kept.
    const bool changed = *seen && (!query_eq(query, (*seen)->query) || !(sort == (*seen)->sort));
    *seen = Seen{std::move(query), sort};
    if (!scheduler) return;
    if (changed && offset != 0) {
      // Put off to the next tick because this effect itself reads the offset. The callback checks
      // the signal again, since the page may be gone or already back at the start by then.
      scheduler->schedule_once(std::chrono::milliseconds(0), [offset = page.page_offset] {
        if (offset.is_alive() && offset.get_untracked() != 0) offset.set(0);
      });
      return;
    }
    // Timers are not cancelled but outnumbered: three quick edits start timers 5, 6 and 7, and
    // only 7 still matches when it fires. The number is read untracked, so writing it does not run
    // this effect again.
    const uint64_t g = page.debounce_generation.get_untracked() + 1;
    page.debounce_generation.set(g);
    scheduler->schedule_once(kLoadDebounce, [page, s, g] {
      // Covers a closed page as well: try_get then gives none, which never equals g.
      if (page.debounce_generation.try_get() != g) return;
      untrack([&] { load_if_visible(page, s.nav, s.loaded, *s.shared); });
    });
  });

  // Shown while stale: load on the next tick.
  create_effect([page, s, scheduler] {
    const bool current = s.nav.current_view.get() == state::View::Transactions;
    if (!current || !page.stale.get() || !scheduler) return;
    scheduler->schedule_once(std::chrono::milliseconds(0), [page, s] {
      // Asked again on the tick, because a delayed load may have cleared the flag meanwhile, or
      // the user may have left the view.
      if (!page.stale.is_alive() || !page.stale.get_untracked()) return;
      if (s.nav.current_view.get_untracked() != state::View::Transactions) return;
      untrack([&] { load_page(page, s.loaded, *s.shared); });
    });
  });

  // Stored transactions changed: the window replaced its list.
  auto first = std::make_shared<bool>(true);
  create_effect([page, s, first] {
    s.portfolio.transaction_rows.track();
    // The first run only registers the dependency on the stored rows; without this, opening the
    // page would load here in addition to the scheduled load.
    if (*first) {
      *first = false;
      return;
    }
    // Loads without the quiet spell and keeps filter, sort and offset, so the reader stays on the
    // same page of the list.
    untrack([&] { load_if_visible(page, s.nav, s.loaded, *s.shared); });
  });

  // Each published result replaces the rows without a comparison; no result gives an empty list.
  create_effect([page, published = s.loaded.transactions_page] {
    auto rows = published.with([](const std::optional<state::TransactionsPageResult>& r) {
      return components::table::share_list(r ? r->rows : std::vector<TransactionRow>{});
    });
    page.rows.set(std::move(rows));
  });

  // Kept apart from the rows, so new rows with the same totals do not write the summary.
  create_effect([page, published = s.loaded.transactions_page] {
    TransactionsSummary next = published.with(summary_of);
    if (!(next == page.summary.get_untracked())) page.summary.set(std::move(next));
  });
}

}  // namespace vek::app::transactions
