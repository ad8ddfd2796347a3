/*
 * Builds the demo portfolio once, on first use, from literals written in the code, and hands out
 * read-only views of it. The first accessor called runs build(), which turns the decimal texts and
 * calendar numbers into records; later calls return spans over the same stored tables. Records
 * refer to each other loosely: positions, contributions and fees name an account by its index,
 * while tags and dividend rates name a security by its ticker. The row order in build() is
 * therefore part of the data. An impossible date ends the process during that first call.
 */
#include "data/demo/dataset.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <initializer_list>
#include <vector>

#include "core/unicode.h"

namespace vek::data::demo {

namespace dataset_detail {
namespace {

using core::dec;

// A constant of the program's own data that does not hold is a defect, not a condition.
[[noreturn]] void defect(const char* invariant) {
  // The message goes out before abort(), which runs no destructors or exit handlers, so this line
  // is the one trace of which invariant broke.
  std::fprintf(stderr, "demo dataset: %s\n", invariant);
  std::abort();
}

// One lot as typed in build(): {"90", "145", 2021, 3, 15} is 90 shares at 145 each, bought or sold
// on 15 March 2021. Quantity and price have the same type, so swapping them still compiles. Both
// stay text until dec() reads them, which keeps the written decimal places.
struct LotText {
  std::string_view quantity;
  std::string_view price;
  int year;
  unsigned month;
  unsigned day;
};

// The tag member arrays have static storage, so the spans that the tags keep to them never dangle.
// Members are matched by ticker text alone: each one here is spelled exactly as in a position or a
// watch list row, and a new one should be too.
constexpr std::string_view kKorvane[] = {"AAPL", "BAC", "AXP", "KO", "CVX", "OXY", "KHC", "MCO"};
constexpr std::string_view kAi[] = {"NVDA",  "MU",   "MSFT", "AMD", "AVGO",
                                    "GOOGL", "PLTR", "META", "ARM", "TSM"};
constexpr std::string_view kSemis[] = {"NVDA", "MU", "AMD", "AVGO", "TSM", "ASML", "ARM", "LRCX", "SMH"};
constexpr std::string_view kDividends[] = {"KO", "CVX", "AXP", "SCHD", "JNJ", "PG", "BAC", "MSFT"};
constexpr std::string_view kEnergy[] = {"CVX", "OXY"};
constexpr std::string_view kCoreIndex[] = {"VOO", "VTI", "VXUS", "SPY"};
constexpr std::string_view kWatching[] = {"TSLA", "META", "ARM", "ASML", "LRCX", "SMH"};

// The positions hold spans into this object's own lots. Moving a Tables carries the lot storage
// along and keeps those spans good; a copy would duplicate the lots while its positions still
// pointed at the source's.
struct Tables {
  std::vector<DemoAccount> accounts;
  std::deque<std::vector<DemoLot>> lots;  // a deque: the positions' spans stay valid as it grows
  std::vector<DemoPosition> positions;
  std::vector<DemoWatch> watchlist;
  std::vector<DemoCashFlow> contributions;
  std::vector<DemoFee> fees;
  std::vector<DemoDividend> dividends;
  std::vector<DemoTag> tags;

  // Copies the rows into owned storage, because the array behind an initializer_list ends with the
  // calling expression and a span over it would dangle. Empty input stores an empty vector and
  // gives an empty span. A stored vector must not change afterwards, as a position's span points
  // into its elements.
  std::span<const DemoLot> lots_of(std::initializer_list<LotText> rows) {
    std::vector<DemoLot> out;
    for (const LotText& r : rows)
      out.push_back({dec(r.quantity), dec(r.price), demo_date(r.year, r.month, r.day)});
    lots.push_back(std::move(out));
    return lots.back();
  }

  // Adds one holding of one account. The share count is not stored; it follows from buys minus
  // sells, so the sells of a row must not exceed its buys.
  void position(std::string_view ticker, std::string_view name, std::string_view price, size_t account,
                bool etf, std::initializer_list<LotText> buys, std::initializer_list<LotText> sells = {}) {
    const auto b = lots_of(buys);
    const auto s = lots_of(sells);
    positions.push_back({ticker, name, dec(price), b, s, account, etf});
  }

  // Serves contributions and fees alike, since both lists share one record type. Amounts are
  // entered without a sign; the list a row sits in tells whether the money came in or went out.
  void flow(std::vector<DemoCashFlow>& into, std::string_view amount, std::string_view memo, size_t account,
            int year, unsigned month, unsigned day) {
    into.push_back({dec(amount), memo, account, demo_date(year, month, day)});
  }
};

Tables build() {
  using K = core::AccountType::Kind;
  Tables t;
  // The position in this list is the account number used below: 0 brokerage, 1 Roth IRA, 2
  // traditional IRA. Inserting or reordering rows would silently move holdings and cash flows to
  // another account.
  t.accounts = {
      {"demo-schwab-individual", "Charles Schwab", K::Brokerage, "Individual", "Taxable", "blue",
       dec("9500")},
      {"demo-fidelity-roth", "Fidelity", K::RothIra, "Roth IRA", "Roth IRA", "purple", dec("6200")},
      {"demo-vanguard-tradira", "Vanguard", K::TradIra, "Traditional IRA", "Rollover IRA", "teal",
       dec("7800")},
  };

  t.position("AAPL", "Apple Inc.", "315", 0, false,
             {{"90", "145", 2021, 3, 15}, {"55", "165", 2022, 6, 16}, {"45", "242", 2023, 11, 2}});
  // A partly sold position: 350 + 250 bought, 100 sold, 500 left.
  t.position("BAC", "Bank of America Corp.", "62.5", 0, false,
             {{"350", "38", 2021, 6, 10}, {"250", "44.50", 2022, 10, 13}}, {{"100", "52", 2025, 6, 12}});
  t.position("AXP", "American Express Co.", "320", 0, false,
             {{"35", "185", 2022, 2, 22}, {"25", "180", 2023, 3, 15}});
  t.position("KO", "Coca-Cola Co.", "87", 0, false, {{"190", "57", 2021, 9, 1}, {"110", "60", 2023, 10, 24}});
  t.position("CVX", "Chevron Corp.", "213", 0, false,
             {{"50", "140", 2021, 4, 12}, {"30", "145", 2022, 12, 5}});
  t.position("OXY", "Occidental Petroleum Corp.", "61", 0, false, {{"140", "66", 2022, 3, 9}});
  t.position("KHC", "Kraft Heinz Co.", "24.50", 0, false, {{"200", "35", 2021, 11, 8}});
  t.position("MCO", "Moody's Corp.", "474", 0, false,
             {{"15", "265", 2022, 10, 3}, {"10", "310", 2023, 5, 9}});
  t.position("NVDA", "NVIDIA Corp.", "223", 0, false, {{"40", "75", 2023, 6, 12}});
  // Sold out: 200 bought and 200 sold leave nothing, yet the row stays so that its trades, here a
  // loss of 22 a share, remain in the history.
  t.position("VZ", "Verizon Communications Inc.", "43", 0, false, {{"200", "55", 2021, 5, 20}},
             {{"200", "33", 2023, 8, 15}});
  // The second NVDA row, in another account: 120 + 80 + 50 - 30 = 220 shares here beside the 40
  // above. The current price is repeated per row, so both must be changed together.
  t.position("NVDA", "NVIDIA Corp.", "223", 1, false,
             {{"120", "62", 2022, 11, 4}, {"80", "118", 2023, 5, 30}, {"50", "152", 2024, 9, 11}},
             {{"30", "175", 2025, 1, 27}});
  t.position("MU", "Micron Technology Inc.", "1027", 1, false,
             {{"12", "290", 2023, 2, 14}, {"8", "520", 2024, 11, 19}});
  t.position("AMD", "Advanced Micro Devices Inc.", "520", 1, false,
             {{"20", "190", 2022, 11, 14}, {"15", "280", 2025, 4, 8}});
  t.position("AVGO", "Broadcom Inc.", "364", 1, false,
             {{"30", "145", 2023, 3, 6}, {"20", "232", 2024, 10, 15}});
  t.position("TSM", "Taiwan Semiconductor Mfg. Co.", "435", 1, false,
             {{"25", "180", 2022, 12, 5}, {"15", "265", 2024, 4, 16}});
  t.position("PLTR", "Palantir Technologies Inc.", "169", 1, false,
             {{"55", "42", 2023, 4, 17}, {"40", "85", 2024, 2, 6}});
  t.position("MSFT", "Microsoft Corp.", "491", 1, false,
             {{"22", "290", 2021, 7, 19}, {"18", "335", 2023, 1, 25}});
  t.position("GOOGL", "Alphabet Inc.", "330", 1, false,
             {{"32", "148", 2022, 6, 13}, {"23", "198", 2023, 1, 6}});
  t.position("SMCI", "Super Micro Computer Inc.", "38", 1, false, {{"60", "28", 2023, 8, 21}},
             {{"60", "95", 2024, 3, 8}});
  t.position("VOO", "Vanguard S&P 500 ETF", "700", 2, true,
             {{"25", "430", 2021, 8, 16}, {"20", "470", 2023, 3, 20}, {"15", "590", 2025, 2, 10}});
  t.position("VTI", "Vanguard Total Stock Market ETF", "375", 2, true,
             {{"26", "228", 2021, 4, 5}, {"19", "290", 2022, 9, 26}});
  t.position("SCHD", "Schwab US Dividend Equity ETF", "34", 2, true,
             {{"320", "26", 2022, 3, 28}, {"230", "29", 2024, 1, 22}});
  t.position("VXUS", "Vanguard Total International Stock ETF", "87", 2, true,
             {{"95", "64", 2022, 1, 10}, {"75", "70", 2023, 10, 30}});
  t.position("JNJ", "Johnson & Johnson", "267", 2, false, {{"40", "185", 2021, 10, 25}});
  t.position("PG", "Procter & Gamble Co.", "142", 2, false, {{"100", "115", 2021, 5, 14}});

  // None of these tickers has a position above; a security that gains one should leave this list.
  t.watchlist = {
      {"SPY", "SPDR S&P 500 ETF Trust", dec("762"), true},
      {"ASML", "ASML Holding NV", dec("1729"), false},
      {"ARM", "Arm Holdings plc", dec("264"), false},
      {"META", "Meta Platforms Inc.", dec("653"), false},
      {"TSLA", "Tesla Inc.", dec("367"), false},
      {"LRCX", "Lam Research Corp.", dec("315"), false},
      {"SMH", "VanEck Semiconductor ETF", dec("574"), true},
  };

  // Grouped by account, by date within each. Every account's first inflow comes before its first
  // purchase, such as the rollover of 1 April 2021 ahead of the VTI buy on 5 April.
  auto& c = t.contributions;
  t.flow(c, "60000", "OPENING DEPOSIT", 0, 2021, 1, 15);
  t.flow(c, "25000", "CONTRIBUTION", 0, 2022, 1, 20);
  t.flow(c, "20000", "CONTRIBUTION", 0, 2023, 2, 10);
  t.flow(c, "15000", "CONTRIBUTION", 0, 2024, 3, 5);
  t.flow(c, "15000", "CONTRIBUTION", 0, 2025, 1, 15);
  t.flow(c, "15000", "CONTRIBUTION", 0, 2026, 2, 2);
  t.flow(c, "6000", "IRA CONTRIBUTION", 1, 2021, 1, 15);
  t.flow(c, "6000", "IRA CONTRIBUTION", 1, 2022, 1, 18);
  t.flow(c, "6500", "IRA CONTRIBUTION", 1, 2023, 1, 17);
  t.flow(c, "7000", "IRA CONTRIBUTION", 1, 2024, 1, 16);
  t.flow(c, "7000", "IRA CONTRIBUTION", 1, 2025, 1, 15);
  t.flow(c, "7000", "IRA CONTRIBUTION", 1, 2026, 1, 14);
  t.flow(c, "65000", "401K ROLLOVER", 2, 2021, 4, 1);
  t.flow(c, "6000", "IRA CONTRIBUTION", 2, 2022, 1, 18);
  t.flow(c, "6500", "IRA CONTRIBUTION", 2, 2023, 1, 17);
  t.flow(c, "7000", "IRA CONTRIBUTION", 2, 2024, 1, 16);
  t.flow(c, "7000", "IRA CONTRIBUTION", 2, 2025, 1, 15);
  t.flow(c, "7000", "IRA CONTRIBUTION", 2, 2026, 1, 14);

  auto& f = t.fees;
  t.flow(f, "25.00", "ANNUAL CUSTODIAN FEE", 1, 2023, 12, 29);
  t.flow(f, "25.00", "ANNUAL CUSTODIAN FEE", 1, 2024, 12, 30);
  t.flow(f, "25.00", "ANNUAL CUSTODIAN FEE", 1, 2025, 12, 30);
  t.flow(f, "20.00", "ANNUAL CUSTODIAN FEE", 2, 2024, 12, 30);
  t.flow(f, "20.00", "ANNUAL CUSTODIAN FEE", 2, 2025, 12, 30);
  t.flow(f, "8.40", "ADR PASS-THROUGH FEE", 1, 2025, 7, 14);

  // Keyed by ticker, not by account, so one rate covers every holding of a security. With 190 +
  // 110 KO shares, 0.58 makes 174 per payment. Held tickers without a row, such as NVDA or MCO,
  // have no rate.
  t.dividends = {
      {"AAPL", dec("0.32")}, {"BAC", dec("0.32")},  {"AXP", dec("0.95")}, {"KO", dec("0.58")},
      {"CVX", dec("1.95")},  {"OXY", dec("0.26")},  {"KHC", dec("0.40")}, {"VZ", dec("0.70")},
      {"MSFT", dec("1.05")}, {"AVGO", dec("0.75")}, {"TSM", dec("1.10")}, {"JNJ", dec("1.45")},
      {"PG", dec("1.10")},   {"SCHD", dec("0.28")}, {"VOO", dec("2.00")}, {"VTI", dec("1.05")},
      {"VXUS", dec("0.80")},
  };

  using C = core::TagColor;
  // The pinned tags carry sort orders 0 to 3 without gaps; the unpinned ones have none.
  t.tags = {
      {0, "Korvane", "Berkshire-style value core", kKorvane, true, C::Teal},
      {1, "AI", "Artificial-intelligence exposure", kAi, true, C::Blue},
      {2, "Semiconductors", "Chip designers, memory, and foundries", kSemis, true, C::Purple},
      {3, "Dividends", "Income payers", kDividends, true, C::Green},
      {std::nullopt, "Energy", "Oil and gas", kEnergy, false, C::Orange},
      {std::nullopt, "Core Index", "Broad-market index sleeve", kCoreIndex, false, C::Yellow},
      {std::nullopt, "Watching", "Researching, not yet owned", kWatching, false, C::Red},
  };
  return t;
}

const Tables& tables() {
  // A function-local static is initialised once, even when several threads arrive together, and
  // lives until program exit, which is what lets the accessors return bare spans. build() must not
  // call those accessors: re-entering this initialisation is undefined behaviour.
  static const Tables t = build();
  return t;
}

}  // namespace
}  // namespace dataset_detail

core::Date demo_date(int year, unsigned month, unsigned day) {
  const core::Date d{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  // Constructing the date does not validate it, so 2023-2-29 would pass through silently without
  // this check. ok() also rejects month 13 or day 0.
  if (!d.ok()) dataset_detail::defect("valid demo date");
  return d;
}

core::Instant demo_instant(core::Date date) { return core::Instant(std::chrono::sys_days(date)); }

std::span<const DemoAccount> accounts() { return dataset_detail::tables().accounts; }
std::span<const DemoPosition> positions() { return dataset_detail::tables().positions; }
std::span<const DemoWatch> watchlist() { return dataset_detail::tables().watchlist; }
std::span<const DemoCashFlow> contributions() { return dataset_detail::tables().contributions; }
std::span<const DemoFee> fees() { return dataset_detail::tables().fees; }
std::span<const DemoDividend> dividend_rates() { return dataset_detail::tables().dividends; }
std::span<const DemoTag> tags() { return dataset_detail::tables().tags; }

// Two holdings of one ticker in different accounts get the same id and so count as one security.
std::string security_id_of(std::string_view ticker) { return core::unicode::ascii_upper(ticker); }

}  // namespace vek::data::demo
