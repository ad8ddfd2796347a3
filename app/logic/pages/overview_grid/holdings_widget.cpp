/*
 * Turns the portfolio's positions into the lines a card lists, either one per symbol or gathered
 * under accounts. Both arrangements build a position's line with holdings_row and order lines with
 * sort_movers_rows, so a mode means the same in each; the account arrangement is then flattened by
 * account_lines into headers and rows that point back into the groups by index. Nothing here keeps
 * changing state between calls. The rest gives a change key for the positions, page bounds, the
 * control's texts and the styles.
 */
#include "app/logic/pages/overview_grid/holdings_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/values.h"
#include "core/money_fmt.h"
#include "core/records.h"
#include "core/siphash.h"

namespace vek::app::overview_grid {

namespace {
using core::theme::ThemeToken;

enum class SortKey : uint8_t { Movers, Largest, Winners, Losers };

// Unrecognised text falls back to Movers. holdings_subtitle compares the same mode strings with
// the same fallback, so a new mode has to be added in both or the subtitle names an order the rows
// don't have.
SortKey sort_key(std::string_view mode) {
  if (mode == "largest") return SortKey::Largest;
  if (mode == "winners") return SortKey::Winners;
  if (mode == "losers") return SortKey::Losers;
  return SortKey::Movers;
}

// A total-order key: the larger sorts first.
double descending_key(const HoldingsWidgetRow& row, SortKey key) {
  // Negative infinity puts a row without a return behind every finite one in both return modes.
  // For losers the sign is flipped: returns of 3, none and -5 become keys -3, negative infinity
  // and 5, which lists -5, then 3, then the row without one.
  constexpr double kLowest = -std::numeric_limits<double>::infinity();
  switch (key) {
    case SortKey::Largest: return row.value.to_double();
    case SortKey::Winners: return row.total_return.value_or(kLowest);
    // Lowest first, rows without a return still last.
    case SortKey::Losers: return row.total_return ? -*row.total_return : kLowest;
    case SortKey::Movers: return std::fabs(row.day_change.value_or(0));
  }
  // Reached only by a value outside the four enumerators.
  return 0;
}

// Total order on floats (a NaN sorts above every number), larger first.
bool before(double a, double b) {
  // With a plain a > b a NaN would look equal to every number, which is not a consistent ordering,
  // and std::stable_sort requires one. Two NaNs compare as equal here.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && !std::isnan(b);
  return a > b;
}

// "1,881 positions", "1 position".
std::string counted(size_t n, std::string_view one, std::string_view many) {
  return core::money_fmt::group_digits(std::to_string(n)) + " " + std::string(n == 1 ? one : many);
}
}  // namespace

HoldingsWidgetRow holdings_row(const state::PositionRow& position) {
  HoldingsWidgetRow row;
  if (position.day_change_pct) row.day_change = position.day_change_pct->to_double();
  if (position.gain_pct) row.total_return = position.gain_pct->to_double();
  row.symbol = position.symbol;
  row.name = position.name;
  row.value_known = position.priced && !position.not_converted;
  // An unknown value stays at the default zero, so callers can add it to a sum without testing;
  // value_known is what tells it from a real zero. The two percents above are copied whether or
  // not the value is known.
  if (row.value_known) row.value = position.value;
  return row;
}

void sort_movers_rows(std::span<HoldingsWidgetRow> rows, std::string_view mode) {
  if (rows.size() < 2) return;
  const SortKey key = sort_key(mode);
  std::stable_sort(rows.begin(), rows.end(), [key](const HoldingsWidgetRow& a, const HoldingsWidgetRow& b) {
    // Both sides get the key of the same mode and ties return false either way, so the stable sort
    // leaves tied rows in the order they came in.
    return before(descending_key(a, key), descending_key(b, key));
  });
}

std::vector<HoldingsWidgetRow> ranked_holdings(std::span<const state::PositionRow> positions,
                                               std::string_view mode) {
  std::vector<HoldingsWidgetRow> rows;
  // The priced positions' value and cost per line: a line's return is over all its accounts.
  struct Basis {
    core::Decimal value, cost;
    size_t positions = 0;
  };
  // Runs parallel to rows: both grow together in the fresh branch, so one index from by_symbol
  // serves both.
  std::vector<Basis> basis;
  // The keys view the positions' symbols rather than the copies in rows, because rows moves its
  // strings when it grows and views into them could dangle.
  std::unordered_map<std::string_view, size_t> by_symbol;
  for (const state::PositionRow& p : positions) {
    // The index offered is the one the new row will get; for a symbol already seen try_emplace
    // ignores it and returns the earlier index.
    const auto [it, fresh] = by_symbol.try_emplace(p.symbol, rows.size());
    const HoldingsWidgetRow next = holdings_row(p);
    if (fresh) {
      rows.push_back(next);
      basis.emplace_back();
    } else {
      HoldingsWidgetRow& merged = rows[it->second];
      merged.value += next.value;
      // One position of unknown value makes the whole line's value unknown, even though the known
      // part has been added up.
      merged.value_known = merged.value_known && next.value_known;
      if (!merged.day_change) merged.day_change = next.day_change;
    }
    Basis& b = basis[it->second];
    // Counts unpriced positions and those without a cost too, so a line merged from one priced and
    // one unpriced position still has its return worked out again below.
    ++b.positions;
    // Over the shares that carry a cost, as each position's own return is.
    if (p.priced && !p.not_converted && p.cost) {
      // basis_value, when present, replaces the full value so that gain and cost cover the same
      // shares; using the full value would count shares without a cost as pure gain.
      b.value += p.basis_value.value_or(next.value);
      b.cost += *p.cost;
    }
  }
  // A line from a single position keeps that position's own return. A merged one is recomputed
  // from the sums, since percents can't be added: values 150 and 90 on costs of 100 each give (240
  // - 200) / 200 * 100 = 20. If the summed cost is not positive the return is cleared, which also
  // drops the one taken from the first position.
  for (size_t i = 0; i < rows.size(); ++i)
    if (basis[i].positions > 1)
      rows[i].total_return = basis[i].cost.is_positive()
                                 ? std::optional<double>((basis[i].value - basis[i].cost).to_double() /
                                                         basis[i].cost.to_double() * 100.0)
                                 : std::nullopt;
  sort_movers_rows(rows, mode);
  return rows;
}

std::string held_count_hint(std::span<const state::PositionRow> positions) {
  if (positions.empty()) return std::string(kNoHoldings);
  // A set, because an account holding several positions must count once.
  std::unordered_set<std::string_view> accounts;
  for (const state::PositionRow& p : positions) accounts.insert(p.account_id);
  const size_t securities = held_security_count(positions);
  return counted(securities, "security", "securities") + " \u00b7 " +
         counted(positions.size(), "position", "positions") + " in " +
         counted(accounts.size(), "account", "accounts");
}

std::vector<HoldingGroup> holdings_by_account(std::span<const state::PositionRow> positions,
                                              std::string_view mode) {
  std::vector<HoldingGroup> groups;
  std::unordered_map<std::string_view, size_t> by_account;
  for (const state::PositionRow& p : positions) {
    const auto [it, fresh] = by_account.try_emplace(p.account_id, groups.size());
    if (fresh) {
      HoldingGroup g;
      // Label and colour come from the account's first position; later positions of the same
      // account don't change them.
      g.label = p.account_name.empty() ? p.account_id : p.account_name;
      g.colour = account_group_colour(p.account_id, p.account_color);
      groups.push_back(std::move(g));
    }
    // Taken after the push_back above, which may reallocate groups and would invalidate an earlier
    // reference.
    HoldingGroup& g = groups[it->second];
    g.rows.push_back(holdings_row(p));
    // Positions of unknown value add zero, so the total covers the known ones only.
    g.total += g.rows.back().value;
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const HoldingGroup& a, const HoldingGroup& b) { return a.total > b.total; });
  for (HoldingGroup& g : groups) sort_movers_rows(g.rows, mode);
  return groups;
}

std::vector<HoldingsLine> account_lines(std::span<const HoldingGroup> groups) {
  std::vector<HoldingsLine> out;
  // One line per header plus one per row: groups of 2 and 1 rows need 2 + 3 = 5 lines.
  size_t count = groups.size();
  for (const HoldingGroup& g : groups) count += g.rows.size();
  out.reserve(count);
  for (size_t i = 0; i < groups.size(); ++i) {
    // Lines hold indexes, not copies, so they are valid only for this exact list of groups;
    // reordering the groups or their rows requires building the lines again.
    out.push_back({i, std::nullopt});
    for (size_t r = 0; r < groups[i].rows.size(); ++r) out.push_back({i, r});
  }
  return out;
}

std::string account_line_key(const HoldingsLine& line) {
  // The letter between the numbers keeps group 1 row 12 ("g1r12") apart from group 11 row 2
  // ("g11r2"). The key names a place, not an account or symbol, so after a reorder the same key
  // can stand for other content.
  std::string key = "g" + std::to_string(line.group);
  if (line.row) key += "r" + std::to_string(*line.row);
  return key;
}

core::theme::Color account_group_colour(std::string_view account_id,
                                        const std::optional<std::string>& colour_key) {
  return accounts::account_accent_color(account_id, colour_key);
}

uint64_t holdings_rows_key(std::span<const state::PositionRow> positions) {
  core::SipHash13 h;
  const auto text = [&h](std::string_view t) {
    // The length goes first so that neighbouring texts can't run together: without it "ab", "c"
    // and "a", "bc" would feed the same bytes.
    h.feed_u64(t.size());
    h.feed(t);
  };
  h.feed_u64(positions.size());
  for (const state::PositionRow& p : positions) {
    text(p.account_id);
    text(p.account_name);
    text(p.account_color.value_or(""));
    // Tells a missing colour from an empty one, which both feed empty text above. The day change
    // gets the same marker.
    h.feed_byte(p.account_color ? 1 : 0);
    text(p.symbol);
    text(p.name);
    text(p.value_text);
    text(p.gain_pct_text);
    text(p.day_change_pct ? p.day_change_pct->to_string() : std::string());
    h.feed_byte(p.day_change_pct ? 1 : 0);
  }
  return h.finish();
}

std::string_view holdings_subtitle(std::string_view mode) {
  if (mode == "largest") return "largest positions";
  if (mode == "winners") return "best total return";
  if (mode == "losers") return "worst total return";
  return "top movers today";
}

RowSlice page_rows(size_t count, size_t page, size_t size) {
  // Saturating: a huge page or size lands at the end rather than wrapping.
  const size_t start = size != 0 && page > count / size ? count : std::min(count, page * size);
  return {start, start + std::min(size, count - start)};
}

std::string_view grouping_glyph(bool by_account) { return by_account ? "\u25B4" : "\u25BE"; }

const std::vector<components::SelectOption>& grouping_options() {
  // Built once and returned by reference. The values must stay the strings that grouping_value
  // returns and grouping_is_by_account tests.
  static const std::vector<components::SelectOption> options = {{"ranked", "Ranked"},
                                                                {"account", "By account"}};
  return options;
}

std::string grouping_value(bool by_account) { return by_account ? "account" : "ranked"; }

bool grouping_is_by_account(std::string_view value) { return value == "account"; }

std::string holdings_shortcut_text() {
  return components::shortcut_key_cap_text(components::open_view_action(state::View::Holdings));
}

StyleRecord grouping_pill_text_style() {
  StyleRecord s;
  s.font_size = 10;
  return s;
}

StyleRecord grouping_pill_glyph_style() {
  StyleRecord s;
  s.font_size = 8;
  return s;
}

StyleRecord holdings_controls_style() {
  StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 8;
  s.column_gap = 8;
  s.flex_shrink = 0;
  return s;
}

StyleRecord holdings_scroll_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  s.flex_grow = 1;
  // A flex item's automatic minimum is its content's size; zero lets the column become shorter
  // than its rows, so that they scroll inside it.
  s.min_height = theme::Length::px(0);
  return s;
}

StyleRecord mover_heading_row_style(double gutter) {
  StyleRecord s = widget_list_row_style();
  // Adds to the row style's own right padding, so a change to the list rows' padding carries over
  // to the headings.
  s.padding.right = s.padding.right.value_or(0) + gutter;
  s.min_height = theme::Length::px(kMoverHeadingHeight);
  s.height = theme::Length::px(kMoverHeadingHeight);
  // Vertical padding and the bottom border are cleared so that they take nothing from the fixed
  // heading height.
  s.padding.top = 0;
  s.padding.bottom = 0;
  s.border_bottom = {};
  s.justify_content = theme::JustifyContent::End;
  s.flex_shrink = 0;
  return s;
}

StyleRecord mover_heading_style(double width) {
  StyleRecord s;
  s.font_size = 10;
  s.color = theme::color(ThemeToken::TextTertiary);
  s.width = theme::Length::px(width);
  s.flex_shrink = 0;
  s.justify_content = theme::JustifyContent::End;
  return s;
}

}  // namespace vek::app::overview_grid
