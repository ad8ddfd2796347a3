// The margins card and the analyst estimates card: trend rows, the overlay chart, the ratio
// table beside a derivation's tooltip, the estimates card full and with its parts missing,
// and both cards in a narrow column.

#include <string>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/research/margins.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/research/estimates_card_view.h"
#include "app/ui/pages/security/research/margins_card_view.h"
#include "core/decimal.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace margins_estimates_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::dec;
using core::FundamentalPeriod;
using core::theme::ThemeToken;
namespace research = app::security::research;

// The style is handed over as a function, not a value, so width is captured by copy: the parameter
// ends with this call, and a reference to it would dangle if the style were worked out later.
// Children stack downwards, which the tooltip under the ratio table relies on.
toolkit::View* panel(double width) {
  return toolkit::box(toolkit::Axis::Column, [width] {
    StyleRecord s;
    s.width = Length::px(width);
    s.set_padding(14, 12);
    s.background = app::theme::color(ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.radius = 6;
    return s;
  });
}

// Five years of quarters and annual periods: gross margin easing from 44 % to 41 %, the
// operating margin rising, the net margin dipping into a loss and back.
std::vector<FundamentalPeriod> periods() {
  // Ends up with 25 records: 20 quarters from March 2020 to December 2024, and one annual record
  // after each fourth quarter.
  std::vector<FundamentalPeriod> out;
  const unsigned months[] = {3, 6, 9, 12};
  // Paired with months by index so that each period end is a real date; 31 beside June would make
  // an invalid one.
  const unsigned days[] = {31, 30, 30, 31};
  // Percentages of revenue, one per quarter. gross and net both need 20 entries, as the loop
  // indexes them with i.
  const char* gross[] = {"44",   "43.6", "43.1", "42.8", "42.9", "42.2", "41.9", "41.5", "41.2", "41.6",
                         "41.3", "41",   "40.8", "41.1", "41.4", "41.2", "41",   "40.7", "40.9", "41.1"};
  const char* net[] = {"8", "6",   "3", "-2", "-4.5", "-1", "2", "4",    "5.5", "6",
                       "7", "6.5", "8", "9",  "9.5",  "10", "9", "10.5", "11",  "11.2"};
  for (int i = 0; i < 20; ++i) {
    FundamentalPeriod p;
    p.symbol = "DEMO";
    p.freq = core::PeriodFreq::Quarterly;
    // For i = 5 the year is 2020 + 5 / 4 = 2021 and the index 5 % 4 = 1, which gives 30 June 2021.
    p.period_end =
        std::chrono::year(2020 + i / 4) / std::chrono::month(months[i % 4]) / std::chrono::day(days[i % 4]);
    // With revenue fixed at 1000, one percent is 10, hence the factor below: 43.6 becomes a gross
    // profit of 436. Operating income needs no table, since 150 + 4i runs from 15 % to 22.6 % of
    // revenue.
    p.revenue = dec("1000");
    p.gross_profit = dec(gross[i]) * dec("10");
    p.operating_income = dec(std::to_string(150 + i * 4));
    // Negative for i = 3, 4 and 5, so the loss lasts from the December 2020 quarter to June 2021;
    // -4.5 gives -45.
    p.net_income = dec(net[i]) * dec("10");
    p.total_equity = dec("4200");
    p.fcf = dec(std::to_string(90 + i));
    p.accession = "0000320193-24-000123";
    out.push_back(p);
    // The year is its fourth quarter times four, not the sum of its quarters, so its margins equal
    // that quarter's: for 2020, 428 * 4 / 4000 = 42.8 %. The copy keeps the quarter's period end,
    // equity and accession, so freq has to tell the two records apart.
    if (i % 4 == 3) {
      FundamentalPeriod a = p;
      a.freq = core::PeriodFreq::Annual;
      a.revenue = dec("4000");
      // The amounts are optionals; these dereferences hold because p had each of them set above.
      a.gross_profit = *p.gross_profit * dec("4");
      a.operating_income = *p.operating_income * dec("4");
      a.net_income = *p.net_income * dec("4");
      a.fcf = *p.fcf * dec("4");
      out.push_back(a);
    }
  }
  // Quarterly and annual records are interleaved up to here.
  core::fundamentals::sort_periods(out);
  return out;
}

core::CompanyOverview overview() {
  core::CompanyOverview o;
  o.symbol = "DEMO";
  o.return_on_assets = dec("0.0812");
  o.forward_pe = dec("25");
  // earnings is optional and needs a value before a field can be written through it.
  o.earnings = core::EarningsSummary{};
  o.earnings->next_earnings_date = std::chrono::year(2026) / 3 / 5;
  core::AnalystEstimates e;
  e.target_low = dec("150");
  e.target_mean = dec("212.4");
  e.target_high = dec("260");
  e.analyst_count = 31;
  e.recommendation_mean = dec("2.4");
  e.recommendation_key = "buy";
  // All six arguments are strings, so swapping two of them still compiles. In each row below the
  // average lies between low and high, as in 1.51, 1.62, 1.7.
  const auto row = [](const char* period, const char* eps, const char* low, const char* high, const char* rev,
                      const char* growth) {
    core::EstimateRow r;
    r.period = period;
    r.eps_avg = dec(eps);
    r.eps_low = dec(low);
    r.eps_high = dec(high);
    r.revenue_avg = dec(rev);
    r.growth = dec(growth);
    return r;
  };
  // The +1q row is the one with negative growth, so the card shows a fall beside the rises.
  e.trend = {row("0q", "1.62", "1.51", "1.7", "94500000000", "0.052"),
             row("+1q", "1.48", "1.4", "1.59", "89100000000", "-0.035"),
             row("0y", "6.7", "6.45", "6.95", "391000000000", "0.09"),
             row("+1y", "7.32", "6.9", "7.88", "412000000000", "0.125")};
  o.estimates = e;
  return o;
}

}  // namespace margins_estimates_parts
}  // namespace

void margins_estimates_sheet(toolkit::View& page) {
  using namespace margins_estimates_parts;
  // Built on the first call and kept until the program ends. The cards are given the address of
  // the overview, which therefore stays valid after this function returns; the variants further
  // down are static for the same reason.
  static const std::vector<FundamentalPeriod> kPeriods = periods();
  static const core::CompanyOverview kOverview = overview();

  auto* margins = section(QStringLiteral("Margins card"));
  auto* mrow = flow(20, 12, app::theme::AlignItems::Start);
  // The width is fixed at 560 here, and o may be null, as in the 1Y picture.
  const auto margins_card = [&](core::ValuationWindow window, core::Cadence cadence, bool overlay,
                                const core::CompanyOverview* o) {
    auto* p = panel(560);
    p->add(security::research::margins_card({kPeriods, o, window, cadence, overlay, std::nullopt, nullptr}));
    return p;
  };
  mrow->add(captioned(QStringLiteral("trend, 5Y TTM"),
                      margins_card(core::ValuationWindow::Y5, core::Cadence::Ttm, false, &kOverview)));
  mrow->add(captioned(QStringLiteral("overlay, 3Y quarterly"),
                      margins_card(core::ValuationWindow::Y3, core::Cadence::Quarterly, true, &kOverview)));
  mrow->add(captioned(QStringLiteral("overlay, 1Y annual: two points, no overview"),
                      margins_card(core::ValuationWindow::Y1, core::Cadence::Annual, true, nullptr)));
  auto* tip = panel(560);
  // Uses the same periods, overview and window as the card below, so that the derivation belongs
  // to the table it is shown with.
  const auto rows = research::ratio_rows(kPeriods, &kOverview, core::ValuationWindow::Max);
  tip->add(security::research::margins_card({kPeriods, &kOverview, core::ValuationWindow::Max,
                                             core::Cadence::Annual, false, std::nullopt, nullptr}));
  // The caption promises ROE, so this counts on ROE being the first ratio row; a new row order
  // would put another ratio's derivation here. Without a derivation the panel holds the card
  // alone.
  if (rows[0].now.derivation)
    tip->add(components::tooltip_card(app::components::derivation_card(*rows[0].now.derivation)));
  mrow->add(captioned(QStringLiteral("annual, All-time, ROE derivation"), tip));
  margins->add(mrow);
  page.add(margins);

  auto* estimates = section(QStringLiteral("Analyst estimates"));
  auto* erow = flow(20, 12, app::theme::AlignItems::Start);
  const auto estimates_card = [&](const core::CompanyOverview* o, std::optional<core::Decimal> price,
                                  double width) {
    auto* p = panel(width);
    p->add(security::research::analyst_estimates_card({o, price}));
    return p;
  };
  erow->add(captioned(QStringLiteral("full, price 187.20"), estimates_card(&kOverview, dec("187.2"), 460)));
  // Each variant starts from a fresh overview(), so kOverview keeps its full data for the other
  // cards.
  static const core::CompanyOverview kNoEstimates = [] {
    core::CompanyOverview o = overview();
    o.estimates.reset();
    return o;
  }();
  erow->add(captioned(QStringLiteral("no estimates"), estimates_card(&kNoEstimates, dec("187.2"), 460)));
  // Forward P/E and earnings are absent too, and the analyst count is 1. The three price targets
  // stay.
  static const core::CompanyOverview kSparse = [] {
    core::CompanyOverview o = overview();
    o.estimates->trend.clear();
    o.estimates->recommendation_mean.reset();
    o.estimates->recommendation_key = "hold";
    o.estimates->analyst_count = 1;
    o.forward_pe.reset();
    o.earnings.reset();
    return o;
  }();
  erow->add(captioned(QStringLiteral("no forward rows, no price, recommendation without a mean"),
                      estimates_card(&kSparse, std::nullopt, 460)));
  // Only the high target changes, to match the low of 150, so the range has no width and high
  // minus low is zero. The mean target is still set.
  static const core::CompanyOverview kNoTarget = [] {
    core::CompanyOverview o = overview();
    o.estimates->target_high = dec("150");
    return o;
  }();
  erow->add(captioned(QStringLiteral("targets 150 / 150"), estimates_card(&kNoTarget, dec("187.2"), 460)));
  // The price of 275 is above the high target of 260, while 187.2 in the other cards lies between
  // low and mean.
  erow->add(captioned(QStringLiteral("narrow"), estimates_card(&kOverview, dec("275"), 400)));
  // Built by hand because the margins_card lambda has a fixed width.
  auto* narrow = panel(380);
  narrow->add(security::research::margins_card({kPeriods, &kOverview, core::ValuationWindow::Y5,
                                                core::Cadence::Quarterly, false, std::nullopt, nullptr}));
  erow->add(captioned(QStringLiteral("margins, narrow"), narrow));
  estimates->add(erow);
  page.add(estimates);
}

}  // namespace vek::app::ui::gallery
