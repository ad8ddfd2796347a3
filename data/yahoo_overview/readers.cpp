/*
 * Reads single values out of a parsed answer and turns what does not fit into an absent value. The
 * member functions look up a key and pass what they find to the matching value function; since
 * each step accepts null, calls can be nested without checks between them. Numbers are looked up
 * through raw_member, which unwraps the "raw" form, while texts and dates are looked up through
 * member.
 */
#include "data/yahoo_overview/readers.h"

#include <chrono>
#include <limits>

#include "log/log.h"

namespace vek::data::yahoo_overview {

using core::json::Value;

namespace {
namespace readers_detail {

constexpr std::string_view kLogTarget = "vek_data::yahoo_overview";

constexpr int64_t kSecondsPerDay = 86400;

// The calendar type holds years -32767 to 32767.
constexpr int64_t kFirstDay =
    std::chrono::sys_days(std::chrono::year(-32767) / std::chrono::January / 1).time_since_epoch().count();
constexpr int64_t kLastDay =
    std::chrono::sys_days(std::chrono::year(32767) / std::chrono::December / 31).time_since_epoch().count();

// Division in C++ rounds toward zero, which would put a moment before 1970 on the wrong day. For
// -1 second, -1 / 86400 is 0 with remainder -1; the signs differ, so the result drops to -1, which
// is 1969-12-31.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace readers_detail
}  // namespace

const Value* member(const Value* object, std::string_view key) {
  if (!object || object->kind != Value::Kind::Object) return nullptr;
  const Value* found = nullptr;
  for (const auto& m : object->members) {
    // The loop does not stop at a match, so that a later duplicate replaces an earlier one.
    if (m.key == key) found = &m.value;
  }
  return found;
}

const Value* raw_member(const Value* object, std::string_view key) {
  const Value* v = member(object, key);
  if (const Value* raw = member(v, "raw")) return raw;
  // An object without "raw", such as {}, is returned as it stands; the number readers then find
  // the wrong kind and give none.
  return v;
}

std::optional<core::Decimal> decimal_value(const Value* v) {
  if (!v) return std::nullopt;
  switch (v->kind) {
    case Value::Kind::Int: return core::Decimal::from_double_shortest(static_cast<double>(v->int_value));
    case Value::Kind::UInt: return core::Decimal::from_double_shortest(static_cast<double>(v->uint_value));
    case Value::Kind::Float: return core::Decimal::from_double_shortest(v->float_value);
    default: return std::nullopt;
  }
}

std::optional<uint64_t> count_value(const Value* v) {
  if (!v) return std::nullopt;
  if (v->kind == Value::Kind::UInt) return v->uint_value;
  // The sign is checked before the cast, as -1 would otherwise become a huge count.
  if (v->kind == Value::Kind::Int && v->int_value >= 0) return static_cast<uint64_t>(v->int_value);
  return std::nullopt;
}

std::optional<int64_t> integer_value(const Value* v) {
  if (!v) return std::nullopt;
  if (v->kind == Value::Kind::Int) return v->int_value;
  // Compared while still unsigned, so a value above the signed maximum is refused before the cast
  // could change it.
  if (v->kind == Value::Kind::UInt &&
      v->uint_value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return static_cast<int64_t>(v->uint_value);
  return std::nullopt;
}

std::optional<std::string> text_value(const Value* v) {
  if (!v || v->kind != Value::Kind::String || v->text.empty()) return std::nullopt;
  return v->text;
}

std::optional<core::Date> epoch_date(const Value* v) {
  using namespace readers_detail;  // NOLINT: function scope
  auto seconds = integer_value(v);
  if (!seconds) return std::nullopt;
  // 1700000000 seconds gives day 19675, which is 2023-11-14; the time of day is dropped.
  const int64_t day = floor_div(*seconds, kSecondsPerDay);
  // Seconds span far more days than the calendar type has years for, so the range is checked
  // before the date is built.
  if (day < kFirstDay || day > kLastDay) return std::nullopt;
  return core::Date(std::chrono::sys_days(std::chrono::days(day)));
}

std::optional<core::Decimal> decimal_member(const Value* object, std::string_view key) {
  return decimal_value(raw_member(object, key));
}

std::optional<uint64_t> count_member(const Value* object, std::string_view key) {
  return count_value(raw_member(object, key));
}

std::optional<std::string> text_member(const Value* object, std::string_view key) {
  // Uses member, not raw_member: a text wrapped in an object reads as absent.
  return text_value(member(object, key));
}

std::optional<core::Date> date_member(const Value* object, std::string_view key) {
  const Value* v = member(object, key);
  if (!v) return std::nullopt;
  if (v->kind == Value::Kind::String) {
    auto date = core::parse_date(v->text);
    if (!date) return std::nullopt;
    return *date;
  }
  // Only integer seconds count here; a date text inside "raw" gives none.
  if (v->kind == Value::Kind::Object) return epoch_date(member(v, "raw"));
  return std::nullopt;
}

bool is_object(const Value* v) { return v && v->kind == Value::Kind::Object; }
bool is_array(const Value* v) { return v && v->kind == Value::Kind::Array; }

core::Currency yahoo_currency(std::string_view code) {
  using namespace readers_detail;  // NOLINT: function scope
  if (auto c = core::parse_currency(code)) return *c;
  log::warn(kLogTarget, "unrecognized yahoo currency code; treating as USD", {{"code", std::string(code)}});
  return core::Currency::USD;
}

}  // namespace vek::data::yahoo_overview
