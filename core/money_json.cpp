#include "core/money_json.h"

namespace vek::core {

namespace {
constexpr std::string_view kMoneyJsonFields[] = {"amount", "currency"};
}  // namespace

json::JResult<Currency> read_currency(const json::Value& v) {
  VEK_TRY(const size_t i, json::read_variant(v, currency_codes()));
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
  VEK_TRY(const json::Value v, json::parse(text));
  return read_money(v);
}

}  // namespace vek::core
