/*
 * Sends one symbol search and turns the answer into a filtered list of hits; the lookup and the
 * classification of a ticker run the same search and keep the hit whose symbol matches. A request
 * takes a permit, fetches the body, then reads it as JSON and checks every hit before dropping
 * excluded ones. Failures of the search come back as one kind of error with a common prefix, while
 * the single-ticker functions log them and answer none. No result is kept here, so a repeated
 * lookup searches again.
 */
#include "data/yahoo/search.h"

#include <cctype>

#include "core/json.h"
#include "data/yahoo/connector.h"
#include "data/yahoo/vocabulary.h"
#include "log/log.h"

namespace vek::data::yahoo {

namespace {
namespace search_detail {

constexpr std::string_view kLogTarget = "vek_data::yahoo";
// Counted after exclusions, so five usable hits can remain even when options lead the answer.
constexpr size_t kLookupLimit = 5;

using core::json::Value;

// The result is a view into the argument's characters and must not outlive them.
std::string_view search_trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// A hit must carry every member the search answer requires; only four are kept.
vek::Result<SymbolHit, std::string> read_hit(const Value& hit) {
  if (hit.kind != Value::Kind::Object) return Err(std::string("a hit is not an object"));
  // These are only tested for presence; their types are not looked at.
  for (std::string_view key : {"index", "score", "typeDisp", "isYahooFinance"}) {
    if (!hit.find(key)) return Err("missing field `" + std::string(key) + "`");
  }
  SymbolHit out;
  // Unlike the long name below, these three must be present and be strings, or the hit is refused.
  for (auto [key, field] : {std::pair{"symbol", &out.symbol}, std::pair{"exchange", &out.exchange},
                            std::pair{"quoteType", &out.quote_type}}) {
    const Value* v = hit.find(key);
    if (!v) return Err("missing field `" + std::string(key) + "`");
    if (v->kind != Value::Kind::String)
      return Err("invalid type for `" + std::string(key) + "`, expected a string");
    *field = v->text;
  }
  if (const Value* name = hit.find("longname"); name && name->kind == Value::Kind::String)
    out.name = name->text;
  return out;
}

vek::Result<std::vector<SymbolHit>, YahooError> read_hits(std::string_view body, std::string_view url,
                                                          size_t limit) {
  auto parsed = core::json::parse(body);
  if (!parsed) return Err(undecodable_answer(body, url, parsed.error().message));
  const Value* quotes = parsed->kind == Value::Kind::Object ? parsed->find("quotes") : nullptr;
  if (!quotes) return Err(undecodable_answer(body, url, "missing field `quotes`"));
  if (quotes->kind != Value::Kind::Array)
    return Err(undecodable_answer(body, url, "`quotes` is not an array"));
  std::vector<SymbolHit> hits;
  // Hits past the limit are still read, so one malformed item anywhere fails the whole answer.
  for (const Value& item : quotes->items) {
    auto hit = read_hit(item);
    if (!hit) return Err(undecodable_answer(body, url, hit.error()));
    // With a limit of 2, an option followed by three shares yields the first two shares.
    if (hits.size() < limit && !is_excluded_hit(hit->quote_type, hit->exchange))
      hits.push_back(std::move(*hit));
  }
  return hits;
}

std::optional<SymbolHit> find_ticker(const YahooClient& client, std::string_view ticker,
                                     std::string_view failure) {
  const std::string_view trimmed = search_trim(ticker);
  // A blank ticker returns before the search, so it takes no permit either.
  if (trimmed.empty()) return std::nullopt;
  auto hits = search_symbols(client, trimmed, kLookupLimit);
  if (!hits) {
    log::warn(kLogTarget, failure, {{"ticker", std::string(trimmed)}, {"error", hits.error().fmt()}});
    return std::nullopt;
  }
  // Only a whole symbol counts: "msft" takes MSFT but not MSFT.MX.
  for (SymbolHit& hit : *hits) {
    if (equals_ignoring_case(hit.symbol, trimmed)) return std::move(hit);
  }
  return std::nullopt;
}

// Shares ownership of the client, so the client lives at least as long as this source. It must not
// be null, as a search dereferences it.
class ClientSymbolSearch final : public SymbolSearchSource {
 public:
  explicit ClientSymbolSearch(std::shared_ptr<const YahooClient> client) : client_(std::move(client)) {}
  vek::Result<std::vector<SymbolHit>, DataError> search(std::string_view query, size_t limit) override {
    return search_symbols(*client_, query, limit);
  }

 private:
  std::shared_ptr<const YahooClient> client_;
};

}  // namespace search_detail
}  // namespace

bool is_excluded_hit(std::string_view quote_type, std::string_view exchange) {
  using namespace search_detail;  // NOLINT: function scope
  // Both texts are compared trimmed and in any case, so " Option " or "pnk" is excluded too.
  if (equals_ignoring_case(search_trim(quote_type), "option")) return true;
  const std::string_view code = search_trim(exchange);
  return equals_ignoring_case(code, "PNK") || equals_ignoring_case(code, "OBB") ||
         equals_ignoring_case(code, "OPR");
}

vek::Result<std::vector<SymbolHit>, DataError> search_symbols(const YahooClient& client,
                                                              std::string_view query, size_t limit) {
  using namespace search_detail;  // NOLINT: function scope
  // The permit is taken first, so even a call that then finds no connector has waited its turn.
  wait_rate_limit(client);
  log::debug(kLogTarget, "searching yahoo symbols", {{"query", std::string(query)}});
  const Connector* connector = client.connector();
  if (!connector)
    return Err(
        DataError::other("yahoo symbol search: connection to yahoo! finance server failed: no connection"));
  auto body = fetch_search(*connector, query);
  if (!body) return Err(DataError::other("yahoo symbol search: " + body.error().message));
  auto hits = read_hits(*body, connector->search_base, limit);
  if (!hits) return Err(DataError::other("yahoo symbol search: " + hits.error().message));
  return std::move(*hits);
}

std::optional<SymbolHit> lookup_symbol(const YahooClient& client, std::string_view ticker) {
  using namespace search_detail;  // NOLINT: function scope
  return find_ticker(client, ticker, "yahoo lookup_symbol failed");
}

std::optional<core::SecurityType> classify_security(const YahooClient& client, std::string_view ticker) {
  using namespace search_detail;  // NOLINT: function scope
  auto hit = find_ticker(client, ticker, "yahoo classify_security failed");
  if (!hit) return std::nullopt;
  // A hit whose quote type has no counterpart, such as an index, also gives none, so none does not
  // prove that the ticker is unknown.
  return security_type_from_quote_type(hit->quote_type);
}

std::shared_ptr<SymbolSearchSource> symbol_search_source(std::shared_ptr<const YahooClient> client) {
  using namespace search_detail;  // NOLINT: function scope
  return std::make_shared<ClientSymbolSearch>(std::move(client));
}

}  // namespace vek::data::yahoo
