/*
 * Computes two lists away from the window's thread: the order of the activity rows and the
 * finished tag rows. In each case an effect copies its inputs out of the reactive state, hands
 * them to performance::submit_derivation, and the job returns a closure that sets the output
 * signal. Both effects do nothing while the overview is inactive, but they catch up differently:
 * the activity one remembers through a stale flag whether anything changed, while the tag one
 * gathers everything again and drops an equal answer.
 */
#include "app/logic/pages/overview_grid/list_derivations.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/renderer.h"
#include "core/records.h"

namespace vek::app::overview_grid {

namespace {
// Publishes the answer unless it equals the one held, so the list keeps its page.
template <class T>
void publish_changed(reactive::Signal<std::shared_ptr<const T>> out, std::shared_ptr<const T> next) {
  // The signal may have been disposed between the request and its answer, so this is checked
  // before it is read or set.
  if (!out.is_alive()) return;
  // Compares contents, not pointers, since each job makes a new object. A null held value counts
  // as different, so the first answer is published; next itself must not be null.
  const bool same =
      out.with_untracked([&](const std::shared_ptr<const T>& held) { return held && *held == *next; });
  if (!same) out.set(std::move(next));
}
}  // namespace

std::vector<ActivityEntry> activity_entries(std::span<const state::TransactionRow> rows) {
  std::vector<ActivityEntry> out;
  out.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const state::TransactionRow& r = rows[i];
    ActivityEntry e;
    e.index = static_cast<uint32_t>(i);
    // Days since 1970-01-01, so 1970-01-02 is 1; a plain integer keeps the later sort cheap.
    e.day = static_cast<int32_t>(std::chrono::sys_days(r.trade_date).time_since_epoch().count());
    // Reads the first character, so activity_type_code must return non-empty text.
    e.code = activity_type_code(r.kind).front();
    e.sweep = core::sweep::is_sweep_transaction(r.kind, r.subtype);
    out.push_back(e);
  }
  return out;
}

// Takes the entries by value because it filters and sorts them in place. Days 10, 12, 10 and 12
// with the second a sweep give the places 3, 0, 2.
std::vector<uint32_t> activity_order(std::vector<ActivityEntry> entries, std::span<const std::string> types) {
  std::erase_if(entries, [&](const ActivityEntry& e) {
    if (e.sweep) return true;
    if (types.empty()) return false;
    // Only one-character types can match; a list holding nothing but longer or empty strings
    // therefore drops every row, unlike an empty list, which lets all codes through.
    return std::none_of(types.begin(), types.end(),
                        [&](const std::string& t) { return t.size() == 1 && t.front() == e.code; });
  });
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ActivityEntry& a, const ActivityEntry& b) { return a.day > b.day; });
  std::vector<uint32_t> out;
  out.reserve(entries.size());
  for (const ActivityEntry& e : entries) out.push_back(e.index);
  return out;
}

void activity_order_effect(const OverviewCtx& ctx, std::vector<std::string> types,
                           reactive::Signal<ActivityOrderHandle> out, performance::Runner run) {
  auto runs = performance::scoped_derivation_runs();
  // Starts true so that the first active run computes even without a change. It is shared by both
  // effects: the first sets it, the second clears it.
  auto stale = std::make_shared<bool>(true);
  auto revision = std::make_shared<uint64_t>(0);
  const reactive::Trigger changed = reactive::create_trigger();
  // The rows are set only when they differ, so a notice is a real change.
  reactive::create_effect([rows = ctx.state.portfolio.transaction_rows, stale, changed] {
    rows.track();
    // The result is ignored; the call subscribes this effect to the amounts mask.
    visibility::amounts_hidden();
    *stale = true;
    // Comes after the flag is set, because the other effect returns early if it runs while the
    // flag is still false.
    changed.notify();
  });
  reactive::create_effect(
      [ctx, types = std::move(types), out, run = std::move(run), runs, stale, revision, changed] {
        // Tracked before the early return, so that a run which does nothing still hears of the
        // next change. While inactive the flag stays set, and the work is done when the overview
        // becomes active.
        changed.track();
        if (!ctx.overview_active.get() || !*stale) return;
        *stale = false;
        // Untracked, since row changes already arrive through the trigger; tracking them here as
        // well would add a second path to the same rerun.
        std::vector<ActivityEntry> entries = ctx.state.portfolio.transaction_rows.with_untracked(
            [](const std::vector<state::TransactionRow>& rows) { return activity_entries(rows); });
        // The job owns copies of the entries and types, so it touches no signal while computing.
        // Revisions start at 1 and differ for each request, so comparing with the held order would
        // never find a match and the answer is set directly.
        performance::submit_derivation(ctx.state, run, runs, [types, r = ++*revision, entries, out] {
          auto order = std::make_shared<ActivityOrder>();
          order->rows = activity_order(entries, types);
          order->revision = r;
          return std::function<void()>([out, order = ActivityOrderHandle(std::move(order))] {
            if (out.is_alive()) out.set(order);
          });
        });
      });
}

// Must run inside the effect: these reads are what subscribe it to the tags, members, snapshot and
// colours. The result holds copies, so the job doesn't depend on later state.
TagListRequest tag_list_request(const state::AppState& s) {
  TagListRequest in;
  in.tags = s.subject.tags.get();
  in.members = s.subject.tag_members.get();
  s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& p) {
    in.positions = p.positions;
    in.quotes = p.quote_rows;
    in.base = p.base_currency;
  });
  in.colours = s.subject.tag_colors.get();
  in.theme = theme::current().kind;
  return in;
}

TagListResult tag_list_result(const TagListRequest& request, std::string_view sort) {
  TagListInputs in;
  in.tags = request.tags;
  in.members = request.members;
  // Positions and quotes are passed as pointers into the request to save another copy, so the
  // request has to outlive the building of the rows.
  in.positions = &request.positions;
  in.quotes = &request.quotes;
  in.colours = request.colours;
  in.base = request.base;
  in.theme = request.theme;
  TagListResult out;
  out.rows = tag_list_rows(in);
  sort_tag_rows(out.rows, sort);
  out.largest_change = largest_day_change(out.rows);
  return out;
}

void tag_rows_effect(const OverviewCtx& ctx, std::string sort, reactive::Signal<TagListHandle> out,
                     performance::Runner run) {
  auto runs = performance::scoped_derivation_runs();
  reactive::create_effect([ctx, sort = std::move(sort), out, run = std::move(run), runs] {
    // Returning before the request is gathered leaves the active flag as the only dependency, so
    // changes while hidden cost nothing.
    if (!ctx.overview_active.get()) return;
    TagListRequest request = tag_list_request(ctx.state);
    // The sort is copied, not moved, because the effect needs it again on its next run.
    performance::submit_derivation(ctx.state, run, runs, [sort, request = std::move(request), out] {
      auto result = std::make_shared<const TagListResult>(tag_list_result(request, sort));
      return std::function<void()>(
          [out, result = std::move(result)] { publish_changed<TagListResult>(out, result); });
    });
  });
}

}  // namespace vek::app::overview_grid
