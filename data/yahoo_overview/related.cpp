/*
 * Parses the two answers behind the related securities. parse_recommended_symbols picks the
 * symbols to ask for, and parse_related_quotes indexes the quotes by symbol and reads them back in
 * the order asked. The first function's output is meant to be the second one's input, since the
 * matching is exact and case counts.
 */
#include "data/yahoo_overview/related.h"

#include <map>

#include "core/json.h"
#include "data/yahoo_overview/readers.h"

namespace vek::data::yahoo_overview {

using core::json::Value;

namespace {
namespace related_detail {

bool symbol_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '=' || c == '^';
}

// The display name: a "longName" key decides alone when present (its text, else the
// symbol); otherwise "shortName" when it is a text.
std::string quote_name(const Value& quote, const std::string& symbol) {
  if (const Value* long_name = member(&quote, "longName"))
    return long_name->kind == Value::Kind::String ? long_name->text : symbol;
  const Value* short_name = member(&quote, "shortName");
  return short_name && short_name->kind == Value::Kind::String ? short_name->text : symbol;
}

}  // namespace related_detail
}  // namespace

// Applied to the caller's ticker as well as to recommended symbols. The set leaves out "," and
// "&", so a symbol cannot split the comma-joined list of a quote request.
bool valid_symbol(std::string_view symbol) {
  using namespace related_detail;  // NOLINT: function scope
  if (symbol.empty()) return false;
  for (char c : symbol) {
    if (!symbol_char(c)) return false;
  }
  return true;
}

std::vector<std::string> parse_recommended_symbols(std::string_view body) {
  std::vector<std::string> out;
  auto doc = core::json::parse(body);
  if (!doc) return out;
  const Value* results = member(member(&*doc, "finance"), "result");
  // The empty check has to come before front(), which needs at least one element. Only the first
  // result is read.
  if (!is_array(results) || results->items.empty()) return out;
  const Value* list = member(&results->items.front(), "recommendedSymbols");
  if (!is_array(list)) return out;
  for (const Value& el : list->items) {
    const Value* symbol = member(&el, "symbol");
    // Unusable entries are skipped before the count is taken, so they use up none of the places.
    if (!symbol || symbol->kind != Value::Kind::String || !valid_symbol(symbol->text)) continue;
    out.push_back(symbol->text);
    if (out.size() == kMaxRelated) break;
  }
  return out;
}

std::vector<core::RelatedSecurity> parse_related_quotes(std::string_view body,
                                                        const std::vector<std::string>& requested) {
  using namespace related_detail;  // NOLINT: function scope
  std::vector<core::RelatedSecurity> out;
  auto doc = core::json::parse(body);
  if (!doc) return out;
  const Value* results = member(member(&*doc, "quoteResponse"), "result");
  if (!is_array(results)) return out;

  // The map serves the lookup only; its sorted order never reaches the output.
  std::map<std::string, core::RelatedSecurity> by_symbol;
  for (const Value& el : results->items) {
    const Value* symbol = member(&el, "symbol");
    if (!symbol || symbol->kind != Value::Kind::String) continue;
    core::RelatedSecurity r;
    r.symbol = symbol->text;
    r.name = quote_name(el, r.symbol);
    // A missing currency leaves the field at its initial value and logs nothing; yahoo_currency
    // sees only texts.
    if (const Value* currency = member(&el, "currency"); currency && currency->kind == Value::Kind::String)
      r.currency = yahoo_currency(currency->text);
    r.last = decimal_member(&el, "regularMarketPrice");
    r.change_pct = decimal_member(&el, "regularMarketChangePercent");
    // The key is a copy of its own because r, symbol included, is moved into the map by the same
    // call.
    std::string key = r.symbol;
    by_symbol.insert_or_assign(std::move(key), std::move(r));
  }
  for (const std::string& symbol : requested) {
    auto it = by_symbol.find(symbol);
    if (it == by_symbol.end()) continue;
    out.push_back(std::move(it->second));
    // The record has just been moved out, so its entry must go. For requested A, B, A the second A
    // then finds nothing and is skipped, where it would otherwise add an emptied record.
    by_symbol.erase(it);
  }
  return out;
}

}  // namespace vek::data::yahoo_overview
