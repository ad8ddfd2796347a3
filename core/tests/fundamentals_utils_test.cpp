/*
 * Checks the small helpers behind the fundamentals data: number texts, filing forms and addresses,
 * ticker lists, share-count filling, and the order and windows of periods. The text tests walk
 * tables that pair one input with its expected results and stream that input into the failure
 * message. The period tests build their data with a local helper and the date parser of the shared
 * test header. Numbers are parsed from text, so a tie such as 0.125 is an exact decimal and the
 * rows test the rounding rule rather than binary error.
 */
#include <gtest/gtest.h>

#include "core/filing.h"
#include "core/fundamentals/comps.h"
#include "core/fundamentals/fundamentals.h"
#include "core/money_fmt.h"
#include "core/num_fmt.h"
#include "fundamentals_values.h"

namespace {

using vek::core::CompanyOverview;
using vek::core::Date;
using vek::core::dec;
using vek::core::FilingFamily;
using vek::core::FundamentalPeriod;
using vek::core::PeriodFreq;
using vek::core::ValuationWindow;
using vek::core::fundamentals_testing::d;
namespace fundamentals = vek::core::fundamentals;

// Sets the symbol, frequency, end date and, when given, the diluted shares; other fields keep
// their defaults. The symbol is the same for each period, so it cannot affect the order in the
// sorting test. The end text must be a valid date, since d dereferences the parse result.
FundamentalPeriod period(PeriodFreq freq, std::string_view end,
                         std::optional<const char*> shares = std::nullopt) {
  FundamentalPeriod p;
  p.symbol = "X";
  p.freq = freq;
  p.period_end = d(end);
  // Left out, the count stays absent, which is different from a count of "0": the filling test
  // needs a quarter that has no shares at all.
  if (shares) p.shares_diluted = dec(*shares);
  return p;
}

// The three compact formatters follow different rules on purpose; one table shows both.
TEST(CompactNumbers, NumFmtAndTileTextsDiffer) {
  // num_fmt drops trailing zeros, so 1500 reads 1.5K, while the tile text keeps two places once
  // scaled, 1.50K, and shows whole numbers below a thousand.
  struct Case {
    const char* value;
    const char* num_fmt;
    const char* tile;
  };
  // Ties go to the even digit: 0.125 lies halfway between 0.12 and 0.13 and gives 0.12. The tile
  // text of -0.4 rounds to zero and must lose its minus sign.
  const Case cases[] = {
      {"1234567", "1.23M", "1.23M"},
      {"1500", "1.5K", "1.50K"},
      {"1000", "1K", "1.00K"},
      {"999", "999", "999"},
      {"999.5", "999.5", "1,000"},   // tile: half to even gives 1000, then grouping
      {"999.999", "1000", "1,000"},  // the threshold uses the unrounded value
      {"1005000", "1M", "1.00M"},    // 1.005 rounds half to even to 1.00
      {"-2500000000", "-2.5B", "-2.50B"},
      {"-1000000", "-1M", "-1.00M"},
      {"0.125", "0.12", "0"},
      {"0.001", "0", "0"},
      {"0.000", "0", "0"},
      {"-0.4", "-0.4", "0"},
      {"1234567890123", "1.23T", "1.23T"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vek::core::num_fmt::compact(dec(c.value)), c.num_fmt) << c.value;
    EXPECT_EQ(vek::core::money_fmt::compact_value(dec(c.value)), c.tile) << c.value;
  }
  // An absent value shows an em dash, so it cannot be mistaken for a real zero, which shows 0.
  EXPECT_EQ(vek::core::money_fmt::compact_value(std::nullopt), "\u2014");
}

// The whole form cuts the fraction instead of rounding it: 12345.990 gives 12,345. The sign
// survives the cut, so -0.4 gives -0, unlike the tile text above.
TEST(CompactNumbers, GroupThousandsKeepsOrDropsTheFraction) {
  struct Case {
    const char* value;
    const char* grouped;  // fraction kept as it stands
    const char* whole;    // fraction dropped
  };
  // The fraction is neither grouped nor trimmed: 1234567.891 keeps .891 without a comma, and
  // 12345.990 keeps its last zero.
  const Case cases[] = {
      {"1234.56", "1,234.56", "1,234"},
      {"1234567.891", "1,234,567.891", "1,234,567"},
      {"-1234.5", "-1,234.5", "-1,234"},
      {"999", "999", "999"},
      {"100000", "100,000", "100,000"},
      {"12345.990", "12,345.990", "12,345"},
      {"0.75", "0.75", "0"},
      {"-0.4", "-0.4", "-0"},
      {"0", "0", "0"},
      {"1000.00", "1,000.00", "1,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vek::core::money_fmt::group_thousands(dec(c.value)), c.grouped) << c.value;
    EXPECT_EQ(vek::core::money_fmt::group_thousands_whole(dec(c.value)), c.whole) << c.value;
  }
}

// Outer white space and amendment suffixes, even repeated ones, do not change the family. Letter
// case does: 10-k is Other, as are a bare suffix and an empty form.
TEST(Filings, FormFamiliesAndAccessionNumbers) {
  struct Case {
    const char* form;
    FilingFamily::Kind family;
  };
  const Case cases[] = {
      {"10-K", FilingFamily::Annual},       {"10-K/A", FilingFamily::Annual},
      {"10-K/A/A", FilingFamily::Annual},   {"20-F", FilingFamily::Annual},
      {"40-F", FilingFamily::Annual},       {"10-KT", FilingFamily::Annual},
      {" 10-Q\t", FilingFamily::Quarterly}, {"10-QT", FilingFamily::Quarterly},
      {"8-K", FilingFamily::Current},       {"6-K", FilingFamily::Current},
      {"DEF 14A/A", FilingFamily::Proxy},   {"DEFA14A", FilingFamily::Proxy},
      {"10-k", FilingFamily::Other},        {"/A", FilingFamily::Other},
      {"S-1", FilingFamily::Other},         {"", FilingFamily::Other},
  };
  for (const Case& c : cases) EXPECT_EQ(FilingFamily::from_form(c.form), FilingFamily(c.family)) << c.form;
  EXPECT_EQ(FilingFamily(FilingFamily::Proxy).wire(), "proxy");
  EXPECT_EQ(FilingFamily::from_wire("quarterly"), FilingFamily(FilingFamily::Quarterly));

  using vek::core::filing::strip_accession_dashes;
  EXPECT_EQ(strip_accession_dashes("0001640147-25-000052"), "000164014725000052");
  // The groups need not have the usual 10-2-6 shape; dashes go and the rest stays as it is.
  EXPECT_EQ(strip_accession_dashes("12-34-56"), "123456");
  EXPECT_EQ(strip_accession_dashes("000164014725000052"), "000164014725000052");
  EXPECT_EQ(strip_accession_dashes(""), "");
}

TEST(FilingLinks, ArchiveAddressesKeepStoredTextInsideTheirSegments) {
  using vek::core::filing::filing_document_url;
  using vek::core::filing::filing_index_url;
  const std::string base = "https://www.sec.gov/Archives/edgar/data";
  // The folder takes the accession number without dashes, but the file name keeps it as stored.
  // The next check shows that dashes missing from the stored text are not put back.
  EXPECT_EQ(filing_index_url(320, "0000320193-24-000123"),
            base + "/320/000032019324000123/0000320193-24-000123-index.htm");
  EXPECT_EQ(filing_index_url(320, "000032019324000123"),
            base + "/320/000032019324000123/000032019324000123-index.htm");
  EXPECT_EQ(filing_document_url(1640147, "0001640147-25-000052", "snow-20250131.htm"),
            base + "/1640147/000164014725000052/snow-20250131.htm");
  // A stored name cannot add a segment, climb a folder or carry a query.
  EXPECT_EQ(filing_document_url(1, "0000000001-24-000001", "../x y"),
            base + "/1/000000000124000001/..%2Fx%20y");
  // Dots are not percent-encoded, so a name that is exactly two dots has to be dropped, leaving
  // the folder address. With more text around them, as in the case before, they are an ordinary
  // name.
  EXPECT_EQ(filing_document_url(1, "0000000001-24-000001", ".."), base + "/1/000000000124000001/");
  EXPECT_EQ(filing_document_url(1, "a/b?c#d", "d"), base + "/1/a%2Fb%3Fc%23d/d");
  // The folder segment is dropped to nothing here, hence the double slash, while the file name has
  // a suffix after the dots and stays.
  EXPECT_EQ(filing_index_url(1, ".."), base + "/1//..-index.htm");
  // The optional last argument replaces the default base. The accented letter is encoded by its
  // UTF-8 bytes, C3 and A9.
  EXPECT_EQ(filing_document_url(7, "1-2", "r\u00e9.htm", "http://127.0.0.1:9/x"),
            "http://127.0.0.1:9/x/7/12/r%C3%A9.htm");
}

TEST(PeerTickers, NormalisedSubjectFirstWithoutRepeats) {
  using vek::core::comps::normalize_tickers;
  const std::vector<std::string> peers = {"msft", "AAPL", "", " Msft "};
  // The subject is trimmed and upper-cased first, so the peer equal to it is a repeat. The blank
  // peer is skipped, and the last peer matches the first once both are normalised.
  EXPECT_EQ(normalize_tickers(" aapl ", peers), (std::vector<std::string>{"AAPL", "MSFT"}));
  // An empty subject takes no place in the list; the first usable peer moves up.
  EXPECT_EQ(normalize_tickers("", std::vector<std::string>{"x"}), (std::vector<std::string>{"X"}));
  EXPECT_TRUE(normalize_tickers("  ", {}).empty());
}

TEST(FillLatestQuarter, CompletesFromTheLatestQuarterWithShares) {
  // The list is not in date order, so the latest quarter must be found by its date. June wins: it
  // is later than March, and September has no shares.
  const std::vector<FundamentalPeriod> periods = {
      period(PeriodFreq::Quarterly, "2024-06-30", "1000.5"),
      period(PeriodFreq::Quarterly, "2024-03-31", "900"),
      period(PeriodFreq::Annual, "2024-12-31", "5000"),  // annual: ignored
      period(PeriodFreq::Quarterly, "2024-09-30"),       // no shares: ignored
  };
  CompanyOverview o;
  // Both prices are set to show which one counts: the open would give 1000.5 × 11 = 11005.5.
  o.prev_close = dec("10");
  o.open = dec("11");
  CompanyOverview filled = fundamentals::fill_latest_quarter(o, periods);
  // The product uses the unrounded count; 1000 × 10 would give 10000.
  EXPECT_EQ(filled.market_cap, dec("10005"));   // shares × previous close
  EXPECT_EQ(filled.shares_outstanding, 1000u);  // 1000.5 half to even

  o.market_cap = dec("1");
  filled = fundamentals::fill_latest_quarter(o, periods);
  EXPECT_EQ(filled.market_cap, dec("1"));  // only the share count is filled
  EXPECT_EQ(filled.shares_outstanding, 1000u);

  // Without a price the market cap stays absent, but the share count does not depend on one.
  CompanyOverview no_price;
  filled = fundamentals::fill_latest_quarter(no_price, periods);
  EXPECT_FALSE(filled.market_cap);
  EXPECT_EQ(filled.shares_outstanding, 1000u);

  // The open stands in when there is no previous close: 1000.5 × 2 = 2001.
  CompanyOverview open_only;
  open_only.open = dec("2");
  EXPECT_EQ(fundamentals::fill_latest_quarter(open_only, periods).market_cap, dec("2001"));

  // Equal dates: the later period in the list wins; negative counts give no share count.
  const std::vector<FundamentalPeriod> odd = {period(PeriodFreq::Quarterly, "2024-06-30", "7"),
                                              period(PeriodFreq::Quarterly, "2024-06-30", "-3")};
  filled = fundamentals::fill_latest_quarter(open_only, odd);
  // The negative count still enters the product, -3 × 2 = -6, although the unsigned share count
  // cannot hold it.
  EXPECT_EQ(filled.market_cap, dec("-6"));
  EXPECT_FALSE(filled.shares_outstanding);

  // A share count and a price whose product leaves the decimal range: no market cap
  // instead of stopping the program.
  const std::vector<FundamentalPeriod> huge = {
      period(PeriodFreq::Quarterly, "2024-06-30", "50000000000000000000000000000")};
  CompanyOverview pricey;
  pricey.prev_close = dec("10");
  filled = fundamentals::fill_latest_quarter(pricey, huge);
  EXPECT_FALSE(filled.market_cap);
  EXPECT_FALSE(filled.shares_outstanding);  // beyond 64 bits
}

TEST(PeriodOrder, SortAndWindowSelection) {
  // Frequencies and dates are mixed so that neither key is sorted beforehand.
  std::vector<FundamentalPeriod> periods = {
      period(PeriodFreq::Quarterly, "2023-06-30"), period(PeriodFreq::Annual, "2023-06-30"),
      period(PeriodFreq::Quarterly, "2022-06-30"), period(PeriodFreq::Annual, "2021-06-30"),
      period(PeriodFreq::Annual, "2022-06-30"),
  };
  fundamentals::sort_periods(periods);
  std::vector<std::string> order;
  // The frequency goes into the text because two periods share the date 2023-06-30 and must be
  // told apart.
  for (const auto& p : periods)
    order.push_back(std::string(key(p.freq)) + " " + vek::core::format_date(p.period_end));
  EXPECT_EQ(order, (std::vector<std::string>{"annual 2021-06-30", "annual 2022-06-30", "annual 2023-06-30",
                                             "quarterly 2022-06-30", "quarterly 2023-06-30"}));

  // 1y back from 2023-06-30 is 2022-06-30, which stays.
  auto one_year = fundamentals::periods_with_freq(periods, PeriodFreq::Annual, ValuationWindow::Y1);
  // Stops the test on a wrong size, since the next line reads the first element.
  ASSERT_EQ(one_year.size(), 2u);
  EXPECT_EQ(one_year[0].period_end, d("2022-06-30"));
  EXPECT_EQ(fundamentals::periods_with_freq(periods, PeriodFreq::Annual, ValuationWindow::Max).size(), 3u);
  // Three years back from 2023-06-30 is 2020-06-30, before both quarters.
  EXPECT_EQ(fundamentals::periods_with_freq(periods, PeriodFreq::Quarterly, ValuationWindow::Y3).size(), 2u);
  // An empty list has no newest period to count back from and must give an empty result.
  EXPECT_TRUE(fundamentals::periods_with_freq({}, PeriodFreq::Annual, ValuationWindow::Y1).empty());
}

TEST(PeriodOrder, WindowsAndMonthShifts) {
  // Input is trimmed and case does not matter; "all" and "max" mean the same window. An unknown or
  // empty text gives no value rather than a default window.
  EXPECT_EQ(ValuationWindow::parse(" 10Y "), ValuationWindow(ValuationWindow::Y10));
  EXPECT_EQ(ValuationWindow::parse("ALL"), ValuationWindow(ValuationWindow::Max));
  EXPECT_EQ(ValuationWindow::parse("max"), ValuationWindow(ValuationWindow::Max));
  EXPECT_EQ(ValuationWindow::parse("2y"), std::nullopt);
  EXPECT_EQ(ValuationWindow::parse(""), std::nullopt);
  // A day the target month lacks moves to that month's last day, so the result depends on leap
  // years: 29 February in 2024, 28 in 2023.
  EXPECT_EQ(fundamentals::months_back(d("2024-03-31"), 1), d("2024-02-29"));
  EXPECT_EQ(fundamentals::months_back(d("2023-03-31"), 1), d("2023-02-28"));
  EXPECT_EQ(fundamentals::months_back(d("2024-12-31"), 36), d("2021-12-31"));
  EXPECT_EQ(fundamentals::months_back(d("2024-02-29"), 12), d("2023-02-28"));
}

}  // namespace
