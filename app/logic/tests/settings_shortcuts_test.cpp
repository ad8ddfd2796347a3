// The Keyboard section's custom shortcuts: the fixed rows, the conflict check the hotkey
// dialog asks at commit, and Record, Clear and Reset over a temporary configuration folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/settings/shortcut_editor.h"
#include "app/logic/support/panic_hook.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/frame/hotkey_dialog.h"
#include "app/logic/window/keymap/action_titles.h"
#include "core/keymap/builtin.h"
#include "core/keymap/keymap.h"
#include "data/keymap/keymap_store.h"

namespace vek::app::settings {
namespace {
namespace shortcut_editor_test {

using core::keymap::Key;
using core::keymap::KeyBinding;
using core::keymap::KeyChord;
using core::keymap::KeyContext;
using core::keymap::Keymap;
using core::keymap::KeymapAction;
using Kind = KeymapAction::Kind;

// Builds a chord for one character, with no modifiers unless asked. The expected texts below show
// `meta` as Ctrl, so key(U'y', true, true) reads as "Ctrl+Shift+Y".
KeyChord key(char32_t c, bool meta = false, bool shift = false) {
  KeyChord k;
  k.key = Key::character(c);
  k.meta = meta;
  k.shift = shift;
  return k;
}

// A file that cannot be opened yields an empty string and no failure. Tests that need a file to be
// absent therefore ask the file system instead.
std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes the parent folders first, since an ofstream creates none. The stream is a temporary that
// closes at the end of its statement, so the text is on disk before the next call reads it.
void write_file(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// Returns a copy of the first row of this kind, whatever its argument. That is enough for kinds
// listed once; the rows that open a page share a kind and are told apart by open_view_row. A
// missing row fails the test and returns an empty one, so the test carries on.
ShortcutRow row_of(Kind kind) {
  for (const auto& c : shortcut_categories())
    for (const auto& r : c.rows)
      if (r.action.kind == kind) return r;
  ADD_FAILURE() << "no row for " << core::keymap::action_kind_name(kind);
  return {};
}

// Looks only in the first category, Navigation, and compares the action's text argument with the
// page name. text() is tested before it is dereferenced, because an action need not carry an
// argument.
ShortcutRow open_view_row(const std::string& page) {
  for (const auto& r : shortcut_categories().front().rows)
    if (r.action.text() && *r.action.text() == page) return r;
  ADD_FAILURE() << "no row for " << page;
  return {};
}

}  // namespace shortcut_editor_test
using namespace shortcut_editor_test;

// Sets up an editor over a temporary configuration folder, together with the signals the hotkey
// dialog uses. Tests call the same record, save, clear and reset functions as the page, then look
// at three results: the user keymap file, the keymap held in the signal, and the toasts raised.
class ShortcutEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    panic_hook::set_main_thread();
    testing::global_toasts();
    // Toasts left by an earlier test would spoil the exact counts below, so the queue is emptied
    // before each test.
    testing::drain_toasts();
    scope = reactive::Scope::root().child();
    scope.run([&] {
      // Starts as a null pointer. reload_keymap at the end of SetUp fills it, and it has to run
      // before shown(), which dereferences the pointer.
      editor.keymap = reactive::create_signal(std::shared_ptr<const Keymap>());
      editor.layers = reactive::create_signal(std::vector<std::string>{});
      // The dialog's state shares the editor's keymap signal instead of having its own, so both
      // see a rebuilt keymap at once.
      editor.keys.keymap = editor.keymap;
      editor.keys.hotkey_dialog_open = reactive::create_signal(false);
      editor.keys.hotkey_request = reactive::create_signal(std::optional<state::HotkeyRequest>());
      editor.keys.hotkey_capture = reactive::create_signal(state::HotkeyCapture{});
      confirming = reactive::create_signal(false);
    });
    // Has to be set before the reload, which looks in this folder for the user's keymap.
    editor.config_folder = dir.path();
    reload_keymap(editor);
  }
  void TearDown() override { scope.dispose(); }

  std::filesystem::path user_file() const { return data::keymap::user_keymap_path(dir.path()); }
  std::string shown(const ShortcutRow& r) const {
    return row_shortcut_text(r, *editor.keymap.get_untracked());
  }
  // The hotkey dialog's commit with the chords captured.
  void commit(std::vector<KeyChord> chords) {
    // Puts the chords in place as if they had just been pressed, then runs the dialog's own
    // commit. A request opened through record_shortcut has to come first, since it decides where
    // the chords go.
    editor.keys.hotkey_capture.set(state::HotkeyCapture{std::move(chords), {}, false});
    shell::commit(editor.keys);
  }

  // Declared first and so destroyed last: the folder object outlives the editor that points into
  // it.
  testing::TempDir dir;
  reactive::Scope scope;
  ShortcutEditor editor;
  reactive::Signal<bool> confirming;
};

// Pins the table's size and order, so adding, moving or removing a row means changing the counts
// here. Collecting the keys in a set exposes duplicates: two rows with the same context, action
// and argument would leave fewer than 105 keys.
TEST(ShortcutCategories, ElevenCategoriesHoldTheHundredAndFiveRowsOnceEach) {
  const auto& categories = shortcut_categories();
  std::vector<std::pair<std::string, size_t>> sizes;
  std::set<std::string> keys;
  size_t rows = 0;
  for (const auto& c : categories) {
    sizes.emplace_back(std::string(c.name), c.rows.size());
    for (const auto& r : c.rows) {
      keys.insert(row_key(r));
      EXPECT_FALSE(row_title(r).empty()) << row_key(r);
    }
    rows += c.rows.size();
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<std::string, size_t>>{{"Navigation", 12},
                                                                {"Command Palette", 5},
                                                                {"Workspaces", 3},
                                                                {"Data & Sync", 5},
                                                                {"Panels", 5},
                                                                {"Lists", 17},
                                                                {"Charts", 36},
                                                                {"Chart Drawing", 14},
                                                                {"Allocation", 2},
                                                                {"Settings", 1},
                                                                {"Notes", 5}}));
  EXPECT_EQ(rows, 105u);
  EXPECT_EQ(keys.size(), 105u) << "each row is its own (context, action, argument)";
  // The last category is Notes, whose rows act in lists.
  for (const auto& r : categories.back().rows) EXPECT_EQ(r.context, KeyContext::in_list());
  EXPECT_EQ(row_of(Kind::ImportCommit).context, KeyContext::in_view("import_review"));
  EXPECT_EQ(row_of(Kind::SettingsSave).context, KeyContext::in_view("settings"));
  EXPECT_EQ(row_shortcut_text(row_of(Kind::SyncNow), Keymap{}), "\u2014") << "unbound";
}

// A shortcut the page lists is one that acts where its row says, in the built-in keymaps
// (the import review's Commit and Cancel were listed but unbound there).
TEST(ShortcutCategories, EveryListedShortcutActsInItsRowsContext) {
  const Keymap def = *core::keymap::parse_toml(*core::keymap::builtin_text("default"));
  // The vim keymap is a layer over the default one, so it is tested merged, not alone.
  const Keymap vim =
      core::keymap::merge_layers({def, *core::keymap::parse_toml(*core::keymap::builtin_text("vim"))});
  for (const Keymap* keymap : {&def, &vim}) {
    for (const auto& c : shortcut_categories()) {
      for (const auto& r : c.rows) {
        const std::string text = row_shortcut_text(r, *keymap);
        // A dash means the row has no binding in this keymap, so there is nothing to look up.
        if (text == "\u2014") continue;
        // The text on the row is compared with a lookup made from the row's own context. A
        // shortcut that is listed but works only somewhere else would give a different answer
        // here.
        EXPECT_EQ(keymap::shortcut_for_action_in(r.action, keymap->bindings, r.context), text)
            << row_key(r) << (keymap == &vim ? " (vim)" : "");
      }
    }
  }
  EXPECT_EQ(row_shortcut_text(row_of(Kind::ImportCommit), def), "Ctrl+Enter");
  EXPECT_EQ(row_shortcut_text(row_of(Kind::ImportCancel), def), "Esc");
}

// A clash needs overlapping contexts and a sequence that equals the other or begins it, in either
// direction. Global overlaps lists and charts, while two different views do not overlap.
TEST_F(ShortcutEditorTest, TheCheckRefusesAClashInAnOverlappingContextAndNamesTheFirstOwner) {
  const KeyChord g = key(U'g'), h = key(U'h'), j = key(U'j'), x = key(U'x');
  const auto bind = [](std::vector<KeyChord> keys, KeyContext ctx, KeymapAction a) {
    return KeyBinding{std::move(keys), std::move(ctx), std::move(a)};
  };
  Keymap km;
  // The order matters: X alone comes before X, J. Recording X clashes with both, and the first in
  // the list is the one to be named.
  km.bindings = {
      bind({x}, KeyContext::global(), KeymapAction::plain(Kind::SyncNow)),
      bind({x, j}, KeyContext::global(), KeymapAction::plain(Kind::ImportCsv)),
      bind({key(U'q')}, KeyContext::in_chart(), KeymapAction::plain(Kind::ChartAddSymbol)),
      bind({key(U'b')}, KeyContext::in_view("allocation"), KeymapAction::plain(Kind::ClearSessionFilter)),
      bind({g, h}, KeyContext::global(), KeymapAction::with_text(Kind::OpenView, "Holdings")),
      bind({key(U'y', true)}, KeyContext::in_list(), KeymapAction::plain(Kind::ListRowDown)),
  };
  // The keymap is set in the signal directly, without a file, so the check sees these six bindings
  // and no built-in ones.
  editor.keymap.set(std::make_shared<const Keymap>(km));
  const std::string sync = palette::action_title(KeymapAction::plain(Kind::SyncNow));
  const std::string holdings = palette::action_title(KeymapAction::with_text(Kind::OpenView, "Holdings"));
  const std::string filter = palette::action_title(KeymapAction::plain(Kind::ClearSessionFilter));
  const ShortcutRow other_view{KeyContext::in_view("import_review"), KeymapAction::plain(Kind::ImportCommit)};
  const ShortcutRow same_view{KeyContext::in_view("allocation"),
                              KeymapAction::plain(Kind::AllocationBreadcrumbBack)};
  struct Case {
    const char* what;
    ShortcutRow row;
    std::vector<KeyChord> keys;
    std::optional<std::string> owner;
  };
  // With G, H bound to Holdings, recording G alone is refused because it begins that sequence, and
  // G, H, J is refused because that sequence begins it. A row may be given the shortcut its own
  // action already has. X with Shift is a different chord from X, and an empty sequence clashes
  // with nothing.
  const std::vector<Case> cases = {
      {"a global binding refuses a list row", row_of(Kind::ListRowUp), {x}, sync},
      {"and a chart row", row_of(Kind::ChartCycleNormalize), {x}, sync},
      {"a chart-only binding is free for a list row", row_of(Kind::ListRowUp), {key(U'q')}, std::nullopt},
      {"another view's binding is free", other_view, {key(U'b')}, std::nullopt},
      {"the same view's binding refuses", same_view, {key(U'b')}, filter},
      {"G against G, H", row_of(Kind::AddAccount), {g}, holdings},
      {"G, H, J against G, H", row_of(Kind::AddAccount), {g, h, j}, holdings},
      {"the row's own action", row_of(Kind::ListRowDown), {key(U'y', true)}, std::nullopt},
      {"two clashes name the first", row_of(Kind::AddAccount), {x}, sync},
      {"a Shift difference is no clash", row_of(Kind::AddAccount), {key(U'x', false, true)}, std::nullopt},
      {"an empty sequence", row_of(Kind::AddAccount), {}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(shortcut_conflict_check(editor.keymap, c.row, c.keys), c.owner) << c.what;
}

// Runs the same commit twice, first against a keymap in which the chord is taken and then against
// one in which it is free. Only the second may close the dialog and write the file.
TEST_F(ShortcutEditorTest, RecordOpensTheDialogAndACommitSavesAFreeSequenceButKeepsItOpenOnAClash) {
  const ShortcutRow sync = row_of(Kind::SyncNow);
  record_shortcut(editor, sync);
  ASSERT_TRUE(editor.keys.hotkey_dialog_open.get_untracked());
  // Asserted, not merely expected, because the next line dereferences the request.
  ASSERT_TRUE(editor.keys.hotkey_request.get_untracked());
  EXPECT_EQ(editor.keys.hotkey_request.get_untracked()->label, row_title(sync));

  // A keymap stored while the dialog is open is the one the commit judges by.
  Keymap taken = *editor.keymap.get_untracked();
  // The clashing binding exists only in the signal and was not written to any file. That is what
  // allows the reload further down to remove it.
  taken.bindings.push_back(
      KeyBinding{{key(U'y', true, true)}, KeyContext::global(), KeymapAction::plain(Kind::ImportCsv)});
  editor.keymap.set(std::make_shared<const Keymap>(taken));
  commit({key(U'y', true, true)});
  // The refusal is worked out from the open request and the captured chords, and the message names
  // both the chord and its present owner.
  EXPECT_EQ(
      shell::hotkey_conflict(editor.keys.hotkey_request.get_untracked(),
                             editor.keys.hotkey_capture.get_untracked()),
      "Ctrl+Shift+Y is assigned to " + palette::action_title(KeymapAction::plain(Kind::ImportCsv)) + ".");
  EXPECT_TRUE(testing::drain_toasts().empty()) << "the dialog says it, not a toast under its backdrop";
  EXPECT_TRUE(editor.keys.hotkey_dialog_open.get_untracked()) << "the recording stays open";
  EXPECT_FALSE(std::filesystem::exists(user_file()));

  // Rebuilds the keymap from the built-in layers and the files, which drops the injected binding.
  // Ctrl+Shift+Y is now free, and the same commit goes through.
  reload_keymap(editor);
  commit({key(U'y', true, true)});
  EXPECT_TRUE(testing::drain_toasts().empty());
  EXPECT_FALSE(editor.keys.hotkey_dialog_open.get_untracked());
  EXPECT_EQ(shown(sync), "Ctrl+Shift+Y");
  EXPECT_NE(file_text(user_file()).find("SyncNow"), std::string::npos);
}

TEST_F(ShortcutEditorTest, RecordingTwiceLeavesOneBindingAndTheOthersStay) {
  // Written after SetUp loaded the keymap and not reloaded here, so the editor learns of this
  // binding only through the saves below.
  write_file(user_file(), "# mine\n[[bind]]\nkey = \"n\"\ncontext = \"InList\"\naction = \"NotesSaveNow\"\n");
  const ShortcutRow sync = row_of(Kind::SyncNow);
  ASSERT_TRUE(save_shortcut(editor, sync, {key(U'y', true, true)}));
  // The second save has to replace the binding made by the first. Otherwise the file would hold
  // "SyncNow" twice and both chords would stay active.
  ASSERT_TRUE(save_shortcut(editor, sync, {key(U'u', true, true)}));
  const std::string text = file_text(user_file());
  size_t count = 0;
  for (size_t at = text.find("\"SyncNow\""); at != std::string::npos; at = text.find("\"SyncNow\"", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << text;
  // rfind with position 0 can match only at the very start, so this tests that the file still
  // begins with the user's comment and binding.
  EXPECT_EQ(text.rfind("# mine\n[[bind]]\nkey = \"n\"", 0), 0u) << "the user's own lines stay as written";
  EXPECT_EQ(shown(sync), "Ctrl+Shift+U");
  // The user's own binding reached the keymap, so the rebuild after a save takes in the whole file
  // and not just the new entry.
  EXPECT_EQ(shown(row_of(Kind::NotesSaveNow)), "N");
}

// Clearing an action that the user file does not bind still counts as success. It is tried first
// without a file and then with one that binds other actions.
TEST_F(ShortcutEditorTest, ClearRemovesOnlyTheRowsBindingsAndAMissingFileWritesNothing) {
  EXPECT_TRUE(clear_shortcut(editor, row_of(Kind::SyncNow)));
  EXPECT_FALSE(std::filesystem::exists(user_file().parent_path())) << "nothing written, no folder made";

  // Both bindings use the same action and differ only in the argument, so clearing by action name
  // alone would remove the wrong one too.
  const std::string mine =
      "[[bind]]\nkey = \"1\"\nmods = [\"ctrl\"]\naction = \"OpenView\"\naction_arg = \"Holdings\"\n\n"
      "# keep\n[[bind]]\nkey = \"2\"\nmods = [\"ctrl\"]\naction = \"OpenView\"\naction_arg = \"Notes\"\n";
  write_file(user_file(), mine);
  reload_keymap(editor);
  EXPECT_TRUE(clear_shortcut(editor, row_of(Kind::SyncNow)));
  EXPECT_EQ(file_text(user_file()), mine) << "clearing an unbound action rewrites nothing else";

  // Holding the old pointer keeps that keymap alive, so a new one cannot be given its address and
  // the comparison below is reliable.
  const auto before = editor.keymap.get_untracked();
  EXPECT_TRUE(clear_shortcut(editor, open_view_row("Holdings")));
  const std::string after = file_text(user_file());
  // An unreadable file would pass this check as well, as its text would be empty. The search for
  // "Notes" that follows rules that out.
  EXPECT_EQ(after.find("Holdings"), std::string::npos) << after;
  EXPECT_NE(after.find("action_arg = \"Notes\""), std::string::npos) << "another argument stays";
  EXPECT_NE(editor.keymap.get_untracked(), before) << "rebuilt";
  EXPECT_EQ(shown(open_view_row("Notes")), "Ctrl+2");
}

// There are two degrees of protection. The palette's row refuses both Record and Clear, while the
// row that opens Settings refuses only Clear and can still be given another shortcut.
TEST_F(ShortcutEditorTest, TheReservedRowsRefuseAndTheSettingsRowStillRecords) {
  record_shortcut(editor, row_of(Kind::TogglePalette));
  EXPECT_FALSE(editor.keys.hotkey_dialog_open.get_untracked());
  EXPECT_FALSE(clear_shortcut(editor, row_of(Kind::TogglePalette)));
  EXPECT_FALSE(clear_shortcut(editor, open_view_row("Settings")));
  const auto toasts = testing::drain_toasts();
  // The three refusals raise one toast each, in the order of the calls. The count is asserted
  // because the lines below index into the list.
  ASSERT_EQ(toasts.size(), 3u);
  EXPECT_EQ(toasts[0].title, "Fixed shortcut");
  EXPECT_EQ(toasts[0].body, "The command palette always opens with Ctrl+K.");
  EXPECT_EQ(toasts[1].title, "Reserved shortcut");
  EXPECT_EQ(toasts[2].body, "This one can't be cleared, only rebound. Use Record.");
  EXPECT_FALSE(std::filesystem::exists(user_file()));

  record_shortcut(editor, open_view_row("Settings"));
  EXPECT_TRUE(editor.keys.hotkey_dialog_open.get_untracked());
}

// Resets twice, first with no user file and then with one. Both report success and both lower the
// confirmation flag.
TEST_F(ShortcutEditorTest, ResetDeletesTheUserKeymapAndAMissingOneCountsAsDeleted) {
  confirming.set(true);
  EXPECT_TRUE(reset_shortcuts(editor, confirming));
  EXPECT_FALSE(confirming.get_untracked());
  auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Shortcuts reset");
  EXPECT_EQ(toasts[0].body, "Restored default hotkeys.");

  const ShortcutRow sync = row_of(Kind::SyncNow);
  // The text before the save is kept and compared after the reset, so the test does not depend on
  // what the built-in keymap binds here.
  const std::string plain = shown(sync);
  ASSERT_TRUE(save_shortcut(editor, sync, {key(U'y', true, true)}));
  // Without this check, a save that changed nothing would let the comparison after the reset pass
  // for no reason.
  ASSERT_EQ(shown(sync), "Ctrl+Shift+Y");
  confirming.set(true);
  EXPECT_TRUE(reset_shortcuts(editor, confirming));
  EXPECT_FALSE(std::filesystem::exists(user_file()));
  // The keymap in memory is rebuilt as well as the file deleted, so the recorded chord stops
  // showing without a separate reload.
  EXPECT_EQ(shown(sync), plain);
  EXPECT_FALSE(confirming.get_untracked());
}

TEST_F(ShortcutEditorTest, AnUnwritableKeymapFolderRefusesTheSaveAndKeepsTheKeymap) {
  // A file where the keymaps folder belongs: no user keymap can be made there, whoever runs.
  write_file(dir / "placeholder", "");
  // The write before this made sure the configuration folder exists. A plain file now has the name
  // the folder needs, so creating the folder has to fail.
  std::ofstream(dir / "keymaps") << "not a folder";
  const auto before = editor.keymap.get_untracked();
  record_shortcut(editor, row_of(Kind::SyncNow));
  // The chord is free, so the commit gets past the conflict check and fails only when the file is
  // written. Unlike a clash, this closes the dialog and reports through a toast.
  commit({key(U'y', true, true)});
  const auto toasts = testing::drain_toasts();
  ASSERT_EQ(toasts.size(), 1u);
  EXPECT_EQ(toasts[0].title, "Couldn't save shortcut");
  EXPECT_EQ(toasts[0].kind, toast::ToastKind::Error);
  // The same pointer as before means that no new keymap was put in place, so the shortcuts in use
  // still match what is on disk.
  EXPECT_EQ(editor.keymap.get_untracked(), before);
  EXPECT_FALSE(editor.keys.hotkey_dialog_open.get_untracked()) << "the recording ends whatever the save did";
}

}  // namespace
}  // namespace vek::app::settings
