#include "app/ui/pages/import_review/import_review_page_view.h"

#include "app/logic/window/frame/layout_switchers.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/import_review/empty_review_view.h"
#include "app/ui/pages/import_review/review_page_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

QWidget* page_for_mode(const state::SharedHandles& shared, const logic::ImportReviewState& review,
                       logic::ReviewMode mode) {
  switch (mode) {
    case logic::ReviewMode::Review: return review_page(review, shared.callbacks.import.commit_import, false);
    case logic::ReviewMode::LastImport: {
      // A fixed plan: the committed import's, rebuilt with the decisions it was committed with.
      logic::ImportReviewState fixed = review;
      fixed.plan = reactive::create_signal(review.committed_import.with_untracked(
          [](const auto& c) { return c ? logic::last_import_plan(*c) : logic::SharedPlan(); }));
      return review_page(fixed, nullptr, true);
    }
    case logic::ReviewMode::Empty: break;
  }
  return empty_review_view(shared.callbacks.statement_file.import_statement);
}

QWidget* import_review_page(const state::AppState& s) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("import-review"));
  toolkit::bind(host, window::import_body_style);
  host->scope().run([&] {
    const auto width = reactive::create_signal(logic::kInitialPageWidth);
    const logic::PageHostSignals signals = logic::make_page_host_signals(s.flows, logic::kInitialPageWidth);
    window::install_layout_metrics_memo(width, signals.body_layout);
    logic::install_staged_identity_binding(s.flows.staged_import, signals.staged);
    logic::install_fresh_review_reset(s.flows.review_session, signals);
    const logic::ImportReviewState review = logic::review_state(s, signals);
    logic::install_plan_effect(review);
    toolkit::watch_width(host, [width](double next) { logic::record_width(width, next); });

    const auto shown = reactive::create_memo<bool>(
        [view = s.nav.current_view] { return view.get() == state::View::ImportReview; });
    const auto mode =
        reactive::create_memo<logic::ReviewMode>([review] { return logic::review_mode(review); });
    toolkit::dyn_child(host, [shared = s.shared, review, shown, mode]() -> QWidget* {
      if (!shown.get()) return new toolkit::View;
      const logic::ReviewMode now = mode.get();
      return reactive::untrack([&] { return page_for_mode(*shared, review, now); });
    });
  });
  return host;
}

}  // namespace vek::app::ui::import_review
