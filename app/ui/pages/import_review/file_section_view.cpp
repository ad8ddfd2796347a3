/*
 * Builds the rail's file section: a card of facts about the statement and, below it, the column
 * mapping, which comes and goes with the layout choice. The layout select writes a flag, and the
 * lower panel is rebuilt from that flag alone. Signals for the choice, the flag and the mapping
 * are created once in the section's scope, so they outlast the widgets that show them. Read-only,
 * the same builders return plain labels in place of the controls.
 */
#include "app/ui/pages/import_review/file_section_view.h"
#include "app/logic/kit/components/popovers.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/control_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/review_cards.h"
#include "app/logic/pages/import_review/review_frame.h"
#include "app/logic/pages/import_review/review_rail.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/import_review/review_cards_view.h"
#include "app/ui/pages/import_review/review_rail_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;
using toolkit::text_of;

constexpr double kKnobLeftOn = 16;

// Live, the target's select; read-only, its label: a committed import cannot be remapped.
toolkit::View* column_target_row(const std::string& cell, state::Signal<std::string> target, bool live) {
  auto* row = box(toolkit::Axis::Row, logic::file_line_style);
  row->setObjectName(QStringLiteral("column-target"));
  auto* name = label(cell, logic::mapping_cell_style);
  name->set_max_lines(1);
  row->add(name);
  if (!live) {
    auto* value =
        label(app::components::matching_label(logic::column_target_options(), target.get_untracked()),
              logic::field_value_style);
    value->setObjectName(QStringLiteral("column-target-value"));
    row->add(value);
    return row;
  }
  components::SelectSpec select;
  select.options = logic::column_target_options();
  select.value = target;
  select.trigger_text = [target] {
    // The signal holds the option's value, while the trigger has to show its label, so the label
    // is looked up again whenever the target changes.
    return app::components::matching_label(logic::column_target_options(), target.get());
  };
  select.min_width = 112;
  row->add(components::select(std::move(select)));
  return row;
}

// The layout line: the select while live, the layout's name read-only.
toolkit::View* layout_line(const std::string& layout, bool read_only, state::Signal<std::string> choice,
                           state::Signal<bool> map_columns) {
  auto* row = box(toolkit::Axis::Row, logic::field_row_style);
  row->add(label("Layout", logic::field_label_style));
  if (read_only) {
    row->add(label(logic::review_layout_label(layout), logic::field_value_style));
    return row;
  }
  components::SelectSpec select;
  select.options = logic::layout_options(layout);
  select.value = choice;
  // The options are copied into the closure because the spec, with its own list, is moved into the
  // select further down.
  select.trigger_text = [choice, options = select.options] {
    return app::components::matching_label(options, choice.get());
  };
  // After its initial value the flag is written here alone: the generic layout opens the column
  // mapping, and any other choice closes it.
  select.on_change = [map_columns](const std::string& value) {
    map_columns.set(value == logic::kGenericLayout);
  };
  select.min_width = 120;
  toolkit::View* trigger = components::select(std::move(select));
  trigger->setObjectName(QStringLiteral("layout-choice"));
  row->add(trigger);
  return row;
}
}  // namespace

QWidget* import_options(const logic::ReviewOptionsContext& ctx) {
  auto* column = box(toolkit::Axis::Column, logic::look_up_column_style);
  column->setObjectName(QStringLiteral("import-options"));
  // Returns before the switch is made, so a finished import has no handler that could toggle the
  // option.
  if (ctx.read_only) {
    // What the import ran with, as a fact: there is nothing left to switch.
    column->add(field_row(logic::kLookUpFactLabel,
                          std::string(logic::look_up_fact_text(logic::look_up_switch_state(ctx)))));
    return column;
  }
  auto* row = box(toolkit::Axis::Row, logic::file_line_style);
  auto* track = new toolkit::View(toolkit::Axis::Row);
  track->setObjectName(QStringLiteral("look-up-switch"));
  auto* knob = new toolkit::View(toolkit::Axis::Row);
  // The knob lies on top of the track and would otherwise take the click; letting the mouse
  // through means the whole switch reacts, as the handler sits on the track.
  knob->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(
      knob, [ctx] { return app::theme::switch_knob_style(logic::look_up_switch_state(ctx), kKnobLeftOn); });
  toolkit::bind(track, [ctx] {
    StyleRecord s = app::theme::switch_track_style(logic::look_up_switch_state(ctx));
    // Without this a narrow row would squeeze the track, while the knob's offset is fixed.
    s.flex_shrink = 0;
    return s;
  });
  track->add(knob);
  // The handler changes the option and draws nothing itself: track and knob read the same state in
  // their bindings and follow together.
  track->set_on_click([ctx] {
    logic::toggle_look_up_online(ctx);
    return toolkit::EventFlow::Stop;
  });
  row->add(track);
  row->add(label(logic::kLookUpLabel, [] { return logic::mapping_label_style(false); }));
  column->add(row);
  auto* hint = new toolkit::TextLabel;
  hint->setObjectName(QStringLiteral("look-up-hint"));
  // The hint has not been added to the column yet, so its text binding is placed in the column's
  // scope explicitly and ends with the column.
  column->scope().run(
      [&] { toolkit::bind_text(hint, [ctx] { return std::string(logic::look_up_hint(ctx)); }); });
  toolkit::bind(hint, [] { return logic::wrapped_caption_style(true); });
  column->add(hint);
  return column;
}

QWidget* column_mapping_panel(const logic::ColumnMappingState& st) {
  // Tested before `live`, so a file without header cells gets this box in a read-only review too,
  // and none of the mapping controls.
  if (st.header_cells.empty()) {
    auto* box_ = box(toolkit::Axis::Column, logic::no_header_box_style);
    box_->setObjectName(QStringLiteral("mapping-no-header"));
    box_->add(label(logic::kNoHeaderText, [] { return logic::wrapped_caption_style(false); }));
    return box_;
  }
  auto* card = box(toolkit::Axis::Column, logic::mapping_card_style);
  card->setObjectName(QStringLiteral("column-mapping"));
  card->add(label("COLUMNS", app::theme::caption_strong_secondary_style));
  auto* rows = box(toolkit::Axis::Column, logic::mapping_rows_style);
  // Bounded by the shorter of the two lists, so neither is read past its end: five cells with four
  // targets give four rows.
  for (size_t i = 0; i < st.header_cells.size() && i < st.targets.size(); ++i)
    rows->add(column_target_row(st.header_cells[i], st.targets[i], st.live));
  card->add(rows);
  // The read-only card ends here, with the date format as a fact and no remember switch or Apply
  // button.
  if (!st.live) {
    card->add(field_row("Date format", st.date_format.get_untracked()));
    return card;
  }

  auto* format_row = box(toolkit::Axis::Row, logic::file_line_style);
  format_row->add(label("Date format", [] { return logic::mapping_label_style(true); }));
  auto* format = components::text_input(st.date_format);
  format->setObjectName(QStringLiteral("date-format"));
  format->set_placeholder(text_of(logic::kDefaultDateFormat));
  format->set_layer(1, logic::date_format_field_style());
  format_row->add(format);
  card->add(format_row);
  // A format that reads no date would be passed over for the fixed ones, reading day-first
  // dates month first: said as it is typed, and Apply waits for one that reads.
  auto* refusal = components::live_refusal_line(
      card, [format = st.date_format] { return logic::date_format_refusal(format.get()); },
      app::theme::refusal_line_style);
  refusal->setObjectName(QStringLiteral("date-format-refusal"));

  auto* remember_row = box(toolkit::Axis::Row, logic::file_line_style);
  remember_row->add(label("Remember for this header", [] { return logic::mapping_label_style(false); }));
  toolkit::View* remember = components::toggle_switch(st.remember);
  remember->setObjectName(QStringLiteral("remember-switch"));
  remember_row->add(remember);
  card->add(remember_row);

  if (!st.raw_text_kept)
    card->add(label(logic::kNoRawTextText, [] { return logic::wrapped_caption_style(true); }));

  components::ButtonSpec apply;
  apply.label = std::string(logic::kApplyMappingLabel);
  apply.variant = components::ButtonVariant::Secondary;
  // Asked again as the mapping's signals change, so the button opens and closes while the user
  // types.
  apply.disabled = std::make_shared<const std::function<bool()>>([st] { return !logic::apply_enabled(st); });
  apply.on_click = std::make_shared<const std::function<void()>>([st] { logic::apply_column_mapping(st); });
  toolkit::View* button = components::button(std::move(apply));
  button->setObjectName(QStringLiteral("apply-mapping"));
  // A disabled button cannot say why, so the tooltip around it does. The reason is read untracked,
  // which keeps asking for it from subscribing the caller to the mapping's signals.
  card->add(components::reason_tooltip(
      button, [st] { return reactive::untrack([&] { return logic::apply_refusal(st); }); }));
  return card;
}

// The plan must not be null, as it is dereferenced without a test. Its statement may be missing:
// the rows, text and memo lines are then left out, while the currency and the import options stay.
QWidget* file_section(const logic::ImportReviewState& s, const logic::SharedPlan& plan, bool read_only) {
  auto* body = box(toolkit::Axis::Column, logic::file_section_style);
  const std::string layout = plan->statement ? plan->statement->layout : std::string();
  const bool generic = logic::layout_is_generic(layout);
  const logic::ReviewOptionsContext ctx{read_only, plan, s};
  // The choice and the flag both start from `generic`, so the select and the panel agree at first:
  // a generic layout opens with the mapping shown, any other with it hidden.
  const auto choice = body->scope().run([&] {
    return reactive::create_signal(std::string(generic ? logic::kGenericLayout : logic::kDetectedLayout));
  });
  const auto map_columns = body->scope().run([&] { return reactive::create_signal(generic); });
  // Created here and not inside the panel below, so that switching to another layout and back
  // keeps the targets and the date format already entered.
  const logic::ColumnMappingState mapping =
      body->scope().run([&] { return logic::column_mapping_state(ctx); });

  auto* column = box(toolkit::Axis::Column, logic::file_card_column_style);
  column->add(layout_line(layout, read_only, choice, map_columns));
  if (plan->statement) column->add(field_row("Rows", logic::rows_fact_text(*plan->statement)));
  column->add(field_row("Currency", logic::currency_fact_text(*plan)));
  if (plan->statement) {
    // An empty fact gives no row, rather than a label with nothing beside it.
    if (std::string text = logic::text_fact_text(*plan->statement); !text.empty())
      column->add(field_row("Text", std::move(text)));
    for (std::string& line : logic::cleaned_memo_lines(*plan->statement))
      column->add(label(std::move(line), [] { return logic::wrapped_caption_style(true); }));
  }
  column->add(import_options(ctx));
  toolkit::View* card = review_card(column);
  card->setObjectName(QStringLiteral("file-card"));
  body->add(card);

  auto* panel = box(toolkit::Axis::Column, logic::full_width_style);
  toolkit::dyn_child(panel, [map_columns, mapping]() -> QWidget* {
    // The flag is read outside untrack and is therefore the panel's one dependency. If the mapping
    // were built tracked, a signal read on the way, such as the date format, could rebuild the
    // panel in the middle of typing and take the focus from the field. While the flag is off, an
    // empty view fills the place.
    if (!map_columns.get()) return new toolkit::View;
    return reactive::untrack([&] { return column_mapping_panel(mapping); });
  });
  body->add(panel);
  toolkit::View* section = rail_section(logic::kFileSection, std::string(), body);
  section->setObjectName(QStringLiteral("file-section"));
  return section;
}

}  // namespace vek::app::ui::import_review
