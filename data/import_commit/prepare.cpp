#include "data/import_commit/prepare.h"

#include <array>
#include <map>
#include <memory>
#include <set>
#include <unordered_set>

#include "core/ascii.h"
#include "core/lots.h"
#include "core/name_rule.h"
#include "core/unicode.h"
#include "data/import/account_label.h"
#include "data/import/security_lookup.h"
#include "data/import_commit/commit.h"
#include "data/import_commit/log_target.h"
#include "data/import_commit/match.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"
#include "data/yahoo/vocabulary.h"
#include "log/log.h"

namespace vek::data::import_commit {

namespace {
namespace prepare_detail {

using core::import::ImportPlan;

// As many as the single-ticker look-up of the market-data client asks for.
constexpr size_t kLookupHits = 5;

constexpr std::string_view kSignatureQuery =
    "SELECT source, signature FROM transactions WHERE account_id = ? AND signature IS NOT NULL";

core::import::KnownAccount known_account(const core::Account& a) {
  core::import::KnownAccount k;
  k.id = a.id;
  k.label = import::account_label_or_id(a);
  k.institution = a.institution;
  k.account_type = a.account_type.key();
  k.color = a.color;
  k.tracking = a.tracking == core::Tracking::Snapshot ? core::import::KnownAccount::kSnapshotBit : 0;
  k.linked = a.linked_via != core::LinkSource::Manual;
  return k;
}

// Account id to the broker its statements came from, for the accounts that have one.
repo::RepoResult<std::map<std::string, std::string>> stored_brokers(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(auto rows, conn->query("SELECT id, broker_id FROM accounts WHERE broker_id IS NOT NULL"));
  std::map<std::string, std::string> out;
  for (const sql::Row& row : rows) {
    VEK_TRY(auto id, row.get<std::string>("id"));
    VEK_TRY(auto broker, row.get<std::string>("broker_id"));
    out.emplace(std::move(id), std::move(broker));
  }
  return out;
}

// The accounts that hold a transaction, a holding or a dated position.
repo::RepoResult<std::set<std::string>> accounts_with_records(const SqliteRepository& repo) {
  VEK_TRY(auto conn, repo.connection());
  VEK_TRY(auto rows, conn->query("SELECT account_id FROM transactions UNION SELECT account_id FROM holdings "
                                 "UNION SELECT account_id FROM holding_snapshots"));
  std::set<std::string> out;
  for (const sql::Row& row : rows) {
    VEK_TRY(auto id, row.get<std::string>("account_id"));
    out.insert(std::move(id));
  }
  return out;
}

// An account added by hand that no statement has filled yet: no transaction, holding or
// dated position, no number or broker a statement gave it, not linked to a brokerage.
bool waits_for_statement(const core::Account& a, const std::set<std::string>& with_records,
                         const std::map<std::string, std::string>& brokers) {
  return !with_records.contains(a.id.str()) && !brokers.contains(a.id.str()) &&
         core::unicode::trim(a.account_number.value_or(std::string())).empty() &&
         a.linked_via == core::LinkSource::Manual;
}

// The statement's one account that no rule matched goes to the one stored account still
// waiting for its first statement, in the currency the import would give a new one and of
// the type the statement names (any, when it names none): a newcomer who adds an account and
// then imports its statement gets no second account. One kept by snapshots, empty as it is,
// switches to the ledger when transactions go into it (the review says so). Two accounts unmatched, or
// two waiting, give no proposal: a guess could put rows in the wrong one.
void propose_waiting_account(ImportPlan& plan, const core::ParsedStatement& st,
                             std::span<const core::Account> stored,
                             const std::map<std::string, std::string>& brokers,
                             const std::set<std::string>& with_records) {
  core::import::PlannedAccount* unmatched = nullptr;
  std::set<std::string> taken;
  for (core::import::PlannedAccount& pa : plan.accounts) {
    if (const auto* existing = pa.default_choice.as<core::import::AccountChoice::Existing>()) {
      taken.insert(existing->id.str());
      continue;
    }
    if (unmatched) return;
    unmatched = &pa;
  }
  if (!unmatched) return;
  const auto* fresh = unmatched->default_choice.as<core::import::AccountChoice::New>();
  if (!fresh) return;
  const core::StatementAccount* facts = statement_account(st, unmatched->key);
  const std::optional<core::AccountType> stated = facts ? facts->account_type : std::nullopt;
  std::optional<core::AccountId> found;
  for (const core::Account& a :
       accounts_of_broker(stored, brokers, facts ? facts->broker_id : std::nullopt)) {
    if (taken.contains(a.id.str()) || !waits_for_statement(a, with_records, brokers)) continue;
    if (a.cash_currency != fresh->account.cash_currency || (stated && *stated != a.account_type)) continue;
    if (found) return;
    found = a.id;
  }
  if (!found) return;
  unmatched->default_choice = core::import::AccountChoice::existing(*found);
  unmatched->match_reason = "waiting";
}

void plan_accounts(ImportPlan& plan, const core::ParsedStatement& st, std::span<const core::Account> stored,
                   const std::map<std::string, std::string>& brokers,
                   const std::set<std::string>& with_records) {
  for (const std::string& ref : st.accounts) {
    core::import::PlannedAccount pa;
    pa.key = ref;
    pa.default_choice = core::import::AccountChoice::create(planned_account(st, ref, plan.currency));
    const core::StatementAccount* facts = statement_account(st, ref);
    const auto candidates = accounts_of_broker(stored, brokers, facts ? facts->broker_id : std::nullopt);
    if (auto m = match_account(ref, candidates)) {
      pa.default_choice = core::import::AccountChoice::existing(m->id);
      pa.match_reason = m->reason;
    }
    for (const core::StatementRow& r : st.rows) pa.transactions += r.account == ref;
    for (const core::StatementHolding& h : st.holdings) pa.positions += h.account == ref;
    plan.accounts.push_back(std::move(pa));
  }
  propose_waiting_account(plan, st, stored, brokers, with_records);
}

struct Candidate {
  std::string symbol;
  std::optional<std::string> name;
  std::optional<std::string> cusip;
  std::optional<core::SecurityType> kind;
};

// The statement's securities, then its resolved tickers; cash and repeats passed over.
std::vector<Candidate> security_candidates(const core::ParsedStatement& st) {
  std::vector<Candidate> out;
  std::set<std::string> taken;
  auto add = [&](Candidate c) {
    if (c.symbol == "CASH" || !taken.insert(c.symbol).second) return;
    out.push_back(std::move(c));
  };
  for (const core::StatementSecurity& s : st.securities) add({s.symbol, s.name, s.cusip, s.kind});
  for (const std::string& t : st.tickers) add({t, std::nullopt, std::nullopt, std::nullopt});
  return out;
}

// The first hit naming the symbol, ASCII case ignored; none after a failed search.
std::optional<yahoo::SymbolHit> look_up(yahoo::SymbolSearchSource& search, std::string_view symbol) {
  auto hits = search.search(symbol, kLookupHits);
  if (!hits) {
    log::warn(kLogTarget, "yahoo lookup_symbol failed",
              {{"ticker", std::string(symbol)}, {"error", hits.error().fmt()}});
    return std::nullopt;
  }
  for (yahoo::SymbolHit& h : *hits)
    if (core::ascii::equal_ignoring_case(h.symbol, symbol)) return std::move(h);
  return std::nullopt;
}

void plan_securities(ImportPlan& plan, const core::ParsedStatement& st,
                     std::span<const core::Security> stored, yahoo::SymbolSearchSource* search, bool online) {
  using core::import::SecurityChoice;
  const auto currencies = symbol_currency_map(st);
  for (Candidate& c : security_candidates(st)) {
    core::import::PlannedSecurity ps;
    ps.key = c.symbol;
    ps.description = c.name;
    const auto cur = currencies.find(c.symbol);
    const core::Currency currency = cur != currencies.end() ? cur->second : plan.currency;

    auto propose = [&]() -> std::pair<SecurityChoice, std::optional<std::string>> {
      for (const core::Security& s : stored)
        if (s.ticker && *s.ticker == c.symbol) return {SecurityChoice::existing(s.id), "ticker"};
      for (const core::Security& s : stored)
        if (s.ticker && core::ascii::equal_ignoring_case(*s.ticker, c.symbol))
          return {SecurityChoice::existing(s.id), "ticker"};
      if (c.cusip)
        if (auto id = import::security_id_by_cusip(*c.cusip, stored))
          return {SecurityChoice::existing(core::SecurityId(*id)), "cusip"};
      const std::string_view query = core::unicode::trim(c.symbol);
      if (search && online && !query.empty()) {
        if (auto hit = look_up(*search, query)) {
          // A search's name is a name from outside too.
          const std::optional<std::string> hit_name = core::name_rule::clean(hit->name);
          core::SecurityType type =
              yahoo::security_type_from_quote_type(hit->quote_type).value_or(core::SecurityType::Stock);
          std::string name = hit_name.value_or(c.symbol);
          ps.lookup_candidate = core::import::LookupCandidate{
              name, hit->exchange.empty() ? std::nullopt : std::optional<std::string>(hit->exchange), type};
          // What the statement says of its own security comes before a search's plain
          // "stock" and its name.
          if (c.kind && type == core::SecurityType::Stock) type = *c.kind;
          return {SecurityChoice::create({c.name.value_or(std::move(name)), type, currency}), "lookup"};
        }
      }
      return {SecurityChoice::create(
                  {c.name.value_or(c.symbol), c.kind.value_or(core::SecurityType::Stock), currency}),
              std::nullopt};
    };
    std::tie(ps.default_choice, ps.match_source) = propose();

    for (const core::StatementRow& r : st.rows) ps.row_count += r.symbol == c.symbol;
    for (const core::StatementHolding& h : st.holdings) ps.row_count += h.symbol == c.symbol;
    plan.securities.push_back(std::move(ps));
  }
}

repo::RepoResult<vek::Unit> gather_signatures(ImportPlan& plan, const SqliteRepository& repo,
                                              std::span<const core::Account> stored) {
  VEK_TRY(auto conn, repo.connection());
  auto moves = std::make_shared<std::map<std::string, std::vector<core::Transaction>>>();
  for (const core::Account& a : stored) {
    VEK_TRY(auto txns, repo::list_transactions_for_account(*conn, a.id));
    const bool follows = a.tracking == core::Tracking::Ledger && a.linked_via == core::LinkSource::Manual;
    for (const core::Transaction& t : txns) {
      if (is_sync_source(t.source)) ++plan.existing_signature_counts[core::transaction::signature(t)];
      if (follows && core::lots::moves_shares(t))
        (*moves)[core::holding_id(a.id, t.security_id).str()].push_back(t);
    }
    VEK_TRY(auto rows, conn->query(kSignatureQuery, {a.id.str()}));
    for (const sql::Row& row : rows) {
      VEK_TRY(auto source, row.get<std::string>("source"));
      VEK_TRY(auto signature, row.get<std::string>("signature"));
      if (!is_sync_source(source)) plan.existing_signature_keys.insert(std::move(signature));
    }
  }
  plan.ledger_moves = std::move(moves);
  return vek::Unit{};
}

// Every currency of a cash row or holding, in currency order, to its cash security: a
// stored one of type Cash (preferring one a sync or the user made), else the id the
// commit will create.
void plan_cash(ImportPlan& plan, const core::ParsedStatement& st, std::span<const core::Security> stored) {
  std::set<core::Currency> used;
  for (const core::StatementRow& r : st.rows)
    if (r.symbol == "CASH") used.insert(r.currency);
  for (const core::StatementHolding& h : st.holdings)
    if (h.symbol == "CASH") used.insert(h.currency);
  bool bare_taken = false;
  for (const core::Security& s : stored) bare_taken |= s.id.str() == "CASH";
  for (core::Currency c : used) {
    const core::Security* pick = nullptr;
    for (const core::Security& s : stored) {
      if (s.security_type != core::SecurityType::Cash || s.currency != c) continue;
      if (s.source != "upload") {
        pick = &s;
        break;
      }
      if (!pick) pick = &s;
    }
    plan.cash_securities[c] = pick ? pick->id : cash_security_id(c, !bare_taken && c == plan.currency);
  }
}

}  // namespace prepare_detail
}  // namespace

bool is_sync_source(std::string_view source) { return source == "plaid" || source == "snaptrade"; }

core::Currency statement_currency(const core::ParsedStatement& statement) {
  // What the file says of itself outranks a count of its rows: a statement in CAD may list
  // some trades in USD, and its cash balance is still in CAD.
  if (statement.currency) return *statement.currency;
  std::array<uint64_t, core::kCurrencyCount> counts{};
  for (const core::StatementRow& r : statement.rows) ++counts[static_cast<size_t>(r.currency)];
  for (const core::StatementHolding& h : statement.holdings) ++counts[static_cast<size_t>(h.currency)];
  size_t best = 0;
  for (size_t i = 1; i < counts.size(); ++i)
    if (counts[i] > counts[best]) best = i;
  return static_cast<core::Currency>(best);
}

repo::RepoResult<core::import::ImportPlan> prepare_plan(
    std::shared_ptr<const core::ParsedStatement> statement, const SqliteRepository& repo,
    yahoo::SymbolSearchSource* search, bool online) {
  namespace pd = prepare_detail;
  static const core::ParsedStatement kEmpty;
  if (statement) {
    auto kept = core::import::without_bad_tickers(*statement);
    kept = core::import::without_faulty_accounts(
        std::move(kept), [&](const std::string& key) { return planned_account_fault(*statement, key); });
    // A name from the file goes through the rule of every name before anything shows it.
    kept = core::import::with_names_cleaned(std::move(kept));
    if (kept.skipped != statement->skipped || !kept.renamed_securities.empty() || !kept.cleaned_memos.empty())
      statement = std::make_shared<const core::ParsedStatement>(std::move(kept));
  }
  const core::ParsedStatement& st = statement ? *statement : kEmpty;

  core::import::ImportPlan base;
  base.statement = statement;
  base.currency = statement_currency(st);
  VEK_TRY(auto accounts, repo::list_accounts(repo));
  VEK_TRY(auto securities, repo::list_securities(repo));
  VEK_TRY(const auto brokers, pd::stored_brokers(repo));
  VEK_TRY(const auto with_records, pd::accounts_with_records(repo));
  for (const core::Account& a : accounts) {
    base.known_accounts.push_back(pd::known_account(a));
    base.known_accounts.back().switchable =
        a.tracking == core::Tracking::Snapshot && pd::waits_for_statement(a, with_records, brokers);
  }
  pd::plan_accounts(base, st, accounts, brokers, with_records);
  pd::plan_securities(base, st, securities, search, online);
  VEK_TRY(pd::gather_signatures(base, repo, accounts));

  VEK_TRY(auto holdings, repo::list_holdings(repo));
  auto stored = std::make_shared<std::map<std::string, core::Holding>>();
  for (const core::Holding& h : holdings) {
    if (is_sync_source(h.source))
      base.existing_holding_ids.insert(h.id.str());
    else
      stored->emplace(h.id.str(), h);
  }
  base.stored_positions = std::move(stored);

  if (st.header) base.header_row = st.header->columns;
  base.file_skipped = st.skipped;
  {
    VEK_TRY(auto conn, repo.connection());
    VEK_TRY(base.stored_file_rows, stored_statement_rows(*conn, st));
  }
  pd::plan_cash(base, st, securities);
  return core::import::ImportPlan::build(base, base.decisions);
}

}  // namespace vek::data::import_commit
