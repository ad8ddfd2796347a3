#pragma once
// The demo portfolio: one fictional investor's accounts, positions, watch list, cash flows,
// fees, dividend rates and tags from 2021 to 2026, compiled in as constant records. Every
// amount is a decimal literal whose places are part of the value (44.50 has two, 62.5 one,
// 60000 none) and carry into what is computed from it. All of it is in US dollars.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"
#include "core/records.h"

namespace vek::data::demo {

// The date is a constant the program spells; an impossible one stops it ("valid demo date").
core::Date demo_date(int year, unsigned month, unsigned day);
// Midnight of the date, without a time zone.
core::Instant demo_instant(core::Date date);

struct DemoAccount {
  std::string_view id;
  std::string_view institution;
  core::AccountType::Kind account_type;
  std::string_view nickname;
  std::string_view display_name;
  std::string_view color;  // a TagColor key
  core::Decimal cash_balance;
};

struct DemoLot {
  core::Decimal quantity;
  core::Decimal price;  // per share
  core::Date date;
};

struct DemoPosition {
  std::string_view ticker;
  std::string_view name;
  core::Decimal price;  // the current price: the demo quote and the market value
  std::span<const DemoLot> buys;
  std::span<const DemoLot> sells;  // possibly empty
  size_t account = 0;              // index into accounts()
  bool is_etf = false;
};

// Researched, not owned.
struct DemoWatch {
  std::string_view ticker;
  std::string_view name;
  core::Decimal price;
  bool is_etf = false;
};

// A deposit, contribution or rollover; also the shape of a fee.
struct DemoCashFlow {
  core::Decimal amount;
  std::string_view memo;
  size_t account = 0;
  core::Date date;
};
using DemoFee = DemoCashFlow;

// The dividend per share of each quarterly payment.
struct DemoDividend {
  std::string_view ticker;
  core::Decimal per_share;
};

struct DemoTag {
  std::optional<uint32_t> sort_order;
  std::string_view name;
  std::string_view description;
  std::span<const std::string_view> members;  // tickers
  bool pinned = false;
  core::TagColor color;
};

inline constexpr std::string_view kSource = "demo";
inline constexpr std::string_view kCashSecurityId = "demo-cash-USD";

// The tables, each in its fixed order.
std::span<const DemoAccount> accounts();         // 3
std::span<const DemoPosition> positions();       // 25; NVDA twice, VZ and SMCI sold out
std::span<const DemoWatch> watchlist();          // 7
std::span<const DemoCashFlow> contributions();   // 18
std::span<const DemoFee> fees();                 // 6
std::span<const DemoDividend> dividend_rates();  // 17
std::span<const DemoTag> tags();                 // 7

// The security id of a ticker: ASCII letters upper-cased, every other byte kept.
std::string security_id_of(std::string_view ticker);

}  // namespace vek::data::demo
