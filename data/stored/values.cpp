/*
 * Decodes stored texts into core values, and formats instants and quoted texts. The decimal,
 * instant and date decoders wrap core's failure through one helper, so their messages have the
 * same shape. The currency decoder falls back instead, and shares a process-wide set of the texts
 * it has already reported.
 */
#include "data/stored/values.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "log/log.h"

namespace vek::data::stored {

namespace {

constexpr std::string_view kLogTarget = "vek_data::repo";

Error malformed(std::string_view what, std::string_view text, const std::string& reason) {
  return Error::decode("malformed " + std::string(what) + " value " + quote_text(text) + ": " + reason);
}

}  // namespace

std::string now_rfc3339() { return core::format_rfc3339_offset(core::now_utc()); }

std::string timestamp_text(core::Instant t) { return core::format_rfc3339_offset(t); }

std::string quote_text(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // Where char is signed, the bytes of a UTF-8 sequence are negative and would pass the < 0x20
    // test below; unsigned, they are copied unchanged.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
  return out;
}

Result<core::Decimal> parse_decimal(std::string_view text) {
  auto d = core::Decimal::parse(text);
  if (!d) return Err(malformed("decimal", text, d.error().message));
  return *d;
}

Result<core::Instant> parse_instant(std::string_view text) {
  // The stored form is tried first; when both parsers refuse the text, the reason reported is the
  // second one's.
  if (auto stored = core::parse_stored_timestamp(text)) return *stored;
  auto t = core::parse_rfc3339(text);
  if (!t) return Err(malformed("datetime", text, t.error().message));
  return *t;
}

Result<core::Date> parse_date(std::string_view text) {
  auto d = core::parse_date(text);
  if (!d) return Err(malformed("date", text, d.error().message));
  return *d;
}

core::Currency parse_stored_currency(std::string_view text) {
  if (auto c = core::parse_currency(text)) return *c;
  static std::mutex mu;
  static std::set<std::string, std::less<>> reported;
  bool first;
  {
    std::lock_guard lock(mu);
    // emplace reports true only for the thread that adds the text, so threads meeting the same
    // code at once log it once. The lock ends before the logging, which then holds up no other
    // decoder.
    first = reported.emplace(text).second;
  }
  if (first)
    log::warn(kLogTarget, "unrecognized stored currency code; treating as USD",
              {{"code", std::string(text)}});
  return core::Currency::USD;
}

core::SecurityType parse_security_type(std::string_view text) { return core::security_type_from_key(text); }

core::AccountType parse_account_type(std::string_view text) { return core::AccountType::from_key(text); }

}  // namespace vek::data::stored
