/*
 * Supplies the sidebar's icon markup, the table that pairs pages with icons, the portfolio card's
 * headline and the sidebar's own looks. The icons and the table are static data, so views and
 * spans of them stay valid while the program runs. The styles are built afresh on each call from
 * the current theme.
 */
#include "app/logic/pages/sidebar/main_sidebar.h"

#include <array>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::sidebar {

namespace icons {
// 16 px views, stroked in the current colour.
#define VEK_SIDEBAR_SVG(body)                                                                              \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" fill=\"none\" stroke=\"currentColor\" " \
  "stroke-width=\"1.4\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body "</svg>"
// The macro joins its argument to the literals around it, so the argument must itself be a string
// literal.
const std::string_view kZigZag = VEK_SIDEBAR_SVG("<path d=\"M2 12l3.5-4 3 2.5L14 4\"/>");
const std::string_view kBuilding = VEK_SIDEBAR_SVG(
    "<path d=\"M3 14V3h7v11M10 7h3v7M2 14h12M5 5.5h1M7.5 5.5h1M5 8h1M7.5 8h1M5 10.5h1M7.5 10.5h1\"/>");
// Spelled out because the shared wrapper sets fill to none and this pin is solid. Only the needle
// turns the fill off; kPinOutline draws the same shape in strokes.
const std::string_view kPin =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" fill=\"currentColor\" "
    "stroke=\"currentColor\" "
    "stroke-width=\"1.2\" stroke-linejoin=\"round\"><path d=\"M6 2h4l-.5 4 2.5 2.5H4L6.5 6z\"/>"
    "<path d=\"M8 8.5V14\" fill=\"none\"/></svg>";
const std::string_view kPinOutline = VEK_SIDEBAR_SVG("<path d=\"M6 2h4l-.5 4 2.5 2.5H4L6.5 6zM8 8.5V14\"/>");
const std::string_view kDownload = VEK_SIDEBAR_SVG("<path d=\"M8 2.5v8M4.5 7L8 10.5 11.5 7M3 13.5h10\"/>");
const std::string_view kPlus = VEK_SIDEBAR_SVG("<path d=\"M8 3v10M3 8h10\"/>");
const std::string_view kArrows =
    VEK_SIDEBAR_SVG("<path d=\"M2.5 5.5h10M10 3l2.5 2.5L10 8M13.5 10.5h-10M6 8l-2.5 2.5L6 13\"/>");
const std::string_view kBook = VEK_SIDEBAR_SVG(
    "<path d=\"M8 4.5C6.5 3.3 4.5 3 2.5 3v9.5c2 0 4 .3 5.5 1.5 1.5-1.2 3.5-1.5 5.5-1.5V3c-2 0-4 .3-5.5 "
    "1.5zM8 4.5V14\"/>");
// The eight teeth start 8 − 3.5 = 4.5 from the centre, just inside the 4.6 ring, so they join it
// without a gap.
const std::string_view kGear = VEK_SIDEBAR_SVG(
    "<circle cx=\"8\" cy=\"8\" r=\"2.2\"/><path d=\"M8 1.8v1.7M8 12.5v1.7M14.2 8h-1.7M3.5 8H1.8M12.4 "
    "3.6l-1.2 "
    "1.2M4.8 11.2l-1.2 1.2M12.4 12.4l-1.2-1.2M4.8 4.8L3.6 3.6\"/><circle cx=\"8\" cy=\"8\" r=\"4.6\"/>");
// The bullets look solid without a fill: half the 1.4 stroke, 0.7, is more than their 0.6 radius
// and closes the middle.
const std::string_view kList = VEK_SIDEBAR_SVG(
    "<path d=\"M6 4h8M6 8h8M6 12h8\"/><circle cx=\"2.8\" cy=\"4\" r=\".6\"/><circle cx=\"2.8\" cy=\"8\" "
    "r=\".6\"/><circle cx=\"2.8\" cy=\"12\" r=\".6\"/>");
// Three quarters of a circle around (8, 8), and the missing quarter drawn around (10, 6), pulled 2
// units right and up.
const std::string_view kPie =
    VEK_SIDEBAR_SVG("<path d=\"M8 2a6 6 0 1 0 6 6H8z\"/><path d=\"M10 1.5V6h4.5A4.5 4.5 0 0 0 10 1.5z\"/>");
const std::string_view kTrend = VEK_SIDEBAR_SVG("<path d=\"M2 12.5l4-4 2.5 2.5L14 5M10.5 5H14v3.5\"/>");
const std::string_view kBriefcase = VEK_SIDEBAR_SVG("<path d=\"M2 5.5h12v8H2zM5.5 5.5V3.5h5v2M2 9h12\"/>");
const std::string_view kPencil = VEK_SIDEBAR_SVG("<path d=\"M10.5 2.5l3 3L5.5 13.5H2.5v-3zM9 4l3 3\"/>");
#undef VEK_SIDEBAR_SVG
}  // namespace icons

namespace {
using T = core::theme::ThemeToken;
using theme::Length;
using theme::StyleRecord;
}  // namespace

std::span<const PageEntry> page_group_entries() {
  using state::View;
  // The count is written by hand: one entry too many does not compile, while a count set too high
  // leaves zeroed entries at the end.
  static const std::array<PageEntry, 5> kEntries{{
      {View::Holdings, icons::kList},
      {View::Allocation, icons::kPie},
      {View::Performance, icons::kTrend},
      {View::Accounts, icons::kBriefcase},
      {View::Notes, icons::kPencil},
  }};
  return kEntries;
}

std::string portfolio_card_headline(std::string_view total, const std::optional<std::string>& load_error) {
  // A total wins over a load error, so a figure already there stays when a later load fails.
  if (!total.empty()) return std::string(total);
  return std::string(load_error ? kCardNotLoaded : kCardLoading);
}

theme::StyleRecord sidebar_column_style() {
  StyleRecord s;
  // The same value for width, minimum and maximum keeps the flex layout from squeezing or
  // stretching the column.
  s.width = Length::px(kSidebarWidth);
  s.min_width = Length::px(kSidebarWidth);
  s.max_width = Length::px(kSidebarWidth);
  s.height = Length::percent(100);
  s.background = theme::color(T::BgSidebar);
  s.position = theme::Position::Relative;
  return s;
}

theme::StyleRecord sidebar_scroll_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.flex_grow = 1;
  // Lets the area be shorter than its content, so the content scrolls instead of making the column
  // taller.
  s.min_height = Length::px(0);
  return s;
}

theme::StyleRecord sidebar_sections_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 16;
  s.padding = theme::Edges{6, std::nullopt, 8, std::nullopt};
  return s;
}

theme::StyleRecord sidebar_group_style(bool shown) {
  StyleRecord s;
  s.width = Length::percent(100);
  // Display none takes the group out of the layout, so an empty section does not add a second 16
  // px gap to the column.
  if (!shown) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord sidebar_row_actions_style() {
  StyleRecord s;
  s.column_gap = 2;
  s.align_items = theme::AlignItems::Center;
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord caption_secondary_small_style() {
  StyleRecord s;
  s.font_size = theme::caption_size() - 1.0F;
  s.color = theme::color(T::TextSecondary);
  s.flex_shrink = 0;
  return s;
}

theme::StyleRecord rename_row_style() {
  StyleRecord s;
  s.padding = theme::Edges{2, 16, 2, 16};
  // A minimum, not a fixed height, so the row can grow with larger text.
  s.min_height = Length::px(28);
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  return s;
}

}  // namespace vek::app::sidebar
