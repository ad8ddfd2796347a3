/*
 * Gathers the app's flow signals and the page's own into one state value, and installs the effects
 * that keep the shown plan in step with the staged import. One effect turns the staged import into
 * a small identity; the plan effect reruns on that identity or on the decisions, so it needs the
 * identity binding installed to notice a new import. Small statements are derived in place, while
 * larger ones go to a callback together with a generation number.
 */
#include "app/logic/pages/import_review/review_state.h"

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::import_review {

StagedIdentity staged_identity(const std::optional<state::StagedImport>& staged) {
  if (!staged) return {};
  // The identity is the plan object's address, not its content: a re-read that installs a new plan
  // object counts as another import even if both hold the same rows.
  return {true, staged->plan.get()};
}

PageHostSignals make_page_host_signals(const state::FlowState& flows, double width) {
  PageHostSignals h;
  h.summary_tab = reactive::create_signal(SummaryTab::Transactions);
  h.body_layout = reactive::create_signal(window::layout_metrics(width));
  // Read untracked because it only seeds the signal; a caller running inside an effect should not
  // rerun when the staged import changes.
  h.staged = reactive::create_signal(flows.staged_import.with_untracked(
      [](const std::optional<state::StagedImport>& staged) { return staged_identity(staged); }));
  h.focused_line = reactive::create_signal(std::optional<uint64_t>{});
  return h;
}

ImportReviewState review_state(const state::AppState& s, const PageHostSignals& host) {
  ImportReviewState r;
  r.plan = s.flows.review_plan;
  r.plan_generation = s.flows.review_plan_generation;
  r.derive = s.shared->callbacks.import.derive_review_plan;
  r.staged_import = s.flows.staged_import;
  r.decisions = s.flows.decisions;
  r.committing = s.flows.commit_running;
  r.review_notice = s.flows.review_message;
  r.show_last_import = s.flows.show_last_import;
  r.committed_import = s.flows.import_summary;
  r.nav = s.nav;
  // The window's re-read as it is when the user applies, not when the page was built: the
  // page host outlives a swap of the callback, and may be built before it is installed.
  if (s.shared) {
    r.replan = std::make_shared<const std::function<void(const state::ColumnMapRequest&)>>(
        [weak = std::weak_ptr<state::SharedHandles>(s.shared)](const state::ColumnMapRequest& request) {
          const std::shared_ptr<state::SharedHandles> shared = weak.lock();
          if (!shared) return;
          // Either the pointer or the function it leads to may be empty, and in both cases the
          // request is dropped.
          if (const auto apply = shared->callbacks.import.apply_column_map; apply && *apply)
            (*apply)(request);
        });
  }
  r.cancel_requests = s.flows.cancel_requests;
  r.map_target = s.flows.map_target;
  r.assign_target = s.flows.assign_target;
  r.summary_tab = host.summary_tab;
  r.body_layout = host.body_layout;
  r.staged = host.staged;
  r.focused_line = host.focused_line;
  r.overlays = s.overlays;
  r.network_state = s.status.network_state;
  r.activity = s.status.activity;
  r.run_off_thread = s.shared->callbacks.reads.run_off_thread;
  return r;
}

// A staged import wins over the last one. Asking for the last import when none was committed gives
// Empty.
ReviewMode review_mode(bool staged_present, bool show_last_import, bool committed_present) {
  if (staged_present) return ReviewMode::Review;
  if (!show_last_import) return ReviewMode::Empty;
  return committed_present ? ReviewMode::LastImport : ReviewMode::Empty;
}

ReviewMode review_mode(const ImportReviewState& s) {
  // The signals are read one at a time, with a return as soon as the answer is known, so a
  // tracking reader depends only on those that decided it. While an import is staged, changes to
  // the other two do not rerun it.
  const bool staged = s.staged.with([](const StagedIdentity& id) { return id.present; });
  if (staged) return ReviewMode::Review;
  const bool show = s.show_last_import.get();
  if (!show) return ReviewMode::Empty;
  return review_mode(false, true, s.committed_import.with([](const auto& c) { return c.has_value(); }));
}

SharedPlan derive_review_plan(const std::optional<state::StagedImport>& staged,
                              const core::import::ImportDecisions& decisions) {
  // A staged import that carries no plan is treated like no import: both give null. Otherwise the
  // plan is rebuilt from the staged one and the full decisions, so a decision taken back leaves no
  // trace.
  if (!staged || !staged->plan) return nullptr;
  return std::make_shared<const core::import::ImportPlan>(
      core::import::ImportPlan::build(*staged->plan, decisions));
}

SharedPlan last_import_plan(const state::ImportSummary& committed) {
  if (!committed.plan) return nullptr;
  // Uses the decisions kept with the commit, not the live ones, which may belong to another import
  // by now.
  return std::make_shared<const core::import::ImportPlan>(
      core::import::ImportPlan::build(*committed.plan, committed.decisions));
}

bool has_changes(const core::import::ImportDecisions& d) {
  return d.column_map.has_value() || !d.account_overrides.empty() || !d.security_overrides.empty() ||
         !d.excluded_rows.empty();
}

void install_staged_identity_binding(state::Signal<std::optional<state::StagedImport>> staged,
                                     state::Signal<StagedIdentity> target) {
  reactive::create_effect([staged, target] {
    const StagedIdentity now = staged.with([](const auto& s) { return staged_identity(s); });
    if (!target.is_alive()) return;
    // Read untracked, since this effect writes the same signal and would otherwise rerun on its
    // own write.
    const StagedIdentity stored = target.get_untracked();
    const bool went_away = !now.present && stored.present;
    // Writing only on a real difference spares the readers a rerun when the staged import is set
    // again with the same plan object.
    const bool replaced = now.present && now != stored;
    if (went_away || replaced) target.set(now);
  });
}

void install_fresh_review_reset(state::Signal<uint64_t> session, const PageHostSignals& host) {
  // Shared with the effect so that the last session number survives between runs; it starts empty.
  auto seen = std::make_shared<std::optional<uint64_t>>();
  reactive::create_effect([session, host, seen] {
    const uint64_t now = session.get();
    // The first run only records the number. After that a change, say from 3 to 4, counts as a
    // fresh review, and the same number again resets nothing.
    const bool fresh = seen->has_value() && **seen != now;
    *seen = now;
    if (!fresh) return;
    if (host.summary_tab.is_alive() && host.summary_tab.get_untracked() != SummaryTab::Transactions)
      host.summary_tab.set(SummaryTab::Transactions);
    if (host.focused_line.is_alive() && host.focused_line.get_untracked())
      host.focused_line.set(std::nullopt);
  });
}

void install_plan_effect(const ImportReviewState& s) {
  auto derived_for = std::make_shared<StagedIdentity>();
  // Reruns on the identity and the decisions, the two tracked reads; the others are untracked so
  // that the effect's own writes do not trigger it.
  reactive::create_effect([s, derived_for] {
    const StagedIdentity identity = s.staged.get();
    const core::import::ImportDecisions decisions = s.decisions.get();
    if (!s.plan.is_alive()) return;
    // Raised on every run, including those that derive in place, so a background result started
    // earlier carries an older number and can be told apart from the current one.
    const uint64_t generation = s.plan_generation.get_untracked() + 1;
    s.plan_generation.set(generation);
    const bool same_import = identity == *derived_for;
    *derived_for = identity;
    const std::optional<state::StagedImport> staged = s.staged_import.get_untracked();
    const uint64_t size =
        staged && staged->plan && staged->plan->statement
            ? staged->plan->statement->rows.size() + staged->plan->statement->holdings.size()
            : 0;
    // Derives at once when nothing is staged, when there is no callback, or when transactions and
    // holdings together are within the limit.
    if (!staged || !s.derive || !*s.derive || size <= kPlanRowsDerivedAtOnce) {
      SharedPlan next = derive_review_plan(staged, decisions);
      // Plans compare by pointer and a new build is a new object, so what this skips is setting
      // null over null.
      if (s.plan.get_untracked() != next) s.plan.set(std::move(next));
      return;
    }
    // A different import clears the old plan so that its rows are not shown while the new one is
    // derived. If only the decisions changed, the old plan stays up until the result arrives.
    if (!same_import && s.plan.get_untracked()) s.plan.set(nullptr);
    (*s.derive)(generation, *staged, decisions);
  });
}

bool record_width(state::Signal<double> width, double next) {
  if (next <= 0 || !width.is_alive()) return false;
  // Ignores changes of up to half a unit: from 800, a width of 800.5 is dropped and 801 is
  // recorded.
  if (std::abs(next - width.get_untracked()) <= 0.5) return false;
  width.set(next);
  return true;
}

void reset_tab_for_layout(state::Signal<SummaryTab> tab, const BodyLayout& layout) {
  // The Decisions tab is kept only in the compact layout, so leaving that layout with it selected
  // moves to Transactions; another tab is left alone.
  if (!layout.compact && tab.get_untracked() == SummaryTab::Decisions) tab.set(SummaryTab::Transactions);
}

}  // namespace vek::app::import_review
