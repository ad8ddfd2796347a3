/*
 * Builds the texts, looks and commit action behind the bar under the review page. The Commit
 * button, the key path and the click itself share one readiness test, commit_ready, so a control
 * and the action it triggers agree on the same plan. The action takes copies from the signals,
 * rebuilds the plan from the current decisions, raises the committing flag and only then calls the
 * callback. The text functions are pure: they turn a plan or a finished commit into a line, leave
 * out counts of zero and join what remains.
 */
#include "app/logic/pages/import_review/commit_bar.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

#include "app/logic/flows/import/run.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/account_card.h"
#include "app/logic/pages/import_review/review_rows.h"

namespace vek::app::import_review {

namespace {
using core::import::ImportPlan;
using core::import::RowStatus;
using theme::StyleRecord;
using T = core::theme::ThemeToken;

// Zero takes the "s" as well, as in "0 rows"; only a count of exactly one goes without.
std::string plural(uint64_t n) { return n == 1 ? "" : "s"; }
// The verb's "s", which only a count of one takes.
std::string verb_s(uint64_t n) { return n == 1 ? "s" : ""; }

// The "s" goes on the end of the whole phrase, so the noun must come last in it: 2 and "unreadable
// row" give "2 unreadable rows". Words that follow the noun are appended by the caller.
std::string counted(uint64_t n, std::string_view noun) {
  return std::to_string(n) + " " + std::string(noun) + plural(n);
}

// The separator goes in front of every item but the first, so one item comes back unchanged and an
// empty list gives an empty string.
std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

// "14:05" of a local time.
std::string clock_text(core::LocalDateTime at) {
  // Floor rounds towards the earlier midnight, even for times before the epoch, so the time of day
  // left after the subtraction is never negative.
  const auto day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::hh_mm_ss<std::chrono::nanoseconds> time(at - day);
  char buf[8];
  // Hours stay below 24 and minutes below 60, so the text is five characters and its terminator,
  // which fit the buffer. Seconds are cut off, not rounded: 14:05:59 still reads "14:05".
  std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()));
  return buf;
}
}  // namespace

std::string_view commit_button_label(bool committing) { return committing ? kCommittingLabel : kCommitLabel; }

// The null test comes before commit_ready, which takes a reference; without a plan the button is
// simply disabled.
bool commit_button_disabled(const core::import::ImportPlan* plan, bool committing) {
  return committing || !plan || !commit_ready(*plan);
}

// plan.ready does not cover the names of new accounts, so both must hold. A ready plan with one
// unnamed new account is still refused here, and commit_blockers gives the reason.
bool commit_ready(const core::import::ImportPlan& plan) {
  return plan.ready && new_account_blockers(plan).empty();
}

bool commit_review(const CommitCallback& callback, state::Signal<bool> committing,
                   state::Signal<std::optional<state::StagedImport>> staged,
                   state::Signal<core::import::ImportDecisions> decisions) {
  // The callback is reached through a handle: the first test is for the handle, the second for a
  // callable inside it.
  if (!callback || !*callback) return false;
  if (committing.get_untracked()) return false;
  // Local copies, so the callback gets the very values that were checked, even if a signal changes
  // while it runs.
  std::optional<state::StagedImport> copy = staged.get_untracked();
  if (!copy || !copy->plan) return false;
  core::import::ImportDecisions chosen = decisions.get_untracked();
  // Checked again at the moment of the click: the plan may have stopped being ready since
  // the bar was drawn.
  if (!commit_ready(core::import::ImportPlan::build(*copy->plan, chosen))) return false;
  // Raised before the callback runs, so a second click or key press, even one arriving during the
  // call, stops at the check above. Nothing in this function lowers it again, not even after the
  // callback returns.
  committing.set(true);
  (*callback)(*copy, chosen);
  return true;
}

bool commit_from_key(const state::NavigationState& nav, const state::FlowState& flows,
                     const state::SharedHandles& shared) {
  // The key can arrive while another view is open, and the staged import may still be there then;
  // without this test it would commit an import the person is not looking at.
  if (nav.current_view.get_untracked() != state::View::ImportReview) return false;
  return commit_review(shared.callbacks.import.commit_import, flows.commit_running, flows.staged_import,
                       flows.decisions);
}

void cancel_from_key(const state::NavigationState& nav, const state::FlowState& flows) {
  if (nav.current_view.get_untracked() != state::View::ImportReview) return;
  // The request is a counter and not a flag, so every press changes the value and a second cancel
  // is as visible to a watcher as the first.
  flows.cancel_requests.update([](uint32_t& n) { ++n; });
}

std::string commit_summary_text(const core::import::ImportPlan* plan, bool committing, bool read_only) {
  // A running commit replaces the counts only in the live bar. The read-only page describes a
  // finished import and keeps its counts while another commit runs.
  if (committing && !read_only) return std::string(kCommittingLabel);
  if (!plan) return {};
  // Counted as the commit's line counts what it did.
  const import_flow::CommitCounts counts = import_flow::planned_counts(*plan);
  std::vector<std::string> parts;
  // Only counts above zero become parts, so a plan that writes 3 holdings and no transactions
  // reads "Commit 3 holdings". With both at zero the line says there is nothing new.
  if (counts.transactions != 0) parts.push_back(counted(counts.transactions, "transaction"));
  if (counts.holdings != 0) parts.push_back(counted(counts.holdings, "holding"));
  // The last import shown again was committed already: the committed line says what went in,
  // and nothing here offers to commit it again.
  std::vector<std::string> items;
  if (!read_only)
    items.push_back(parts.empty() ? std::string("Nothing new to commit") : "Commit " + join(parts, ", "));
  if (counts.already_present != 0)
    items.push_back(std::to_string(counts.already_present) + " already present");
  if (plan->excluded_rows != 0) items.push_back(std::to_string(plan->excluded_rows) + " excluded");
  // The statement's own count is used when there is one; file_skipped stands in only for a plan
  // without a statement.
  const uint64_t skipped = plan->statement ? plan->statement->skipped : plan->file_skipped;
  // left_out is a share of skipped, and capping it keeps the unsigned subtraction below from
  // wrapping round. With skipped 3 and left_out 2 the line says "1 unreadable row" and "2 rows
  // left out (see Skipped)".
  const uint64_t left_out = plan->statement ? std::min(plan->statement->left_out, skipped) : 0;
  if (skipped - left_out != 0) items.push_back(counted(skipped - left_out, "unreadable row"));
  // They read well but a rule refused them; the Skipped list says which rule.
  if (left_out != 0) items.push_back(counted(left_out, "row") + " left out (see Skipped)");
  // Shares moved in whose cost the statement does not give: their holding will say so.
  if (plan->statement) {
    // Only new transaction rows count, since the others are not written as transactions by this
    // commit. The plan row points into the statement by index, and the range test has to come
    // before the lookup.
    uint64_t without_basis = 0;
    for (const core::import::PlanRow& row : plan->rows)
      if (row.kind == core::import::RowKind::Transaction && row.status.kind == RowStatus::New &&
          row.index < plan->statement->rows.size() &&
          moves_in_without_basis(plan->statement->rows[row.index]))
        ++without_basis;
    if (without_basis != 0) items.push_back(counted(without_basis, "transfer") + " in without a cost basis");
  }
  // A figure of the statement that did not read is left as it is: said where the commit is.
  if (plan->statement)
    for (std::string& figure : import_flow::unreadable_figure_warnings(*plan->statement))
      items.push_back(std::move(figure));
  return join(items, " · ");
}

std::optional<std::string> commit_blockers(const core::import::ImportPlan* plan) {
  if (!plan) return std::nullopt;
  // A row has one status, so it is counted under one heading at most and the three counts never
  // overlap.
  uint64_t account = 0, symbol = 0, mode = 0;
  for (const core::import::PlanRow& row : plan->rows) {
    if (row.status.kind == RowStatus::NeedsAccount) ++account;
    if (row.status.kind == RowStatus::NeedsSymbol) ++symbol;
    if (row.status.kind == RowStatus::WrongMode) ++mode;
  }
  std::vector<std::string> parts;
  // The noun and the verb take their "s" on opposite counts: "1 row needs an account" but "2 rows
  // need an account".
  if (account != 0)
    parts.push_back(counted(account, "row") + " need" + verb_s(account) + " an account before commit");
  if (symbol != 0)
    parts.push_back(counted(symbol, "row") + " need" + verb_s(symbol) + " a symbol before commit");
  if (mode != 0)
    parts.push_back(counted(mode, "transaction") + " target" + verb_s(mode) + " a snapshot account");
  for (std::string& line : new_account_blockers(*plan)) parts.push_back(std::move(line));
  // Problems are looked at before plan.ready, because a ready plan can still hold a new account
  // whose name is refused. Returning on ready first would leave the button disabled with no reason
  // shown.
  if (!parts.empty()) return join(parts, "; ");
  if (plan->ready) return std::nullopt;
  // Reached when the plan is not ready and yet no row or account explains it, so the person still
  // gets a reason.
  return std::string("This file has no rows Vek can write");
}

std::string committed_line_text(const std::optional<state::ImportSummary>& committed) {
  if (!committed) return {};
  std::vector<std::string> items{"Committed " + clock_text(committed->committed_at)};
  if (committed->summary.inserted != 0) items.push_back(counted(committed->summary.inserted, "transaction"));
  if (committed->summary.holdings != 0) items.push_back(counted(committed->summary.holdings, "holding"));
  // Each account override, security override and excluded row counts as one: one account override
  // and one excluded row give "2 overrides".
  const core::import::ImportDecisions& d = committed->decisions;
  if (const uint64_t overrides =
          d.account_overrides.size() + d.security_overrides.size() + d.excluded_rows.size();
      overrides != 0)
    items.push_back(counted(overrides, "override"));
  return join(items, " · ");
}

theme::StyleRecord commit_bar_style() {
  // Read once, so the background and the border come from the same theme.
  const theme::Theme t = theme::current();
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.flex_shrink = 0;
  s.background = theme::color(t, T::BgSidebar);
  s.border_top = {1.0, theme::color(t, T::BorderSubtle)};
  s.padding = theme::Edges{12, 32, 12, 32};
  s.row_gap = 4;
  return s;
}

theme::StyleRecord commit_summary_style() { return theme::body_primary_style(); }

theme::StyleRecord commit_blockers_style(bool shown) {
  StyleRecord s = theme::caption_secondary_style();
  s.color = theme::color(T::TextWarning);
  // Without a display the empty line takes no height and adds no row gap to the bar.
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord committed_line_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.color = theme::color(T::TextPositive);
  return s;
}

}  // namespace vek::app::import_review
