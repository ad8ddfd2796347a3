// The "Financial Performance" card: the statements table with its filing links, the metric
// chart with its YoY strip, the EPS block, EPS alone, no fundamentals, no period in range,
// the header with the export button's tip, a narrow card and amounts hidden.

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <chrono>
#include <string>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/security/research/financials.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/research/financials_view.h"
#include "core/decimal.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace financials_sheet_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::dec;
using core::FundamentalPeriod;
using core::theme::ThemeToken;
namespace fin = app::security::financials;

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

// Six fiscal years of quarters and years: revenue growing from 1.2B a quarter, a loss
// turning into a profit, EPS following it; every period filed on EDGAR.
std::vector<FundamentalPeriod> periods() {
  std::vector<FundamentalPeriod> out;
  // Paired by index with the days below, so each quarter ends on a real date: 31 March, 30 June,
  // 30 September, 31 December.
  const unsigned months[] = {3, 6, 9, 12};
  const unsigned days[] = {31, 30, 30, 31};
  // i / 4 picks the year and i % 4 the quarter: i = 0 ends on 31 March 2019 and i = 23 on 31
  // December 2024.
  for (int i = 0; i < 24; ++i) {
    FundamentalPeriod p;
    p.symbol = "DEMO";
    p.freq = core::PeriodFreq::Quarterly;
    p.period_end =
        std::chrono::year(2019 + i / 4) / std::chrono::month(months[i % 4]) / std::chrono::day(days[i % 4]);
    // Counted in millions, with a step inside each year on top of the steady growth: i = 5 gives
    // 1200 + 275 + 30, so 1505 million.
    p.revenue = dec(std::to_string(1200 + i * 55 + (i % 4) * 30)) * dec("1000000");
    p.gross_profit = *p.revenue * dec("0.62");
    // Operating income turns positive first, at i = 13 (June 2022) with 2 million. Net income and
    // EPS are exactly zero at i = 14 and positive from i = 15, so the data holds losses, a zero
    // and profits.
    p.operating_income = dec(std::to_string(-180 + i * 14)) * dec("1000000");
    p.net_income = dec(std::to_string(-210 + i * 15)) * dec("1000000");
    p.eps_diluted = dec(std::to_string(-210 + i * 15)) * dec("0.004");
    // Free cash flow is left unset at i = 3, 10 and 17, which gives the data gaps. Since i = 3 is
    // a fourth quarter, the year 2019 has none either.
    if (i % 7 != 3) p.fcf = dec(std::to_string(40 + i * 9)) * dec("1000000");
    p.dep_amort = dec("60000000");
    // Keeps the form of an EDGAR accession number, 10, 2 and 6 digits: i = 0 gives
    // 0000320193-19-000010. The last part has six digits only while 10 + i has two, and i stops at
    // 23. The leading number is the cik that snap() sets.
    p.accession = "0000320193-" + std::to_string(19 + i / 4) + "-0000" + std::to_string(10 + i);
    out.push_back(p);
    if (i % 4 == 3) {
      // Copied once the quarter is complete, so the year takes over its end date and accession
      // number. Its amounts are multiples of the fourth quarter, not sums: revenue for 2019 is
      // 1455 million times 3.9, or 5674.5 million, where the four quarters add up to 5310 million.
      FundamentalPeriod a = p;
      a.freq = core::PeriodFreq::Annual;
      a.revenue = *p.revenue * dec("3.9");
      a.gross_profit = *a.revenue * dec("0.62");
      a.operating_income = *p.operating_income * dec("3.8");
      a.net_income = *p.net_income * dec("3.8");
      a.eps_diluted = *p.eps_diluted * dec("3.8");
      // The check comes before the dereference; without a quarterly value the copy's field simply
      // stays empty.
      if (p.fcf) a.fcf = *p.fcf * dec("4");
      out.push_back(a);
    }
  }
  core::fundamentals::sort_periods(out);
  return out;
}

core::CompanyOverview overview() {
  core::CompanyOverview o;
  o.symbol = "DEMO";
  o.name = "Demo Systems";
  const auto quarter = [](const char* period, const char* actual, const char* estimate) {
    core::EarningsQuarter q;
    q.period = period;
    // A null pointer leaves the field unset, which is different from a zero. 4Q24 below uses it
    // for a quarter that has an estimate and no actual yet; 2Q24 is the one quarter whose actual
    // is under its estimate.
    if (actual) q.eps_actual = dec(actual);
    if (estimate) q.eps_estimate = dec(estimate);
    return q;
  };
  o.earnings_history = {quarter("1Q24", "0.38", "0.35"), quarter("2Q24", "0.41", "0.43"),
                        quarter("3Q24", "0.47", "0.44"), quarter("4Q24", nullptr, "0.5")};
  return o;
}

fin::FinancialsSnapshot snap(core::Cadence cadence, core::ValuationWindow window,
                             std::vector<std::string> keys, bool with_overview = true) {
  // Built on the first call and then shared by every snapshot. The vector is const, so a card that
  // needs other periods gets a new vector put in its own snapshot, as financials_sheet does twice.
  static const auto kPeriods = std::make_shared<const std::vector<FundamentalPeriod>>(periods());
  fin::FinancialsSnapshot s;
  s.symbol = "DEMO";
  if (with_overview) s.overview = overview();
  s.metrics = std::move(keys);
  s.fundamentals = kPeriods;
  s.window = window;
  s.frequency = cadence;
  s.cik = 320193;
  return s;
}

// The card's header as the module stack lays it out: the title, free room, the controls.
toolkit::View* header_row(reactive::Signal<bool> table) {
  auto* row = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    s.align_items = app::theme::AlignItems::Center;
    s.margin.bottom = 10;
    return s;
  });
  row->add(toolkit::label("Financial Performance", [] {
    StyleRecord s;
    s.font_size = 13;
    s.font_weight = 600;
    s.color = app::theme::color(ThemeToken::TextPrimary);
    return s;
  }));
  row->add(toolkit::grow_spacer());
  // The header works on the signal it is given, so the caller decides what else follows the
  // switch. The export function returns an empty optional, so there is no file to write.
  row->add(security::financials::module_header({table, reactive::create_signal(core::config::LayeredConfig{}),
                                                [] { return std::optional<app::csv_export::ExportFile>(); },
                                                nullptr}));
  return row;
}

toolkit::View* card(fin::FinancialsSnapshot snapshot, bool table, double width) {
  auto* p = panel(width);
  security::financials::FinancialsContext ctx;
  // The lambda owns a copy of the snapshot and returns the same data on each call, so the card
  // does not depend on the caller's variable.
  ctx.snapshot = [snapshot] { return snapshot; };
  ctx.metrics = reactive::create_signal(snapshot.metrics);
  ctx.table = reactive::create_signal(table);
  // Header and body get the same table signal; with one each, the switch in the header would not
  // reach the body.
  p->add(header_row(ctx.table));
  p->add(security::financials::module_body(ctx));
  return p;
}

// The view laid out `width` wide and drawn at once, as a fixed picture.
QWidget* picture_of(QWidget* view, int width) {
  // The height of 100 is provisional. The width has to be in place and its events handled before
  // the view is asked for its height, and the second resize needs another round of events before
  // the grab.
  view->resize(width, 100);
  QApplication::processEvents();
  const int height = view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
  view->resize(width, height);
  QApplication::processEvents();
  auto* label = new QLabel;
  const QPixmap picture = view->grab();
  label->setPixmap(picture);
  label->setFixedSize(picture.size());
  // Takes over the view and destroys it, so the caller must not use it again. The pixmap holds its
  // own pixels, and the label returned is all that goes on the page.
  delete view;
  return label;
}

}  // namespace financials_sheet_parts
}  // namespace

void financials_sheet(toolkit::View& page) {
  using namespace financials_sheet_parts;
  using core::Cadence;
  using core::ValuationWindow;

  auto* main = section(QStringLiteral("Financial Performance"));
  auto* row = flow(20, 14, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("table, annual 5Y, filing links"),
                     card(snap(Cadence::Annual, ValuationWindow::Y5, {"revenue", "net_income"}), true, 760)));
  row->add(captioned(
      QStringLiteral("chart, quarterly 3Y, with the YoY strip"),
      card(snap(Cadence::Quarterly, ValuationWindow::Y3, {"revenue", "net_income", "fcf"}), false, 760)));
  row->add(captioned(QStringLiteral("TTM chart with the EPS block (one quarter without an actual)"),
                     card(snap(Cadence::Ttm, ValuationWindow::Y3, {"revenue", "eps_diluted"}), false, 760)));
  main->add(row);
  page.add(main);

  auto* edges = section(QStringLiteral("Edges"));
  auto* erow = flow(20, 14, app::theme::AlignItems::Start);
  erow->add(captioned(QStringLiteral("only EPS, chart mode"),
                      card(snap(Cadence::Annual, ValuationWindow::Max, {"eps_diluted"}), false, 560)));
  fin::FinancialsSnapshot none = snap(Cadence::Annual, ValuationWindow::Max, {"revenue"});
  // An empty vector and not a null pointer. Only this snapshot's pointer changes; the periods
  // shared by the other cards stay as they are.
  none.fundamentals = std::make_shared<const std::vector<FundamentalPeriod>>();
  erow->add(captioned(QStringLiteral("no fundamentals"), card(none, true, 560)));
  fin::FinancialsSnapshot annual_only = snap(Cadence::Quarterly, ValuationWindow::Y1, {"revenue"}, false);
  std::vector<FundamentalPeriod> years;
  // The loop reads the shared periods and collects the six annual ones; the snapshot's pointer is
  // replaced only after it. With quarterly data asked for, none of what is left fits.
  for (const FundamentalPeriod& p : *annual_only.fundamentals)
    if (p.freq == core::PeriodFreq::Annual) years.push_back(p);
  annual_only.fundamentals = std::make_shared<const std::vector<FundamentalPeriod>>(std::move(years));
  erow->add(captioned(QStringLiteral("no data in range: quarterly table, annual periods only"),
                      card(annual_only, true, 560)));
  auto* menu = panel(560);
  menu->add(header_row(reactive::create_signal(true)));
  // The tip is drawn as a plain label in a row of its own, with a spacer that pushes it to the
  // right edge, under the header's controls, so no hover is needed to see it.
  auto* tip_row = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    return s;
  });
  tip_row->add(toolkit::grow_spacer());
  tip_row->add(components::hint_tooltip_label(app::components::kExportTooltip));
  menu->add(tip_row);
  erow->add(captioned(QStringLiteral("header: Table / Chart and the export button's tip"), menu));
  erow->add(
      captioned(QStringLiteral("narrow 420, table"),
                card(snap(Cadence::Quarterly, ValuationWindow::Y1, {"revenue", "eps_diluted"}), true, 420)));
  erow->add(
      captioned(QStringLiteral("narrow 420, chart"),
                card(snap(Cadence::Quarterly, ValuationWindow::Y3, {"revenue", "net_income"}), false, 420)));

  const app::ui_context::UiContext* installed = app::ui_context::current();
  // Copied before another context is installed, since the pointer belongs to whatever is installed
  // now. When there was none, a default context is used and is what stays installed afterwards.
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  // Charts paint when the page is drawn, after the sheet put the context back: this card is
  // drawn now, while amounts are hidden, and shown as its picture.
  app::ui_context::UiContext masked = saved;
  // The copy gets a new signal in place of its old one. Setting the old signal would hide the
  // amounts for everything else that reads it.
  masked.hide_amounts = reactive::create_signal(true);
  app::ui_context::install(masked);
  erow->add(captioned(
      QStringLiteral("amounts hidden: a company's figures are no balance and stay, as its market cap does"),
      picture_of(card(snap(Cadence::Annual, ValuationWindow::Max, {"revenue", "net_income"}), false, 560),
                 560)));
  // This has to come after picture_of has returned: the card is built, laid out and grabbed while
  // the masked context is installed, and what is added later sees the saved one again.
  app::ui_context::install(saved);
  edges->add(erow);
  page.add(edges);
}

}  // namespace vek::app::ui::gallery
