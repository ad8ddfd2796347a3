// The Allocation page's chart pieces over a fixture of five accounts: the donut in summary
// and detail, drilled into its largest class with the trail, the bars both ways, the
// treemap, the menu of a holding, comparison grids of two, four and five accounts (donuts, treemaps, bars),
// the selectors wide and compact, and the accounts filter with its list open.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/pages/allocation/accounts_filter.h"
#include "app/logic/pages/allocation/chart_host.h"
#include "app/logic/pages/allocation/page_state.h"
#include "app/logic/window/allocation/slices.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/allocation/chart_hosts_view.h"
#include "app/ui/pages/allocation/selectors_view.h"
#include "app/ui/window/frame/context_menu_view.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace allocation_charts_parts {

namespace lc = app::allocation;
namespace ua = ui::allocation;
using app::theme::Length;
using app::theme::StyleRecord;

// Holdings point at accounts through plain id text, so an account_id in holdings has to equal the
// id of an entry in accounts. No step here checks the match.
struct Fixture {
  std::vector<lc::AccountChoice> accounts;
  std::vector<lc::AllocationHolding> holdings;
};

// Builds one taxable USD holding. The id comes from the symbol alone, so the CASH rows of acc-1,
// acc-4 and acc-5 all carry sec-CASH and differ only in account and value. Code that needs one
// particular row therefore has to look at account_id as well.
lc::AllocationHolding holding(const char* account, std::string symbol, std::string name, const char* value,
                              uint8_t asset_class) {
  lc::AllocationHolding h;
  // The id has to be built before the next line moves the symbol away; after the move the string's
  // content is unspecified.
  h.id = "sec-" + symbol;
  h.symbol = std::move(symbol);
  h.name = std::move(name);
  h.account_id = account;
  h.account_type_key = "taxable";
  h.account_type_label = "Taxable";
  h.currency = core::Currency::USD;
  // The amount stays text until core::dec reads it, so this helper never rounds cents through a
  // double.
  h.value = core::dec(value);
  h.asset_class_code = asset_class;
  return h;
}

// Asset class codes: 0 cash, 1 equity, 2 fund, 3 fixed income.
Fixture fixture() {
  Fixture f;
  f.accounts = {{"acc-1", "Brokerage Individual"},
                {"acc-2", "Roth IRA"},
                {"acc-3", "Traditional 401(k)"},
                {"acc-4", "Joint Savings"},
                {"acc-5", "HSA Investments"}};
  // By class code the thirteen rows add up to 10500.00 for 0 (three rows), 46265.15 for 1 (five),
  // 41850.00 for 2 (three) and 13900.00 for 3 (two), 112515.15 in all. Code 1 leads both by value
  // and by number of holdings. Changing a row can move the drilled class and the menu, which are
  // chosen by that number.
  f.holdings = {
      holding("acc-1", "AAPL", "Apple Inc.", "18234.50", 1),
      holding("acc-1", "MSFT", "Microsoft Corporation", "12410.00", 1),
      holding("acc-1", "NVDA", "NVIDIA Corporation", "8420.00", 1),
      holding("acc-1", "JPM", "JPMorgan Chase & Co.", "4310.25", 1),
      holding("acc-1", "CASH", "Cash", "3200.00", 0),
      holding("acc-2", "VT", "Vanguard Total World Stock ETF", "15200.00", 2),
      holding("acc-2", "XOM", "Exxon Mobil Corporation", "2890.40", 1),
      holding("acc-3", "VOO", "Vanguard S&P 500 ETF", "21050.00", 2),
      holding("acc-3", "BND", "Vanguard Total Bond Market", "9800.00", 3),
      holding("acc-4", "CASH", "Cash", "6400.00", 0),
      holding("acc-4", "TLT", "iShares 20+ Year Treasury Bond ETF", "4100.00", 3),
      holding("acc-5", "VTI", "Vanguard Total Stock Market ETF", "5600.00", 2),
      holding("acc-5", "CASH", "Cash", "900.00", 0),
  };
  return f;
}

// The page's chart signals, every click and menu writing into signals of its own.
ua::ChartSignals chart_signals() {
  // One result serves all three parts of the sheet, so what one chart writes here is visible to
  // the others. The menu picture depends on that: the overlay signals filled by opening the menu
  // are the ones its still view is given.
  ua::ChartSignals c;
  c.context.session_filter = reactive::create_signal(std::optional<state::SessionFilter>{});
  c.context.symbol_request = reactive::create_signal(std::optional<std::string>{});
  c.context.current_view = reactive::create_signal(state::View::Allocation);
  c.context.overlays.context_menu_items = reactive::create_signal(std::vector<state::ContextMenuItem>{});
  c.context.overlays.context_menu_position = reactive::create_signal(std::optional<state::WindowPoint>{});
  c.center_summary = reactive::create_signal(app::charts::DonutCenterSummary::AmountFirst);
  c.base = reactive::create_signal(core::Currency::USD);
  return c;
}

// Creates three separate signals that start equal. Sharing a single signal would make a change of
// one flag change the other two.
ua::DetailFlags flags(bool detailed) {
  return {reactive::create_signal(detailed), reactive::create_signal(detailed),
          reactive::create_signal(detailed)};
}

// Where a chart stands in its drill-down. An empty path is the top level, and one label in it
// means one step into that bucket. Each call creates a new path signal, so a click into one chart
// leaves the charts built from other calls where they are.
ua::HostPlace place(std::vector<std::string> path = {}) {
  return {reactive::create_signal(std::move(path)), lc::kSchemeAssetClass, reactive::create_signal(0.0),
          true};
}

// The view is returned without a parent, so the caller has to add it to another view; nothing else
// here would delete it.
toolkit::View* column(double width) {
  auto* v = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  s.row_gap = 8;
  v->set_layer(0, s);
  return v;
}

toolkit::View* holding_column(double width, QWidget* child) {
  auto* v = column(width);
  v->add(child);
  return v;
}

// The largest bucket by holdings, the one a drill-down shows most of.
size_t widest_bucket(const std::vector<lc::AllocationSlice>& slices) {
  // Starting at 0 also makes 0 the answer for an empty list, while the callers index the list with
  // the result straight away. They need at least one slice, which the fixture gives them.
  size_t best = 0;
  // The strict comparison keeps the earlier bucket on a tie. With the fixture the five equities
  // beat three funds, three cash rows and two bonds; the values play no part.
  for (size_t i = 1; i < slices.size(); ++i)
    if (slices[i].holdings.size() > slices[best].holdings.size()) best = i;
  return best;
}

// Takes the leading n accounts in their given order. The minimum keeps the end iterator inside the
// list: asking for 7 of 5 gives all 5 instead of reading past the end.
std::vector<lc::AccountChoice> first(const std::vector<lc::AccountChoice>& all, size_t n) {
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(n, all.size()))};
}

// All charts here draw the same slices, but each gets its own detail signal and its own place, so
// they differ only by what their caption says. The donuts and the treemap also share c, and with
// it the menu and filter signals.
void charts_part(toolkit::View& page, const std::vector<lc::AllocationSlice>& classes,
                 const ua::ChartSignals& c) {
  // The currency here has to be the one the slices were made in and the one in c.base, USD in all
  // three, or the centre would disagree with the ring around it.
  const std::string centre = lc::centre_total(classes, core::Currency::USD);
  const std::string subtitle = lc::count_text(lc::securities_count(classes), "securities");
  auto* donuts = section(QStringLiteral("Donut"));
  auto* row = flow(24, 16, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("summary"),
                     holding_column(400, ua::donut_host(classes, centre, subtitle,
                                                        reactive::create_signal(false), c, place()))));
  row->add(captioned(QStringLiteral("detailed: holdings in the outer ring"),
                     holding_column(400, ua::donut_host(classes, centre, subtitle,
                                                        reactive::create_signal(true), c, place()))));
  // Indexes the slices without a check, so classes must not be empty.
  const size_t drilled = widest_bucket(classes);
  // The path stores the bucket's label, not its index, so it has to be taken from the same slices
  // the donut receives.
  const ua::HostPlace into = place({classes[drilled].label});
  auto* drill = column(400);
  // The trail and the donut below it are given the same path signal. With a second call to place()
  // the trail would follow a path of its own and a step back in it would not reach the chart.
  drill->add(ua::drill_trail(reactive::create_signal<size_t>(0), into.path));
  drill->add(ua::donut_host(classes, centre, subtitle, reactive::create_signal(false), c, into));
  row->add(captioned(QStringLiteral("drilled into its largest class, with the trail"), drill));
  donuts->add(row);
  page.add(donuts);

  auto* others = section(QStringLiteral("Bars and treemap"));
  auto* orow = flow(24, 16, app::theme::AlignItems::Start);
  // The bars use the top level twice with only the detail signal changed, false here and true in
  // the next picture.
  orow->add(captioned(QStringLiteral("bars, summary"),
                      holding_column(400, ua::bar_host(classes, reactive::create_signal(false), place()))));
  orow->add(captioned(QStringLiteral("bars, detailed"),
                      holding_column(400, ua::bar_host(classes, reactive::create_signal(true), place()))));
  orow->add(
      captioned(QStringLiteral("treemap, detailed (its start)"),
                holding_column(400, ua::treemap_host(classes, reactive::create_signal(true), c, place()))));
  others->add(orow);
  page.add(others);
}

void menu_and_selectors_part(toolkit::View& page, const Fixture& f,
                             const std::vector<lc::AllocationSlice>& classes, const ua::ChartSignals& c) {
  auto* part = section(QStringLiteral("Menu, selectors and the accounts filter"));
  auto* row = flow(32, 16, app::theme::AlignItems::Start);

  // The right-click on the first holding of the largest class.
  const size_t bucket = widest_bucket(classes);
  // Only the path of this place is used. It is empty, so the menu is made for a bucket at the top
  // level.
  const ua::HostPlace at = place();
  // Opening the menu writes its items and position into the overlay signals of c.context, and the
  // still view below is built from those same overlays. The call therefore comes first. The
  // size_t{0} picks the first holding, so the bucket must hold at least one; the widest bucket has
  // five.
  lc::open_bucket_menu(
      c.context,
      lc::bucket_menu(c.context, at.path, classes, bucket, size_t{0}, false, lc::kSchemeAssetClass), {0, 0});
  row->add(captioned(QStringLiteral("menu on a holding"), frame::still_context_menu(c.context.overlays)));

  auto* selectors = column(620);
  const std::vector<std::string> schemes = lc::scheme_labels(lc::offered_schemes(true));
  // The chosen scheme, the chart kind and the details are created once, outside the loop, so both
  // widths show the same choices and only the form of the controls differs.
  const auto index = reactive::create_signal<size_t>(1);
  const std::array<reactive::Signal<size_t>, 3> details{reactive::create_signal<size_t>(0),
                                                        reactive::create_signal<size_t>(1),
                                                        reactive::create_signal<size_t>(1)};
  const auto kind = reactive::create_signal<size_t>(0);
  // The width reaches the controls as a signal and is not the width they are laid out in, which is
  // 620 in both passes. That is how the 1280 px form can be pictured inside a narrower column.
  for (const double width : {1280.0, 700.0}) {
    const auto w = reactive::create_signal(width);
    auto* pair = column(620);
    pair->add(ua::option_selector(schemes, index, w, 150));
    pair->add(ua::chart_options(kind, details, w, 0));
    // The 720 here only picks the caption: 1280 takes the segments text, 700 the dropdowns text.
    // The controls decide their form by themselves from w, so a change of their limit needs this
    // test checked too.
    selectors->add(captioned(width >= 720 ? QStringLiteral("selectors at 1280 px: segments, Custom sixth")
                                          : QStringLiteral("selectors at 700 px: dropdowns"),
                             pair));
  }
  row->add(selectors);

  auto* filter = column(360);
  // An empty selection stands for all accounts, not for none, as the caption of this picture
  // tells.
  filter->add(ua::accounts_filter(reactive::create_signal(std::vector<std::string>{}), f.accounts));
  // The closed filter and the open list below it share this signal, so the ticks in the list and
  // the text on the button cannot disagree.
  const auto two = reactive::create_signal(std::vector<std::string>{"acc-1", "acc-3"});
  filter->add(ua::accounts_filter(two, f.accounts));
  auto* list = new toolkit::View(toolkit::Axis::Column);
  // The real popup's card style is reused, at the width the popover would take beside a 200 px
  // button. Its position and inset are then cleared, so that the card takes its place in the
  // column under the filter instead of being placed like a floating popup.
  toolkit::bind(list, [] {
    StyleRecord s = app::components::popup_card_style(
        0, 0, app::components::select_popover_width(200, lc::kAccountsListMinWidth));
    s.position.reset();
    s.inset = {};
    return s;
  });
  components::MultiSelectSpec spec;
  spec.options = lc::account_options(f.accounts);
  // Taken from the options just set, so it has to follow that line and come before spec is moved
  // into the list.
  spec.option_count = spec.options.size();
  spec.selection = two;
  list->add(components::multi_select_list(std::move(spec)));
  filter->add(list);
  row->add(captioned(QStringLiteral("accounts: all, then two of five with the list open"), filter));
  part->add(row);
  page.add(part);
}

// The three grids share one set of detail flags, all starting in summary. The entries are made
// anew for each grid from the full holdings and a leading part of the accounts.
void comparison_part(toolkit::View& page, const Fixture& f, const ua::ChartSignals& c) {
  auto* part = section(QStringLiteral("Comparison grids"));
  auto* row = flow(32, 16, app::theme::AlignItems::Start);
  const ua::DetailFlags summary = flags(false);
  // The kind is an index, and the captions give its meaning: 0 donuts, 1 bars, 2 treemaps. A
  // caption is not derived from its numbers, so both have to be changed together.
  const struct {
    size_t accounts;
    size_t kind;
    const char* caption;
  } grids[] = {{2, 0, "two accounts, donuts in one row"},
               {4, 2, "four accounts, treemaps two a row"},
               {5, 1, "five accounts, bars two a row"}};
  for (const auto& g : grids) {
    // Two accounts means acc-1 and acc-2, four adds acc-3 and acc-4, five takes the whole list.
    // The accounts left out are dropped through this argument; the holdings passed are the same
    // each time.
    const auto entries =
        lc::comparison_entries(f.holdings, first(f.accounts, g.accounts), false, core::Currency::USD);
    // Two donuts side by side get 760 px; the grids of four and five, set two a row, get 620.
    row->add(captioned(
        QString::fromUtf8(g.caption),
        holding_column(g.accounts == 2 ? 760 : 620, ua::comparison_grid(entries, g.kind, summary, c))));
  }
  part->add(row);
  page.add(part);
}

}  // namespace allocation_charts_parts
}  // namespace

// The fixture, the slices and the signals are locals that end with this function while the views
// live on in the page. A view that needs them later must hold a copy, not a reference.
void allocation_charts_sheet(toolkit::View& page) {
  using namespace allocation_charts_parts;
  const Fixture f = fixture();
  // The empty fourth argument means no targets, so these slices carry no drift. Holdings and base
  // are both USD, so no amount needs converting.
  const std::vector<lc::AllocationSlice> classes =
      lc::asset_class_slices(f.holdings, {}, false, {}, core::Currency::USD);
  const ua::ChartSignals c = chart_signals();
  charts_part(page, classes, c);
  menu_and_selectors_part(page, f, classes, c);
  comparison_part(page, f, c);
}

}  // namespace vek::app::ui::gallery
