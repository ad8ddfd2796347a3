/*
 * Works out the realized gain per account and security, the dividend income of the last year, and
 * the texts the snapshot shows for both. One overload of realized_gain computes every group
 * afresh; the other keeps the groups of its last call in a process-wide entry and recomputes those
 * whose inputs changed. Both end in sum_groups, and realized_and_income turns the sums into
 * figures, or into a placeholder where no rate makes them known. The kept entry is swapped under a
 * mutex and not altered once published, so workers can read it without the lock.
 */
#include "app/logic/services/workers/snapshot/gains.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "core/chart/time_range.h"
#include "core/cost_basis.h"
#include "core/fx_rates.h"
#include "core/money.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "core/unicode.h"
#include "log/log.h"

namespace vek::app::services::snapshot {

namespace {

constexpr std::string_view kLogTarget = "vek";

// "+$1.00" or "-$1.00": the sign, then the absolute amount; "$0.00" bare.
std::string signed_abs_text(const core::Decimal& amount, core::Currency base) {
  return core::money_fmt::format_signed(amount, base);
}

using GroupKey = std::pair<std::string, std::string>;  // account id, security id
using Rows = std::vector<const core::Transaction*>;

// The groups of the last call over a shared ledger and the gains their lots gave, in the
// base and over the rates of that call.
struct KeptGains {
  // Shares ownership of the ledger because the rows in each group point into it: letting it go
  // would leave them dangling for the next call's comparison.
  std::shared_ptr<const data::repo::Ledger> ledger;
  core::LotMethod method = core::LotMethod::Fifo;
  std::vector<core::LotDisposal> disposals;
  core::FxRates fx;
  core::Currency base = core::Currency::USD;
  struct Group {
    Rows rows;
    core::PositionGain gain;
  };
  std::map<GroupKey, Group> groups;
};

// Guards the shared pointer, not the entry behind it: a caller copies the pointer out and reads
// the entry after unlocking.
std::mutex kept_gains_mu;
// Never destroyed: a worker may still be building when the process exits.
std::shared_ptr<const KeptGains>& kept_gains() {
  static auto* kept = new std::shared_ptr<const KeptGains>();
  return *kept;
}

// `now` of the ledger given, `then` of the last call's.
bool same_gain_rows(const Rows& now, const Rows& then, const data::repo::LedgerOrigin* origin) {
  if (now.size() != then.size()) return false;
  // Rows are matched by position, so the same rows in another order count as changed. With an
  // origin its answer decides; without one, equal pointers settle a row at once and different ones
  // are compared by value.
  for (size_t i = 0; i < now.size(); ++i)
    if (origin ? !origin->same(now[i], then[i]) : now[i] != then[i] && !(*now[i] == *then[i])) return false;
  return true;
}

// Summed in group order, groups without a rate counted.
RealizedGain sum_groups(const std::map<GroupKey, const core::PositionGain*>& gains) {
  RealizedGain out;
  for (const auto& [key, gain] : gains) {
    // Counted before the rate is looked at, so a group without a rate can add to both counts.
    if (gain->sold_without_basis) ++out.positions_sold_without_basis;
    if (!gain->base) {
      ++out.groups_without_rate;
      if (std::find(out.unconverted.begin(), out.unconverted.end(), gain->currency) == out.unconverted.end())
        out.unconverted.push_back(gain->currency);
      continue;
    }
    out.converted = true;
    // On overflow checked_add gives no value and the sum stays as it was.
    if (auto sum = out.gain.checked_add(*gain->base)) out.gain = *sum;
  }
  // Sorted so that the list does not depend on which group met a currency first.
  std::sort(out.unconverted.begin(), out.unconverted.end());
  if (out.groups_without_rate > 0)
    log::debug(kLogTarget, "realized gain excluded groups with no FX rate",
               {{"groups", std::to_string(out.groups_without_rate)}});
  return out;
}

}  // namespace

core::LotMethod lot_method_from_setting(std::string_view text) {
  const std::string t = core::unicode::to_lower(text);
  if (t == "specific_id" || t == "specificid") return core::LotMethod::SpecificId;
  if (t == "lifo") return core::LotMethod::Lifo;
  return core::LotMethod::Fifo;
}

RealizedGain realized_gain(std::span<const core::Transaction> transactions, core::LotMethod method,
                           std::span<const core::LotDisposal> disposals, const core::FxRates& fx,
                           core::Currency base) {
  // Ordered by account, then security, as the kept groups of the other overload are, so both add
  // up in the same order.
  std::map<GroupKey, Rows> groups;
  for (const core::Transaction& t : transactions)
    groups[{t.account_id.str(), t.security_id.str()}].push_back(&t);
  std::map<GroupKey, core::PositionGain> gains;
  for (const auto& [key, rows] : groups)
    gains.emplace(key, core::cost_basis::realized_gain(rows, method, disposals, fx, base));
  // Pointers let sum_groups serve both overloads without copying gains; they hold because map
  // entries do not move and `gains` outlives the call.
  std::map<GroupKey, const core::PositionGain*> summed;
  for (const auto& [key, gain] : gains) summed.emplace(key, &gain);
  return sum_groups(summed);
}

RealizedGain realized_gain(const std::shared_ptr<const data::repo::Ledger>& ledger, core::LotMethod method,
                           std::span<const core::LotDisposal> disposals, const core::FxRates& fx,
                           core::Currency base, const data::repo::LedgerOrigin* origin) {
  std::shared_ptr<const KeptGains> before;
  {
    // Held just long enough to copy the pointer. The copy keeps the old entry alive even if
    // another worker replaces it while this call is still comparing against it.
    std::lock_guard lock(kept_gains_mu);
    before = kept_gains();
  }
  const std::vector<core::LotDisposal> disposal_list(disposals.begin(), disposals.end());
  // Another method or other disposals can match sales to different lots in any group, so nothing
  // of the old entry is reused.
  if (before && (before->method != method || before->disposals != disposal_list)) before.reset();
  // An origin says something about these rows only if it links this ledger to the kept one;
  // otherwise it is dropped and same_gain_rows compares the rows themselves.
  if (origin && !(before && origin->links(ledger.get(), before->ledger.get()))) origin = nullptr;
  // A group held in the base gains what its own lots gave whatever the rates; another's
  // gain is kept only over the same rates.
  const bool same_rates = before && before->base == base && before->fx == fx;
  // With base USD and a changed EUR rate, a USD group is kept and a EUR group is computed again.
  // With the base changed from USD to EUR, neither is kept. Call it only while `before` is set.
  const auto kept_holds = [&](const KeptGains::Group& group) {
    return same_rates || (before->base == base && group.gain.currency == base);
  };
  std::map<GroupKey, const core::PositionGain*> summed;
  // Method and disposals were matched above, so here every input is the same and the kept gains
  // are summed as they stand, with no new entry published. `before` keeps the pointers valid until
  // the sum is done.
  if (before && before->ledger == ledger && same_rates) {
    for (const auto& [key, group] : before->groups) summed.emplace(key, &group.gain);
    return sum_groups(summed);
  }
  auto next = std::make_shared<KeptGains>();
  next->ledger = ledger;
  next->method = method;
  next->disposals = disposal_list;
  next->fx = fx;
  next->base = base;
  // Grouped by the ids the rows hold, without a key of their own per row.
  struct ViewHash {
    size_t operator()(const std::pair<std::string_view, std::string_view>& k) const {
      return std::hash<std::string_view>{}(k.first) * 31 + std::hash<std::string_view>{}(k.second);
    }
  };
  std::unordered_map<std::pair<std::string_view, std::string_view>, Rows, ViewHash> grouped;
  for (const core::Transaction& t : *ledger) grouped[{t.account_id.str(), t.security_id.str()}].push_back(&t);
  // Moved into the ordered map because the hash order is arbitrary and sum_groups lists and adds
  // in key order. Within a group the rows keep the ledger's order.
  for (auto& [key, rows] : grouped)
    next->groups.emplace(GroupKey{std::string(key.first), std::string(key.second)},
                         KeptGains::Group{std::move(rows), {}});
  for (auto& [key, group] : next->groups) {
    const KeptGains::Group* was = nullptr;
    if (before)
      if (auto it = before->groups.find(key); it != before->groups.end()) was = &it->second;
    // All three must hold: the group existed, its gain does not depend on something that changed,
    // and its rows are the same. A group with one new sale is computed again while its neighbours
    // are copied.
    if (was && kept_holds(*was) && same_gain_rows(group.rows, was->rows, origin))
      group.gain = was->gain;
    else
      group.gain = core::cost_basis::realized_gain(group.rows, method, disposals, fx, base);
    summed.emplace(key, &group.gain);
  }
  {
    std::lock_guard lock(kept_gains_mu);
    // `next` was private to this call until now, which is why it was filled without the lock. When
    // two workers overlap, the last to get here leaves its entry; each still returns the sum of
    // its own.
    kept_gains() = next;
  }
  return sum_groups(summed);
}

AnnualIncome annual_income(std::span<const core::Transaction> transactions, const core::FxRates& fx,
                           core::Currency base, core::Date today) {
  // The year "1Y" spans everywhere.
  const core::Date start = core::time_range::first_day({core::TimeRange::Kind::Year1}, today).value_or(today);
  AnnualIncome out;
  out.from = start;
  out.to = today;
  for (const core::Transaction& t : transactions) {
    if (t.kind != core::TransactionKind::Dividend || t.trade_date < start) continue;
    // The sign a dividend is stored with does not matter: -12.50 counts as 12.50 of income.
    const core::Decimal amount = t.amount.amount.abs();
    std::optional<core::Decimal> converted;
    if (t.amount.currency == base)
      converted = amount;
    else if (auto rate = fx.cross_rate_on(t.amount.currency, base, t.trade_date))
      converted = amount.checked_mul(*rate);
    // Reached when the date has no rate or the product overflows. The dividend is listed by id
    // instead of being counted as zero.
    if (!converted) {
      out.excluded_ids.push_back(t.id.str());
      if (std::find(out.excluded_in.begin(), out.excluded_in.end(), t.amount.currency) ==
          out.excluded_in.end())
        out.excluded_in.push_back(t.amount.currency);
      continue;
    }
    out.converted = true;
    if (auto sum = out.income.checked_add(*converted)) out.income = *sum;
  }
  if (!out.excluded_ids.empty())
    log::debug(kLogTarget, "annual income excluded dividends with no FX rate",
               {{"transactions", std::to_string(out.excluded_ids.size())}});
  return out;
}

std::string annual_income_window_text(const AnnualIncome& income) {
  return "Dividends dated " + core::calendar_date_text(income.from) + " to " +
         core::calendar_date_text(income.to) + ", each at its day's rate";
}

state::RealizedAndIncome realized_and_income(const RealizedGain& realized,
                                             const std::optional<core::Decimal>& unrealized,
                                             AnnualIncome income, core::Currency base) {
  state::RealizedAndIncome out;
  // Every sale waits for a rate: the gain is unknown, not zero.
  const bool realized_known = !core::fx::unknown_reason(realized.unconverted, realized.converted, base);
  out.realized_gain = realized.gain;
  out.realized_gain_text =
      realized_known ? signed_abs_text(realized.gain, base) : std::string(core::num_fmt::kNoFigure);
  // Shares sold without a known cost are in no gain figure: the gain says how many positions.
  if (realized.positions_sold_without_basis != 0)
    out.realized_gain_text +=
        " \u00b7 " + std::to_string(realized.positions_sold_without_basis) + " sold without cost basis";
  out.realized_gain_non_negative = !realized.gain.is_negative();
  const core::Decimal known_unrealized = unrealized.value_or(core::Decimal());
  // An unknown unrealized gain adds nothing here, and a sum that overflows falls back to the
  // unrealized part alone.
  out.total_gain = known_unrealized.checked_add(realized.gain).value_or(known_unrealized);
  // One known part is enough for a figure: an unrealized gain of 120 with the realized gain
  // unknown reads as +$120.00. The placeholder appears when both are unknown.
  out.total_gain_text = realized_known || unrealized ? signed_abs_text(out.total_gain, base)
                                                     : std::string(core::num_fmt::kNoFigure);
  out.total_gain_non_negative = !out.total_gain.is_negative();
  out.annual_income = income.income;
  out.annual_income_text = core::Money{income.income, base}.fmt();
  out.annual_income_window = annual_income_window_text(income);
  // Every dividend of the window waits for a rate: the income is unknown, not zero.
  std::sort(income.excluded_in.begin(), income.excluded_in.end());
  // The reason takes the place of the window text set just above, so the reader learns why there
  // is no figure.
  if (auto reason = core::fx::unknown_reason(income.excluded_in, income.converted, base)) {
    out.annual_income_text = std::string(core::num_fmt::kNoFigure);
    out.annual_income_window = std::move(*reason);
  }
  // Counted before the next statement moves the ids away.
  out.income_excluded_count = income.excluded_ids.size();
  out.income_excluded_ids = std::move(income.excluded_ids);
  return out;
}

}  // namespace vek::app::services::snapshot
