// The holdings filter bar over the seeded M portfolio's ten accounts: untouched, with two
// accounts chosen and their list open, with a drill-down from the allocation page, with a
// weight range and its inputs open, compact in a 560 px table, and with amounts hidden.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/holdings/holdings_rows.h"
#include "app/logic/window/display/account_labels.h"
#include "app/ui/kit/components/filter_bar.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/holdings/holdings_filters_view.h"
#include "bench/support/portfolio.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace holdings_filter_bar_parts {

namespace lc = app::components;
namespace c = ui::components;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// The seeded M portfolio's accounts as the snapshot names them (alike ones told apart), made
// once.
const std::vector<app::state::AccountSummary>& seeded_accounts() {
  // The lambda runs on the first call alone; later calls get a reference to the same list, so
  // indexes into it mean the same accounts in each sheet.
  static const std::vector<app::state::AccountSummary> accounts = [] {
    const std::vector<core::Account> seeded = bench::generate(bench::Size::M).accounts;
    // Names are worked out over the whole list at once, because a clash shows only when the
    // accounts are compared. The lookup by id below throws if an account has no name in the map.
    const std::map<std::string, std::string> names = window::distinct_account_names(seeded);
    std::vector<app::state::AccountSummary> out;
    for (const core::Account& a : seeded) {
      app::state::AccountSummary s;
      s.account_id = a.id.str();
      s.display_name = names.at(a.id.str());
      out.push_back(std::move(s));
    }
    return out;
  }();
  return accounts;
}

app::state::AppState seeded_state() {
  app::state::AppState s = app::state::AppState::create_empty();
  app::state::PortfolioSnapshot snap;
  // Only the accounts are filled in, with no holding rows. Sheets set their filters on the
  // returned state before they build widgets from it.
  snap.accounts = seeded_accounts();
  s.portfolio.portfolio_snapshot.set(std::move(snap));
  return s;
}

toolkit::View* bar_frame(double width) {
  auto* frame = new toolkit::View(toolkit::Axis::Column);
  // The width is captured by value, since the style function can run after this function has
  // returned.
  toolkit::bind(frame, [width] {
    StyleRecord s;
    s.width = app::theme::Length::px(width);
    s.set_padding(24, 6);
    s.border_bottom = app::theme::BorderSide{1, app::theme::color(ThemeToken::BorderSubtle)};
    s.background = app::theme::color(ThemeToken::BgSurface);
    return s;
  });
  return frame;
}

// A popover card drawn where the page lays it out, not floating.
toolkit::View* open_card(double min_width) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(card, [min_width] {
    // Starts from the real popover style, so the card looks like the live one, then clears its
    // position and inset so that the layout places it.
    StyleRecord s = lc::popover_box_style({}, min_width);
    s.position.reset();
    s.inset = {};
    return s;
  });
  return card;
}

// The bar at `width` under a caption, then an optional open popover under its own.
void bar_sheet(toolkit::View& page, const app::state::AppState& s, const QString& caption, double width,
               QWidget* popover = nullptr, const QString& popover_caption = {}) {
  // The item builder keeps its own copy of the state, because the bar outlives the local state of
  // the sheet function that called this.
  auto* frame = bar_frame(width);
  frame->add(c::filter_bar(c::FilterItems{[s] { return holdings::holdings_filter_items(s, nullptr); }}, {}));
  auto* top = section(caption);
  top->add(frame);
  page.add(top);
  // Without a popover the sheet ends after the bar's section. With one, the card passes into the
  // page's layout here, so a caller shouldn't add it elsewhere.
  if (!popover) return;
  auto* open = section(popover_caption);
  // Aligned to the start, so the card isn't stretched across the row.
  auto* row = flow(0, 0, app::theme::AlignItems::Start);
  row->add(popover);
  open->add(row);
  page.add(open);
}

}  // namespace holdings_filter_bar_parts
}  // namespace

void holdings_filter_bar_no_filter_sheet(toolkit::View& page) {
  using namespace holdings_filter_bar_parts;
  bar_sheet(page, seeded_state(), QStringLiteral("No filter set: every chip at rest"), 1232);
}

void holdings_filter_bar_accounts_sheet(toolkit::View& page) {
  using namespace holdings_filter_bar_parts;
  app::state::AppState s = seeded_state();
  // The filter holds account ids, not display names. Index 4 needs at least five seeded accounts.
  // It is set before the list and the bar are built, so both start from the same choice.
  s.holdings.account_filter.set({seeded_accounts()[1].account_id, seeded_accounts()[4].account_id});
  auto* card = open_card(240);
  card->add(holdings::account_filter_dropdown(s));
  bar_sheet(page, s, QStringLiteral("Two of the seeded accounts chosen"), 1232, card,
            QStringLiteral("The Accounts list, open"));
}

void holdings_filter_bar_drill_chip_sheet(toolkit::View& page) {
  using namespace holdings_filter_bar_parts;
  app::state::AppState s = seeded_state();
  // The drill-down has a field of its own beside the type filter, so the two can be set together
  // and appear in one bar.
  s.holdings.session_filter.set(
      app::state::SessionFilter{app::state::SessionDimension::Sector, "technology", "Technology"});
  s.holdings.type_filter.set({"equity"});
  bar_sheet(page, s, QStringLiteral("A sector drill-down from the allocation page, and the Type filter"),
            1232);
}

void holdings_filter_bar_weight_range_sheet(toolkit::View& page) {
  using namespace holdings_filter_bar_parts;
  app::state::AppState s = seeded_state();
  // The bounds are text in percent, as typed into the inputs: "2" means 2 %, not 0.02.
  s.holdings.min_weight.set("2");
  s.holdings.max_weight.set("10");
  // The direction is stored as a number; 2 is the losers choice named in the caption.
  s.holdings.direction.set(2);
  // One search text carries both terms: "#growth" is the tag and "nv" the plain word.
  s.holdings.search_text.set("#growth nv");
  auto* card = open_card(220);
  // The inputs are given the state's own bound signals, so the open card and the bar's Weight chip
  // work on the same two values.
  card->add(
      c::min_max_inputs(lc::RangeItem{std::nullopt, std::string("%"), s.holdings.min_weight,
                                      s.holdings.max_weight, "Weight", app::holdings::weight_bound_refusal}));
  bar_sheet(page, s, QStringLiteral("Weight 2 to 10 %, losers, a tag term and a word"), 1232, card,
            QStringLiteral("The Weight inputs, open"));
}

void holdings_filter_bar_narrow_sheet(toolkit::View& page) {
  using namespace holdings_filter_bar_parts;
  app::state::AppState s = seeded_state();
  s.holdings.account_filter.set({seeded_accounts()[0].account_id});
  // Only the lower bound is set, so this sheet also has a range that is open at the top, unlike
  // the 2 to 10 % one.
  s.holdings.min_weight.set("5");
  s.holdings.session_filter.set(
      app::state::SessionFilter{app::state::SessionDimension::AssetClass, "ETF", "ETF"});
  auto* card = open_card(240);
  // The popover body is built from the same item list as the bar, so the folded filters match the
  // state the narrow bar shows.
  card->add(c::compact_popover_body(holdings::holdings_filter_items(s, nullptr)));
  bar_sheet(page, s, QStringLiteral("560 px: the chips folded into \"Filters\", search and drill-down kept"),
            560, card, QStringLiteral("The \"Filters\" popover, open"));
}

void holdings_filter_bar_amounts_hidden_sheet(toolkit::View& page) {
  using namespace holdings_filter_bar_parts;
  const app::ui_context::UiContext* installed = app::ui_context::current();
  // A copy, because the install below replaces the current context. If none is installed, a
  // default one stands in.
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  // Starts from the saved context so that the hidden-amounts signal is the one thing that differs.
  app::ui_context::UiContext masked = saved;
  masked.hide_amounts = reactive::create_signal(true);
  app::ui_context::install(masked);
  app::state::AppState s = seeded_state();
  // The context's flag and the state's preference are separate values. Both are switched on before
  // the bar is built, so code reading either one finds amounts hidden.
  s.prefs.hide_amounts.set(true);
  s.holdings.account_filter.set({seeded_accounts()[2].account_id});
  s.holdings.min_weight.set("1.5");
  bar_sheet(page, s, QStringLiteral("Amounts hidden: the filters hold no amounts, nothing is masked"), 1232);
  // Put back once the bar is built, so sheets made after this one don't get the hidden-amounts
  // flag.
  app::ui_context::install(saved);
}

}  // namespace vek::app::ui::gallery
