#pragma once
// Field values of an OFX document: dates, decimals, the currency of a transaction or
// position, and its symbol through the file's security list. None of them fails: what
// cannot be read becomes no value or the fallback, with a log warning where the file says
// something we do not understand.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/records.h"

namespace vek::data::import_ofx {

// One security description of the file (SECINFO).
struct SecInfo {
  std::string unique_id;
  std::string ticker;  // the unique id when the file gives no TICKER
  std::optional<std::string> name;
  std::optional<core::SecurityType> kind{};  // from the aggregate the description sits in
  // An option's shares a contract holds (its OPTINFO's SHPERCTRCT), when the file says.
  std::optional<core::Decimal> shares_per_contract{};
};
using SecInfoMap = std::map<std::string, SecInfo, std::less<>>;

// Every symbol resolved so far: true when it came from a security's ticker, false when it
// is a bare unique identifier. The first registration of a symbol wins.
using SymbolRegister = std::map<std::string, bool, std::less<>>;

// "YYYYMMDD" (midnight) or "YYYYMMDDHHMMSS" with anything after it ignored, cut at the
// time-zone bracket first; the zone is never applied. None for fewer than eight bytes, an
// impossible date or time (hour 24 included), a year outside the clock's (1678 to 2261),
// or a cut inside a character.
std::optional<core::LocalDateTime> parse_ofx_date(std::string_view value);

// A plain decimal (sign, digits, one point); none with a logged warning otherwise, so an
// unreadable amount never passes for zero.
std::optional<core::Decimal> parse_decimal(std::string_view value);

// The currency of a transaction or position block's amounts: CURSYM of its CURRENCY
// aggregate, else a bare CURRENCY leaf, else the fallback. ORIGCURRENCY names the currency
// the amounts were converted from: they are in the statement's, the fallback.
core::Currency resolve_currency(std::string_view block, core::Currency fallback);

// The block's symbol: the ticker of the security its UNIQUEID names (normalised), else the
// upper-cased UNIQUEID; "" when the block has none. The result is registered.
std::string resolve_symbol(std::string_view block, const SecInfoMap& securities, SymbolRegister& symbols);

}  // namespace vek::data::import_ofx
