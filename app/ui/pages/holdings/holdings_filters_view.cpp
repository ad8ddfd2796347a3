/*
 * Describes the filter bar as a list of items over the window's holdings signals, and builds its
 * two custom pieces, the account list and the drill-down chip. The items carry signals, or lambdas
 * that read them, so making the list reads no filter value; summaries, active marks and popovers
 * are worked out when the bar asks for them. Setting a signal is all a chip does here: the page
 * gives the same holdings state to the table's row filter.
 */
#include "app/ui/pages/holdings/holdings_filters_view.h"

#include <memory>
#include <string>
#include <utility>

#include "app/logic/pages/holdings/holdings_filters.h"
#include "app/logic/pages/holdings/holdings_rows.h"
#include "app/logic/pages/holdings/saved_views.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/components/icon_button.h"
#include "app/ui/kit/components/option_popovers.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::holdings {

namespace {
namespace c = ui::components;
namespace lc = app::components;

// Reads the snapshot tracked, so the summary and the dropdown that call it follow accounts that
// are added, removed or renamed.
std::vector<state::AccountSummary> snapshot_accounts(const state::AppState& s) {
  return s.portfolio.portfolio_snapshot.with(
      [](const state::PortfolioSnapshot& snap) { return snap.accounts; });
}

c::FilterItem accounts_item(const state::AppState& s) {
  lc::CustomChipItem<QWidget*> item;
  item.popover_width = 240;
  item.title = "Accounts";
  item.summary = [s] {
    return app::holdings::account_filter_summary(s.holdings.account_filter.get(), snapshot_accounts(s));
  };
  // Takes the total as well as the number chosen, since account_filter_active decides from both; a
  // new account in the snapshot can therefore change the answer with the filter untouched.
  item.is_active = [s] {
    const size_t total = s.portfolio.portfolio_snapshot.with(
        [](const state::PortfolioSnapshot& snap) { return snap.accounts.size(); });
    return app::holdings::account_filter_active(s.holdings.account_filter.get().size(), total);
  };
  // An empty selection is the cleared state, the same one as before any account was picked.
  item.clear = [filter = s.holdings.account_filter] { filter.set({}); };
  item.content = [s](std::function<void()>) { return account_filter_dropdown(s); };
  return item;
}
}  // namespace

std::vector<ui::components::FilterItem> holdings_filter_items(const state::AppState& s,
                                                              std::function<QWidget*()> saved_views) {
  const state::HoldingsState& h = s.holdings;
  std::vector<ui::components::FilterItem> items;
  // The first separator shows only while the saved-views section has something to separate.
  if (saved_views) {
    items.push_back(lc::CustomViewItem<QWidget*>{std::move(saved_views)});
    items.push_back(lc::DividerItem{[s] { return app::holdings::saved_views_section_shown(s.holdings); }});
  }
  items.push_back(accounts_item(s));
  items.push_back(lc::MultiSelectItem{h.type_filter, 150, "Type", {}, app::holdings::asset_class_options()});
  items.push_back(lc::RangeItem{std::nullopt, std::string("%"), h.min_weight, h.max_weight, "Weight",
                                app::holdings::weight_bound_refusal});
  items.push_back(
      lc::SegmentedItem{h.direction,
                        "Direction",
                        {app::holdings::kDirectionLabels.begin(), app::holdings::kDirectionLabels.end()}});
  // Has no condition, unlike the first divider: items stand on both sides of it whatever the
  // state.
  items.push_back(lc::DividerItem{});
  items.push_back(lc::SearchItem{h.search_text, 200, "Search ticker or name", h.filter_focus_request});
  // Pinned: a drill-down set on another page stays in sight when the bar is compact.
  items.push_back(lc::PinnedViewItem<QWidget*>{[s] { return drill_filter_chip(s); }});
  return items;
}

// Builds the list again when the snapshot changes, not when a box is ticked: the accounts are read
// tracked, while the selection goes in as the signal itself. Reading its value here would replace
// the list after each tick.
QWidget* account_filter_dropdown(const state::AppState& s) {
  auto* host = new ui::toolkit::View(ui::toolkit::Axis::Column);
  ui::toolkit::dyn_child(host, [s]() -> QWidget* {
    ui::components::MultiSelectSpec spec;
    spec.options = app::holdings::account_filter_options(snapshot_accounts(s));
    spec.option_count = spec.options.size();
    spec.selection = s.holdings.account_filter;
    return reactive::untrack([&] { return ui::components::multi_select_list(std::move(spec)); });
  });
  return host;
}

// The chip's clear writes none into the signal this child follows, so the click itself leads to
// the rebuild that puts an empty view in the chip's place.
QWidget* drill_filter_chip(const state::AppState& s) {
  auto* host = new ui::toolkit::View(ui::toolkit::Axis::Row);
  ui::toolkit::dyn_child(host, [drill = s.holdings.session_filter]() -> QWidget* {
    const std::optional<state::SessionFilter> now = drill.get();
    return reactive::untrack(
        [&] { return drill_filter_chip_view(now, [drill] { drill.set(std::nullopt); }); });
  });
  return host;
}

// Works from a plain value and a callback, not from the state, so the text is fixed and a
// different drill-down needs a new chip.
QWidget* drill_filter_chip_view(const std::optional<state::SessionFilter>& drill,
                                std::function<void()> clear) {
  auto* chip = new ui::toolkit::View(ui::toolkit::Axis::Row);
  // Gives an empty view and not null, so the caller has a widget to place in both cases; clear is
  // dropped unused.
  if (!drill) return chip;
  ui::toolkit::bind(chip, [] {
    return app::theme::layered(app::holdings::drill_filter_chip_style(),
                               app::holdings::filter_note_row_style());
  });
  auto* text =
      new ui::toolkit::TextLabel(QString::fromStdString(app::holdings::drill_filter_chip_text(*drill)));
  ui::toolkit::bind(text, [] { return app::holdings::drill_filter_chip_text_style(); });
  chip->add(text);
  c::IconButtonSpec button;
  button.icon = c::GlyphSource{"\u00d7"};
  button.tooltip = "Clear filter";
  button.icon_size = 14;
  button.button_size = 18;
  button.on_click = std::make_shared<const std::function<void()>>(std::move(clear));
  chip->add(c::icon_button(std::move(button)));
  return chip;
}

}  // namespace vek::app::ui::holdings
