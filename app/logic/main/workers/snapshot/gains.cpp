/*
 * Computes the realized gain and the past year's dividend income in the base currency, then shapes
 * both into the snapshot's figures and texts. Amounts that cannot be converted are left out and
 * counted or listed, so one missing rate does not fail the whole figure. realized_and_income takes
 * the results of the other two, with an unrealized gain from the caller, and must be given the
 * same base currency they were converted to.
 */
#include "app/logic/main/workers/snapshot/gains.h"

#include <chrono>
#include <map>
#include <utility>

#include "core/money.h"
#include "core/unicode.h"
#include "log/log.h"

namespace vek::app::main::snapshot {

namespace gains_detail {
namespace {

constexpr std::string_view kLogTarget = "vek";

// "+$1.00" or "-$1.00": the sign, then the absolute amount.
std::string signed_abs_text(const core::Decimal& amount, core::Currency base) {
  // The amount loses its sign first so that the prefix alone carries it; zero gets a plus.
  return (amount.is_negative() ? "-" : "+") + core::Money{amount.abs(), base}.fmt();
}

}  // namespace
}  // namespace gains_detail

// Letter case is ignored, and text that names neither of the other methods, empty text included,
// means FIFO.
core::LotMethod lot_method_from_setting(std::string_view text) {
  const std::string t = core::unicode::to_lower(text);
  if (t == "specific_id" || t == "specificid") return core::LotMethod::SpecificId;
  if (t == "lifo") return core::LotMethod::Lifo;
  return core::LotMethod::Fifo;
}

RealizedGain realized_gain(std::span<const core::Transaction> transactions, core::LotMethod method,
                           std::span<const core::LotDisposal> disposals, const core::FxRates& fx,
                           core::Currency base) {
  // Lots are matched within one account and security, so a sale in one account never uses up lots
  // of another. Within a group the transactions keep the order they came in.
  std::map<std::pair<std::string, std::string>, std::vector<core::Transaction>> groups;
  for (const core::Transaction& t : transactions)
    groups[{t.account_id.str(), t.security_id.str()}].push_back(t);
  RealizedGain out;
  for (const auto& [key, group] : groups) {
    const core::LotBook book = core::lots::build_lots(group, method, disposals);
    // The group's gain is converted from the currency of its first transaction, so a group is
    // expected to hold one currency. `front` has an element because a key is created only together
    // with its first transaction.
    auto converted = fx.convert(base, book.realized_gain, group.front().amount.currency);
    if (!converted) {
      ++out.groups_without_rate;
      continue;
    }
    if (auto sum = out.gain.checked_add(*converted)) out.gain = *sum;
  }
  if (out.groups_without_rate > 0)
    log::debug(gains_detail::kLogTarget, "realized gain excluded groups with no FX rate",
               {{"groups", std::to_string(out.groups_without_rate)}});
  return out;
}

AnnualIncome annual_income(std::span<const core::Transaction> transactions, const core::FxRates& fx,
                           core::Currency base, core::Date today) {
  // The start day itself counts: for 2025-03-10 the window opens on 2024-03-10.
  const core::Date start = std::chrono::sys_days(today) - std::chrono::days(365);
  AnnualIncome out;
  for (const core::Transaction& t : transactions) {
    if (t.kind != core::TransactionKind::Dividend || t.trade_date < start) continue;
    // Dividends count by size, whatever sign the record carries.
    const core::Decimal amount = t.amount.amount.abs();
    std::optional<core::Decimal> converted;
    // A dividend already in the base currency needs no rate; another takes the rate of its own
    // trade date, not today's.
    if (t.amount.currency == base)
      converted = amount;
    else if (auto rate = fx.cross_rate_on(t.amount.currency, base, t.trade_date))
      converted = amount.checked_mul(*rate);
    if (!converted) {
      out.excluded_ids.push_back(t.id.str());
      continue;
    }
    if (auto sum = out.income.checked_add(*converted)) out.income = *sum;
  }
  if (!out.excluded_ids.empty())
    log::debug(gains_detail::kLogTarget, "annual income excluded dividends with no FX rate",
               {{"transactions", std::to_string(out.excluded_ids.size())}});
  return out;
}

state::RealizedAndIncome realized_and_income(const RealizedGain& realized, const core::Decimal& unrealized,
                                             AnnualIncome income, core::Currency base) {
  using gains_detail::signed_abs_text;
  state::RealizedAndIncome out;
  out.realized_gain = realized.gain;
  out.realized_gain_text = signed_abs_text(realized.gain, base);
  out.realized_gain_non_negative = !realized.gain.is_negative();
  // If the sum cannot be represented, the total falls back to the unrealized gain alone.
  out.total_gain = unrealized.checked_add(realized.gain).value_or(unrealized);
  out.total_gain_text = signed_abs_text(out.total_gain, base);
  out.total_gain_non_negative = !out.total_gain.is_negative();
  out.annual_income = income.income;
  out.annual_income_text = core::Money{income.income, base}.fmt();
  // Counted before the next line moves the list away.
  out.income_excluded_count = income.excluded_ids.size();
  out.income_excluded_ids = std::move(income.excluded_ids);
  return out;
}

}  // namespace vek::app::main::snapshot
