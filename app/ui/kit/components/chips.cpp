/*
 * Builds small markers by binding style functions to fresh views; both chips share one builder and
 * differ only in where their text and colour come from.
 */
#include "app/ui/kit/components/chips.h"

#include "app/logic/kit/components/chips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"

namespace vek::app::ui::components {

namespace logic = app::components;

namespace {

// The colour is asked for on every style run, so a theme key follows a theme switch.
toolkit::View* calendar_chip_in(const std::string& text, std::function<core::theme::Color()> colour) {
  auto* chip = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(chip, [] { return logic::pill_look_style(); });
  const std::string_view svg = logic::calendar_icon_svg();
  // QByteArray copies the bytes by their length, so the view needs no terminating zero.
  auto* icon = new toolkit::SvgIcon(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  toolkit::bind(icon, [colour] { return logic::calendar_icon_style(colour()); });
  chip->add(icon);
  auto* label = new toolkit::TextLabel(QString::fromStdString(text));
  toolkit::bind(label, [colour] { return logic::chip_text_style(colour()); });
  chip->add(label);
  return chip;
}

}  // namespace

toolkit::View* calendar_chip(const std::string& text, core::theme::Color colour) {
  // A plain colour is wrapped as a function that returns it, so this chip's icon and text keep
  // that colour through a theme switch.
  return calendar_chip_in(text, [colour] { return colour; });
}

toolkit::View* name_date_caption(const std::optional<std::string>& name, std::chrono::year_month_day date,
                                 int64_t days) {
  // The text is composed once, from the days given now; only the colour is worked out again on
  // later style runs.
  return calendar_chip_in(logic::name_date_caption_text(name, date, days),
                          [days] { return logic::name_date_caption_color(days); });
}

toolkit::View* color_dot(std::function<core::theme::Color()> colour, double diameter) {
  auto* dot = new toolkit::View(toolkit::Axis::Row);
  // The diameter is fixed at the call; only the colour is asked for again.
  toolkit::bind(
      dot, [colour = std::move(colour), diameter] { return logic::color_dot_style(colour(), diameter); });
  return dot;
}

}  // namespace vek::app::ui::components
