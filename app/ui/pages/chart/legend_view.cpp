/*
 * Builds a pane's legend and keeps it current. legend_strip gathers rows, indicators and flags
 * into one input signal, and legend_body makes the strip anew from that value, while crosshair
 * values, drag state and hover reach the existing widgets through finer bindings. The entries sit
 * in a scroll area capped to the room left in the pane, and its content width is reported back
 * through the model. When the model's overflow flag is set, a chip opens a popup that lists the
 * same entries through the same row and chip builders. Hiding the legend only switches display
 * between the strip's container and the pill.
 */
#include "app/ui/pages/chart/legend_view.h"

#include <QEnterEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/pages/chart/legend.h"
#include "app/ui/kit/components/anchored_popover.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/width_watch.h"

namespace vek::app::ui::chart {

namespace {
namespace cp = app::chart_pane;
using app::theme::Length;
using app::theme::StyleRecord;

// A box that tells when the pointer enters and leaves it, and hands a secondary press on.
class PointerBox final : public toolkit::View {
 public:
  explicit PointerBox(toolkit::Axis axis) : toolkit::View(axis) {}
  std::function<void(bool)> on_hover;
  std::function<void(QPoint)> on_secondary;  // in window coordinates

 protected:
  void enterEvent(QEnterEvent* event) override {
    if (on_hover) on_hover(true);
    toolkit::View::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    if (on_hover) on_hover(false);
    toolkit::View::leaveEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    // Without a handler a secondary press goes on to the base class like any other button; with
    // one it is accepted and ends here.
    if (event->button() == Qt::RightButton && on_secondary) {
      // The position arrives relative to this box and is converted, since the menu opened from it
      // is placed in the window.
      on_secondary(mapTo(window(), event->position().toPoint()));
      event->accept();
      return;
    }
    toolkit::View::mousePressEvent(event);
  }
};

// The entries' row, shown up to its maximum, which keeps the strip clear of the value axis's
// labels: as wide as its content when that fits, else cut after the last part that fits
// whole, so no figure shows in part.
class SideScroll final : public QScrollArea {
 public:
  explicit SideScroll(QWidget* content) {
    setFrameShape(QFrame::NoFrame);
    // The content keeps the size that fit() gives it. A resizable area would stretch or squeeze it
    // to the viewport, and the edges measured in pieces() would move with the cut.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // The scroll area takes ownership of the content here; the event filter below needs widget()
    // to be set already.
    setWidget(content);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    fit();
  }
  // Content 300 wide under a maximum of 400 is hinted at 300. Content 500 wide under the same
  // maximum gets whatever legend_cut picks from the measured edges, with the fraction dropped.
  QSize sizeHint() const override {
    const QSize hint = widget() ? widget()->sizeHint() : QSize();
    if (hint.width() <= maximumWidth()) return hint;
    // The parts have their places once shown; asked again then.
    if (!isVisible()) return {maximumWidth(), hint.height()};
    const auto [entries, parts] = pieces();
    return {static_cast<int>(cp::legend_cut(entries, parts, maximumWidth())), hint.height()};
  }
  // A zero minimum width lets the layout narrow the area below its content, while the height stays
  // that of the content so the row is not clipped from below.
  QSize minimumSizeHint() const override { return {0, widget() ? widget()->sizeHint().height() : 0}; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A text or child that changes size posts a layout request to the content. As the area does
    // not resize its widget, the content has to be fitted again here.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) fit();
    return QScrollArea::eventFilter(watched, event);
  }
  void showEvent(QShowEvent* event) override {
    QScrollArea::showEvent(event);
    // The hint given before showing was the plain maximum. Now that isVisible() holds, the layout
    // must ask again to get the cut one.
    updateGeometry();
  }
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }  // the pane zooms

 private:
  void fit() {
    // Resized to its full hint even when that is wider than the area; the overhang is what gets
    // cut off.
    if (QWidget* w = widget()) w->resize(w->sizeHint());
    updateGeometry();
  }
  // The content's entries (series rows, indicator chips) and innermost widgets (texts,
  // swatches) by their edges in the content.
  std::pair<std::vector<cp::LegendPart>, std::vector<cp::LegendPart>> pieces() const {
    // Edges are left and right in content coordinates: a label 25 wide at x 10 inside a row at x
    // 30 gives 40 and 65. Both lists may hold overlapping spans, and follow the order of the
    // widget tree.
    std::vector<cp::LegendPart> entries, out;
    QWidget* content = widget();
    if (!content) return {};
    for (const QWidget* w : content->findChildren<QWidget*>()) {
      if (!w->isVisibleTo(content) || w->width() <= 0) continue;
      const double left = w->mapTo(content, QPoint(0, 0)).x();
      if (w->objectName() == QLatin1String("legend-row") ||
          w->objectName() == QLatin1String("legend-indicator"))
        entries.push_back({left, left + w->width()});
      // A widget's children include its layout and other plain objects, so only child widgets
      // count against being a leaf.
      const bool leaf = std::none_of(w->children().begin(), w->children().end(),
                                     [](const QObject* c) { return c->isWidgetType(); });
      if (leaf) out.push_back({left, left + w->width()});
    }
    return {std::move(entries), std::move(out)};
  }
};

toolkit::TextLabel* text(std::string_view t, std::function<StyleRecord()> style) {
  return toolkit::label(t, std::move(style));
}

// One chip of an indicator's line: a click hides or shows its indicator.
QWidget* indicator_chip(const LegendContext& ctx, const std::vector<core::IndicatorInstance>& list,
                        const cp::IndicatorChip& chip) {
  auto* c = toolkit::box(toolkit::Axis::Row, cp::indicator_chip_style);
  c->setObjectName(QStringLiteral("legend-indicator"));
  // Fixed at 8 by 8 with no shrinking, so the colour mark keeps its shape when the row is tight.
  c->add(toolkit::box(toolkit::Axis::Row, [color = chip.color] {
    StyleRecord s;
    s.width = Length::px(8);
    s.height = Length::px(8);
    s.min_width = Length::px(8);
    s.flex_shrink = 0;
    s.radius = 2;
    s.background = color;
    return s;
  }));
  c->add(text(chip.label, [visible = chip.visible] { return cp::indicator_chip_label_style(visible); }));
  // The chip works on the list it was built from, and its index refers to that list. The toggle
  // yields a whole new list, which is handed on for this pane; with no result or no setter the
  // click is swallowed without effect.
  c->set_on_click([list, index = chip.index, set = ctx.set_indicators, pane = ctx.v.pane_index] {
    if (auto next = cp::toggle_legend_indicator(list, index); next && set) set(pane, std::move(*next));
    return app::components::EventFlow::Stop;
  });
  return c;
}

// Each chip of the indicators' lines, side by side.
QWidget* indicator_output_lines(const LegendContext& ctx, const std::vector<core::IndicatorInstance>& list) {
  auto* row = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.row_gap = 4;
    s.column_gap = 4;
    s.align_items = app::theme::AlignItems::Center;
    s.flex_shrink = 0;
    return s;
  });
  for (const cp::IndicatorChip& chip : cp::indicator_output_lines(list))
    row->add(indicator_chip(ctx, list, chip));
  return row;
}

// The "12 ▾" chip while the entries overflow: a click opens the list of them.
QWidget* legend_overflow_chip(const LegendContext& ctx, const std::vector<cp::LegendRow>& rows,
                              const std::vector<core::IndicatorInstance>& indicators, bool shown,
                              uint32_t tick) {
  // The strip adds the result unconditionally, so a widget of no width is returned in place of
  // null.
  if (!shown) {
    auto* none = new QWidget;
    none->setFixedWidth(0);
    return none;
  }
  auto* chip = toolkit::box(toolkit::Axis::Row, cp::overflow_chip_style);
  chip->setObjectName(QStringLiteral("legend-overflow"));
  // Counts every entry, not just those cut off: 9 series rows and 3 indicator chips read 12.
  const size_t entries = rows.size() + cp::indicator_output_lines(indicators).size();
  chip->add(text(std::to_string(entries), [] {
    StyleRecord s;
    s.font_size = 11;
    s.font_weight = 700;
    s.color = app::theme::color(core::theme::ThemeToken::TextSecondary);
    return s;
  }));
  chip->add(text("\u25BE", [] {
    StyleRecord s;
    s.font_size = 10;
    s.color = app::theme::color(core::theme::ThemeToken::TextSecondary);
    return s;
  }));
  reactive::Signal<std::optional<toolkit::OverlayId>> open;
  // Made inside the chip's scope so the popup's id signal lives as long as the chip, not just this
  // call.
  chip->scope().run([&] { open = reactive::create_signal(std::optional<toolkit::OverlayId>()); });
  QPointer<toolkit::View> guard(chip);
  chip->set_on_click([guard, open, ctx, rows, indicators, tick] {
    if (!guard) return app::components::EventFlow::Stop;
    components::AnchoredPopoverSpec spec;
    spec.width = cp::kOverflowPopupWidth;
    spec.options.max_height = 200;
    // Runs when the popup is built, on copies of the rows and indicators taken with the chip; the
    // list does not refer back to the strip.
    spec.content = [ctx, rows, indicators, tick](std::function<void()>) -> QWidget* {
      return legend_overflow_list(ctx, rows, indicators, tick);
    };
    components::toggle_anchored_popover(guard, open, std::move(spec));
    return app::components::EventFlow::Stop;
  });
  return chip;
}

// All that makes the strip rebuild, held as one comparable value.
struct LegendInput {
  std::vector<cp::LegendRow> rows;
  std::vector<core::IndicatorInstance> indicators;
  bool overflow = false;
  // Not read by legend_body. It is here so that flipping it changes the input and the rows, whose
  // texts depend on the flag, are built again.
  bool amounts_hidden = false;
  friend bool operator==(const LegendInput&, const LegendInput&) = default;
};

// The strip's content, rebuilt from its input; nothing at all without series rows.
QWidget* legend_body(const LegendContext& ctx, const LegendInput& in) {
  // Indicators alone do not bring up the strip: no rows and three indicators still give this empty
  // widget.
  if (in.rows.empty()) {
    auto* none = new QWidget;
    none->setFixedSize(0, 0);
    return none;
  }
  const cp::PaneModel& v = ctx.v;
  // Read untracked because this runs inside the container's dynamic child: a tracked read would
  // rebuild the whole strip on each tick.
  const uint32_t tick = v.crosshair_tick.get_untracked();
  auto* content = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.align_items = app::theme::AlignItems::Center;
    s.flex_shrink = 0;
    return s;
  });
  auto* series = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.row_gap = 16;
    s.column_gap = 16;
    s.align_items = app::theme::AlignItems::Center;
    s.flex_shrink = 0;
    return s;
  });
  for (const cp::LegendRow& row : in.rows) series->add(symbol_change_row(ctx, row, tick));
  content->add(series);
  if (!in.indicators.empty()) {
    content->add(toolkit::box(toolkit::Axis::Row, cp::legend_separator_style));
    content->add(indicator_output_lines(ctx, in.indicators));
  }
  // Reports the uncut width of the entries, not that of the scroll area. Equal widths are not
  // written again, which keeps layout passes from waking the signal's readers.
  toolkit::watch_width(content, [w = v.legend_content_width](double width) {
    if (w.is_alive() && w.get_untracked() != width) w.set(width);
  });
  auto* scroll = new SideScroll(content);
  scroll->setObjectName(QStringLiteral("legend-scroll"));
  QPointer<SideScroll> scroll_guard(scroll);
  content->scope().run([&] {
    reactive::create_effect([scroll_guard, room = v.legend_room, overflow = v.legend_overflow] {
      // Both signals are read before the guard is checked, so the effect is subscribed to them on
      // each run. The cap takes the overflow flag into account as well as the room.
      const double cap = cp::legend_scroll_cap(room.get(), overflow.get());
      if (!scroll_guard) return;
      // sizeHint() compares against maximumWidth(), so a new cap can change both the hint and the
      // place of the cut.
      scroll_guard->setMaximumWidth(static_cast<int>(cap));
      scroll_guard->updateGeometry();
    });
  });

  auto* strip = new PointerBox(toolkit::Axis::Row);
  strip->setObjectName(QStringLiteral("legend-strip"));
  toolkit::bind(strip, cp::legend_strip_style);
  strip->on_hover = [h = v.legend_hovered](bool inside) {
    // Only a real change is written; the hide button's style reads this signal.
    if (h.is_alive() && h.get_untracked() != inside) h.set(inside);
  };
  strip->add(scroll);
  strip->add(legend_overflow_chip(ctx, in.rows, in.indicators, in.overflow, tick));
  auto* hide = text("\u2014", [h = v.legend_hovered] { return cp::legend_hide_button_style(h.get()); });
  hide->setObjectName(QStringLiteral("legend-hide"));
  hide->set_on_click([hidden = ctx.legend_hidden, writer = ctx.writer] {
    cp::hide_legend(hidden, writer);
    return app::components::EventFlow::Stop;
  });
  // The tooltip helper returns the widget to place, so that one is added and not the label itself.
  strip->add(components::hint_tooltip(hide, "Hide legend"));
  return strip;
}
}  // namespace

QWidget* symbol_change_row(const LegendContext& ctx, const app::chart_pane::LegendRow& row, uint32_t tick) {
  namespace cp = app::chart_pane;
  using app::theme::Length;
  using app::theme::StyleRecord;
  const cp::PaneModel& v = ctx.v;
  // A flag that cannot be read counts as amounts shown.
  const bool hidden = v.body.hide_amounts.try_get().value_or(false);
  const cp::LegendRowTexts texts = cp::legend_row_texts(row, hidden);

  auto* box = new PointerBox(toolkit::Axis::Row);
  box->setObjectName(QStringLiteral("legend-row"));
  toolkit::bind(box, cp::legend_row_style);
  // Needs both the menu signals and a row marked as having a secondary menu; otherwise
  // on_secondary stays empty and the press passes through. The menu, row and callback are copied
  // because the press comes long after this call.
  if (ctx.row_menu && row.secondary)
    box->on_secondary = [menu = *ctx.row_menu, row, remove = ctx.remove_subject,
                         i = v.pane_index](QPoint at) {
      cp::open_legend_row_menu(menu, row,
                               [remove, i](const core::PaneSubject& subject) {
                                 // The menu knows only the subject; the pane index is added here,
                                 // and a missing remover makes the choice do nothing.
                                 if (remove) remove(i, subject);
                               },
                               {static_cast<double>(at.x()), static_cast<double>(at.y())});
    };

  if (ctx.remove_subject) {
    auto* remove = text("\u00D7", cp::legend_remove_style);
    remove->setObjectName(QStringLiteral("legend-remove"));
    // Removal goes by the row's origin, not by its label or its position in the list.
    remove->set_on_click([r = ctx.remove_subject, i = v.pane_index, subject = row.origin] {
      r(i, subject);
      return app::components::EventFlow::Stop;
    });
    box->add(remove);
  } else {
    // Fills the place of the remove glyph when there is no remover.
    box->add(toolkit::box(toolkit::Axis::Row, cp::remove_slot_placeholder_style));
  }
  if (row.loading) {
    box->add(text(cp::spinner_glyph(tick), cp::legend_spinner_style));
  } else {
    auto* none = new QWidget;
    none->setFixedWidth(0);
    box->add(none);
  }
  box->add(toolkit::box(toolkit::Axis::Row, [c = row.color] { return cp::legend_swatch_style(c); }));
  box->add(text(row.label, cp::legend_label_style));

  // The value follows the crosshair, a dash on a day without one; without a crosshair it is
  // the row's last.
  auto* value = text(texts.value, [has = !texts.value.empty(), dim = texts.dimmed] {
    return cp::legend_value_style(has, dim);
  });
  // Other rows keep the fixed text set above, so a hidden amount cannot come back through the
  // crosshair.
  if (row.has_data && !hidden && row.shows_amount)
    toolkit::bind_text(
        value, [values = v.crosshair_values, following = v.readout_span, row, fallback = texts.value] {
          const bool hovering = following.get().has_value();
          return values.with([&](const std::map<std::string, double>& map) {
            const auto it = map.find(row.label);
            // Values are looked up by label. If a row with last 101.5 finds 99 in the map, it
            // shows 99; if it finds nothing, it shows the dash while the readout has a value and
            // 101.5 otherwise.
            if (it == map.end()) return hovering ? cp::readout_value_text(std::nullopt) : fallback;
            // Formatting a copy with only its last value replaced gives crosshair and resting
            // values the same format. Amounts are known to be shown here, hence the false.
            cp::LegendRow at = row;
            at.last = it->second;
            return cp::legend_row_texts(at, false).value;
          });
        });
  box->add(value);

  // A row without data is passed on as exempt from the pending look below.
  const bool exempt = !row.has_data;
  auto* change = text("", [pending = v.body.interaction.drag_in_progress, pulse = v.crosshair_tick,
                           token = texts.change_token, exempt] {
    const bool p = pending.try_get().value_or(false);
    // The pulse is read only while a drag is in progress, so outside a drag its ticks do not
    // restyle the text and the count stays 0.
    const uint32_t n = p ? pulse.try_get().value_or(0) : 0;
    return cp::legend_change_style(cp::legend_change_color(app::theme::color(token), p, n, exempt));
  });
  // Text and colour are bound separately: the text depends on the drag flag alone and is not
  // redone at each pulse.
  toolkit::bind_text(change, [pending = v.body.interaction.drag_in_progress, t = texts.change, exempt] {
    return cp::pending_text(t, pending.try_get().value_or(false), exempt);
  });
  change->setObjectName(QStringLiteral("legend-change"));
  if (texts.change_hint.empty())
    box->add(change);
  else
    box->add(components::hint_tooltip(change, texts.change_hint));
  return box;
}

QWidget* legend_overflow_list(const LegendContext& ctx, const std::vector<app::chart_pane::LegendRow>& rows,
                              const std::vector<core::IndicatorInstance>& indicators, uint32_t tick) {
  namespace cp = app::chart_pane;
  using app::theme::StyleRecord;
  auto* list = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.set_padding(4, 4);
    return s;
  });
  list->setObjectName(QStringLiteral("legend-overflow-list"));
  // All rows are listed, including those still whole in the strip, so the popup agrees with the
  // count on its chip.
  for (const cp::LegendRow& row : rows) {
    auto* wrap = toolkit::box(toolkit::Axis::Row, cp::legend_row_hover_style);
    wrap->add(symbol_change_row(ctx, row, tick));
    list->add(wrap);
  }
  // The indicators' chips the strip may have dropped, under the rows, as the strip shows them.
  const std::vector<cp::IndicatorChip> chips = cp::indicator_output_lines(indicators);
  // The divider comes only with chips, so a list of rows alone does not end in a stray line.
  if (!chips.empty()) list->add(toolkit::box(toolkit::Axis::Row, app::theme::divider_style));
  for (const cp::IndicatorChip& chip : chips) {
    auto* wrap = toolkit::box(toolkit::Axis::Row, cp::legend_row_hover_style);
    wrap->add(indicator_chip(ctx, indicators, chip));
    list->add(wrap);
  }
  return list;
}

QWidget* legend_strip(const LegendContext& ctx) {
  namespace cp = app::chart_pane;
  using app::theme::StyleRecord;
  const cp::PaneModel& v = ctx.v;
  auto* stack = toolkit::box(toolkit::Axis::Column, [] { return StyleRecord{}; });
  stack->setObjectName(QStringLiteral("legend"));

  auto input = reactive::Signal<LegendInput>();
  // The signal belongs to the stack's scope, because the container's content, which reads it, is
  // rebuilt many times while the stack stays.
  stack->scope().run([&] { input = reactive::create_signal(LegendInput()); });
  // Four sources are folded into one value, so the strip has a single signal to rebuild from.
  toolkit::derive<LegendInput>(stack, input, [v] {
    LegendInput in;
    in.rows = v.body.legend.get();
    in.indicators = v.pane_indicators.get();
    in.overflow = v.legend_overflow.get();
    in.amounts_hidden = v.body.hide_amounts.try_get().value_or(false);
    return in;
  });
  auto* container = toolkit::box(toolkit::Axis::Row, [hidden = ctx.legend_hidden] {
    StyleRecord s;
    // Hiding takes the container out of the layout but keeps its content, so showing the legend
    // again needs no rebuild.
    s.display = hidden.get() ? app::theme::Display::None : app::theme::Display::Flex;
    return s;
  });
  container->setObjectName(QStringLiteral("legend-container"));
  // Reading the input here is what ties the content to it: a new value replaces the strip returned
  // before.
  toolkit::dyn_child(container, [ctx, input]() -> QWidget* { return legend_body(ctx, input.get()); });
  stack->add(container);

  auto* pill = toolkit::label("", cp::legend_pill_style);
  pill->setObjectName(QStringLiteral("legend-pill"));
  toolkit::bind_text(pill, [rows = v.body.legend] { return cp::legend_count_label(rows.get().size()); });
  pill->set_on_click([hidden = ctx.legend_hidden, writer = ctx.writer] {
    cp::show_legend(hidden, writer);
    return app::components::EventFlow::Stop;
  });
  auto* wrap = components::hint_tooltip(pill, "Show legend");
  // The display is bound on the tooltip's widget, not on the pill inside it, so a hidden pill
  // leaves no empty wrapper in the column. The row count matters as well as the hidden flag.
  toolkit::bind(
      wrap,
      [hidden = ctx.legend_hidden, rows = v.body.legend] {
        StyleRecord s;
        s.display = cp::legend_pill_shown(hidden.get(), rows.get().size()) ? app::theme::Display::Flex
                                                                           : app::theme::Display::None;
        return s;
      },
      1);
  stack->add(wrap);
  return stack;
}

}  // namespace vek::app::ui::chart
