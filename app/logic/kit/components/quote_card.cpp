/*
 * Prepares what a card view needs for one quote: the change text and its classification, the
 * sparkline data, the styles, and the layout decisions that depend on measured widths. It keeps no
 * state. Theme colours, fonts and masking are read at each call, so a style built earlier does not
 * follow a later change of them. The results of the two change tests are meant as the flags of
 * quote_change_style, and the widths kept through quote_width_update as the input of
 * quote_caption_hidden.
 */
#include "app/logic/kit/components/quote_card.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/logic/kit/animation/motion.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/visibility/visibility.h"
#include "core/theme/theme.h"

namespace vek::app::components {

namespace {
using core::theme::ThemeToken;

constexpr double kThirtyDays = 2'592'000;

// Scales only the alpha: 255 at 0.34 gives 86.7, stored as 87. The cap at 255 stops a factor above
// one from wrapping in eight bits; nothing bounds it below, so the factor must not be negative.
core::theme::Color alpha_times(core::theme::Color c, double factor) {
  c.a = static_cast<uint8_t>(std::min(std::lround(c.a * factor), 255L));
  return c;
}
}  // namespace

std::string quote_change_text(std::string_view change) {
  std::string text = visibility::mask_amounts_in_text(change);
  std::erase_if(text, [](char c) { return c == '(' || c == ')'; });
  return text;
}

// Looks for a digit from 1 to 9, so "+0.00%" is flat and "+0.01%" is not. A sentence without
// digits is flat too and takes the neutral colour; an empty text is not flat.
bool quote_change_flat(std::string_view change) {
  return !change.empty() && change.find_first_of("123456789") == std::string_view::npos;
}

// The letter test separates a sentence from a bare "—", which has no digit either. The cast is
// needed because isalpha is undefined for negative values, which UTF-8 bytes have where char is
// signed.
bool quote_change_is_sentence(std::string_view change) {
  return change.find_first_of("0123456789") == std::string_view::npos &&
         std::any_of(change.begin(), change.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
}

// The window counts back from the last point, not from the present time, so an old series still
// draws.
SparkSeries quote_sparkline_series(const std::vector<QuotePoint>& points) {
  if (points.empty()) return {};
  const double last = points.back().first;
  size_t first = 0;
  while (first < points.size() && points[first].first < last - kThirtyDays) ++first;
  // Points at days 0, 50 and 100 put the cut at day 70, which leaves one point; stepping back to
  // day 50 keeps two, enough for a line.
  if (points.size() >= 2) first = std::min(first, points.size() - 2);
  SparkSeries out;
  out.reserve(points.size() - first);
  for (size_t i = first; i < points.size(); ++i) out.push_back({points[i].first, points[i].second});
  return out;
}

AreaSparklineData quote_sparkline(const std::vector<QuotePoint>& points) {
  const core::theme::Color line = theme::color(core::theme::ThemeToken::TextAccent);
  return {std::make_shared<const SparkSeries>(quote_sparkline_series(points)), line, alpha_times(line, 0.34),
          alpha_times(line, 0.04)};
}

double quote_caption_size() {
  const auto& f = theme::current().fonts;
  // The one is taken off after scaling, so it stays one pixel at any scale: 12 at scale 1.5 gives
  // 17.
  return f.size_caption * f.scale - 1;
}

bool quote_caption_hidden(double row_width, double change_width, double caption_width, double font_size) {
  // With a font size of 10 an unmeasured caption counts as 28. A row of 150 with a change of 90
  // leaves 37 and shows it; a row of 140 leaves 27 and hides it.
  const double w = caption_width > 0 ? caption_width : 2.8 * font_size;
  // The arrow, the change label's margin and the caption's margin.
  return row_width > 0 && change_width > 0 && row_width - change_width - 12 - 5 - 6 < w;
}

std::optional<double> quote_width_update(double stored, double measured, bool positive_only) {
  // A caption hidden by Display::None takes no width; ignoring that zero keeps its last real width
  // for the next decision.
  if (positive_only && measured <= 0) return std::nullopt;
  if (std::abs(measured - stored) <= 0.5) return std::nullopt;
  return measured;
}

double quote_fit_size(double full, double least, double available,
                      const std::function<double(double)>& width_at) {
  // The negated comparison also catches a NaN width.
  if (!(available > 0) || !width_at) return full;
  // A fractional start drops to the whole size below it first: 11.5 is followed by 11, then 10.
  // `least` is returned without being measured.
  for (double size = full; size > least; size = std::floor(size) == size ? size - 1 : std::floor(size))
    if (width_at(size) <= available) return size;
  return least;
}

theme::StyleRecord quote_card_style() {
  theme::StyleRecord s;
  s.margin = {2, 12, 6, 12};
  s.padding = {12, 12, 10, 12};
  s.row_gap = 4;
  s.column_gap = 4;
  s.background = theme::color(core::theme::ThemeToken::BgSurface);
  s.set_border(1, theme::color(core::theme::ThemeToken::BorderSubtle));
  s.radius = 8;
  s.flex_shrink = 0;
  s.cursor = theme::Cursor::Pointer;
  s.hover.edit().background = theme::color(core::theme::ThemeToken::BgHover);
  return animation::transition_style(std::move(s));
}

theme::StyleRecord quote_price_style(double size) {
  theme::StyleRecord s;
  s.font_family = theme::mono_family();
  s.font_size = static_cast<float>(size);
  s.font_weight = theme::current().fonts.weight_strong;
  s.color = theme::color(core::theme::ThemeToken::TextPrimary);
  s.min_width = theme::Length::px(0);
  return s;
}

theme::StyleRecord quote_arrow_row_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.width = theme::Length::percent(100);
  s.min_width = theme::Length::px(0);
  return s;
}

theme::StyleRecord quote_arrow_style(bool up) {
  theme::StyleRecord s;
  s.width = theme::Length::px(12);
  s.height = theme::Length::px(12);
  // The 12 wide arrow is counted in quote_caption_hidden and kQuoteArrowRoom, so it must not
  // shrink.
  s.flex_shrink = 0;
  // The change line is masked while amounts are hidden; its colour must not tell the sign.
  s.color = theme::color(visibility::masked_tone(up ? core::theme::ThemeToken::TextPositive
                                                    : core::theme::ThemeToken::TextNegative));
  return s;
}

theme::StyleRecord quote_change_style(bool up, bool flat, bool sentence, double row_width, double size) {
  theme::StyleRecord s;
  s.font_family = theme::mono_family();
  s.font_size = static_cast<float>(size);
  s.font_weight = theme::current().fonts.weight_emphasis;
  // The change line is masked while amounts are hidden; its colour must not tell the sign.
  s.color = theme::color(visibility::masked_tone(flat ? core::theme::ThemeToken::TextSecondary
                                                 : up ? core::theme::ThemeToken::TextPositive
                                                      : core::theme::ThemeToken::TextNegative));
  s.flex_shrink = 0;
  s.margin.left = 5;
  // A sentence is far wider than the card: it wraps between words rather than being cut, at
  // the row's width, so the box asks for the height of the lines it wraps to there.
  // It is set as the caption beside a figure is, not as a figure, so it takes three lines of
  // the sidebar rather than five and leaves the tags above the card their room.
  if (sentence) {
    // These assignments replace the figure's settings above, so the branch has to come after them.
    s.text_overflow = theme::TextOverflow::Wrap;
    if (row_width > 0) s.max_width = theme::Length::px(row_width);
    s.font_family = theme::ui_font_family();
    s.font_size = static_cast<float>(quote_caption_size());
    s.font_weight = theme::current().fonts.weight_normal;
    // The box may be as wide as the whole row, so a left margin would push it past the row's edge.
    s.margin.left = 0;
  }
  return s;
}

theme::StyleRecord quote_caption_style(bool hidden) {
  theme::StyleRecord s;
  s.font_size = static_cast<float>(quote_caption_size());
  s.color = theme::color(core::theme::ThemeToken::TextSecondary);
  s.flex_shrink = 0;
  s.margin.left = 6;
  // Removes the caption from the layout, its margin included, rather than only making it
  // invisible.
  if (hidden) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord quote_sparkline_box_style() {
  theme::StyleRecord s;
  s.width = theme::Length::percent(100);
  s.height = theme::Length::px(kQuoteSparklineHeight);
  s.margin.top = 4;
  s.flex_shrink = 0;
  return s;
}

}  // namespace vek::app::components
