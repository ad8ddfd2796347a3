/*
 * Draws the allocation table in its variants, all from one list of seven holdings. The slicing
 * functions turn that list into buckets by asset class, sector, region or currency, and table()
 * sets a header over the bucket rows with one shared value width. One table is built while a
 * changed UI context hides amounts, and the former context has to be back before the next table is
 * built. The last section scales the same holdings up and relabels them as euros to fill the value
 * column.
 */
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/allocation/slices.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/allocation/table_view.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace allocation_table_parts {

namespace lc = app::allocation;
using app::theme::StyleRecord;
using core::theme::ThemeToken;

// The id is the symbol with sec- in front, and the sector profiles below are keyed by the same
// text. A holding whose symbol changes loses its profile unless the key changes too.
lc::AllocationHolding holding(std::string symbol, std::string name, const char* value, uint8_t asset_class,
                              core::Currency currency = core::Currency::USD) {
  lc::AllocationHolding h;
  h.id = "sec-" + symbol;
  h.symbol = std::move(symbol);
  h.name = std::move(name);
  h.account_id = "acc-1";
  h.account_type_key = "taxable";
  h.account_type_label = "Taxable";
  h.currency = currency;
  h.value = core::dec(value);
  h.asset_class_code = asset_class;
  return h;
}

std::vector<lc::AllocationHolding> fixture_holdings() {
  // Takes the holding by value and hands it back with the weights attached, so a row can be
  // written as one expression. Rows listed without this call have no region weights at all.
  auto with_regions = [](lc::AllocationHolding h, std::vector<core::RegionWeight> w) {
    h.region_weights = std::move(w);
    return h;
  };
  // The country is spelled both United States and US, so the region table puts both spellings
  // through the same grouping. The three weights of VT add up to 1 (0.6 + 0.25 + 0.15).
  return {
      with_regions(holding("AAPL", "Apple Inc.", "18234.50", 1), {{"United States", core::dec("1")}}),
      with_regions(holding("MSFT", "Microsoft Corporation", "12410.00", 1), {{"US", core::dec("1")}}),
      with_regions(
          holding("VT", "Vanguard Total World Stock ETF with a very long fund name", "15200.00", 2),
          {{"United States", core::dec("0.6")}, {"Japan", core::dec("0.25")}, {"India", core::dec("0.15")}}),
      with_regions(holding("BND", "Vanguard Total Bond Market", "9800.00", 3), {{"US", core::dec("1")}}),
      holding("VOD", "Vodafone Group", "2150.35", 1, core::Currency::GBX),
      holding("SAP", "SAP SE", "3100.00", 1, core::Currency::EUR),
      holding("CASH", "Cash", "4500.00", 0),
  };
}

// Sector weights by holding id. CASH has no entry, so the slicing has to cope with a holding that
// is not in the map.
lc::SectorProfiles fixture_profiles() {
  lc::SectorProfiles p;
  p["sec-AAPL"].entries = {{core::Sector::Technology, std::nullopt, core::dec("1")}};
  p["sec-MSFT"].entries = {{core::Sector::Technology, std::nullopt, core::dec("1")}};
  p["sec-SAP"].entries = {{core::Sector::Technology, std::nullopt, core::dec("1")}};
  p["sec-VOD"].entries = {{core::Sector::CommunicationServices, std::nullopt, core::dec("1")}};
  // These six weights add up to 0.78, not 1. Of the fund's 15200.00, 3800.00 goes to Technology,
  // while 3344.00 belongs to no listed sector.
  p["sec-VT"].entries = {{core::Sector::Technology, std::nullopt, core::dec("0.25")},
                         {core::Sector::FinancialServices, std::nullopt, core::dec("0.16")},
                         {core::Sector::Healthcare, std::nullopt, core::dec("0.11")},
                         {core::Sector::Industrials, std::nullopt, core::dec("0.11")},
                         {core::Sector::ConsumerCyclical, std::nullopt, core::dec("0.1")},
                         {core::Sector::Energy, std::nullopt, core::dec("0.05")}};
  p["sec-BND"].entries = {{core::Sector::FixedIncome, std::nullopt, core::dec("1")}};
  return p;
}

// A bordered table of the given width: the header row over the bucket rows.
toolkit::View* table(const std::string& first_column, std::vector<lc::AllocationSlice> slices,
                     std::set<size_t> open) {
  auto* box = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(box, [] {
    StyleRecord s;
    s.width = app::theme::Length::px(560);
    s.background = app::theme::color(ThemeToken::BgSecondary);
    s.set_border(1, app::theme::color(ThemeToken::BorderDefault));
    s.radius = 6;
    return s;
  });
  // The signal has to exist before the width, which is worked out from it. Header and rows then
  // get the same width value, and that keeps the amounts under their heading.
  const auto list = reactive::create_signal(std::move(slices));
  const ui::allocation::ValueWidth value_width = ui::allocation::value_column_width(list);
  box->add(ui::allocation::header_row(first_column, value_width));
  // The open set holds positions in the slice list, not names. Position 1 is Equity and 2 is ETF
  // in the asset class tables, 0 is Technology in the sector table. If the slicing changed its
  // order, another bucket would open than the caption says.
  box->add(ui::allocation::slice_rows(list, reactive::create_signal(std::move(open)), value_width));
  return box;
}

}  // namespace allocation_table_parts
}  // namespace

void allocation_table_sheet(toolkit::View& page) {
  using namespace allocation_table_parts;
  const std::vector<lc::AllocationHolding> rows = fixture_holdings();
  // Equity over its target, fixed income under, ETF and cash without one.
  const lc::AssetClassTargets targets{{lc::AssetClass::Equity, core::dec("0.45")},
                                      {lc::AssetClass::FixedIncome, core::dec("0.25")}};
  const auto classes = lc::asset_class_slices(rows, {}, false, targets, core::Currency::USD);

  auto* assets = section(QStringLiteral("Asset classes"));
  auto* ar = flow(20, 12, app::theme::AlignItems::Start);
  ar->add(captioned(QStringLiteral("targets over, under and absent; Equity open"),
                    table("ASSET CLASS", classes, {1})));
  // Built while amounts are hidden: the values masked, weights and drifts shown.
  const app::ui_context::UiContext* installed = app::ui_context::current();
  // Copied by value, since install below replaces the context that the pointer refers to. If none
  // was installed, a default one takes its place and stays installed afterwards.
  const app::ui_context::UiContext saved = installed ? *installed : app::ui_context::UiContext{};
  app::ui_context::UiContext masked = saved;
  // Only the hiding signal is replaced; the rest of the context stays as saved. It is a new
  // signal, so the setting of the surrounding gallery is not switched.
  masked.hide_amounts = reactive::create_signal(true);
  app::ui_context::install(masked);
  ar->add(captioned(QStringLiteral("amounts hidden; ETF open"), table("ASSET CLASS", classes, {2})));
  // Put back straight after the table is built, before any other table, or the sections below
  // would be masked too.
  app::ui_context::install(saved);
  assets->add(ar);
  page.add(assets);

  auto* others = section(QStringLiteral("Sector, region and currency"));
  auto* orow = flow(20, 12, app::theme::AlignItems::Start);
  orow->add(captioned(
      QStringLiteral("sector look-through; Technology open"),
      table("SECTOR", lc::sector_slices(rows, fixture_profiles(), {}, false, core::Currency::USD), {0})));
  orow->add(captioned(QStringLiteral("region"),
                      table("REGION", lc::region_slices(rows, {}, false, core::Currency::USD), {})));
  // The true leaves out cash, so six of the seven holdings remain and the weights are shares of a
  // total without the 4500.00.
  orow->add(captioned(
      QStringLiteral("currency, cash excluded"),
      table("CURRENCY", lc::grouped_slices(rows, {}, true, lc::kSchemeCurrency, core::Currency::USD), {})));
  others->add(orow);
  page.add(others);

  // A portfolio of tens of millions kept in euros: the value column takes its widest amount.
  std::vector<lc::AllocationHolding> large;
  // Each row is copied, so the original list keeps its amounts. The currency is overwritten, not
  // converted: AAPL goes from 18234.50 USD to 34961006.85 EUR, and VOD's 2150.35 GBX becomes
  // 4122866.055 EUR. One factor for all rows keeps their stored values in proportion.
  for (lc::AllocationHolding h : rows) {
    h.currency = core::Currency::EUR;
    h.value = h.value * core::dec("1917.3");
    large.push_back(std::move(h));
  }
  auto* euros = section(QStringLiteral("In euros, tens of millions"));
  auto* erow = flow(20, 12, app::theme::AlignItems::Start);
  // No targets are passed, so unlike the first section this table has no drift to show.
  erow->add(
      captioned(QStringLiteral("asset classes in EUR"),
                table("ASSET CLASS", lc::asset_class_slices(large, {}, false, {}, core::Currency::EUR), {})));
  erow->add(captioned(
      QStringLiteral("sector look-through in EUR"),
      table("SECTOR", lc::sector_slices(large, fixture_profiles(), {}, false, core::Currency::EUR), {})));
  euros->add(erow);
  page.add(euros);
}

}  // namespace vek::app::ui::gallery
