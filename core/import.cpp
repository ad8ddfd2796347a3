#include "core/import.h"

#include <array>

#include "core/unicode.h"

namespace vek::core::import {

namespace import_detail {

constexpr std::array<std::string_view, 8> kSymbolPlaceholders = {"-",    "--",   "NA",   "N/A",
                                                                 "NULL", "NONE", "CASH", "(CASH)"};

// Where a row's account resolved to; an absent id means an account yet to be created.
struct AccountTarget {
  std::optional<AccountId> existing;
  bool snapshot = false;
};

struct SecurityTarget {
  std::optional<SecurityId> id;  // none: the row stands for cash without a cash security
};

std::variant<AccountTarget, RowStatus> resolve_account(
    const ImportPlan& plan, const std::unordered_map<std::string_view, const KnownAccount*>& known,
    const std::string& key) {
  const auto choice = plan.account_choice(key);
  if (!choice) return RowStatus{RowStatus::NeedsAccount, key};
  if (auto e = choice->as<AccountChoice::Existing>()) {
    auto it = known.find(e->id.str());
    if (it == known.end()) return RowStatus{RowStatus::NeedsAccount, key};
    return AccountTarget{e->id, it->second->is_snapshot()};
  }
  return AccountTarget{std::nullopt, choice->as<AccountChoice::New>()->account.tracking == Tracking::Snapshot};
}

std::variant<SecurityTarget, RowStatus> resolve_security(const ImportPlan& plan, const std::string& symbol,
                                                         Currency currency) {
  if (symbol == "CASH") {
    auto it = plan.cash_securities.find(currency);
    if (it == plan.cash_securities.end()) return SecurityTarget{};
    return SecurityTarget{it->second};
  }
  const auto choice = plan.security_choice(symbol);
  if (!choice) return RowStatus{RowStatus::NeedsSymbol, symbol};
  if (auto e = choice->as<SecurityChoice::Existing>()) return SecurityTarget{e->id};
  if (choice->as<SecurityChoice::New>()) return SecurityTarget{SecurityId(symbol)};
  return RowStatus{RowStatus::Excluded, {}};
}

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

}  // namespace import_detail

std::optional<AccountChoice> ImportPlan::account_choice(std::string_view account_key) const {
  if (auto it = decisions.account_overrides.find(std::string(account_key)); it != decisions.account_overrides.end())
    return it->second;
  for (const PlannedAccount& a : accounts)
    if (a.key == account_key) return a.default_choice;
  return std::nullopt;
}

std::optional<SecurityChoice> ImportPlan::security_choice(std::string_view symbol) const {
  if (auto it = decisions.security_overrides.find(std::string(symbol)); it != decisions.security_overrides.end())
    return it->second;
  for (const PlannedSecurity& s : securities)
    if (s.key == symbol) return s.default_choice;
  return std::nullopt;
}

ImportPlan ImportPlan::build(const ImportPlan& staged, const ImportDecisions& decisions) {
  namespace pd = import_detail;
  ImportPlan plan = staged;
  plan.decisions = decisions;
  plan.rows.clear();
  plan.new_transactions = plan.duplicate_transactions = plan.new_positions = plan.existing_positions = 0;
  plan.excluded_rows = plan.needs_attention = 0;

  std::unordered_map<std::string_view, const KnownAccount*> known;
  for (const KnownAccount& a : plan.known_accounts) known.try_emplace(a.id.str(), &a);
  auto counts = plan.existing_signature_counts;
  auto keys = plan.existing_signature_keys;
  std::unordered_map<std::string, uint64_t> seen;

  static const ParsedStatement kEmpty;
  const ParsedStatement& st = plan.statement ? *plan.statement : kEmpty;

  for (uint64_t i = 0; i < st.rows.size(); ++i) {
    const StatementRow& row = st.rows[i];
    auto status = [&]() -> RowStatus {
      if (decisions.excluded_rows.count({RowKind::Transaction, i})) return {RowStatus::Excluded, {}};
      auto account = pd::resolve_account(plan, known, row.account);
      if (auto s = std::get_if<RowStatus>(&account)) return *s;
      const auto& target = std::get<pd::AccountTarget>(account);
      if (target.snapshot) return {RowStatus::WrongMode, row.account};
      auto security = pd::resolve_security(plan, row.symbol, row.currency);
      if (auto s = std::get_if<RowStatus>(&security)) return *s;
      const auto& sec = std::get<pd::SecurityTarget>(security);
      if (!sec.id || !target.existing) return {RowStatus::New, {}};

      const std::string sig = transaction::signature(*target.existing, row.trade_date, row.kind, *sec.id,
                                                     row.quantity, row.amount);
      const uint64_t n = ++seen[sig];
      // Each stored transaction absorbs at most one row; identical rows of one file are
      // told apart by their occurrence number.
      if (auto c = counts.find(sig); c != counts.end() && c->second > 0) {
        --c->second;
        return {RowStatus::Duplicate, {}};
      }
      std::string key = n == 1 ? sig : sig + "#" + std::to_string(n);
      if (keys.count(key)) return {RowStatus::Duplicate, {}};
      keys.insert(std::move(key));
      return {RowStatus::New, {}};
    }();
    pd::count(plan, RowKind::Transaction, status.kind);
    plan.rows.push_back({RowKind::Transaction, i, std::move(status)});
  }

  for (uint64_t k = 0; k < st.holdings.size(); ++k) {
    const StatementHolding& pos = st.holdings[k];
    auto status = [&]() -> RowStatus {
      if (decisions.excluded_rows.count({RowKind::Position, k})) return {RowStatus::Excluded, {}};
      auto account = pd::resolve_account(plan, known, pos.account);
      if (auto s = std::get_if<RowStatus>(&account)) return *s;
      const auto& target = std::get<pd::AccountTarget>(account);
      auto security = pd::resolve_security(plan, pos.symbol, pos.currency);
      if (auto s = std::get_if<RowStatus>(&security)) return *s;
      const auto& sec = std::get<pd::SecurityTarget>(security);
      if (!sec.id || !target.existing) return {RowStatus::New, {}};
      if (plan.existing_holding_ids.count(holding_id(*target.existing, *sec.id).str()))
        return {RowStatus::Duplicate, {}};
      return {RowStatus::New, {}};
    }();
    pd::count(plan, RowKind::Position, status.kind);
    plan.rows.push_back({RowKind::Position, k, std::move(status)});
  }

  const uint64_t writable =
      plan.new_transactions + plan.duplicate_transactions + plan.new_positions + plan.existing_positions;
  plan.ready = writable > 0 && plan.needs_attention == 0;
  return plan;
}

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

}  // namespace vek::core::import
