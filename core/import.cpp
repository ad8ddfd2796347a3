/*
 * Turns a parsed statement and the decisions on it into a plan that says of each row whether it is
 * new, stored already, left out or still in need of an answer. ImportPlan::build starts from the
 * staged plan and recounts everything, so it can run again after a decision changes. It resolves
 * the transactions, then the positions, and last counts the holdings the new trades move, which
 * needs the results of both. The functions on ParsedStatement work on the statement itself: they
 * leave out entries with bad tickers or refused accounts and clean names and memos, keeping a note
 * of the rows, positions and texts concerned.
 */
#include "core/import.h"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>

#include "core/lots.h"
#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::core::import {

namespace import_detail {
namespace {

// Compared with the cell after it is put in upper case, so an entry in lower case would never
// match.
constexpr std::array<std::string_view, 8> kSymbolPlaceholders = {"-",    "--",   "NA",   "N/A",
                                                                 "NULL", "NONE", "CASH", "(CASH)"};

using KnownIndex = std::unordered_map<std::string_view, const KnownAccount*>;

// Where a row resolved to: an existing account and a security, either of which may be
// absent (an account yet to be created; cash without a cash security).
struct Target {
  std::optional<AccountId> account;
  std::optional<SecurityId> security;
};

// The choice in force for each account key and symbol, found once per rebuild: a plan of
// many rows names few keys, and the planned lists are searched from the front.
class Choices {
 public:
  explicit Choices(const ImportPlan& plan) : plan_(plan) {}

  // An override from the decisions wins over the planned default. The null goes into the map
  // before the search, so a key without a choice is remembered too and later rows with that key
  // skip the search.
  const AccountChoice* account(std::string_view key) {
    auto [it, fresh] = accounts_.try_emplace(key, nullptr);
    if (!fresh) return it->second;
    if (auto o = plan_.decisions.account_overrides.find(std::string(key));
        o != plan_.decisions.account_overrides.end())
      return it->second = &o->second;
    for (const PlannedAccount& a : plan_.accounts)
      if (a.key == key) return it->second = &a.default_choice;
    return nullptr;
  }
  const SecurityChoice* security(std::string_view symbol) {
    auto [it, fresh] = securities_.try_emplace(symbol, nullptr);
    if (!fresh) return it->second;
    if (auto o = plan_.decisions.security_overrides.find(std::string(symbol));
        o != plan_.decisions.security_overrides.end())
      return it->second = &o->second;
    for (const PlannedSecurity& s : plan_.securities)
      if (s.key == symbol) return it->second = &s.default_choice;
    return nullptr;
  }

 private:
  // Held by reference: the cached pointers lead into its overrides and planned lists, which must
  // not change while this object lives. resolve_row alters the same plan, but only its
  // ledger_switches.
  const ImportPlan& plan_;
  std::unordered_map<std::string_view, const AccountChoice*> accounts_;
  std::unordered_map<std::string_view, const SecurityChoice*> securities_;
};

// Exclusion, account, (for transactions) tracking mode, then security, in that order.
std::variant<Target, RowStatus> resolve_row(ImportPlan& plan, const KnownIndex& known, Choices& choices,
                                            RowRef ref, const std::string& account_key,
                                            const std::string& symbol, Currency currency) {
  // Tested first, so an excluded row neither asks for an account or a symbol nor switches an
  // account to a ledger.
  if (plan.decisions.excluded_rows.count(ref)) return RowStatus{RowStatus::Excluded, {}};
  Target target;
  const AccountChoice* account = choices.account(account_key);
  if (!account) return RowStatus{RowStatus::NeedsAccount, account_key};
  bool snapshot;
  if (auto e = account->as<AccountChoice::Existing>()) {
    auto it = known.find(e->id.str());
    // A chosen account that is not among the known ones counts as no choice at all.
    if (it == known.end()) return RowStatus{RowStatus::NeedsAccount, account_key};
    target.account = e->id;
    snapshot = it->second->is_snapshot();
    // Transactions need an account that follows a ledger. A switchable snapshot account is noted
    // for the switch and treated as a ledger from here on; one that cannot switch ends as
    // WrongMode below. Positions pass in either mode and never cause a switch.
    if (snapshot && ref.first == RowKind::Transaction && it->second->switchable) {
      plan.ledger_switches.insert(e->id.str());
      snapshot = false;
    }
  } else {
    snapshot = account->as<AccountChoice::New>()->account.tracking == Tracking::Snapshot;
  }
  if (ref.first == RowKind::Transaction && snapshot) return RowStatus{RowStatus::WrongMode, account_key};

  // CASH does not go through the security choices, so it cannot end as NeedsSymbol. Without a cash
  // security for the currency the target carries no security, and build then takes the row as New.
  if (symbol == "CASH") {
    if (auto it = plan.cash_securities.find(currency); it != plan.cash_securities.end())
      target.security = it->second;
    return target;
  }
  const SecurityChoice* security = choices.security(symbol);
  if (!security) return RowStatus{RowStatus::NeedsSymbol, symbol};
  if (auto e = security->as<SecurityChoice::Existing>())
    target.security = e->id;
  else if (security->as<SecurityChoice::New>())
    target.security = SecurityId(symbol);
  else
    return RowStatus{RowStatus::Excluded, {}};
  return target;
}

// New and duplicate rows are counted apart for transactions and positions; excluded rows and rows
// needing attention have one count each for both kinds. A single row needing attention keeps the
// plan from being ready.
void count(ImportPlan& plan, RowKind kind, RowStatus::Kind status) {
  const bool txn = kind == RowKind::Transaction;
  switch (status) {
    case RowStatus::New: ++(txn ? plan.new_transactions : plan.new_positions); break;
    case RowStatus::Duplicate: ++(txn ? plan.duplicate_transactions : plan.existing_positions); break;
    case RowStatus::Excluded: ++plan.excluded_rows; break;
    case RowStatus::NeedsAccount:
    case RowStatus::NeedsSymbol:
    case RowStatus::WrongMode: ++plan.needs_attention; break;
  }
}

// A position a row goes to: the stored account's id, or the statement's key of an account
// the commit creates (flagged), and the security.
struct PositionKey {
  // Keeps a statement key that reads the same as a stored account's id from sharing that account's
  // position.
  bool new_account = false;
  std::string account, security;
  auto operator<=>(const PositionKey&) const = default;
};

// None for cash without a cash security: there is no holding such a row could go to.
std::optional<PositionKey> position_key(const Target& target, const std::string& account_key) {
  if (!target.security) return std::nullopt;
  if (target.account) return PositionKey{false, target.account->str(), target.security->str()};
  return PositionKey{true, account_key, target.security->str()};
}

// The new trades' positions that follow a ledger and that the statement does not report
// itself: those whose ledger the rows move, as the commit's follow finds it (complete, and
// other than it stood before).
uint64_t moved_positions(const ImportPlan& plan, const ParsedStatement& st, const KnownIndex& known,
                         const std::map<PositionKey, std::vector<uint64_t>>& trades,
                         const std::set<PositionKey>& reported) {
  static const std::vector<Transaction> kNone;
  uint64_t moved = 0;
  for (const auto& [key, rows] : trades) {
    if (reported.count(key)) continue;
    // Stays on the empty list for a new account, or when no moves are on record for the holding;
    // the new rows are then measured against an empty ledger.
    const std::vector<Transaction>* stored = &kNone;
    if (!key.new_account) {
      auto account = known.find(key.account);
      if (account == known.end() || account->second->linked) continue;
      const std::string holding = holding_id(AccountId(key.account), SecurityId(key.security)).str();
      // A brokerage's holding stays as the sync reported it.
      if (plan.existing_holding_ids.count(holding)) continue;
      if (plan.ledger_moves)
        if (auto it = plan.ledger_moves->find(holding); it != plan.ledger_moves->end()) stored = &it->second;
    }
    // A copy, so the plan's stored moves stay as they are: the stored transactions followed by the
    // new rows. The ledger position is worked out with and without those rows, and one that comes
    // out equal or incomplete is not counted.
    std::vector<Transaction> after = *stored;
    for (uint64_t i : rows)
      after.push_back(
          statement_transaction(st, st.rows[i], AccountId(key.account), SecurityId(key.security)));
    const lots::LedgerPosition now = lots::ledger_position(after);
    if (now.complete && now != lots::ledger_position(*stored)) ++moved;
  }
  return moved;
}

// Whether the statement's position would be written as its stored row stands already. Where
// the file gives no cost and the account follows its ledger, the commit takes the cost from the
// lots, which only the commit knows: taken as a change.
bool holds_as_stored(const ImportPlan& plan, const KnownAccount& account, const StatementHolding& pos,
                     const AccountId& account_id, const SecurityId& security) {
  // False stands for a change, so whatever cannot be compared is counted as one: no stored
  // positions at hand, a snapshot account, or no stored row for this holding.
  if (!plan.stored_positions || account.is_snapshot()) return false;
  auto it = plan.stored_positions->find(holding_id(account_id, security).str());
  if (it == plan.stored_positions->end()) return false;
  Decimal without_basis;
  // Here the file states no cost of its own. In a linked account the shares without a basis must
  // then agree as well: a position of -20 with a zero cost not taken from rows expects 20 of them
  // in the stored row. Cash skips this and expects zero.
  if (pos.symbol != "CASH" && (pos.cost_from_rows || pos.cost_basis.is_zero())) {
    if (!account.linked) return false;
    without_basis = pos.cost_from_rows ? pos.shares_without_basis : pos.quantity.abs();
  }
  const Holding& stored = it->second;
  return stored.quantity == pos.quantity && stored.cost_basis == Money{pos.cost_basis, pos.currency} &&
         stored.shares_without_basis == without_basis;
}

}  // namespace
}  // namespace import_detail

// The id is made of the format, the file's hash and the row's reference alone, so reading the same
// file again gives the same ids whichever account or security the row goes to. It also means that
// references must differ within one file.
Transaction statement_transaction(const ParsedStatement& statement, const StatementRow& row,
                                  const AccountId& account, const SecurityId& security) {
  Transaction t;
  t.id = TransactionId(statement.format + "-" + statement.file_sha256 + "-" + row.reference);
  t.account_id = account;
  t.security_id = security;
  t.kind = row.kind;
  t.quantity = stored_quantity(row.kind, row.quantity);
  t.price = {row.price, row.currency};
  t.amount = {row.amount, row.currency};
  t.trade_date = row.trade_date;
  t.settle_date = row.settle_date;
  t.source = statement.format;
  return t;
}

// Follows the same precedence as Choices::account, override before default, but returns a copy and
// remembers nothing. A change to the order belongs in both, or the choice reported here would
// differ from the one build applies.
std::optional<AccountChoice> ImportPlan::account_choice(std::string_view account_key) const {
  if (auto it = decisions.account_overrides.find(std::string(account_key));
      it != decisions.account_overrides.end())
    return it->second;
  for (const PlannedAccount& a : accounts)
    if (a.key == account_key) return a.default_choice;
  return std::nullopt;
}

std::optional<SecurityChoice> ImportPlan::security_choice(std::string_view symbol) const {
  if (auto it = decisions.security_overrides.find(std::string(symbol));
      it != decisions.security_overrides.end())
    return it->second;
  for (const PlannedSecurity& s : securities)
    if (s.key == symbol) return s.default_choice;
  return std::nullopt;
}

ImportPlan ImportPlan::build(const ImportPlan& staged, const ImportDecisions& decisions) {
  namespace pd = import_detail;
  // A copy, so the staged plan is left alone. It may carry the results of an earlier build, which
  // is why the rows, counts and ledger switches are cleared before anything is added to them.
  ImportPlan plan = staged;
  plan.decisions = decisions;
  plan.rows.clear();
  plan.new_transactions = plan.duplicate_transactions = plan.new_positions = plan.existing_positions = 0;
  plan.moved_positions = plan.unchanged_positions = 0;
  plan.excluded_rows = plan.needs_attention = 0;
  plan.ledger_switches.clear();

  // Built over the copy's own accounts, as the index holds views of their ids and pointers to
  // them. For a repeated id the first account stands.
  pd::KnownIndex known;
  for (const KnownAccount& a : plan.known_accounts) known.try_emplace(a.id.str(), &a);
  pd::Choices choices(plan);
  // The stored signatures are only read: what this rebuild takes of them is counted apart.
  const auto& counts = plan.existing_signature_counts;
  const auto& keys = plan.existing_signature_keys;
  // Per signature, how many stored transactions have been matched so far; below it, the occurrence
  // keys that new rows have claimed, and how often each signature has come up.
  std::unordered_map<std::string, uint64_t> absorbed;
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, uint64_t> seen;

  // A plan without a statement runs through the same code with nothing to loop over and ends with
  // no rows and not ready.
  static const ParsedStatement kEmpty;
  const ParsedStatement& st = plan.statement ? *plan.statement : kEmpty;
  plan.rows.reserve(st.rows.size() + st.holdings.size());
  seen.reserve(st.rows.size());
  taken.reserve(st.rows.size());

  // The new rows that move shares, by the position they go to; the positions the statement
  // writes itself.
  std::map<pd::PositionKey, std::vector<uint64_t>> trades;
  std::set<pd::PositionKey> reported;

  for (uint64_t i = 0; i < st.rows.size(); ++i) {
    const StatementRow& row = st.rows[i];
    std::optional<pd::PositionKey> position;
    // A lambda, so that each case can return its status early while the counting and storing below
    // still run for every row. It also sets the position as it goes.
    auto status = [&]() -> RowStatus {
      auto resolved = pd::resolve_row(plan, known, choices, {RowKind::Transaction, i}, row.account,
                                      row.symbol, row.currency);
      if (auto s = std::get_if<RowStatus>(&resolved)) return *s;
      const auto& target = std::get<pd::Target>(resolved);
      // Cash rows get no position, so they never count among the trades that move a holding.
      if (row.symbol != "CASH") position = pd::position_key(target, row.account);
      // Nothing is stored yet for a new account or for cash without a cash security.
      if (!target.security || !target.account) return {RowStatus::New, {}};

      const std::string sig = transaction::signature(*target.account, row.trade_date, row.kind,
                                                     *target.security, row.quantity, row.amount);
      // With one stored transaction of this signature and three identical rows, the first finds 1
      // > 0 and is a duplicate. The second finds 1 > 1 false and, as occurrence 2, is new unless
      // that key is stored; the third goes the same way as occurrence 3. Rows that returned above,
      // such as excluded ones, take no number.
      const uint64_t n = ++seen[sig];
      // Each stored transaction absorbs at most one row; identical rows of one file are
      // told apart by their occurrence number.
      if (auto c = counts.find(sig); c != counts.end() && c->second > absorbed[sig]) {
        ++absorbed[sig];
        return {RowStatus::Duplicate, {}};
      }
      std::string key = transaction::signature_key(sig, n);
      // The stored keys are looked up before the key is moved into the set, and a key found there
      // is not claimed. The insert fails when another row of this rebuild holds the same key.
      if (keys.count(key) || !taken.insert(std::move(key)).second) return {RowStatus::Duplicate, {}};
      return {RowStatus::New, {}};
    }();
    pd::count(plan, RowKind::Transaction, status.kind);
    // The transaction is built here for this test alone, so empty ids will do; moved_positions
    // builds it again with the real ones.
    if (status.kind == RowStatus::New && position &&
        lots::moves_shares(statement_transaction(st, row, AccountId(), SecurityId())))
      trades[*position].push_back(i);
    // Transactions come first and positions after them, each in file order and with its index into
    // its own list of the statement.
    plan.rows.push_back({RowKind::Transaction, i, std::move(status)});
  }

  for (uint64_t k = 0; k < st.holdings.size(); ++k) {
    const StatementHolding& pos = st.holdings[k];
    std::optional<pd::PositionKey> position;
    bool unchanged = false;
    auto status = [&]() -> RowStatus {
      auto resolved = pd::resolve_row(plan, known, choices, {RowKind::Position, k}, pos.account, pos.symbol,
                                      pos.currency);
      if (auto s = std::get_if<RowStatus>(&resolved)) return *s;
      const auto& target = std::get<pd::Target>(resolved);
      position = pd::position_key(target, pos.account);
      if (!target.security || !target.account) return {RowStatus::New, {}};
      // A position is a duplicate by its holding id alone; its quantity and cost are not compared
      // here.
      if (plan.existing_holding_ids.count(holding_id(*target.account, *target.security).str()))
        return {RowStatus::Duplicate, {}};
      // This k is the known account's iterator and hides the loop's index inside the statement.
      if (auto k = known.find(target.account->str()); k != known.end())
        unchanged = pd::holds_as_stored(plan, *k->second, pos, *target.account, *target.security);
      return {RowStatus::New, {}};
    }();
    pd::count(plan, RowKind::Position, status.kind);
    if (status.kind == RowStatus::New && position) reported.insert(*position);
    // Unchanged positions are counted among the new ones as well, so this is a part of
    // new_positions and not a count beside it.
    if (status.kind == RowStatus::New && unchanged) ++plan.unchanged_positions;
    plan.rows.push_back({RowKind::Position, k, std::move(status)});
  }
  // Has to wait for both loops: the first collects the trades, the second the positions the
  // statement reports itself, which are passed over.
  plan.moved_positions = pd::moved_positions(plan, st, known, trades, reported);

  // Duplicates count as writable, so a file of 3 duplicates and 2 excluded rows is ready, while
  // one with all 5 rows excluded is not.
  const uint64_t writable =
      plan.new_transactions + plan.duplicate_transactions + plan.new_positions + plan.existing_positions;
  plan.ready = writable > 0 && plan.needs_attention == 0;
  return plan;
}

// Quotes are stripped from either end in any number and need not match: "abc" in double quotes
// gives ABC. None comes back for an empty cell and for a placeholder in any case, so 'n/a' in
// quotes and a plain cash both give no symbol.
std::optional<std::string> normalize_symbol_cell(std::string_view cell) {
  std::string_view t = unicode::trim(cell);
  auto is_quote = [](char c) { return c == '\'' || c == '"'; };
  while (!t.empty() && is_quote(t.front())) t.remove_prefix(1);
  while (!t.empty() && is_quote(t.back())) t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  std::string symbol = unicode::ascii_upper(t);
  for (std::string_view p : import_detail::kSymbolPlaceholders)
    if (symbol == p) return std::nullopt;
  return symbol;
}

namespace {
namespace bad_ticker_detail {

// CASH and an empty symbol are the statement's cash, not a ticker.
std::optional<std::string> ticker_fault(const std::string& symbol) {
  // No text means no fault; the callers below drop an entry exactly when a text comes back.
  if (symbol.empty() || symbol == "CASH") return std::nullopt;
  auto checked = ticker::validate(symbol);
  if (checked) return std::nullopt;
  return checked.error().fmt();
}

// Warnings beyond this many are counted, as the readers do.
constexpr size_t kKeptWarnings = 25;

// Both counts go up for each entry, whether or not its text is kept. The limit includes warnings
// the statement already has: with 20 there, 8 more entries add 5 texts and raise more_warnings by
// 3.
void warn(ParsedStatement& st, std::string text) {
  ++st.skipped;
  ++st.left_out;
  if (st.warnings.size() < kKeptWarnings)
    st.warnings.push_back(std::move(text));
  else
    ++st.more_warnings;
}

}  // namespace bad_ticker_detail
}  // namespace

ParsedStatement without_bad_tickers(ParsedStatement st) {
  namespace bt = bad_ticker_detail;
  // The kept rows are moved into a new list while warn writes to the statement's counts and
  // warnings; it does not touch the list being read.
  std::vector<StatementRow> rows;
  rows.reserve(st.rows.size());
  for (StatementRow& r : st.rows) {
    if (auto fault = bt::ticker_fault(r.symbol)) {
      bt::warn(st, "Row " + r.reference + " left out: " + *fault);
      continue;
    }
    rows.push_back(std::move(r));
  }
  st.rows = std::move(rows);
  std::vector<StatementHolding> holdings;
  holdings.reserve(st.holdings.size());
  for (StatementHolding& h : st.holdings) {
    if (auto fault = bt::ticker_fault(h.symbol)) {
      bt::warn(st, "A position of account " + h.account + " left out: " + *fault);
      continue;
    }
    holdings.push_back(std::move(h));
  }
  st.holdings = std::move(holdings);
  // Securities and tickers go without a warning, so the counts of what was left out cover rows and
  // positions only.
  std::erase_if(st.securities,
                [](const StatementSecurity& s) { return bt::ticker_fault(s.symbol).has_value(); });
  std::erase_if(st.tickers, [](const std::string& t) { return bt::ticker_fault(t).has_value(); });
  return st;
}

ParsedStatement without_faulty_accounts(ParsedStatement st, const AccountFault& fault) {
  namespace bt = bad_ticker_detail;
  // Each refused key with its reason. Only keys in the statement's account list are put to the
  // check, so a row naming an account outside that list is kept.
  std::map<std::string, std::string> refused;
  for (const std::string& key : st.accounts)
    if (auto why = fault(key)) refused.emplace(key, std::move(*why));
  // Returning here also keeps securities and tickers that no row or position names, which the
  // pruning further down would remove.
  if (refused.empty()) return st;
  std::vector<StatementRow> rows;
  rows.reserve(st.rows.size());
  for (StatementRow& r : st.rows) {
    if (auto it = refused.find(r.account); it != refused.end()) {
      bt::warn(st, "Row " + r.reference + " left out: " + it->second);
      continue;
    }
    rows.push_back(std::move(r));
  }
  st.rows = std::move(rows);
  std::vector<StatementHolding> holdings;
  holdings.reserve(st.holdings.size());
  for (StatementHolding& h : st.holdings) {
    // The key itself is what is wrong with it, so the warning does not repeat it.
    if (auto it = refused.find(h.account); it != refused.end()) {
      bt::warn(st, "A position of symbol " + h.symbol + " left out: " + it->second);
      continue;
    }
    holdings.push_back(std::move(h));
  }
  st.holdings = std::move(holdings);
  // A symbol only the left-out rows named is no longer the statement's.
  std::set<std::string> named;
  // Collected after both lists have been filtered, so a symbol stays as long as one kept row or
  // position still uses it.
  for (const StatementRow& r : st.rows) named.insert(r.symbol);
  for (const StatementHolding& h : st.holdings) named.insert(h.symbol);
  std::erase_if(st.securities, [&](const StatementSecurity& x) { return !named.contains(x.symbol); });
  std::erase_if(st.tickers, [&](const std::string& t) { return !named.contains(t); });
  std::erase_if(st.accounts, [&](const std::string& key) { return refused.contains(key); });
  std::erase_if(st.account_details, [&](const StatementAccount& a) { return refused.contains(a.key); });
  // Cleared so that it does not go on naming an account that is no longer in the list.
  if (st.unnamed_account && refused.contains(*st.unnamed_account)) st.unnamed_account.reset();
  return st;
}

namespace {

// Where the reader found bytes, or a character reference, that read as no character.
constexpr std::string_view kUnreadable = "\uFFFD";
constexpr std::string_view kUnreadableReason = "it contains bytes or character references that are not text";

// After an erase the search resumes at the same place, since the following text has moved there.
// That way two marks in a row both go: A, mark, mark, B ends as AB.
std::string without_unreadable(std::string_view text) {
  std::string out(text);
  for (size_t at = out.find(kUnreadable); at != std::string::npos; at = out.find(kUnreadable, at))
    out.erase(at, kUnreadable.size());
  return out;
}

// None only when neither reason applies. With both, the unreadable one comes first and the other
// follows after ", and ".
std::optional<std::string> joined_reasons(bool unreadable, std::optional<std::string> other) {
  if (!unreadable) return other;
  if (!other) return std::string(kUnreadableReason);
  return std::string(kUnreadableReason) + ", and " + *other;
}

// What the name rule says against a security name from the file; none when it passes.
std::optional<std::string> name_fault(std::string_view name) {
  // The rule sees the text without the marks, so it judges only what would remain. A difference in
  // length tells that marks were there.
  const std::string rest = without_unreadable(name);
  auto checked = name_rule::check(rest, "it");
  return joined_reasons(rest.size() != name.size(),
                        checked ? std::nullopt : std::optional(checked.error().fmt()));
}

// A memo answers to less than a name: only what does not show or reverses the text.
std::optional<std::string> memo_fault(std::string_view memo) {
  const std::string rest = without_unreadable(memo);
  std::optional<std::string> hidden;
  // The rule is consulted only when some character would not be shown, and with the largest
  // possible limit, so a long memo is not faulted for its length. If the rule has nothing to say,
  // a general reason is given instead.
  if (name_rule::shown(rest) != rest) {
    auto checked = name_rule::check(rest, "it", std::numeric_limits<size_t>::max());
    hidden = checked ? std::string("it contains characters that do not show") : checked.error().fmt();
  }
  return joined_reasons(rest.size() != memo.size(), std::move(hidden));
}

}  // namespace

// Texts without a fault are left exactly as they were, and nothing is recorded for them.
ParsedStatement with_names_cleaned(ParsedStatement st) {
  for (StatementSecurity& s : st.securities) {
    if (!s.name) continue;
    auto fault = name_fault(*s.name);
    if (!fault) continue;
    // Takes the original name before it is overwritten below. The cleaned name is copied back to
    // the security before the record is moved into the list.
    RenamedSecurity renamed{s.symbol, *s.name, name_rule::clean(without_unreadable(*s.name)),
                            std::move(*fault)};
    s.name = renamed.kept;
    st.renamed_securities.push_back(std::move(renamed));
  }
  for (StatementRow& r : st.rows) {
    auto fault = memo_fault(r.memo);
    if (!fault) continue;
    // A memo with nothing left after cleaning becomes empty. The record made below holds the row's
    // reference and the reason, not the original text.
    r.memo = name_rule::clean(without_unreadable(r.memo), std::numeric_limits<size_t>::max())
                 .value_or(std::string());
    st.cleaned_memos.push_back(CleanedMemo{r.reference, std::move(*fault)});
  }
  return st;
}

}  // namespace vek::core::import
