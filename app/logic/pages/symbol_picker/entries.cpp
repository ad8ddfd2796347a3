/*
 * Builds the symbol picker's result list from held securities, a fixed Portfolio entry, local
 * search hits and remote quotes. The sources are added in that order, and a set of upper-cased
 * symbols lets the earlier source win when two offer the same one. The combined list is then
 * sorted by rank, favorites are moved to the front and the result is cut to the maximum size;
 * these last three steps depend on their order. Accounts and tags pass through without the
 * duplicate check, since it applies to symbols.
 */
#include "app/logic/pages/symbol_picker/entries.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <variant>

#include "core/unicode.h"
#include "data/yahoo/vocabulary.h"

namespace vek::app::symbol_picker {

namespace {
namespace u = core::unicode;

// Lower ranks sort earlier. Local hits bring their own rank from the search and are sorted on the
// same scale, so changing a value here also moves these entries relative to them.
constexpr uint8_t kHeldRank = 0;
constexpr uint8_t kPortfolioRank = 5;
constexpr uint8_t kRemoteUsRank = 50;
constexpr uint8_t kRemoteOtherRank = 60;
constexpr uint8_t kRemoteAbroadRank = 70;

// The needle must already be lower-case, as only the haystack is folded: "app" is found in
// "Apple", but "App" never would be. An empty needle matches anything.
bool contains(std::string_view hay, std::string_view needle) {
  return needle.empty() || u::to_lower(hay).find(needle) != std::string::npos;
}

std::unordered_set<std::string> taken_symbols(const std::vector<SearchEntry>& entries) {
  std::unordered_set<std::string> taken;
  for (const SearchEntry& e : entries)
    if (e.target.kind == PickKind::Symbol) taken.insert(u::to_upper(e.title));
  return taken;
}

// The key is the trimmed, upper-cased symbol and becomes the pick target, while the title keeps
// the quote's own spelling: "brk-b" is shown as such and picks "BRK-B".
SearchEntry remote_entry(const state::RemoteQuote& hit, std::string key) {
  SearchEntry e;
  e.target = {PickKind::Symbol, std::move(key)};
  e.title = hit.symbol;
  e.subtitle = hit.name;
  e.kind = quote_type_label(u::trim(hit.quote_type));
  e.source = EntrySource::Remote;
  const data::yahoo::ExchangeInfo info = data::yahoo::exchange_info(u::trim(hit.exchange));
  // A missing exchange or one without a known market ranks between US and foreign listings. The
  // exchange name is filled in for foreign ones alone.
  if (u::trim(hit.exchange).empty() || !info.market) {
    e.rank = kRemoteOtherRank;
  } else if (*info.market == data::yahoo::ExchangeMarket::Us) {
    e.rank = kRemoteUsRank;
  } else {
    e.rank = kRemoteAbroadRank;
    e.exchange = info.name;
  }
  return e;
}

EntrySource source_of(core::HitKind kind) {
  switch (kind) {
    case core::HitKind::Held: return EntrySource::Held;
    case core::HitKind::Tagged: return EntrySource::Tagged;
    case core::HitKind::ChartOnly: return EntrySource::ChartOnly;
    case core::HitKind::Portfolio: return EntrySource::Portfolio;
    case core::HitKind::Account: return EntrySource::Account;
    case core::HitKind::Remote: return EntrySource::Remote;
  }
  // Reached only by a value outside the enumerators; leaving out a default case lets compilers
  // warn when a new kind is not handled.
  return EntrySource::Remote;
}
}  // namespace

std::vector<HeldRow> held_rows(const std::vector<core::Security>& securities) {
  std::vector<HeldRow> rows;
  rows.reserve(securities.size());
  for (const core::Security& sec : securities)
    rows.push_back({sec.ticker.value_or(sec.id.str()), sec.name, sec.security_type});
  return rows;
}

SearchEntry entry_from_hit(const core::SearchHit& hit) {
  SearchEntry e;
  e.source = source_of(hit.kind);
  e.rank = hit.rank;
  std::visit(
      [&]<class T>(const T& target) {
        if constexpr (std::is_same_v<T, core::SecurityId>) {
          // Without a ticker the target falls back to the security id but the title stays empty,
          // and build_entries leaves out symbol entries with an empty title.
          e.target = {PickKind::Symbol, hit.ticker.empty() ? target.str() : hit.ticker};
          e.title = hit.ticker;
          e.subtitle = hit.name;
        } else if constexpr (std::is_same_v<T, core::AccountId>) {
          e.target = {PickKind::Account, target.str()};
          e.title = hit.name.empty() ? hit.ticker : hit.name;
          e.subtitle = hit.detail.value_or("");
        } else if constexpr (std::is_same_v<T, core::TagId>) {
          e.target = {PickKind::Tag, target.str()};
          e.title = hit.name.empty() ? hit.ticker : hit.name;
          e.subtitle = hit.detail.value_or("");
        } else {
          // Remaining targets become the Portfolio entry, which build_entries drops because it
          // adds its own.
          e.target = {PickKind::Portfolio, {}};
          e.title = hit.name;
        }
      },
      hit.target);
  return e;
}

bool entry_matches(std::string_view lower_query, const SearchEntry& entry) {
  if (lower_query.empty()) return true;
  return contains(entry.title, lower_query) || contains(entry.subtitle, lower_query);
}

std::vector<SearchEntry> build_entries(const PickerInputs& in) {
  const std::string q = u::to_lower(u::trim(in.query));
  std::vector<SearchEntry> out;

  std::unordered_set<std::string> seen_tickers;
  for (const HeldRow& row : in.held) {
    if (seen_tickers.contains(row.ticker)) continue;
    if (!q.empty() && !contains(row.ticker, q) && !contains(row.name, q)) continue;
    // Marked as seen only after passing the filter. If two rows share a ticker and just the second
    // one's name matches the query, the second is still listed; with both matching, the first
    // wins.
    seen_tickers.insert(row.ticker);
    out.push_back({{PickKind::Symbol, row.ticker},
                   row.ticker,
                   row.name,
                   security_kind_label(row.type),
                   std::nullopt,
                   EntrySource::Held,
                   kHeldRank});
  }
  out.push_back({{PickKind::Portfolio, {}},
                 "Portfolio",
                 "Aggregate portfolio value",
                 std::nullopt,
                 std::nullopt,
                 EntrySource::Portfolio,
                 kPortfolioRank});
  // Held rows have already passed this same test, so in effect it decides about Portfolio: "port"
  // and "value" keep it, the latter through the subtitle, and "xyz" removes it.
  if (!q.empty()) std::erase_if(out, [&](const SearchEntry& e) { return !entry_matches(q, e); });

  std::unordered_set<std::string> taken = taken_symbols(out);
  for (const core::SearchHit& hit : in.local_entries) {
    SearchEntry e = entry_from_hit(hit);
    if (e.target.kind == PickKind::Portfolio) continue;
    if (e.target.kind == PickKind::Symbol) {
      std::string key = u::to_upper(u::trim(e.title));
      // A failed insert means the symbol is already listed, so a local hit "aapl" is dropped when
      // "AAPL" is held.
      if (key.empty() || !taken.insert(std::move(key)).second) continue;
    }
    out.push_back(std::move(e));
  }

  // A blank query ignores remote hits even when the input still carries some.
  if (!q.empty()) {
    taken = taken_symbols(out);
    for (const state::RemoteQuote& hit : in.remote_hits) {
      std::string key = u::to_upper(u::trim(hit.symbol));
      // The key is copied into the set here because it is moved into the entry on the next line.
      if (key.empty() || !taken.insert(key).second) continue;
      out.push_back(remote_entry(hit, std::move(key)));
    }
  }

  // Stability keeps the order of adding among equal ranks, so two US quotes at 50 stay as the
  // remote search returned them.
  std::stable_sort(out.begin(), out.end(),
                   [](const SearchEntry& a, const SearchEntry& b) { return a.rank < b.rank; });
  // Runs after the sort so both groups stay in rank order: AAPL at 0, Portfolio at 5 and MSFT at
  // 50, with MSFT a favorite, become MSFT, AAPL, Portfolio.
  if (!in.favorites.empty())
    std::stable_partition(out.begin(), out.end(), [&](const SearchEntry& e) {
      return e.target.kind == PickKind::Symbol && is_favorite(in.favorites, e.title);
    });
  // Cutting last lets a favorite with a high rank number keep its place instead of falling off the
  // end.
  if (out.size() > kMaxEntries) out.resize(kMaxEntries);
  return out;
}

std::optional<std::string> security_kind_label(core::SecurityType type) {
  switch (type) {
    case core::SecurityType::Stock: return "Stock";
    case core::SecurityType::Etf: return "ETF";
    case core::SecurityType::MutualFund: return "Fund";
    case core::SecurityType::Bond: return "Bond";
    case core::SecurityType::Option: return "Option";
    case core::SecurityType::Cash:
    case core::SecurityType::Other: return std::nullopt;
  }
  return std::nullopt;
}

// Case is ignored but spaces are not, so the caller trims first. An unlisted type gives no label,
// and the entry is still shown.
std::optional<std::string> quote_type_label(std::string_view quote_type) {
  const std::string t = u::ascii_upper(quote_type);
  if (t == "EQUITY") return "Stock";
  if (t == "ETF") return "ETF";
  if (t == "MUTUALFUND" || t == "MUTUAL FUND") return "Fund";
  if (t == "BOND") return "Bond";
  if (t == "FUTURE") return "Future";
  if (t == "CURRENCY") return "FX";
  if (t == "CRYPTOCURRENCY") return "Crypto";
  if (t == "INDEX") return "Index";
  return std::nullopt;
}

// Folds ASCII case on both sides without trimming, and scans the whole list for each entry asked
// about.
bool is_favorite(const std::vector<std::string>& favorites, std::string_view ticker) {
  const std::string key = u::ascii_upper(ticker);
  return std::any_of(favorites.begin(), favorites.end(),
                     [&](const std::string& f) { return u::ascii_upper(f) == key; });
}

}  // namespace vek::app::symbol_picker
