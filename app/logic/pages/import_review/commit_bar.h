#pragma once
// Writing the reviewed import: the Commit button's label and state, the commit action that
// hands copies of the staged import and the decisions to the window's commit callback, the
// bar under the page with its summary of what a commit writes, the problems that block it,
// and (read-only) the line that reports the finished commit. The run itself answers through
// the mailbox.

#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/import_review/review_state.h"

namespace vek::app::import_review {

inline constexpr std::string_view kCommitLabel = "Commit";
inline constexpr std::string_view kCommittingLabel = "Committing…";

std::string_view commit_button_label(bool committing);
bool commit_button_disabled(const core::import::ImportPlan* plan, bool committing);
// The plan is ready and every new account it creates passes the commit's check of a name.
bool commit_ready(const core::import::ImportPlan& plan);

// Starts the commit unless there is no callback, one is running, nothing is staged, or the
// plan built from the decisions now is not ready (the bar already says why). True when
// the callback was called.
bool commit_review(const CommitCallback& callback, state::Signal<bool> committing,
                   state::Signal<std::optional<state::StagedImport>> staged,
                   state::Signal<core::import::ImportDecisions> decisions);

// The keys: on the review page only, the commit as the button runs it, and one more cancel
// request.
bool commit_from_key(const state::NavigationState& nav, const state::FlowState& flows,
                     const state::SharedHandles& shared);
void cancel_from_key(const state::NavigationState& nav, const state::FlowState& flows);

// "Commit 12 transactions, 3 holdings · 2 already present · 1 unreadable row";
// "Committing…" while a commit runs; read-only (an import committed already), the counts
// after the first without it ("2 already present · 1 unreadable row"); rows a rule refused
// are "2 rows left out (see Skipped)", shares moved in that carry no cost "1 transfer in
// without a cost basis", and a figure of the statement that does not read is said as the
// account card says it; empty without a plan.
std::string commit_summary_text(const core::import::ImportPlan* plan, bool committing, bool read_only);
// "1 row needs an account before commit; 2 rows need a symbol before commit; The new account
// for U1234 needs a name"; none when the plan is ready and nothing needs the user.
std::optional<std::string> commit_blockers(const core::import::ImportPlan* plan);
// "Committed 14:05 · 12 transactions · 2 overrides"; empty without a record.
std::string committed_line_text(const std::optional<state::ImportSummary>& committed);

// Looks: the bar (sidebar background, a rule on top, 32 × 12 padding, gap 4), the summary
// in body text, the blockers in warning captions (no room without a text), the committed
// line in positive captions.
theme::StyleRecord commit_bar_style();
theme::StyleRecord commit_summary_style();
theme::StyleRecord commit_blockers_style(bool shown);
theme::StyleRecord committed_line_style();

}  // namespace vek::app::import_review
