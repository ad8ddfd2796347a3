#include "app/logic/pages/security/position_strip.h"

#include <algorithm>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/security/header_stats.h"
#include "core/holding_figures.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"

namespace vek::app::security {

namespace {
using core::theme::ThemeToken;

// A sum that left the decimal range stays out of range.
struct Sum {
  std::optional<core::Decimal> value = core::Decimal(0);
  void add(const core::Decimal& v) {
    if (value) value = value->checked_add(v);
  }
};

// Whole shares read whole and fractional ones at the places they carry, as the
// holdings table and the ledger write quantities.
std::string held_text(const std::optional<core::Decimal>& q) {
  if (!q) return std::string(core::num_fmt::kNoFigure);
  return core::money_fmt::quantity_text(*q) + " sh";
}

std::string gain_text(const core::PositionInBase& p, core::Currency base) {
  const std::optional<core::Decimal>& g = p.gain;
  const std::optional<core::Decimal>& c = p.cost;
  if (!g || !c || !p.basis_value) return std::string(core::num_fmt::kNoFigure);
  // The amount as the value and cost beside it write it; the percent from the exact gain. A
  // gain that rounds to nothing reads "$0.00 (0.00%)", neither a gain nor a loss.
  const std::optional<core::Decimal> amount = core::holding::shown_gain(*p.basis_value, *c, base);
  if (!amount) return std::string(core::num_fmt::kNoFigure);
  std::string out = core::money_fmt::format_signed(*amount, base);
  if (c->is_zero()) return out;
  std::optional<core::Decimal> pct = g->checked_div(*c);
  if (pct) pct = pct->checked_mul(core::Decimal(100));
  if (!pct) return out;
  const core::money_fmt::SignedPercent shown =
      core::money_fmt::signed_percent(*pct, 2, core::RoundingMode::HalfAwayFromZero);
  if (shown.text == "\u2014") return out;
  return out + " (" + shown.text + ")";
}
}  // namespace

std::optional<std::vector<PositionStat>> position_stats(std::span<const state::PositionRow> rows,
                                                        std::string_view held_key, core::Currency base) {
  using core::theme::ThemeToken;
  // None: the account's value has no rate into the base currency yet.
  std::vector<std::pair<std::string, std::optional<core::Decimal>>> accounts;
  std::vector<core::PositionPart> parts;
  Sum w;
  bool priced_elsewhere = false;
  bool value_unknown = false;
  for (const state::PositionRow& row : rows) {
    if (row.security_id != held_key) continue;
    priced_elsewhere = priced_elsewhere || row.price_currency != base;
    // A value with no rate into the base, or with no price (none stored, or zero), is
    // unknown, not nothing: its zero would read as the holding's value and its whole cost as
    // lost.
    const bool valued = !row.not_converted && row.priced;
    value_unknown = value_unknown || !valued;
    if (row.weight_pct) w.add(*row.weight_pct);
    core::PositionPart part;
    part.quantity = row.quantity;
    if (valued) {
      part.value = row.value;
      part.basis_value = row.basis_value.value_or(row.value);
    }
    part.cost = row.cost;
    part.shares_without_basis = row.shares_without_basis;
    parts.push_back(std::move(part));
    accounts.emplace_back(row.account_name, valued ? std::optional<core::Decimal>(row.value) : std::nullopt);
  }
  if (accounts.empty()) return std::nullopt;
  if (value_unknown) w.value.reset();
  // The position's figures as the agent answers them, rounded once from the exact sums.
  const core::PositionInBase p = core::holding::position_in_base(parts);

  std::vector<PositionStat> out;
  out.push_back({"Held", held_text(p.quantity), ThemeToken::TextPrimary, StatMask::Whole});
  out.push_back({"Value", money_or_dash(p.value, base), ThemeToken::TextPrimary, StatMask::Amounts});
  // A cost per share in the base currency beside a price in another says which
  // it is in.
  const std::string avg_label =
      priced_elsewhere ? "Avg cost (" + std::string(core::code(base)) + ")" : std::string("Avg cost");
  out.push_back({avg_label, money_or_dash(p.average_cost, base), ThemeToken::TextPrimary, StatMask::Amounts});
  out.push_back({"Cost", p.no_basis ? std::string(state::kNoCostBasis) : money_or_dash(p.cost, base),
                 ThemeToken::TextPrimary, StatMask::Amounts});
  std::string gain = gain_text(p, base);
  const ThemeToken gain_tone =
      p.gain ? theme::figure_tone(gain, !p.gain->is_negative()) : ThemeToken::TextPrimary;
  out.push_back({"Gain", std::move(gain), gain_tone, StatMask::Amounts});
  // Shares moved in without their cost: held, valued, and left out of the cost and the gain.
  if (p.shares_without_basis && p.shares_without_basis->is_positive() && !p.no_basis)
    out.push_back(
        {"No cost basis", held_text(p.shares_without_basis), ThemeToken::TextSecondary, StatMask::Whole});
  out.push_back({"Weight",
                 w.value ? core::money_fmt::weight_text(*w.value) : std::string(core::num_fmt::kNoFigure),
                 ThemeToken::TextPrimary, StatMask::None});
  if (accounts.size() >= 2) {
    // The unknown values last.
    std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) {
      return a.second && (!b.second || *a.second > *b.second);
    });
    // Each account's value as Holdings writes it, rounded once from its own.
    std::string text = std::to_string(accounts.size());
    for (const auto& [label, value] : accounts)
      text += " \u00b7 " + label + " (" +
              (value ? core::Money{*value, base}.fmt() : std::string(core::num_fmt::kNoFigure)) + ")";
    out.push_back({"Accounts", std::move(text), ThemeToken::TextPrimary, StatMask::Amounts});
  }
  return out;
}

theme::StyleRecord position_strip_style() {
  theme::StyleRecord s;
  s.flex_wrap = theme::FlexWrap::Wrap;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 18;
  s.column_gap = 18;
  s.padding.top = 2;
  return s;
}

theme::StyleRecord position_stat_style() {
  theme::StyleRecord s;
  s.align_items = theme::AlignItems::Center;
  s.row_gap = 6;
  s.column_gap = 6;
  return s;
}

std::string masked_stat_text(const std::string& plain, StatMask mask) {
  switch (mask) {
    case StatMask::Whole: return visibility::mask_amount(plain);
    case StatMask::Amounts: return visibility::redact_amounts(plain);
    case StatMask::None: break;
  }
  return plain;
}

}  // namespace vek::app::security
