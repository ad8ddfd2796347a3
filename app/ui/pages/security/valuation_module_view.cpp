/*
 * Shows a security's valuation multiples in two stages: `view_of` gathers the page's signals into
 * one plain record, and `module_view` turns a record into widgets. `module_body` puts a memo
 * between the two, so a signal change that leaves the record as it was rebuilds nothing. The Table
 * / Chart toggle is not part of the record and is read further in, so moving it replaces only the
 * panel. The header's chips just write signals; a chosen multiple reaches the body through the
 * stored key that `view_of` reads.
 */
#include "app/ui/pages/security/valuation_module_view.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/logic/kit/security/filing_links.h"
#include "app/logic/kit/security/research/card_styles.h"
#include "app/logic/kit/security/styles.h"
#include "app/logic/pages/security/header_block.h"
#include "app/logic/pages/security/valuation/panel.h"
#include "app/logic/window/peers/comparison.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/components/segmented_control.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/tooltips.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/width_watch.h"
#include "app/ui/pages/security/research/valuation_history_view.h"
#include "app/ui/pages/security/research_bar_view.h"
#include "app/ui/window/security/shared_views_view.h"
#include "core/fundamentals/growth.h"
#include "core/unicode.h"

namespace vek::app::ui::security::valuation {

using ui::toolkit::Axis;
using ui::toolkit::View;

namespace {
app::theme::StyleRecord full_width() {
  app::theme::StyleRecord s;
  s.width = app::theme::Length::percent(100);
  return s;
}

View* legend(const app::security::valuation::ValuationView& view) {
  View* row = ui::toolkit::box(Axis::Flow, app::security::research::legend_row_style);
  for (const app::security::valuation::LegendEntry& e : app::security::valuation::history_legend(view))
    row->add(ui::components::legend_item(ui::toolkit::text_of(e.label), e.color));
  return row;
}

// Without a chart spec a placeholder takes the chart's place, but the legend is still added below
// it.
View* chart_panel(const app::security::valuation::ValuationView& view) {
  View* column = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(8); });
  std::optional<app::charts::ChartSpec> spec = app::security::valuation::history_chart(view);
  if (!spec) {
    column->add(placeholder_label(std::string(app::security::valuation::kNoMultipleHistory)));
  } else {
    View* host = ui::toolkit::box(Axis::Column, [] {
      app::theme::StyleRecord s = full_width();
      s.flex_grow = 1;
      return s;
    });
    // Both signals are declared out here for the closures below but created in the host's scope,
    // which ties them to this host: each rebuilt panel gets its own pair. `*spec` is moved from in
    // the process and must not be read afterwards.
    reactive::Signal<double> height;
    ui::charts::SpecSignal signal;
    host->scope().run([&] {
      height = reactive::create_signal(app::security::valuation::kChartHeight);
      signal = reactive::create_signal(std::shared_ptr<const app::charts::ChartSpec>(
          std::make_shared<const app::charts::ChartSpec>(std::move(*spec))));
    });
    View* chart_box =
        ui::toolkit::box(Axis::Row, [height] { return app::security::multiples_chart_style(height.get()); });
    chart_box->setObjectName(QStringLiteral("valuation-chart"));
    chart_box->add(new ui::charts::ChartArea(signal, {}));
    host->add(chart_box);
    column->add(host);
  }
  column->add(legend(view));
  return column;
}

// Each mode has its own empty case: the table tests `period_rows`, while `chart_panel` tests
// whether a spec could be made. One can therefore show a placeholder while the other has content.
View* panel(const app::security::valuation::ValuationView& view, bool table,
            const std::shared_ptr<app::platform::Opener>& opener) {
  if (!table) return chart_panel(view);
  if (view.period_rows.empty())
    return placeholder_label(std::string(app::security::valuation::kNoPeriodMultiples));
  return ui::components::mini_table(app::security::valuation::period_table(view.period_rows, opener));
}

View* history_list(const app::security::valuation::ValuationView& view) {
  if (!app::security::valuation::has_current_values(view))
    return placeholder_label(std::string(app::security::valuation::kNoMultiples));
  View* list = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(2); });
  // `places` is worked out from all the rows together and passed to each, so no row settles its
  // own precision.
  const uint32_t places = app::security::research::history_places(view.stats);
  for (const app::security::valuation::MultipleHistoryRow& row : view.stats)
    list->add(research::valuation_vs_history(row, view.window_label, places));
  return list;
}
}  // namespace

View* multiple_chips(reactive::Signal<std::string> key) {
  View* row = ui::toolkit::box(Axis::Flow, app::security::wrapping_row_style);
  row->setObjectName(QStringLiteral("valuation-multiple-chips"));
  for (const core::MultipleKind kind : app::security::valuation::kMultiples) {
    // The active test compares the resolved kind and not the stored string, so `selected_multiple`
    // alone decides which chip lights up for a key that matches none of them.
    View* chip = bar_chip(
        kind.label(), [key, kind] { return app::security::valuation::selected_multiple(key.get()) == kind; },
        [key, id = std::string(kind.id())] { key.set(id); });
    chip->setObjectName(QStringLiteral("valuation-chip-%1").arg(ui::toolkit::text_of(kind.id())));
    // The row receives what `hint_tooltip` returns, while the object name stays on the chip
    // itself.
    row->add(ui::components::hint_tooltip(chip, app::security::valuation::multiple_description(kind)));
  }
  return row;
}

View* module_header(const state::AppState& s, const app::security::PageState& page) {
  View* row = ui::toolkit::box(Axis::Flow, [] {
    app::theme::StyleRecord st = app::security::wrapping_row_style();
    st.align_items = app::theme::AlignItems::Center;
    return st;
  });
  row->add(multiple_chips(s.layout.valuation_multiple));
  row->add(ui::components::vertical_divider());
  View* pair = ui::toolkit::box(Axis::Row, [] {
    app::theme::StyleRecord st = app::security::research::headline_row_style();
    st.row_gap = 2;
    st.column_gap = 2;
    return st;
  });
  // The signal is a handle onto shared state, so the chips can keep copies of it after `page` is
  // gone and still write the page's own toggle.
  const reactive::Signal<bool> table = page.valuation_table;
  // The two chips split one boolean between them, so exactly one is active: `true` lights "Table"
  // and `false` lights "Chart".
  for (const auto& [label, value] : {std::pair{"Table", true}, std::pair{"Chart", false}}) {
    View* chip = bar_chip(
        label, [table, value] { return table.get() == value; }, [table, value] { table.set(value); });
    chip->setObjectName(QStringLiteral("valuation-mode-%1").arg(QString::fromLatin1(label)));
    pair->add(chip);
  }
  row->add(pair);
  return row;
}

View* module_view(const app::security::valuation::ValuationView& view, reactive::Signal<bool> table,
                  reactive::Signal<bool> bridge_expanded, std::shared_ptr<app::platform::Opener> opener) {
  if (!view.has_fundamentals)
    return placeholder_label(std::string(app::security::valuation::kNoFundamentals));
  View* stack = ui::toolkit::box(Axis::Column, [] { return app::security::research::stack_style(14); });
  stack->setObjectName(QStringLiteral("valuation-module"));
  View* panel_host = ui::toolkit::box(Axis::Column, full_width);
  // `table.get()` is the one tracked read, so only the toggle reruns this closure. The panel is
  // built untracked; otherwise a signal read while its widgets are made would also trigger a
  // rebuild. `view` is copied in because the closure runs again after the caller's reference has
  // ended.
  ui::toolkit::dyn_child(panel_host, [view, table, opener]() -> QWidget* {
    const bool shown = table.get();
    return reactive::untrack([&]() -> QWidget* { return panel(view, shown, opener); });
  });
  stack->add(panel_host);
  stack->add(history_list(view));
  stack->add(research::ev_bridge_card(view.bridge, bridge_expanded, opener));
  return stack;
}

// The signals are read up front, before any branch, so a tracking caller depends on the same ones
// whichever path the rest takes. The local copies also keep the caches alive: `in` only borrows
// `periods` and `by_symbol`, which must last until `build_view` returns.
app::security::valuation::ValuationView view_of(const state::AppState& s) {
  const std::optional<app::security::SecurityRef> selected = app::security::selected_ref(s);
  const state::PeriodsCache periods = s.loaded.fundamentals_periods.get();
  const state::OverviewCache overviews = s.loaded.overviews.get();
  const std::shared_ptr<const state::SecurityResearch> research = s.loaded.security_research.get();
  const std::string key = s.layout.valuation_multiple.get();
  const state::FilingsCache filings = s.loaded.fundamentals_filings.get();
  const uint8_t window = s.layout.security_price_range.get();
  const uint8_t freq = s.layout.security_statement_freq.get();

  app::security::valuation::ValuationInputs in;
  const std::string symbol = core::unicode::ascii_upper(selected ? selected->symbol : "");
  in.symbol = symbol;
  in.periods = periods.get();
  // The security's overview and its peers' only: the cache holds every held security's.
  app::security::valuation::OverviewsBySymbol by_symbol;
  // Copies one overview from the cache under its upper-case symbol, so `abc` and `ABC` share an
  // entry. A symbol already in the map is left alone, and one the cache lacks is skipped without a
  // trace.
  const auto take = [&](const std::string& of) {
    std::string upper = core::unicode::ascii_upper(of);
    if (!overviews || by_symbol.contains(upper)) return;
    if (auto it = overviews->find(upper); it != overviews->end())
      by_symbol.emplace(std::move(upper), it->second);
  };
  // The loaded research takes precedence over the cache, since `take` does not replace an entry
  // that is already there. The bars carry the research's own symbol and not the selected one, so
  // the two can be told apart when they differ.
  if (research && research->overview) {
    by_symbol.insert_or_assign(core::unicode::ascii_upper(research->overview->symbol), *research->overview);
    in.bars_symbol = research->overview->symbol;
    in.bars = research->prices;
  }
  take(symbol);
  in.overviews = &by_symbol;
  in.multiple_key = key;
  // Until the filings have loaded, `cik` keeps its default.
  if (filings) in.cik = app::security::cik_for_symbol(*filings, symbol);
  // The stored number is capped before the cast, so a value of 9 becomes 4 and no kind above 4 is
  // ever formed.
  in.window = core::ValuationWindow(static_cast<core::ValuationWindow::Kind>(std::min<uint8_t>(window, 4)));
  // Only the annual cadence sets the flag; every other stored value counts as not annual.
  in.annual = freq == static_cast<uint8_t>(core::Cadence::Annual);
  // The medians of the peers the page's comparison table lists, not of another set.
  in.peers = app::peers::peer_list_of(s);
  // A peer list that is present is used alone, even when it has no entries. The related securities
  // of the selected one's overview step in only when there is no list, and `in.peers` then stays
  // unset.
  if (in.peers) {
    for (const std::string& peer : *in.peers) take(peer);
  } else if (auto own = by_symbol.find(symbol); own != by_symbol.end()) {
    // A map's entries stay where they are while others are added.
    for (const core::RelatedSecurity& r : own->second.related) take(r.symbol);
  }
  return app::security::valuation::build_view(in);
}

View* module_body(const state::AppState& s, const app::security::PageState& page,
                  std::shared_ptr<app::platform::Opener> opener) {
  View* host = ui::toolkit::box(Axis::Column, full_width);
  host->setObjectName(QStringLiteral("valuation-body"));
  // Built again only when what it shows changes: the caches it reads are
  // replaced whole when another symbol's figures arrive (a peer's), which
  // leaves this one's view as it was.
  const auto view = host->scope().run([&] {
    return reactive::create_memo<app::security::valuation::ValuationView>([s] { return view_of(s); });
  });
  ui::toolkit::dyn_child(
      host, [view, table = page.valuation_table, expanded = page.bridge_expanded, opener]() -> QWidget* {
        // Only the memo is tracked here, so a new record replaces the whole content. The untracked
        // build does not cut off the toggle, which `module_view` reads inside a `dyn_child` of its
        // own.
        const app::security::valuation::ValuationView now = view.get();
        return reactive::untrack([&]() -> QWidget* { return module_view(now, table, expanded, opener); });
      });
  return host;
}

}  // namespace vek::app::ui::security::valuation
