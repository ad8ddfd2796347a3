#pragma once
// Which column of a statement table holds what: the thirteen fields the CSV readers know,
// found by the user's column map first (when the review set it or it is not the default) and
// then by header synonyms; the broker layouts recognised from a header row; the header as the review
// shows it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/import.h"
#include "core/records.h"

namespace vek::data::import_csv {

enum class CsvField : uint8_t {
  Date,
  SettleDate,
  Action,
  Symbol,
  Description,
  Quantity,
  Price,
  Amount,
  Fees,
  Account,
  Currency,
  CostBasis,
  Value,
};
inline constexpr size_t kCsvFieldCount = 13;

// The key a header records for the field ("date", "settledate", …, "value").
std::string_view field_key(CsvField field);

// The column of each field, none when the header has no column for it. No column serves
// two fields.
struct ColumnAssignment {
  std::array<std::optional<size_t>, kCsvFieldCount> columns{};

  std::optional<size_t> operator[](CsvField field) const { return columns[static_cast<size_t>(field)]; }
  bool has(CsvField field) const { return (*this)[field].has_value(); }
  friend bool operator==(const ColumnAssignment&, const ColumnAssignment&) = default;
};

namespace layout {

ColumnAssignment assign_columns(std::span<const std::string> header, const core::CsvColumnMap& map);
// "fidelity", "schwab", "etrade", "merrill" or "vanguard"; none for any other header.
std::optional<std::string_view> detect_preset(std::span<const std::string> header);
// The header cells as given, and the field key of each column.
core::StatementHeader describe_header(const ColumnAssignment& assignment,
                                      std::span<const std::string> header);

}  // namespace layout

// The trimmed cell under the field's column; "" without a column or past the record's end.
std::string_view field_cell(std::span<const std::string> record, const ColumnAssignment& assignment,
                            CsvField field);

}  // namespace vek::data::import_csv
