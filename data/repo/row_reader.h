#pragma once
// Reading one result row column by column with the shared decoders. The first failure
// is kept and every later read is skipped, so a decoder reads in its fixed order and
// reports the first column or value that does not decode:
//
//   RowReader r(row);
//   core::Tag tag;
//   tag.name = r.text("name");
//   tag.created_at = r.instant("created_at");
//   return std::move(r).finish(std::move(tag));

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/money.h"
#include "data/repo/pooled_statement.h"
#include "data/repo/repository.h"
#include "data/sql.h"
#include "data/stored/money_text.h"
#include "data/stored/values.h"

namespace vek::data::repo {

class RowReader {
 public:
  explicit RowReader(const sql::Row& row) : row_(row) {}
  // Column failures then read "undecodable {table}.{column}: {reason}".
  RowReader(const sql::Row& row, std::string_view table) : row_(row), table_(table) {}

  bool ok() const { return !error_; }
  // Nothing, or the first failure.
  RepoResult<vek::Unit> status() const {
    if (error_) return Err(*error_);
    return vek::Unit{};
  }
  // The value when every read succeeded, else the first failure.
  template <class T>
  RepoResult<T> finish(T value) && {
    if (error_) return Err(std::move(*error_));
    return value;
  }

  std::string text(std::string_view column) { return get<std::string>(column); }
  std::optional<std::string> optional_text(std::string_view column) {
    return get<std::optional<std::string>>(column);
  }
  int64_t integer(std::string_view column) { return get<int64_t>(column); }
  std::optional<int64_t> optional_integer(std::string_view column) {
    return get<std::optional<int64_t>>(column);
  }

  // Parsing of a text already read (the column readers above, or any stored text).
  core::Decimal decimal_of(std::string_view stored) {
    return keep(stored::parse_decimal(stored), core::Decimal());
  }
  core::Instant instant_of(std::string_view stored) {
    return keep(stored::parse_instant(stored), core::Instant{});
  }
  core::Date date_of(std::string_view stored) { return keep(stored::parse_date(stored), core::Date{}); }
  core::Money money_of(std::string_view stored) { return keep(stored::parse_money(stored), core::Money{}); }

  core::Decimal decimal(std::string_view column) {
    std::string t = text(column);
    return ok() ? decimal_of(t) : core::Decimal();
  }
  std::optional<core::Decimal> optional_decimal(std::string_view column) {
    auto t = optional_text(column);
    if (!ok() || !t) return std::nullopt;
    core::Decimal d = decimal_of(*t);
    return ok() ? std::optional(d) : std::nullopt;
  }
  core::Instant instant(std::string_view column) {
    std::string t = text(column);
    return ok() ? instant_of(t) : core::Instant{};
  }
  core::Date date(std::string_view column) {
    std::string t = text(column);
    return ok() ? date_of(t) : core::Date{};
  }
  core::Money money(std::string_view column) {
    std::string t = text(column);
    return ok() ? money_of(t) : core::Money{};
  }
  std::optional<core::Money> optional_money(std::string_view column) {
    auto t = optional_text(column);
    if (!ok() || !t) return std::nullopt;
    core::Money m = money_of(*t);
    return ok() ? std::optional(m) : std::nullopt;
  }

  // Records a failure of the caller's own (the first one wins).
  void fail(stored::Error e) {
    if (!error_) error_ = std::move(e);
  }

 private:
  template <class T>
  T get(std::string_view column) {
    if (error_) return T{};
    auto v = row_.get<T>(column);
    if (!v) {
      if (table_.empty())
        fail(stored::Error(v.error()));
      else
        fail(stored::Error(sql::Error{v.error().code, "undecodable " + std::string(table_) + "." +
                                                          std::string(column) + ": " + v.error().message}));
      return T{};
    }
    return std::move(*v);
  }
  template <class T>
  T keep(RepoResult<T> r, T fallback) {
    if (error_) return fallback;
    if (!r) return fail(std::move(r).error()), fallback;
    return std::move(*r);
  }

  const sql::Row& row_;
  std::string_view table_;
  std::optional<stored::Error> error_;
};

// Decodes every row in order; the first row that fails fails the whole list.
template <class Decode>
auto decode_rows(const std::vector<sql::Row>& rows, Decode decode)
    -> RepoResult<std::vector<typename std::invoke_result_t<Decode, const sql::Row&>::value_type>> {
  std::vector<typename std::invoke_result_t<Decode, const sql::Row&>::value_type> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    VEK_TRY(auto v, decode(row));
    out.push_back(std::move(v));
  }
  return out;
}

}  // namespace vek::data::repo
