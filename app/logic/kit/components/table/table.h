#pragma once
// The data table without its widgets: the signals a page owns and passes, the page's
// description of the table, and what the table derives and keeps current from them: the
// display list, the data rows in display order, a selection kept in range, the viewport
// signals and the keyboard handle. One definition for every row type.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/table/columns.h"
#include "app/logic/kit/components/table/display_rows.h"
#include "app/logic/kit/components/table/nav.h"
#include "app/logic/kit/components/table/selection.h"
#include "app/logic/kit/components/table/text_advances.h"
#include "app/logic/kit/components/table/viewport.h"
#include "app/logic/kit/state/view.h"
#include "reactive/reactive.h"

namespace vek::app::components::table {

// The signals the page creates, owns and reads back.
template <class Row>
struct TableState {
  reactive::Signal<SharedList<Row>> rows;           // written by the page only
  reactive::Signal<std::optional<TableSort>> sort;  // written by the header and the page
  reactive::Trigger refresh;                        // recompute without a change of rows
  reactive::Signal<Selection> selected;             // index into display_rows
  reactive::Signal<ShownRows<Row>> display_rows;    // the data rows as shown, written by the table
};

template <class Row>
TableState<Row> make_table_state(std::vector<Row> rows = {}, std::optional<TableSort> sort = std::nullopt) {
  return {reactive::create_signal(share_list(std::move(rows))), reactive::create_signal(sort),
          reactive::create_trigger(), reactive::create_signal(Selection{}),
          reactive::create_signal(ShownRows<Row>(share_list(std::vector<Row>{})))};
}

// The page's description of one table, as far as it is not drawing.
template <class Row>
struct TableConfig {
  std::optional<double> max_height;
  Columns<Row> columns;
  DefaultSort default_sort;
  NavSlot active_nav;
  reactive::Signal<state::View> current_view;
  std::optional<state::View> nav_view;  // none: no keyboard navigation
  std::function<std::string(const Row&)> row_key;
  std::function<bool()> grouping_on;
  std::function<uint64_t(const Row&)> row_fingerprint;  // optional
  DisplayInputs<Row> display;                           // filter, groups, extra lines, header flag
  // The column a cash line's amount stands under (the table's value column); none: at the
  // line's right end.
  std::optional<size_t> value_column;
  double row_height = 36;
  double content_width = 0;
  std::function<void(const Row&, bool as_chart)> on_activate;  // optional
  // Optional: the row a key move (a step, a page, the first or the last) reached, as it is
  // reached; a panel showing the selected row follows the keys through it.
  std::function<void(const Row&)> on_walk;
  Handler<void()> focus_filter;  // optional
  // Optional: the row's context menu for the keys, with the row's index in display_rows
  // (the view places the menu at that row).
  std::function<void(const Row&, size_t index)> on_row_menu;
  bool double_click_activates = false;
  bool secondary_activate = false;
  // Optional, with a fingerprint: the wants another thread guessed for a new list as it made
  // it (see share_guess); null when it guessed none for that list.
  std::function<std::shared_ptr<const WantsAhead>(const SharedList<Row>&)> wants_ahead;
  // Optional: handed, on the window's thread, what another thread needs to guess a list's
  // wants as this table does, each time the table's measure knows more; null as the table
  // goes. Only for columns whose wants read nothing but the row.
  std::function<void(std::shared_ptr<const WantsGuess<Row>>)> share_guess;
  // Characters a list yet to come may hold that the rows so far did not (other currencies'
  // signs): the guess handed out knows them too.
  std::u16string ahead_characters;
};

// The display list of the current inputs; reads the rows, the sort, the refresh trigger and
// the grouping switch tracked.
template <class Row>
std::vector<DisplayRow<Row>> current_display_rows(const TableConfig<Row>& config,
                                                  const TableState<Row>& state) {
  const SharedList<Row> rows = state.rows.get();
  const std::optional<TableSort> sort = effective_sort(state.sort.get(), config.default_sort);
  state.refresh.track();
  const bool grouped = config.grouping_on && config.grouping_on();
  static const std::vector<TableColumn<Row>> no_columns;
  return build_display_rows(rows, config.columns ? *config.columns : no_columns, config.display, grouped,
                            sort);
}

// Whether the display list holds the page's rows in their own order, all of them and no
// other line: no filter, no groups, no sort that orders anything.
template <class Row>
bool shows_rows_as_given(const TableConfig<Row>& config, const TableState<Row>& state) {
  if (config.display.filter) return false;
  if (config.display.group_key && config.grouping_on && config.grouping_on()) return false;
  const std::optional<TableSort> sort = effective_sort(state.sort.get_untracked(), config.default_sort);
  return !sort || !config.columns || sort->column >= config.columns->size() ||
         !(*config.columns)[sort->column].compare;
}

// The selection once the shown rows went from `before` to `after`: the row it named, wherever
// that row stands now, since a sort, a filter or a new snapshot moves other rows under a kept
// index and the keys would then act on a row nobody chose; the index pulled into range when
// the row has left or the table keys no rows.
template <class Row>
Selection followed_selection(Selection s, const ShownRows<Row>& before, const ShownRows<Row>& after,
                             const std::function<std::string(const Row&)>& row_key) {
  const size_t n = after.size();
  if (!s || !row_key || *s >= before.size()) return corrected_selection(s, n);
  const std::string key = row_key(before[*s]);
  if (*s < n && row_key(after[*s]) == key) return s;
  for (size_t i = 0; i < n; ++i)
    if (row_key(after[i]) == key) return i;
  return corrected_selection(s, n);
}

// Stores every new display list in `lines`, publishes its data rows and keeps the selection
// on its row (followed_selection). Runs now and whenever an input changes; the selection is
// read untracked.
template <class Row>
reactive::Effect display_rows_effect(TableConfig<Row> config, TableState<Row> state,
                                     reactive::Signal<SharedList<DisplayRow<Row>>> lines) {
  return reactive::create_effect([config = std::move(config), state, lines] {
    SharedList<DisplayRow<Row>> list = share_list(current_display_rows(config, state));
    // The page's own list is published, in the display's order when that is another: a
    // large list arriving is then copied once on the window's thread, not twice.
    SharedList<Row> given = state.rows.get_untracked();
    ShownRows<Row> published = [&]() -> ShownRows<Row> {
      if (!given) return share_list(std::vector<Row>{});
      if (shows_rows_as_given(config, state)) return std::move(given);
      if (auto places = data_places(*list, *given)) return {std::move(given), std::move(*places)};
      return share_list(data_rows(*list));
    }();
    const Selection s = state.selected.get_untracked();
    const Selection kept =
        followed_selection(s, state.display_rows.get_untracked(), published, config.row_key);
    // One batch: nothing reads the new rows with the old index.
    reactive::batch([&] {
      lines.set(std::move(list));
      state.display_rows.set(std::move(published));
      if (kept != s) state.selected.set(kept);
    });
  });
}

// Calls `on_activate` with the selected row when there is one; reads untracked.
template <class Row>
void open_selected(const TableState<Row>& state, const std::function<void(const Row&, bool)>& on_activate,
                   bool as_chart) {
  if (!on_activate) return;
  const Selection s = state.selected.get_untracked();
  const ShownRows<Row> rows = state.display_rows.get_untracked();
  if (!s || *s >= rows.size()) return;
  on_activate(rows[*s], as_chart);
}

// Calls `on_row_menu` with the selected row and its index when there is one; reads untracked.
// The keys' row is the selected one, never the one under the pointer.
template <class Row>
void menu_of_selected(const TableState<Row>& state,
                      const std::function<void(const Row&, size_t)>& on_row_menu) {
  if (!on_row_menu) return;
  const Selection s = state.selected.get_untracked();
  const ShownRows<Row> rows = state.display_rows.get_untracked();
  if (!s || *s >= rows.size()) return;
  on_row_menu(rows[*s], *s);
}

// The table's keyboard handle: moves over display_rows, pages by the rows the body shows,
// opens through on_activate (the chart variant only with secondary activation).
template <class Row>
NavHandle table_nav(const TableConfig<Row>& config, const TableState<Row>& state,
                    reactive::Signal<double> viewport_height) {
  auto count = [rows = state.display_rows] { return rows.get_untracked().size(); };
  auto page = [viewport_height, h = config.row_height] {
    return rows_per_page(viewport_height.get_untracked(), h);
  };
  auto activate = config.on_activate;
  auto open = share_handler<void()>([state, activate] { open_selected(state, activate, false); });
  Handler<void()> chart;
  if (activate && config.secondary_activate) {
    chart = share_handler<void()>([state, activate] { open_selected(state, activate, true); });
  }
  NavHandle h =
      selection_nav(state.selected, count, page, std::move(open), std::move(chart), config.focus_filter);
  if (config.on_row_menu) {
    h.context_menu =
        share_handler<void()>([state, menu = config.on_row_menu] { menu_of_selected(state, menu); });
  }
  if (!config.on_walk) return h;
  return with_walk(std::move(h), [state, on_walk = config.on_walk] {
    const Selection s = state.selected.get_untracked();
    const ShownRows<Row> rows = state.display_rows.get_untracked();
    if (s && *s < rows.size()) on_walk(rows[*s]);
  });
}

// What the table derives when it is built and keeps for its life.
template <class Row>
struct TableModel {
  StickyColumns sticky;
  ViewportSignals viewport;
  reactive::Signal<SharedList<DisplayRow<Row>>> lines;
  std::optional<NavRegistration> nav;  // none without keyboard navigation
};

// Builds the table's logic in the current scope: the viewport signals, the display-rows
// effect and, when the table has a page, its keyboard handle, released when the scope ends.
template <class Row>
TableModel<Row> create_table_model(const TableConfig<Row>& config, const TableState<Row>& state) {
  TableModel<Row> model;
  if (config.columns) model.sticky = sticky_columns(*config.columns);
  model.viewport = make_viewport(config.content_width);
  model.lines = reactive::create_signal(share_list(std::vector<DisplayRow<Row>>{}));
  display_rows_effect(config, state, model.lines);
  if (config.nav_view) {
    NavRegistration reg =
        keyboard_nav(config.active_nav, table_nav(config, state, model.viewport.viewport_height),
                     config.current_view, *config.nav_view);
    reactive::on_cleanup([reg] { release_nav(reg); });
    model.nav = reg;
  }
  return model;
}

}  // namespace vek::app::components::table
