/*
 * Writes money as a compact JSON object and reads it back. Reading from text first tries to match
 * the writer's exact output in place, then falls back to the JSON parser and read_money. A change
 * to the member names or their order in write_money must be repeated in money_from_json, or the
 * quick path stops matching.
 */
#include "core/money_json.h"

#include <algorithm>

namespace vek::core {

namespace {
// read_money asks for these by position: 0 is the amount, 1 the currency.
constexpr std::string_view kMoneyJsonFields[] = {"amount", "currency"};
}  // namespace

json::JResult<Currency> read_currency(const json::Value& v) {
  VEK_TRY(const size_t i, json::read_variant(v, currency_codes()));
  // The index becomes the enumerator, so currency_codes() must keep the enum's order.
  return Currency(static_cast<Currency>(i));
}

void write_money(json::Writer& w, const Money& m) {
  w.begin_object().key("amount").decimal(m.amount).key("currency").string(code(m.currency)).end_object();
}

std::string money_to_json(const Money& m) {
  json::Writer w;
  write_money(w, m);
  return w.take();
}

json::JResult<Money> read_money(const json::Value& v) {
  VEK_TRY(const json::Fields f, json::Fields::bind(v, "Money", kMoneyJsonFields));
  VEK_TRY(Decimal amount, f.required(0, json::read_decimal));
  VEK_TRY(Currency currency, f.required(1, read_currency));
  return Money{std::move(amount), currency};
}

json::JResult<Money> money_from_json(std::string_view text) {
  // The form money_to_json writes is read without building a document; anything else,
  // and every failure, takes the parser for its full rules and its error text.
  constexpr std::string_view kHead = "{\"amount\":\"", kMiddle = "\",\"currency\":\"", kTail = "\"}";
  if (text.starts_with(kHead) && text.ends_with(kTail)) {
    const std::string_view body = text.substr(kHead.size(), text.size() - kHead.size() - kTail.size());
    const size_t cut = body.find('"');
    // A backslash starts an escape, which this path does not decode, so such text goes to the
    // parser.
    if (cut != std::string_view::npos && body.substr(cut, kMiddle.size()) == kMiddle &&
        body.find('\\') == std::string_view::npos) {
      // For 12.50 in GBP the cut is 5, leaving "12.50" before the middle and "GBP" after it.
      const std::string_view amount = body.substr(0, cut), currency = body.substr(cut + kMiddle.size());
      const auto codes = currency_codes();
      const auto found = std::find(codes.begin(), codes.end(), currency);
      if (found != codes.end() && currency.find('"') == std::string_view::npos)
        if (auto d = Decimal::parse_stored(amount))
          return Money{std::move(*d), static_cast<Currency>(found - codes.begin())};
    }
  }
  VEK_TRY(const json::Value v, json::parse(text));
  return read_money(v);
}

}  // namespace vek::core
