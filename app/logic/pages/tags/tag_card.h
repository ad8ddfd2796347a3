#pragma once
// The texts of a tag card on the tags page: its member line, its three chips (the member
// that moved most today, the next earnings, the members' median P/E), the order and change
// text of its member rows, and the card's width in the list's grid.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/decimal.h"
#include "core/records.h"
#include "core/theme/token.h"

namespace vek::app::tags {

// "5 members · 3 held · 12.40% of portfolio"; the portfolio part only with held members and
// a weight that is known; "1 member · 0 held".
std::string member_count_text(const MemberSummary& summary);

struct ChipText {
  std::string text;
  core::theme::ThemeToken tone = core::theme::ThemeToken::TextSecondary;
  friend bool operator==(const ChipText&, const ChipText&) = default;
};

// The line under the card's value: the day change and its percent ("+$12.00", "+0.40%"),
// each in the tone of what it reads, or why its figures wait for an exchange rate.
std::vector<ChipText> card_change_parts(const MemberSummary& summary);

// The best or worst member, whichever moved more (the best on a tie), "TSLA -5.10%", in the
// tone of its percentage as written ("XAAI 0.00%" is neutral). None without either.
std::optional<ChipText> mover_chip(const MemberSummary& summary);
// "MSFT · today", "MSFT · in 12d".
std::string earnings_chip_text(const MemberEarnings& next);
// "Median P/E 23.4×": the median through the one multiple text.
std::string median_pe_chip_text(const core::Decimal& median);

// Held members first, each group by lower-cased ticker (stable).
std::vector<MemberRow> card_member_order(std::vector<MemberRow> rows);
// A member row's change: its percentage, or "—".
std::string member_change_text(const MemberRow& row);

// The width of every card for a list of width `list_width`: at most four columns 16 px
// apart filling the list, at least 320 px when the list is that wide; 320 before the
// first layout.
double card_width(double list_width);

// The median of the members' P/E ratios (each row counts, also the same ticker twice);
// none when no member has one.
std::optional<core::Decimal> median_pe(const std::vector<MemberRow>& rows, const CompanyOverviews& overviews);

// The card's looks; each reads the active theme when it runs.
// Exactly `width` wide, 1 px BorderSubtle (BorderDefault while hovered), radius 12, on
// BgSurface with a soft shadow.
// `keyed`: the card the keys chose, ringed in the focus colour.
theme::StyleRecord tag_card_style(double width, bool keyed = false);
// The body: full width, 150 high, gap 6, padding 16, pointer.
theme::StyleRecord tag_card_body_style();
theme::StyleRecord tag_card_header_style();
// The tag's colour dot, 10 across.
theme::StyleRecord tag_card_dot_style(core::TagColor color);
// Subtitle size, strong, primary, cut with an ellipsis.
theme::StyleRecord tag_card_name_style();
// Caption size, tertiary, cut with an ellipsis.
theme::StyleRecord tag_card_subtitle_style();
theme::StyleRecord tag_card_chip_row_style();
// The day change beside its percent, 8 apart.
theme::StyleRecord tag_card_change_row_style();
// A caption in the given colour (the mover and median P/E chips).
theme::StyleRecord tinted_caption_style(core::theme::ThemeToken tone);
// An unpinned tag's place of the pin mark (`tag_card_icon_style`): 0 wide.
theme::StyleRecord tag_card_no_pin_style();
// "Holdings" and the chevron: full width, centred, 9 px above and below, a top rule,
// pointer, BgHover while hovered.
theme::StyleRecord tag_card_toggle_row_style();
// The member section: a rule, then the rows with padding 12 left and right, 4 above and 8
// below.
theme::StyleRecord member_section_style();
theme::StyleRecord member_divider_style();
theme::StyleRecord member_rows_style();
// A member row: centred, gap 8, padding 4, radius 5, pointer, BgHover while hovered.
theme::StyleRecord card_member_row_style();
// The held mark: a 6 px TextAccent circle; an unheld member keeps the 6 px empty.
theme::StyleRecord held_dot_style(bool held);

// The pictures, on a 24 × 24 grid drawn in currentColor.
std::string_view pin_icon_svg();
std::string_view chevron_svg(bool expanded);

inline constexpr std::string_view kHoldingsLabel = "Holdings";

}  // namespace vek::app::tags
