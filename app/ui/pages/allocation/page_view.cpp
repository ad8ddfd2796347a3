/*
 * Builds the allocation page and the route that shows it. On each entry the route makes input
 * signals and effects that fill them from the portfolio snapshot; page_state derives the page's
 * own signals from these, and the sections bind styles and child builders to the results. Controls
 * only set signals, and the change reaches the widgets by the same path. The state must exist
 * before the sections, which copy its signal handles. All six breakdown panels are built up front,
 * and a style decides which one shows.
 */
#include "app/ui/pages/allocation/page_view.h"

#include <QScrollArea>
#include <array>
#include <utility>

#include "app/logic/kit/theme/layout_styles.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/allocation/memos.h"
#include "app/logic/pages/allocation/page_state.h"
#include "app/logic/pages/allocation/page_styles.h"
#include "app/logic/pages/allocation/panel_switch.h"
#include "app/logic/support/config/config.h"
#include "app/logic/window/display/rates_wait.h"
#include "app/ui/kit/components/empty_state.h"
#include "app/ui/kit/components/popup_toggle.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/scroll_area.h"
#include "app/ui/pages/allocation/panels_view.h"
#include "app/ui/pages/allocation/selectors_view.h"
#include "app/ui/pages/allocation/table_view.h"
#include "data/classifications/rules.h"

namespace vek::app::ui::allocation {

namespace {
using toolkit::Axis;
using toolkit::box;
using toolkit::label;

constexpr std::string_view kPieIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"currentColor\">"
    "<path d=\"M13 3.05A9 9 0 0 1 20.95 11H13V3.05z\"/>"
    "<path d=\"M11 5.07A9 9 0 1 0 18.93 13H11V5.07z\"/></svg>";

// The page's own signals, made when it is built and dropped with it.
struct PageState {
  reactive::Signal<app::charts::DonutCenterSummary> center_summary;
  // Each holds the chosen position in one chart's options. Position 1 means detailed, and the
  // flags below are derived from it.
  std::array<reactive::Signal<size_t>, 3> details;  // donut, bar, treemap
  DetailFlags flags;
  reactive::Signal<std::vector<std::string>> selected_accounts;
  reactive::Signal<bool> comparing;
  // The asset class slices, shared by the chart and the table so that both show the same data.
  reactive::Signal<std::vector<lc::AllocationSlice>> rows;
  reactive::Signal<lc::TotalDrift> total_drift;
  // Kept unmasked; each place that shows it masks it.
  reactive::Signal<std::string> shown_total;
  reactive::Signal<std::vector<lc::AllocationComparisonEntry>> entries;
  lc::ExpandedRows expanded;
  reactive::Signal<lc::AllocationScheme> scheme;
  // The selector works on this position while the panels read `scheme`. Two effects in page_state
  // keep the pair in step.
  reactive::Signal<size_t> scheme_index;
  reactive::Signal<double> page_width;
  reactive::Signal<double> section_height;
  reactive::Signal<bool> no_holdings;
  // A plain list, not a signal: the choices are fixed for as long as the page lives.
  std::vector<lc::AllocationScheme> offered;
};

// When the settings yield no allocation section, a default one is used, so callers can read its
// fields without a check.
core::config::AllocationConfig allocation_config(const core::config::LayeredConfig& config) {
  return core::config::get_allocation(config).value_or({});
}

// Signals with their first values and the effects that keep them, in the current scope.
PageState page_state(const PageInputs& in) {
  // All signals get their first values before any effect is made, because the effects compare with
  // those values and capture the handles. A copy of a signal refers to the same value, which is
  // why closures can take the whole state by value.
  PageState st;
  const lc::BreakdownInputs data{in.holdings,        in.account_filter, in.exclude_cash,
                                 in.sector_profiles, in.settings,       in.base};
  const core::config::LayeredConfig settings = in.settings.get_untracked();
  const core::config::AllocationConfig config = allocation_config(settings);
  st.offered = lc::offered_schemes(in.has_rules);
  const lc::AllocationScheme opening =
      lc::opening_scheme(st.offered, lc::scheme_from_name(config.default_scheme));

  st.center_summary = reactive::create_signal(lc::center_summary_from(config.center_summary));
  // The treemap opens at position 1 and the others at 0. The flags on the next line must agree, or
  // the first run of the detail effects would switch the view.
  st.details = {reactive::create_signal(size_t{0}), reactive::create_signal(size_t{0}),
                reactive::create_signal(size_t{1})};
  st.flags = {reactive::create_signal(false), reactive::create_signal(false), reactive::create_signal(true)};
  st.selected_accounts = reactive::create_signal(std::vector<std::string>{});
  st.comparing = reactive::create_signal(false);
  // The drift is worked out from `first` before the list is moved into `rows`; swapping those two
  // lines would measure an empty list.
  lc::SliceList first = reactive::untrack([&] { return lc::current_asset_class_slices(data); });
  st.total_drift = reactive::create_signal(lc::total_drift(settings, first));
  st.rows = reactive::create_signal(std::move(first));
  st.shown_total = reactive::create_signal(in.portfolio_value_text.get_untracked());
  st.entries = reactive::create_signal(std::vector<lc::AllocationComparisonEntry>{});
  st.expanded = reactive::create_signal(std::set<size_t>{});
  st.scheme = reactive::create_signal(opening);
  st.scheme_index = reactive::create_signal(lc::scheme_position(st.offered, opening));
  st.page_width = reactive::create_signal(0.0);
  st.section_height = reactive::create_signal(0.0);
  st.no_holdings =
      reactive::create_signal(reactive::untrack([&] { return lc::has_no_holdings(in.holdings); }));

  // The scheme follows the selector; a position past the list changes nothing.
  reactive::create_effect([index = st.scheme_index, scheme = st.scheme, offered = st.offered] {
    // The scheme is read untracked, so only the selector runs this effect. If it were tracked, the
    // default follower's change of scheme could run it while the position is still the old one,
    // and put the old scheme back.
    const size_t i = index.get();
    if (i < offered.size() && scheme.get_untracked() != offered[i]) scheme.set(offered[i]);
  });
  // A new default is followed while the page still shows the old one; the selector too.
  reactive::create_effect([settings = in.settings, st, follower = std::make_shared<lc::DefaultFollower>()] {
    // The follower remembers the default between runs, so it sits behind a shared pointer that the
    // stored closure can call. The scheme is read untracked: a pick by the user does not run this
    // effect, only new settings do.
    const lc::AllocationScheme next_default = lc::opening_scheme(
        st.offered, lc::scheme_from_name(allocation_config(settings.get()).default_scheme));
    if (const auto moved = follower->next(next_default, st.scheme.get_untracked())) {
      // Scheme first, then position: when the selector's effect sees the new position, the scheme
      // already matches and it has nothing to do.
      st.scheme.set(*moved);
      st.scheme_index.set(lc::scheme_position(st.offered, *moved));
    }
  });
  reactive::create_effect([settings = in.settings, mode = st.center_summary] {
    mode.set(lc::center_summary_from(allocation_config(settings.get()).center_summary));
  });
  // One effect for each chart, so changing one chart's option leaves the other flags alone. For
  // the treemap, position 1 gives true and position 0 gives false.
  for (size_t i = 0; i < 3; ++i) {
    const std::array<reactive::Signal<bool>, 3> flags = {st.flags.donut, st.flags.bar, st.flags.treemap};
    reactive::create_effect([choice = st.details[i], flag = flags[i]] { flag.set(choice.get() == 1); });
  }
  lc::create_account_filter_effects({st.selected_accounts, in.accounts, in.account_filter, st.comparing,
                                     st.entries, in.holdings, in.exclude_cash, in.base});
  // Asset classes: stored only when they differ, so equal data rebuilds nothing.
  reactive::create_effect([data, rows = st.rows] {
    lc::SliceList next = lc::current_asset_class_slices(data);
    // The old rows are read untracked, since a tracked read would make the effect depend on the
    // signal it writes. The same pattern guards the drift and the empty flag below.
    if (rows.get_untracked() != next) rows.set(std::move(next));
  });
  reactive::create_effect([settings = in.settings, rows = st.rows, drift = st.total_drift] {
    const lc::TotalDrift next = lc::total_drift(settings.get(), rows.get());
    if (drift.get_untracked() != next) drift.set(next);
  });
  reactive::create_effect([in, shown = st.shown_total] {
    const core::Currency base = in.base.get();
    const bool excluded = in.exclude_cash.get();
    const lc::AccountFilter accounts = in.account_filter.get();
    // The callback runs inside the effect, so the reads in it are tracked too: a new portfolio
    // value refreshes the text even when the holdings stay the same.
    std::string text = in.holdings.with([&](const std::vector<lc::AllocationHolding>& rows) {
      return lc::shown_total(in.portfolio_value_text.get(), in.portfolio_value.get(), rows, excluded, base,
                             accounts);
    });
    shown.set(std::move(text));
  });
  reactive::create_effect([holdings = in.holdings, empty = st.no_holdings] {
    // The signal itself is handed over and read inside the call, which is how this effect comes to
    // follow the holdings.
    const bool none = lc::has_no_holdings(holdings);
    if (empty.get_untracked() != none) empty.set(none);
  });
  return st;
}

QWidget* drift_view(const lc::TotalDrift& drift) {
  const std::optional<lc::DriftLine> line = lc::drift_line(drift);
  // An empty view stands for no drift line, so the child builder that calls this has a widget to
  // show in either case.
  if (!line) return new toolkit::View;
  auto* row = box(Axis::Row, lc::drift_row_style);
  row->setObjectName(QStringLiteral("allocation-drift-line"));
  // Copied out because the style callbacks outlive `line`, which is local.
  const bool over = line->over;
  row->add(label(line->icon, [over] { return lc::drift_icon_style(over); }));
  row->add(label(line->text, [over] { return lc::drift_text_style(over); }));
  return row;
}

// The account the page is narrowed to, by the name its filter button shows; none for the
// whole portfolio and while comparing.
std::optional<std::string> narrowed_name(const PageInputs& in, const PageState& st) {
  // The reads are tracked for whoever calls this, here a memo and the summary's builder. While
  // comparing, the test stops at the first part, so changes to the filter do not reach the caller.
  if (st.comparing.get() || in.account_filter.with([](const lc::AccountFilter& f) { return f.empty(); }))
    return std::nullopt;
  return in.accounts.with([&](const std::vector<lc::AccountChoice>& accounts) {
    return lc::accounts_summary(st.selected_accounts.get(), accounts);
  });
}

// One account ticked alone with no row to show: why, in place of its empty table and ring.
reactive::Memo<std::optional<lc::NarrowedEmpty>> narrowed_empty_memo(const PageInputs& in,
                                                                     const PageState& st) {
  // A memo, because the empty state and all six panel wrappers use the answer. Without a narrowed
  // name it ends early and does not depend on the holdings.
  return reactive::create_memo<std::optional<lc::NarrowedEmpty>>([in, st] {
    const std::optional<std::string> name = narrowed_name(in, st);
    if (!name) return std::optional<lc::NarrowedEmpty>();
    const bool excluded = in.exclude_cash.get();
    return in.holdings.with([&](const std::vector<lc::AllocationHolding>& rows) {
      return in.account_filter.with(
          [&](const lc::AccountFilter& f) { return lc::narrowed_empty(*name, rows, f, excluded); });
    });
  });
}

QWidget* narrowed_empty_view(const reactive::Memo<std::optional<lc::NarrowedEmpty>>& why) {
  auto* host = new toolkit::View(Axis::Column);
  toolkit::dyn_child(host, [why]() -> QWidget* {
    // A copy of the memo's value, so its strings can be moved into the spec below without touching
    // what other readers see.
    std::optional<lc::NarrowedEmpty> now = why.get();
    if (!now) return new toolkit::View;
    return reactive::untrack([&] {
      components::EmptyStateSpec spec;
      spec.icon_svg = std::string(kPieIcon);
      spec.title = std::move(now->title);
      spec.message = std::move(now->message);
      QWidget* view = components::empty_state(std::move(spec));
      view->setObjectName(QStringLiteral("allocation-narrowed-empty"));
      return view;
    });
  });
  return host;
}

QWidget* header(const PageInputs& in, const PageState& st) {
  auto* row = box(Axis::Flow, lc::page_header_row_style);
  row->setObjectName(QStringLiteral("allocation-header"));
  row->add(label("Allocation", app::theme::page_title_text_style));
  row->add(toolkit::grow_spacer());
  // The selector is given the position, not the scheme, so its picks pass through the range check
  // in page_state.
  row->add(option_selector(lc::scheme_labels(st.offered), st.scheme_index, st.page_width, 150));
  auto* cash = box(Axis::Row, lc::cash_group_style);
  cash->add(label("Exclude cash", lc::cash_label_style));
  // The toggle gets the input signal itself, the same one the slices, the total and the panels
  // read, so no further wiring is needed.
  auto* toggle = components::toggle_switch(in.exclude_cash);
  toggle->setObjectName(QStringLiteral("allocation-exclude-cash"));
  cash->add(toggle);
  row->add(cash);
  return row;
}

QWidget* summary(const PageInputs& in, const PageState& st) {
  auto* host = new toolkit::View(Axis::Column);
  host->setObjectName(QStringLiteral("allocation-summary"));
  // The total drift at the line's end, known only once the page is shown: beside the tabs it
  // pushed them aside under the pointer; here it moves nothing.
  auto* line = box(Axis::Row, app::theme::full_centered_style);
  auto* total = box(Axis::Column, app::theme::shrinkable_grow_style);
  line->add(total);
  auto* drift = new toolkit::View(Axis::Row);
  toolkit::dyn_child(drift, [d = st.total_drift, scheme = st.scheme] {
    // The scheme is an input as well, so switching the breakdown builds the drift line again even
    // when the drift is unchanged.
    const lc::TotalDrift value = lc::shown_drift(scheme.get(), d.get());
    return reactive::untrack([&] { return drift_view(value); });
  });
  line->add(drift);
  host->add(line);
  toolkit::dyn_child(total, [in, st] {
    // Everything the line depends on is read here, before the untracked part. A read moved into
    // that part would no longer rebuild the line when its signal changes.
    const lc::SummaryLine line =
        lc::summary_line(visibility::mask_amount(st.shown_total.get()), st.comparing.get(),
                         st.entries.with([](const auto& e) { return e.size(); }), narrowed_name(in, st));
    return reactive::untrack([&] {
      auto* row = box(Axis::Row, lc::summary_row_style);
      row->add(label(line.caption, app::theme::small_secondary_text_style));
      auto* value = label(line.value, lc::summary_value_style);
      value->setObjectName(QStringLiteral("allocation-summary-value"));
      row->add(value);
      row->add(toolkit::grow_spacer());
      return row;
    });
  });
  // While no rate converts what is held, the total says why, as the Overview's does.
  auto* wait = new toolkit::View(Axis::Column);
  toolkit::dyn_child(wait, [reason = in.rates_wait]() -> QWidget* {
    std::optional<std::string> text = reason.get();
    if (!text) return new toolkit::View;
    return reactive::untrack([&] {
      auto* line = label(*text, app::theme::body_secondary_style);
      line->setObjectName(QStringLiteral("allocation-rates-wait"));
      return line;
    });
  });
  host->add(wait);
  return host;
}

QWidget* asset_class_section(const PageInputs& in, const PageState& st, const ChartSignals& charts) {
  auto* section = new toolkit::View(Axis::Column);
  section->setObjectName(QStringLiteral("allocation-asset-class"));
  auto* title_row = box(Axis::Flow, lc::page_header_row_style);
  title_row->add(label("Asset Allocation", app::theme::large_strong_primary_style));
  title_row->add(toolkit::grow_spacer());
  auto* options = new toolkit::View(Axis::Row);
  toolkit::dyn_child(options, [kind = in.asset_class_chart_kind, st] {
    // Only the chart kind rebuilds the options. The detail positions are passed as signals and
    // keep their values across a rebuild.
    const size_t current = kind.get();
    return reactive::untrack([&] { return chart_options(kind, st.details, st.page_width, current); });
  });
  title_row->add(options);
  section->add(title_row);

  // Run in the section's scope, so anything the call creates lives as long as the section. Both
  // columns call the result in their styles, and with the same width and comparing flag they
  // settle the split from the same figures.
  const TableNeeds needs = section->scope().run([&] { return table_needed_width(st.rows); });
  auto* chart_column = box(Axis::Column, [c = st.comparing, w = st.page_width, needs] {
    return lc::chart_column_style(w.get(), c.get(), needs());
  });
  chart_column->add(drill_trail(in.asset_class_chart_kind, in.asset_class_drill_path));
  auto* chart = box(Axis::Column, lc::column_stack_style);
  chart->setObjectName(QStringLiteral("allocation-asset-class-chart"));
  // The height is not fixed, so the hosts follow `section_height`, the signal that the table is
  // given too.
  const HostPlace place{in.asset_class_drill_path, lc::kSchemeAssetClass, st.section_height, false};
  toolkit::dyn_child(chart, [in, st, charts, place]() -> QWidget* {
    const bool comparing = st.comparing.get();
    const size_t kind = in.asset_class_chart_kind.get();
    (void)place.path.get();
    // This result and the path's are dropped; the reads only register dependencies. The donut
    // reads its path untracked and masked text is fixed at build, so without them neither drilling
    // nor hiding amounts would refresh the chart.
    visibility::amounts_hidden();
    // The entries are read only while comparing and the rows only otherwise, so the chart is not
    // rebuilt for data it does not show.
    if (comparing) {
      std::vector<lc::AllocationComparisonEntry> entries = st.entries.get();
      return reactive::untrack([&] { return comparison_grid(entries, kind, st.flags, charts); });
    }
    std::vector<lc::AllocationSlice> rows = st.rows.get();
    // Narrowed to an account, the total above is that account's: the ring's centre is the same figure.
    std::string centre = visibility::mask_amount(st.shown_total.get());
    return reactive::untrack([&]() -> QWidget* {
      // The donut is built directly because chart_of_kind would total the slices for its centre,
      // and here the centre has to be the shown total. The other kinds ignore the subtitle, so an
      // empty one is passed below.
      if (kind == 0) {
        std::string subtitle = lc::count_text(lc::securities_count(rows), "securities");
        return donut_host(std::move(rows), std::move(centre), std::move(subtitle), st.flags.donut, charts,
                          place);
      }
      return chart_of_kind(kind, std::move(rows), {}, st.flags, charts, place);
    });
  });
  chart_column->add(chart);

  auto* table_column = box(Axis::Column, [c = st.comparing, w = st.page_width, needs] {
    return lc::table_column_style(w.get(), c.get(), needs());
  });
  // Only the comparing flag rebuilds the table from here. The rows and expanded flags go in as
  // signals, so opened rows are still open after a comparison ends.
  toolkit::dyn_child(table_column, [st]() -> QWidget* {
    if (st.comparing.get()) return new toolkit::View;
    return reactive::untrack(
        [&] { return bucket_table("ASSET CLASS", st.rows, st.expanded, st.section_height); });
  });
  section->add(measured_body(chart_table_split(chart_column, table_column)));
  return section;
}
}  // namespace

QWidget* page(const PageInputs& in) {
  auto* root = new toolkit::View(Axis::Column);
  root->setObjectName(QStringLiteral("allocation-page"));
  // Run in the root's scope, so the page's signals and effects end with the root widget.
  const PageState st = root->scope().run([&] { return page_state(in); });
  toolkit::bind(root, [w = st.page_width] { return lc::page_style(w.get()); });
  // Feeds the page width, which starts at 0 and which the page style, the selectors and the column
  // split read.
  components::follow_width(root, st.page_width, 0.5);

  const ChartSignals charts{in.chart_context, st.center_summary, in.base};
  // The content and the empty box at the end are both built and read the same flag, so a first
  // import can switch between them without building the page again.
  auto* content = box(Axis::Column, [e = st.no_holdings] { return lc::content_style(e.get()); });
  content->setObjectName(QStringLiteral("allocation-content"));
  content->add(header(in, st));
  auto* filter = new toolkit::View(Axis::Column);
  // A new account list rebuilds the filter, but the ticks live in a signal outside it and are not
  // lost.
  toolkit::dyn_child(filter, [in, st] {
    std::vector<lc::AccountChoice> accounts = in.accounts.get();
    return reactive::untrack([&] { return accounts_filter(st.selected_accounts, std::move(accounts)); });
  });
  content->add(filter);
  content->add(summary(in, st));
  // Made in the root's scope because the empty state and the wrappers below share it.
  const auto nothing_held = root->scope().run([&] { return narrowed_empty_memo(in, st); });
  content->add(narrowed_empty_view(nothing_held));

  const PanelInputs panels{
      {in.holdings, in.account_filter, in.exclude_cash, in.sector_profiles, in.settings, in.base},
      st.comparing,
      charts,
      st.page_width,
      in.network_state};
  const std::array<lc::AllocationScheme, 6> order = {lc::kSchemeAssetClass, lc::kSchemeSector,
                                                     lc::kSchemeRegion,     lc::kSchemeAccountType,
                                                     lc::kSchemeCustom,     lc::kSchemeCurrency};
  for (lc::AllocationScheme scheme : order) {
    // Waiting for a rate, no breakdown shows: every slice of it would read zero.
    // Nor for an account that holds nothing: its empty state says why instead.
    auto* wrapper = box(Axis::Column, [selected = st.scheme, scheme, wait = in.rates_wait, nothing_held] {
      // Both reasons are read before they are combined, so the style follows each of them at all
      // times. If either holds, kNoPanel takes the place of the selected scheme for all six
      // wrappers, and the selection itself is untouched and applies again afterwards.
      const bool waiting = wait.with([](const std::optional<std::string>& w) { return w.has_value(); });
      const bool empty = nothing_held.with([](const auto& why) { return why.has_value(); });
      return lc::switch_panel_style(waiting || empty ? lc::kNoPanel : selected.get(), scheme, false);
    });
    wrapper->setObjectName(QStringLiteral("allocation-section-%1").arg(int(scheme)));
    // Asset class has its own section because it alone uses the page's rows, comparison entries
    // and drill path; the rest work from the shared panel inputs.
    if (scheme == lc::kSchemeAssetClass) {
      wrapper->add(asset_class_section(in, st, charts));
    } else if (scheme == lc::kSchemeSector) {
      wrapper->add(sector_panel(panels, in.sector_chart_kind));
    } else {
      wrapper->add(scheme_panel(panels, scheme));
    }
    content->add(wrapper);
  }
  // A page shorter than the window leaves the rest below its sections, not between its rows.
  content->add(box(Axis::Column, lc::content_tail_style));
  root->add(content);

  auto* empty = box(Axis::Column, [e = st.no_holdings] { return lc::empty_box_style(e.get()); });
  empty->setObjectName(QStringLiteral("allocation-empty"));
  components::EmptyStateSpec spec;
  spec.icon_svg = std::string(kPieIcon);
  spec.title = "No allocation to chart";
  spec.message =
      "Connect a brokerage or import holdings to break down your portfolio by asset class, sector, and "
      "region.";
  empty->add(components::empty_state(std::move(spec)));
  root->add(empty);
  return root;
}

QWidget* route_allocation_page(const state::AppState& s) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("allocation-route"));
  // The host fills its parent in both directions, so the scroll area inside has a full-size place.
  app::theme::StyleRecord full;
  full.width = app::theme::Length::percent(100);
  full.height = app::theme::Length::percent(100);
  host->set_layer(0, full);
  // A memo, so that moving between two other views, false both times, does not run the child
  // builder.
  const auto current = host->scope().run([&] {
    return reactive::create_memo<bool>(
        [view = s.nav.current_view] { return view.get() == state::View::Allocation; });
  });
  // The chart kinds outlive each showing of the page and the run: the window keeps them.
  const auto kind = s.layout.allocation_chart_kind;
  const auto sector_kind = s.layout.allocation_sector_chart_kind;
  // Built afresh in the child's scope on every entry, and dropped with it on leave.
  toolkit::dyn_child(host, [s, current, kind, sector_kind]() -> QWidget* {
    if (!current.get()) return new toolkit::View;
    // Untracked, so that `current` is the builder's only dependency. A tracked read anywhere in
    // the page's construction would otherwise tear the whole page down whenever that signal
    // changed.
    return reactive::untrack([&]() -> QWidget* {
      PageInputs in;
      in.holdings = reactive::create_signal(std::vector<lc::AllocationHolding>{});
      in.sector_profiles = reactive::create_signal(std::shared_ptr<const lc::SectorProfiles>());
      reactive::create_effect(
          [snapshot = s.portfolio.portfolio_snapshot, holdings = in.holdings, profiles = in.sector_profiles] {
            snapshot.with([&](const state::PortfolioSnapshot& snap) {
              // Holdings and profiles are compared separately, so a new snapshot that changes
              // neither leaves the slices and panels alone.
              const bool moved = holdings.with_untracked(
                  [&](const std::vector<lc::AllocationHolding>& shown) { return shown != snap.allocation; });
              if (moved) holdings.set(snap.allocation);
              const auto current_profiles = profiles.get_untracked();
              // The pointer starts null, which counts as a change, so the first run stores the
              // profiles even if they are empty. After that the contents are compared, as two
              // pointers to equal data would differ.
              if (!current_profiles || *current_profiles != snap.sector_profiles)
                profiles.set(std::make_shared<const lc::SectorProfiles>(snap.sector_profiles));
            });
          });
      in.accounts = reactive::create_signal(std::vector<lc::AccountChoice>{});
      reactive::create_effect([snapshot = s.portfolio.portfolio_snapshot, choices = in.accounts] {
        std::vector<lc::AccountChoice> next = snapshot.with([](const state::PortfolioSnapshot& snap) {
          std::vector<lc::AccountChoice> out;
          // Only the id and name are taken, so a snapshot in which just the balances moved gives
          // an equal list and the filter is not rebuilt.
          for (const state::AccountSummary& a : snap.accounts) out.push_back({a.account_id, a.display_name});
          return out;
        });
        if (choices.get_untracked() != next) choices.set(std::move(next));
      });
      // Made new on every entry, so the page always opens on the whole portfolio.
      in.account_filter = reactive::create_signal(lc::AccountFilter{});
      in.portfolio_value_text = s.portfolio.total_value_text;
      in.portfolio_value = reactive::create_signal(std::optional<core::Decimal>());
      reactive::create_effect([snapshot = s.portfolio.portfolio_snapshot, value = in.portfolio_value] {
        std::optional<core::Decimal> next = snapshot.with([](const state::PortfolioSnapshot& snap) {
          // A snapshot not yet built has no total text: unknown, never zero.
          const bool known = snap.texts.total_value && snap.totals.known;
          // Both conditions have to hold: a total text without known totals also gives no value.
          return known ? std::optional<core::Decimal>(snap.totals.value) : std::nullopt;
        });
        if (value.get_untracked() != next) value.set(std::move(next));
      });
      in.rates_wait = reactive::create_signal(std::optional<std::string>());
      reactive::create_effect([snapshot = s.portfolio.portfolio_snapshot, wait = in.rates_wait] {
        std::optional<std::string> next = snapshot.with(window::rates_wait);
        if (wait.get_untracked() != next) wait.set(std::move(next));
      });
      // This preference, the chart kinds and the drill path are the window's own signals, so what
      // the user sets there is still set on the next visit.
      in.exclude_cash = s.prefs.allocation_exclude_cash;
      in.asset_class_chart_kind = kind;
      in.asset_class_drill_path = s.holdings.allocation_breadcrumb;
      in.sector_chart_kind = sector_kind;
      in.chart_context = {s.holdings.session_filter, s.chart.symbol_request, s.nav.current_view, s.overlays,
                          std::make_shared<platform::SystemClipboard>()};
      in.settings = s.prefs.config;
      in.base = s.portfolio.base_currency;
      // The rules are loaded once on each entry, and they decide which schemes the selector
      // offers. Rules added while the page is open count from the next entry.
      in.has_rules = !data::classifications::load().map.empty();
      in.network_state = s.status.network_state;
      // The page is built last, after the input signals and their effects, because page_state
      // takes its first values from them.
      return toolkit::transparent_scroll_area(page(in));
    });
  });
  return host;
}

}  // namespace vek::app::ui::allocation
