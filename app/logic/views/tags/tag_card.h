#pragma once
// The texts of a tag card on the tags page: its member line, its three chips (the member
// that moved most today, the next earnings, the members' median P/E), the order and change
// text of its member rows, and the card's width in the list's grid.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/views/tags/member_rows.h"
#include "core/decimal.h"
#include "core/theme/token.h"

namespace vek::app::tags {

// "5 members · 3 held · 12.40% of portfolio"; the portfolio part only with held members and
// a weight; "1 member · 0 held".
std::string member_count_text(const MemberSummary& summary);

// A percentage text's size: white space trimmed, leading signs and trailing "%" dropped,
// read as a number; zero when it does not read.
double percent_magnitude(std::string_view text);

struct ChipText {
  std::string text;
  core::theme::ThemeToken tone = core::theme::ThemeToken::TextSecondary;
  friend bool operator==(const ChipText&, const ChipText&) = default;
};

// The best or worst member, whichever moved more (the best on a tie), "TSLA -5.10%":
// negative when its text starts with "-", else positive. None without either.
std::optional<ChipText> mover_chip(const MemberSummary& summary);
// "MSFT · today", "MSFT · in 12d".
std::string earnings_chip_text(const MemberEarnings& next);
// "Median P/E 23.4×": to one place, half to even, trailing zeros dropped.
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

}  // namespace vek::app::tags
