// The security views' small pieces: stat tiles in the grid and the wrapping rows, return
// tiles, titled blocks with and without the data age, lot rows and the empty note with
// amounts shown and hidden, change badges, every sector chip, the website pill normal and
// hovered, tag rows with none and three tags, and the pieces in a 320 px column.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/ui/kit/security/pill_label_view.h"
#include "app/ui/kit/security/table_cells_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/shared_widgets_view.h"
#include "app/ui/pages/security/tiles_view.h"
#include "app/ui/window/security/shared_views_view.h"
#include "core/decimal.h"
#include "core/money_fmt.h"
#include "core/money_fmt_compact.h"
#include "core/sector_profile.h"
#include "data/clock.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace security_pieces_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::dec;
using core::theme::ThemeToken;

// Written as the page writes them: a market cap and a price in their currency, a multiple
// with "×".
const security::StatPairs kSix = {
    {"Mkt Cap", core::money_fmt::format_money_compact(dec("2870000000000"), core::Currency::USD)},
    {"P/E", core::money_fmt::multiple_text(dec("29.4"))},
    {"Div Yield", core::money_fmt::pct_2dp(dec("0.0052"))},
    {"Beta", core::money_fmt::plain_2dp(dec("1.24"))},
    {"52W High", core::money_fmt::format_money(dec("199.62"), core::Currency::USD)},
    {"Employees", core::money_fmt::group_thousands(dec("161000"))}};

// Copies the first n pairs. n must not exceed the six in kSix, or the end iterator would run past
// the list; 0 gives an empty list.
security::StatPairs first(size_t n) { return {kSix.begin(), kSix.begin() + static_cast<long>(n)}; }

// A fixed-width column on the card surface, so tiles show the room they take.
toolkit::View* panel(double width) {
  // The style function reads the colours each time it runs, and it holds its own copy of the
  // width.
  return toolkit::box(toolkit::Axis::Column, [width] {
    StyleRecord s;
    s.width = Length::px(width);
    s.row_gap = 8;
    s.column_gap = 8;
    s.set_padding(10, 8);
    s.background = app::theme::color(ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.radius = 6;
    return s;
  });
}

// Three cases side by side: a gain with more than two decimals, a loss so small that it rounds to
// zero at two decimals though it is still negative, and no return at all.
toolkit::View* returns_row() {
  auto* row = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    s.row_gap = 8;
    s.column_gap = 8;
    return s;
  });
  row->add(security::return_tile("YTD", dec("12.345")));
  row->add(security::return_tile("1Y", dec("-0.001")));
  row->add(security::return_tile("5Y", std::nullopt));
  return row;
}

// The number that closes each cell's arguments is 2 for the date and 1.5 for the rest, in the
// header and in the rows alike. Change it in both places, or the columns no longer line up.
toolkit::View* lots_table() {
  using security::lot_amount_cell;
  using security::lot_header_cell;
  using security::lot_table_row;
  using security::lot_text_cell;
  auto* table = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = Length::percent(100);
    return s;
  });
  table->add(lot_table_row({lot_header_cell("Date", false, 2), lot_header_cell("Shares", true, 1.5F),
                            lot_header_cell("Cost", true, 1.5F), lot_header_cell("Value", true, 1.5F)}));
  // Read once, when the table is built, and passed to the cells as plain values, unlike the
  // colours that panel reads inside its style function.
  const core::theme::Color secondary = app::theme::color(ThemeToken::TextSecondary);
  const core::theme::Color primary = app::theme::color(ThemeToken::TextPrimary);
  // The members point at string literals, which live as long as the program, so no copies are
  // needed.
  struct Lot {
    const char* date;
    const char* shares;
    const char* cost;
    const char* value;
  };
  // The second lot has a fractional share count and an empty value, so the row is also drawn with
  // a cell that has no amount. The braced list lives until the loop ends, which keeps the
  // reference valid.
  for (const Lot& l :
       {Lot{"2021-03-04", "12", "$1,440.00", "$2,290.32"}, Lot{"2023-11-20", "4.5", "$855.00", ""}}) {
    // The date goes through the text cell, while shares, cost and value go through the amount
    // cell; this keeps plain text apart from amounts for the picture with amounts hidden.
    table->add(
        lot_table_row({lot_text_cell(l.date, false, secondary, 2), lot_amount_cell(l.shares, secondary, 1.5F),
                       lot_amount_cell(l.cost, primary, 1.5F), lot_amount_cell(l.value, primary, 1.5F)}));
  }
  return table;
}

// Builds a new table and note on each call. A widget has one parent, so the two pictures cannot
// share one, and the second has to be built while the masked context is installed.
toolkit::View* lots_with_note() {
  auto* col = panel(420);
  col->add(lots_table());
  col->add(security::empty_note("No dividends received yet"));
  return col;
}

// The membership and looks of three tags on "AAPL", none on "MSFT".
struct TagFixture {
  reactive::Signal<app::state::SymbolTagMap> members;
  reactive::Signal<app::state::TagColorMap> looks;
};

// Every id in the AAPL list has an entry in looks for its name and colour. MSFT has no entry in
// members at all, rather than an empty list, and that is the case the "tags: none" picture draws.
TagFixture tag_fixture() {
  using app::state::TagLook;
  auto looks = std::make_shared<std::unordered_map<core::TagId, TagLook>>();
  (*looks)[core::TagId("tag-1")] = {"Core", core::TagColor::Blue};
  (*looks)[core::TagId("tag-2")] = {"Dividend", core::TagColor::Green};
  (*looks)[core::TagId("tag-3")] = {"Watch", core::TagColor::Orange};
  auto members = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  (*members)[core::SecurityId("AAPL")] = std::make_shared<const std::vector<core::TagId>>(
      std::vector<core::TagId>{core::TagId("tag-1"), core::TagId("tag-2"), core::TagId("tag-3")});
  return {reactive::create_signal<app::state::SymbolTagMap>(members),
          reactive::create_signal<app::state::TagColorMap>(looks)};
}

}  // namespace security_pieces_parts
}  // namespace

void security_pieces_sheet(toolkit::View& page) {
  using namespace security_pieces_parts;
  namespace sec = app::security;

  auto* tiles = section(QStringLiteral("Stat tiles"));
  auto* trow = flow(20, 12, app::theme::AlignItems::Start);
  // Four tiles, an odd number, and none, so the grid is also seen with an uneven count and with
  // nothing to lay out.
  for (size_t n : {size_t{4}, size_t{3}, size_t{0}}) {
    auto* p = panel(420);
    p->add(security::stat_tile_grid(first(n)));
    trow->add(captioned(QString("grid of %1").arg(n), p));
  }
  for (float w : {110.0F, 120.0F}) {
    auto* p = panel(420);
    p->add(security::compact_stat_tiles(kSix, w));
    trow->add(captioned(QString("compact %1").arg(w), p));
  }
  tiles->add(trow);
  page.add(tiles);

  auto* blocks = section(QStringLiteral("Return tiles, titled blocks, badges and pills"));
  auto* brow = flow(20, 12, app::theme::AlignItems::Start);
  auto* rp = panel(420);
  rp->add(returns_row());
  brow->add(captioned(QStringLiteral("12.345, -0.001, none"), rp));
  // A fixed moment for both the clock and the fetch time, so the age shown depends only on the
  // difference between them and not on the day the sheet is drawn.
  const auto wall = std::chrono::sys_days(std::chrono::year(2026) / 1 / 1);
  data::ManualClock clock(wall);
  // 5000 seconds before the clock's time, which is 1 hour, 23 minutes and 20 seconds. The cast
  // brings the result to the duration that core::Instant counts in.
  const core::Instant fetched =
      std::chrono::time_point_cast<core::Instant::duration>(wall - std::chrono::seconds(5000));
  auto* tb = panel(420);
  tb->add(security::titled_block("Profile", security::compact_stat_tiles(first(3), 110)));
  tb->add(security::titled_block_with_age("Valuation", fetched, clock, security::stat_tile_grid(first(3))));
  // No fetch time, so there is no age to state; the body is a placeholder, as while the profile is
  // still on its way.
  tb->add(security::titled_block_with_age("Ownership", std::nullopt, clock,
                                          security::placeholder_label("Loading company profile…")));
  brow->add(captioned(QStringLiteral("titled: plain, with age, without age"), tb));
  auto* badges = flow(8, 8, app::theme::AlignItems::Center, false);
  // Zero, a rise and a fall: zero is neither of the other two and needs a look of its own in the
  // picture.
  badges->add(security::change_badge(dec("0")));
  badges->add(security::change_badge(dec("0.125")));
  badges->add(security::change_badge(dec("-0.0321")));
  // GBX is pence sterling, a hundredth of a pound, so it is told apart from a currency quoted in
  // its main unit such as EUR.
  badges->add(security::pill_label(core::Currency::GBX));
  badges->add(security::pill_label(core::Currency::EUR));
  auto* crumbs = flow(6, 6, app::theme::AlignItems::Center, false);
  crumbs->add(security::placeholder_label("Securities"));
  crumbs->add(security::crumb_separator());
  crumbs->add(security::placeholder_label("AAPL"));
  auto* bp = panel(420);
  bp->add(badges);
  bp->add(crumbs);
  brow->add(captioned(QStringLiteral("change 0, 0.125, -0.0321; GBX, EUR; crumbs"), bp));
  blocks->add(brow);
  page.add(blocks);

  auto* tables = section(QStringLiteral("Lot rows"));
  auto* lrow = flow(20, 12, app::theme::AlignItems::Start);
  lrow->add(captioned(QStringLiteral("amounts shown"), lots_with_note()));
  const app::ui_context::UiContext* installed = app::ui_context::current();
  // The context is copied, because current() gives only a pointer and it may be null, in which
  // case a default context takes its place.
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  app::ui_context::UiContext masked = saved;
  // Replaces the signal in the copy only; the table already built with amounts shown keeps the
  // signal it had.
  masked.hide_amounts = reactive::create_signal(true);
  app::ui_context::install(masked);
  lrow->add(captioned(QStringLiteral("amounts hidden"), lots_with_note()));
  // Restored before the sections below, which are meant to be drawn with the saved settings.
  app::ui_context::install(saved);
  tables->add(lrow);
  page.add(tables);

  auto* chips = section(QStringLiteral("Sector chips, website, tags"));
  auto* crow = flow(8, 8, app::theme::AlignItems::Center);
  // Every sector's label as a provider would write it; Cash and Fixed Income are never
  // parsed from text, so they show as unclassified.
  for (size_t k = 0; k < core::Sector::kCount; ++k)
    crow->add(security::sector_chip(std::string(core::Sector(static_cast<core::Sector::Kind>(k)).label())));
  // Text that is not one of the labels above: a sector in lower case, then an invented name.
  crow->add(security::sector_chip("technology"));
  crow->add(security::sector_chip("Space Mining"));
  chips->add(crow);
  auto* wrow = flow(20, 12, app::theme::AlignItems::Center);
  wrow->add(captioned(QStringLiteral("website"), security::website_link("example.com", nullptr)));
  auto* hovered = security::website_link("example.com", nullptr);
  // No pointer rests on a view in a still picture, so the hover state is pinned: the first flag is
  // on and the other three are off. This is a second link, because pinning the first would change
  // the normal picture.
  hovered->pin_states(toolkit::ViewStates{true, false, false, false});
  wrow->add(captioned(QStringLiteral("website hovered"), hovered));
  // One fixture serves both tag rows; only the symbol passed in decides whether tags are found.
  const TagFixture tags = tag_fixture();
  wrow->add(
      captioned(QStringLiteral("tags: none"), security::security_tags("MSFT", tags.members, tags.looks, {})));
  wrow->add(captioned(QStringLiteral("tags: three"),
                      security::security_tags("AAPL", tags.members, tags.looks, {})));
  chips->add(wrow);
  page.add(chips);

  // Each piece in a panel of its own: a wrapping row reports its height for the width it is
  // given, which a column of siblings does not ask.
  auto* narrow = section(QStringLiteral("Narrow 320 px"));
  auto* nrow = flow(20, 12, app::theme::AlignItems::Start);
  auto* grid = panel(320);
  // All six pairs, the fullest grid on the sheet, in the narrowest panel.
  grid->add(security::stat_tile_grid(kSix));
  nrow->add(captioned(QStringLiteral("grid"), grid));
  auto* compact = panel(320);
  compact->add(security::compact_stat_tiles(kSix, 120));
  nrow->add(captioned(QStringLiteral("compact 120"), compact));
  auto* rest = panel(320);
  rest->add(returns_row());
  // A titled row grows along a row of its siblings, at least 280 px wide.
  auto* titled_rows = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord r;
    r.width = Length::percent(100);
    return r;
  });
  // Four pairs, the same count as the first grid at 420 px, so the two can be compared.
  titled_rows->add(security::stat_tile_row("Key statistics", security::stat_tile_grid(first(4))));
  rest->add(titled_rows);
  nrow->add(captioned(QStringLiteral("returns and a titled row"), rest));
  narrow->add(nrow);
  page.add(narrow);
}

}  // namespace vek::app::ui::gallery
