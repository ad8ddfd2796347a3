/*
 * Wires the commit button and the bar to the review's signals: label, disabled state, summary,
 * blockers and styles are closures over the plan and committing signals, so they follow a newly
 * derived plan without a rebuild. The wording and the verdict on whether a commit may run come
 * from app/logic, and both views read the same plan signal.
 */
#include "app/ui/pages/import_review/commit_bar_view.h"

#include <memory>
#include <string>

#include "app/logic/pages/import_review/commit_bar.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

toolkit::View* commit_button(const logic::ImportReviewState& s, const logic::ReviewPageLocal& page) {
  components::ButtonSpec spec;
  spec.label = std::make_shared<const std::function<std::string()>>(
      [committing = s.committing] { return std::string(logic::commit_button_label(committing.get())); });
  spec.disabled = std::make_shared<const std::function<bool()>>([plan = s.plan, committing = s.committing] {
    // The first get() reads the signal, which makes this closure depend on it; the second takes
    // the raw pointer out of the shared plan for the length of the call.
    return logic::commit_button_disabled(plan.get().get(), committing.get());
  });
  // The state is captured by value because the click comes long after the reference parameter has
  // gone. The decisions signal itself is handed over, so choices made after the button was built
  // still reach the commit.
  spec.on_click = std::make_shared<const std::function<void()>>([s, callback = page.commit_callback] {
    logic::commit_review(callback, s.committing, s.staged_import, s.decisions);
  });
  spec.variant = components::ButtonVariant::Primary;
  auto* button = components::button(std::move(spec));
  button->setObjectName(QStringLiteral("import-review-commit"));
  return button;
}

toolkit::View* commit_bar(const logic::ImportReviewState& s, bool read_only) {
  auto* bar = new toolkit::View(toolkit::Axis::Column);
  bar->setObjectName(QStringLiteral("import-review-commit-bar"));
  toolkit::bind(bar, logic::commit_bar_style);

  auto* summary = new toolkit::TextLabel;
  summary->setObjectName(QStringLiteral("commit-summary"));
  toolkit::bind(summary, logic::commit_summary_style);
  toolkit::bind_text(summary, [plan = s.plan, committing = s.committing, read_only] {
    return logic::commit_summary_text(plan.get().get(), committing.get(), read_only);
  });
  bar->add(summary);

  auto* blockers = new toolkit::TextLabel;
  blockers->setObjectName(QStringLiteral("commit-blockers"));
  // The binding holds a QPointer, which turns null when the label is destroyed, so a late run
  // skips set_text instead of using a dead widget.
  QPointer<toolkit::TextLabel> guard(blockers);
  // One binding sets the text and the look, so a bar without blockers keeps no room for them.
  toolkit::bind(blockers, [guard, plan = s.plan] {
    const std::optional<std::string> text = logic::commit_blockers(plan.get().get());
    if (guard) guard->set_text(QString::fromStdString(text.value_or(std::string())));
    return logic::commit_blockers_style(text.has_value());
  });
  bar->add(blockers);

  // A plain bool taken when the bar is built, not a signal: a bar built live gains this line only
  // by being built again.
  if (read_only) {
    auto* committed = new toolkit::TextLabel;
    committed->setObjectName(QStringLiteral("committed-line"));
    toolkit::bind(committed, logic::committed_line_style);
    toolkit::bind_text(committed, [record = s.committed_import] {
      return record.with([](const auto& c) { return logic::committed_line_text(c); });
    });
    bar->add(committed);
  }
  return bar;
}

}  // namespace vek::app::ui::import_review
