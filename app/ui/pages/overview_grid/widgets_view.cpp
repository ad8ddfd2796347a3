/*
 * Builds small toolkit views and ties their look and text to bindings that run again when a signal
 * or the theme they read changes. Arguments passed as plain values are fixed when the view is
 * built, while those passed as functions are called inside a binding and stay live. Each function
 * returns a raw pointer to a new view, which the caller adds to a parent. Rows and chips answer
 * clicks by running their action and stopping the event.
 */
#include "app/ui/pages/overview_grid/widgets_view.h"

#include <QPainter>
#include <QPointer>
#include <memory>
#include <utility>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/ui/kit/toolkit/bindings.h"

namespace vek::app::ui::overview_grid {

namespace {
using app::theme::StyleRecord;

// A track whose fill it paints itself: the toolkit's boxes have no percentage widths.
class BarTrack final : public toolkit::View {
 public:
  // The span is fixed for the life of the track; only the fill can change, through set_fill. A new
  // span needs a new track.
  explicit BarTrack(logic::BarSpan span) : View(toolkit::Axis::Row), span_(span) {}
  void set_fill(StyleRecord fill) {
    // An equal fill returns early, so an effect that runs again with the same colour causes no
    // repaint.
    if (fill == fill_) return;
    fill_ = std::move(fill);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // The base class paints first, so the fill lies on top of the track's own background.
    View::paintEvent(event);
    // Until set_fill has delivered a background there is nothing to draw, and an empty span leaves
    // the bare track.
    if (!fill_.background || span_.width <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = contentsRect();
    // The span's left and width are percentages of the contents area. In an area 200 wide, left 25
    // and width 50 give a fill that starts 50 in and is 100 wide.
    const QRectF fill(area.left() + area.width() * span_.left / 100, area.top(),
                      area.width() * span_.width / 100, area.height());
    const double radius = fill_.radius.value_or(0);
    p.setPen(Qt::NoPen);
    p.setBrush(toolkit::to_qcolor(*fill_.background));
    p.drawRoundedRect(fill, radius, radius);
  }

 private:
  logic::BarSpan span_;
  StyleRecord fill_;
};
}  // namespace

toolkit::TextLabel* symbol_cell(const std::string& symbol, double width) {
  return toolkit::label(symbol, [width] { return logic::mono_symbol_cell_style(width); });
}

// Text and tone are both taken from one value at build time, so the binding follows only the
// theme.
toolkit::TextLabel* change_cell(std::optional<double> value, double width) {
  const logic::TonedText shown = logic::signed_percent(value);
  auto* l = toolkit::label(shown.text,
                           [tone = shown.tone, width] { return logic::mono_cell_end_style(tone, width); });
  l->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

toolkit::TextLabel* change_cell(std::function<std::optional<double>()> value, double width) {
  auto* l = new toolkit::TextLabel;
  l->set_alignment(Qt::AlignRight | Qt::AlignVCenter);
  // The binding holds a guarded pointer because it touches the label itself; once the label is
  // gone, the pointer reads null and the text is left alone.
  QPointer<toolkit::TextLabel> guard(l);
  // One binding: the text is set inside the style run, so text and tone never disagree.
  toolkit::bind(l, [guard, value = std::move(value), width] {
    const logic::TonedText shown = logic::signed_percent(value());
    if (guard) guard->set_text(QString::fromStdString(shown.text));
    return logic::mono_cell_end_style(shown.tone, width);
  });
  return l;
}

toolkit::TextLabel* widget_empty_label(const std::string& message) {
  return toolkit::label(message, [] { return logic::widget_empty_label_style(); });
}

toolkit::TextLabel* widget_secondary_label(const std::string& text) {
  return toolkit::label(text, [] { return logic::widget_secondary_label_style(); });
}

toolkit::TextLabel* option_caption(const std::string& label) {
  return toolkit::label(label, [] { return logic::option_caption_style(); });
}

// The parts source is called once for the figure and again for the note, so it should be cheap and
// give the same answer for the same signals. The note's look is derived from the figure's, so a
// change in the figure's style reaches both labels.
toolkit::View* figure_with_note(std::function<app::performance::FigureAndNote()> parts,
                                std::function<app::theme::StyleRecord()> figure_style) {
  auto* value = new toolkit::TextLabel;
  value->setObjectName(QStringLiteral("overview-metric-value"));
  toolkit::bind_text(value, [parts] { return parts().figure; });
  toolkit::bind(value, figure_style);
  auto* note = new toolkit::TextLabel;
  note->setObjectName(QStringLiteral("overview-metric-note"));
  toolkit::bind_text(note, [parts] { return parts().note; });
  toolkit::bind(note, [figure_style] { return app::performance::value_note_style(figure_style()); });
  auto* line = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(line, [] { return StyleRecord{}; });
  line->add(value);
  line->add(note);
  return line;
}

// The amount is formatted once, outside the binding, and only the masking runs again. A changed
// amount, name or percentage therefore needs a new row.
toolkit::View* security_row(const state::AppState& s, const SecurityRowData& data) {
  auto* row = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(row, [] { return logic::security_row_style(); });
  row->add(symbol_cell(data.symbol, 46));
  row->add(widget_secondary_label(data.name));
  auto* amount = new toolkit::TextLabel;
  toolkit::bind(amount, [] { return logic::row_amount_style(); });
  // Reads the hide-amounts flag, so hiding masks the figure in place.
  toolkit::bind_text(amount, [text = logic::format_amount(data.amount, data.currency)] {
    return visibility::mask_amount(text);
  });
  row->add(amount);
  row->add(change_cell(data.first_change, 56));
  row->add(change_cell(data.second_change, 60));
  // The click may come long after the caller's row data is gone, so the symbol and name are copied
  // into the handler.
  row->set_on_click([s, symbol = data.symbol, name = data.name] {
    logic::open_security_from_widget(s, symbol, name);
    return toolkit::EventFlow::Stop;
  });
  return row;
}

toolkit::View* stat_tile(std::function<std::string()> caption,
                         std::function<logic::widgets::StatTileValue()> value) {
  auto* tile = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord stack;
  stack.row_gap = 2;
  // The gap is a constant that reads neither theme nor signal, so it is set directly and needs no
  // binding.
  tile->set_layer(0, stack);
  // The caption starts empty and gets its text from the binding on the next line.
  auto* named = toolkit::label(std::string(), [] { return logic::stat_caption_style(); });
  toolkit::bind_text(named, std::move(caption));
  tile->add(named);
  auto* shown = new toolkit::TextLabel;
  toolkit::bind_text(shown, [value] { return value().text; });
  toolkit::bind(shown, [value] { return logic::stat_value_style(value().color); });
  tile->add(shown);
  return tile;
}

toolkit::TextLabel* toggle_chip(const std::string& label, reactive::Signal<bool> current, bool value,
                                std::function<void()> on_click) {
  // try_get answers an optional, and an empty one equals neither true nor false. Without a value,
  // both chips of an on/off pair are drawn unselected.
  auto* chip = toolkit::label(
      label, [current, value] { return logic::toggle_chip_style(current.try_get() == value); });
  chip->set_on_click([on_click = std::move(on_click)] {
    if (on_click) on_click();
    return toolkit::EventFlow::Stop;
  });
  return chip;
}

toolkit::TextLabel* range_chip(const std::string& label, reactive::Signal<core::TimeRange> current,
                               core::TimeRange range, std::function<void()> on_click) {
  auto* chip = toolkit::label(label, [current, range] {
    // If the signal has no value to give, the chip is styled against a default-constructed range.
    return logic::range_chip_style(current.try_get().value_or(core::TimeRange{}), range);
  });
  chip->set_on_click([on_click = std::move(on_click)] {
    if (on_click) on_click();
    return toolkit::EventFlow::Stop;
  });
  return chip;
}

toolkit::View* bar_track(logic::BarSpan span, ColourSource colour, double height) {
  auto* track = new BarTrack(span);
  // The binding styles the track only: full width, the given height and the muted background. The
  // fill arrives separately through the effect below.
  toolkit::bind(track, [height] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    s.height = app::theme::Length::px(height);
    s.radius = 2;
    s.background = app::theme::color(core::theme::ThemeToken::BgMuted);
    return s;
  });
  QPointer<BarTrack> guard(track);
  // The effect is created in the track's own scope and not the caller's, which ties it to the
  // track. The outer lambda captures by reference and moves the colour source out, so it relies on
  // being run before this function returns.
  track->scope().run([&] {
    reactive::create_effect([guard, colour = std::move(colour)] {
      // Calling the colour source inside the effect is what makes the effect follow the signals
      // and theme it reads.
      app::theme::StyleRecord fill = logic::bar_fill_style(colour());
      if (guard) guard->set_fill(std::move(fill));
    });
  });
  return track;
}

toolkit::View* swatch(double side, ColourSource colour) {
  auto* box = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(box,
                [side, colour = std::move(colour)] { return app::components::swatch_style(side, colour()); });
  return box;
}

// The clock is read inside the binding, so the dot changes at the open or close only when what the
// clock source reads changes.
toolkit::View* market_session_dot(std::function<core::Instant()> now) {
  auto* dot = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(dot, [now = std::move(now)] {
    return logic::market_session_dot_style(logic::market_session_open(now()));
  });
  return dot;
}

toolkit::TextLabel* market_session_label(std::function<core::Instant()> now) {
  auto* line = new toolkit::TextLabel;
  toolkit::bind(line, [] { return logic::market_session_text_style(); });
  toolkit::bind_text(line, [now = std::move(now)] { return logic::market_session_text(now()); });
  return line;
}

}  // namespace vek::app::ui::overview_grid
