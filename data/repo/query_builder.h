#pragma once
// A statement built piece by piece: fixed SQL text is appended, values are only ever
// bound ("?" placeholders in order), never spliced into the text.

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "data/sql.h"

namespace vek::data::repo {

class QueryBuilder {
 public:
  QueryBuilder() = default;
  explicit QueryBuilder(std::string_view start) : sql_(start) {}

  // Fixed SQL text: keywords, column names and expressions of the code itself.
  QueryBuilder& push(std::string_view fixed_sql) {
    sql_ += fixed_sql;
    return *this;
  }
  // One placeholder bound to the value.
  QueryBuilder& push_bind(sql::Value v) {
    sql_ += '?';
    params_.push_back(std::move(v));
    return *this;
  }
  // One placeholder per value, separated by `separator`.
  template <class Range, class ToValue>
  QueryBuilder& push_bind_list(const Range& values, ToValue to_value, std::string_view separator = ", ") {
    bool first = true;
    for (const auto& v : values) {
      if (!first) sql_ += separator;
      first = false;
      push_bind(to_value(v));
    }
    return *this;
  }

  const std::string& sql() const { return sql_; }
  const sql::Params& params() const { return params_; }

 private:
  std::string sql_;
  sql::Params params_;
};

}  // namespace vek::data::repo
