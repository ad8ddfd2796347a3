/*
 * Builds the wording that dates a price return and the looks of the tiles that show it. One
 * private helper decides whether the last close needs its day named, and both the tile's note and
 * the drawer's heading go through it, so they agree on when a day appears and how it is written.
 * The style functions hold no state and return a new record on each call.
 */
#include "app/logic/pages/security/period_returns.h"

#include "app/logic/kit/security/styles.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::security {

using theme::Length;
using theme::StyleRecord;

namespace {
// "last close Jun 30, 2025"; nothing while the day is today.
std::string close_day_text(core::Date as_of, core::Date today) {
  // An invalid date is treated like today's: the empty string tells both callers that there is no
  // day to name.
  if (!as_of.ok() || as_of == today) return {};
  return "last close " +
         (core::same_year(as_of, today) ? core::calendar_day_text(as_of) : core::calendar_date_text(as_of));
}
std::string up_to(core::Date as_of, core::Date today) {
  const std::string day = close_day_text(as_of, today);
  return day.empty() ? day : " \u00b7 " + day;
}
}  // namespace

std::string period_return_title(std::string_view label) { return std::string(label) + " Price Return"; }

std::string period_return_close_note(core::Date as_of, core::Date today) {
  std::string day = close_day_text(as_of, today);
  // The shared text starts in lower case for use inside the heading, so the note raises its first
  // letter. The test comes first because an empty string has no character to replace.
  if (!day.empty()) day[0] = 'L';
  return day;
}

std::string price_returns_heading(core::Date as_of, core::Date today) {
  return "Price returns" + up_to(as_of, today);
}

StyleRecord period_returns_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 16;
  s.column_gap = 16;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.align_items = theme::AlignItems::Start;
  return s;
}

StyleRecord period_return_tile_style() {
  StyleRecord s = card_frame_style();
  s.row_gap = 8;
  s.column_gap = 8;
  s.padding = {16, 16, 16, 16};
  // A zero basis with equal growth gives the tiles on a line equal widths, and the minimum below
  // makes them wrap. Four tiles need 4 × 150 + 3 × 16 = 648 px to stay on one line, if padding
  // counts within the width.
  s.flex_basis = Length::px(0);
  s.flex_grow = 1;
  s.min_width = Length::px(150);
  return s;
}

StyleRecord period_return_close_note_style() {
  StyleRecord s = theme::caption_secondary_style();
  // A narrow tile wraps the day rather than cut it.
  s.text_overflow = theme::TextOverflow::Wrap;
  // Lets the note shrink below its text's own width inside a flex parent, which wrapping depends
  // on.
  s.min_width = Length::px(0);
  return s;
}

StyleRecord return_line_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = theme::AlignItems::Center;
  return s;
}

StyleRecord return_line_name_style(bool) {
  // Both names are read text.
  return theme::caption_secondary_style();
}

}  // namespace vek::app::security
