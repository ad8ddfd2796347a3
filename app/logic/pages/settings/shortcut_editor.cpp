/*
 * Holds the fixed table of actions whose shortcuts can be edited, and carries out recording,
 * clearing and resetting for its rows. A recording goes from record_shortcut into a dialog request
 * with two closures: one tests the chords with shortcut_conflict_check, the other stores them with
 * save_shortcut. Saving, clearing and resetting share one order: the user keymap file changes
 * first, then reload_keymap loads the configuration from disk and puts a new keymap in the shared
 * signal. When the file step reports an error, a toast is raised and the signal keeps its old
 * keymap. The style functions at the end carry no state.
 */
#include "app/logic/pages/settings/shortcut_editor.h"

#include <system_error>
#include <utility>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/window/frame/hotkey_dialog.h"
#include "app/logic/window/keymap/action_titles.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::settings {

namespace {

using core::keymap::KeyChord;
using core::keymap::KeyContext;
using core::keymap::KeymapAction;
using theme::AlignItems;
using theme::Length;
using theme::StyleRecord;
using Kind = KeymapAction::Kind;
using T = core::theme::ThemeToken;

// These helpers pair an action with the context it is edited in. The context is more than a label:
// row_key, the conflict check, the written binding and the removal in clear_shortcut all use it,
// so moving a row to another helper makes its earlier user bindings belong to a different triple.
ShortcutRow global(KeymapAction a) { return {KeyContext::global(), std::move(a)}; }
ShortcutRow list(KeymapAction a) { return {KeyContext::in_list(), std::move(a)}; }
ShortcutRow chart(KeymapAction a) { return {KeyContext::in_chart(), std::move(a)}; }
ShortcutRow view(std::string name, KeymapAction a) {
  return {KeyContext::in_view(std::move(name)), std::move(a)};
}
KeymapAction plain(Kind k) { return KeymapAction::plain(k); }

// Rows are appended in display order, so moving a block here moves it on the page. Category names
// are kept as string views, so they have to be text that outlives the table, as the literals here
// do.
std::vector<ShortcutCategory> build_categories() {
  using core::keymap::CycleDirection;
  using core::keymap::DrawTool;
  using core::keymap::PaneDirection;
  std::vector<ShortcutCategory> out;

  ShortcutCategory nav{"Navigation", {}};
  // The page name is the action's argument, not just a caption. "Settings" must keep this exact
  // spelling, because is_reserved_row compares against it to refuse clearing that row.
  for (const char* page : {"Overview", "Holdings", "Allocation", "Performance", "Charts", "Transactions",
                           "Accounts", "Notes", "Tags", "Settings"})
    nav.rows.push_back(global(KeymapAction::with_text(Kind::OpenView, page)));
  nav.rows.push_back(global(plain(Kind::NavigateBack)));
  nav.rows.push_back(global(plain(Kind::NavigateForward)));
  out.push_back(std::move(nav));

  out.push_back({"Command Palette",
                 {global(plain(Kind::TogglePalette)), global(plain(Kind::TogglePaletteSymbols)),
                  global(plain(Kind::ChartOpenSymbolPicker)), global(plain(Kind::OpenThemePicker)),
                  list(plain(Kind::OpenTagPicker))}});
  out.push_back({"Workspaces",
                 {global(plain(Kind::NewWorkspace)), global(plain(Kind::OpenWorkspace)),
                  global(plain(Kind::SaveWorkspace))}});
  out.push_back(
      {"Data & Sync",
       {global(plain(Kind::SyncNow)), global(plain(Kind::ImportCsv)), global(plain(Kind::AddAccount)),
        view("import_review", plain(Kind::ImportCommit)), view("import_review", plain(Kind::ImportCancel))}});
  out.push_back({"Panels",
                 {global(plain(Kind::ToggleSidebar)), global(plain(Kind::CustomizeOverview)),
                  global(plain(Kind::ToggleActivityLog)), global(plain(Kind::ToggleAmountVisibility)),
                  global(plain(Kind::RunToastAction))}});

  // The filter row is global while the row-movement actions below it take the list context, so one
  // category can mix contexts.
  ShortcutCategory lists{"Lists", {global(plain(Kind::FilterFocus))}};
  for (Kind k : {Kind::ListRowUp, Kind::ListRowDown, Kind::ListRowTop, Kind::ListRowBottom, Kind::ListRowOpen,
                 Kind::ListRowOpenChart, Kind::ListRowContextMenu, Kind::ListRowLeft, Kind::ListRowRight,
                 Kind::ListHalfPageDown, Kind::ListHalfPageUp, Kind::ListPageDown, Kind::ListPageUp,
                 Kind::ListClearFocus, Kind::HoldingsCloseDrawer})
    lists.rows.push_back(list(plain(k)));
  lists.rows.push_back(global(plain(Kind::SaveHoldingsView)));
  out.push_back(std::move(lists));

  ShortcutCategory charts{"Charts", {chart(plain(Kind::ChartAddSymbol))}};
  // Each cycling action gives two rows, forward then backward. The direction is part of the
  // action, so the two are bound separately.
  for (Kind k : {Kind::ChartCycleRange, Kind::ChartCycleType}) {
    charts.rows.push_back(chart(KeymapAction::cycle(k, CycleDirection::Forward)));
    charts.rows.push_back(chart(KeymapAction::cycle(k, CycleDirection::Backward)));
  }
  charts.rows.push_back(chart(plain(Kind::ChartCycleNormalize)));
  charts.rows.push_back(chart(KeymapAction::cycle(Kind::ChartCycleTab, CycleDirection::Forward)));
  charts.rows.push_back(chart(KeymapAction::cycle(Kind::ChartCycleTab, CycleDirection::Backward)));
  for (Kind k :
       {Kind::ChartToggleIndicatorPanel, Kind::ChartToggleTradeMarkers, Kind::ChartToggleDividendMarkers,
        Kind::ChartToggleEarningsBadges, Kind::ChartToggleSplitBadges, Kind::ChartToggleFilingBadges,
        Kind::ChartOpenIndicators, Kind::ChartOpenEvents, Kind::ChartOpenObjects, Kind::ChartToggleFocusMode,
        Kind::ChartPinNoteOnDate, Kind::ChartToggleMyNotes})
    charts.rows.push_back(chart(plain(k)));
  // The ids go through the keymap's own parser, and an id it doesn't recognise adds no row. A
  // misspelt id therefore shows up as a missing row, not as an error.
  for (const char* id : {"line", "candles", "hollow_candles", "area", "baseline", "log_line", "ohlc", "bar"})
    if (const auto type = core::keymap::parse_chart_type_id(id))
      charts.rows.push_back(chart(KeymapAction::chart_type(*type)));
  // The kind is the outer loop, so the four directions for selecting a pane come first, then the
  // four for extending the selection: eight rows in all.
  for (Kind k : {Kind::ChartSelectPane, Kind::ChartExtendSelection})
    for (PaneDirection d :
         {PaneDirection::Left, PaneDirection::Right, PaneDirection::Up, PaneDirection::Down})
      charts.rows.push_back(chart(KeymapAction::pane(k, d)));
  out.push_back(std::move(charts));

  ShortcutCategory drawing{"Chart Drawing", {}};
  for (DrawTool t : {DrawTool::TrendLine, DrawTool::Horizontal, DrawTool::Vertical, DrawTool::Rect,
                     DrawTool::ParallelChannel, DrawTool::Fib, DrawTool::Text, DrawTool::Measurement})
    drawing.rows.push_back(chart(KeymapAction::draw_tool(t)));
  for (Kind k : {Kind::ChartClearTool, Kind::ChartDeleteSelectedDrawing, Kind::ChartCopyDrawings,
                 Kind::ChartPasteDrawings, Kind::ChartUndoDrawing, Kind::ChartRedoDrawing})
    drawing.rows.push_back(chart(plain(k)));
  out.push_back(std::move(drawing));

  out.push_back({"Allocation",
                 {view("allocation", plain(Kind::ClearSessionFilter)),
                  view("allocation", plain(Kind::AllocationBreadcrumbBack))}});
  out.push_back({"Settings", {view("settings", plain(Kind::SettingsSave))}});
  // The Notes page takes its keys as a list.
  ShortcutCategory notes{"Notes", {}};
  for (Kind k : {Kind::NotesToggleReadingView, Kind::NotesToggleList, Kind::NotesSaveNow,
                 Kind::NotesFocusProperties, Kind::NotesAddLink})
    notes.rows.push_back(list(plain(k)));
  out.push_back(std::move(notes));
  return out;
}

// Within this file the chord feeds just the notice text in fixed_shortcut_body. It is built by
// hand and not looked up in the keymap, so the notice reads the same whatever the user has bound.
KeyChord palette_chord() {
  KeyChord c;
  c.key = core::keymap::Key::character(U'k');
  c.meta = true;
  return c;
}

}  // namespace

const std::vector<ShortcutCategory>& shortcut_categories() {
  // Built on the first call and kept until the program ends, so the returned reference, and
  // references to rows inside it, stay valid for callers.
  static const std::vector<ShortcutCategory> categories = build_categories();
  return categories;
}

std::string row_shortcut_text(const ShortcutRow& row, const core::keymap::Keymap& keymap) {
  // The lookup goes by action alone and ignores the row's context. An action without a binding
  // gives the dash.
  return keymap::shortcut_for_action(row.action, keymap.bindings).value_or(std::string(kUnboundShortcut));
}

std::string row_title(const ShortcutRow& row) { return palette::action_title(row.action); }

// The argument is added only when the action has one, so the key is context/name or
// context/name/argument. Without it, rows that share a name, such as the OpenView pages, would get
// the same key.
std::string row_key(const ShortcutRow& row) {
  const core::keymap::ActionTomlName name = core::keymap::action_toml_name(row.action);
  return core::keymap::context_name(row.context) + "/" + name.name + (name.arg ? "/" + *name.arg : "");
}

std::optional<std::string> shortcut_conflict_check(
    const reactive::Signal<std::shared_ptr<const core::keymap::Keymap>>& keymap, const ShortcutRow& row,
    std::span<const KeyChord> sequence) {
  // Signals can be gone by the time a dialog asks, so liveness is tested before the read. An empty
  // sequence, a dead signal and a null keymap all count as no conflict.
  if (sequence.empty() || !keymap.is_alive()) return std::nullopt;
  // The untracked read subscribes nobody to the signal. Holding the shared pointer keeps this
  // keymap alive through the search, even if the signal is given a new one.
  const std::shared_ptr<const core::keymap::Keymap> now = keymap.get_untracked();
  if (!now) return std::nullopt;
  // The row's own action and context go into the search along with the chords, so that the action
  // being rebound can be told apart from others that hold the sequence.
  const auto clash = keymap::find_conflict(now->bindings, sequence, row.action, row.context);
  if (!clash) return std::nullopt;
  return palette::action_title(*clash);
}

bool is_fixed_row(const ShortcutRow& row) { return row.action.kind == Kind::TogglePalette; }

// Covers the fixed palette row and the one OpenView row whose page is "Settings"; OpenView with
// "Notes", say, is not reserved. The text pointer is null for actions without text, so it is
// tested before it is read.
bool is_reserved_row(const ShortcutRow& row) {
  if (is_fixed_row(row)) return true;
  const std::string* page = row.action.text();
  return row.action.kind == Kind::OpenView && page && *page == "Settings";
}

std::string fixed_shortcut_body() {
  const KeyChord chord = palette_chord();
  // The formatter takes a sequence, so the single chord is passed as a span of length one over the
  // local variable.
  return "The command palette always opens with " + keymap::format_key_sequence({&chord, 1}) + ".";
}

// Does nothing once the keymap signal is dead. A dead layer signal counts as an empty layer list,
// so the keymap is still rebuilt. The result is a fresh immutable object, so readers that hold the
// old pointer keep a consistent keymap.
void reload_keymap(const ShortcutEditor& editor) {
  if (!editor.keymap.is_alive()) return;
  const std::vector<std::string> layers =
      editor.layers.is_alive() ? editor.layers.get_untracked() : std::vector<std::string>{};
  editor.keymap.set(std::make_shared<const core::keymap::Keymap>(
      data::keymap::load_configured(editor.config_folder, layers)));
}

void record_shortcut(const ShortcutEditor& editor, const ShortcutRow& row) {
  // Tested before the request is built, so the palette row gets a notice and the dialog never
  // opens for it.
  if (is_fixed_row(row)) {
    toast::info("Fixed shortcut", fixed_shortcut_body());
    return;
  }
  state::HotkeyRequest request;
  request.label = row_title(row);
  request.check =
      std::make_shared<const std::function<std::optional<std::string>(const std::vector<KeyChord>&)>>(
          [keymap = editor.keymap, row](const std::vector<KeyChord>& chords) {
            // The closure holds the signal and not a keymap, so each check sees the bindings in
            // force at that moment. The row is captured by value because the request can outlive
            // the reference passed in.
            return shortcut_conflict_check(keymap, row, chords);
          });
  // The editor and the row are copied for the same reason. The result of save_shortcut is dropped
  // here, as it raises its own toast on failure.
  request.apply = std::make_shared<const std::function<void(const std::vector<KeyChord>&)>>(
      [editor, row](const std::vector<KeyChord>& chords) { save_shortcut(editor, row, chords); });
  shell::open_hotkey_dialog(editor.keys, std::move(request));
}

bool save_shortcut(const ShortcutEditor& editor, const ShortcutRow& row,
                   const std::vector<KeyChord>& sequence) {
  const core::keymap::ActionTomlName name = core::keymap::action_toml_name(row.action);
  // Writing must come before the reload, since reload_keymap reads from disk and would otherwise
  // bring back the old binding. A failed write returns early and leaves the running keymap as it
  // was.
  const auto written =
      data::keymap::write_user_binding(editor.config_folder, name.name, name.arg, sequence, row.context);
  if (!written.ok()) {
    toast::push(toast::ToastKind::Error, "Couldn't save shortcut", written.error().fmt());
    return false;
  }
  reload_keymap(editor);
  return true;
}

// Reserved rows are refused before the disk is touched. Otherwise the document is read, the row's
// bindings are taken out and the document is written back; a failed read or write returns false
// before the reload. Without a user file there is nothing to remove, but the keymap is still
// reloaded and the call succeeds.
bool clear_shortcut(const ShortcutEditor& editor, const ShortcutRow& row) {
  if (is_reserved_row(row)) {
    toast::info("Reserved shortcut", "This one can't be cleared, only rebound. Use Record.");
    return false;
  }
  const std::filesystem::path path = data::keymap::user_keymap_path(editor.config_folder);
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    auto doc = data::keymap::read_document(path);
    if (!doc.ok()) {
      toast::push(toast::ToastKind::Error, "Couldn't clear shortcut", doc.error().fmt());
      return false;
    }
    const core::keymap::ActionTomlName name = core::keymap::action_toml_name(row.action);
    // Name, argument and context are the same three values save_shortcut writes with, so this
    // removes what a recording on this row stored. Both must change together.
    data::keymap::remove_bindings(data::keymap::bind_tables(*doc), name.name, name.arg, row.context);
    if (const auto written = data::keymap::write_document(path, *doc); !written.ok()) {
      toast::push(toast::ToastKind::Error, "Couldn't clear shortcut", written.error().fmt());
      return false;
    }
  }
  reload_keymap(editor);
  return true;
}

bool reset_shortcuts(const ShortcutEditor& editor, reactive::Signal<bool> confirming) {
  const std::filesystem::path path = data::keymap::user_keymap_path(editor.config_folder);
  std::error_code ec;
  // Removing a file that isn't there sets no error code, so a reset without a user keymap still
  // counts as a success.
  std::filesystem::remove(path, ec);
  const bool ok = !ec;
  if (ok) {
    reload_keymap(editor);
    toast::push(toast::ToastKind::Success, "Shortcuts reset", "Restored default hotkeys.");
  } else {
    toast::push(toast::ToastKind::Error, "Couldn't reset shortcuts", ec.message());
  }
  // Runs after success and failure alike, so the confirmation doesn't stay open over an error
  // toast. The signal may already be gone, hence the test.
  if (confirming.is_alive()) confirming.set(false);
  return ok;
}

StyleRecord shortcuts_hint_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.padding.top = 4;
  s.padding.bottom = 12;
  s.max_width = Length::px(560);
  s.text_overflow = theme::TextOverflow::Wrap;  // wraps within its cap, and below it on a narrow page
  return s;
}

// Starts from the caption style and adds a surface, border and radius. The hover record sets just
// a background.
StyleRecord small_button_style() {
  StyleRecord s = theme::caption_primary_style();
  s.set_padding(12, 4);
  s.background = theme::color(T::BgSurface);
  s.set_border(1, theme::color(T::BorderSubtle));
  s.radius = 6;
  s.cursor = theme::Cursor::Pointer;
  StyleRecord hover;
  hover.background = theme::color(T::BgHover);
  s.hover = hover;
  return s;
}

StyleRecord shortcuts_header_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.padding.top = 20;
  return s;
}

// Equal gaps on both axes keep the categories evenly spaced whether they are stacked or side by
// side.
StyleRecord shortcut_categories_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.row_gap = 12;
  s.column_gap = 12;
  return s;
}

StyleRecord shortcut_row_style() {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = AlignItems::Center;
  s.column_gap = 8;
  s.set_padding(12, 6);
  s.border_bottom = {1, theme::color(T::BorderSubtle)};
  return s;
}

// The minimum width gives short texts, such as a single key or the dash, the same box, so the
// column stays even; longer sequences can still grow past it.
StyleRecord shortcut_text_style() {
  StyleRecord s = theme::caption_secondary_style();
  s.set_padding(8, 2);
  s.min_width = Length::px(64);
  s.justify_content = theme::JustifyContent::Center;
  return s;
}

StyleRecord reset_confirm_style() {
  StyleRecord s;
  s.align_items = AlignItems::Center;
  s.column_gap = 8;
  return s;
}

}  // namespace vek::app::settings
