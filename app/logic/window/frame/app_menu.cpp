/*
 * Turns the current page and the keymap into menus of plain values, and later carries out the
 * command stored in a chosen item. On the way in, install_menu_follower reruns app_menu when the
 * page or keymap changes, and a Builder holding both gives each item its key and enabled state. On
 * the way out, run_menu_command first drops what must wait for a dialog, then dispatches on the
 * command's type to a signal, a shared callback or the window. The menus hold no pointers back
 * into the keymap, so a built menu outlives the bindings it came from.
 */
#include "app/logic/window/frame/app_menu.h"

#include <utility>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/frame/key_handler.h"
#include "app/logic/window/keymap/view_lookups.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/view_switch.h"
#include "data/net/environment.h"
#include "reactive/reactive.h"

namespace vek::app::window {

namespace {
using core::keymap::KeymapAction;
using Kind = core::keymap::KeymapAction::Kind;
using state::View;
namespace mc = menu_command;

// The equivalent as the keymap's shortcuts are written ("Ctrl+Shift+N").
std::string equivalent_text(const KeyEquivalent& key) {
  // KeyEquivalent leaves the primary modifier implied, so it is put back here as `meta`; without
  // it the text could not match a page shortcut that names the modifier.
  core::keymap::KeyChord chord{core::keymap::Key::character(key.key)};
  chord.meta = true;
  chord.shift = key.shift;
  chord.alt = key.alt;
  chord.ctrl = key.ctrl;
  return keymap::format_key_sequence(std::span<const core::keymap::KeyChord>(&chord, 1));
}

// Borrows the keymap through a span, so it must not outlive the bindings; app_menu keeps one just
// for the length of a build.
struct Builder {
  std::span<const core::keymap::KeyBinding> keymap;
  View view;

  // An item ends up with a key equivalent, with a hint text, or with neither when no action is
  // given or the action has no shortcut on this page.
  MenuEntry item(MenuCommand command, std::string label, std::optional<KeymapAction> key = std::nullopt,
                 bool enabled = true) const {
    std::optional<KeyEquivalent> equivalent;
    std::string hint;
    // Only keys that run the item's action on this page are told: Ctrl+Tab is Back everywhere
    // but on Charts, where it goes to the next chart tab.
    const std::optional<std::string> here = key ? keymap::page_shortcut(*key, keymap, view) : std::nullopt;
    if (here) {
      // menu_key_equivalent does not know the page, so its answer stays only if it reads the same
      // as the page's shortcut. If the page's shortcut is "G H" while the action also has a Global
      // Ctrl+H, the equivalent is dropped and "G H" becomes the hint.
      equivalent = menu_key_equivalent(*key, keymap);
      if (equivalent && equivalent_text(*equivalent) != *here) equivalent.reset();
      // The same text the sidebar's tooltips and the palette show for the binding.
      if (!equivalent) hint = *here;
    }
    return MenuEntry{MenuItem{std::move(command), std::move(label), equivalent, enabled, std::move(hint)}};
  }
  MenuEntry entry(std::string_view id, std::string label, std::optional<KeymapAction> key = std::nullopt,
                  bool enabled = true) const {
    // Worked out before `key` is moved below. An entry made without an action gets false, so it
    // waits while a dialog holds the keys, whatever its palette id does.
    const bool over = key && acts_over_overlay(*key);
    return item(::vek::app::window::menu_command::PaletteEntry{std::string(id), over}, std::move(label),
                std::move(key), enabled);
  }
  bool on(View v) const { return view == v; }
};

MenuEntry separator() { return MenuEntry{MenuSeparator{}}; }

// An item whose key the keymap does not decide.
MenuEntry fixed_key(MenuEntry entry, char32_t key) {
  // The entry must hold a MenuItem, or std::get throws. The key set here is the primary modifier
  // plus the character, with nothing else held.
  std::get<MenuItem>(entry.v).key = KeyEquivalent{key, false, false, false};
  return entry;
}
KeymapAction plain(Kind kind) { return KeymapAction::plain(kind); }

Menu vek_menu(const Builder& b) {
  return {
      "Vek",
      {b.item(::vek::app::window::menu_command::OpenSettingsAt{"About"}, "About Vek"),
       b.item(::vek::app::window::menu_command::CheckForUpdates{}, "Check for Updates\u2026"), separator(),
       b.entry("view.settings", "Settings\u2026", KeymapAction::with_text(Kind::OpenView, "Settings")),
       separator(), fixed_key(b.item(::vek::app::window::menu_command::Quit{}, "Quit Vek"), U'q')}};
}

// "Export Workspace…" and the submenu's "Chart Workspace…" run the same palette entry; only the
// first passes an action, so only it can show a key.
Menu file_menu(const Builder& b) {
  const bool chart = b.on(View::Chart);
  return {
      "File",
      {b.entry("action.new_workspace", "New Chart Workspace", plain(Kind::NewWorkspace)),
       b.entry("action.open_workspace", "Open Workspace\u2026", plain(Kind::OpenWorkspace)),
       b.entry("action.save_workspace", "Export Workspace\u2026", plain(Kind::SaveWorkspace), chart),
       separator(), b.entry("action.import_csv", "Import Statement\u2026", plain(Kind::ImportCsv)),
       MenuEntry{Submenu{"Export",
                         {b.item(::vek::app::window::menu_command::ExportTransactionsCsv{},
                                 "Transactions to CSV\u2026", std::nullopt, b.on(View::Transactions)),
                          b.entry("action.save_workspace", "Chart Workspace\u2026", std::nullopt, chart)}}},
       separator(), b.entry("action.sync_now", "Refresh Prices", plain(Kind::SyncNow))}};
}

Menu view_menu(const Builder& b) {
  // Gates the four layout items at the end of the menu; the ones before them stay enabled on every
  // page.
  const bool overview = b.on(View::Overview);
  return {
      "View",
      {b.item(::vek::app::window::menu_command::TogglePalette{}, "Command Palette\u2026",
              plain(Kind::TogglePalette)),
       b.item(::vek::app::window::menu_command::ToggleSymbolSearch{}, "Symbol Search\u2026",
              plain(Kind::TogglePaletteSymbols)),
       b.entry("action.open_theme_picker", "Theme\u2026", plain(Kind::OpenThemePicker)), separator(),
       b.item(::vek::app::window::menu_command::ToggleSidebar{}, "Toggle Sidebar",
              plain(Kind::ToggleSidebar)),
       b.item(::vek::app::window::menu_command::ToggleActivityLog{}, "Toggle Activity Log",
              plain(Kind::ToggleActivityLog)),
       b.entry("action.toggle_privacy", "Hide Amounts", plain(Kind::ToggleAmountVisibility)), separator(),
       b.entry("action.customize_overview", "Customize Overview", plain(Kind::CustomizeOverview), overview),
       b.entry("action.overview_add_widget", "Add Widget\u2026", std::nullopt, overview),
       b.entry("action.overview_choose_metrics", "Choose Overview Metrics\u2026", std::nullopt, overview),
       b.entry("action.overview_reset_layout", "Reset Overview Layout", std::nullopt, overview)}};
}

Menu go_menu(const Builder& b) {
  struct Page {
    std::string_view id;
    std::string_view label;
  };
  // The label does double duty: it is shown, and it is also the text of the OpenView action whose
  // key is looked up. Rewording one here without the matching binding makes the item lose its key,
  // though its id still opens the same entry.
  static constexpr Page kPages[] = {{"view.overview", "Overview"},
                                    {"view.holdings", "Holdings"},
                                    {"view.allocation", "Allocation"},
                                    {"view.performance", "Performance"},
                                    {"view.chart", "Charts"},
                                    {"view.transactions", "Transactions"},
                                    {"view.accounts", "Accounts"},
                                    {"view.notes", "Notes"},
                                    {"view.tags", "Tags"},
                                    {"view.settings", "Settings"}};
  Menu menu{"Go", {}};
  for (const Page& p : kPages)
    menu.entries.push_back(
        b.entry(p.id, std::string(p.label), KeymapAction::with_text(Kind::OpenView, std::string(p.label))));
  menu.entries.push_back(separator());
  menu.entries.push_back(b.entry("action.nav.back", "Back", plain(Kind::NavigateBack)));
  menu.entries.push_back(b.entry("action.nav.forward", "Forward", plain(Kind::NavigateForward)));
  return menu;
}

Menu chart_menu(const Builder& b) {
  // Every item of this menu is greyed away from Charts. The "Chart Type" submenu has no enabled
  // state of its own, so its entries carry it.
  const bool chart = b.on(View::Chart);
  struct Type {
    std::string_view id;
    std::string_view label;
  };
  // The id is the tail of a palette id: "hollow_candles" becomes
  // "action.chart_set_type.hollow_candles", so it has to match the palette's spelling.
  static constexpr Type kTypes[] = {{"line", "Line"},
                                    {"candles", "Candles"},
                                    {"hollow_candles", "Hollow Candles"},
                                    {"area", "Area"},
                                    {"baseline", "Baseline"},
                                    {"log_line", "Log Line"},
                                    {"ohlc", "OHLC"},
                                    {"bar", "Bar"}};
  Submenu types{"Chart Type", {}};
  for (const Type& t : kTypes)
    types.entries.push_back(
        b.entry("action.chart_set_type." + std::string(t.id), std::string(t.label), std::nullopt, chart));
  // "Add Symbol…" runs the same command as the View menu's "Symbol Search…" but looks up the key
  // of ChartOpenSymbolPicker, so the two items can show different keys.
  return {
      "Chart",
      {b.item(::vek::app::window::menu_command::ToggleSymbolSearch{}, "Add Symbol\u2026",
              plain(Kind::ChartOpenSymbolPicker), chart),
       MenuEntry{std::move(types)},
       b.entry("action.chart_cycle_normalize", "Cycle Normalize", plain(Kind::ChartCycleNormalize), chart),
       separator(), b.entry("action.chart_open_indicators", "Indicators", std::nullopt, chart),
       b.entry("action.chart_open_events", "Events", std::nullopt, chart),
       b.entry("action.chart_open_objects", "Objects", std::nullopt, chart), separator(),
       b.entry("action.chart_toggle_focus_mode", "Focus Mode", plain(Kind::ChartToggleFocusMode), chart)}};
}

Menu window_menu(const Builder& b) {
  // Minimize keeps its key whatever the keymap binds.
  return {"Window",
          {fixed_key(b.item(::vek::app::window::menu_command::MinimizeWindow{}, "Minimize"), U'm'),
           b.item(::vek::app::window::menu_command::ZoomWindow{}, "Zoom")}};
}

// The host decides only whether the two site items are enabled; their addresses are built either
// way.
Menu help_menu(const Builder& b) {
  // A build without a real web address has no site to open: its two items stay greyed.
  const bool site = shown_web_host(data::net::kWebHost).has_value();
  return {"Help",
          {b.item(::vek::app::window::menu_command::OpenUrl{documentation_address()}, "Vek Documentation",
                  std::nullopt, site),
           b.item(::vek::app::window::menu_command::OpenSettingsAt{"Keyboard"}, "Keyboard Shortcuts"),
           separator(),
           b.item(::vek::app::window::menu_command::OpenUrl{website_address()}, "Vek Website", std::nullopt,
                  site)}};
}

void flip_menu_flag(const state::Signal<bool>& flag) { flag.set(!flag.get_untracked()); }

void open_settings_at(const state::AppState& s, const std::string& category) {
  // Batched so that followers see section and page change together, not Settings on its previous
  // section in between.
  reactive::batch([&] {
    s.nav.settings_section.set(category);
    switch_view(s.nav, View::Settings);
  });
}

}  // namespace

void check_for_updates(const state::AppState& s) {
  open_settings_at(s, "About");
  // The callback slot may be unset or empty; then the About section opens and no check starts.
  if (const auto& start = s.shared->callbacks.pages.start_update_check; start && *start) (*start)(s);
}

std::optional<KeyEquivalent> menu_key_equivalent(const core::keymap::KeymapAction& action,
                                                 std::span<const core::keymap::KeyBinding> keymap) {
  // Overwritten by each later match and not returned early, so the last binding wins: Ctrl+K
  // followed by Ctrl+Shift+K for one action gives Ctrl+Shift+K.
  std::optional<KeyEquivalent> found;
  for (const core::keymap::KeyBinding& b : keymap) {
    // Sequences such as "G H" are left out because an equivalent holds a single chord. The size
    // test also keeps front() below from touching an empty key list.
    if (b.action != action || b.context.kind != core::keymap::KeyContext::Kind::Global || b.keys.size() != 1)
      continue;
    const core::keymap::KeyChord& chord = b.keys.front();
    const auto* c = std::get_if<char32_t>(&chord.key.v);
    // A key that is not a character holds another alternative of the variant, so get_if gives null
    // and the binding is passed over.
    if (!c || !chord.meta) continue;
    // Only A to Z are lowered: U'N' is 78, and 78 - 65 + 97 is 110, U'n'. Shift comes from the
    // chord's own flag, never from the capital.
    const char32_t key = *c >= U'A' && *c <= U'Z' ? *c - U'A' + U'a' : *c;
    found = KeyEquivalent{key, chord.shift, chord.alt, chord.ctrl};
  }
  return found;
}

// The order of this list is the order of the bar.
AppMenu app_menu(state::View view, std::span<const core::keymap::KeyBinding> keymap) {
  const Builder b{keymap, view};
  return {vek_menu(b), file_menu(b), view_menu(b), go_menu(b), chart_menu(b), window_menu(b), help_menu(b)};
}

void install_menu_follower(const state::AppState& s, reactive::Signal<AppMenu> model) {
  // Captures just the two signals it follows and the model, not the whole application state.
  reactive::create_effect([view = s.nav.current_view, keymap = s.keys.keymap, model] {
    const state::View shown = view.get();
    // Holding the shared pointer keeps the bindings alive while app_menu reads them through a
    // span. With no keymap the span is empty, and only the fixed keys of Quit and Minimize can
    // come from the menus themselves.
    const std::shared_ptr<const core::keymap::Keymap> bindings = keymap.get();
    AppMenu built = app_menu(shown, bindings ? std::span<const core::keymap::KeyBinding>(bindings->bindings)
                                             : std::span<const core::keymap::KeyBinding>());
    // The model is read untracked, so setting it does not rerun this effect. Going from Holdings
    // to Accounts, for example, greys nothing differently; if the keys shown are the same too, the
    // bar is not rebuilt.
    if (!(built == model.get_untracked())) model.set(std::move(built));
  });
}

std::string website_address() { return "https://" + std::string(data::net::kWebHost); }
std::string documentation_address() { return website_address() + "/guides"; }

// A palette entry carries its own answer from when the menu was built. A command kind not listed
// below waits for the dialog, so a new one that serves the whole window has to be added here by
// hand.
bool runs_over_dialog(const MenuCommand& command) {
  namespace m = ::vek::app::window::menu_command;
  if (const auto* entry = std::get_if<m::PaletteEntry>(&command)) return entry->over_overlay;
  return std::holds_alternative<m::ToggleSidebar>(command) ||
         std::holds_alternative<m::ToggleActivityLog>(command) ||
         std::holds_alternative<m::OpenUrl>(command) || std::holds_alternative<m::MinimizeWindow>(command) ||
         std::holds_alternative<m::ZoomWindow>(command) || std::holds_alternative<m::Quit>(command);
}

bool dialog_holds_keys(std::optional<int32_t> overlay_z) { return opens_under_overlay(overlay_z); }

void run_menu_command(const MenuRunContext& c, const MenuCommand& command) {
  const state::AppState& s = c.app;
  // Checked again at run time, whatever the bar showed. "Add Widget…" has no action and so stops
  // here under a dialog, while "Quit Vek" goes on.
  if (dialog_holds_keys(c.overlay_z) && !runs_over_dialog(command)) return;
  // The arms are chosen at compile time, one instantiation per command type. The last assertion
  // depends on C, so it fires only for a type that no arm takes: a new alternative of MenuCommand
  // does not compile until it is handled here.
  std::visit(
      [&]<class C>(const C& cmd) {
        if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::PaletteEntry>) {
          // Tests the slot first and then the function in it; when either is empty, choosing the
          // item does nothing.
          if (const auto& run = s.shared->callbacks.pages.run_palette_entry; run && *run)
            (*run)(s, cmd.id, state::PageActionContext{c.config_folder, c.clock, c.clipboard});
        } else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::TogglePalette>)
          toggle_palette(s, c.overlay_z);
        else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::ToggleSymbolSearch>)
          toggle_symbol_search(s, c.overlay_z);
        else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::ToggleSidebar>)
          flip_menu_flag(s.nav.sidebar_visible);
        else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::ToggleActivityLog>)
          flip_menu_flag(s.status.activity_log_open);
        else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::CheckForUpdates>)
          check_for_updates(s);
        else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::ExportTransactionsCsv>) {
          if (const auto& slot = s.shared->callbacks.pages.export_transactions_csv; slot && *slot) (*slot)();
        } else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::OpenSettingsAt>)
          open_settings_at(s, cmd.category);
        else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::OpenUrl>) {
          // The opener, like the window in the arms below, may be null in the context; the command
          // is then silently ignored.
          if (c.opener) platform::open_external(c.opener, cmd.address);
        } else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::MinimizeWindow>) {
          if (c.window) c.window->minimize();
        } else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::ZoomWindow>) {
          if (c.window) c.window->zoom();
        } else if constexpr (std::is_same_v<C, ::vek::app::window::menu_command::Quit>) {
          if (c.window) c.window->quit();
        } else
          static_assert(sizeof(C) == 0, "every menu command has an arm");
      },
      command);
}

}  // namespace vek::app::window
