#pragma once
// The dividends a drawer's holding received: each with the amount per share held that day,
// the rows the section lists, its per-share heading and its summary texts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/state/position_detail.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "core/decimal.h"

namespace vek::app::security {

struct DividendEntry {
  core::Date date{};
  // None while the account held no share that day (the ledger knows none the amount was
  // paid on), or past the decimal range: unknown, never 0.
  std::optional<core::Decimal> per_share;
  core::Decimal amount;  // received, never negative
  friend bool operator==(const DividendEntry&, const DividendEntry&) = default;
};

struct DividendHistory {
  std::optional<std::vector<DividendEntry>> entries;  // oldest first; none without a holding
  uint32_t history_size = 12;                         // rows the section lists at most
  core::Currency currency = core::Currency::USD;
  friend bool operator==(const DividendHistory&, const DividendHistory&) = default;
};

// Every account's transactions in trade-date order; on one day buys, sells and splits come
// before that day's dividends. Each account's shares run up with buys and shares moved in,
// down with sells and shares moved out (never below zero) and multiply by its split's
// positive ratio; each dividend is divided by the shares its own account held.
DividendHistory dividend_history(const std::optional<state::PositionDetail>& holding, uint32_t history_size);
// The same with the row count read from the configuration files on each call.
DividendHistory compute_dividends(const std::optional<state::PositionDetail>& holding);

// The newest `limit` entries, newest first.
std::vector<DividendEntry> newest_dividends(const std::vector<DividendEntry>& entries, uint32_t limit);
// The sum of every amount received; none past the decimal range.
std::optional<core::Decimal> dividends_total(const std::vector<DividendEntry>& entries);
// "$/sh", "CHF/sh", "/sh" for pence.
std::string per_share_heading(core::Currency currency);
// An amount per share, written as a price is: below one unit with four places, so a few
// cents over many shares (€0.0031) does not read €0.00; "—" when it is not known.
std::string per_share_amount_text(const std::optional<core::Decimal>& per_share, core::Currency currency);
// "1 payment", "{} payments".
std::string payments_text(size_t count);

inline constexpr std::string_view kNoDividendsReceived = "No dividends received yet";

}  // namespace vek::app::security
