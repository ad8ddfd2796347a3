/*
 * Builds the range menu as nested toolkit boxes: rows of preset cells, a divider and the date row.
 * Each cell derives one bool from the pane's range and builds its button from that bool, so a cell
 * follows its own answer and not each new range. Preset clicks and date edits end in the same
 * `on_change` callback.
 */
#include "app/ui/pages/chart/shell/range_panel_view.h"

#include <QGuiApplication>
#include <string>
#include <utility>

#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/window/tags/picker_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/chart/date_range_row_view.h"

namespace vek::app::ui::chart {

namespace {
core::keymap::ChordFlags held_modifiers() {
  const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
  return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::AltModifier), m.testFlag(Qt::ShiftModifier),
          m.testFlag(Qt::MetaModifier)};
}
}  // namespace

toolkit::View* range_preset_button(const app::chart_shell::PresetCell& cell, bool selected,
                                   app::chart_shell::RangeCallback on_change,
                                   app::chart_shell::PresetContext context) {
  // `selected` is fixed for the button's life: the style closure holds a copy, so showing another
  // state takes a new button, which is what the panel's cells build.
  auto* b = toolkit::label(cell.label, [selected] { return app::tags::range_pill_style(selected); });
  b->setObjectName(QStringLiteral("range-preset"));
  b->set_alignment(Qt::AlignCenter);
  // The modifiers are read inside the click, so a Ctrl pressed after the button was built still
  // counts. The closure owns its range, callback and context, as the cell reference may be gone by
  // then.
  b->set_on_click([range = cell.range, on_change = std::move(on_change), context = std::move(context)] {
    return app::chart_shell::range_preset_click(context, range, on_change, held_modifiers());
  });
  return b;
}

toolkit::View* range_panel(app::chart_shell::RangeCallback on_change,
                           reactive::Signal<core::TimeRange> pane_range, DateRowInputs date_row,
                           app::chart_shell::PresetContext context) {
  namespace shell = app::chart_shell;
  auto* panel = toolkit::box(toolkit::Axis::Column, shell::range_panel_style);
  panel->setObjectName(QStringLiteral("range-panel"));
  auto* grid = toolkit::box(toolkit::Axis::Column, shell::preset_grid_style);
  for (const auto& presets : shell::range_panel_rows()) {
    auto* row = toolkit::box(toolkit::Axis::Row, shell::preset_grid_style);
    for (const shell::PresetCell& cell : presets) {
      auto* slot = toolkit::box(toolkit::Axis::Row, shell::preset_cell_style);
      // Created in the slot's scope, so the signal belongs to the slot that shows it.
      auto selected = slot->scope().run([&] { return reactive::create_signal(false); });
      toolkit::derive<bool>(slot, selected, [pane_range, range = cell.range] {
        return shell::preset_selected(pane_range.get(), range);
      });
      toolkit::dyn_child(slot, [selected, cell, on_change, context]() -> QWidget* {
        const bool on = selected.get();
        // Untracked, so that signals read while the button is built don't become reasons to build
        // it again; `selected`, read just above, is the one dependency.
        return reactive::untrack([&] {
          toolkit::View* button = range_preset_button(cell, on, on_change, context);
          toolkit::bind(button, shell::range_preset_fill_style, 1);
          return button;
        });
      });
      row->add(slot);
    }
    grid->add(row);
  }
  panel->add(grid);
  panel->add(toolkit::box(toolkit::Axis::Row, app::theme::divider_style));
  panel->add(date_range_row(
      date_row.range, date_row.calendar_target, date_row.range_preview,
      [on_change](const core::TimeRange& r) {
        // An empty callback is allowed: the date row then changes nothing.
        if (on_change) on_change(-1, r, false);
      },
      date_row.today, toolkit::Axis::Flow, date_row.first_day, date_row.calendar_first_day));
  return panel;
}

}  // namespace vek::app::ui::chart
