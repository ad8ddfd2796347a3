/*
 * Builds the rows and fields that the settings sections stack up. A section passes in a finished
 * control, the text of the built-in default and the source of the value; setting_row lays them out
 * and ends the row with value_source_badge. The refusal builders share field_column, and
 * number_field_with_refusal only supplies the reason before handing over to field_with_refusal.
 */
#include "app/ui/pages/settings/rows_view.h"

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/window/frame/wrapped_label.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
}  // namespace

toolkit::View* value_source_badge(std::string_view default_text, ValueSource source) {
  // Default leaves here, before a label or tooltip is made, so default_text goes unused for it.
  // User and Local share the path below.
  if (source == ValueSource::Default)
    return toolkit::box(toolkit::Axis::Row, logic::value_source_placeholder_style);

  auto* box = new toolkit::View(toolkit::Axis::Row);
  auto* badge = new toolkit::TextLabel(toolkit::text_of(logic::value_source_badge_text(source)));
  badge->set_alignment(Qt::AlignCenter);
  toolkit::bind(badge, [source] { return logic::value_source_badge_style(source); });
  box->add(badge);
  const reactive::Scope scope = box->scope();
  // The tooltip text is worked out now, not when the tooltip opens: default_text is a view, and
  // the caller need not keep its characters that long. The scope is captured by value for the same
  // reason, as the function runs after this call has returned.
  new toolkit::TooltipController(
      box,
      [scope, text = logic::value_source_tooltip_text(default_text)] {
        return scope.run(
            [&]() -> QWidget* { return toolkit::label(text, app::theme::value_source_tooltip_style); });
      },
      toolkit::kTooltipDelay);
  return box;
}

// The row has two children, the name and the tail. Control, gap and badge sit together in the
// tail, so a line break in the row can't part the badge from its control.
toolkit::View* setting_row(std::string_view label, QWidget* control, std::string_view default_text,
                           ValueSource source, RowWidth width) {
  auto* row = toolkit::box(toolkit::Axis::Flow, logic::setting_row_style);
  // A label longer than its column wraps, and asks for the height of its lines even beside
  // a control shorter than them (a switch).
  auto* name = new frame::WrappedLabel(toolkit::text_of(label));
  toolkit::bind(name, logic::row_label_style);
  row->add(name);
  auto* tail = toolkit::box(toolkit::Axis::Row, logic::setting_row_tail_style);
  auto* wrapper = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(wrapper, [width] { return logic::row_control_style(width); });
  wrapper->add(control);
  // The control starts at the left of its room, as a flex item does: a narrower control (a
  // switch) would be centred otherwise. The filler grows only where the control does not.
  wrapper->add(new toolkit::View(toolkit::Axis::Row));
  tail->add(wrapper);
  auto* gap = new toolkit::View(toolkit::Axis::Row);
  // The gap and the wrapper are styled from the same width, so a change to one RowWidth case has
  // to be checked in both.
  toolkit::bind(gap, [width] { return logic::row_gap_style(width); });
  tail->add(gap);
  tail->add(value_source_badge(default_text, source));
  row->add(tail);
  return row;
}

toolkit::View* info_row(std::string_view label, std::string_view value) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::row_style);
  row->add(toolkit::label(label, logic::row_label_style));
  row->add(toolkit::label(value, logic::row_value_text_style));
  return row;
}

toolkit::View* info_row(std::string_view label, std::function<std::string()> value) {
  auto* row = toolkit::box(toolkit::Axis::Row, logic::row_style);
  row->add(toolkit::label(label, logic::row_label_style));
  auto* shown = toolkit::label("", logic::row_value_text_style);
  // The binding is made in the row's scope, not the caller's. Moving value through a reference
  // capture works because run calls the function before it returns.
  row->scope().run([&] { toolkit::bind_text(shown, std::move(value)); });
  row->add(shown);
  return row;
}

components::TextInput* text_field(reactive::Signal<std::string> text) {
  auto* input = components::text_input(text);
  toolkit::bind(
      input, [] { return logic::select_field_style(); }, 1);
  return input;
}

namespace {
toolkit::View* field_column(components::TextInput* input) {
  auto* column = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  column->add(input);
  return column;
}
}  // namespace

toolkit::View* field_with_refusal(components::TextInput* input,
                                  std::function<std::optional<std::string>()> why, const QString& name) {
  auto* column = field_column(input);
  // The column is handed to live_refusal_line itself, so no add follows here as it does in
  // field_with_held_refusal.
  auto* line = components::live_refusal_line(column, std::move(why), app::theme::refusal_line_style);
  line->setObjectName(name);
  return column;
}

toolkit::View* field_with_held_refusal(components::TextInput* input,
                                       reactive::Signal<std::optional<std::string>> refusal,
                                       reactive::Signal<std::string> text, const QString& name) {
  auto* column = field_column(input);
  // text must be the signal the input edits; with another one, typing would not clear the refusal.
  auto* line = components::refusal_line(refusal, text, app::theme::refusal_line_style, true);
  line->setObjectName(name);
  column->add(line);
  return column;
}

toolkit::View* number_field_with_refusal(components::TextInput* input, reactive::Signal<std::string> text,
                                         const app::settings::SettingsDraft& draft, std::string key,
                                         app::settings::NumberText form, uint16_t decimals) {
  return field_with_refusal(
      input,
      [text, draft, key = std::move(key), form, decimals] {
        // draft comes by reference but is copied into the function, which is kept after this call
        // returns. Each call judges the text of that moment, so text has to be the input's own
        // signal.
        return text.with([&](const std::string& t) {
          return app::settings::number_text_refusal(draft, key, form, t, decimals);
        });
      },
      QStringLiteral("settings-number-refusal"));
}

}  // namespace vek::app::ui::settings
