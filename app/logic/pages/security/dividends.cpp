/*
 * Replays a holding's transactions to learn how many shares each account held when a dividend
 * arrived, and from that the amount per share. dividend_history merges the accounts into one
 * sorted list, keeps a running share count per account and emits one entry per dividend;
 * compute_dividends feeds it the configured row count. The other functions pick, sum or format
 * what they are given and keep no state.
 */
#include "app/logic/pages/security/dividends.h"

#include <algorithm>

#include "app/logic/window/effects/drawer_effects.h"
#include "core/money_fmt.h"
#include "core/money_fmt_compact.h"
#include "core/num_fmt.h"
#include "core/records.h"

namespace vek::app::security {

namespace {
int same_day_rank(core::TransactionKind kind) {
  using K = core::TransactionKind;
  switch (kind) {
    case K::Buy:
    case K::Sell:
    case K::Split: return 0;
    case K::Dividend: return 1;
    // Transfers land here, so shares moved in on a dividend's own day are added after it and do
    // not count for it.
    default: return 2;
  }
}
}  // namespace

DividendHistory dividend_history(const std::optional<state::PositionDetail>& holding, uint32_t history_size) {
  using K = core::TransactionKind;
  DividendHistory out;
  // Only carried along for the reader: the entries are not cut to it here.
  out.history_size = history_size;
  // Entries stay unset here, unlike the empty list that a holding without dividends gets.
  if (!holding) return out;
  out.currency = holding->currency;
  // Each account's shares run on their own: a split is stored once per account that holds
  // the security, and a dividend is paid on the shares of the account it lands in.
  struct Step {
    const core::Transaction* t;
    size_t account;
  };
  std::vector<Step> order;
  for (size_t a = 0; a < holding->accounts.size(); ++a)
    for (const core::Transaction& t : holding->accounts[a].transactions) order.push_back({&t, a});
  // The stable sort keeps steps of equal date and rank in the order gathered, so a buy and a split
  // on one day run as the account stores them.
  std::stable_sort(order.begin(), order.end(), [](const Step& a, const Step& b) {
    if (a.t->trade_date != b.t->trade_date) return a.t->trade_date < b.t->trade_date;
    return same_day_rank(a.t->kind) < same_day_rank(b.t->kind);
  });
  std::vector<DividendEntry> entries;
  std::vector<core::Decimal> held(holding->accounts.size());
  // A step that would leave the decimal range leaves the share count as it was.
  for (const auto& [t, account] : order) {
    core::Decimal& shares = held[account];
    switch (t->kind) {
      case K::Buy: shares = shares.checked_add(t->quantity.abs()).value_or(shares); break;
      case K::Sell:
        shares = shares.checked_sub(t->quantity.abs()).value_or(shares);
        // Selling 12 of 10 held leaves 0, not -2, so a later buy of 5 counts as 5.
        if (shares.is_negative()) shares = core::Decimal();
        break;
      case K::Split:
        // The quantity of a split is its multiplier: 10 shares and a quantity of 2 become 20. Zero
        // or a negative one is ignored.
        if (t->quantity.is_positive()) shares = shares.checked_mul(t->quantity).value_or(shares);
        break;
      // Shares moved in or out of the account: negative when they leave.
      case K::Transfer:
        shares = shares.checked_add(t->quantity).value_or(shares);
        if (shares.is_negative()) shares = core::Decimal();
        break;
      case K::Dividend: {
        DividendEntry e;
        e.date = t->trade_date;
        e.amount = t->amount.amount.abs();
        // An amount of 12 on 40 shares gives 0.3 per share.
        if (shares.is_positive()) e.per_share = e.amount.checked_div(shares);
        entries.push_back(e);
        break;
      }
      default: break;
    }
  }
  out.entries = std::move(entries);
  return out;
}

DividendHistory compute_dividends(const std::optional<state::PositionDetail>& holding) {
  return dividend_history(holding, window::holdings_config_or_default().drawer.dividend_history_size);
}

std::vector<DividendEntry> newest_dividends(const std::vector<DividendEntry>& entries, uint32_t limit) {
  const size_t n = std::min<size_t>(limit, entries.size());
  // Reading from the back gives newest first only because entries run oldest first. The minimum
  // above keeps the end iterator inside the list.
  return std::vector<DividendEntry>(entries.rbegin(), entries.rbegin() + static_cast<std::ptrdiff_t>(n));
}

std::optional<core::Decimal> dividends_total(const std::vector<DividendEntry>& entries) {
  core::Decimal total;
  for (const DividendEntry& e : entries) {
    const std::optional<core::Decimal> next = total.checked_add(e.amount);
    // One overflow voids the whole total, so a partial sum is not returned.
    if (!next) return std::nullopt;
    total = *next;
  }
  return total;
}

std::string per_share_heading(core::Currency currency) {
  std::string prefix = core::money_fmt::currency_prefix(currency);
  const auto space = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!prefix.empty() && space(static_cast<unsigned char>(prefix.back()))) prefix.pop_back();
  size_t start = 0;
  while (start < prefix.size() && space(static_cast<unsigned char>(prefix[start]))) ++start;
  return prefix.substr(start) + "/sh";
}

std::string per_share_amount_text(const std::optional<core::Decimal>& per_share, core::Currency currency) {
  return per_share ? core::money_fmt::format_money(*per_share, currency)
                   : std::string(core::num_fmt::kNoFigure);
}

std::string payments_text(size_t count) {
  return count == 1 ? std::string("1 payment") : std::to_string(count) + " payments";
}

}  // namespace vek::app::security
