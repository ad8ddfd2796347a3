#pragma once
// Figures that stand in one table column: the column's precision is chosen once, from every
// value it holds, so "1.30%" beside "1.35%" and "2.50" beside "2.13". A lone percent keeps
// money_fmt's own rule (trailing zeros dropped); multiples and plain numbers have one number
// of places everywhere.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/currency.h"
#include "core/decimal.h"

namespace vek::core::money_fmt {

// The places a column of multiples takes: one, as every multiple reads ("12.0×" beside
// "32.1×", and beside the same figure on a card).
uint32_t multiple_places(std::span<const std::optional<Decimal>> multiples);
// As `multiple_text`, at exactly `places` (half to even); "n/m" for zero and below.
std::string multiple_text(const Decimal& multiple, uint32_t places);

// The places a column of percents takes: the most any value needs, up to two.
uint32_t pct_places(std::span<const std::optional<Decimal>> fractions);
// As `pct_2dp` and `signed_pct_2dp`, at exactly `places` (0.013 at two gives 1.30%).
std::string pct_text(const Decimal& fraction, uint32_t places);
std::string signed_pct_text(const Decimal& fraction, uint32_t places);

// The places a column of plain numbers (EPS and its range) takes: two, as every plain number
// reads, so a column of whole values ("4.00", "12.00") keeps them beside its neighbours.
uint32_t plain_places(std::span<const std::optional<Decimal>> values);
// As `plain_2dp`, at exactly `places` (2.5 at two gives 2.50); a value that reads zero is
// unsigned.
std::string plain_text(const Decimal& value, uint32_t places);
// An amount per share in such a column (an EPS, its estimates' range): the plain number at
// `places` after the amount's prefix (amount_prefix), as the key statistics name the EPS's currency, and
// grouped as money is: "$2.30" beside "$0.99", "-€1.25", "¥1,234.50", "15.97p"; a value that
// reads zero is unsigned.
std::string per_share_text(const Decimal& value, Currency currency, uint32_t places);

}  // namespace vek::core::money_fmt
