// The valuation module: the period-end table, the history chart with its band and median,
// one point, no bars, no fundamentals, the bridge collapsed and expanded, history rows with
// and without ranks, and the module in a narrow column.

#include <chrono>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/security/valuation/view_model.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/research/valuation_history_view.h"
#include "app/ui/pages/security/valuation_module_view.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace valuation_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::dec;
using core::theme::ThemeToken;
using namespace std::chrono;
namespace valuation = app::security::valuation;
namespace research = app::security::research;

// The style function captures width by value, so it can run again after panel() has returned
// without reading a dead stack frame.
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

// Builds one period whose figures grow with i, so a series of them has a trend. Revenue, net
// income and EBITDA are in hundreds of millions here and reach full units only in periods();
// shares, debt and cash are already whole numbers and must not be scaled again.
core::FundamentalPeriod period(core::PeriodFreq freq, core::Date end, int i) {
  core::FundamentalPeriod p;
  p.symbol = "DEMO";
  p.freq = freq;
  p.period_end = end;
  // An annual period carries four quarters' worth of the flow figures. With i = 3 the quarter's
  // revenue is 900 + 45 = 945 and the year's is 3780. Equity is a balance at a date, so it takes
  // no factor.
  const int scale = freq == core::PeriodFreq::Annual ? 4 : 1;
  p.revenue = core::Decimal(int64_t{(900 + 15 * i) * scale});
  p.net_income = core::Decimal(int64_t{(120 + (i % 5) * 9) * scale});
  p.ebitda = core::Decimal(int64_t{(260 + 4 * i) * scale});
  p.total_equity = core::Decimal(int64_t{2400 + 30 * i});
  p.shares_diluted = dec("15234000000");
  p.total_debt = dec("98000000000");
  p.cash_and_equivalents = dec("61555000000");
  p.accession = "0000320193-24-000123";
  return p;
}

// Returns 24 quarters, from March 2019 to December 2024, with an annual period after each fourth
// one. The annual rows share the end date and index of the quarter just before them, so the two
// frequencies stay in step.
valuation::PeriodsBySymbol periods() {
  std::vector<core::FundamentalPeriod> out;
  for (int i = 0; i < 24; ++i) {
    // Stepping a year_month and applying last afterwards gives the true month end: March 31, then
    // June 30. Adding months to a full date could land on a day that doesn't exist.
    const year_month ym = year(2019) / March + months(3 * i);
    out.push_back(period(core::PeriodFreq::Quarterly, ym / last, i));
    if (i % 4 == 3) out.push_back(period(core::PeriodFreq::Annual, ym / last, i));
  }
  // Dereferencing without a check relies on period() having set all four fields; a period built
  // without one of them would break this loop.
  for (auto& p : out) {
    *p.revenue = *p.revenue * dec("100000000");
    *p.net_income = *p.net_income * dec("100000000");
    *p.ebitda = *p.ebitda * dec("100000000");
    *p.total_equity = *p.total_equity * dec("100000000");
  }
  return {{"DEMO", out}};
}

// Month-start closes over five years, swinging around a rising line.
std::vector<core::PriceBar> bars(int months_count) {
  std::vector<core::PriceBar> out;
  // A count of 0 returns an empty list and 1 returns a single close, which is how the sheet gets
  // its "no bars" and "one point" cases. 60 covers April 2019 to March 2024.
  for (int i = 0; i < months_count; ++i) {
    const year_month ym = year(2019) / April + months(i);
    core::PriceBar b;
    b.security_id = core::SecurityId("DEMO");
    b.ts = core::Instant(sys_days(ym / day(3)) + hours(21));
    // The remainder runs from 0 to 22, so the swing stays within -11 and 11 and is the same on
    // each run. For i = 0 the close is 120 + 0 - 11 = 109, for i = 1 it is 120 + 2 + 3 = 125.
    const int swing = (i * 37) % 23 - 11;
    b.close = core::Decimal(int64_t{120 + i * 2 + swing});
    out.push_back(b);
  }
  return out;
}

valuation::ValuationView view(int months_count, bool annual, const char* key) {
  // The inputs hold pointers to these two maps, so they are static: built on the first call,
  // shared by later ones and alive until the program ends.
  static const valuation::PeriodsBySymbol kPeriods = periods();
  static const valuation::OverviewsBySymbol kOverviews;
  // The list has a name so that it lives through build_view(), however the inputs refer to it.
  const std::vector<core::PriceBar> list = bars(months_count);
  valuation::ValuationInputs in;
  in.symbol = "DEMO";
  in.periods = &kPeriods;
  in.overviews = &kOverviews;
  in.bars_symbol = "DEMO";
  in.bars = list;
  in.multiple_key = key;
  in.cik = 320193;
  in.window = core::ValuationWindow::Y5;
  in.annual = annual;
  return valuation::build_view(in);
}

// Puts the module for a finished view into a panel. The two flags are only starting values: they
// go into signals that the module receives, so its table and expanded states can change later.
toolkit::View* module(const valuation::ValuationView& v, bool table, bool expanded, double width) {
  auto* p = panel(width);
  reactive::Signal<bool> table_signal;
  reactive::Signal<bool> expanded_signal;
  // The signals are created inside the panel's own scope, which ties their lifetime to the panel.
  // The handles are declared outside the lambda because module_view() needs them after run() has
  // returned.
  p->scope().run([&] {
    table_signal = reactive::create_signal(table);
    expanded_signal = reactive::create_signal(expanded);
  });
  p->add(security::valuation::module_view(v, table_signal, expanded_signal, nullptr));
  return p;
}

}  // namespace valuation_parts
}  // namespace

void valuation_sheet(toolkit::View& page) {
  using namespace valuation_parts;
  auto* modules = section(QStringLiteral("Valuation module"));
  auto* row = flow(20, 12, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("table, annual, bridge collapsed"),
                     module(view(60, true, "pe_ltm"), true, false, 620)));
  row->add(captioned(QStringLiteral("chart with band and median (EV/EBITDA), bridge expanded"),
                     module(view(60, false, "tev_ebitda"), false, true, 620)));
  row->add(captioned(QStringLiteral("one point"), module(view(1, false, "pe_ltm"), false, false, 620)));
  row->add(captioned(QStringLiteral("no bars"), module(view(0, false, "pe_ltm"), true, false, 620)));
  // A default view that never went through build_view() stands for a security with no
  // fundamentals.
  valuation::ValuationView none;
  row->add(captioned(QStringLiteral("no fundamentals"), module(none, true, false, 620)));
  row->add(captioned(QStringLiteral("narrow 360"), module(view(60, false, "price_book"), true, true, 360)));
  modules->add(row);
  page.add(modules);

  auto* rows = section(QStringLiteral("History rows"));
  auto* list = panel(620);
  valuation::MultipleHistoryRow ranked;
  ranked.label = "P/E";
  ranked.current = dec("23.45");
  ranked.percentile_rank = 62;
  ranked.quartiles = core::Quartiles{dec("18"), dec("21.5"), dec("26")};
  ranked.related_median = dec("19.8");
  // Copying the first row keeps its quartiles, so this one differs in label, value, a rank at the
  // top of the range and the absence of a related median.
  valuation::MultipleHistoryRow edge = ranked;
  edge.label = "EV/EBITDA";
  edge.current = dec("6");
  edge.percentile_rank = 100;
  edge.related_median.reset();
  // A negative multiple with no rank, quartiles or related median.
  valuation::MultipleHistoryRow bare;
  bare.label = "P/B";
  bare.current = dec("-7.25");
  // The reverse case: a rank of 0, which is a real rank and not an absent one, on a row with no
  // current value.
  valuation::MultipleHistoryRow missing;
  missing.label = "P/S";
  missing.percentile_rank = 0;
  const std::vector<valuation::MultipleHistoryRow> history{ranked, edge, bare, missing};
  // The decimal places are worked out once over the whole list and handed to each row, so a row
  // can't pick its own precision and the numbers line up.
  const uint32_t places = research::history_places(history);
  for (const valuation::MultipleHistoryRow& r : history)
    list->add(security::research::valuation_vs_history(r, "5Y", places));
  rows->add(captioned(QStringLiteral("ranked with peers, 100th, no rank, no value"), list));
  page.add(rows);
}

}  // namespace vek::app::ui::gallery
