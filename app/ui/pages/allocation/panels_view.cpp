/*
 * Builds the sector panel and the single-chart scheme panels from the same parts: state made in
 * the panel's own reactive scope, a chart column and a bucket table. The slices come from a memo
 * and are copied into a signal that the chart, the table and the width calculation all read. The
 * table's height travels the other way, through a shared signal that is handed to the chart.
 * Charts are rebuilt by dyn_child when a signal read outside its untrack block changes, while the
 * state lives in the panel and so outlasts each rebuild.
 */
#include "app/ui/pages/allocation/panels_view.h"

#include <array>
#include <utility>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/pages/allocation/page_state.h"
#include "app/logic/pages/allocation/page_styles.h"
#include "app/logic/window/state/network_state.h"
#include "app/ui/kit/components/popup_toggle.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/allocation/selectors_view.h"
#include "app/ui/pages/allocation/table_view.h"

namespace vek::app::ui::allocation {

namespace {
using toolkit::Axis;
using toolkit::box;

std::string_view first_column(lc::AllocationScheme scheme) {
  switch (scheme) {
    case lc::kSchemeSector: return "SECTOR";
    case lc::kSchemeRegion: return "REGION";
    case lc::kSchemeAccountType: return "ACCOUNT TYPE";
    case lc::kSchemeCustom: return "CUSTOM";
    case lc::kSchemeCurrency: return "CURRENCY";
    default: return "ASSET CLASS";
  }
}

// Currency has no case of its own and takes the default, so a scheme added without a case would be
// titled "Currency Allocation". In first_column the default is the asset class instead.
std::string_view panel_title(lc::AllocationScheme scheme) {
  switch (scheme) {
    case lc::kSchemeSector: return "Sector Allocation";
    case lc::kSchemeRegion: return "Region Allocation";
    case lc::kSchemeAccountType: return "Account Type Allocation";
    case lc::kSchemeCustom: return "Custom Allocation";
    default: return "Currency Allocation";
  }
}

constexpr std::string_view kRegionNote =
    "Geographic weights for popular ETFs are approximated. Add or edit funds in classifications.toml.";

// The panel's own state, made in its scope.
struct PanelState {
  // Written only by the effect in panel_state; the chart, the table and the needed-width
  // calculation read it.
  reactive::Signal<std::vector<lc::AllocationSlice>> slices;
  lc::DrillPath path;
  // The height of the table card, written through follow_height and passed to the chart in
  // HostPlace. It is 0 until the first measurement.
  reactive::Signal<double> measured;
  lc::ExpandedRows expanded;
};

// Runs in the owner's scope, so the signals and the copying effect belong to the panel and not to
// whichever scope happens to be building it. The memo must already exist, which is why callers
// create it in the same panel's scope first.
PanelState panel_state(QWidget* owner, reactive::Memo<lc::SliceList> memo) {
  return toolkit::scope_of(owner).run([&] {
    // Seeding from the memo gives the first build its real rows without waiting for the effect,
    // and the untracked read keeps the surrounding code from subscribing to the memo. The values
    // follow the field order of PanelState.
    PanelState st{reactive::create_signal(memo.get_untracked()),
                  reactive::create_signal(std::vector<std::string>{}), reactive::create_signal(0.0),
                  reactive::create_signal(std::set<size_t>{})};
    // The memo stores only a changed list; the copy follows it.
    reactive::create_effect([memo, slices = st.slices] {
      // Read before the liveness test, so the effect subscribes to the memo on every run, whatever
      // the test says.
      lc::SliceList next = memo.get();
      if (slices.is_alive()) slices.set(std::move(next));
    });
    return st;
  });
}

QWidget* body(const PanelState& st, lc::AllocationScheme scheme, QWidget* chart_column,
              reactive::Signal<double> width, const TableNeeds& needs) {
  // The style function reads both the page width and the needed width, so the column is restyled
  // when either changes and the table inside it is not rebuilt.
  auto* table_column =
      box(Axis::Column, [width, needs] { return lc::table_column_style(width.get(), false, needs()); });
  table_column->add(bucket_table(std::string(first_column(scheme)), st.slices, st.expanded, st.measured));
  return measured_body(chart_table_split(chart_column, table_column));
}
}  // namespace

toolkit::View* measured_body(QWidget* content) {
  auto* b = toolkit::box(toolkit::Axis::Column, lc::measured_body_style);
  b->setObjectName(QStringLiteral("allocation-measured-body"));
  b->add(content);
  return b;
}

toolkit::View* chart_table_split(QWidget* chart_column, QWidget* table_column) {
  auto* row = toolkit::box(toolkit::Axis::Flow, lc::split_row_style);
  row->setObjectName(QStringLiteral("allocation-split"));
  row->add(chart_column);
  row->add(table_column);
  return row;
}

QWidget* bucket_table(const std::string& first_column,
                      reactive::Signal<std::vector<lc::AllocationSlice>> slices, lc::ExpandedRows expanded,
                      reactive::Signal<double> measured) {
  auto* card = toolkit::box(toolkit::Axis::Column, app::components::full_width_card_style);
  card->setObjectName(QStringLiteral("allocation-bucket-table"));
  // Worked out once in the card's scope and given to both the header and the rows, so the value
  // column has one width from top to bottom.
  const ValueWidth value_width = card->scope().run([&] { return value_column_width(slices); });
  card->add(header_row(first_column, value_width));
  card->add(slice_rows(slices, expanded, value_width));
  // The chart beside the table follows its height (the table does not follow the chart).
  components::follow_height(card, measured, 0.5);
  return card;
}

QWidget* sector_panel(const PanelInputs& in, reactive::Signal<size_t> chart_kind) {
  auto* panel = box(Axis::Column, [hidden = in.hidden] { return lc::sector_panel_style(hidden.get()); });
  panel->setObjectName(QStringLiteral("allocation-sector-panel"));
  const PanelState st =
      panel_state(panel, panel->scope().run([&] { return lc::sector_slices_memo(in.data); }));
  // Three choices and three flags, both in the order donut, bar, treemap. The choices hold the
  // index of the Summary/Detailed selector, so the start values 0, 0, 1 mean that only the treemap
  // opens detailed, and the flags start out agreeing with them.
  const auto made = panel->scope().run([&] {
    std::array<reactive::Signal<size_t>, 3> c = {reactive::create_signal(size_t{0}),
                                                 reactive::create_signal(size_t{0}),
                                                 reactive::create_signal(size_t{1})};
    DetailFlags f{reactive::create_signal(false), reactive::create_signal(false),
                  reactive::create_signal(true)};
    // Position i here must match position i in the choices; a different order would let one
    // chart's selector switch another chart's detail.
    const std::array<reactive::Signal<bool>, 3> targets = {f.donut, f.bar, f.treemap};
    for (size_t i = 0; i < 3; ++i)
      reactive::create_effect([choice = c[i], flag = targets[i]] {
        // Index 1 is "Detailed" in the selector that chart_options builds, so choice 0 gives false
        // and choice 1 gives true.
        const bool detailed = choice.get() == 1;
        if (flag.is_alive()) flag.set(detailed);
      });
    return std::pair{c, f};
  });
  const std::array<reactive::Signal<size_t>, 3> choices = made.first;
  const DetailFlags flags = made.second;

  auto* title_row = box(Axis::Flow, lc::panel_title_row_style);
  title_row->add(toolkit::label(panel_title(lc::kSchemeSector), app::theme::large_strong_primary_style));
  title_row->add(toolkit::grow_spacer());
  auto* options = new toolkit::View(Axis::Row);
  // Only the chart kind is tracked, so picking another kind replaces the selectors, while picking
  // a detail level does not. The choices live in the panel's scope, so going from Treemap to Bar
  // and back finds the treemap's choice as it was left.
  toolkit::dyn_child(options, [chart_kind, choices, width = in.page_width] {
    const size_t kind = chart_kind.get();
    return reactive::untrack([&] { return chart_options(chart_kind, choices, width, kind); });
  });
  title_row->add(options);
  panel->add(title_row);
  // Holdings that read Unclassified for want of a stored sector say why, as the region
  // breakdown says where its weights come from.
  auto* note = toolkit::label("", lc::region_note_style);
  note->setObjectName(QStringLiteral("allocation-sector-note"));
  const auto note_text = panel->scope().run([&] {
    // Recomputed when the profiles, the network state, the holdings or the account filter change.
    // A null profiles pointer is read as an empty set, and a network signal that is no longer
    // alive counts as not offline.
    return reactive::create_memo<std::optional<std::string>>([data = in.data, network = in.network_state] {
      const auto profiles = data.sector_profiles.get();
      static const lc::SectorProfiles kNone;
      const bool offline =
          network.is_alive() && network.get() == static_cast<uint8_t>(state::NetworkState::Offline);
      return data.holdings.with([&](const std::vector<lc::AllocationHolding>& holdings) {
        return lc::sector_note(holdings, profiles ? *profiles : kNone, data.account_filter.get(), offline);
      });
    });
  });
  // The text falls back to empty when there is no note, and the binding below hides the label in
  // that case, so no blank line is left in the panel.
  toolkit::bind_text(note, [note_text] { return note_text.get().value_or(""); });
  toolkit::show_when(note, [note_text] { return note_text.get().has_value(); });
  panel->add(note);

  const TableNeeds needs = panel->scope().run([&] { return table_needed_width(st.slices); });
  auto* chart_column = box(
      Axis::Column, [w = in.page_width, needs] { return lc::chart_column_style(w.get(), false, needs()); });
  chart_column->add(drill_trail(chart_kind, st.path));
  auto* chart_host = box(Axis::Column, lc::column_stack_style);
  const HostPlace place{st.path, lc::kSchemeSector, st.measured, false};
  // The reads ahead of untrack decide when the chart is rebuilt: its kind, the slices, the drill
  // path and the masking of amounts. The path's value is thrown away because the chart receives
  // the signal itself through place; the read is there for the subscription. Signals read directly
  // while the chart is being built add no further triggers.
  toolkit::dyn_child(chart_host, [chart_kind, st, flags, charts = in.charts, place] {
    const size_t kind = chart_kind.get();
    std::vector<lc::AllocationSlice> slices = st.slices.get();
    (void)st.path.get();
    visibility::amounts_hidden();  // the centre total is masked
    return reactive::untrack([&] {
      // Taken before the call because the slices are moved in that call, and the order in which
      // arguments are evaluated is not fixed.
      std::string subtitle = lc::sector_count_text(slices);
      return chart_of_kind(kind, std::move(slices), std::move(subtitle), flags, charts, place);
    });
  });
  chart_column->add(chart_host);
  panel->add(body(st, lc::kSchemeSector, chart_column, in.page_width, needs));
  return panel;
}

// Follows the same steps as sector_panel but without a choice of chart: the kind is a constant 0,
// the donut, and no selectors are added to the title row.
QWidget* scheme_panel(const PanelInputs& in, lc::AllocationScheme scheme) {
  auto* panel = box(Axis::Column, [hidden = in.hidden] { return lc::scheme_panel_style(hidden.get()); });
  panel->setObjectName(QStringLiteral("allocation-scheme-panel"));
  const PanelState st =
      panel_state(panel, panel->scope().run([&] { return lc::dimension_slices_memo(in.data, scheme); }));
  const auto made = panel->scope().run([] {
    // One signal serves as all three detail flags. Nothing here sets it, so these charts stay in
    // summary form.
    auto off = reactive::create_signal(false);
    return std::pair{reactive::create_signal(size_t{0}), DetailFlags{off, off, off}};
  });
  const reactive::Signal<size_t> donut_kind = made.first;
  const DetailFlags flags = made.second;

  auto* title_row = box(Axis::Flow, lc::panel_title_row_style);
  title_row->add(toolkit::label(panel_title(scheme), app::theme::large_strong_primary_style));
  title_row->add(toolkit::grow_spacer());
  panel->add(title_row);
  if (scheme == lc::kSchemeRegion) {
    auto* note = toolkit::label(kRegionNote, lc::region_note_style);
    note->setObjectName(QStringLiteral("allocation-region-note"));
    panel->add(note);
  } else {
    // An empty view takes the note's place, so the panel has three children for every scheme:
    // title row, this one and the body.
    panel->add(new toolkit::View);
  }

  const TableNeeds needs = panel->scope().run([&] { return table_needed_width(st.slices); });
  auto* chart_column = box(
      Axis::Column, [w = in.page_width, needs] { return lc::chart_column_style(w.get(), false, needs()); });
  chart_column->add(drill_trail(donut_kind, st.path));
  auto* chart_host = box(Axis::Column, lc::column_stack_style);
  const HostPlace place{st.path, scheme, st.measured, false};
  // Tracks the slices, the path and the masking as the sector chart does. The kind is not read
  // because it cannot change here.
  toolkit::dyn_child(chart_host, [st, flags, charts = in.charts, place] {
    std::vector<lc::AllocationSlice> slices = st.slices.get();
    (void)st.path.get();
    visibility::amounts_hidden();  // the centre total is masked
    return reactive::untrack([&] {
      // The count must be read before the slices are moved: with four slices it passes 4, whereas
      // a moved-from vector would no longer hold them.
      std::string subtitle = lc::count_text(slices.size(), "buckets");
      return chart_of_kind(0, std::move(slices), std::move(subtitle), flags, charts, place);
    });
  });
  chart_column->add(chart_host);
  panel->add(body(st, scheme, chart_column, in.page_width, needs));
  return panel;
}

}  // namespace vek::app::ui::allocation
