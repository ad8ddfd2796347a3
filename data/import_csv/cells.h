#pragma once
// Reading single statement cells: cleaning, placeholders, currency codes, header keys,
// symbols and broker-formatted numbers. Nothing here fails loudly: a cell that cannot be
// read gives no value, and the reader decides what that means for its row.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/currency.h"
#include "core/decimal.h"

namespace vek::data::import_csv {

// White space trimmed, then every leading and trailing double quote, then white space again.
std::string_view clean_cell(std::string_view cell);
// One of the texts that stand for "no value", compared as written ("N/A" is one, "Null" is not).
bool is_placeholder(std::string_view cleaned);
// Whether the text holds any Unicode white space.
bool has_white_space(std::string_view text);
// The text up to its first white space (the text itself has no leading white space).
std::string_view first_word(std::string_view text);

std::optional<core::Currency> parse_currency(std::string_view cell);

// The comparable key of a header cell: lower-case ASCII letters, digits, "&" and "/",
// words joined by single spaces ("Acct. No." gives "acct no", "Amount ($)" gives "amount").
std::string normalize_header(std::string_view cell);
std::vector<std::string> normalize_headers(std::span<const std::string> record);
// The cell under the first column whose key is `wanted`; "" when there is none.
std::string_view cell_by_header(std::span<const std::string> keys, std::span<const std::string> cells,
                                std::string_view wanted);
// Gives a field its column when the field has none yet: the first untaken column whose
// key equals the synonym's key, which is then taken (so a column serves one field).
void assign_column(std::span<const std::string> keys, std::optional<size_t>& slot, std::string_view synonym,
                   std::vector<bool>& taken);

// "AAPL (Apple Inc)" gives AAPL; a ticker with white space in it gives none.
std::optional<std::string> symbol_before_paren(std::string_view cell);
// The symbol column of holdings and activity tables, where some brokers add trailing "*".
std::optional<std::string> holding_symbol(std::string_view cell);
// Why holding_symbol refuses a cell that holds text ("a symbol is at most 24 characters;
// this one has 40"); none for a symbol and for an empty or placeholder cell.
std::optional<std::string> symbol_fault(std::string_view cell);
// A ticker a description names in parentheses; the last group that looks like one wins.
std::optional<std::string> ticker_in_parens(std::string_view description);

// A number as brokers write it: currency signs and a three-letter code before or after it,
// thousands separators, parentheses or a minus anywhere for negatives, a decimal comma.
// Percentages and placeholders give none; so does any other letter (an exponent, a hex
// prefix) and a number the decimal type cannot hold. The digits read as the window's amount
// fields read them: a space only between groups of three ("1 500" is 1500, "1 5" none).
std::optional<core::Decimal> parse_number(std::string_view cell);
// Why a cell that parse_number refuses does not read, in the words the window's amount
// fields use, as a clause to follow a warning: ": a space only groups three digits of the
// whole part (1 500 000)"; empty when it is no number at all.
std::string refusal_clause(std::string_view cell);
// What a refused row's amount cell leaves out of its account's cash, as a clause to follow
// the refusal: "; its amount -17.00 is not imported"; empty when the cell reads no number or
// zero, so moves no cash.
std::string amount_not_imported(std::string_view cell);

}  // namespace vek::data::import_csv
