/*
 * Builds made-up but repeatable company research for a portfolio that already has its securities,
 * holdings and bars. One loop runs per security: it draws share count and revenue, fills an
 * overview around the last closes, takes three backdated copies of it, then derives annual and
 * quarterly periods with their filings. The overview's valuation ratios are written last, because
 * they are computed from those periods. The helpers share one random stream with the loop, so
 * adding, removing or moving a draw changes the figures that come after it. Amounts are kept as
 * integers (cents, ten-thousandths) and turned into decimals only when stored.
 */
#include "bench/support/research.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>

#include "bench/support/portfolio.h"
#include "bench/support/rng.h"
#include "core/fundamentals/multiples.h"
#include "core/sector_profile.h"
#include "core/unicode.h"

namespace vek::bench {

namespace {
namespace research_detail {

using namespace std::chrono;
using core::Decimal;

// Reads v as a count of units of 10^-scale: fixed(1234, 2) is 12.34 and fixed(-50, 3) is -0.050.
// The sign goes in separately because from_parts takes an unsigned magnitude. The result is
// dereferenced unchecked, so v and scale must make a valid Decimal.
Decimal fixed(int64_t v, uint32_t scale) {
  return *Decimal::from_parts(static_cast<Decimal::u128>(v < 0 ? -v : v), scale, v < 0);
}

// Six names for the five rows taken per company: the rotation by company index then never repeats
// a holder within one list. Keep at least five here. kFunds and kInsiders have four names for
// three rows for the same reason.
constexpr std::array<const char*, 6> kHolders = {"Harbor Index Trust",       "Northfield Capital",
                                                 "Granite Asset Management", "Bluewater Advisors",
                                                 "Summit Pension Fund",      "Meridian Partners"};
constexpr std::array<const char*, 4> kFunds = {"Total Market Index Fund", "Growth Leaders Fund",
                                               "Dividend Income Fund", "Mid Cap Value Fund"};
constexpr std::array<const char*, 4> kInsiders = {"A. Moreau", "J. Lindqvist", "R. Okafor", "S. Tanaka"};
// Indexed directly by the insider's position, without wrapping, so it needs at least three
// entries.
constexpr std::array<const char*, 4> kRelations = {"Chief Executive Officer", "Chief Financial Officer",
                                                   "Director", "General Counsel"};

core::Date date_of(sys_days d) { return year_month_day{d}; }

// The last day of the month `back` months before the given month.
core::Date month_end(year_month_day from, int back) {
  // Subtracting from a year_month carries over the year and avoids days that do not exist. From
  // March with back = 3 this gives December of the year before, and the last day is then looked
  // up, so February comes out as 28 or 29.
  const year_month ym = year_month{from.year(), from.month()} - months(back);
  return year_month_day{year_month_day_last{ym.year(), month_day_last{ym.month()}}};
}

// The last close in cents, the 52-week extremes and the close a year before, from the bars.
struct PriceFacts {
  // These stay zero for a security without bars, and the code that divides by a price checks for
  // that.
  int64_t last = 0, prev = 0, high = 0, low = 0, year_ago = 0;
  int64_t avg_volume = 0;
};

// A product that to_i64 cannot give as an integer counts as 0.
int64_t cents_of(const Decimal& d) { return (d * Decimal(100)).to_i64().value_or(0); }

// Expects bars in ascending time order, since the last element is taken as the latest close. The
// extremes come from closes, not from intraday highs and lows.
PriceFacts price_facts(const std::vector<core::PriceBar>& bars) {
  PriceFacts f;
  if (bars.empty()) return f;
  const size_t n = bars.size();
  // The window is the last 252 bars, or the whole series when it is shorter: 300 bars start at
  // index 48, 100 bars at index 0.
  const size_t from = n > 252 ? n - 252 : 0;
  f.last = cents_of(bars.back().close);
  // With a single bar the previous close is that same bar, so the index never goes below zero.
  f.prev = cents_of(bars[n > 1 ? n - 2 : 0].close);
  f.high = f.low = f.last;
  int64_t volume = 0;
  for (size_t i = from; i < n; ++i) {
    const int64_t c = cents_of(bars[i].close);
    f.high = std::max(f.high, c);
    f.low = std::min(f.low, c);
    volume += bars[i].volume;
  }
  // The first bar of the window stands for the close a year ago; for a short series that is simply
  // the oldest bar.
  f.year_ago = cents_of(bars[from].close);
  // The divisor is at least 1, because an empty series has returned above.
  f.avg_volume = volume / static_cast<int64_t>(n - from);
  return f;
}

// Zero-pads the parts to fixed widths: cik 1000007, year 2023 and seq 1 give
// "0001000007-23-000001". The result is unique only if the caller does not reuse seq for the same
// cik and year.
std::string accession_of(uint64_t cik, int year, int seq) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%010llu-%02d-%06d", static_cast<unsigned long long>(cik), year % 100, seq);
  return buf;
}

// Lower-cases the ticker and appends the period end: "ABC" with 2023-12-31 gives
// "abc-20231231.htm".
std::string document_of(const std::string& ticker, core::Date end) {
  std::string t = core::unicode::ascii_lower(ticker);
  char buf[32];
  std::snprintf(buf, sizeof buf, "-%04d%02u%02u.htm", static_cast<int>(end.year()),
                static_cast<unsigned>(end.month()), static_cast<unsigned>(end.day()));
  return t + buf;
}

// Reported figures of one period, in dollars, scaled from the company's yearly revenue.
core::FundamentalPeriod period_of(Rng& rng, const std::string& symbol, core::PeriodFreq freq, core::Date end,
                                  int64_t revenue, int64_t shares) {
  // The `revenue` argument is a yearly rate for quarters too. Shares must not be zero, since EPS
  // divides by them.
  core::FundamentalPeriod p;
  p.symbol = symbol;
  p.freq = freq;
  p.period_end = end;
  // A quarter is a fourth of the year's revenue give or take a fortieth: 400 million a year gives
  // 90 to 110 million. Annual periods take the revenue as it is and make no draw here.
  const int64_t rev =
      freq == core::PeriodFreq::Annual ? revenue : revenue / 4 + rng.between(-revenue / 40, revenue / 40);
  const int64_t gross = rev * rng.between(35, 70) / 100;
  const int64_t operating = gross * rng.between(20, 60) / 100;
  // Each profit line is a percentage of the one above it, which keeps gross, operating and net in
  // order. In about 8 % of periods a fifth of revenue is taken off as well: on revenue of 100, a
  // net of 14 becomes -6.
  const int64_t net = operating * rng.between(55, 85) / 100 - (rng.per_mille() < 80 ? rev / 5 : 0);
  p.revenue = Decimal(rev);
  p.gross_profit = Decimal(gross);
  p.operating_income = Decimal(operating);
  p.net_income = Decimal(net);
  p.dep_amort = Decimal(rev * rng.between(2, 8) / 100);
  p.ebitda = Decimal(operating) + *p.dep_amort;
  p.shares_diluted = Decimal(shares);
  p.eps_diluted = (Decimal(net) / Decimal(shares)).round_dp(2);
  // Debt, cash and equity are balances at a date, not flows, so they scale with the yearly revenue
  // even in a quarterly period.
  p.total_debt = Decimal(revenue * rng.between(10, 120) / 100);
  p.cash_and_equivalents = Decimal(revenue * rng.between(5, 60) / 100);
  p.total_equity = Decimal(revenue * rng.between(40, 200) / 100);
  p.fcf = Decimal(net * rng.between(70, 120) / 100);
  // Now and then a figure the source did not report.
  if (rng.per_mille() < 60) p.gross_profit.reset();
  // Dropping a figure here affects nothing else, because the other lines were computed from the
  // local integers.
  if (rng.per_mille() < 40) p.fcf.reset();
  return p;
}

}  // namespace research_detail
}  // namespace

// Overviews follow the order of p.securities. `earlier` gets three entries per security, oldest
// first, and `periods` gets seventeen: five annual, then twelve quarterly. Filings are grouped by
// security, newest first within each group.
Research research_for(const Portfolio& p, uint64_t seed) {
  using namespace research_detail;
  // A stream of its own, so the rest of the portfolio stays as it was.
  Rng rng(seed ^ 0x5eed'0f'c0'4e'a2'c4ULL);
  // And one for the revenue trends, so the other research figures stay as they were.
  Rng trend(seed ^ 0x9a0e'7b'31'd2'55'08ULL);
  Research r;
  const sys_days end_day{p.last_day};
  r.fetched_at = core::Instant(end_day) + hours(22);
  // Picks the first security, in portfolio order, that still has a holding. If none is held,
  // facts_symbol keeps its initial value.
  std::set<std::string> held;
  for (const core::Holding& h : p.holdings) held.insert(h.security_id.str());
  for (const core::Security& s : p.securities)
    if (held.count(s.id.str())) {
      r.facts_symbol = s.id.str();
      break;
    }

  const int year_now = static_cast<int>(p.last_day.year());
  const int n = static_cast<int>(p.securities.size());
  for (int i = 0; i < n; ++i) {
    const core::Security& s = p.securities[static_cast<size_t>(i)];
    const std::string symbol = s.id.str();
    // The chosen security uses facts_cik, so its filings carry the same number as the one kept in
    // the result. Others get distinct numbers by index: index 3 gives 1000021.
    const uint64_t cik = symbol == r.facts_symbol ? r.facts_cik : 1'000'000ULL + static_cast<uint64_t>(i) * 7;
    const auto bars = p.bars.find(s.id);
    // A security that is missing from the bars map, or has an empty series, gets zero prices
    // instead of being skipped.
    const PriceFacts px = bars == p.bars.end() ? PriceFacts{} : price_facts(bars->second);
    const int64_t shares = rng.between(50, 4'000) * 1'000'000;
    const int64_t revenue = rng.between(200, 90'000) * 1'000'000;
    // Revenue compounds at the company's own yearly rate (-12 % to +35 %) towards `revenue`
    // in the last fiscal year, so growth figures differ from company to company.
    const double yearly = 1.0 + static_cast<double>(trend.between(-120, 350)) / 1000.0;
    const sys_days last_fiscal_end{year{year_now - 1} / December / 31};
    const auto revenue_at = [&](core::Date end) {
      // Years are counted back from the last fiscal year end. At a yearly factor of 1.10, a period
      // two years earlier has about revenue / 1.21. For a later date the count is negative, so
      // growth simply continues past that year end.
      const double years = static_cast<double>((last_fiscal_end - sys_days{end}).count()) / 365.25;
      return static_cast<int64_t>(std::llround(static_cast<double>(revenue) / std::pow(yearly, years)));
    };

    core::CompanyOverview o;
    o.symbol = symbol;
    o.name = s.name;
    o.exchange = i % 3 == 0 ? "NYSE" : "NASDAQ";
    o.currency = s.currency;
    // The eleven company sectors in turn, as providers label them.
    o.sector = std::string(core::Sector(static_cast<core::Sector::Kind>(i % 11)).label());
    o.industry = std::string(*o.sector) + " Services";
    o.description = s.name + " designs, makes and sells products in the " + *o.sector +
                    " sector. It sells through its own channels and partners in several regions.";
    o.employees = static_cast<uint64_t>(rng.between(40, 240'000));
    // Some sites come without a scheme, as providers give them.
    o.website = (i % 2 == 0 ? "https://www." : "www.") + core::unicode::ascii_lower(symbol) + ".example.com";
    o.market_cap = Decimal(shares) * fixed(px.last, 2);
    // Divides the price by a drawn multiple of 8 to 45, with a floor of one cent, and makes about
    // 7 % negative. A close of 90.00 and a multiple of 20 give 4.50. The estimates and the
    // quarterly history below scale from this value; the current overview's own EPS is replaced
    // once the periods exist.
    const int64_t eps_cents =
        std::max<int64_t>(px.last / rng.between(8, 45), 1) * (rng.per_mille() < 70 ? -1 : 1);
    o.eps = fixed(eps_cents, 2);
    if (eps_cents > 0) o.pe_ratio = (fixed(px.last, 2) / fixed(eps_cents, 2)).round_dp(2);
    o.forward_pe = fixed(rng.between(800, 4'000), 2);
    // One security in four has no yield. The others are fractions with four places, so 450 means
    // 0.0450, or 4.5 %.
    if (i % 4 != 1) o.dividend_yield = fixed(rng.between(0, 450), 4);
    o.week52_high = fixed(px.high, 2);
    o.week52_low = fixed(px.low, 2);
    o.avg_volume = Decimal(px.avg_volume);
    o.beta = fixed(rng.between(40, 220), 2);
    o.prev_close = fixed(px.prev, 2);
    o.open = fixed(px.prev + px.prev * rng.between(-100, 100) / 10'000, 2);
    // The open lies within 1 % of the previous close, and these bounds go 1 % beyond the higher
    // and lower of the two closes, so the open stays inside the day's range.
    o.day_high = fixed(std::max(px.last, px.prev) * 101 / 100, 2);
    o.day_low = fixed(std::min(px.last, px.prev) * 99 / 100, 2);
    o.profit_margin = fixed(rng.between(-50, 350), 3);
    o.return_on_equity = fixed(rng.between(-40, 450), 3);
    o.return_on_assets = fixed(rng.between(-20, 180), 3);
    o.ev_to_ebitda = fixed(rng.between(500, 3'500), 2);
    o.price_to_sales = fixed(rng.between(50, 1'500), 2);
    o.short_ratio = fixed(rng.between(50, 900), 2);
    o.shares_outstanding = static_cast<uint64_t>(shares);
    // A fraction, not a percentage: from 100.00 to 120.00 is 2000 ten-thousandths, or 0.2000. The
    // check avoids dividing by zero when there are no bars.
    if (px.year_ago > 0) o.week52_change = fixed((px.last - px.year_ago) * 10'000 / px.year_ago, 4);

    // Three other securities of the same universe.
    for (int k = 1; k <= 3 && n > 1; ++k) {
      // Steps of seven, wrapped round the list: index 2 of 10 gives 9, 6 and 3. In a small
      // universe a step can land on the security itself, which is skipped, so the list may hold
      // fewer than three.
      const core::Security& other = p.securities[static_cast<size_t>((i + k * 7) % n)];
      if (other.id == s.id) continue;
      core::RelatedSecurity rel;
      rel.symbol = other.id.str();
      rel.name = other.name;
      rel.currency = other.currency;
      // The last price stays unset when the other security has no bars.
      if (auto b = p.bars.find(other.id); b != p.bars.end() && !b->second.empty())
        rel.last = b->second.back().close;
      rel.change_pct = fixed(rng.between(-400, 400), 2);
      o.related.push_back(std::move(rel));
    }

    core::EarningsSummary e;
    e.period = "Q1 " + std::to_string(year_now);
    e.eps_estimate = fixed(std::abs(eps_cents) / 4, 2);
    e.eps_actual = fixed(std::abs(eps_cents) / 4 + rng.between(-5, 8), 2);
    e.revenue = Decimal(revenue / 4);
    e.revenue_yoy_pct = fixed(rng.between(-800, 2'500), 2);
    e.next_earnings_date = date_of(end_day + days(rng.between(10, 60)));
    o.earnings = e;
    // Runs from the fourth quarter down, so the history is newest first.
    for (int q = 4; q >= 1; --q) {
      core::EarningsQuarter eq;
      eq.period = std::to_string(q) + "Q" + std::to_string(year_now - 1);
      eq.eps_estimate = fixed(std::abs(eps_cents) / 4, 2);
      eq.eps_actual = fixed(std::abs(eps_cents) / 4 + rng.between(-6, 9), 2);
      eq.revenue = Decimal(revenue / 4 + rng.between(-revenue / 50, revenue / 50));
      eq.earnings = Decimal(revenue / 4 * rng.between(2, 20) / 100);
      o.earnings_history.push_back(std::move(eq));
    }

    core::AnalystEstimates est;
    // The three percentage ranges meet at 95 and 125 but do not overlap, which keeps low <= mean
    // <= high without sorting.
    est.target_mean = fixed(px.last * rng.between(95, 125) / 100, 2);
    est.target_high = fixed(px.last * rng.between(125, 170) / 100, 2);
    est.target_low = fixed(px.last * rng.between(60, 95) / 100, 2);
    est.analyst_count = static_cast<uint32_t>(rng.between(3, 45));
    est.recommendation_mean = fixed(rng.between(12, 42), 1);
    // The mean runs from 1.2 to 4.2 and lower is better: 1.9 is a "buy", 2.0 already a "hold".
    est.recommendation_key = *est.recommendation_mean < Decimal(2) ? "buy" : "hold";
    const char* horizons[] = {"0q", "+1q", "0y", "+1y"};
    for (const char* h : horizons) {
      core::EstimateRow row;
      row.period = h;
      // The 'q' is the second character in "0q" and the third in "+1q". Reading h[2] of a
      // two-character label hits its terminator, so the test stays in bounds. Quarterly rows use a
      // fourth of the yearly figure.
      const int64_t base = std::abs(eps_cents) / (h[1] == 'q' || h[2] == 'q' ? 4 : 1);
      row.eps_avg = fixed(base, 2);
      row.eps_low = fixed(base * 85 / 100, 2);
      row.eps_high = fixed(base * 115 / 100, 2);
      row.revenue_avg = Decimal(h[1] == 'q' || h[2] == 'q' ? revenue / 4 : revenue);
      row.growth = fixed(rng.between(-100, 400), 3);
      est.trend.push_back(std::move(row));
    }
    o.estimates = est;

    core::OwnershipSummary own;
    own.insiders_pct = fixed(rng.between(1, 250), 4);
    own.institutions_pct = fixed(rng.between(3'000, 9'200), 4);
    // Built on the institutions' share plus at most 0.03, so it is never below that share and
    // stays at or under 0.95.
    own.institutions_float_pct = *own.institutions_pct + fixed(rng.between(0, 300), 4);
    own.institutions_count = static_cast<uint64_t>(rng.between(80, 4'000));
    o.ownership = own;

    // The latest quarter's holders, then the same holders a quarter earlier and so on.
    const year_month_day quarter_end{year{year_now}, month{3}, day{31}};
    // Appends to the lists it is given, so a caller reusing an overview must clear them first.
    // Names depend only on the security's index and therefore match from quarter to quarter, while
    // the share counts are drawn anew.
    auto holders_at = [&](int quarters_back, std::vector<core::HolderRow>& institutions,
                          std::vector<core::HolderRow>& funds) {
      const core::Date report_day = month_end(quarter_end, 3 * quarters_back);
      for (size_t h = 0; h < 5; ++h) {
        core::HolderRow row;
        row.holder = kHolders[(static_cast<size_t>(i) + h) % kHolders.size()];
        // Between 0.5 % and 8 % of the shares outstanding: of 1 billion shares, a draw of 80 gives
        // 80 million. Five such rows cannot exceed 40 % together.
        row.shares = static_cast<uint64_t>(shares / 100 * rng.between(5, 80) / 10);
        // Derived from the row's own share count so that the two agree: 80 million of 1 billion
        // gives 800 ten-thousandths, or 0.0800.
        row.pct_held = fixed(static_cast<int64_t>(*row.shares * 10'000 / static_cast<uint64_t>(shares)), 4);
        row.value = Decimal(static_cast<int64_t>(*row.shares)) * fixed(px.last, 2);
        row.report_date = report_day;
        row.pct_change = fixed(rng.between(-1'500, 2'000), 4);
        institutions.push_back(std::move(row));
      }
      for (size_t f = 0; f < 3; ++f) {
        core::HolderRow row;
        row.holder = kFunds[(static_cast<size_t>(i) + f) % kFunds.size()];
        row.shares = static_cast<uint64_t>(shares / 100 * rng.between(3, 40) / 10);
        row.pct_held = fixed(static_cast<int64_t>(*row.shares * 10'000 / static_cast<uint64_t>(shares)), 4);
        row.value = Decimal(static_cast<int64_t>(*row.shares)) * fixed(px.last, 2);
        row.report_date = report_day;
        funds.push_back(std::move(row));
      }
    };
    // Dates the figure 15 days before the last day, plus 30 for each month back, with the prior
    // figure 30 days before that: one month back gives 45 and 75 days. The two share counts are
    // independent draws.
    auto short_at = [&](int months_back) {
      core::ShortInterest si;
      const sys_days as_of = end_day - days(15 + 30 * months_back);
      si.shares_short = static_cast<uint64_t>(shares / 1'000 * rng.between(5, 90));
      si.prior_month = static_cast<uint64_t>(shares / 1'000 * rng.between(5, 90));
      si.pct_float = fixed(rng.between(50, 1'200), 4);
      si.as_of = date_of(as_of);
      si.prior_as_of = date_of(as_of - days(30));
      si.short_ratio = fixed(rng.between(50, 900), 2);
      return si;
    };
    holders_at(0, o.institutions, o.funds);
    o.short_interest = short_at(0);
    for (size_t k = 0; k < 3; ++k) {
      core::InsiderHolder ih;
      ih.name = kInsiders[(static_cast<size_t>(i) + k) % kInsiders.size()];
      ih.relation = kRelations[k];
      ih.shares = static_cast<uint64_t>(rng.between(10'000, 4'000'000));
      ih.latest_transaction = k == 0 ? "Sale" : "Stock Award";
      ih.transaction_date = date_of(end_day - days(rng.between(5, 200)));
      // Copied rather than moved, because the transaction below still reads the name, relation and
      // date, which keeps the two rows consistent.
      o.insider_holders.push_back(ih);
      core::InsiderTransaction it;
      it.insider = ih.name;
      it.relation = ih.relation;
      it.shares = static_cast<uint64_t>(rng.between(1'000, 90'000));
      it.text = k == 0 ? "Sale at price " + fixed(px.last, 2).to_string() + " per share." : "Stock award.";
      // Only the sale has a value; for stock awards it stays unset.
      if (k == 0) it.value = Decimal(static_cast<int64_t>(*it.shares)) * fixed(px.last, 2);
      it.date = ih.transaction_date;
      o.insider_transactions.push_back(std::move(it));
    }
    core::NetInsiderActivity net;
    net.period = "6m";
    net.buy_shares = static_cast<uint64_t>(rng.between(0, 50'000));
    net.sell_shares = static_cast<uint64_t>(rng.between(0, 120'000));
    // Both sides are made signed before subtracting, since sales may exceed purchases: 10,000
    // bought and 30,000 sold is -20,000, where unsigned arithmetic would wrap.
    net.net_shares = static_cast<int64_t>(*net.buy_shares) - static_cast<int64_t>(*net.sell_shares);
    net.net_pct = fixed(rng.between(-300, 200), 4);
    o.net_insider = net;
    o.fetched_at = r.fetched_at;

    // Three earlier fetches, a quarter apart, for the histories.
    for (int back = 3; back >= 1; --back) {
      // Must run before `o` is moved into the result. The copies keep the EPS and ratios drawn
      // above; only the current overview is rewritten from the periods later.
      core::CompanyOverview old = o;
      old.institutions.clear();
      old.funds.clear();
      holders_at(back, old.institutions, old.funds);
      old.short_interest = short_at(back);
      old.fetched_at = r.fetched_at - days(91 * back);
      r.earlier.push_back(std::move(old));
    }
    r.overviews.push_back(std::move(o));

    // Five fiscal years and twelve quarters; one company in four reports through the other
    // source, whose periods carry no accession.
    const bool edgar = i % 4 != 3;
    std::vector<FilingRow> filings;
    // One counter runs through the company's annual, quarterly and current reports, so no two of
    // its accession numbers are equal.
    int seq = 1;
    auto add_period = [&](core::PeriodFreq freq, core::Date end, std::string label) {
      core::FundamentalPeriod fp = period_of(rng, symbol, freq, end, revenue_at(end), shares);
      fp.fiscal_label = std::move(label);
      fp.source = edgar ? core::PeriodSource::Edgar : core::PeriodSource::Yahoo;
      if (edgar) {
        const bool annual = freq == core::PeriodFreq::Annual;
        FilingRow f;
        f.symbol = symbol;
        f.cik = cik;
        f.form = annual ? "10-K" : "10-Q";
        // Annual reports are filed 58 days after the period and quarterly ones 38. Fiscal 2022 is
        // thus filed on 2023-02-27, and its accession carries the filing year, 23.
        f.filing_date = date_of(sys_days{end} + days(annual ? 58 : 38));
        f.accession = accession_of(cik, static_cast<int>(f.filing_date.year()), seq++);
        f.report_date = end;
        f.primary_document = document_of(symbol, end);
        f.description = annual ? "Annual report" : "Quarterly report";
        // Must come before the move below, which leaves the filing's strings unspecified. This is
        // the link from a period to its filing.
        fp.accession = f.accession;
        filings.push_back(std::move(f));
      }
      r.periods.push_back(std::move(fp));
    };
    // The periods of all companies share one vector; this index marks where the current company's
    // begin.
    const size_t first_period = r.periods.size();
    for (int y = year_now - 5; y < year_now; ++y)
      add_period(core::PeriodFreq::Annual, year_month_day{year{y}, month{12}, day{31}},
                 "FY" + std::to_string(y));
    // Twelve quarters ending with March of the current year, so the first ends in June three years
    // earlier.
    for (int q = 11; q >= 0; --q) {
      const core::Date end = month_end(quarter_end, 3 * q);
      // Rounds the month up to its quarter: 3 gives 1, 6 gives 2, 12 gives 4.
      const int quarter = static_cast<int>((static_cast<unsigned>(end.month()) + 2) / 3);
      add_period(core::PeriodFreq::Quarterly, end,
                 "Q" + std::to_string(quarter) + " FY" + std::to_string(static_cast<int>(end.year())));
    }
    // The overview's EPS and P/E are the company's own trailing figures, so the EPS read
    // beside the P/E is the one it divides by (a provider's overview agrees with its filings).
    std::vector<core::FundamentalPeriod> filed(r.periods.begin() + static_cast<std::ptrdiff_t>(first_period),
                                               r.periods.end());
    // The annual and quarterly periods were appended as two runs and need merging by date. A
    // fiscal year and its fourth quarter end on the same day; the stable sort keeps the annual one
    // first. Only this copy is reordered.
    std::stable_sort(filed.begin(), filed.end(),
                     [](const auto& a, const auto& b) { return a.period_end < b.period_end; });
    // The overview pushed earlier in this pass. `o` has been moved from and must not be read here.
    core::CompanyOverview& written = r.overviews.back();
    // Cleared first, so that a company without a trailing EPS shows neither figure instead of the
    // drawn ones.
    written.eps.reset();
    written.pe_ratio.reset();
    if (const auto eps = core::multiples::trailing_eps(filed, p.last_day)) {
      written.eps = eps->round_dp(2);
      // Divides by the rounded EPS, the one that is stored: 90.00 over 4.50 gives 20.00. A loss,
      // or an EPS that rounds to zero, leaves the P/E unset.
      if (written.eps->is_positive()) written.pe_ratio = (fixed(px.last, 2) / *written.eps).round_dp(2);
    }
    // And so are its EV/EBITDA and P/S: the market cap (plus debt less cash) over the
    // trailing EBITDA and revenue; none for a loss.
    written.ev_to_ebitda.reset();
    written.price_to_sales.reset();
    if (const auto trailing = core::multiples::trailing_at(filed, p.last_day);
        trailing && written.market_cap) {
      const Decimal cap = *written.market_cap;
      // Debt or cash that was not reported counts as zero. A cap of 100 billion with 20 of debt
      // and 5 of cash gives 115 billion; over an EBITDA of 10 billion that is 11.50.
      const Decimal ev =
          cap + trailing->total_debt.value_or(Decimal()) - trailing->cash_and_equivalents.value_or(Decimal());
      if (trailing->ebitda && trailing->ebitda->is_positive())
        written.ev_to_ebitda = (ev / *trailing->ebitda).round_dp(2);
      if (trailing->revenue && trailing->revenue->is_positive())
        written.price_to_sales = (cap / *trailing->revenue).round_dp(2);
    }
    if (edgar) {
      // A current report after each year's annual one.
      for (int y = year_now - 3; y < year_now; ++y) {
        FilingRow f;
        f.symbol = symbol;
        f.cik = cik;
        f.form = "8-K";
        f.filing_date = date_of(sys_days{year_month_day{year{y}, month{5}, day{14}}});
        // The counter stands at 18 here, after the seventeen periods.
        f.accession = accession_of(cik, y, seq++);
        f.primary_document = core::unicode::ascii_lower(symbol) + "-8k.htm";
        f.description = "Current report";
        filings.push_back(std::move(f));
      }
      // Sorted within the company before being appended, so the result stays grouped by security.
      std::stable_sort(filings.begin(), filings.end(),
                       [](const FilingRow& a, const FilingRow& b) { return a.filing_date > b.filing_date; });
      for (FilingRow& f : filings) r.filings.push_back(std::move(f));
    }
  }
  return r;
}

}  // namespace vek::bench
