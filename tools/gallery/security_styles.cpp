/*
 * Draws the security pages' style functions as samples on one gallery page. The sheet walks the
 * list of sampled styles and sorts them by what the style record holds: those with a font size
 * become text, the others outlined boxes, and absolutely positioned ones are left to the
 * hand-built tracks. A track is a holder with a bar, onto which marker views are added whose
 * styles work out their own place. Tints, chevrons, chips and lot methods follow, the last two
 * styled from signals. Views are created with new and handed to a parent, up to the page passed
 * in.
 */
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/security/style_views.h"
#include "core/lots.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace security_styles_parts {

using app::theme::StyleRecord;
using core::theme::ThemeToken;
namespace sec = app::security;

// Used both for the drawn bar and for the track given to the marker styles. The two must be equal,
// or the markers would be placed for a bar of another length.
constexpr double kTrack = 200;

// A layout-only style shows nothing of its own: an outline shows the room it takes, with a
// short text inside.
toolkit::View* outlined_box(StyleRecord (*style)()) {
  auto* frame = new toolkit::View(toolkit::Axis::Row);
  // The outline sits on a separate frame, so the sampled style is applied to the inner box
  // unaltered.
  toolkit::bind(frame, [] {
    StyleRecord s;
    s.width = app::theme::Length::px(220);
    s.set_border(1, app::theme::color(ThemeToken::BorderFocus));
    return s;
  });
  auto* inner = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(inner, style);
  // Boxes too small for a word get a mark, boxes too low for a line none.
  const StyleRecord look = style();
  // True only for a length that is set and given in pixels. An unset or relative length counts as
  // large enough, since its size is not known here.
  const auto under = [](const std::optional<app::theme::Length>& l, double px) {
    return l && l->unit == app::theme::Length::Unit::Px && l->value < px;
  };
  // A box 4 px high stays without text. One 24 px high and 40 px wide gets "+", and one with
  // neither length set gets "Sample".
  if (!under(look.height, 10)) {
    const char* text = under(look.width, 60) ? "+" : "Sample";
    inner->add(toolkit::label(text, [] { return app::theme::caption_secondary_style(); }));
  }
  frame->add(inner);
  return frame;
}

// The font size decides: a style without one is taken as layout and drawn as a box, in which case
// the hovered flag has no effect.
toolkit::View* sample(const sec::SampledStyle& s, bool hovered) {
  const StyleRecord look = s.style();
  if (!look.font_size) return outlined_box(s.style);
  auto* label = toolkit::label("Sample 1,234.56", s.style);
  // Pinning the state shows the hover look without a pointer over the label.
  if (hovered) label->pin_states(toolkit::ViewStates{.hovered = true});
  return label;
}

// A holder taller than its bar, so markers lifted above the bar are not clipped: the bar
// `bar_height` high at `top`, markers over it as the analyst and valuation cards draw them.
toolkit::View* track_holder(double top, double bar_height) {
  // The holder is 16 px high. With the bar at 3, a 4 px bar covers 3 to 7 and a 6 px bar 3 to 9,
  // which leaves room on both sides.
  auto* holder = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(holder, [] {
    StyleRecord s;
    s.width = app::theme::Length::px(kTrack);
    s.height = app::theme::Length::px(16);
    return s;
  });
  auto* bar = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(bar, [top, bar_height] {
    StyleRecord s;
    s.position = app::theme::Position::Absolute;
    s.inset.left = 0;
    s.inset.top = top;
    s.width = app::theme::Length::px(kTrack);
    s.height = app::theme::Length::px(bar_height);
    s.background = app::theme::color(ThemeToken::BgHover);
    // Half the height gives fully rounded ends: 2 for the 4 px bar, 3 for the 6 px one.
    s.radius = bar_height / 2;
    return s;
  });
  holder->add(bar);
  return holder;
}

// The caller has to add the bar first, as track_holder() does, so that the markers come after it
// among the holder's children.
toolkit::View* marker(toolkit::View* holder, std::function<StyleRecord()> style) {
  auto* m = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(m, std::move(style));
  holder->add(m);
  return m;
}

// Both markers are added even without a value. The missing value is passed on to the style
// function, so the sample shows what that function makes of it.
toolkit::View* track(std::optional<double> tick, std::optional<double> dot) {
  const sec::research::MarkerTrack at{kTrack, 3};
  // The bar takes its top from the same record as the markers, which keeps them aligned if the
  // offset changes.
  auto* holder = track_holder(at.top, 4);
  marker(holder, [tick, at] { return sec::research::range_tick_style(tick, at); });
  marker(holder, [dot, at] { return sec::research::range_dot_style(dot, at); });
  return holder;
}

// Only the band is switched by the argument; the median tick and the current dot at 82 stay the
// same, so the two samples can be compared.
toolkit::View* history_track(bool band) {
  const sec::research::MarkerTrack at{kTrack, 3};
  auto* holder = track_holder(at.top, 6);
  marker(holder, [band, at] { return sec::research::history_band_style(band, at); });
  marker(holder, [at] { return sec::research::history_median_tick_style(true, at); });
  marker(holder, [at] { return sec::research::history_current_dot_style(82, true, at); });
  return holder;
}

toolkit::TextLabel* tinted(sec::research::Tone tone, double strength) {
  return toolkit::label(tone == sec::research::Tone::Gain ? "+2.41%" : "−1.07%", [tone, strength] {
    // Size and text colour are set after the tint style is fetched, so they hold whatever that
    // style contains.
    StyleRecord s = sec::research::tone_tint_style({tone, strength});
    s.font_size = 13;
    s.color = app::theme::color(tone == sec::research::Tone::Gain ? ThemeToken::TextPositive
                                                                  : ThemeToken::TextNegative);
    return s;
  });
}

}  // namespace security_styles_parts
}  // namespace

void security_styles_sheet(toolkit::View& page) {
  using namespace security_styles_parts;

  auto* texts = section(QStringLiteral("Text styles: normal, and hovered where they have a hover look"));
  auto* tr = flow(18, 10, app::theme::AlignItems::Start);
  auto* boxes = section(QStringLiteral("Box styles, outlined"));
  auto* br = flow(18, 10, app::theme::AlignItems::Start);
  for (const sec::SampledStyle& s : sec::sampled_styles()) {
    // The length is passed along with the pointer, so the name need not end in a null character.
    const QString name = QString::fromUtf8(s.name.data(), static_cast<qsizetype>(s.name.size()));
    const StyleRecord look = s.style();
    if (look.position == app::theme::Position::Absolute) continue;  // shown on the tracks below
    // Boxes leave the loop here, so a hover look on a box style gets no second sample. A text
    // style with one gets two.
    if (!look.font_size) {
      br->add(captioned(name, sample(s, false)));
      continue;
    }
    tr->add(captioned(name, sample(s, false)));
    if (look.hover) tr->add(captioned(name + QStringLiteral(" hover"), sample(s, true)));
  }
  texts->add(tr);
  boxes->add(br);

  auto* markers = section(QStringLiteral("Range markers, tint strengths, chevrons, chip rows"));
  auto* mr = flow(24, 10, app::theme::AlignItems::Start);
  mr->add(captioned(QStringLiteral("tick 30 %, dot 70 %"), track(30.0, 70.0)));
  mr->add(captioned(QStringLiteral("dot only"), track(std::nullopt, 55.0)));
  mr->add(captioned(QStringLiteral("none"), track(std::nullopt, std::nullopt)));
  mr->add(captioned(QStringLiteral("history: band, median, current"), history_track(true)));
  mr->add(captioned(QStringLiteral("history without band"), history_track(false)));
  // Two tones at five strengths give ten samples, including no strength at all and one beyond 1.
  for (double strength : {0.0, 0.25, 0.5, 1.0, 2.0}) {
    const QString at = QString::number(strength);
    mr->add(captioned(QStringLiteral("gain ") + at, tinted(sec::research::Tone::Gain, strength)));
    mr->add(captioned(QStringLiteral("loss ") + at, tinted(sec::research::Tone::Loss, strength)));
  }
  mr->add(captioned(QStringLiteral("no tone"), tinted(sec::research::Tone::None, 1)));
  mr->add(captioned(QStringLiteral("bridge chevron, shown"), security::bridge_chevron(true)));
  mr->add(captioned(QStringLiteral("bridge chevron, hidden"), security::bridge_chevron(false)));

  // An index into the array below, so 1 selects "3Y". Both chip rows are given this same signal
  // and so share one selection.
  const auto selection = reactive::create_signal(uint8_t{1});
  const std::array<const char*, 5> windows = {"1Y", "3Y", "5Y", "10Y", "Max"};
  auto* chip_row = new toolkit::View(toolkit::Axis::Flow);
  toolkit::bind(chip_row, [] {
    StyleRecord s = app::theme::chip_row_style();
    s.width = app::theme::Length::px(420);
    return s;
  });
  for (uint8_t i = 0; i < windows.size(); ++i) chip_row->add(security::option_chip(windows[i], selection, i));
  mr->add(captioned(QStringLiteral("chips bound to a selection (3Y)"), chip_row));
  auto* narrow = new toolkit::View(toolkit::Axis::Flow);
  // The same chips in 120 px instead of 420, to show the row breaking into several lines.
  toolkit::bind(narrow, [] {
    StyleRecord s = app::theme::chip_row_style();
    s.width = app::theme::Length::px(120);
    return s;
  });
  for (uint8_t i = 0; i < windows.size(); ++i) narrow->add(security::option_chip(windows[i], selection, i));
  mr->add(captioned(QStringLiteral("narrow, 120 px"), narrow));
  const auto method = reactive::create_signal(core::LotMethod::Lifo);
  auto* methods = new toolkit::View(toolkit::Axis::Row);
  const std::array<std::pair<const char*, core::LotMethod>, 3> options = {
      std::pair{"FIFO", core::LotMethod::Fifo}, std::pair{"LIFO", core::LotMethod::Lifo},
      std::pair{"Spec-ID", core::LotMethod::SpecificId}};
  for (const auto& [text, m] : options) {
    // The signal and the option are copied into the style function because it outlives the loop
    // and the local array. The signal is read inside it, so the style is worked out from the
    // method selected at that time.
    methods->add(
        toolkit::label(text, [method, m = m] { return sec::lot_method_option_style(method.get(), m); }));
  }
  mr->add(captioned(QStringLiteral("lot method (LIFO)"), methods));
  markers->add(mr);

  page.add(texts);
  page.add(markers);
  page.add(boxes);
}

}  // namespace vek::app::ui::gallery
