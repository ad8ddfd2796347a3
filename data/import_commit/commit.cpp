/*
 * Writes a reviewed import plan to the database in a single transaction and reports progress on
 * the way. commit_import applies the user's decisions, checks the plan against what is stored,
 * takes the write lock and counts the rows this file already has. A Committer then writes
 * accounts, securities, transactions, positions, cash and prices in that order, because the early
 * steps fill the maps that translate statement names into stored ids for the later ones. An error
 * on the way ends the run before the commit, and the cache notice and the Finished event wait
 * until the commit has succeeded.
 */
#include "data/import_commit/commit.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "core/lots.h"
#include "core/records.h"
#include "core/unicode.h"
#include "data/import/account_label.h"
#include "data/import_commit/basis_rebuild.h"
#include "data/import_commit/log_target.h"
#include "data/import_commit/match.h"
#include "data/repo/accounts.h"
#include "data/repo/holding_snapshots.h"
#include "data/repo/holdings.h"
#include "data/repo/ledger_positions.h"
#include "data/repo/prices.h"
#include "data/repo/quotes.h"
#include "data/repo/read_cache.h"
#include "data/repo/securities.h"
#include "data/repo/transactions.h"
#include "data/sha256.h"
#include "data/stored/audit.h"
#include "log/log.h"

namespace vek::data::import_commit {

namespace {
namespace commit_detail {

using core::import::AccountChoice;
using core::import::ImportPlan;
using core::import::RowKind;
using core::import::RowStatus;
using core::import::SecurityChoice;
using stored::AuditAction;
using stored::AuditActor;

// Bounds the search in new_account_id for a made-up id that is not taken.
constexpr int kManualIdAttempts = 1000;

stored::Error invalid(std::string message) {
  return stored::Error(core::CoreError::invalid_input(std::move(message)));
}
// Marks a plan that no longer fits the database, so that making the plan again can help; `invalid`
// marks input or a write that failed for another reason.
stored::Error stale(std::string reason) {
  return stored::Error(core::CoreError::stale_plan(std::move(reason)));
}

// "1 holding", "2 holdings".
std::string counted(uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string_view type_name(core::SecurityType t) {
  switch (t) {
    case core::SecurityType::Stock: return "Stock";
    case core::SecurityType::Etf: return "Etf";
    case core::SecurityType::MutualFund: return "MutualFund";
    case core::SecurityType::Bond: return "Bond";
    case core::SecurityType::Cash: return "Cash";
    case core::SecurityType::Option: return "Option";
    case core::SecurityType::Other: return "Other";
  }
  return "Other";
}

// A choice that is not Existing must hold a New: the draft is dereferenced without a test.
std::string choice_text(const AccountChoice& c) {
  if (auto e = c.as<AccountChoice::Existing>()) return "existing account " + e->id.str();
  const core::AccountInput& draft = c.as<AccountChoice::New>()->account;
  return "new account \"" + draft.name + "\" (" + std::string(core::key(draft.tracking)) + ")";
}

std::string choice_text(const SecurityChoice& c) {
  if (auto e = c.as<SecurityChoice::Existing>()) return "existing security " + e->id.str();
  if (auto n = c.as<SecurityChoice::New>())
    return "new security (" + std::string(type_name(n->security_type)) + ")";
  return "skipped";
}

// UTC with all nine fraction digits, so two instants never give one text.
std::string rfc3339_nanos(core::Instant t) {
  // Rounding down, not toward zero, keeps the fraction positive before 1970. Half a second before
  // the epoch becomes second -1 plus 500,000,000 nanoseconds, printed as
  // 1969-12-31T23:59:59.500000000Z.
  const auto secs = std::chrono::floor<std::chrono::seconds>(t);
  const auto nanos = (t - secs).count();
  const auto days = std::chrono::floor<std::chrono::days>(secs);
  const std::chrono::hh_mm_ss hms(secs - days);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%sT%02d:%02d:%02d.%09lldZ", core::format_date(core::Date(days)).c_str(),
                static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                static_cast<int>(hms.seconds().count()), static_cast<long long>(nanos));
  return buf;
}

// Seconds east of UTC in the machine's time zone at that instant, daylight saving included: 7200
// where local time is two hours ahead.
int64_t zone_offset_at(time_t t) {
  struct tm local {};
  localtime_r(&t, &local);
  return local.tm_gmtoff;
}

const core::Account* find_account(std::span<const core::Account> accounts, std::string_view id) {
  for (const core::Account& a : accounts)
    if (a.id.str() == id) return &a;
  return nullptr;
}

// The state of one commit: the maps the rows are written through and the counters.
class Committer {
 public:
  // Keeps references and spans, not copies, so the arguments must outlive the object. The plan
  // must carry a statement, which is dereferenced here; commit_import returns early when there is
  // none. The clock is read once, so accounts created and the closing audit entry share one
  // instant.
  Committer(const ImportPlan& plan, const SqliteRepository& repo, sql::Connection& conn,
            const ProgressReporter& progress, std::span<const core::Account> accounts,
            std::span<const core::Security> securities)
      : plan_(plan),
        st_(*plan.statement),
        repo_(repo),
        conn_(conn),
        progress_(progress),
        accounts_(accounts),
        securities_(securities),
        now_(core::now_utc()) {}

  // The first failing step returns its error and the rest do not run; undoing what was written is
  // left to the caller's transaction. Positions come after transactions because ledger_cost reads
  // the account's stored rows, and those must include the ones this import has just added.
  repo::RepoResult<CommitSummary> run() {
    VEK_TRY(write_accounts());
    VEK_TRY(write_securities());
    VEK_TRY(write_transactions());
    VEK_TRY(write_holdings());
    VEK_TRY(write_cash());
    VEK_TRY(write_statement_prices());
    // Last, so a ledger account's positions follow every transaction this import wrote;
    // the positions it moved are holdings this import updated too.
    VEK_TRY(const repo::LedgerFollow followed,
            repo::follow_ledger_positions_on(conn_, mapped_accounts(), {}, reported_, written_));
    summary_.holdings += followed.changed;
    summary_.holdings_corrected = followed.corrected;
    // Reported here and not in write_holdings, since the ledger follow-up above still adds to the
    // count.
    report(ImportProgress::HoldingsWritten{summary_.holdings, summary_.holdings_kept});
    VEK_TRY(write_decisions());
    // The closing entry quotes the counters, so it has to come after the steps that change them.
    VEK_TRY(stored::insert_audit_entry_on(
        conn_, {0, AuditAction::Kind::Import, final_detail(), now_, AuditActor::Import}));
    return summary_;
  }

  // The securities the commit gave a statement's bar, whose stored prices then changed.
  const std::vector<core::SecurityId>& barred() const { return barred_; }

 private:
  template <class E>
  void report(E event) {
    if (progress_) progress_(ImportProgress{std::move(event)});
  }

  std::string source() const { return st_.source_name; }

  // Two statement accounts may be mapped to one stored account, so an id can appear twice, and the
  // order is unspecified.
  std::vector<core::AccountId> mapped_accounts() const {
    std::vector<core::AccountId> out;
    for (const auto& [ref, id] : account_of_) out.push_back(id);
    return out;
  }

  // ------------------------------------------------------------------ accounts

  repo::RepoResult<vek::Unit> write_accounts() {
    // The set drops repeated names and fixes a sorted order, so an account is handled once and
    // runs of one statement go in the same order. A name without a choice stays out of the maps,
    // and its rows are later skipped.
    std::set<std::string> refs(st_.accounts.begin(), st_.accounts.end());
    for (const std::string& ref : refs) {
      const auto choice = plan_.account_choice(ref);
      if (!choice) continue;
      if (auto e = choice->as<AccountChoice::Existing>()) {
        VEK_TRY(use_existing(ref, e->id));
      } else {
        VEK_TRY(create_account(ref, choice->as<AccountChoice::New>()->account));
      }
    }
    return vek::Unit{};
  }

  repo::RepoResult<vek::Unit> use_existing(const std::string& ref, const core::AccountId& id) {
    const core::Account* a = find_account(accounts_, id.str());
    // The list was read before the transaction began; an id missing from it means the plan refers
    // to an account that is gone.
    if (!a) return Err(stale("account " + id.str() + " no longer exists"));
    report(ImportProgress::AccountMatched{ref, import::account_label_or_id(*a), a->id});
    account_of_[ref] = a->id;
    const bool switched = plan_.ledger_switches.contains(a->id.str());
    if (switched) VEK_TRY(switch_to_ledger(a->id));
    // `a` still shows the tracking mode read before the switch, so the flag has to correct it here
    // and in the next assignment. Without it, a switched account would get snapshot rows.
    snapshot_of_[ref] = a->tracking == core::Tracking::Snapshot && !switched;
    // Lets write_holdings take a missing cost from the stored ledger; an account linked to a
    // brokerage sync does not qualify, even when it tracks its ledger.
    ledger_of_[ref] =
        (a->tracking == core::Tracking::Ledger || switched) && a->linked_via == core::LinkSource::Manual;

    VEK_TRY(record_broker(ref, a->id));
    const std::string_view number = core::unicode::trim(ref);
    const bool has_number = a->account_number && !core::unicode::trim(*a->account_number).empty();
    // The statement's name for the account is kept as its number only if the account has none and
    // the name looks like one.
    if (has_number || !looks_like_account_number(number)) return vek::Unit{};
    // The condition repeats the test above inside the database, because the account list is older
    // than the transaction. If a number has been stored since, no row changes and no audit entry
    // is written.
    auto changed = conn_.execute(
        "UPDATE accounts SET account_number = ? WHERE id = ? AND (account_number IS NULL OR "
        "trim(account_number) = '')",
        {number, a->id.str()});
    if (!changed) return Err(invalid(changed.error().message));
    if (*changed == 0) return vek::Unit{};
    return stored::insert_audit_on(conn_, AuditAction::Kind::Import,
                                   "recorded account number " + std::string(number) + " for account " +
                                       a->id.str() + " from " + source(),
                                   AuditActor::Import);
  }

  // An empty account kept by snapshots that the review said this import switches to the
  // ledger: switched in this transaction, and only while nothing has gone into it since.
  repo::RepoResult<vek::Unit> switch_to_ledger(const core::AccountId& id) {
    // When two statement accounts map to the same stored one, the second finds the id already in
    // the set and returns at once. The switch and its emptiness test therefore run once per
    // account.
    if (!switched_.insert(id.str()).second) return vek::Unit{};
    VEK_TRY(auto held, conn_.query_row("SELECT EXISTS (SELECT 1 FROM transactions WHERE account_id = ?) OR "
                                       "EXISTS (SELECT 1 FROM holdings WHERE account_id = ?) OR "
                                       "EXISTS (SELECT 1 FROM holding_snapshots WHERE account_id = ?) AS n",
                                       {id.str(), id.str(), id.str()}));
    VEK_TRY(const int64_t n, held->get<int64_t>("n"));
    // The emptiness seen at review may be out of date; one transaction, holding or snapshot row
    // makes `n` 1 and stops the import before the mode changes.
    if (n != 0) return Err(stale("account " + id.str() + " is no longer empty"));
    return repo::set_account_tracking_on(repo_, conn_, id, "snapshot", core::Tracking::Ledger,
                                         AuditActor::Import);
  }

  // The broker a statement names stays with its account, so a statement from another
  // broker under the same account id is not matched to it; a recorded broker is kept.
  repo::RepoResult<vek::Unit> record_broker(const std::string& ref, const core::AccountId& id) {
    const core::StatementAccount* facts = statement_account(st_, ref);
    if (!facts || !facts->broker_id) return vek::Unit{};
    // The null test in the statement makes the first recorded broker stay. Changing no row is a
    // normal result here, so the count is not examined.
    auto changed = conn_.execute("UPDATE accounts SET broker_id = ? WHERE id = ? AND broker_id IS NULL",
                                 {*facts->broker_id, id.str()});
    if (!changed) return Err(invalid(changed.error().message));
    return vek::Unit{};
  }

  // Looks at the stored accounts and at those created earlier in this run, which the list read
  // beforehand does not contain.
  bool id_taken(const std::string& id) const {
    return find_account(accounts_, id) || created_accounts_.count(id);
  }

  // The draft's number when it is free, else "manual-" and 12 hex digits of a digest.
  std::string new_account_id(const std::string& ref, const core::AccountInput& draft) const {
    if (draft.account_number) {
      std::string number(core::unicode::trim(*draft.account_number));
      if (!number.empty() && !id_taken(number)) return number;
    }
    // The time is part of the seed, so importing an account of the same name later starts from a
    // different digest.
    const std::string seed = std::string(core::unicode::trim(draft.name)) + ref + rfc3339_nanos(now_);
    for (uint32_t n = 0; n < kManualIdAttempts; ++n) {
      // Spells the counter as four bytes, lowest first, by shifts, so the digest does not depend
      // on the machine's byte order: 258 gives 2, 1, 0, 0.
      const char counter[4] = {static_cast<char>(n & 0xff), static_cast<char>((n >> 8) & 0xff),
                               static_cast<char>((n >> 16) & 0xff), static_cast<char>((n >> 24) & 0xff)};
      // The explicit length matters because the bytes include zeros; read as a C string, the first
      // counter would be empty.
      std::string id = std::string(core::account::kMadeUpIdPrefix) +
                       sha256_hex(seed + std::string(counter, 4)).substr(0, 12);
      if (!id_taken(id)) return id;
    }
    return std::string(core::account::kMadeUpIdPrefix) + ref;
  }

  repo::RepoResult<vek::Unit> create_account(const std::string& ref, const core::AccountInput& planned) {
    const core::AccountInput draft = with_fit_number(planned, ref);
    // Checked after the number has been adjusted, so the draft judged is the one that is stored. A
    // failure names the statement's account and ends the import.
    if (auto checked = core::account::validate(draft); !checked)
      return Err(invalid("account " + ref + ": " + checked.error().fmt()));
    core::Account a;
    a.id = core::AccountId(new_account_id(ref, draft));
    a.institution = draft.institution.empty() ? "Imported" : draft.institution;
    a.source = "upload";
    // A draft left as planned is named after the statement; a renamed one by its name.
    if (planned == planned_account(st_, ref, plan_.currency) ||
        planned == core::Account::new_imported(ref, plan_.currency))
      a.nickname = imported_name(st_, ref);
    else
      a.display_name = draft.name;
    a.color = draft.color;
    if (draft.account_number && !core::unicode::trim(*draft.account_number).empty())
      a.account_number = draft.account_number;
    a.account_type = draft.account_type;
    a.tracking = draft.tracking;
    a.cash_currency = draft.cash_currency;
    a.created_at = now_;
    VEK_TRY(repo::insert_account(repo_, conn_, a));
    VEK_TRY(record_broker(ref, a.id));
    ++summary_.accounts_created;
    report(ImportProgress::AccountCreated{ref});
    // Reserves the id within this run, so a second new account whose draft has the same number
    // gets a made-up id and does not collide.
    created_accounts_.insert(a.id.str());
    account_of_[ref] = a.id;
    snapshot_of_[ref] = draft.tracking == core::Tracking::Snapshot;
    // The draft's tracking mode alone decides here, with no test of the link as in use_existing.
    ledger_of_[ref] = draft.tracking == core::Tracking::Ledger;
    return vek::Unit{};
  }

  // ------------------------------------------------------------------ securities

  // Whether the plan leaves the row out: an excluded row writes nothing, not even the
  // security or cash it names.
  bool left_out(RowKind kind, uint64_t index) const {
    const RowStatus* status = status_of(kind, index);
    return status && status->kind == RowStatus::Excluded;
  }

  // Gives each currency of cash and each planned symbol a stored security, creating those that are
  // needed. It must run before the transactions and positions are written, as it also fills
  // `status_`, which they read.
  repo::RepoResult<vek::Unit> write_securities() {
    // Stores pointers into the plan's rows, which stay put because the plan is constant and
    // outlives the committer. left_out depends on this, so the map is filled before the loops
    // below.
    for (const core::import::PlanRow& r : plan_.rows) status_[{r.kind, r.index}] = &r.status;
    uint64_t matched = 0;
    std::set<core::Currency> cash;
    // Symbols named by at least one row that is not excluded. A planned new security outside this
    // set is not created, so excluding its rows leaves no orphan behind.
    std::set<std::string, std::less<>> written;
    for (uint64_t i = 0; i < st_.rows.size(); ++i) {
      if (left_out(RowKind::Transaction, i)) continue;
      if (st_.rows[i].symbol == "CASH") cash.insert(st_.rows[i].currency);
      written.insert(st_.rows[i].symbol);
    }
    for (uint64_t i = 0; i < st_.holdings.size(); ++i) {
      if (left_out(RowKind::Position, i)) continue;
      if (st_.holdings[i].symbol == "CASH") cash.insert(st_.holdings[i].currency);
      written.insert(st_.holdings[i].symbol);
    }
    // Tells whether the id "CASH" is already used by a stored security, whatever its type or
    // currency.
    const bool bare_taken = std::any_of(securities_.begin(), securities_.end(),
                                        [](const core::Security& s) { return s.id.str() == "CASH"; });
    for (core::Currency c : cash) {
      const core::Security* pick = nullptr;
      for (const core::Security& s : securities_) {
        if (s.security_type != core::SecurityType::Cash || s.currency != c) continue;
        // A cash security from another source than an upload wins at once; otherwise the first
        // uploaded one serves. With an uploaded and then a synced USD entry stored, the loop
        // passes the first and settles on the second.
        if (s.source != "upload") {
          pick = &s;
          break;
        }
        if (!pick) pick = &s;
      }
      if (pick) {
        cash_of_[c] = pick->id;
        ++matched;
        continue;
      }
      core::Security s;
      // The flag can hold for one currency at most, the plan's own, and only while the bare id is
      // free, so two new cash securities do not both claim it.
      s.id = cash_security_id(c, !bare_taken && c == plan_.currency);
      // The bare id is named "Cash"; another one carries its currency, such as "Cash (EUR)".
      s.name = s.id.str() == "CASH" ? "Cash" : "Cash (" + std::string(core::code(c)) + ")";
      s.ticker = s.id.str();
      s.source = "upload";
      s.security_type = core::SecurityType::Cash;
      s.currency = c;
      VEK_TRY(repo::upsert_security_on(repo_, conn_, s));
      ++summary_.securities_created;
      cash_of_[c] = s.id;
    }

    for (const core::import::PlannedSecurity& ps : plan_.securities) {
      const auto choice = plan_.security_choice(ps.key);
      // A symbol with no choice, or one the user skipped, gets no entry in `security_of_`; rows
      // that name it are then skipped with a warning.
      if (!choice) continue;
      if (auto e = choice->as<SecurityChoice::Existing>()) {
        security_of_[ps.key] = e->id;
        ++matched;
      } else if (auto n = choice->as<SecurityChoice::New>(); n && written.contains(ps.key)) {
        // The symbol becomes both the id and the ticker, so it is validated before anything is
        // stored under it.
        if (auto checked = core::ticker::validate(ps.key); !checked)
          return Err(invalid(checked.error().fmt()));
        core::Security s;
        s.id = core::SecurityId(ps.key);
        s.ticker = ps.key;
        s.name = n->name.value_or(ps.key);
        // Takes the CUSIP from the first statement entry for the symbol that has one; entries
        // without it are passed over.
        for (const core::StatementSecurity& ss : st_.securities)
          if (ss.symbol == ps.key && ss.cusip) {
            s.cusip = ss.cusip;
            break;
          }
        s.source = "upload";
        s.security_type = n->security_type;
        s.currency = n->currency;
        VEK_TRY(repo::upsert_security_on(repo_, conn_, s));
        ++summary_.securities_created;
        security_of_[ps.key] = s.id;
      }
    }
    report(ImportProgress::SecuritiesResolved{matched, summary_.securities_created});
    return vek::Unit{};
  }

  // Cash is found by currency because its symbol is the same in each of them; other symbols are
  // found by name alone. Null means unmapped, and both callers then skip the row. The pointer
  // leads into a member map and stays valid while its entry does.
  const core::SecurityId* security_for(const std::string& symbol, core::Currency currency) const {
    if (symbol == "CASH") {
      auto it = cash_of_.find(currency);
      return it == cash_of_.end() ? nullptr : &it->second;
    }
    auto it = security_of_.find(symbol);
    return it == security_of_.end() ? nullptr : &it->second;
  }

  // ------------------------------------------------------------------ transactions

  const RowStatus* status_of(RowKind kind, uint64_t index) const {
    // Null means the plan has no row for this kind and index, which differs from a row that is
    // excluded; the callers write nothing in either case, but count the exclusion of a
    // transaction.
    auto it = status_.find({kind, index});
    return it == status_.end() ? nullptr : it->second;
  }

  // Walks the statement's rows in file order and either inserts a row or counts it as merged,
  // excluded or skipped. Matching against stored rows is done again here by signature, after names
  // have become stored ids, since the user's choices may have changed those ids.
  repo::RepoResult<vek::Unit> write_transactions() {
    // A copy, because each match below uses up one stored row and the plan must stay unchanged.
    auto counts = plan_.existing_signature_counts;
    const auto& keys = plan_.existing_signature_keys;
    std::unordered_map<std::string, uint64_t> seen;

    for (uint64_t i = 0; i < st_.rows.size(); ++i) {
      const core::StatementRow& row = st_.rows[i];
      const RowStatus* status = status_of(RowKind::Transaction, i);
      if (!status) continue;
      if (status->kind == RowStatus::Excluded) {
        ++summary_.excluded;
        continue;
      }
      // A row the plan calls Duplicate goes on as well: the signature tests below decide whether
      // it is merged or inserted. Rows in other states are passed over without being counted.
      if (status->kind != RowStatus::New && status->kind != RowStatus::Duplicate) continue;

      auto account = account_of_.find(row.account);
      if (account == account_of_.end()) {
        log::warn(kLogTarget, "skipping transaction with unmapped account", {{"account", row.account}});
        ++summary_.skipped;
        continue;
      }
      const core::SecurityId* security = security_for(row.symbol, row.currency);
      if (!security) {
        log::warn(kLogTarget, "skipping transaction with unmapped security", {{"symbol", row.symbol}});
        ++summary_.skipped;
        continue;
      }

      const std::string sig = core::transaction::signature(account->second, row.trade_date, row.kind,
                                                           *security, row.quantity, row.amount);
      // Counts identical rows met before this one, including those that end up merged. Take two
      // identical buys with one synced row stored: the first has `earlier` 0 and uses up that row,
      // the second has `earlier` 1, finds the count at zero and is tried as occurrence 2.
      const uint64_t earlier = seen[sig]++;
      // Each stored sync row absorbs one statement row; identical rows of one file are
      // told apart by their occurrence.
      if (auto c = counts.find(sig); c != counts.end() && c->second > 0) {
        --c->second;
        ++summary_.merged;
        continue;
      }
      // Occurrences are numbered from 1. A key the plan already knows means that this occurrence
      // of the row is stored, so importing the same rows again merges them and adds nothing.
      const std::string key = core::transaction::signature_key(sig, earlier + 1);
      if (keys.count(key)) {
        ++summary_.merged;
        continue;
      }

      const core::Transaction t = core::import::statement_transaction(st_, row, account->second, *security);
      VEK_TRY(repo::upsert_transaction_on(conn_, t, key));
      // Names the position the transaction affects, so the ledger follow-up at the end of the run
      // knows which ones this import touched.
      written_.push_back(core::holding_id(t.account_id, t.security_id));
      // The memo is written by its own update, addressed by the transaction's id; an empty one
      // runs no statement.
      if (!row.memo.empty()) {
        auto noted = conn_.execute("UPDATE transactions SET memo = ? WHERE id = ?", {row.memo, t.id.str()});
        if (!noted) return Err(invalid(noted.error().message));
      }
      ++summary_.inserted;
    }
    report(ImportProgress::TransactionsWritten{summary_.inserted, summary_.merged, summary_.skipped,
                                               summary_.excluded});
    return vek::Unit{};
  }

  // ------------------------------------------------------------------ holdings

  repo::RepoResult<vek::Unit> write_holdings() {
    // Positions take one of two routes. Those of a snapshot account are queued as dated rows and
    // written together after the loop, while the others are stored directly as holdings.
    std::vector<repo::HoldingSnapshot> queued;
    std::vector<core::AccountId> touched;
    for (uint64_t k = 0; k < st_.holdings.size(); ++k) {
      const core::StatementHolding& h = st_.holdings[k];
      const RowStatus* status = status_of(RowKind::Position, k);
      // The position stays as stored, and it is counted so the progress line can say how many were
      // kept.
      if (status && status->kind == RowStatus::Duplicate) {
        ++summary_.holdings_kept;
        continue;
      }
      if (!status || status->kind != RowStatus::New) continue;

      auto account = account_of_.find(h.account);
      // Unlike a transaction, an unmapped position is logged without adding to the skipped count.
      if (account == account_of_.end()) {
        log::warn(kLogTarget, "skipping holding with unmapped account", {{"account", h.account}});
        continue;
      }
      const core::SecurityId* security = security_for(h.symbol, h.currency);
      if (!security) {
        log::warn(kLogTarget, "skipping holding with unmapped security", {{"symbol", h.symbol}});
        continue;
      }
      // Collected before the two routes part, so a price counts whichever way the account is
      // tracked. Kept, excluded and unmapped positions have already left the loop and contribute
      // none.
      if (h.price && h.symbol != "CASH")
        priced_.push_back({*security, local_instant(h.as_of), core::local_date(h.as_of), *h.price});
      if (snapshot_of_[h.account]) {
        if (std::find(touched.begin(), touched.end(), account->second) == touched.end())
          touched.push_back(account->second);
        repo::HoldingSnapshot row;
        row.account_id = account->second;
        row.security_id = *security;
        row.as_of = core::local_date(h.as_of);
        row.quantity = h.quantity;
        row.cost_basis = h.cost_basis;
        row.currency = h.currency;
        row.source = st_.format;
        queued.push_back(std::move(row));
      } else {
        core::Holding out;
        // The id follows from the account and the security, so importing a later statement updates
        // the same holding and does not add a second one.
        out.id = core::holding_id(account->second, *security);
        out.account_id = account->second;
        out.security_id = *security;
        out.quantity = h.quantity;
        out.cost_basis = {h.cost_basis, h.currency};
        if (h.symbol != "CASH") {
          // A position the statement gives no cost for holds shares of unknown cost, not free ones.
          if (h.cost_from_rows)
            out.shares_without_basis = h.shares_without_basis;
          else if (h.cost_basis.is_zero())
            out.shares_without_basis = h.quantity.abs();
          // Where the file states no cost, the position costs what the account's lots give,
          // as the holdings its ledger keeps do.
          if ((h.cost_basis.is_zero() || h.cost_from_rows) && ledger_of_[h.account]) {
            VEK_TRY(const auto lots,
                    ledger_cost(out.account_id, out.security_id, h.quantity, core::local_date(h.as_of)));
            // Without a usable ledger result, the figures set above stand: those from the
            // statement's own rows, or a zero cost with the full quantity marked as lacking a
            // basis.
            if (lots) {
              out.cost_basis.amount = lots->cost;
              out.shares_without_basis = lots->without_basis;
            }
          }
        }
        out.as_of = local_instant(h.as_of);
        out.source = "upload";
        // The comparison has to come before the write; afterwards the stored row would equal the
        // new one and nothing would count as changed.
        VEK_TRY(const bool changed, holding_changes(out));
        VEK_TRY(repo::upsert_holding_on(conn_, out));
        // Recorded even when nothing changed, because the ledger follow-up needs to know that the
        // statement reported this position.
        reported_.push_back(out.id);
        if (!changed) continue;
      }
      ++summary_.holdings;
    }

    // The whole batch is stored before the loop below, which rebuilds each touched account's
    // holdings from its snapshots and so needs the new rows in place.
    if (!queued.empty()) VEK_TRY(repo::upsert_holding_snapshots(repo_, conn_, queued));
    for (const core::AccountId& id : touched) {
      VEK_TRY(repo::materialize_snapshot_holdings(repo_, conn_, id));
      // The queue mixes accounts, so the figure for the audit entry is counted per account.
      const auto rows = std::count_if(queued.begin(), queued.end(),
                                      [&](const repo::HoldingSnapshot& s) { return s.account_id == id; });
      VEK_TRY(stored::insert_audit_on(
          conn_, AuditAction::Kind::SnapshotWritten,
          std::to_string(rows) + " snapshot rows for account " + id.str() + " from " + source(),
          AuditActor::Import));
    }
    return vek::Unit{};
  }

  // What `held` shares of the security cost by the account's stored lots up to `as_of`; none
  // where its ledger holds none or sells shares it never held (an older part is missing).
  repo::RepoResult<std::optional<HeldCost>> ledger_cost(const core::AccountId& account,
                                                        const core::SecurityId& security,
                                                        const core::Decimal& held, core::Date as_of) {
    // An account's transactions are read once, at its first position that needs them, and reused
    // for the others. The first use falls after write_transactions, so the cached list contains
    // this import's rows.
    auto [it, fresh] = ledger_rows_.try_emplace(account.str());
    if (fresh) {
      VEK_TRY(it->second, repo::list_transactions_for_account(conn_, account));
    }
    std::vector<core::Transaction> own;
    // Trades after the statement's date are left out, as they cannot have shaped the position it
    // reports.
    for (const core::Transaction& t : it->second)
      if (t.security_id == security && t.trade_date <= as_of) own.push_back(t);
    const core::lots::LedgerPosition position = core::lots::ledger_position(own);
    // An incomplete ledger would give a cost that looks exact but misses older purchases, so the
    // caller keeps the statement's figures instead.
    if (!position.complete || position.quantity.is_zero()) return std::optional<HeldCost>{};
    return held_cost(std::move(own), held, as_of);
  }

  // Whether writing the holding changes what is stored of it: a re-read of the same
  // statement updates no holding, though it dates each again.
  repo::RepoResult<bool> holding_changes(const core::Holding& next) {
    VEK_TRY(auto row,
            conn_.query_row("SELECT id, account_id, security_id, quantity, cost_basis, as_of, source, "
                            "basis_reported, shares_without_basis, arrived_at FROM holdings WHERE id = ?",
                            {next.id.str()}));
    if (!row) return true;
    VEK_TRY(const core::Holding stored, repo::holding_from_row(*row));
    // Date and source are deliberately not compared. A holding of 10 shares at the same cost with
    // a newer date is still written, but does not add to the updated count.
    return stored.quantity != next.quantity || stored.cost_basis != next.cost_basis ||
           stored.shares_without_basis != next.shares_without_basis;
  }

  // ------------------------------------------------------------------ cash and prices

  // The cash balance a statement reports is the account's cash, unless a brokerage sync
  // keeps the account (its holdings stay as the sync reported them, and so does its cash).
  repo::RepoResult<vek::Unit> write_cash() {
    for (const core::StatementAccount& info : st_.account_details) {
      if (!info.cash) continue;
      auto account = account_of_.find(info.key);
      if (account == account_of_.end()) continue;
      // An account created in this run is not in the list read beforehand, so `stored` is null and
      // the balance is written.
      const core::Account* stored = find_account(accounts_, account->second.str());
      if (stored && stored->linked_via != core::LinkSource::Manual) continue;
      // Amount and currency change together, so the stored balance is not left labelled with an
      // earlier currency.
      auto changed = conn_.execute(
          "UPDATE accounts SET cash_balance = ?, cash_currency = ? WHERE id = ?",
          {info.cash->to_string(), std::string(core::code(info.cash_currency)), account->second.str()});
      if (!changed) return Err(invalid(changed.error().message));
      VEK_TRY(stored::insert_audit_on(conn_, AuditAction::Kind::Import,
                                      "cash balance " + info.cash->to_string() + " " +
                                          std::string(core::code(info.cash_currency)) + " for account " +
                                          account->second.str() + " from " + source(),
                                      AuditActor::Import));
    }
    return vek::Unit{};
  }

  // The price each written position carries, as of its date, for its security: the newest
  // of them, kept as the quote only while no newer quote or bar is stored, and as the bar of
  // its day when the stored bars end before it, so that the pages valuing the security today
  // and its history read one latest price.
  repo::RepoResult<vek::Unit> write_statement_prices() {
    struct Priced {
      core::Instant at;
      core::Date day;
      core::Decimal price;
    };
    std::map<core::SecurityId, Priced> latest;
    for (const auto& [security, at, day, price] : priced_) {
      auto [it, fresh] = latest.try_emplace(security, Priced{at, day, price});
      // The strict comparison keeps the first price when two positions carry the same instant, so
      // the result follows the statement's order and not chance.
      if (!fresh && at > it->second.at) it->second = {at, day, price};
    }
    for (const auto& [security, priced] : latest) {
      VEK_TRY(repo::write_statement_price_on(conn_, security, priced.at, priced.price));
      VEK_TRY(const bool barred, repo::write_statement_bar_on(conn_, security, priced.day, priced.price));
      // Remembered so that commit_import can tell the read cache, after the commit, whose prices
      // changed.
      if (barred) barred_.push_back(security);
    }
    return vek::Unit{};
  }

  // ------------------------------------------------------------------ audit

  repo::RepoResult<vek::Unit> write_decisions() {
    const core::import::ImportDecisions& d = plan_.decisions;
    // These entries name the user as the actor, as they record choices made in the review; the
    // entries about the writes themselves name the import.
    auto decision = [&](const std::string& what) {
      return stored::insert_audit_on(conn_, AuditAction::Kind::ImportDecision,
                                     "import " + source() + ": " + what, AuditActor::User);
    };
    for (const auto& [ref, choice] : d.account_overrides)
      VEK_TRY(decision("account " + ref + " -> " + choice_text(choice)));
    for (const auto& [symbol, choice] : d.security_overrides)
      VEK_TRY(decision("symbol " + symbol + " -> " + choice_text(choice)));
    for (const auto& [kind, index] : d.excluded_rows)
      VEK_TRY(decision(std::string("excluded ") + (kind == RowKind::Transaction ? "transaction" : "holding") +
                       " row " + std::to_string(index)));
    return vek::Unit{};
  }

  std::string final_detail() const {
    const core::import::ImportDecisions& d = plan_.decisions;
    const uint64_t overrides =
        d.account_overrides.size() + d.security_overrides.size() + d.excluded_rows.size();
    const CommitSummary& s = summary_;
    return "imported " + st_.format + " from " + source() + " (sha256 " + st_.file_sha256 +
           "): " + std::to_string(s.inserted) + " transactions inserted, " + std::to_string(s.merged) +
           " merged with synced rows, " + std::to_string(s.excluded + s.skipped) + " skipped, " +
           std::to_string(s.holdings) + " holdings, " + std::to_string(s.holdings_kept) +
           " holdings left to the provider snapshot, " + std::to_string(s.accounts_created) +
           " accounts created, " + std::to_string(s.securities_created) +
           " securities created; overrides: " + std::to_string(overrides);
  }

  const ImportPlan& plan_;
  const core::ParsedStatement& st_;
  const SqliteRepository& repo_;
  sql::Connection& conn_;
  const ProgressReporter& progress_;
  std::span<const core::Account> accounts_;
  std::span<const core::Security> securities_;
  core::Instant now_;

  CommitSummary summary_;
  // This map and the next two are keyed by the statement's name for the account and filled
  // together, so a name found here has its flags in the other two.
  std::unordered_map<std::string, core::AccountId> account_of_;
  std::unordered_map<std::string, bool> snapshot_of_;
  std::unordered_map<std::string, bool> ledger_of_;  // a manual account tracking its ledger
  std::unordered_map<std::string, std::vector<core::Transaction>> ledger_rows_;  // by account id
  std::unordered_map<std::string, core::SecurityId> security_of_;
  // Holds one security per currency, because the symbol "CASH" alone does not say which one is
  // meant.
  std::map<core::Currency, core::SecurityId> cash_of_;
  std::unordered_set<std::string> created_accounts_;
  std::unordered_set<std::string> switched_;  // accounts switched to the ledger
  std::vector<core::HoldingId> reported_;     // the statement's positions, as of its date
  std::vector<core::HoldingId> written_;      // the positions whose transactions it inserted
  std::map<std::pair<RowKind, uint64_t>, const RowStatus*> status_;
  std::vector<std::tuple<core::SecurityId, core::Instant, core::Date, core::Decimal>> priced_;
  std::vector<core::SecurityId> barred_;  // securities given a statement's bar
};

}  // namespace commit_detail
}  // namespace

// Gives the line to show for an event, or none for kinds without one, such as the start and the
// end of an import. The visitor picks its branch by type at compile time, so an event type added
// later falls into the last branch until it gets its own text.
std::optional<std::string> progress_text(const ImportProgress& event) {
  using P = ImportProgress;
  using commit_detail::counted;
  return std::visit(
      [](const auto& e) -> std::optional<std::string> {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, P::AccountMatched>) {
          return "Matched account " + e.reference + " to " + e.label;
        } else if constexpr (std::is_same_v<E, P::AccountCreated>) {
          return "Created account " + e.reference + " (no brokerage link)";
        } else if constexpr (std::is_same_v<E, P::LookingUp>) {
          return "Looking up " + std::to_string(e.count) + " new securit" + (e.count == 1 ? "y" : "ies") +
                 " on Yahoo Finance";
        } else if constexpr (std::is_same_v<E, P::SecuritiesResolved>) {
          return counted(e.matched, "security", "securities") + " matched, " + std::to_string(e.created) +
                 " created";
        } else if constexpr (std::is_same_v<E, P::TransactionsWritten>) {
          std::string text = counted(e.inserted, "new transaction", "new transactions") + ", " +
                             std::to_string(e.merged) + " already present";
          // Zero counts are left out: 2 inserted, 1 merged, 3 excluded and none skipped reads "2
          // new transactions, 1 already present, 3 excluded".
          if (e.excluded != 0) text += ", " + std::to_string(e.excluded) + " excluded";
          if (e.skipped != 0) text += ", " + std::to_string(e.skipped) + " skipped";
          return text;
        } else if constexpr (std::is_same_v<E, P::HoldingsWritten>) {
          std::string text = counted(e.written, "holding", "holdings") + " updated";
          if (e.kept != 0) text += " (" + std::to_string(e.kept) + " kept as reported by the brokerage sync)";
          return text;
        } else {
          return std::nullopt;
        }
      },
      event.v);
}

repo::RepoResult<uint64_t> stored_statement_rows(sql::Connection& conn,
                                                 const core::ParsedStatement& statement) {
  // The ids "{format}-{sha256}-{reference}" of one file sort together: "." follows "-".
  const std::string stem = statement.format + "-" + statement.file_sha256;
  // Both bounds are exclusive. The digest is part of the id, so the count covers rows from this
  // exact file in this format and not from a similar statement.
  VEK_TRY(auto row, conn.query_row("SELECT count(*) AS n FROM transactions WHERE id > ? AND id < ?",
                                   {stem + "-", stem + "."}));
  if (!row) return uint64_t{0};
  VEK_TRY(const int64_t n, row->get<int64_t>("n"));
  return static_cast<uint64_t>(n);
}

// Compares the plan with accounts and securities read just now and returns a stale-plan error at
// the first mismatch. It writes nothing, so a refusal here leaves the database untouched.
repo::RepoResult<vek::Unit> check_plan_against_db(const core::import::ImportPlan& plan,
                                                  std::span<const core::Account> accounts,
                                                  std::span<const core::Security> securities) {
  namespace cd = commit_detail;
  // Joins the accounts the plan lists with those the user overrode, so a name found in either is
  // checked, and checked once.
  std::set<std::string> refs;
  for (const auto& a : plan.accounts) refs.insert(a.key);
  for (const auto& [ref, choice] : plan.decisions.account_overrides) refs.insert(ref);
  for (const std::string& ref : refs) {
    const auto choice = plan.account_choice(ref);
    if (choice && choice->as<cd::AccountChoice::New>()) {
      // The plan creates this account because nothing stored matched: an account that
      // matches now and that the plan never saw was made since (by a second commit of the
      // same statement, say), and creating another would split the account in two.
      const auto match = match_account(ref, accounts);
      // A match that the plan already knew is no conflict: the user saw that account and still
      // chose to create a new one. Only a match absent from the known accounts shows that
      // something was added since.
      const bool seen = match && std::any_of(plan.known_accounts.begin(), plan.known_accounts.end(),
                                             [&](const auto& k) { return k.id == match->id; });
      if (match && !seen)
        return Err(cd::stale("an account for " + ref + " was created since the plan was made"));
      continue;
    }
    const auto* e = choice ? choice->as<cd::AccountChoice::Existing>() : nullptr;
    if (!e) continue;
    const core::Account* stored = cd::find_account(accounts, e->id.str());
    if (!stored) return Err(cd::stale("account " + e->id.str() + " no longer exists"));
    for (const core::import::KnownAccount& k : plan.known_accounts) {
      if (k.id != e->id) continue;
      // The mode decides whether positions go in as snapshots or as holdings, so a change since
      // the review would send them down a route the user did not see.
      if (k.is_snapshot() != (stored->tracking == core::Tracking::Snapshot))
        return Err(cd::stale("account " + e->id.str() + " changed tracking mode"));
      break;
    }
  }
  std::set<std::string> symbols;
  for (const auto& s : plan.securities) symbols.insert(s.key);
  for (const auto& [symbol, choice] : plan.decisions.security_overrides) symbols.insert(symbol);
  for (const std::string& symbol : symbols) {
    const auto choice = plan.security_choice(symbol);
    const auto* e = choice ? choice->as<cd::SecurityChoice::Existing>() : nullptr;
    // New and skipped symbols refer to nothing stored, so there is nothing to check for them.
    if (!e) continue;
    const bool found = std::any_of(securities.begin(), securities.end(),
                                   [&](const core::Security& s) { return s.id == e->id; });
    if (!found) return Err(cd::stale("security " + e->id.str() + " no longer exists"));
  }
  return vek::Unit{};
}

// Runs the checks from cheapest to most binding: the plan against the lists, then open questions,
// then the count under the write lock. The lists are read before the transaction, which is why
// later steps repeat some tests in SQL and why a key conflict is treated as a stale plan.
repo::RepoResult<CommitSummary> commit_import(const SqliteRepository& repo,
                                              const core::import::ImportPlan& base,
                                              const core::import::ImportDecisions& decisions,
                                              const ProgressReporter& progress) {
  namespace cd = commit_detail;
  // Rebuilds the plan from its base with the decisions applied, so the statuses and counts used
  // below reflect the user's final choices.
  const core::import::ImportPlan plan = core::import::ImportPlan::build(base, decisions);
  // Stands in for a plan without a statement, so the Started event can still be sent with empty
  // names and zero counts.
  static const core::ParsedStatement kEmpty;
  const core::ParsedStatement& st = plan.statement ? *plan.statement : kEmpty;
  if (progress)
    progress(ImportProgress{ImportProgress::Started{st.source_name, st.format, st.layout, st.rows.size(),
                                                    st.holdings.size(), st.accounts.size()}});

  VEK_TRY(auto accounts, repo::list_accounts(repo));
  VEK_TRY(auto securities, repo::list_securities(repo));
  VEK_TRY(check_plan_against_db(plan, accounts, securities));
  // Tested after the database check, so an outdated plan is reported as such even when it also has
  // unresolved rows.
  if (plan.needs_attention != 0)
    return Err(cd::invalid(std::to_string(plan.needs_attention) + " rows still need an account or a symbol"));
  const auto looked_up = static_cast<uint64_t>(std::count_if(
      plan.securities.begin(), plan.securities.end(), [](const auto& s) { return s.lookup_candidate; }));
  // Only announces the number of candidates; no lookup is made in this function.
  if (looked_up != 0 && progress) progress(ImportProgress{ImportProgress::LookingUp{looked_up}});
  if (!plan.statement) return CommitSummary{};

  VEK_TRY(auto conn, repo.connection());
  // Failures keep SQLite's code, so the window can tell a database another program holds.
  auto tx = conn->begin();
  if (!tx) return Err(stored::Error(tx.error()));
  // Under the write lock: a second commit of this plan that began before the first ended
  // finds the rows the first one stored, and stops before it writes anything.
  VEK_TRY(const uint64_t stored_rows, stored_statement_rows(tx->conn(), st));
  // Comparing with the count taken at planning, not with zero, still lets a file be imported again
  // when the plan knew of its earlier rows.
  if (stored_rows != plan.stored_file_rows)
    return Err(cd::stale("the statement was imported since the plan was made"));
  cd::Committer committer(plan, repo, tx->conn(), progress, accounts, securities);
  auto summary = committer.run();
  // Returning from this block without a commit abandons everything the committer wrote.
  if (!summary) {
    // The reads before the transaction found these keys free: another writer took one
    // since. The transaction rolls back; the caller plans again.
    if (const stored::Error& e = summary.error();
        e.kind == stored::Error::Kind::Sql &&
        (e.code == SQLITE_CONSTRAINT_UNIQUE || e.code == SQLITE_CONSTRAINT_PRIMARYKEY)) {
      log::warn(kLogTarget, "import commit met a record stored since it was planned", {{"error", e.fmt()}});
      return Err(cd::stale("the database changed since the plan was made"));
    }
    return Err(std::move(summary).error());
  }
  if (auto done = tx->commit(); !done) return Err(stored::Error(done.error()));
  // Told after the commit, so an import that was rolled back does not disturb cached prices, and
  // readers that reload find the new ones.
  if (!committer.barred().empty()) repo.read_cache().prices_changed(committer.barred());
  if (progress) progress(ImportProgress{ImportProgress::Finished{*summary}});
  return summary;
}

// Turns a wall-clock time in the machine's zone into an instant, including times that a clock
// change repeats or skips. It tries the offsets in force a day before and a day after and keeps
// the one that proves true at the instant it yields.
core::Instant local_instant(core::LocalDateTime t) {
  using namespace std::chrono;
  namespace cd = commit_detail;
  const auto secs = floor<seconds>(t);
  const auto fraction = t - secs;
  // The wall time is counted as if it were UTC; subtracting a zone offset then gives a real
  // instant.
  const int64_t wall = secs.time_since_epoch().count();
  // The zone's offsets a day either side bound any change at this time.
  const int64_t before = cd::zone_offset_at(static_cast<time_t>(wall - 86'400));
  const int64_t after = cd::zone_offset_at(static_cast<time_t>(wall + 86'400));
  const int64_t early = wall - before;
  const int64_t late = wall - after;
  // On a day that moves from UTC+1 to UTC+2 at 01:00 UTC, noon tried with the old offset gives
  // 11:00 UTC, where the offset is already two hours, so it fails. The new offset gives 10:00 UTC
  // and holds.
  const bool early_ok = cd::zone_offset_at(static_cast<time_t>(early)) == before;
  const bool late_ok = cd::zone_offset_at(static_cast<time_t>(late)) == after;
  // With that same change, 02:30 does not exist and neither offset holds. The old one gives 01:30
  // UTC, which local clocks show as 03:30.
  int64_t chosen = early;  // skipped: the offset before the change moves it forward by the gap
  // A time that occurs twice gets its first occurrence. When clocks go back from UTC+2 to UTC+1,
  // 02:30 fits both 00:30 and 01:30 UTC, and the earlier is taken. Without a change, the two
  // candidates are equal.
  if (early_ok && late_ok)
    chosen = std::min(early, late);
  else if (late_ok)
    chosen = late;
  // The part below a second was set aside before the offset work, which runs in whole seconds, and
  // is added back here.
  return core::Instant(seconds(chosen)) + duration_cast<nanoseconds>(fraction);
}

}  // namespace vek::data::import_commit
