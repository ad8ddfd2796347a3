/*
 * Serves the transactions table and its CSV export from the same filter. transactions_page_job
 * reads one page of rows, the accounts, the securities and the filter's totals at the same time,
 * then posts one result to the mailbox unless a newer request has replaced it.
 * transactions_export_job has transactions_csv build the whole text in memory, page by page,
 * before a file is touched. Both sides name accounts through distinct_account_names and leave
 * shares moved by a transfer out of the money, so the table, its totals and the file have to
 * change together.
 */
#include "app/logic/services/jobs/transactions_jobs.h"

#include <future>
#include <map>
#include <unordered_map>

#include "app/logic/kit/csv_export/csv_export.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/display/transaction_row.h"
#include "core/ascii.h"
#include "core/money_fmt.h"
#include "core/perf_flows.h"
#include "core/unicode.h"
#include "data/repo/accounts.h"
#include "data/repo/securities.h"
#include "data/stored/money_text.h"
#include "data/stored/values.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

using Accounts = std::vector<core::Account>;
using Securities = std::vector<core::Security>;

// The map points into `list` and owns nothing: the vector must outlive it and must not grow,
// shrink or be moved from while the map is in use.
window::AccountsById accounts_by_id(const Accounts& list) {
  window::AccountsById out;
  for (const auto& a : list) out.emplace(a.id.str(), &a);
  return out;
}

// Points into `list` under the same rule as accounts_by_id.
window::SecuritiesById securities_by_id(const Securities& list) {
  window::SecuritiesById out;
  for (const auto& s : list) out.emplace(s.id.str(), &s);
  return out;
}

// One CSV line: the ten columns, the free texts quoted when they need it. The account reads
// as the table's column names it, so alike accounts stay apart in the file too.
void append_line(std::string& out, const core::Transaction& t,
                 const std::map<std::string, std::string>& accounts,
                 const window::SecuritiesById& securities) {
  using csv_export::escape_field;
  // An account missing from the map is written as its id, so the row still says where it belongs.
  auto account = accounts.find(t.account_id.str());
  const std::string& account_text = account == accounts.end() ? t.account_id.str() : account->second;
  std::string symbol = t.security_id.str();
  std::string name;
  const auto found = securities.find(t.security_id.str());
  // The symbol is the first of these that exists: the trimmed ticker, "Cash" for a cash-like
  // security, the trimmed name, and last the security id set above. A ticker of only white space
  // counts as none.
  if (auto s = found; s != securities.end()) {
    const core::Security& sec = *s->second;
    const bool cash = core::sweep::is_cash_like_security(sec);
    const std::string_view ticker = sec.ticker ? core::unicode::trim(*sec.ticker) : std::string_view{};
    const std::string_view trimmed_name = core::unicode::trim(sec.name);
    if (!ticker.empty())
      symbol = std::string(ticker);
    else if (cash)
      symbol = "Cash";
    else if (!trimmed_name.empty())
      symbol = std::string(trimmed_name);
    // The name column stays empty where it would repeat the symbol: a security with no ticker
    // named "Gold Bar" has "Gold Bar" as its symbol and no name. Cash-like securities get no name
    // either.
    if (!cash && !core::ascii::equal_ignoring_case(trimmed_name, symbol)) name = std::string(trimmed_name);
  }
  // The kind's enum value indexes this list, so the words must stay in the order of
  // core::TransactionKind, and a kind added there needs a word here. A sweep is tested first and
  // hides the kind's own word.
  const std::string kind =
      core::sweep::is_sweep_transaction(t.kind, t.subtype)
          ? "Sweep"
          : std::string(std::array<std::string_view, 8>{"Buy", "Sell", "Div", "Split", "Int", "Fee", "Xfer",
                                                        "Other"}[static_cast<size_t>(t.kind)]);
  // Each column but the last is followed by its comma even when it is empty, so an omitted figure
  // does not shift the columns after it. The order must match kTransactionsCsvHeader.
  out += core::format_date(t.trade_date);
  out += ',';
  out += escape_field(account_text);
  out += ',';
  out += kind;
  out += ',';
  out += escape_field(symbol);
  out += ',';
  out += escape_field(name);
  out += ',';
  // The figures as the table shows them: a zero quantity or price is none (a dividend's
  // shares, a split's price), and shares moved in or out move no cash whatever cost they
  // carry, so the column sums to the page's totals.
  if (!t.quantity.is_zero()) out += t.quantity.to_string();
  out += ',';
  if (!t.price.amount.is_zero()) out += t.price.amount.to_string();
  out += ',';
  const core::Security* security = found == securities.end() ? nullptr : found->second;
  // The file keeps a number in every row: 0 where the table shows none.
  const core::Decimal effect = core::performance::listed_amount(t, security).value_or(core::Decimal());
  // Brought to the scale of the stored amount, so a 0 that stands for no cash gets the same scale
  // as that row's own amount. If rescaling fails, the figure is written at the scale it has.
  out += effect.rescale(t.amount.amount.scale()).value_or(effect).to_string();
  out += ',';
  out += core::code(t.amount.currency);
  out += ',';
  out += escape_field(t.source);
  out += '\n';
}

// Whether a totals row (quantity, then the security's type, ticker and name) moves
// shares of a security that is not cash-like; an unknown security is taken as cash.
template <class Row>
bool moves_shares(const Row& row) {
  // The positions 3 to 6 are those of the SELECT in transaction_totals; a column added before them
  // breaks this silently. The LEFT JOIN leaves the type null for an unknown security, which ends
  // here with false, so its transfer is counted as money.
  const std::string* quantity_text = row.at(3).text();
  const std::string* type_text = row.at(4).text();
  if (!quantity_text || !type_text) return false;
  // A quantity that does not parse is treated like zero: no shares move, and the row's amount
  // counts as cash.
  const auto quantity = core::Decimal::parse(*quantity_text);
  if (!quantity || quantity->is_zero()) return false;
  core::Security security;
  security.security_type = data::stored::parse_security_type(*type_text);
  if (const std::string* ticker = row.at(5).text()) security.ticker = *ticker;
  if (const std::string* name = row.at(6).text()) security.name = *name;
  return !core::sweep::is_cash_like_security(security);
}

}  // namespace

// Sums in exact decimals, one entry per currency, with no conversion between them. An amount or a
// date that does not parse ends the whole call with an error rather than leaving its row out of
// the sums.
data::stored::Result<state::TransactionTotals> transaction_totals(const data::SqliteRepository& repo,
                                                                  const core::TransactionFilter& filter) {
  state::TransactionTotals totals;
  // A list that is present but empty selects no security, so the totals are zero without a query.
  // An absent list goes on to the query.
  if (filter.security_ids && filter.security_ids->empty()) return totals;
  // The security tells shares moved from cash moved under a cash-like holding.
  data::repo::QueryBuilder q(
      "SELECT t.kind, t.amount, t.trade_date, t.quantity, s.security_type, s.ticker, s.name "
      "FROM transactions t LEFT JOIN securities s ON s.id = t.security_id");
  std::vector<std::string> cash_like;
  // The cash-like ids are looked up only when the filter has an amount bound; otherwise the filter
  // builder gets an empty list and the extra query is saved.
  if (filter.amount_min || filter.amount_max) {
    VEK_TRY(cash_like, data::repo::cash_like_security_ids(repo));
  }
  data::repo::push_transaction_filters(q, filter, cash_like);
  q.push(" ORDER BY t.trade_date ASC, t.id ASC");
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(const auto rows, conn.conn().query(q.sql(), q.params()));
  for (const auto& row : rows) {
    const std::string* kind_text = row.at(0).text();
    const std::string* amount_text = row.at(1).text();
    const std::string* date_text = row.at(2).text();
    const core::TransactionKind kind = core::transaction_kind_from_key(kind_text ? *kind_text : "");
    VEK_TRY(const auto money, data::stored::parse_money(amount_text ? *amount_text : ""));
    auto date = core::parse_date(date_text ? *date_text : "");
    if (!date)
      return Err(data::stored::Error::decode(
          "malformed date value " + (date_text ? *date_text : std::string()) + ": " + date.error().message));
    // Counted and dated before the transfer check below, so a share transfer appears in the count
    // and the date range though it adds no money.
    ++totals.count;
    if (!totals.first_date || *date < *totals.first_date) totals.first_date = *date;
    if (!totals.last_date || *date > *totals.last_date) totals.last_date = *date;
    // Shares moved in or out are no money: their amount is the cost they carry.
    if (kind == core::TransactionKind::Transfer && moves_shares(row)) continue;
    // Entries are added as currencies are first met, and the rows come in date order, so
    // by_currency runs from the currency used earliest. A linear search is enough for the few
    // currencies a portfolio holds.
    auto it = std::find_if(totals.by_currency.begin(), totals.by_currency.end(),
                           [&](const auto& c) { return c.currency == money.currency; });
    if (it == totals.by_currency.end()) {
      totals.by_currency.push_back(state::CurrencyTotals{money.currency, {}, {}, {}, {}, {}, {}, 0, 0, 0});
      it = totals.by_currency.end() - 1;
    }
    const core::Decimal abs = money.amount.abs();
    using K = core::TransactionKind;
    // Bought, sold, income and fees add up sizes whatever sign is stored, while `other` keeps
    // direction with the sign turned: a stored amount of -500 raises it by 500. A split adds to
    // none of these, but its currency still has an entry.
    switch (kind) {
      case K::Buy: ++totals.buy_count, ++it->buy_count, it->bought += abs; break;
      case K::Sell: ++totals.sell_count, ++it->sell_count, it->sold += abs; break;
      case K::Dividend:
      case K::Interest: ++totals.income_count, ++it->income_count, it->income += abs; break;
      case K::Fee: it->fees += abs; break;
      case K::Transfer:
      case K::Other: it->other -= money.amount; break;
      case K::Split: break;
    }
    // The net is summed from the signed listing amount, not from the sizes above, so it cannot be
    // replaced by adding and subtracting those fields.
    it->net += core::transaction::listing_amount(kind, money.amount);
  }
  return totals;
}

// `sequence` numbers this request and `latest` holds the newest number asked for, shared with
// whoever starts these jobs. A failed page or totals query is logged and the result is still
// posted, with those parts left at their defaults.
void transactions_page_job(const JobEnv& env, const data::repo::TransactionQuery& query, uint64_t sequence,
                           core::Currency base, const std::shared_ptr<std::atomic<uint64_t>>& latest) {
  const data::SqliteRepository& repo = *env.repo;
  // The three tasks hold `repo` and `query` by reference, so they must end before this function
  // returns; the page itself is read on this thread meanwhile.
  auto accounts = std::async(std::launch::async, [&] { return data::repo::list_accounts(repo); });
  auto securities = std::async(std::launch::async, [&] { return data::repo::list_securities(repo); });
  auto totals = std::async(std::launch::async, [&] { return transaction_totals(repo, query.filter); });
  auto page = data::repo::list_transactions_page(repo, query);
  auto accounts_read = accounts.get();
  auto securities_read = securities.get();
  auto totals_read = totals.get();
  // Checked only after the reads have ended, as that is when a newer request is likely to have
  // come in. Job 7 finding 8 in `latest` posts nothing, so a slow old page does not replace a
  // newer one.
  if (latest->load() != sequence) return;

  state::TransactionsPageResult result;
  result.sequence = sequence;
  result.offset = query.offset;
  if (!page) {
    log::error(kLogTarget, "transactions page query failed: " + page.error().fmt());
  } else {
    result.total = page->total_count;
    for (const data::repo::AccountCount& c : page->account_counts)
      result.account_counts[c.account_id] = c.count;
  }
  if (!totals_read)
    log::error(kLogTarget, "transactions totals query failed: " + totals_read.error().fmt());
  else
    result.totals = std::move(*totals_read);
  // Accounts or securities that could not be read become empty lists, and the rows are still
  // built, without those lookups. The lists are named locals because the two maps below point into
  // them.
  const Accounts account_list = accounts_read ? std::move(*accounts_read) : Accounts{};
  const Securities security_list = securities_read ? std::move(*securities_read) : Securities{};
  const auto by_account = accounts_by_id(account_list);
  const auto by_security = securities_by_id(security_list);
  if (page)
    for (const core::Transaction& t : page->rows)
      result.rows.push_back(window::build_transaction_row(t, by_account, by_security, core::FxRates{}, base));
  // The table's account column tells alike accounts apart, as its filter does.
  const std::map<std::string, std::string> names = window::distinct_account_names(account_list);
  // Replaces the label build_transaction_row gave; a row whose account is not in the list keeps
  // that label.
  for (state::TransactionRow& row : result.rows)
    if (const auto it = names.find(row.account_id); it != names.end()) row.account_label = it->second;
  env.mailbox.write([&](window::UiMailbox& m) { m.transactions_page.put(std::move(result)); });
}

// Unlike the page job, a failed accounts or securities read ends the export with its error, so no
// file is written with ids in place of names. `written_out` may be null and is set only on
// success; with no matching rows the text is the header alone.
data::stored::Result<std::string> transactions_csv(const data::SqliteRepository& repo,
                                                   const core::TransactionFilter& filter,
                                                   data::repo::TransactionSort sort, bool descending,
                                                   uint64_t* written_out) {
  auto securities_read = std::async(std::launch::async, [&] { return data::repo::list_securities(repo); });
  auto accounts_read = data::repo::list_accounts(repo);
  // Waited for before either error is returned, so the task is finished with `repo` by then.
  auto securities = securities_read.get();
  if (!accounts_read) return Err(std::move(accounts_read).error());
  if (!securities) return Err(std::move(securities).error());
  const std::map<std::string, std::string> by_account = window::distinct_account_names(*accounts_read);
  const auto by_security = securities_by_id(*securities);
  std::string out(kTransactionsCsvHeader);
  uint64_t written = 0;
  while (true) {
    // The rows written so far are the next page's offset, so the offset moves by what was really
    // returned.
    data::repo::TransactionQuery query{filter, written, kExportPage, sort, descending};
    auto page = data::repo::list_transactions_page(repo, query);
    if (!page) return Err(std::move(page).error());
    for (const core::Transaction& t : page->rows) append_line(out, t, by_account, by_security);
    written += page->rows.size();
    // A short page is the last one. The total covers the case where the count is an exact multiple
    // of kExportPage: with two full pages, the loop ends after the second instead of asking for an
    // empty third.
    if (page->rows.size() < kExportPage || written >= page->total_count) break;
  }
  if (written_out) *written_out = written;
  return out;
}

// The text is complete before the file is opened, so a failed query leaves an existing file as it
// was. Both kinds of failure end in the same log line and toast.
void transactions_export_job(const JobEnv& env, const core::TransactionFilter& filter,
                             data::repo::TransactionSort sort, bool descending,
                             const std::filesystem::path& path, bool notify) {
  uint64_t written = 0;
  auto text = transactions_csv(*env.repo, filter, sort, descending, &written);
  std::optional<std::string> failure;
  if (!text) {
    failure = text.error().fmt();
  } else if (auto w = csv_export::write_replacing(path, *text); !w) {
    // Written beside the file and renamed over it: a failed write leaves the old file.
    failure = w.error().message;
  }
  // A failure is told whatever `notify` says; the flag silences only the success toast.
  if (failure) {
    log::error(kLogTarget, "transaction export failed: " + *failure);
    env.toast(toast::ToastKind::Error, "Export failed", "Couldn't write the file: " + *failure);
    return;
  }
  if (notify)
    env.toast(toast::ToastKind::Success, "Export complete",
              "Exported " + core::money_fmt::group_digits(std::to_string(written)) + " transactions to " +
                  csv_export::message_file_name(path));
}

}  // namespace vek::app::jobs
