// The demo portfolio written into a migrated database, checked against the figures the
// dataset is known for and against a second computation of every amount done here in
// whole cents, apart from the Decimal arithmetic under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/demo/dataset.h"
#include "data/demo/research.h"
#include "data/demo/seed.h"
#include "data/repo/holdings.h"
#include "data/repo/notes.h"
#include "data/repo/settings.h"
#include "data/repo/tags.h"
#include "data/repo/transactions.h"
#include "data/tests/db_fixture.h"
#include "data/tests/fake_vault.h"
#include "data/tests/store_fixture.h"

namespace vek::data::demo {
namespace {

using core::Date;
using store_testing::FakeSearchIndex;
using store_testing::FakeVault;

Date ymd(int y, unsigned m, unsigned d) {
  return Date{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)};
}

// ------------------------------------------------------------ the independent computation

// A stored or literal decimal with at most two places, in whole cents.
int64_t cents_of(const core::Decimal& d) {
  // Works on the text so that no Decimal arithmetic takes part. "-41.6" loses its sign, splits
  // into "41" and "6", pads to "60" and gives -4160. The sign has to come off first: "-0.32" read
  // in two halves would give 0 + 32 and lose it.
  const std::string text = d.to_string();
  const bool negative = text.front() == '-';
  const std::string digits = negative ? text.substr(1) : text;
  const size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string frac = point == std::string::npos ? "" : digits.substr(point + 1);
  // A third decimal place fails the test instead of being dropped unnoticed by the resize below.
  EXPECT_LE(frac.size(), 2u) << text;
  frac.resize(2, '0');
  const int64_t value = std::stoll(whole) * 100 + std::stoll(frac);
  return negative ? -value : value;
}
int64_t whole_of(const core::Decimal& d) {
  // Checks the scale and not just the value, so a quantity written as 190.0 fails too.
  EXPECT_EQ(d.scale(), 0u) << d.to_string();
  return std::stoll(d.to_string());
}

// num / den to whole cents, ties to even.
int64_t half_even(__int128 num, __int128 den) {
  // Needs num >= 0 and den > 0, since integer division truncates toward zero. 25/10 gives q = 2
  // and r = 5, a tie with q even, so 2 stays; 35/10 gives q = 3, odd, so it becomes 4.
  __int128 q = num / den;
  const __int128 r = num % den;
  if (2 * r > den || (2 * r == den && q % 2 != 0)) ++q;
  return static_cast<int64_t>(q);
}

// An exact sum of cents, so rounding happens once, at the end. Fractions are never reduced (1/3 +
// 1/6 becomes 9/18), so numerator and denominator keep growing, which is why they are 128 bits
// wide.
struct Fraction {  // of cents
  __int128 num = 0;
  __int128 den = 1;
  Fraction plus(const Fraction& o) const { return {num * o.den + o.num * den, den * o.den}; }
};

struct Expected {
  int64_t quantity = 0;
  Fraction cost;  // cents
};

// Replays a position's lots by average cost: a buy adds quantity times price, a sale keeps the
// share of the cost that belongs to the shares left. With 100 shares costing 300000 cents, selling
// 40 leaves 60 shares and 300000 * 60 / 100 = 180000 cents.
Expected position_by_hand(const DemoPosition& p) {
  struct Event {
    Date date;
    bool sell;
    size_t order;
    int64_t quantity;
    int64_t price_cents;
  };
  std::vector<Event> events;
  for (size_t i = 0; i < p.buys.size(); ++i)
    events.push_back({p.buys[i].date, false, i, whole_of(p.buys[i].quantity), cents_of(p.buys[i].price)});
  for (size_t i = 0; i < p.sells.size(); ++i)
    events.push_back({p.sells[i].date, true, i, whole_of(p.sells[i].quantity), cents_of(p.sells[i].price)});
  // On one day buys come before sales, so shares bought that day are there to be sold. The index
  // in the dataset's own list settles the rest, so the result does not depend on std::sort, which
  // is not stable.
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    if (a.date != b.date) return a.date < b.date;
    if (a.sell != b.sell) return !a.sell;
    return a.order < b.order;
  });
  Expected e;
  for (const Event& ev : events) {
    if (!ev.sell) {
      e.cost = e.cost.plus(Fraction{ev.quantity * ev.price_cents, 1});
      e.quantity += ev.quantity;
    } else if (e.quantity > 0) {
      // Reached only with shares in hand; a sale with nothing held is passed over, which also
      // keeps a zero out of the denominator below.
      const int64_t left = e.quantity - ev.quantity;
      if (left <= 0) {
        // Selling everything, or more than is held, clears the cost as well, so a later buy starts
        // a new average.
        e = Expected{};
      } else {
        // Scales the cost by left / held without dividing. The cost has to be updated before the
        // quantity, because it needs the number held before the sale.
        e.cost = Fraction{e.cost.num * left, e.cost.den * e.quantity};
        e.quantity = left;
      }
    }
  }
  return e;
}

// Payment dates in March, June, September and December from 2022 on, up to and including today.
// The day is the key's byte sum modulo 20, plus 1, so it lies between 1 and 20 and exists in every
// month. "AAPL" sums to 286, 286 % 20 is 6, and the day is the 7th.
std::vector<Date> schedule_by_hand(std::string_view key, Date today) {
  int sum = 0;
  for (unsigned char c : key) sum += c;
  std::vector<Date> out;
  for (int y = 2022; y <= static_cast<int>(today.year()); ++y)
    for (unsigned m = 3; m <= 12; m += 3)
      if (Date d = ymd(y, m, 1 + sum % 20); d <= today) out.push_back(d);
  return out;
}

// The date part of the stored ids. Zero padding gives 20220307 for 7 March 2022, so month and day
// cannot run together ambiguously.
std::string yyyymmdd(Date d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

// Transaction id -> stored amount in cents, of one kind, as this file works them out.
std::map<std::string, int64_t> dividends_by_hand(Date today) {
  std::map<std::string, int64_t> out;
  for (const DemoDividend& rate : dividend_rates()) {
    for (const DemoPosition& p : positions()) {
      // A ticker held in two accounts matches twice and gets separate payments, each on that
      // account's own shares.
      if (p.ticker != rate.ticker) continue;
      for (Date d : schedule_by_hand(p.ticker, today)) {
        // Shares held on the payment date, with lots dated that very day counted for buys and
        // sales alike. Later trades do not change it, and a date with no shares left gets no row.
        int64_t shares = 0;
        for (const DemoLot& b : p.buys)
          if (b.date <= d) shares += whole_of(b.quantity);
        for (const DemoLot& s : p.sells)
          if (s.date <= d) shares -= whole_of(s.quantity);
        if (shares <= 0) continue;
        // Negative because cash arrives. 90 AAPL shares at 32 cents give -2880.
        out["demo-div-" + std::string(accounts()[p.account].id) + "-" + std::string(p.ticker) + "-" +
            yyyymmdd(d)] = -shares * cents_of(rate.per_share);
      }
    }
  }
  return out;
}

std::map<std::string, int64_t> interest_by_hand(Date today) {
  std::map<std::string, int64_t> out;
  for (const DemoAccount& a : accounts()) {
    // Each quarter pays 0.28 percent of the account's cash balance: 9500.00 is 950000 cents, times
    // 28 / 10000 makes 2660. The balance is the dataset's single figure, so all dates of one
    // account carry the same amount.
    const int64_t interest = half_even(static_cast<__int128>(cents_of(a.cash_balance)) * 28, 10000);
    // The schedule's key here is the account id, where dividends use the ticker.
    for (Date d : schedule_by_hand(a.id, today))
      out["demo-int-" + std::string(a.id) + "-" + yyyymmdd(d)] = -interest;
  }
  return out;
}

// ------------------------------------------------------------ the fixture

struct DemoSeedTest : store_testing::StoreFixture {
  // A fixed date keeps the results independent of the clock. It falls between the September
  // interest dates of the accounts: the 9th has passed, the 11th and the 15th are still to come.
  const Date today = ymd(2026, 9, 10);

  // A failed seed marks the test as failed and returns an empty summary, so the caller never reads
  // a value out of an error.
  DemoSeedSummary seed_ok(Date day) {
    auto r = seed(*repo, day);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().fmt());
    return r.ok() ? *r : DemoSeedSummary{};
  }

  std::vector<core::Transaction> transactions(core::TransactionKind kind) {
    std::vector<core::Transaction> out;
    for (const sql::Row& row :
         query("SELECT * FROM transactions WHERE kind = ?", {std::string(core::key(kind))})) {
      // Rows are read back through the repository's own mapping. One that does not parse fails the
      // test and is left out of the result.
      auto t = repo::transaction_from_row(row);
      EXPECT_TRUE(t.ok());
      if (t.ok()) out.push_back(*t);
    }
    return out;
  }
  // Keyed by transaction id, so a single map comparison shows a missing row, an extra row and a
  // wrong amount.
  std::map<std::string, int64_t> amounts(core::TransactionKind kind) {
    std::map<std::string, int64_t> out;
    for (const core::Transaction& t : transactions(kind)) out[t.id.str()] = cents_of(t.amount.amount);
    return out;
  }
  // The text is pasted in after FROM, so callers may pass a table name followed by a WHERE clause,
  // as several tests do. Values cannot be bound this way.
  int64_t count(const std::string& table) {
    auto conn = repo->connection();
    return db_testing::scalar(**conn, "SELECT COUNT(*) FROM " + table);
  }
  std::map<std::string, int64_t> all_counts() {
    auto conn = repo->connection();
    return db_testing::row_counts(**conn);
  }
};

TEST_F(DemoSeedTest, TheSummaryMatchesTheDatasetAndAComputationInCents) {
  const DemoSeedSummary s = seed_ok(today);

  int64_t market_cents = 0;
  Fraction cost;
  int64_t holdings = 0;
  for (const DemoPosition& p : positions()) {
    const Expected e = position_by_hand(p);
    market_cents += e.quantity * cents_of(p.price);
    // Added as a fraction, sold-out positions contributing zero, so no holding is rounded before
    // the total is.
    cost = cost.plus(e.cost);
    if (e.quantity > 0) ++holdings;
  }
  // A literal, because a change to the dataset would move the computation here and the seeded
  // figures together and go unseen otherwise.
  EXPECT_EQ(market_cents, 48214000);
  EXPECT_EQ(cents_of(s.market_value), market_cents);
  EXPECT_EQ(s.market_value.to_string(), "482140.00");
  EXPECT_EQ(half_even(cost.num, cost.den), 28715457);
  // The summary keeps the unrounded basis, so it has to be rounded before cents_of, which fails on
  // more than two places.
  EXPECT_EQ(cents_of(s.cost_basis.round_dp(2)), half_even(cost.num, cost.den));
  // The exact figure is a repeating decimal. Only its leading digits are compared, since where it
  // ends depends on Decimal's precision.
  EXPECT_TRUE(s.cost_basis.to_string().starts_with("287154.56666666")) << s.cost_basis.to_string();
  EXPECT_EQ(s.cash, core::Decimal(23500));

  const auto dividends = dividends_by_hand(today);
  const auto interest = interest_by_hand(today);
  EXPECT_EQ(s.accounts, 3u);
  EXPECT_EQ(s.holdings, 23u);
  EXPECT_EQ(holdings, 23);
  EXPECT_EQ(s.watchlist, 7u);
  EXPECT_EQ(s.trades, 50u);
  EXPECT_EQ(s.contributions, 18u);
  EXPECT_EQ(s.dividends, dividends.size());
  EXPECT_EQ(s.interest, interest.size());
  EXPECT_EQ(s.fees, 6u);
  EXPECT_EQ(s.tags, 7u);
  EXPECT_EQ(s.notes, 7u);
  EXPECT_EQ(s.workspaces, 4u);
  EXPECT_EQ(s.views, 4u);
  EXPECT_EQ(s.transactions(), static_cast<uint64_t>(count("transactions")));

  EXPECT_EQ(count("accounts"), 3);
  EXPECT_EQ(count("securities"), 1 + 24 + 7);  // cash, 24 held tickers (NVDA twice), watch list
  // The same count without the cash security, which has no quote. VZ and SMCI are sold out but are
  // still among the 24.
  EXPECT_EQ(count("quotes_live"), 24 + 7);
  EXPECT_EQ(*repo::get_setting(*repo, "onboarding_completed"), std::optional<std::string>("true"));
  EXPECT_EQ(*repo::get_setting(*repo, "demo_seeded"), std::optional<std::string>("true"));
}

TEST_F(DemoSeedTest, HoldingsCarryTheAverageCostBasisInCents) {
  seed_ok(today);
  // (account, ticker) -> quantity and basis as the dataset's figures give them.
  const std::map<std::string, std::pair<std::string, std::string>> listed = {
      {"demo-schwab-individual-AAPL", {"190", "33015"}}, {"demo-schwab-individual-BAC", {"500", "20354.17"}},
      {"demo-schwab-individual-AXP", {"60", "10975"}},   {"demo-schwab-individual-KO", {"300", "17430"}},
      {"demo-schwab-individual-CVX", {"80", "11350"}},   {"demo-schwab-individual-OXY", {"140", "9240"}},
      {"demo-schwab-individual-KHC", {"200", "7000"}},   {"demo-schwab-individual-MCO", {"25", "7075"}},
      {"demo-schwab-individual-NVDA", {"40", "3000"}},   {"demo-fidelity-roth-NVDA", {"220", "21542.4"}},
      {"demo-fidelity-roth-MU", {"20", "7640"}},         {"demo-fidelity-roth-AMD", {"35", "8000"}},
      {"demo-fidelity-roth-AVGO", {"50", "8990"}},       {"demo-fidelity-roth-TSM", {"40", "8475"}},
      {"demo-fidelity-roth-PLTR", {"95", "5710"}},       {"demo-fidelity-roth-MSFT", {"40", "12410"}},
      {"demo-fidelity-roth-GOOGL", {"55", "9290"}},      {"demo-vanguard-tradira-VOO", {"60", "29000"}},
      {"demo-vanguard-tradira-VTI", {"45", "11438"}},    {"demo-vanguard-tradira-SCHD", {"550", "14990"}},
      {"demo-vanguard-tradira-VXUS", {"170", "11330"}},  {"demo-vanguard-tradira-JNJ", {"40", "7400"}},
      {"demo-vanguard-tradira-PG", {"100", "11500"}},
  };
  // Keys are built as account id, dash, ticker, the form the stored holding ids have; that lets
  // one id look up both tables below.
  std::map<std::string, Expected> by_hand;
  for (const DemoPosition& p : positions())
    if (Expected e = position_by_hand(p); e.quantity > 0)
      by_hand[std::string(accounts()[p.account].id) + "-" + std::string(p.ticker)] = e;

  auto stored = repo::list_holdings(*repo);
  ASSERT_TRUE(stored.ok());
  // Equal sizes together with the lookup of each id below show that no holding is missing and none
  // is extra.
  ASSERT_EQ(stored->size(), listed.size());
  for (const core::Holding& h : *stored) {
    SCOPED_TRACE(h.id.str());
    ASSERT_TRUE(listed.count(h.id.str()));
    // Compared as text, so the stored form counts: 33015 has no decimals, 21542.4 no trailing
    // zero, and BAC's 20354.1666... is stored rounded as 20354.17.
    EXPECT_EQ(h.quantity.to_string(), listed.at(h.id.str()).first);
    EXPECT_EQ(h.cost_basis.amount.to_string(), listed.at(h.id.str()).second);
    const Expected& e = by_hand.at(h.id.str());
    EXPECT_EQ(whole_of(h.quantity), e.quantity);
    EXPECT_EQ(cents_of(h.cost_basis.amount), half_even(e.cost.num, e.cost.den));
    EXPECT_EQ(h.source, "demo");
  }
  // A position sold completely leaves no holding row at all, not one with quantity zero.
  for (const char* sold_out : {"VZ", "SMCI"})
    EXPECT_EQ(count("holdings WHERE security_id = '" + std::string(sold_out) + "'"), 0);
}

TEST_F(DemoSeedTest, TradesQuotesAndCashRowsAreStoredWithTheirSigns) {
  seed_ok(today);
  // Quotes: previous close in cents, half to even.
  const std::map<std::string, std::vector<std::string>> quotes = {
      {"AAPL", {"315", "313.11", "1.89"}},
      {"BAC", {"62.5", "62.12", "0.38"}},
      {"KHC", {"24.50", "24.35", "0.15"}},
  };
  // The day change is last minus the rounded previous close: 62.5 - 62.12 = 0.38. The last price
  // keeps the dataset's own scale, as in 24.50.
  for (const auto& [id, want] : quotes)
    EXPECT_EQ(
        lines("SELECT last, previous_close, day_change, source FROM quotes_live WHERE security_id = ?", {id}),
        std::vector<std::string>{want[0] + "|" + want[1] + "|" + want[2] + "|demo"})
        << id;

  // Every trade by hand: a buy positive, a sale negative (cash arrives), in cents.
  std::map<std::string, int64_t> trades_by_hand;
  for (const DemoPosition& p : positions()) {
    const std::string base = std::string(accounts()[p.account].id) + "-" + std::string(p.ticker) + "-";
    // The number at the end of the id is the lot's place in its own list, so buys and sales both
    // count from 0, and putting a new lot in front of others changes their ids.
    for (size_t n = 0; n < p.buys.size(); ++n)
      trades_by_hand["demo-buy-" + base + std::to_string(n)] =
          whole_of(p.buys[n].quantity) * cents_of(p.buys[n].price);
    for (size_t n = 0; n < p.sells.size(); ++n)
      trades_by_hand["demo-sell-" + base + std::to_string(n)] =
          -whole_of(p.sells[n].quantity) * cents_of(p.sells[n].price);
  }
  std::map<std::string, int64_t> trades = amounts(core::TransactionKind::Buy);
  // std::map::merge leaves behind any key the target already has. The buy and sell prefixes keep
  // the two sets of ids apart, so nothing is lost.
  trades.merge(amounts(core::TransactionKind::Sell));
  EXPECT_EQ(trades, trades_by_hand);
  // Spelled out as literals to pin sign and numbering: the third NVDA buy costs 7600.00, and the
  // first BAC sale brings in 5200.00.
  EXPECT_EQ(trades.at("demo-buy-demo-fidelity-roth-NVDA-2"), 760000);
  EXPECT_EQ(trades.at("demo-sell-demo-schwab-individual-BAC-0"), -520000);

  std::map<std::string, int64_t> transfers_by_hand;
  // The id holds only account and date, so two contributions to one account on the same day would
  // fall on the same key.
  for (const DemoCashFlow& c : contributions())
    transfers_by_hand["demo-xfer-" + std::string(accounts()[c.account].id) + "-" + yyyymmdd(c.date)] =
        -cents_of(c.amount);
  EXPECT_EQ(amounts(core::TransactionKind::Transfer), transfers_by_hand);
  // A deposit of 60000.00 is negative like a sale, as cash arrives; fees below are positive like a
  // buy.
  EXPECT_EQ(transfers_by_hand.at("demo-xfer-demo-schwab-individual-20210115"), -6000000);

  std::map<std::string, int64_t> fees_by_hand;
  for (const DemoFee& f : fees())
    fees_by_hand["demo-fee-" + std::string(accounts()[f.account].id) + "-" + yyyymmdd(f.date)] =
        cents_of(f.amount);
  EXPECT_EQ(amounts(core::TransactionKind::Fee), fees_by_hand);

  // Transfers are booked against the cash security and have no settlement date, whereas buys
  // settle on their trade date.
  for (const core::Transaction& t : transactions(core::TransactionKind::Transfer)) {
    EXPECT_EQ(t.security_id.str(), "demo-cash-USD");
    EXPECT_FALSE(t.settle_date.has_value());
    EXPECT_TRUE(t.subtype.has_value());
  }
  for (const core::Transaction& t : transactions(core::TransactionKind::Buy))
    EXPECT_EQ(t.settle_date, t.trade_date);
}

TEST_F(DemoSeedTest, DividendsAndInterestFollowTheQuarterlySchedules) {
  seed_ok(today);
  const auto dividends = amounts(core::TransactionKind::Dividend);
  EXPECT_EQ(dividends, dividends_by_hand(today));
  EXPECT_EQ(amounts(core::TransactionKind::Interest), interest_by_hand(today));

  // The dataset's own examples.
  const std::string aapl = "demo-div-demo-schwab-individual-AAPL-";
  EXPECT_EQ(dividends.at(aapl + "20220307"), -2880);  // 90 shares
  // By December 2023 all 190 shares are held, and 190 * 32 cents is 6080. The last date lies three
  // days before today.
  for (const char* date : {"20231207", "20240307", "20260907"})
    EXPECT_EQ(dividends.at(aapl + date), -6080) << date;
  const std::string vz = "demo-div-demo-schwab-individual-VZ-";
  EXPECT_EQ(dividends.at(vz + "20230617"), -14000);
  // The VZ shares still paid in June 2023 and were gone by the September date, so the schedule
  // goes on but no row is written.
  EXPECT_FALSE(dividends.count(vz + "20230917"));
  const std::string schd = "demo-div-demo-vanguard-tradira-SCHD-";
  // No SCHD shares were held yet on this first date. The payments after it grow because the rate
  // is fixed and the share count rises.
  EXPECT_FALSE(dividends.count(schd + "20220311"));
  EXPECT_EQ(dividends.at(schd + "20220611"), -8960);
  EXPECT_EQ(dividends.at(schd + "20240311"), -15400);
  // NVDA is held in two accounts, yet it must not produce a dividend row in either.
  EXPECT_FALSE(std::any_of(dividends.begin(), dividends.end(),
                           [](const auto& d) { return d.first.find("-NVDA-") != std::string::npos; }));

  const auto interest = amounts(core::TransactionKind::Interest);
  EXPECT_EQ(interest.at("demo-int-demo-schwab-individual-20220309"), -2660);
  EXPECT_EQ(interest.at("demo-int-demo-fidelity-roth-20260615"), -1736);
  EXPECT_FALSE(interest.count("demo-int-demo-fidelity-roth-20260915")) << "after today";
  EXPECT_EQ(interest.at("demo-int-demo-vanguard-tradira-20260611"), -2184);
  EXPECT_FALSE(interest.count("demo-int-demo-vanguard-tradira-20260911")) << "the day after today";
}

TEST_F(DemoSeedTest, TodayBoundsTheSchedulesAndADateOnTodayCounts) {
  struct Case {
    const char* name;
    Date today;
    bool aapl_first;  // the AAPL payment of 2022-03-07
  };
  const Case cases[] = {
      {"in 2021: none at all", ymd(2021, 12, 31), false},
      {"the day before the first AAPL date", ymd(2022, 3, 6), false},
      {"on it", ymd(2022, 3, 7), true},
      {"the day the demo was made for", ymd(2026, 9, 10), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case wrote, so the amounts read back belong to this case's date
    // alone.
    exec("DELETE FROM transactions");
    const DemoSeedSummary s = seed_ok(c.today);
    const auto dividends = amounts(core::TransactionKind::Dividend);
    EXPECT_EQ(dividends, dividends_by_hand(c.today));
    EXPECT_EQ(amounts(core::TransactionKind::Interest), interest_by_hand(c.today));
    EXPECT_EQ(s.dividends, dividends.size());
    EXPECT_EQ(dividends.count("demo-div-demo-schwab-individual-AAPL-20220307") == 1, c.aapl_first);
    // Schedules start in 2022, so an earlier today gives neither dividends nor interest, even
    // though the accounts were funded in 2021.
    if (c.today.year() < std::chrono::year(2022)) {
      EXPECT_EQ(s.dividends, 0u);
      EXPECT_EQ(s.interest, 0u);
    }
    // The fixed dates are written as they are, also those after today.
    EXPECT_EQ(s.trades, 50u);
    EXPECT_EQ(s.contributions, 18u);
  }
}

TEST(DemoSchedule, TheDayComesFromTheKeysBytes) {
  const Date end = ymd(2022, 12, 31);
  // Literal days check the real quarterly_schedule without relying on schedule_by_hand. For "BAC",
  // 66 + 65 + 67 = 198, 198 % 20 is 18, and the day is the 19th.
  const std::pair<const char*, unsigned> days[] = {{"AAPL", 7},
                                                   {"BAC", 19},
                                                   {"VOO", 5},
                                                   {"demo-schwab-individual", 9},
                                                   {"demo-fidelity-roth", 15},
                                                   {"demo-vanguard-tradira", 11}};
  for (const auto& [key, day] : days) {
    // The end date is the last day of 2022, so exactly one full year of four dates is expected.
    const std::vector<Date> want = {ymd(2022, 3, day), ymd(2022, 6, day), ymd(2022, 9, day),
                                    ymd(2022, 12, day)};
    EXPECT_EQ(quarterly_schedule(key, end), want) << key;
  }
}

TEST_F(DemoSeedTest, ARerunUpdatesInPlaceAndWritesTheResearchAgain) {
  seed_ok(today);
  const auto first = all_counts();
  const auto first_amounts = amounts(core::TransactionKind::Dividend);
  seed_ok(today);
  const auto second = all_counts();

  // These rows are found again on the second run and updated, so their number stays the same.
  for (const char* same : {"accounts", "securities", "transactions", "holdings", "quotes_live", "tags",
                           "tag_memberships", "saved_views", "settings"})
    EXPECT_EQ(second.at(same), first.at(same)) << same;
  EXPECT_EQ(amounts(core::TransactionKind::Dividend), first_amounts);
  // Notes, workspaces and drawings are written as new rows on each run, so seeding twice leaves
  // two sets of them.
  EXPECT_EQ(second.at("user_events"), 2 * first.at("user_events"));
  EXPECT_EQ(second.at("chart_workspaces"), 2 * first.at("chart_workspaces"));
  EXPECT_EQ(second.at("drawings"), 2 * first.at("drawings"));
  // Pins the first run's numbers, since twice zero would also pass the doubling checks.
  EXPECT_EQ(first.at("user_events"), 7);
  EXPECT_EQ(first.at("drawings"), 10);
  EXPECT_EQ(lines("SELECT id FROM saved_views WHERE starred = 1"), std::vector<std::string>{"demo-view-all"});
}

TEST_F(DemoSeedTest, AnExistingTagOfTheSameNameInAnyCaseIsReused) {
  // The existing tag differs from the demo's "AI" in case and color and is not pinned, so the test
  // can tell which columns seeding changes.
  exec(
      "INSERT INTO tags (id, name, color, description, pinned, sort_order, created_at) "
      "VALUES ('tag-mine', 'ai', 'red', 'my own', 0, 9, '2025-01-01T00:00:00Z')");
  exec(
      "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) "
      "VALUES ('tag-mine', 'security', 'ZZZ', '2025-01-01T00:00:00Z')");
  seed_ok(today);

  EXPECT_EQ(count("tags"), 7);
  // Name, description and sort order stay the owner's; color becomes blue and the tag is pinned.
  EXPECT_EQ(lines("SELECT name, color, description, pinned, sort_order FROM tags WHERE id = 'tag-mine'"),
            std::vector<std::string>{"ai|blue|my own|1|9"});
  const auto members =
      lines("SELECT entity_id FROM tag_memberships WHERE tag_id = 'tag-mine' ORDER BY entity_id");
  // The ten demo members join the existing ZZZ, which is not removed.
  EXPECT_EQ(members, (std::vector<std::string>{"AMD", "ARM", "AVGO", "GOOGL", "META", "MSFT", "MU", "NVDA",
                                               "PLTR", "TSM", "ZZZ"}));
  // The demo's tag writes are the import's; the notes link the reused tag.
  EXPECT_EQ(count("audit_log WHERE action LIKE 'custom:tag.%' AND actor != 'import'"), 0);
  EXPECT_GT(count("audit_log WHERE action = 'custom:tag.recolor' AND actor = 'import'"), 0);
  // The links must carry the id of the reused tag, not one made for the demo.
  EXPECT_EQ(count("note_links WHERE entity_type = 'tag' AND entity_id = 'tag-mine'"), 4);
  const auto created =
      lines("SELECT name, color, pinned, sort_order, created_at FROM tags WHERE name = 'Korvane'");
  ASSERT_EQ(created.size(), 1u);
  // Only the start is compared. The creation date is one of the demo's own, months before the
  // today passed in.
  EXPECT_TRUE(created[0].starts_with("Korvane|teal|1|0|2026-01-05")) << created[0];
}

TEST_F(DemoSeedTest, NotesAreScopedAndLinkedByTheirTickersAndTags) {
  seed_ok(today);
  auto notes_or = repo::list_user_events(*repo);
  ASSERT_TRUE(notes_or.ok());
  std::map<std::string, core::UserEvent> by_title;
  // emplace keeps the first of two equal titles, so the size check below also proves that the
  // titles are distinct.
  for (auto& n : *notes_or) by_title.emplace(n.title, n);
  ASSERT_EQ(by_title.size(), 7u);

  // Looks up the stored id by name; at(0) throws and fails the test if the tag is missing.
  auto tag_id = [&](const std::string& name) {
    return core::TagId(lines("SELECT id FROM tags WHERE name = ?", {name}).at(0));
  };
  using L = core::NoteLinkTarget;
  const core::SecurityId nvda("NVDA");
  struct Case {
    std::string title;
    core::NoteScope scope;
    std::vector<L> links;
  };
  const Case cases[] = {
      {"Starting the AI sleeve", core::NoteScope::security(nvda), {L::security(nvda), L::tag(tag_id("AI"))}},
      {"Exited VZ at a loss",
       core::NoteScope::security(core::SecurityId("VZ")),
       {L::security(core::SecurityId("VZ"))}},
      {"Sold SMCI into the melt-up",
       core::NoteScope::security(core::SecurityId("SMCI")),
       {L::security(core::SecurityId("SMCI")), L::security(nvda)}},
      {"2026 allocation review",
       core::NoteScope::portfolio(),
       {L::tag(tag_id("AI")), L::tag(tag_id("Semiconductors")), L::tag(tag_id("Core Index"))}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const core::UserEvent& n = by_title.at(c.title);
    // The first ticker decides the scope: the SMCI note also names NVDA but is scoped to SMCI. A
    // note without tickers belongs to the portfolio.
    EXPECT_EQ(n.scope, c.scope);
    // Vectors compare in order, so tickers must come before tags, each in the order the note lists
    // them.
    EXPECT_EQ(n.links, c.links);
  }
  const core::UserEvent& review = by_title.at("2026 allocation review");
  EXPECT_EQ(review.event_date, ymd(2026, 1, 14));
  EXPECT_EQ(review.color, std::optional<std::string>("green"));
  // The creation time is derived from the note's event date and not from the day of seeding.
  EXPECT_EQ(review.created_at, demo_instant(ymd(2026, 1, 14)));
}

TEST(DemoNoteLinks, ATagNameThatIsNotStoredIsSkippedAndNoLinkMeansThePortfolio) {
  const DemoNote& memory = notes()[1];  // MU; AI, Semiconductors
  // Semiconductors is left out on purpose: its link has to disappear without disturbing the ones
  // for MU and AI.
  const std::map<std::string, core::TagId> only_ai = {{"AI", core::TagId("tag-ai")}};
  using L = core::NoteLinkTarget;
  EXPECT_EQ(note_links(memory, only_ai),
            (std::vector<L>{L::security(core::SecurityId("MU")), L::tag(core::TagId("tag-ai"))}));
  const DemoNote& review = notes()[6];  // no tickers
  // With no tickers and no stored tags the list would be empty, so a single portfolio link takes
  // its place. Once its tags are stored, the same note gets three tag links and no portfolio link.
  EXPECT_EQ(note_links(review, {}), std::vector<L>{L::portfolio()});
  EXPECT_EQ(note_scope(review), core::NoteScope::portfolio());
}

// ------------------------------------------------------------ failing half-way

TEST_F(DemoSeedTest, AFailureHalfWayLeavesTheDatabaseAsItWasAndARetrySucceeds) {
  // Both fakes keep what they are given, so the test can see whether anything reached the vault or
  // the index while the database was failing.
  auto vault = std::make_shared<FakeVault>(dir.file("vault"));
  auto index = std::make_shared<FakeSearchIndex>();
  repo->set_vault(vault);
  repo->set_search_index(index);

  // The table and the condition pick the insert that fails; context is the text the error must
  // carry to name that step.
  struct Case {
    const char* table;
    const char* when;
    const char* context;
  };
  const Case cases[] = {
      {"saved_views", "NEW.name = 'Gainers'", "save view Gainers"},
      {"transactions", "NEW.id = 'demo-sell-demo-schwab-individual-BAC-0'", "insert sell BAC"},
      {"holdings", "NEW.security_id = 'KHC'", "upsert holding KHC"},
      {"tag_memberships", "NEW.entity_id = 'LRCX'", "tag Semiconductors += LRCX"},
      {"settings", "NEW.key = 'demo_seeded'", "mark demo seeded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.context);
    const auto before = all_counts();
    // In SQLite, RAISE(ABORT) undoes only the statement that failed and keeps earlier changes of
    // the transaction. The unchanged counts below therefore depend on seed rolling back its own
    // work.
    exec(std::string("CREATE TRIGGER fail_half_way BEFORE INSERT ON ") + c.table + " WHEN " + c.when +
         " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    auto failed = seed(*repo, today);
    // Dropped before the checks, as a fatal one would leave the loop, and the next case creates a
    // trigger of the same name.
    exec("DROP TRIGGER fail_half_way");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().context, c.context);
    EXPECT_NE(failed.error().cause.find("the disk is full"), std::string::npos) << failed.error().cause;
    EXPECT_EQ(all_counts(), before) << "nothing of the demo stays";
    // A database rollback cannot take back a note file or an index entry, so neither may be
    // written until the commit has succeeded.
    EXPECT_TRUE(vault->written.empty()) << "no note file before the commit";
    EXPECT_TRUE(index->tags.empty());
    EXPECT_TRUE(index->accounts.empty());
    EXPECT_TRUE(index->securities.empty());
  }

  // Runs on the same repository after five failures, which shows that none of them left a
  // transaction open or rows in the way.
  const DemoSeedSummary s = seed_ok(today);
  EXPECT_EQ(s.holdings, 23u);
  EXPECT_EQ(count("accounts"), 3);
  EXPECT_EQ(vault->written.size(), 7u);
  EXPECT_EQ(index->tags.size(), 7u);
  EXPECT_EQ(index->accounts.size(), 3u);
  EXPECT_EQ(*repo::get_setting(*repo, "demo_seeded"), std::optional<std::string>("true"));
  // A note file names the note's tags.
  const auto written = std::find_if(vault->written.begin(), vault->written.end(),
                                    [](const auto& w) { return w.note.title == "2026 allocation review"; });
  // Fatal, because the iterator is dereferenced on the next line.
  ASSERT_NE(written, vault->written.end());
  EXPECT_EQ(written->tag_names, (std::vector<std::string>{"AI", "Semiconductors", "Core Index"}));
  // Starts false, so a missing AI entry fails as well. Ten members show that the index received
  // the tag with its memberships, not just its name.
  bool ai_has_members = false;
  for (const auto& [id, doc] : index->tags)
    if (doc.first == "AI") ai_has_members = doc.second.size() == 10;
  EXPECT_TRUE(ai_has_members);
}

}  // namespace
}  // namespace vek::data::demo
