/*
 * Turns a key action or a palette entry id into changes on the signals of AppState.
 * install_page_actions puts run_page_key and run_palette_entry into the shared page slots; a later
 * call brings the state and a PageActionContext, and a switch or a catalog lookup picks what runs.
 * The helpers read signals with get_untracked, so a command run inside a reactive computation does
 * not subscribe it to what it reads.
 */
#include "app/logic/startup/page_actions.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/pages/import_review/commit_bar.h"
#include "app/logic/pages/palette/catalog.h"
#include "app/logic/pages/palette/dispatch.h"
#include "app/logic/pages/tags/member_picker/results.h"
#include "app/logic/window/catalog/surface_lists.h"
#include "app/logic/window/charts/inspector_tabs.h"
#include "app/logic/window/charts/workspace_list.h"
#include "app/logic/window/customize/helpers.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
using core::keymap::KeymapAction;
using Kind = core::keymap::KeymapAction::Kind;

constexpr std::string_view kPageActionsLogTarget = "vek";

// A slot can be unset in two ways: a null pointer, or a pointer to an empty std::function, whose
// call would throw. Both are skipped silently, so the caller gets no sign that nothing ran.
template <class F, class... A>
void call_slot(const std::shared_ptr<const std::function<F>>& slot, A&&... args) {
  if (slot && *slot) (*slot)(std::forward<A>(args)...);
}

void open_symbol_picker(const state::AppState& s) {
  const member_picker::SymbolPickerChoice choice = member_picker::symbol_picker_choice(
      s.nav.security_picker_target.get_untracked().has_value(), s.nav.current_view.get_untracked(),
      s.subject.selected_tag.get_untracked(), s.subject.tags.get_untracked());
  // Close is tested before open, and the chart's own symbol palette is reached when the choice
  // asks for neither.
  if (choice.close) {
    s.nav.security_picker_target.set(std::nullopt);
    return;
  }
  if (choice.open) {
    s.nav.security_picker_target.set(choice.open);
    return;
  }
  // From another view the key first moves to the chart. The flag is flipped, not set, so on the
  // chart a second press closes the palette the first one opened.
  if (s.nav.current_view.get_untracked() != state::View::Chart)
    window::switch_view(s.nav, state::View::Chart);
  s.nav.symbol_palette_open.update([](bool& open) { open = !open; });
}

void toggle_inspector_tab(const state::AppState& s, const state::PageActionContext& c,
                          state::InspectorTab tab) {
  inspector::toggle_tab(s.chart.inspector_open, s.chart.inspector_tab, s.prefs.config,
                        window::config_target_in(c.config_folder, s.shared.get()), tab);
}

// Toggles one item ("surface:item") or resets a surface's list, then persists the list.
void ui_pref(const state::AppState& s, const KeymapAction& action) {
  // An action without text reads as an empty argument: a toggle then stops at the colon check,
  // while a reset goes on to the surface lookup.
  const std::string arg = action.text() ? *action.text() : std::string();
  const bool reset = action.kind == Kind::ResetUiPrefs;
  std::string surface = arg;
  std::string item;
  if (!reset) {
    // The split is at the first colon, so later ones stay in the item: "overview:a:b" gives
    // surface "overview" and item "a:b".
    const size_t colon = arg.find(':');
    if (colon == std::string::npos) return;
    surface = arg.substr(0, colon);
    item = arg.substr(colon + 1);
  }
  auto found = app::catalog::items_for_surface(s, surface);
  if (!found) {
    vek::log::debug(kPageActionsLogTarget,
                    reset ? "ResetUiPrefs: unknown surface" : "ToggleUiPref: unknown surface",
                    {{"surface", surface}});
    return;
  }
  // The change is made on a copy, then set and saved as a whole. The signal is set before the save
  // slot is tried, so the list changes for this run even when no writer is installed.
  std::vector<data::config::MetricPref> list = reset ? found->defaults : found->items.get_untracked();
  if (!reset) customize::toggle_item(list, item);
  found->items.set(list);
  call_slot(found->save, list);
}

// The result of create_workspace is dropped: the window goes to the chart view whatever came back.
void new_workspace(const state::AppState& s, const state::PageActionContext& c) {
  (void)workspace::create_workspace(s.prefs.config, s.chart.workspace_list, s.chart.current_workspace,
                                    s.chart.workspaces, s.shared->callbacks.jobs.workspaces.save_workspace,
                                    data::wall_of(c.clock));
  if (s.nav.current_view.get_untracked() != state::View::Chart)
    window::switch_view(s.nav, state::View::Chart);
}
}  // namespace

bool run_page_key(const state::AppState& s, const core::keymap::KeymapAction& action,
                  const state::PageActionContext& context) {
  switch (action.kind) {
    case Kind::ChartOpenSymbolPicker: open_symbol_picker(s); return true;
    case Kind::ChartToggleIndicatorPanel:
    case Kind::ChartOpenIndicators:
      toggle_inspector_tab(s, context, state::InspectorTab::Indicators);
      return true;
    case Kind::ChartOpenEvents: toggle_inspector_tab(s, context, state::InspectorTab::Events); return true;
    case Kind::ChartOpenObjects: toggle_inspector_tab(s, context, state::InspectorTab::Objects); return true;
    // One helper serves both kinds and looks at the kind again to tell a reset from a toggle.
    case Kind::ToggleUiPref:
    case Kind::ResetUiPrefs: ui_pref(s, action); return true;
    case Kind::ImportCommit: import_review::commit_from_key(s.nav, s.flows, *s.shared); return true;
    case Kind::ImportCancel: import_review::cancel_from_key(s.nav, s.flows); return true;
    case Kind::NewWorkspace: new_workspace(s, context); return true;
    case Kind::SaveWorkspace:
      if (const auto ws = window::active_workspace(s))
        workspace::export_file_name(*ws, s.shared->callbacks.jobs.workspace_files.export_workspace,
                                    window::workspace_export_folder(s));
      return true;
    default: return false;
  }
}

void run_palette_entry(const state::AppState& s, std::string_view id,
                       const state::PageActionContext& context) {
  // The catalog's own entries never change.
  static const std::vector<PaletteEntry> entries = catalog::build_entries({});
  for (const PaletteEntry& e : entries) {
    if (e.id != id) continue;
    // A palette state of its own, gone with the command.
    reactive::Scope scope = reactive::Scope::root().child();
    // The palette state is made inside the scope, so what it registers there goes when the scope
    // is disposed. `fresh` itself ends with this lambda, so a command must not keep a reference to
    // it for later work.
    scope.run([&] {
      const PaletteState fresh = make_palette_state();
      dispatch(DispatchContext{s, fresh, context.config_folder, context.clock, context.clipboard}, e.command);
    });
    scope.dispose();
    return;
  }
  vek::log::error(kPageActionsLogTarget, "the menu names an entry the palette lacks",
                  {{"id", std::string(id)}});
}

// The stored functions capture nothing and get the state as an argument at each call. Calling this
// again replaces both slots.
void install_page_actions(const state::AppState& s) {
  state::PageSlots& pages = s.shared->callbacks.pages;
  pages.key_action =
      std::make_shared<const std::function<bool(const state::AppState&, const core::keymap::KeymapAction&,
                                                const state::PageActionContext&)>>(&run_page_key);
  pages.run_palette_entry = std::make_shared<
      const std::function<void(const state::AppState&, std::string_view, const state::PageActionContext&)>>(
      &run_palette_entry);
}

}  // namespace vek::app::palette
