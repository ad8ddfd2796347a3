/*
 * Turns stored text and row columns back into core values, and formats timestamps and quoted text
 * for the repositories. The row decoders read columns one at a time and return at the first
 * failure: column errors go through decode_error, while malformed decimals, instants and dates go
 * through malformed, which quotes the offending text. Currency parsing instead falls back to a
 * default and shares a process-wide set of the codes already reported.
 */
#include "data/repo/values.h"

#include <cstdio>
#include <mutex>
#include <set>

#include "data/repo/log_target.h"
#include "log/log.h"

namespace vek::data::repo {

core::CoreError db_error(const sql::Error& e) { return core::CoreError::invalid_input(e.message); }

core::CoreError decode_error(std::string message) { return core::CoreError::invalid_input(std::move(message)); }

core::CoreError decode_error(const sql::Error& e) { return core::CoreError::invalid_input(e.message); }

std::string now_rfc3339() { return core::format_rfc3339_offset(core::now_utc()); }

std::string timestamp_text(core::Instant t) { return core::format_rfc3339_offset(t); }

std::string quote_text(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    // The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative, test
    // below 0x20 and be escaped.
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

namespace values_detail {
// Quoting through quote_text keeps a stored line break or control byte from splitting the message.
core::CoreError malformed(std::string_view what, std::string_view text, const std::string& reason) {
  return core::CoreError::invalid_input("malformed " + std::string(what) + " value " + quote_text(text) + ": " +
                                        reason);
}
}  // namespace values_detail

RepoResult<core::Decimal> parse_decimal(std::string_view text) {
  auto d = core::Decimal::parse(text);
  if (!d) return Err(values_detail::malformed("decimal", text, d.error()));
  return *d;
}

RepoResult<core::Instant> parse_instant(std::string_view text) {
  auto t = core::parse_rfc3339(text);
  if (!t) return Err(values_detail::malformed("datetime", text, t.error()));
  return *t;
}

RepoResult<core::Date> parse_date(std::string_view text) {
  auto d = core::parse_date(text);
  if (!d) return Err(values_detail::malformed("date", text, d.error()));
  return *d;
}

// A recognized code returns before the mutex is touched, so only unknown codes pay for the lock.
core::Currency parse_stored_currency(std::string_view text) {
  if (auto c = core::parse_currency(text)) return *c;
  static std::mutex mu;
  static std::set<std::string, std::less<>> reported;
  bool first;
  {
    // The lock covers the insert and is released before the warning is logged, so a slow log does
    // not hold up other threads. The second member of emplace's result is true just for the first
    // insertion of a text.
    std::lock_guard lock(mu);
    first = reported.emplace(text).second;
  }
  if (first)
    log::warn(kLogTarget, "unrecognized stored currency code; treating as USD", {{"code", std::string(text)}});
  return core::Currency::USD;
}

core::SecurityType parse_security_type(std::string_view text) { return core::security_type_from_key(text); }

core::AccountType parse_account_type(std::string_view text) { return core::AccountType::from_key(text); }

// NULL is accepted for color, description and sort_order, which are read as optionals.
RepoResult<core::Tag> tag_from_row(const sql::Row& row) {
  core::Tag tag;
  auto id = row.get<std::string>("id");
  if (!id) return Err(decode_error(id.error()));
  tag.id = core::TagId(std::move(*id));
  auto name = row.get<std::string>("name");
  if (!name) return Err(decode_error(name.error()));
  tag.name = std::move(*name);
  auto color = row.get<std::optional<std::string>>("color");
  if (!color) return Err(decode_error(color.error()));
  if (*color) tag.color = core::TagColor::parse(**color);
  auto description = row.get<std::optional<std::string>>("description");
  if (!description) return Err(decode_error(description.error()));
  tag.description = std::move(*description);
  auto pinned = row.get<int64_t>("pinned");
  if (!pinned) return Err(decode_error(pinned.error()));
  tag.pinned = *pinned != 0;
  auto order = row.get<std::optional<int64_t>>("sort_order");
  if (!order) return Err(decode_error(order.error()));
  // An out-of-range order is dropped rather than failing the row: -1 or 4294967296 leaves the
  // tag's default, as NULL does. Without the upper bound the cast would wrap 4294967296 to 0.
  if (*order && **order >= 0 && **order <= 4294967295LL) tag.sort_order = static_cast<uint32_t>(**order);
  auto created = row.get<std::string>("created_at");
  if (!created) return Err(decode_error(created.error()));
  auto at = parse_instant(*created);
  // parse_instant already returns a CoreError, so it is moved on without decode_error.
  if (!at) return Err(std::move(at).error());
  tag.created_at = *at;
  return tag;
}

RepoResult<std::vector<core::Tag>> collect_tags(const std::vector<sql::Row>& rows) {
  std::vector<core::Tag> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    auto tag = tag_from_row(row);
    if (!tag) return Err(std::move(tag).error());
    out.push_back(std::move(*tag));
  }
  return out;
}

RepoResult<std::vector<core::LotDisposal>> lot_disposals_from_rows(const std::vector<sql::Row>& rows) {
  std::vector<core::LotDisposal> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    auto sell = row.get<std::string>("sell_txn_id");
    if (!sell) return Err(decode_error(sell.error()));
    auto lot = row.get<std::string>("lot_txn_id");
    if (!lot) return Err(decode_error(lot.error()));
    auto qty_text = row.get<std::string>("quantity");
    if (!qty_text) return Err(decode_error(qty_text.error()));
    // The quantity is stored as text, so a malformed one fails the whole list, including disposals
    // already decoded.
    auto qty = parse_decimal(*qty_text);
    if (!qty) return Err(std::move(qty).error());
    out.push_back(core::LotDisposal{core::TransactionId(std::move(*sell)), core::LotId(std::move(*lot)), *qty});
  }
  return out;
}

}  // namespace vek::data::repo

namespace vek::data::snaptrade_flow {

// The date is passed on as stored text and is not checked here for being a valid date.
vek::Result<std::vector<LatestTradeDate>, core::CoreError> latest_trade_date_rows(const std::vector<sql::Row>& rows) {
  std::vector<LatestTradeDate> out;
  for (const auto& row : rows) {
    auto latest = row.get<std::optional<std::string>>("latest");
    if (!latest) return Err(repo::decode_error(latest.error()));
    // MAX over a group whose trade dates are all NULL yields NULL, and such an account is left
    // out. The test comes before account_id is read, so a skipped row cannot fail on that column.
    if (!*latest) continue;
    auto account = row.get<std::string>("account_id");
    if (!account) return Err(repo::decode_error(account.error()));
    out.push_back({std::move(*account), std::move(**latest)});
  }
  return out;
}

}  // namespace vek::data::snaptrade_flow
