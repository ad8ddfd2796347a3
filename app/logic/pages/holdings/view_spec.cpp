/*
 * Translates between the live signals of the holdings page and the spec of a saved view. Reading
 * gathers filters, mode, column ids and sort into a spec; writing sets the page's signals back in
 * one batch. The sort changes form on the way: the table holds a column index, the spec a column
 * id, and both directions resolve it against the same displayed order. Applying a stored view goes
 * from the row's text through the TOML parser to a spec, then into the page, and marks the view as
 * selected.
 */
#include "app/logic/pages/holdings/view_spec.h"

#include <algorithm>
#include <optional>

#include "core/config/config.h"
#include "core/decimal.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::holdings {

namespace {
std::optional<core::Decimal> weight_bound(const std::string& text) {
  const std::string_view trimmed = core::unicode::trim(text);
  if (trimmed.empty()) return std::nullopt;
  auto value = core::Decimal::parse(trimmed);
  if (!value) return std::nullopt;
  return *value;
}

// The way back from weight_bound: no bound gives an empty text, which weight_bound reads as no
// bound again. An entry that did not parse therefore comes back as an empty field once its view is
// applied.
std::string weight_text(const std::optional<core::Decimal>& bound) { return bound ? bound->to_string() : ""; }
}  // namespace

// Columns a, b, c, d with only c sticky come out as c, a, b, d. The order inside sticky_columns
// plays no part, and a sticky id that is not among the configured columns adds nothing.
std::vector<config::HoldingsColumn> holdings_column_order(const core::config::HoldingsConfig& holdings) {
  std::vector<config::HoldingsColumn> sticky, rest;
  for (config::HoldingsColumn column : config::holdings_columns(holdings)) {
    const std::string_view id = config::holdings_column_id(column);
    const bool is_sticky = std::find(holdings.sticky_columns.begin(), holdings.sticky_columns.end(), id) !=
                           holdings.sticky_columns.end();
    (is_sticky ? sticky : rest).push_back(column);
  }
  sticky.insert(sticky.end(), rest.begin(), rest.end());
  return sticky;
}

std::vector<std::string> holdings_column_ids(const core::config::HoldingsConfig& holdings) {
  std::vector<std::string> out;
  for (config::HoldingsColumn column : holdings_column_order(holdings))
    out.emplace_back(config::holdings_column_id(column));
  return out;
}

core::config::HoldingsConfig holdings_config(const state::PreferenceState& prefs) {
  return prefs.config.with([](const core::config::LayeredConfig& layers) {
    return core::config::get_holdings(layers).value_or(core::config::HoldingsConfig{});
  });
}

core::SavedViewSpec current_view_spec(const state::PreferenceState& prefs,
                                      const state::HoldingsState& holdings) {
  const state::HoldingsState& h = holdings;
  core::SavedViewSpec spec;
  spec.filters.accounts = h.account_filter.get();
  spec.filters.asset_types = h.type_filter.get();
  spec.filters.weight_min = weight_bound(h.min_weight.get());
  spec.filters.weight_max = weight_bound(h.max_weight.get());
  // Clamped before the narrowing: cast straight to a byte, 256 would turn into 0 and name another
  // choice.
  spec.filters.direction = static_cast<uint8_t>(std::min<size_t>(h.direction.get(), 255));
  spec.filters.search = h.search_text.get();
  spec.view_mode = h.flat_view.get() ? "flat" : "grouped";
  spec.columns = holdings_column_ids(holdings_config(prefs));
  if (auto table = h.sort_state.get()) {
    // The bound check drops a sort whose index lies past the displayed columns. With ids a, b, c,
    // index 1 descending is stored as b descending, while index 3 gives no sort.
    if (auto sort = table->get(); sort && sort->column < spec.columns.size())
      spec.sort = core::SortSpec{spec.columns[sort->column], sort->descending};
  }
  return spec;
}

void apply_view_spec(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                     const core::SavedViewSpec& spec) {
  const state::HoldingsState& h = holdings;
  // One change: the page's followers never see it half applied.
  reactive::batch([&] {
    h.account_filter.set(spec.filters.accounts);
    h.type_filter.set(spec.filters.asset_types);
    h.min_weight.set(weight_text(spec.filters.weight_min));
    h.max_weight.set(weight_text(spec.filters.weight_max));
    h.direction.set(spec.filters.direction);
    h.search_text.set(spec.filters.search);
    h.flat_view.set(spec.view_mode == "flat");
    const auto table = h.sort_state.get_untracked();
    // This leaves the lambda only: the filters and the mode set above stay, and just the sort is
    // skipped.
    if (!table) return;
    std::optional<components::table::TableSort> sort;
    if (spec.sort) {
      // holdings_config would read with tracking and tie a calling effect to the configuration, so
      // the same lookup is repeated untracked. It must give the same order as current_view_spec
      // uses, or the index would point at another column.
      const auto columns = prefs.config.with_untracked([](const core::config::LayeredConfig& layers) {
        return holdings_column_ids(
            core::config::get_holdings(layers).value_or(core::config::HoldingsConfig{}));
      });
      auto at = std::find(columns.begin(), columns.end(), spec.sort->col_id);
      if (at != columns.end())
        sort = components::table::TableSort{static_cast<size_t>(at - columns.begin()), spec.sort->desc};
    }
    // Set even when `sort` is empty, so a view without a usable sort clears the one the table had.
    table->set(sort);
  });
}

std::optional<core::SavedViewSpec> parse_view_spec(const std::string& text) {
  auto table = core::config::parse_toml(text);
  if (!table) return std::nullopt;
  auto spec = core::saved_view::parse_spec(*table);
  if (!spec) return std::nullopt;
  return std::move(*spec);
}

void apply_saved_view(const state::PreferenceState& prefs, const state::HoldingsState& holdings,
                      const std::string& id) {
  // The text is copied out of the list, so nothing points into the signal's value while the writes
  // below run.
  auto text = holdings.saved_views.with_untracked(
      [&](const std::vector<state::SavedViewRow>& rows) -> std::optional<std::string> {
        for (const state::SavedViewRow& row : rows)
          if (row.id == id) return row.spec;
        return std::nullopt;
      });
  if (!text) return;
  const auto spec = parse_view_spec(*text);
  reactive::batch([&] {
    // A spec that does not read still selects its view; the page keeps its state.
    if (spec) apply_view_spec(prefs, holdings, *spec);
    holdings.active_saved_view.set(id);
    holdings.filters_active.set(false);
  });
}

// The action may run after the state's scope is gone, so it carries its own copies and asks
// is_alive before it reads the signal.
std::function<void()> deselect_view_if_current(const state::HoldingsState& holdings, std::string id) {
  return [active = holdings.active_saved_view, id = std::move(id)] {
    if (active.is_alive() && active.get_untracked() == id) active.set(std::nullopt);
  };
}

std::function<void()> reapply_view_if_current(const state::PreferenceState& prefs,
                                              const state::HoldingsState& holdings, std::string id,
                                              core::SavedViewSpec spec) {
  return [prefs, holdings, id = std::move(id), spec = std::move(spec)] {
    if (holdings.active_saved_view.is_alive() && holdings.active_saved_view.get_untracked() == id)
      apply_view_spec(prefs, holdings, spec);
  };
}

}  // namespace vek::app::holdings
