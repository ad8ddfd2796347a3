#pragma once
// The settings page's frame without a display: the signals its navigation column, page
// column and unsaved-changes dialog share, choosing a section, saving and discarding from
// the footer and from the dialog, and the effects the page installs around its draft (the
// requested section, the keymap the configuration names, the dirty flag and the guard that
// holds back a page change while edits are unsaved). Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/table/nav.h"
#include "app/logic/pages/settings/about.h"
#include "app/logic/pages/settings/accounts.h"
#include "app/logic/pages/settings/agents.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/notes_vault.h"
#include "app/logic/pages/settings/privacy.h"
#include "app/logic/pages/settings/sections.h"
#include "app/logic/pages/settings/sync.h"
#include "app/logic/pages/settings/tags.h"
#include "app/logic/pages/settings/usage.h"
#include "app/logic/window/state/flow_state.h"
#include "app/logic/window/state/keymap_state.h"
#include "app/logic/window/state/navigation_state.h"
#include "app/logic/window/state/preference_state.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/keymap/keymap.h"
#include "data/repo/workspaces.h"
#include "reactive/reactive.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::settings {

// Where the user wanted to go when the guard stopped them.
struct PendingNavigation {
  enum class Kind : uint8_t { Section, Page };
  Kind kind = Kind::Section;
  SettingsSection section = SettingsSection::Appearance;
  state::View page = state::View::Overview;

  static PendingNavigation to_section(SettingsSection s) { return {Kind::Section, s, state::View::Overview}; }
  static PendingNavigation to_page(state::View v) { return {Kind::Page, SettingsSection::Appearance, v}; }
  friend bool operator==(const PendingNavigation&, const PendingNavigation&) = default;
};

struct SettingsFrameSignals {
  reactive::Signal<SettingsSection> section;
  reactive::Signal<std::string> query;
  reactive::Signal<bool> page_open;  // one column: the section's page shows instead of the list
  reactive::Signal<bool> dialog_open;
  reactive::Signal<std::optional<PendingNavigation>> pending;
  reactive::Signal<double> width;  // the page's laid-out width
  reactive::Signal<bool> reset_dialog_open;
  SettingsDraft draft;
  // The window's: the live configuration, the page shown, the page asked for, the dirty
  // flag and the section asked for from elsewhere.
  reactive::Signal<core::config::LayeredConfig> config;
  reactive::Signal<state::View> view;
  reactive::Signal<std::optional<state::View>> page_request;
  reactive::Signal<bool> dirty;
  reactive::Signal<std::optional<std::string>> section_request;
};

// The page's signals in the current scope. A section request present now is taken (the
// request becomes empty) and decides the first section; the first width is the window's
// kept one.
SettingsFrameSignals create_frame_signals(const state::NavigationState& nav,
                                          const state::PreferenceState& prefs, const state::FlowState& flows);

// What every section page is built from: the draft, the live configuration, the layers
// as the files hold them (the rows' badges), and the search index's count and rebuild.
struct SettingsContext {
  SettingsDraft draft;
  reactive::Signal<core::config::LayeredConfig> config;
  std::function<core::config::LayeredConfig()> disk_layers;
  // The window's handles, read when a page is built: the index's count and its rebuild.
  std::weak_ptr<state::SharedHandles> shared;
  std::optional<std::filesystem::path> data_dir;
  // The window's preferences the Appearance and Allocation sections apply at once.
  state::PreferenceState prefs;
  AccountsInputs accounts;
  NotesInputs notes;
  TagsInputs tags;
  PrivacyInputs privacy;
  AgentsInputs agents;
  SyncInputs sync;
  AboutInputs about;
  // The running keymap and the hotkey dialog, and the folder whose keymaps/ holds the
  // user keymap (none: the run's configuration folder).
  state::KeymapState keys;
  std::optional<std::filesystem::path> keymap_folder;
  // The saved chart workspaces; the export and import jobs are the shared handles'.
  reactive::Signal<std::vector<data::repo::WorkspaceSummary>> workspace_list;
  UsageInputs usage;
};
// The run's context for the page's signals.
SettingsContext run_context(const state::AppState& s, const SettingsFrameSignals& f);
// The index's committed documents; none without an index.
std::optional<uint64_t> document_count(const SettingsContext& ctx);
// The same as a signal of the current scope, read again after each commit of the index
// while the scope lives.
reactive::Signal<std::optional<uint64_t>> live_document_count(const SettingsContext& ctx);
// The rebuild of the index; null when there is none.
std::shared_ptr<const std::function<void()>> rebuild_action(const SettingsContext& ctx);

// Below 720 px the frame is one column; exactly 720 is wide.
inline constexpr double kWideFrom = 720;
bool is_narrow(double width);
// A new laid-out width is stored only when it moves by more than half a pixel.
bool width_moved(double stored, double laid_out);
void store_width(const SettingsFrameSignals& f, double laid_out);

// The navigation list's choice: the current section only opens its page; another one
// switches at once, or with unsaved changes waits for the dialog.
void select_section(const SettingsFrameSignals& f, SettingsSection chosen);
// The navigation list by keys: a step, a page, the first or the last of the sections the
// search leaves listed, each chosen as a click on its row chooses it (the unsaved-changes
// question included); Enter opens the current one. The one-column list stays shown while
// the keys walk it. `focus_search` puts the keys in the search field.
components::table::NavHandle section_keys(const SettingsFrameSignals& f,
                                          components::table::Handler<void()> focus_search);
// The section's label, tracked (the one-column title).
std::string section_title(const SettingsFrameSignals& f);
// True while nothing differs from its saved value (tracked: the footer's buttons follow).
bool nothing_to_save(const SettingsFrameSignals& f);
// The footer's word on what is saved, beside its buttons: with no edit pending everything
// shown is saved; an edit pending is already applied in the window as a preview, and says so.
std::string_view save_state_text(bool nothing_pending);
theme::StyleRecord save_state_style(bool nothing_pending);

// What a save does besides marking the draft saved; each can be replaced in tests.
struct SaveActions {
  // Writes the changes to user.toml; the keys it could not write. Runs where `post` runs it.
  std::function<std::vector<SaveFailure>(const Changes&)> write;
  // The configuration read afresh from its files, after the writes and where they run.
  std::function<core::config::LayeredConfig()> reload;
  // Opens the notes vault the configuration now names.
  std::function<void()> switch_vault;
  // Runs the file work away from the window's thread, in order after the window's other
  // writes of user.toml, counted so that a quit waits for it; empty: at once.
  std::function<void(std::function<void()>)> post;
  // Brings the work's outcome back to the window's thread; empty: at once.
  std::function<void(std::function<void()>)> answer;
};
// The run's: the configuration folder, its files, the window's config writer and the notes
// vault of start-up.
SaveActions run_save_actions(const state::SharedHandles* shared);

inline constexpr std::string_view kSavedToast = "Settings saved";
inline constexpr std::string_view kSaveFailedToast = "Couldn't save settings";
// What both outcomes are about: a later Save's word replaces an earlier one's, shown or waiting.
inline constexpr std::string_view kSaveToastSubject = "settings-save";

// Saves the draft. The changed keys count as saved at once (the footer and Save follow) and
// are written away from the window's thread. Once written, on success the configuration is
// reloaded (the previews of edits made meanwhile kept), the vault switched, "Settings saved"
// raised and `saved` run; on failure "Couldn't save settings" with the failures joined by
// "; ", and each key not written is unsaved again, unless a later Save took it over.
void save_changes(const SettingsFrameSignals& f, const SaveActions& actions,
                  std::function<void()> saved = nullptr);
// The same for a draft and the live configuration it previews into.
void save_changes(const SettingsDraft& draft, reactive::Signal<core::config::LayeredConfig> config,
                  const SaveActions& actions, std::function<void()> saved = nullptr);
// The saved values back into the controls and the live configuration.
void discard_changes(const SettingsFrameSignals& f);
// At quit: the edits still pending are written after the saves before them, as the window
// showed them applied; the quit waits for the writes (each failure is logged: no window is
// left to tell).
void keep_pending_at_quit(const SettingsFrameSignals& f, const SaveActions& actions);

// The dialog's buttons.
void keep_editing(const SettingsFrameSignals& f);
void guard_discard(const SettingsFrameSignals& f);
void guard_save(const SettingsFrameSignals& f, const SaveActions& actions);
// Goes where the pending navigation says: a section (its page opened) or a page (the
// request emptied); nothing when none is pending.
void carry_out_pending(const SettingsFrameSignals& f);

// The keymap layer names the configuration's "keymap" selects; empty when it is missing or
// not a list of texts.
std::vector<std::string> configured_keymaps(const core::config::LayeredConfig& layers);

// Builds the active keymap from layer names.
using KeymapLoader = std::function<core::keymap::Keymap(const std::vector<std::string>& names)>;
KeymapLoader run_keymap_loader();

// The page's effects, in the current scope:
// - a section request (from anywhere, at any time) selects its section without asking, and
//   clears a search text whose list would leave it out;
// - the shown section follows the search text: one the list leaves out gives way to the first
//   one it keeps (`section_for_search`), without asking, the draft kept;
// - the keymap names follow the live configuration, written only when they differ, and
//   each new list rebuilds the active keymap;
// - the window's dirty flag follows the draft, written only on a change;
// - a page request while the draft has changes opens the dialog (the request stays);
//   without changes it switches the page and empties the request.
void install_frame_effects(const SettingsFrameSignals& f,
                           reactive::Signal<std::shared_ptr<const core::keymap::Keymap>> active_keymap,
                           KeymapLoader load_keymap);
// The page's save key, in the current scope: each request made after it saves as
// "Save changes" does, and does nothing while nothing differs (the button is greyed then).
void install_save_key(const SettingsFrameSignals& f, reactive::Signal<uint64_t> request, SaveActions actions);

// ---- Looks ----

// The navigation column: 212 px that never shrinks, full height, a BorderSubtle rule at its
// right, BgSidebar; the one-column list fills the page on BgSidebar.
theme::StyleRecord nav_column_style();
theme::StyleRecord nav_fill_style();
// The one-column header: full width, padding 16 × 8, a BorderSubtle rule below; its row
// centres items 10 apart.
theme::StyleRecord nav_header_style();
theme::StyleRecord nav_header_row_style();
// The page title row: full width, padding 24 left and right, 20 above, 12 below, a rule.
theme::StyleRecord page_header_style();
// The footer: a column, full width, items centred, padding 24 × 12, a rule above, BgSurface;
// its row at most 860 px, gaps 8, items centred.
theme::StyleRecord footer_style();
theme::StyleRecord footer_row_style();
// The section page's body: a column, full width, items centred, padding 24 left and right,
// 8 above and 24 below; the page frame inside it at most 860 px.
theme::StyleRecord page_body_style();
theme::StyleRecord page_frame_style();
// The page column (a full column, minimum height 0), its scrolling area (grows, full width,
// minimum height 0) and the wide frame's page column (grows, minimum width 0, full height).
theme::StyleRecord page_column_style();
theme::StyleRecord scroll_area_style();
theme::StyleRecord main_pane_style();
// The root and its fillers: full width and height.
theme::StyleRecord fill_style();
// The dialog: its title (large size, emphasis, TextPrimary, 8 px below) and its button row
// (full width, gaps 8, items centred).
theme::StyleRecord dialog_title_style();
theme::StyleRecord dialog_button_row_style();
// The "Search settings" input (full width, padding 8 × 5, small size, BgSurface, a 1 px
// BorderSubtle border with radius 6, BorderFocus while focused) and the box around it
// (full width, padding 10).
theme::StyleRecord search_field_style();
theme::StyleRecord search_box_style();

inline constexpr std::string_view kDialogTitle = "You have unsaved changes";
inline constexpr std::string_view kDialogText =
    "Save your edits before leaving, discard them, or keep editing.";
inline constexpr double kDialogWidth = 420;

}  // namespace vek::app::settings
