/*
 * Turns member summaries and rows into the texts, order and width of a tag card. Percentages
 * arrive as formatted text, so mover_chip reads their size back through percent_magnitude and
 * their sign from the leading character. Nothing here keeps state; every result comes from the
 * arguments alone.
 */
#include "app/logic/views/tags/tag_card.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/logic/components/chips.h"
#include "core/unicode.h"

namespace vek::app::tags {

using core::theme::ThemeToken;

std::string member_count_text(const MemberSummary& s) {
  std::string text = std::to_string(s.member_count) + (s.member_count == 1 ? " member" : " members") +
                     " \u00b7 " + std::to_string(s.held_count) + " held";
  if (s.held_count != 0 && !s.weight.empty()) text += " \u00b7 " + s.weight + " of portfolio";
  return text;
}

double percent_magnitude(std::string_view text) {
  std::string_view t = core::unicode::trim(text);
  while (!t.empty() && (t.front() == '+' || t.front() == '-')) t.remove_prefix(1);
  while (!t.empty() && t.back() == '%') t.remove_suffix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // The whole text has to be a finite number: "-5.10%" gives 5.1, while "1,234.5" stops at the
  // comma and gives 0. The finite check is needed because from_chars also accepts "inf" and "nan".
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return 0;
  return value;
}

std::optional<ChipText> mover_chip(const MemberSummary& s) {
  const MemberMove* pick = nullptr;
  // With a worst of "-5.10%" and a best of "+3.20%", 5.1 > 3.2 picks the worst. Text that does not
  // read counts as 0 and so loses to any readable move.
  if (s.best && s.worst)
    pick = percent_magnitude(s.worst->day_change_pct) > percent_magnitude(s.best->day_change_pct) ? &*s.worst
                                                                                                  : &*s.best;
  else if (s.best)
    pick = &*s.best;
  else if (s.worst)
    pick = &*s.worst;
  if (!pick) return std::nullopt;
  const bool negative = core::unicode::trim(pick->day_change_pct).starts_with("-");
  return ChipText{pick->ticker + " " + pick->day_change_pct,
                  negative ? ThemeToken::TextNegative : ThemeToken::TextPositive};
}

std::string earnings_chip_text(const MemberEarnings& next) {
  return next.ticker + " \u00b7 " + components::relative_day_text(next.days_until);
}

std::string median_pe_chip_text(const core::Decimal& median) {
  // 15.04 rounds to 15.0 and shows as "15"; 0.04 rounds to zero, which is written out as "0".
  core::Decimal shown = median.round_dp(1).normalize();
  return "Median P/E " + (shown.is_zero() ? std::string("0") : shown.to_string()) + "\u00d7";
}

std::vector<MemberRow> card_member_order(std::vector<MemberRow> rows) {
  // Sorting pairs of lowered ticker and index lowers each ticker once and leaves the rows in place
  // for the comparison to read.
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(core::unicode::to_lower(rows[i].ticker), i);
  std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    if (rows[a.second].held != rows[b.second].held) return rows[a.second].held;
    return a.first < b.first;
  });
  std::vector<MemberRow> out;
  out.reserve(rows.size());
  // Each index occurs once, so no row is moved from twice.
  for (const auto& [lowered, i] : keys) out.push_back(std::move(rows[i]));
  return out;
}

std::string member_change_text(const MemberRow& row) {
  return row.day_change_pct.empty() ? std::string(kNoFigure) : row.day_change_pct;
}

double card_width(double w) {
  if (w <= 0) return 320;
  // A column takes 320 px plus a 16 px gap, and the last has no gap, hence the added 16. A width
  // of 1000 gives floor(1016 / 336) = 3 columns of floor((1000 - 32) / 3) = 322 px; a width of 300
  // gives one card of 300.
  const double n = std::floor((w + 16) / 336);
  const double columns = n == 0 ? 1 : std::min(n, 4.0);
  return std::max(std::floor((w - 16 * (columns - 1)) / columns), std::min(w, 320.0));
}

std::optional<core::Decimal> median_pe(const std::vector<MemberRow>& rows,
                                       const CompanyOverviews& overviews) {
  std::vector<core::Decimal> ratios;
  if (overviews.empty()) return std::nullopt;
  for (const MemberRow& r : rows) {
    // The lookup uses the upper-cased ticker, so the overviews must be keyed in upper case.
    auto o = overviews.find(core::unicode::ascii_upper(r.ticker));
    if (o != overviews.end() && o->second.pe_ratio) ratios.push_back(*o->second.pe_ratio);
  }
  if (ratios.empty()) return std::nullopt;
  std::sort(ratios.begin(), ratios.end());
  const size_t mid = ratios.size() / 2;
  if (ratios.size() % 2 == 1) return ratios[mid];
  // For 10, 14, 20 and 30, mid is 2 and the median is (14 + 20) / 2 = 17. A sum that overflows
  // gives no median.
  auto sum = ratios[mid - 1].checked_add(ratios[mid]);
  if (!sum) return std::nullopt;
  return sum->checked_div(core::Decimal(2));
}

}  // namespace vek::app::tags
