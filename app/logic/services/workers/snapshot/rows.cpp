#include "app/logic/services/workers/snapshot/rows.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/transaction_row.h"
#include "core/money.h"
#include "core/money_fmt.h"

namespace vek::app::services::snapshot {

namespace {

// Rows a piece of a long ledger, and the most pieces built beside each other.
constexpr size_t kRowsPerPiece = 16'384;
constexpr size_t kMostRowPieces = 4;

// The rows of the last call and what they were built from.
struct KeptRows {
  std::shared_ptr<const data::repo::Ledger> ledger;  // row i is of its transaction i
  // What a row shows of its account: its name, not its cash, which every write may move.
  std::map<std::string, std::string> account_labels;
  std::vector<core::Security> securities;
  core::FxRates fx;
  core::Currency base = core::Currency::USD;
  state::TransactionRows rows;  // shared with the snapshot that carried them
};

std::mutex kept_rows_mu;
// Never destroyed: a worker may still be building when the process exits.
std::shared_ptr<const KeptRows>& kept_rows() {
  static auto* kept = new std::shared_ptr<const KeptRows>();
  return *kept;
}

// Shares moved without a price: their value reads the day's close, which the bars may
// not have held when the row was last made.
bool valued_at_close(const core::Transaction& t) {
  return t.kind == core::TransactionKind::Transfer && !t.quantity.is_zero() && t.price.amount.is_zero();
}

// Alike accounts told apart as the holdings and the Transactions page name them: six
// brokerage accounts would otherwise all read "Brokerage" in a security's history.
std::map<std::string, std::string> account_labels(std::span<const core::Account> accounts) {
  return window::distinct_account_names(accounts);
}

}  // namespace

state::TransactionRows transaction_rows(const std::shared_ptr<const data::repo::Ledger>& ledger,
                                        std::span<const core::Account> accounts,
                                        std::span<const core::Security> securities,
                                        const AccountsById& accounts_by_id,
                                        const SecuritiesById& securities_by_id, const core::FxRates& fx,
                                        core::Currency base, const core::valuation::SeriesMap& bars,
                                        const data::repo::LedgerOrigin* origin) {
  std::shared_ptr<const KeptRows> before;
  {
    std::lock_guard lock(kept_rows_mu);
    before = kept_rows();
  }
  const std::shared_ptr<const KeptRows> last = before;
  std::map<std::string, std::string> labels = account_labels(accounts);
  if (before && !(before->base == base && before->account_labels == labels &&
                  std::equal(securities.begin(), securities.end(), before->securities.begin(),
                             before->securities.end()) &&
                  before->fx == fx))
    before.reset();
  const size_t n = ledger->size();
  // The same ledger read with the same inputs: the same rows, not a copy of them.
  if (before && before->ledger == ledger && before->rows.size() == n) return before->rows;
  // Each row's place in the last call's list, told by the read that made this one.
  const bool placed =
      before && origin && origin->links(ledger.get(), before->ledger.get()) && origin->from.size() == n;
  std::unordered_map<std::string_view, size_t> was;  // a transaction id to its row before
  if (before && before->ledger != ledger && !placed) {
    was.reserve(before->rows.size());
    for (size_t i = 0; i < before->rows.size(); ++i) was.emplace((*before->ledger)[i].id.str(), i);
  }
  // Row i, taken over from the last call where its transaction and what it shows are unchanged.
  auto built = [&](const core::Transaction& t, const core::valuation::SeriesMap* closes) {
    state::TransactionRow row =
        window::build_transaction_row(t, accounts_by_id, securities_by_id, fx, base, closes);
    if (const auto it = labels.find(row.account_id); it != labels.end()) row.account_label = it->second;
    return row;
  };
  auto row_at = [&](size_t i) -> state::TransactionRow {
    const core::Transaction& t = (*ledger)[i];
    if (valued_at_close(t)) return built(t, &bars);
    if (before && before->ledger == ledger && i < before->rows.size()) return before->rows[i];
    if (placed) {
      if (const uint32_t j = origin->from[i]; j != data::repo::LedgerOrigin::kNew && j < before->rows.size())
        return before->rows[j];
      return built(t, nullptr);
    }
    if (auto it = was.find(t.id.str()); it != was.end() && (*before->ledger)[it->second] == t)
      return before->rows[it->second];
    return built(t, nullptr);
  };
  // A long ledger in a few pieces beside each other: each row depends on its transaction
  // alone, so the pieces give the rows one pass would.
  std::vector<state::TransactionRow> rows(n);
  const size_t pieces = std::clamp<size_t>(n / kRowsPerPiece, 1, kMostRowPieces);
  const size_t step = (n + pieces - 1) / pieces;
  auto fill = [&](size_t from) {
    for (size_t i = from; i < std::min(n, from + step); ++i) rows[i] = row_at(i);
  };
  std::vector<std::thread> beside;
  for (size_t k = 1; k < pieces; ++k) beside.emplace_back(fill, k * step);
  fill(0);
  for (auto& t : beside) t.join();
  auto next = std::make_shared<KeptRows>();
  // Rows made again as they were (a security's change that no row shows) go out as the kept
  // list: compared here, off the window's thread, the window then finds them the same at once.
  if (last && last->rows.rows() == rows)
    next->rows = last->rows;
  else
    next->rows = std::move(rows);
  const state::TransactionRows out = next->rows;
  next->ledger = ledger;
  next->account_labels = std::move(labels);
  next->securities.assign(securities.begin(), securities.end());
  next->fx = fx;
  next->base = base;
  std::lock_guard lock(kept_rows_mu);
  kept_rows() = std::move(next);
  return out;
}

std::optional<core::Instant> newest_quote_time(std::span<const core::Quote> quotes) {
  std::optional<core::Instant> newest;
  for (const core::Quote& q : quotes)
    if (q.source != "snapshot" && (!newest || q.ts > *newest)) newest = q.ts;
  return newest;
}

std::map<std::string, state::QuoteRow> quote_rows(std::span<const core::Security> securities,
                                                  const QuotesById& quotes) {
  std::map<std::string, state::QuoteRow> out;
  for (const core::Security& s : securities) {
    state::QuoteRow row;
    row.security_id = s.id.str();
    row.symbol = s.ticker ? *s.ticker : s.cusip ? *s.cusip : s.id.str();
    row.name = s.name.empty() ? row.symbol : s.name;
    auto q = quotes.find(row.security_id);
    if (q != quotes.end()) {
      const core::Quote& quote = *q->second;
      const core::Currency currency = quote.currency.value_or(s.currency);
      row.price_text = core::money_fmt::format_price(quote.last, currency);
      row.change_text = core::Money{quote.day_change, currency}.fmt();
      row.change_non_negative = !quote.day_change.is_negative();
      if (quote.previous_close && !quote.previous_close->is_zero())
        if (auto ratio = quote.day_change.checked_div(*quote.previous_close)) {
          row.day_change_fraction = *ratio;
          if (auto pct = ratio->checked_mul(core::Decimal(100)))
            row.change_pct_text = signed_percent_text(*pct);
        }
    }
    out.insert_or_assign(row.security_id, std::move(row));
  }
  return out;
}

}  // namespace vek::app::services::snapshot
