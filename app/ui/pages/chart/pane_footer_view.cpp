/*
 * Builds the row of range controls under a pane and, separately, the pill that picks the pane's
 * scale. The footer takes a width class and lays out presets with a date row, presets with one
 * date field, or a single button whose popup holds the range panel. Choices leave through the
 * callbacks in the context, and labels and selected presets follow the model's signals. In the
 * medium layout the row also reports the width it needs back to the model.
 */
#include "app/ui/pages/chart/pane_footer_view.h"

#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/logic/kit/components/entry.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/chart/legend.h"
#include "app/logic/pages/chart/pane_footer.h"
#include "app/logic/pages/chart/pane_menu.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/chart/date_range_row_view.h"

namespace vek::app::ui::chart {

namespace {
namespace cp = app::chart_pane;
using app::theme::StyleRecord;

QWidget* spacer() { return toolkit::grow_spacer(); }

// A popup of `width` under the control, toggled by its clicks.
void toggle_popup(QWidget* anchor, reactive::Signal<std::optional<toolkit::OverlayId>> open, double width,
                  std::function<QWidget*(std::function<void()>)> content) {
  components::AnchoredPopoverSpec spec;
  spec.width = width;
  // Moved into the spec; the builder gets a close callback, which it is free to ignore.
  spec.content = std::move(content);
  components::toggle_anchored_popover(anchor, open, std::move(spec));
}
}  // namespace

QWidget* range_preset_row(const FooterContext& ctx) {
  auto* group = toolkit::box(toolkit::Axis::Row, app::chart_pane::range_preset_group_style);
  group->setObjectName(QStringLiteral("range-preset-row"));
  for (const app::chart_shell::PresetCell& cell : app::chart_pane::range_presets()) {
    auto* slot = toolkit::box(toolkit::Axis::Row, [] {
      app::theme::StyleRecord s;
      s.flex_shrink = 0;
      return s;
    });
    // Each preset has a slot of its own, so a new range replaces the button inside and leaves the
    // slots and their order alone.
    toolkit::dyn_child(slot, [cell, ctx, range = ctx.v.time_range]() -> QWidget* {
      const bool selected = app::chart_shell::preset_selected(range.get(), cell.range);
      // Only the range read above should rebuild the button. Building it untracked keeps signals
      // read during construction from becoming further triggers.
      return reactive::untrack(
          [&] { return range_preset_button(cell, selected, ctx.on_range, ctx.presets); });
    });
    group->add(slot);
  }
  return group;
}

QWidget* range_button(const FooterContext& ctx) {
  namespace cp = app::chart_pane;
  auto* button = toolkit::box(toolkit::Axis::Row, cp::range_button_style);
  button->setObjectName(QStringLiteral("range-button"));
  auto* label = toolkit::label("", app::theme::caption_emphasis_primary_style);
  toolkit::bind_text(label, [r = ctx.v.time_range] { return std::string(cp::range_label(r.get())); });
  button->add(label);
  button->add(toolkit::label("\u25BE", app::theme::caption_tertiary_indent_style));
  reactive::Signal<std::optional<toolkit::OverlayId>> open;
  // Created in the button's scope, so the signal that tells toggling clicks whether a popup is
  // open lasts as long as the button.
  button->scope().run([&] { open = reactive::create_signal(std::optional<toolkit::OverlayId>()); });
  QPointer<toolkit::View> guard(button);
  button->set_on_click([guard, open, ctx] {
    // The handler holds the button weakly, since a strong copy of the pointer would not notice its
    // deletion; the popup needs a live anchor.
    if (!guard) return app::components::EventFlow::Stop;
    toggle_popup(guard, open, cp::kRangeMenuWidth, [ctx](std::function<void()>) -> QWidget* {
      DateRowInputs row = ctx.date_row;
      return range_panel(ctx.on_range, ctx.v.time_range, row, ctx.presets);
    });
    return app::components::EventFlow::Stop;
  });
  return button;
}

QWidget* pane_footer(const FooterContext& ctx, app::chart_pane::PaneWidthClass width_class) {
  namespace cp = app::chart_pane;
  // The class is captured by value and fixed for this row, so another width class takes another
  // call.
  auto* row = toolkit::box(toolkit::Axis::Row, [width_class] { return cp::footer_row_style(width_class); });
  row->setObjectName(QStringLiteral("pane-footer"));
  switch (width_class) {
    case cp::PaneWidthClass::Wide: {
      // This spacer and its twin at the end share the free room, which centres the controls
      // between them.
      row->add(spacer());
      row->add(range_preset_row(ctx));
      auto preview = ctx.date_row.range_preview;
      // The date row reports a bare range, so the wrapper supplies the other two arguments of
      // on_range, and a missing callback makes a pick do nothing.
      row->add(date_range_row(
          ctx.v.time_range, ctx.date_row.calendar_target, preview,
          [on = ctx.on_range](const core::TimeRange& r) {
            if (on) on(-1, r, false);
          },
          ctx.date_row.today, toolkit::Axis::Row, ctx.date_row.first_day, ctx.date_row.calendar_first_day));
      row->add(spacer());
      break;
    }
    case cp::PaneWidthClass::Medium: {
      row->add(spacer());
      row->add(range_preset_row(ctx));
      // Only the start date has a field at this width.
      row->add(date_field(ctx.date_row.calendar_target, app::date_range_inputs::RangeBound::Start,
                          {ctx.date_row.calendar_first_day, ctx.date_row.first_day}));
      row->add(spacer());
      // The width this row takes whole, with the footer's padding (8 each side): a narrower
      // pane takes the range button. Told after the build, which it may replace.
      QPointer<toolkit::View> measured(row);
      // The row is the timer's context, so the call is dropped if the row is destroyed first.
      QTimer::singleShot(0, row, [measured, need = ctx.v.medium_footer_need] {
        // A row hinted at 420 reports 436. The signal is checked too, as it belongs to the model
        // and may end before the row.
        if (measured && need.is_alive()) cp::track_size(need, measured->sizeHint().width() + 16.0);
      });
      break;
    }
    case cp::PaneWidthClass::Narrow:
      row->add(spacer());
      row->add(range_button(ctx));
      row->add(spacer());
      break;
  }
  return row;
}

QWidget* scale_menu(size_t pane_index, core::Normalize current,
                    std::function<void(size_t, core::Normalize)> on_select, std::function<void()> close) {
  namespace cp = app::chart_pane;
  using N = core::Normalize;
  auto* column = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.row_gap = 2;
    return s;
  });
  column->setObjectName(QStringLiteral("scale-menu"));
  for (N n : {N::Absolute, N::Percent, N::LogScale}) {
    // Decided once from the scale passed in; the menu does not follow later changes while it is
    // open.
    const bool selected = n == current;
    auto* row = toolkit::box(toolkit::Axis::Row, [selected] { return cp::scale_menu_row_style(selected); });
    row->add(toolkit::label(cp::scale_name(n), [] {
      app::theme::StyleRecord s;
      s.flex_grow = 1;
      return s;
    }));
    row->add(toolkit::label(cp::scale_label(n), [] {
      app::theme::StyleRecord s;
      s.color = app::theme::color(core::theme::ThemeToken::TextSecondary);
      return s;
    }));
    row->set_on_click([on_select, close, pane_index, n] {
      // The choice is reported before the menu closes. Either callback may be empty, and picking
      // the current scale is reported like any other.
      if (on_select) on_select(pane_index, n);
      if (close) close();
      return app::components::EventFlow::Stop;
    });
    column->add(row);
  }
  return column;
}

QWidget* scale_control(const app::chart_pane::PaneModel& v,
                       std::function<void(size_t, core::Normalize)> on_select) {
  namespace cp = app::chart_pane;
  auto* pill = toolkit::label("", [] { return cp::pill_style(); });
  pill->setObjectName(QStringLiteral("scale-control"));
  // The pill shows the short label of the present scale and follows the signal, unlike the menu's
  // mark.
  toolkit::bind_text(pill, [n = v.normalize] { return cp::scale_label(n.get()); });
  reactive::Signal<std::optional<toolkit::OverlayId>> open;
  pill->scope().run([&] { open = reactive::create_signal(std::optional<toolkit::OverlayId>()); });
  QPointer<toolkit::TextLabel> guard(pill);
  pill->set_on_click([guard, open, v, on_select] {
    if (!guard) return app::components::EventFlow::Stop;
    // Read at the click, so each opening marks the scale in force at that moment.
    const core::Normalize current = v.normalize.get_untracked();
    toggle_popup(guard, open, cp::kScaleMenuWidth,
                 [i = v.pane_index, current, on_select](std::function<void()> close) -> QWidget* {
                   return scale_menu(i, current, on_select, std::move(close));
                 });
    return app::components::EventFlow::Stop;
  });
  // The keymap is consulted once, at build. Without one the tooltip text is made from an empty
  // list of bindings; with one, the local handle keeps the bindings in place while the span over
  // them is read.
  const auto map = app::components::current_keymap();
  const std::string tip =
      cp::scale_tooltip_text(map ? std::span<const core::keymap::KeyBinding>(map->bindings)
                                 : std::span<const core::keymap::KeyBinding>());
  // Callers get the tooltip's widget, with the pill that carries the object name and the click
  // handler passed into it.
  return components::hint_tooltip(pill, tip);
}

}  // namespace vek::app::ui::chart
