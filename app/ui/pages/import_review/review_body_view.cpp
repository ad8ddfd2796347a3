#include "app/ui/pages/import_review/review_body_view.h"

#include <QScrollArea>

#include "app/logic/pages/import_review/review_frame.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/pages/import_review/decisions_panel_view.h"
#include "app/ui/pages/import_review/review_rail_view.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

toolkit::View* review_body(const logic::ImportReviewState& s, bool read_only) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("import-review-body"));
  toolkit::bind(host, [] { return logic::review_body_style(true); });
  toolkit::dyn_child(host, [s, read_only]() -> QWidget* {
    const logic::BodyLayout layout = s.body_layout.get();
    return reactive::untrack([&]() -> QWidget* {
      auto* body = new toolkit::View(layout.compact ? toolkit::Axis::Column : toolkit::Axis::Row);
      body->setObjectName(layout.compact ? QStringLiteral("single-column") : QStringLiteral("side-by-side"));
      toolkit::bind(body, [compact = layout.compact] { return logic::review_body_style(compact); });
      if (!layout.compact) {
        logic::reset_tab_for_layout(s.summary_tab, layout);
        auto* pane = new toolkit::View(toolkit::Axis::Column);
        pane->setObjectName(QStringLiteral("left-pane"));
        toolkit::bind(pane, [width = layout.rail_width] { return logic::left_pane_style(width); });
        pane->add(toolkit::transparent_scroll_area(review_rail(s, read_only)));
        body->add(pane);
      }
      auto* summary = new toolkit::View(toolkit::Axis::Column);
      summary->setObjectName(QStringLiteral("summary-area"));
      toolkit::bind(summary, logic::summary_area_style);
      summary->add(decisions_panel(s, layout.compact, read_only));
      body->add(summary);
      return body;
    });
  });
  return host;
}

}  // namespace vek::app::ui::import_review
