#include "app/ui/pages/chart/anchor_rows_view.h"

#include <QKeyEvent>
#include <utility>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/chart/anchor_inputs.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::chart {

namespace {
enum class Kind : uint8_t { Date, Value };

toolkit::View* anchor_row(AnchorCommit commit, Kind kind) {
  namespace ci = app::chart_inputs;
  auto* row = toolkit::box(toolkit::Axis::Row, app::chart_pane::anchor_row_style);
  row->setObjectName(kind == Kind::Date ? QStringLiteral("anchor-date-row")
                                        : QStringLiteral("anchor-value-row"));
  auto* field = components::text_input(commit.text);
  field->set_placeholder(kind == Kind::Date ? QStringLiteral("YYYY-MM-DD") : QStringLiteral("e.g. 100.00"));
  toolkit::bind(field, app::chart_pane::anchor_field_style, 1);
  field->set_on_key([commit, kind](const QKeyEvent& e) {
    const auto chord = keymap::chord_from_key_event(toolkit::to_key_press(e));
    if (!chord) return app::components::EventFlow::Continue;
    return kind == Kind::Date ? ci::commit_date_on_enter(commit, *chord)
                              : ci::commit_value_on_enter(commit, *chord);
  });
  row->add(field);
  auto* apply = toolkit::label("Apply", app::chart_pane::anchor_apply_style);
  apply->setObjectName(QStringLiteral("anchor-apply"));
  apply->set_on_click([commit = std::move(commit), kind] {
    if (kind == Kind::Date) {
      ci::commit_date_now(commit);
    } else {
      ci::commit_value_now(commit);
    }
    return app::components::EventFlow::Stop;
  });
  row->add(apply);
  return row;
}
}  // namespace

toolkit::View* anchor_date_row(AnchorCommit commit) { return anchor_row(std::move(commit), Kind::Date); }

toolkit::View* anchor_value_row(AnchorCommit commit) { return anchor_row(std::move(commit), Kind::Value); }

}  // namespace vek::app::ui::chart
