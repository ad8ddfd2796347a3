#pragma once
// The brokerage service's terms in local ones: a currency for every code, a security
// type for every type code, a whole local account for every service account, and a
// security and transaction for every activity. Pure, but for the one warning an unknown
// currency code gets and today's date for an activity without a readable trade date.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"
#include "core/records.h"
#include "data/snaptrade/wire.h"

namespace vek::data::snaptrade::sync {

// No code: USD. A recognised code (trimmed, any case, "GBp" for pence): that currency.
// Anything else, the empty text included: USD, with a warning naming the code.
core::Currency map_currency(const std::optional<std::string>& code);

// `raw_type` trimmed, else the meta object's non-blank string "type", else none.
std::optional<std::string> account_type_text(const Account& account);

// The type text's first match of roth, 401, ira, rrsp (retirement kinds) or brokerage,
// individual, margin, cash, joint, taxable (Brokerage), case-blind; no text is Brokerage;
// any other text a custom type labelled with it, trimmed.
core::AccountType account_type_from_text(const std::optional<std::string>& text);

// The whole code, trimmed and case-blind: cs/ad/ps/common stock, et/etf/etn, mf/oef/cef/
// fund/mutual fund, bnd/bond/fixed income, cash, opt/option; anything else is Stock.
core::SecurityType security_type_from_code(const std::optional<std::string>& code);

// The name, else the institution, else "Account"; with " - ****" and the number's last
// four characters unless the name holds them already.
std::string display_label(const Account& account);

// The local record of a linked account: source "snaptrade", tracked by its ledger,
// created at `now`, holding the given cash.
core::Account map_account(const Account& account, const core::Decimal& cash, core::Currency currency,
                          core::Instant now);

// "FX" in upper case with neither an ASCII letter nor digit on either side.
bool has_fx_token(std::string_view text);

// A currency word (CURRENCY, FOREIGN, FOREX, the FX token) and a conversion word
// (CONVERSION, CONVERT, EXCHANGE), compared as written: callers pass upper-cased text.
bool is_fx_conversion(std::string_view text);

// The one cash security of a currency, shared by every account: snaptrade-cash-USD,
// named "Cash (USD)".
core::Security cash_security(core::Currency currency);

// Runs of Unicode white space become single spaces, ends dropped; none when nothing is
// left.
std::optional<std::string> collapse_whitespace(std::string_view text);

// An activity as the account's security and transaction; none when it has no type. Only
// the amount changes sign (cash leaving the account is positive here). `today` stands in
// for a missing or unreadable trade date.
std::optional<std::pair<core::Security, core::Transaction>> map_activity(const Activity& activity,
                                                                         const std::string& account_id,
                                                                         core::Date today);
// As above, with today's UTC date.
std::optional<std::pair<core::Security, core::Transaction>> map_activity(const Activity& activity,
                                                                         const std::string& account_id);

}  // namespace vek::data::snaptrade::sync
