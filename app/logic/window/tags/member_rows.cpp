#include "app/logic/window/tags/member_rows.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "app/logic/kit/theme/colors.h"
#include "core/fx_rates.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/unicode.h"

namespace vek::app::tags {

namespace {
using core::Decimal;
using Sum = std::optional<Decimal>;  // none once the sum left the decimal range

void add(Sum& sum, const Decimal& value) {
  if (sum) sum = sum->checked_add(value);
}

// A member's day move, written as the tag's own beside it (rows_summary) so that the two
// agree: two places, half to even, a true zero "0.00%", one under the last place "<0.01%" or
// ">-0.01%" rather than cut to zero.
std::string signed_percent(const Decimal& value) {
  return core::money_fmt::signed_percent_uncut(value, 2).text;
}

std::string money_text(const Sum& sum, core::Currency currency) {
  return sum ? core::Money{*sum, currency}.fmt() : std::string(kNoFigure);
}

struct Accumulator {
  std::string ticker, name, last, day_change_pct;
  Sum quantity = Decimal{}, market_value = Decimal{}, weight = Decimal{};
  bool converted = false;       // some position converts into the base currency
  bool weight_unknown = false;  // a converted position has no weight (no price): nor has the sum
  std::optional<core::Currency> currency;
  std::optional<Sum> day_change;  // none until a position has a day change
  std::optional<Decimal> day_change_percent;
};

// The tags list's card cache compares the fields read here that a card's figures use (its
// CardPositionInputs): a field a card's figures come to read belongs there too.
void take(Accumulator& a, const state::PositionRow& p) {
  add(a.quantity, p.quantity);
  if (!a.currency) a.currency = p.price_currency;
  if (a.ticker.empty()) a.ticker = p.symbol;
  if (a.name.empty()) a.name = p.name;
  if (a.last.empty()) a.last = p.price_text;
  // The move in percent is the security's, one for all its positions, and needs no rate:
  // Holdings reads it beside a priced value no rate converts, and so does the member. A flat
  // day is a known move and reads 0.00%, as Holdings reads it; none reads nothing.
  const bool moved = p.day_change || (p.not_converted && p.priced);
  if (!a.day_change_percent && moved && p.day_change_pct) {
    a.day_change_percent = p.day_change_pct;
    a.day_change_pct = signed_percent(*p.day_change_pct);
  }
  // No rate converts it: its value is unknown, not nothing, and it adds to no sum.
  if (p.not_converted) return;
  a.converted = true;
  add(a.market_value, p.value);
  if (p.weight_pct)
    add(a.weight, *p.weight_pct);
  else
    a.weight_unknown = true;
  if (!p.day_change) return;
  // The amount sums over the positions.
  if (a.day_change) {
    add(*a.day_change, *p.day_change);
    return;
  }
  a.day_change = Sum(*p.day_change);
}

// Empty for a zero sum, "—" for one out of range.
std::string held_figure(const Sum& sum, const auto& write) {
  if (!sum) return std::string(kNoFigure);
  return sum->is_zero() ? std::string() : write(*sum);
}

MemberRow held_row(const std::string& id, const Accumulator& a, core::Currency base) {
  MemberRow r;
  r.key = id;
  r.ticker = a.ticker;
  r.name = a.name;
  r.last = a.last;
  r.day_change_pct = a.day_change_pct;
  r.day_change_percent = a.day_change_percent;
  // Toned by the move until an amount in the base says more.
  r.day_up = !a.day_change_percent || !a.day_change_percent->is_negative();
  r.held = true;
  r.currency = a.currency.value_or(base);
  if (!a.converted) {
    r.not_converted = true;
    r.quantity = held_figure(a.quantity, core::money_fmt::quantity_text);
    r.market_value = r.weight = r.day_change = std::string(kNoFigure);
    return r;
  }
  if (a.day_change) {
    r.day_change =
        *a.day_change ? core::money_fmt::format_signed(**a.day_change, base) : std::string(kNoFigure);
    r.day_up = !*a.day_change || !(*a.day_change)->is_negative();
    r.day_change_amount = *a.day_change;
  }
  r.market_value_amount = a.market_value;
  r.quantity = held_figure(a.quantity, core::money_fmt::quantity_text);
  r.market_value = held_figure(a.market_value, [base](const Decimal& v) {
    return core::Money{v, base}.fmt();
  });
  // A share of the portfolio, not a move: no sign, and at the places and rounding of the
  // position's Holdings row and its security page. A position without one (none in Holdings)
  // leaves the member's unknown, not the others' share.
  if (a.weight_unknown) {
    r.weight = std::string(kNoFigure);
  } else {
    r.weight = held_figure(a.weight, [](const Decimal& w) { return core::money_fmt::weight_text(w); });
    r.weight_pct = a.weight;
  }
  return r;
}

MemberRow quoted_row(const std::string& id, const state::QuoteRow& q) {
  MemberRow r;
  r.key = id;
  r.ticker = q.symbol;
  r.name = q.name;
  r.last = q.price_text.value_or("");
  // "Day Chg" is a position's move, as in Holdings; a watched security has
  // none. Its per-share move shows as "Day %".
  if (q.day_change_fraction)
    if (const auto pct = q.day_change_fraction->checked_mul(Decimal(100)))
      r.day_change_pct = signed_percent(*pct);
  r.day_up = q.change_non_negative;
  return r;
}

}  // namespace

PositionsBySecurity positions_by_security(const std::vector<state::PositionRow>& positions) {
  PositionsBySecurity out;
  for (const state::PositionRow& p : positions) out[p.security_id].push_back(&p);
  return out;
}

std::vector<MemberRow> merge_rows_by_key(const core::TagId& tag_id, const state::TagMemberMap& members,
                                         const std::vector<state::PositionRow>& positions,
                                         const QuoteRows& quotes, core::Currency base) {
  return merge_rows_by_key(tag_id, members, positions_by_security(positions), quotes, base);
}

std::vector<MemberRow> merge_rows_by_key(const core::TagId& tag_id, const state::TagMemberMap& members,
                                         const PositionsBySecurity& positions, const QuoteRows& quotes,
                                         core::Currency base) {
  std::vector<MemberRow> rows;
  if (!members) return rows;
  auto found = members->find(tag_id);
  if (found == members->end() || !found->second) return rows;
  const std::vector<core::SecurityId>& ids = *found->second;

  // A security listed twice in the tag still sums its positions once.
  std::unordered_map<std::string_view, Accumulator> sums;
  for (const core::SecurityId& id : ids) {
    auto held = positions.find(id.str());
    if (held == positions.end()) continue;
    auto [sum, fresh] = sums.try_emplace(id.str());
    if (!fresh) continue;
    for (const state::PositionRow* p : held->second) take(sum->second, *p);
  }

  rows.reserve(ids.size());
  for (const core::SecurityId& member : ids) {
    const std::string& id = member.str();
    if (auto a = sums.find(id); a != sums.end()) {
      rows.push_back(held_row(id, a->second, base));
    } else if (auto q = quotes.find(id); q != quotes.end()) {
      rows.push_back(quoted_row(id, q->second));
    } else {
      MemberRow bare;
      bare.key = bare.ticker = bare.name = id;
      rows.push_back(std::move(bare));
    }
  }

  std::vector<std::pair<std::string, size_t>> order;
  order.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) order.emplace_back(core::unicode::to_lower(rows[i].ticker), i);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<MemberRow> sorted;
  sorted.reserve(rows.size());
  for (const auto& [lowered, i] : order) sorted.push_back(std::move(rows[i]));
  return sorted;
}

MemberSummary rows_summary(const std::vector<MemberRow>& rows, core::Currency base) {
  using core::Decimal;
  Sum value = Decimal{}, change = Decimal{}, weight = Decimal{};
  std::optional<std::pair<Decimal, const MemberRow*>> best, worst;
  MemberSummary out;
  out.member_count = rows.size();
  std::vector<core::Currency> unconverted;
  bool converted = false;
  bool moved = false;  // some held member has a day change: else the tag's is unknown, not 0
  for (const MemberRow& r : rows) {
    if (!r.held) continue;
    ++out.held_count;
    // The move in percent needs no rate: a member no rate converts can be the day's best.
    if (!r.day_change_pct.empty() && r.day_change_percent) {
      const Decimal pct = *r.day_change_percent;
      if (!best || pct > best->first) best.emplace(pct, &r);
      if (!worst || pct < worst->first) worst.emplace(pct, &r);
    }
    if (r.not_converted) {
      if (std::find(unconverted.begin(), unconverted.end(), r.currency) == unconverted.end())
        unconverted.push_back(r.currency);
      continue;
    }
    converted = true;
    if (r.market_value_amount)
      add(value, *r.market_value_amount);
    else
      value.reset();
    if (r.day_change_amount) {
      add(change, *r.day_change_amount);
      moved = true;
    }
    // A held member of unknown weight leaves the tag's unknown too, not short by its share.
    if (r.weight_pct)
      add(weight, *r.weight_pct);
    else
      weight.reset();
  }
  out.unheld_count = out.member_count - out.held_count;
  if (best) out.best = MemberMove{best->second->ticker, best->second->day_change_pct, best->first};
  if (worst) out.worst = MemberMove{worst->second->ticker, worst->second->day_change_pct, worst->first};

  if (!moved) change.reset();
  out.market_value = money_text(value, base);
  out.day_change = change ? core::money_fmt::format_signed(*change, base) : std::string(kNoFigure);
  // No figure is neither a gain nor a loss either.
  out.day_flat = !change || core::money_fmt::reads_zero(out.day_change);
  out.day_up = !change || !change->is_negative();
  std::optional<Decimal> pct;
  if (value && change) {
    if (auto previous = value->checked_sub(*change); previous) {
      // Against nothing a move has no percentage.
      if (!previous->is_zero()) pct = change->checked_div(*previous);
      if (pct) pct = pct->checked_mul(Decimal(100));
    }
  }
  out.day_change_percent = pct;
  out.weight_percent = weight;
  if (pct) {
    // The tag's move beside its amount: one under the last place is no 0.00%.
    out.day_change_pct = core::money_fmt::signed_percent_uncut(*pct, 2).text;
  } else {
    out.day_change_pct = std::string(kNoFigure);
  }
  out.weight = weight ? core::money_fmt::weight_text(*weight) : std::string(kNoFigure);
  std::sort(unconverted.begin(), unconverted.end());
  if ((out.rates_wait = core::fx::unknown_reason(unconverted, converted, base))) {
    out.market_value = out.day_change = out.day_change_pct = out.weight = std::string(kNoFigure);
    out.day_change_percent = out.weight_percent = std::nullopt;
    out.day_up = true;
    out.day_flat = true;
  }
  return out;
}

core::theme::ThemeToken day_change_tone(const MemberSummary& summary) {
  using core::theme::ThemeToken;
  if (summary.day_flat) return ThemeToken::TextSecondary;
  return summary.day_up ? ThemeToken::TextPositive : ThemeToken::TextNegative;
}

core::theme::ThemeToken day_change_pct_tone(const MemberSummary& summary) {
  if (summary.rates_wait || !summary.day_change_percent) return core::theme::ThemeToken::TextSecondary;
  return theme::figure_tone(summary.day_change_pct, !summary.day_change_percent->is_negative());
}

std::vector<MemberEarnings> upcoming_earnings(const std::vector<MemberRow>& rows,
                                              const CompanyOverviews& overviews, core::Date today,
                                              bool within_45_days) {
  std::vector<MemberEarnings> out;
  if (overviews.empty()) return out;
  const std::chrono::sys_days from{today};
  std::unordered_set<std::string> seen;
  for (const MemberRow& r : rows) {
    std::string upper = core::unicode::ascii_upper(r.ticker);
    if (!seen.insert(upper).second) continue;
    auto o = overviews.find(upper);
    if (o == overviews.end() || !o->second.earnings || !o->second.earnings->next_earnings_date) continue;
    const core::Date date = *o->second.earnings->next_earnings_date;
    const int64_t days = (std::chrono::sys_days{date} - from).count();
    if (days < 0 || (within_45_days && days > 45)) continue;
    out.push_back({r.ticker, days, date});
  }
  std::stable_sort(out.begin(), out.end(), [](const MemberEarnings& a, const MemberEarnings& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.ticker < b.ticker;
  });
  return out;
}

std::vector<MemberValue> held_values(const std::vector<MemberRow>& rows) {
  std::vector<MemberValue> out;
  for (const MemberRow& r : rows) {
    if (!r.held) continue;
    if (r.market_value_amount && r.market_value_amount->is_positive())
      out.push_back({r.ticker, *r.market_value_amount});
  }
  std::stable_sort(out.begin(), out.end(), [](const MemberValue& a, const MemberValue& b) {
    return a.market_value > b.market_value;
  });
  return out;
}

}  // namespace vek::app::tags
