/*
 * Builds one row with a text field and an "Apply" label, in a date or a value form. Enter and the
 * click run the same commit closure, which hands the typed text to the chart_inputs logic and,
 * when that reports failure, puts a reason into a signal local to the row. The line under the row
 * shows that signal.
 */
#include "app/ui/pages/chart/anchor_rows_view.h"

#include <QKeyEvent>
#include <QSizePolicy>
#include <optional>
#include <string>
#include <utility>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/chart/anchor_inputs.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/event_router.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::chart {

namespace {
// Chooses the commit function, the refusal text, the placeholder and the object name; the rest of
// the row is the same for both.
enum class Kind : uint8_t { Date, Value };

toolkit::View* anchor_row(AnchorCommit commit, Kind kind) {
  namespace ci = app::chart_inputs;
  namespace cp = app::chart_pane;
  auto* column = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  auto* row = toolkit::box(toolkit::Axis::Row, cp::anchor_row_style);
  row->setObjectName(kind == Kind::Date ? QStringLiteral("anchor-date-row")
                                        : QStringLiteral("anchor-value-row"));
  // Created in the column's scope, so the signal lives as long as the column whose closures use
  // it.
  const auto refusal =
      column->scope().run([] { return reactive::create_signal(std::optional<std::string>()); });
  // A text that does not read stays as typed, and says why under the row.
  const auto commit_now = [commit, kind, refusal] {
    const bool read = kind == Kind::Date ? ci::commit_date(commit) : ci::commit_value(commit);
    // The commit runs outside code that may take this row down, and the signal goes with the
    // column, so it is checked before the write.
    if (!read && refusal.is_alive())
      refusal.set(std::string(kind == Kind::Date ? cp::kAnchorDateRefusal : cp::kAnchorValueRefusal));
  };
  auto* field = components::text_input(commit.text);
  field->set_placeholder(kind == Kind::Date ? QStringLiteral("YYYY-MM-DD") : QStringLiteral("e.g. 100.00"));
  toolkit::bind(field, cp::anchor_field_style, 1);
  field->set_on_key([commit_now](const QKeyEvent& e) {
    const auto chord = keymap::chord_from_key_event(toolkit::to_key_press(e));
    // A key that gives no chord, or one other than plain Enter, goes on to the field; otherwise
    // typing would be swallowed here.
    if (!chord || !ci::plain_enter(*chord)) return app::components::EventFlow::Continue;
    commit_now();
    return app::components::EventFlow::Stop;
  });
  row->add(field);
  auto* apply = toolkit::label("Apply", cp::anchor_apply_style);
  apply->setObjectName(QStringLiteral("anchor-apply"));
  apply->set_on_click([commit_now] {
    commit_now();
    return app::components::EventFlow::Stop;
  });
  row->add(apply);
  column->add(row);
  auto* line = components::refusal_line(refusal, commit.text, cp::anchor_refusal_style);
  line->setObjectName(QStringLiteral("anchor-refusal"));
  // The reason wraps to the row's width rather than widening the menu under the pointer.
  QSizePolicy follows(QSizePolicy::Ignored, QSizePolicy::Preferred);
  follows.setHeightForWidth(true);
  line->hold_size_policy(follows);
  column->add(line);
  return column;
}
}  // namespace

toolkit::View* anchor_date_row(AnchorCommit commit) { return anchor_row(std::move(commit), Kind::Date); }

toolkit::View* anchor_value_row(AnchorCommit commit) { return anchor_row(std::move(commit), Kind::Value); }

}  // namespace vek::app::ui::chart
