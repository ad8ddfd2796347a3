// The tag page's module bodies from fixtures: the members table (held and watched members,
// amounts hidden), the members' comparison at 1000 and 999 px, without fundamentals and
// without comparable members, the performance chart loading, loaded and without history,
// upcoming earnings and the linked notes.

#include <QCoreApplication>
#include <QEvent>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/tags/modules/comparables.h"
#include "app/logic/window/peers/peer_editor.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/turns.h"
#include "app/ui/pages/tags/detail/tag_detail_view.h"
#include "app/ui/pages/tags/modules/detail_modules_view.h"
#include "app/ui/pages/tags/modules/members_table_view.h"
#include "app/ui/pages/tags/modules/peer_comparison_view.h"
#include "core/decimal.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace tag_modules_sheet_parts {

using namespace std::chrono;
using app::tags::MemberRow;
using core::dec;

// The outer width of the full-size cards; card() takes 16 px of padding from it on each side,
// which leaves 1248 px for the content.
constexpr int kWidth = 1280;
// A fixed day that stands in for the clock. The price series, the chart's `today` and the earnings
// dates are all counted from it, so the pictures are the same on any day.
const core::Date kToday = 2026y / November / 20d;

// Width, minimum and maximum are all the same, so neither wide content nor a narrow row can change
// the card's size. The layouts that depend on width rely on this.
toolkit::View* card(double width, QWidget* content) {
  auto* box = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(width);
  s.min_width = app::theme::Length::px(width);
  s.max_width = app::theme::Length::px(width);
  s.padding = app::theme::Edges{16, 16, 16, 16};
  s.radius = 8;
  s.background = app::theme::color(core::theme::ThemeToken::BgSurface);
  s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderSubtle));
  box->set_layer(0, s);
  box->add(content);
  return box;
}

// The texts are copied into std::string by member_rows(), so no pointer may be null; a watched
// member has empty strings for quantity, value and weight.
struct Member {
  const char* ticker;
  const char* name;
  bool held;
  const char* last;
  const char* change;
  const char* pct;
  const char* qty;
  const char* value;
  const char* weight;
};

// The order matters to other code here: the sheet selects index 1, ASML, and sparklines() leaves
// out index 4, LRCXWIDE. INTC's long name and the eight-letter ticker put the column widths under
// strain.
std::vector<MemberRow> member_rows() {
  const Member members[] = {
      {"AMD", "Advanced Micro Devices", true, "$146.00", "-$101.20", "-1.24%", "55", "$8,030.00", "+9.40%"},
      {"ASML", "ASML Holding", true, "$740.00", "-$88.80", "-2.91%", "4", "$2,960.00", "+3.50%"},
      {"AVGO", "Broadcom", false, "$1,620.40", "+$4.30", "+0.27%", "", "", ""},
      {"INTC", "Intel Corporation with a very long registered company name", false, "$21.30", "+$0.21",
       "+1.01%", "", "", ""},
      {"LRCXWIDE", "Lam Research", false, "$71.10", "+$0.28", "+0.40%", "", "", ""},
      {"NVDA", "NVIDIA", true, "$130.26", "+$212.30", "+4.25%", "40", "$5,210.40", "+6.10%"},
  };
  std::vector<MemberRow> out;
  for (const Member& m : members) {
    MemberRow r;
    // The key differs from the ticker, "sec-AMD" against "AMD", and sparklines() files its series
    // under the key. Overviews are filed under the plain ticker.
    r.key = std::string("sec-") + m.ticker;
    r.ticker = m.ticker;
    r.name = m.name;
    r.held = m.held;
    r.last = m.last;
    r.day_change = m.change;
    r.day_change_pct = m.pct;
    // The direction is read from the first character: "+0.27%" is up and "-1.24%" is not. A text
    // without a plus sign, such as "0.00%", would count as not up.
    r.day_up = m.pct[0] == '+';
    r.quantity = m.qty;
    r.market_value = m.value;
    r.weight = m.weight;
    out.push_back(std::move(r));
  }
  return out;
}

// Three figures are not passed in: two are derived from the P/E and the margin is the same for
// all. For NVDA at 52.50, EV/EBITDA becomes 36.75 and price to sales 13.125. Without a yield, as
// for AMD, the field stays unset.
core::CompanyOverview company(const char* ticker, const char* name, const char* pe, const char* cap,
                              std::optional<const char*> yield, const char* low, const char* high,
                              const char* prev) {
  core::CompanyOverview o;
  o.symbol = ticker;
  o.name = name;
  o.pe_ratio = dec(pe);
  o.market_cap = dec(cap);
  if (yield) o.dividend_yield = dec(*yield);
  o.week52_low = dec(low);
  o.week52_high = dec(high);
  o.prev_close = dec(prev);
  o.ev_to_ebitda = dec(pe) * dec("0.7");
  o.price_to_sales = dec(pe) / dec("4");
  o.profit_margin = dec("0.21");
  return o;
}

// INTC and LRCXWIDE have no entry, so the table and the comparison both meet a member without an
// overview.
std::map<std::string, core::CompanyOverview> overviews() {
  return {
      {"AMD",
       company("AMD", "Advanced Micro Devices", "118.456", "236000000000", std::nullopt, "93", "227", "147")},
      {"ASML",
       company("ASML", "ASML Holding, N.V.", "36.10", "291000000000", "0.0093", "645", "1110", "742")},
      {"AVGO", company("AVGO", "Broadcom", "140.00", "756000000000", "0.0131", "119", "1850", "1616")},
      {"NVDA", company("NVDA", "NVIDIA", "52.50", "3190000000000", "0.0003", "75", "152", "128")},
  };
}

// Each day multiplies the price by one plus the drift and a small sine wave. `start` also shifts
// the wave's phase, so series with different starts do not move in step. No random numbers are
// used. The first point has already moved: a start of 50 with a drift of 0.004 gives about 50.04.
app::state::SharedSeries walk(double start, double drift, int days, int64_t from) {
  auto points = std::make_shared<std::vector<app::state::SeriesPoint>>();
  double price = start;
  for (int i = 0; i < days; ++i) {
    price *= 1 + drift + 0.012 * std::sin(i * 0.45 + start);
    // Times are seconds, one day of 86400 apart. Widening `i` first keeps the product out of
    // 32-bit arithmetic.
    points->emplace_back(from + int64_t{i} * 86400, price);
  }
  return points;
}

app::state::TagInsights twelve_members() {
  // Days since the epoch times 86400 gives midnight in seconds. Forty days back is 11 October, and
  // 41 points from there put the last one on kToday; change the two numbers together.
  const int64_t from = (sys_days{kToday} - days{40}).time_since_epoch().count() * 86400;
  app::state::TagInsights data;
  const char* tickers[] = {"AMAT", "AMD", "ARM",  "ASML", "AVGO", "INTC",
                           "LRCX", "MU",  "NVDA", "QCOM", "TSM",  "TXN"};
  // The drift falls by 0.0007 per member: 0.004 for AMAT, 0.0005 for INTC, then below zero from
  // LRCX at -0.0002 down to -0.0037 for TXN. The lines therefore fan out in both directions and do
  // not lie on one another.
  for (int i = 0; i < 12; ++i)
    data.members.emplace_back(tickers[i], walk(50 + 9 * i, 0.004 - 0.0007 * i, 41, from));
  data.benchmark = std::pair{std::string("SPY"), walk(500, 0.0008, 41, from)};
  return data;
}

// Thirty points starting 29 days back end on kToday. Even rows drift up and odd rows down, and the
// row at index 4 gets no entry, which shows a member without a sparkline.
std::map<std::string, app::state::SharedSeries> sparklines(const std::vector<MemberRow>& rows) {
  const int64_t from = (sys_days{kToday} - days{29}).time_since_epoch().count() * 86400;
  std::map<std::string, app::state::SharedSeries> out;
  for (size_t i = 0; i < rows.size(); ++i)
    if (i != 4) out[rows[i].key] = walk(40 + 7 * static_cast<double>(i), i % 2 ? -0.004 : 0.003, 30, from);
  return out;
}

// The rows are filled first because the series are built from their keys. The drawer target and
// the current view are the state's own signals, while the selection comes from the caller so that
// two tables need not share one.
QWidget* members(const app::state::AppState& s, reactive::Signal<std::optional<size_t>> selected) {
  tags::MembersTableInputs in;
  in.rows = member_rows();
  in.series = sparklines(in.rows);
  in.overviews = overviews();
  in.open_member = s.overlays.security_drawer_target;
  in.selected = selected;
  in.current_view = s.nav.current_view;
  return in.rows.empty() ? nullptr : tags::members_table(in);
}

// Without overviews a null cache is passed, not an empty one. INTC is asked for in both cases
// although overviews() has no entry for it.
std::optional<app::tags::TagComps> comps(bool with_overviews) {
  auto cache = std::make_shared<std::map<std::string, core::CompanyOverview>>(overviews());
  // Axes the overviews alone fill, so the scatter has points without stored periods.
  app::tags::CompsChoice choice;
  // company() fills both of these for every overview, so NVDA, for example, has the point 52.5 by
  // 36.75.
  choice.x = core::ScatterMetric::Pe;
  choice.y = core::ScatterMetric::TevEbitda;
  return app::tags::tag_comps({"AMD", "ASML", "AVGO", "INTC", "NVDA"},
                              with_overviews ? app::state::OverviewCache(cache) : nullptr, nullptr, choice);
}

// The width test gets the space inside the padding, not the card's width: 1032 gives 1000 and 1031
// gives 999, the two sides of the boundary the sheet shows. If the padding in card() changes, the
// 32 here must change with it.
QWidget* comparison(const std::optional<app::tags::TagComps>& value, double width,
                    reactive::Signal<core::CompTemplate> tmpl) {
  return card(width, tags::peer_comparison_content(value, tmpl, app::peers::is_wide(width - 32),
                                                   [](const std::string&) {}));
}

// The three notes differ in what they carry: a body without a colour, a span of days with a named
// colour, and a hex colour without a body. All link to "semis", the tag the sheet passes to the
// notes module.
std::vector<core::UserEvent> notes() {
  auto note = [](const char* id, core::Date date, const char* title, std::optional<std::string> body,
                 std::optional<std::string> colour) {
    core::UserEvent e;
    e.id = core::UserEventId(id);
    e.event_date = date;
    e.title = title;
    e.body = std::move(body);
    e.color = std::move(colour);
    e.links = {core::NoteLinkTarget::tag(core::TagId("semis"))};
    return e;
  };
  // The body opens with a blank line and an indent and runs over several lines, so the module has
  // to cope with more than a tidy single line. The end date, a week after the start, is set
  // afterwards because the helper makes single-day notes.
  core::UserEvent spanning =
      note("n2", 2026y / November / 4d, "Foundry capacity check",
           std::string("\n  Utilisation back above 90% at the leading nodes.\nMore."), std::string("teal"));
  spanning.end_date = 2026y / November / 11d;
  return {note("n1", 2026y / November / 18d, "Export rules tightened again",
               std::string("Watch the guidance."), std::nullopt),
          spanning,
          note("n3", 2026y / October / 30d, "Memory prices turning", std::nullopt, std::string("#e07a5f"))};
}

// Deferred deletes are sent explicitly because processEvents() alone leaves them waiting here, and
// replaced widgets would still be children of the page. Eight passes are the minimum; the limit of
// 1024 ends the wait if later turns never run out.
void settle() {
  for (int i = 0; i < 8 || (i < 1024 && toolkit::later_turns_pending() > 0); ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace tag_modules_sheet_parts
}  // namespace

void tag_modules_sheet(toolkit::View& page) {
  using namespace tag_modules_sheet_parts;
  page.scope().run([&] {
    auto* grid = flow(32, 28, app::theme::AlignItems::Start);
    // One state serves every module on the sheet, so a change to its signals would reach all of
    // them, unlike the window sheets where each picture has its own.
    const app::state::AppState s = app::state::AppState::create_empty();
    s.nav.current_view.set(app::state::View::Tag);
    // The index counts from zero, so 1 is the second row, ASML, as the caption says.
    auto selected = reactive::create_signal(std::optional<size_t>(1));
    auto tmpl = reactive::create_signal(core::CompTemplate{});
    auto today = [] { return kToday; };

    grid->add(captioned(QStringLiteral("members: held and watched, row 2 selected"),
                        card(kWidth, members(s, selected))));
    {
      const app::ui_context::UiContext* installed = app::ui_context::current();
      const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
      app::ui_context::UiContext masked = saved;
      // A new signal on the copied context hides the amounts in this table alone; the first table
      // keeps the signal it was built with.
      masked.hide_amounts = reactive::create_signal(true);
      app::ui_context::install(masked);
      // A selection of its own, left empty, so this table does not mark the row that is selected
      // in the one above.
      grid->add(captioned(QStringLiteral("members: amounts-hidden"),
                          card(kWidth, members(s, reactive::create_signal(std::optional<size_t>())))));
      // Put back before the comparisons are built, which would otherwise be made under the masked
      // context.
      app::ui_context::install(saved);
    }
    grid->add(captioned(QStringLiteral("comparison: wide-1000"), comparison(comps(true), 1032, tmpl)));
    grid->add(captioned(QStringLiteral("comparison: narrow-999"), comparison(comps(true), 1031, tmpl)));
    grid->add(
        captioned(QStringLiteral("comparison: no fundamentals"), comparison(comps(false), kWidth, tmpl)));
    grid->add(captioned(QStringLiteral("comparison: empty"), comparison(std::nullopt, kWidth, tmpl)));

    auto range = reactive::create_signal(app::tags::TagChartRange::OneMonth);
    // The argument chooses the state: no value at all is loading, while a value whose series are
    // null is a tag without history. The three cards share one `range` signal, so a change of
    // range would apply to each of them.
    auto performance = [&](std::optional<app::state::TagInsights> data) {
      auto* column = new toolkit::View(toolkit::Axis::Column);
      app::theme::StyleRecord st;
      st.row_gap = 10;
      st.width = app::theme::Length::percent(100);
      column->set_layer(0, st);
      // The chips as the card's header holds them: at their own width, at the right.
      auto* header = new toolkit::View(toolkit::Axis::Row);
      // The spacer takes up the free width and so pushes the chips to the right edge.
      header->add(toolkit::grow_spacer());
      header->add(tags::performance_range_chips(range));
      column->add(header);
      column->add(tags::performance_module(reactive::create_signal(std::move(data)), range, today));
      return card(kWidth, column);
    };
    grid->add(captioned(QStringLiteral("performance: loading"), performance(std::nullopt)));
    grid->add(captioned(QStringLiteral("performance: loaded, 12 members and benchmark"),
                        performance(twelve_members())));
    app::state::TagInsights bare;
    // The members are present but their series are null, and no benchmark is set, so there is
    // nothing to draw even though the data has arrived.
    bare.members = {{"AMD", nullptr}, {"NVDA", nullptr}};
    grid->add(captioned(QStringLiteral("performance: no-history"), performance(bare)));

    std::vector<app::tags::MemberEarnings> earnings;
    // Day count and date come from the same number, so they agree: 0 is 20 November itself and 23
    // is 13 December. The pairs 0 and 1, and 7 and 8, put neighbouring values side by side where
    // wording or styling may change.
    for (const auto& [ticker, days_ahead] : std::vector<std::pair<const char*, int>>{
             {"NVDA", 0}, {"MU", 1}, {"AMD", 7}, {"AVGO", 8}, {"ASML", 23}})
      earnings.push_back({ticker, days_ahead, core::Date{sys_days{kToday} + days{days_ahead}}});
    grid->add(captioned(QStringLiteral("earnings: 0, 1, 7, 8 and 23 days ahead"),
                        card(620, tags::earnings_module(earnings))));
    grid->add(captioned(QStringLiteral("notes: empty"),
                        card(620, tags::notes_module(s, core::TagId("semis"), nullptr))));
    // The lambda is called on the spot, so card() receives the finished column with the button
    // above the list.
    grid->add(captioned(QStringLiteral("notes: loaded, with + Note"), card(620, [&] {
                          auto* column = new toolkit::View(toolkit::Axis::Column);
                          app::theme::StyleRecord st;
                          st.row_gap = 10;
                          st.width = app::theme::Length::percent(100);
                          column->set_layer(0, st);
                          column->add(tags::new_note_button(s, core::TagId("semis")));
                          column->add(tags::notes_module(
                              s, core::TagId("semis"),
                              std::make_shared<const std::vector<core::UserEvent>>(notes())));
                          return column;
                        }())));
    page.add(grid);
  });
  page.show();
  settle();
  // Geometry is settled last, after the page is shown and the queued turns have run, since those
  // turns can still add or replace widgets and move the rest.
  settle_geometry(page);
}

}  // namespace vek::app::ui::gallery
