// The security page's statistics: the header statistics strip expanded, minimised and with
// the chooser's entries beside it; the compact header wide and narrow (tiles wrapped); the
// key statistics loading, loaded and empty; the company profile full, without description
// and narrow; and the strip's texts with amounts hidden.

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/pages/security/header_stats.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/default_prefs.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/security/compact_header_view.h"
#include "app/ui/pages/security/header_stats_view.h"
#include "app/ui/pages/security/key_stats_view.h"
#include "core/decimal.h"
#include "reactive/reactive.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace security_stats_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::dec;
using core::theme::ThemeToken;
namespace sec = app::security;

// The style is passed as a function, so the theme colours are looked up when it runs, not when the
// panel is made. The width is copied into it because it may run after this call has returned.
toolkit::View* panel(double width) {
  return toolkit::box(toolkit::Axis::Column, [width] {
    StyleRecord s;
    s.width = Length::px(width);
    s.row_gap = 12;
    s.column_gap = 12;
    s.set_padding(20, 16);
    s.background = app::theme::color(ThemeToken::BgPrimary);
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.radius = 6;
    return s;
  });
}

// Returned by value, so a caller can alter its copy: the profile without description resets that
// one field and leaves the other samples alone. The figures agree with each other and with the
// price of 189 used in the compact header, which lies inside both the day's range (186.6 to
// 190.05) and the 52-week range (164.08 to 199.62).
core::CompanyOverview apple() {
  core::CompanyOverview o;
  o.symbol = "AAPL";
  o.name = "Apple Inc.";
  o.exchange = "NasdaqGS";
  o.sector = "Technology";
  o.industry = "Consumer Electronics";
  o.employees = 164'000;
  o.website = "https://www.apple.com";
  o.description =
      "Apple Inc. designs, manufactures and markets smartphones, personal computers, tablets, wearables and "
      "accessories worldwide, and sells a range of related services: advertising, cloud storage, digital "
      "content, payment and support services.";
  o.market_cap = dec("2870000000000");
  o.pe_ratio = dec("29.4");
  o.forward_pe = dec("27.1");
  o.price_to_sales = dec("7.45");
  o.ev_to_ebitda = dec("22.3");
  o.shares_outstanding = 15'204'137'000;
  o.eps = dec("6.43");
  o.profit_margin = dec("0.2531");
  o.return_on_equity = dec("1.5608");
  o.return_on_assets = dec("0.2245");
  o.dividend_yield = dec("0.0052");
  o.open = dec("187.2");
  o.prev_close = dec("187.1");
  o.day_high = dec("190.05");
  o.day_low = dec("186.6");
  o.week52_low = dec("164.08");
  o.week52_high = dec("199.62");
  o.week52_change = dec("0.1245");
  o.avg_volume = dec("58230000");
  o.beta = dec("1.24");
  o.short_ratio = dec("1.8");
  return o;
}

// Keeps a strip's state together with its own minimised flag, so one sample can be folded without
// touching another. Both can be changed through a const Bed, since setting a signal does not need
// a mutable one.
struct Bed {
  security::HeaderStatsState stats;
  reactive::Signal<bool> minimized;
};

// Builds the state for a strip that shows exactly the given ids in the given order. An id that the
// default preferences lack is silently left out, and one given twice would be listed twice.
Bed bed(const std::vector<std::string>& shown) {
  Bed b;
  std::vector<data::config::MetricPref> prefs = window::default_security_header_stats();
  // Visibility is overwritten in both directions, so which statistics the defaults show has no
  // effect here.
  for (auto& p : prefs) p.visible = std::find(shown.begin(), shown.end(), p.id) != shown.end();
  // Shown ones first, in the given order.
  std::vector<data::config::MetricPref> ordered;
  // The ids form the outer loop so that their order wins over the order of the defaults: {"pe",
  // "mkt_cap"} would put "pe" first even if the defaults list it later.
  for (const auto& id : shown)
    for (const auto& p : prefs)
      if (p.id == id) ordered.push_back(p);
  // The hidden ones stay in the list, after the shown ones and in default order, so that no
  // default entry is lost.
  for (const auto& p : prefs)
    if (!p.visible) ordered.push_back(p);
  const core::CompanyOverview o = apple();
  const sec::SecurityRef ref{"AAPL", "", std::nullopt};
  // The date is fixed at 10 March 2026, so texts that depend on the day come out the same whenever
  // the sheet is drawn.
  b.stats.texts =
      reactive::create_signal(sec::header_stat_values(ref, &o, {}, std::chrono::year(2026) / 3 / 10));
  // The members are filled by position, so their order must follow the struct. The defaults go in
  // unchanged beside the signal with the reordered list. The menu's point and entries start empty;
  // chooser() has the entries filled later.
  b.stats.grid = app::customize::ModuleGridContext{
      std::make_shared<const std::vector<app::catalog::CatalogOption>>(
          app::catalog::key_stat_options().items),
      std::make_shared<const std::vector<data::config::MetricPref>>(window::default_security_header_stats()),
      reactive::create_signal(ordered),
      nullptr,
      reactive::create_signal(std::optional<app::state::WindowPoint>()),
      reactive::create_signal(std::vector<app::state::ContextMenuItem>()),
      false,
      {}};
  b.minimized = reactive::create_signal(false);
  return b;
}

// The order here is the order of the tiles. The ids have to match those of the default
// preferences, or bed() drops them and fewer than eight are shown.
const std::vector<std::string> kEight = {"mkt_cap", "pe",           "eps",        "div_yield",
                                         "beta",    "week52_range", "avg_volume", "day_range"};

// The chooser's rows as the window's menu lists them.
toolkit::View* chooser(const Bed& b) {
  // Must run before the entries are read: bed() leaves that list empty, and this call fills it. It
  // changes the state of the bed passed in, so the strip built from the same bed shares the opened
  // chooser.
  app::security::open_header_stats_chooser(b.stats.grid, 0, 0);
  auto* menu = toolkit::box(toolkit::Axis::Column, [] {
    StyleRecord s;
    s.width = Length::px(220);
    s.set_padding(4, 4);
    s.background = app::theme::elevated_background();
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.radius = 8;
    return s;
  });
  // An untracked read, because the rows are built once as a picture and need not follow later
  // changes.
  for (const auto& e : b.stats.grid.menu_entries.get_untracked()) {
    auto* row = toolkit::box(toolkit::Axis::Row, [] {
      StyleRecord s;
      s.set_padding(8, 3);
      // The full width gives the spacer below room to push the detail to the right edge.
      s.width = Length::percent(100);
      return s;
    });
    row->add(toolkit::label(e.label, app::theme::caption_primary_style));
    row->add(toolkit::grow_spacer());
    row->add(toolkit::label(e.detail.value_or(""), app::theme::caption_secondary_style));
    menu->add(row);
  }
  return menu;
}

// Makes the compact header's state around a bed's statistics, so several headers can share one bed
// while differing in price or tags. The first tag is fixed, so a count of 1 or less still gives
// one tag.
security::CompactHeaderState band(const Bed& b, double price, int tag_count = 1) {
  sec::CompactHeaderSnapshot snap;
  snap.selection = sec::SecurityRef{"AAPL", "Apple Inc.", std::nullopt};
  snap.held_key = "AAPL";
  snap.name = "Apple Inc.";
  snap.price_state = sec::PriceState::Known;
  // A price that cannot be converted falls back to a default Decimal instead of stopping the
  // sheet.
  snap.last_close = core::Decimal::from_double_shortest(price).value_or(core::Decimal());
  // Fits a price of 189 against the previous close of 187.1 in apple(): 1.9 / 187.1 is about
  // 0.01015. It is not computed, so another price needs another value here.
  snap.day_change = dec("0.01015");
  snap.currency = core::Currency::USD;
  auto looks = std::make_shared<std::unordered_map<core::TagId, app::state::TagLook>>();
  std::vector<core::TagId> ids{core::TagId("tag-1")};
  (*looks)[ids[0]] = {"Core", core::TagColor::Blue};
  // Starts at 2 because "Core" is the first tag. A count of 16 adds "Theme 2" to "Theme 16", and
  // the remainder keeps the colour index inside the palette when there are more tags than colours.
  for (int i = 2; i <= tag_count; ++i) {
    ids.emplace_back("tag-" + std::to_string(i));
    (*looks)[ids.back()] = {"Theme " + std::to_string(i),
                            core::TagColor::all()[static_cast<size_t>(i) % core::TagColor::kCount]};
  }
  // The ids are moved into this list, so the looks have to be filled from them beforehand.
  auto members = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  (*members)[core::SecurityId("AAPL")] = std::make_shared<const std::vector<core::TagId>>(std::move(ids));
  // The snapshot is copied into the function, which therefore stays valid after this call and
  // gives the same answer each time.
  return {[snap] { return snap; },
          reactive::create_signal<app::state::SymbolTagMap>(members),
          reactive::create_signal<app::state::TagColorMap>(looks),
          {},
          b.stats};
}

}  // namespace security_stats_parts
}  // namespace

void security_stats_sheet(toolkit::View& page) {
  using namespace security_stats_parts;

  auto* strip = section(QStringLiteral("Header statistics"));
  auto* srow = flow(20, 14, app::theme::AlignItems::Start);
  const Bed expanded = bed(kEight);
  auto* p1 = panel(900);
  p1->add(security::header_stats_bar(expanded.stats, true, true, expanded.minimized));
  srow->add(captioned(QStringLiteral("expanded (eight shown)"), p1));
  const Bed minimised = bed(kEight);
  minimised.minimized.set(true);
  auto* p2 = panel(900);
  p2->add(security::header_stats_bar(minimised.stats, true, true, minimised.minimized));
  srow->add(captioned(QStringLiteral("minimised"), p2));
  const Bed first = bed({"mkt_cap", "pe", "eps", "div_yield"});
  // A bare row without border that sets the strip and the chooser side by side: 660 + 12 + 220 =
  // 892, just within the 900 of the other panels.
  auto* p3 = toolkit::box(toolkit::Axis::Row, [] {
    StyleRecord s;
    s.row_gap = 12;
    s.column_gap = 12;
    s.align_items = app::theme::AlignItems::Start;
    return s;
  });
  auto* p3a = panel(660);
  p3a->add(security::header_stats_bar(first.stats, true, true, first.minimized));
  p3->add(p3a);
  p3->add(chooser(first));
  srow->add(captioned(QStringLiteral("first start, with the chooser's entries"), p3));
  // Hidden amounts do not touch the statistics: they are market figures, not the person's.
  const app::ui_context::UiContext* installed = app::ui_context::current();
  // A copy, not the pointer, so the settings can be put back after another context has been
  // installed. With none installed, a default one is used.
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  app::ui_context::UiContext masked = saved;
  masked.hide_amounts = reactive::create_signal(true);
  // In force until the saved context is installed again; the views meant to show hidden amounts
  // have to be built between the two calls.
  app::ui_context::install(masked);
  auto* p4 = panel(900);
  const Bed hidden = bed(kEight);
  p4->add(security::header_stats_bar(hidden.stats, true, true, hidden.minimized));
  const Bed wide_band = bed({"mkt_cap", "pe", "eps", "div_yield"});
  p4->add(security::compact_header(band(wide_band, 189.0), true));
  srow->add(captioned(QStringLiteral("amounts hidden (strip and band)"), p4));
  // Without this the sections below would also be built with amounts hidden.
  app::ui_context::install(saved);
  strip->add(srow);
  page.add(strip);

  auto* compact = section(QStringLiteral("Compact header"));
  auto* crow = flow(20, 14, app::theme::AlignItems::Start);
  auto* c1 = panel(1400);
  c1->add(security::compact_header(band(wide_band, 189.0), true));
  crow->add(captioned(QStringLiteral("wide"), c1));
  const Bed narrow_band = bed(kEight);
  auto* c2 = panel(760);
  c2->add(security::compact_header(band(narrow_band, 189.0), true));
  crow->add(captioned(QStringLiteral("narrow (tiles wrapped)"), c2));
  auto* c3 = panel(1400);
  // Reuses the bed of the wide header and changes only the tags: 16 less the three shown leaves
  // the +13.
  c3->add(security::compact_header(band(wide_band, 189.0, 16), true));
  crow->add(captioned(QStringLiteral("sixteen tags (three, then +13)"), c3));
  compact->add(crow);
  page.add(compact);

  auto* keys = section(QStringLiteral("Key statistics and company profile"));
  auto* krow = flow(20, 14, app::theme::AlignItems::Start);
  auto* k1 = panel(560);
  // A snapshot without an overview stands for loading. The empty case further down has an
  // overview, but one with nothing except its symbol.
  k1->add(security::key_stats_body(sec::KeyStatsSnapshot{}));
  krow->add(captioned(QStringLiteral("key statistics loading"), k1));
  auto* k2 = panel(560);
  k2->add(security::key_stats_body(sec::KeyStatsSnapshot{apple(), nullptr}));
  krow->add(captioned(QStringLiteral("key statistics loaded"), k2));
  core::CompanyOverview bare;
  bare.symbol = "ZZZ";
  auto* k3 = panel(560);
  k3->add(security::key_stats_body(sec::KeyStatsSnapshot{bare, nullptr}));
  krow->add(captioned(QStringLiteral("key statistics empty"), k3));
  auto* f1 = panel(900);
  f1->add(security::company_profile(apple(), nullptr));
  krow->add(captioned(QStringLiteral("profile full"), f1));
  core::CompanyOverview no_text = apple();
  no_text.description.reset();
  auto* f2 = panel(900);
  f2->add(security::company_profile(no_text, nullptr));
  krow->add(captioned(QStringLiteral("profile without description"), f2));
  auto* f3 = panel(420);
  f3->add(security::company_profile(apple(), nullptr));
  krow->add(captioned(QStringLiteral("profile narrow (facts below)"), f3));
  keys->add(krow);
  page.add(keys);
}

}  // namespace vek::app::ui::gallery
