#pragma once
// The state of the import review page: the window's import signals it reads and writes
// (the staged import, the user's decisions, the commit flag, the review notice, the last
// committed import), the plan derived from the staged import and the decisions, the page
// host's own signals (selected tab, body layout), and which of three modes the page shows.
// Everything lives on the window's thread; the import threads reach it through the mailbox.
//
// The review's sections name some of these differently: their page state
// (`ReviewPageState`) is `ImportReviewState`, their tab (`ReviewTab`) is `SummaryTab`,
// their close-request counter and last-seen counter are `cancel_requests` and
// `cancel_seen`, `has_decisions` is `has_changes`, and their warning text is the review
// notice.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/window/frame/layout_switchers.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/overlay_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/import.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::import_review {

using SharedPlan = std::shared_ptr<const core::import::ImportPlan>;
using CommitCallback = state::Slot<void(const state::StagedImport&, const core::import::ImportDecisions&)>;
using ReplanCallback = state::Slot<void(const state::ColumnMapRequest&)>;
using PlanDeriver =
    state::Slot<void(uint64_t, const state::StagedImport&, const core::import::ImportDecisions&)>;

// Up to this many rows and holdings the plan is derived at once on the window's thread;
// a larger statement's is derived on a worker, so an edit never holds up a frame.
inline constexpr uint64_t kPlanRowsDerivedAtOnce = 2000;

enum class ReviewMode : uint8_t { Review = 0, LastImport = 1, Empty = 2 };

// The decisions summary's tabs.
enum class SummaryTab : uint8_t { Transactions = 0, Holdings = 1, RawText = 2, Decisions = 3 };

// The review body's arrangement: a single column (the summary alone) or the sections in a
// left pane of `rail_width` beside the summary.
using BodyLayout = window::LayoutMetrics;

// What the staged import is, by the identity of its shared plan: an equal copy of the same
// staged import is the same review.
struct StagedIdentity {
  bool present = false;
  const core::import::ImportPlan* plan = nullptr;
  friend bool operator==(const StagedIdentity&, const StagedIdentity&) = default;
};
StagedIdentity staged_identity(const std::optional<state::StagedImport>& staged);

// The handles every part of the page receives; copies share the cells.
struct ImportReviewState {
  state::Signal<SharedPlan> plan;  // derived; null without a staged import
  state::Signal<uint64_t> plan_generation;
  PlanDeriver derive;  // none: every plan is derived at once
  state::Signal<std::optional<state::StagedImport>> staged_import;
  state::Signal<core::import::ImportDecisions> decisions;
  state::Signal<bool> committing;
  state::Signal<std::optional<std::string>> review_notice;
  state::Signal<bool> show_last_import;
  state::Signal<std::optional<state::ImportSummary>> committed_import;
  state::NavigationState nav;  // where closing the review goes
  ReplanCallback replan;
  state::Signal<uint32_t> cancel_requests;
  state::Signal<std::optional<std::string>> map_target;
  state::Signal<std::optional<std::string>> assign_target;
  state::Signal<SummaryTab> summary_tab;
  state::Signal<BodyLayout> body_layout;
  state::Signal<StagedIdentity> staged;  // follows staged_import by identity
  // The Raw file line to show and highlight, counted from 1 with the header line as 1.
  state::Signal<std::optional<uint64_t>> focused_line;
  state::OverlayState overlays;                            // the window's context menu
  state::Signal<uint8_t> network_state;                    // 2: offline
  state::Slot<void(state::OffThreadWork)> run_off_thread;  // none: work runs at once
  // The status bar's lines: a review closed unwritten says so, or the bar keeps reading
  // "Waiting for review".
  state::Signal<std::vector<activity::ActivityEntry>> activity;
};

// The page host's own signals, kept across builds of the page.
struct PageHostSignals {
  state::Signal<SummaryTab> summary_tab;
  state::Signal<BodyLayout> body_layout;
  state::Signal<StagedIdentity> staged;
  state::Signal<std::optional<uint64_t>> focused_line;
};
// Made in the current scope: the Transactions tab, the layout of `width`, the identity of
// the staged import now, and no focused line.
PageHostSignals make_page_host_signals(const state::FlowState& flows, double width);

ImportReviewState review_state(const state::AppState& s, const PageHostSignals& host);

// The staged import when there is one; else the last import when it is to be shown and
// exists; else nothing.
ReviewMode review_mode(bool staged_present, bool show_last_import, bool committed_present);
// As the page host follows it: by the staged identity, the flag and the record.
ReviewMode review_mode(const ImportReviewState& s);

// None without a staged import; else the staged plan rebuilt with the decisions.
SharedPlan derive_review_plan(const std::optional<state::StagedImport>& staged,
                              const core::import::ImportDecisions& decisions);
// The committed import's plan rebuilt with the decisions it was committed with.
SharedPlan last_import_plan(const state::ImportSummary& committed);

// A mapping edit or any override or exclusion; the online look-up switch alone is none.
bool has_changes(const core::import::ImportDecisions& decisions);

// In the current scope: keeps `target` at the staged import's identity, writing only when a
// staged import appears, changes identity or goes away.
void install_staged_identity_binding(state::Signal<std::optional<state::StagedImport>> staged,
                                     state::Signal<StagedIdentity> target);
// In the current scope: a fresh review (`session` moved on: another file staged, or the same
// one staged again) opens on its Transactions tab with no raw line focused, where it kept the
// tab and the highlighted line of the review before it. A re-read of the same review keeps them.
void install_fresh_review_reset(state::Signal<uint64_t> session, const PageHostSignals& host);
// In the current scope: derives the plan now and after every change of the staged identity
// or the decisions, storing it only when it is another plan (both none is no change). A
// large statement's plan is asked of the deriver under a new number instead, and the mailbox
// stores it when it answers the newest; until then an edit leaves the earlier plan shown and
// a new staged import shows none.
void install_plan_effect(const ImportReviewState& s);

// The page's width before it is first laid out.
inline constexpr double kInitialPageWidth = 1440;
// Stores a positive width that moved by more than half a point; true when it was stored.
bool record_width(state::Signal<double> width, double next);

// Entering the side-by-side body with the Decisions tab selected moves to Transactions:
// the sections are in the left pane then.
void reset_tab_for_layout(state::Signal<SummaryTab> tab, const BodyLayout& layout);

}  // namespace vek::app::import_review
