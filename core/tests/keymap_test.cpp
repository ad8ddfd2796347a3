/*
 * Checks keymap text from parsing through to the action a key press resolves to. TOML is parsed
 * into a list of bindings, each with a key sequence, a context and an action, and the failure
 * cases pin the error messages word for word. Lookups then run on small hand-written maps to fix
 * the precedence rules, and afterwards on the built-in default and vim layers, alone and merged.
 * The built-in tests depend on exact binding counts, so adding or removing a shipped binding means
 * updating those numbers too.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/keymap/builtin.h"
#include "core/keymap/keymap.h"

namespace vek::core::keymap {
namespace {

using K = KeymapAction::Kind;

// Builds the chord a test expects or presses. Only meta and shift can be given here; a test that
// needs alt or ctrl sets it on the returned chord. Pass letters in lower case, since parsing folds
// "K" to k and leaves shift to the modifiers.
KeyChord ch(char32_t c, bool meta = false, bool shift = false) {
  KeyChord k{Key::character(c)};
  k.meta = meta;
  k.shift = shift;
  return k;
}
// The same for keys that have a name instead of a character, so Meta+Tab is nk(NamedKey::Tab,
// true).
KeyChord nk(NamedKey n, bool meta = false, bool shift = false) {
  KeyChord k{Key::named(n)};
  k.meta = meta;
  k.shift = shift;
  return k;
}

// A parse failure is recorded with its message but does not stop the test: the caller goes on with
// an empty Keymap. Tests that index bindings therefore assert the size first.
Keymap parse(std::string_view text) {
  auto r = parse_toml(text);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().fmt());
  return r.ok() ? *r : Keymap{};
}

// The name must be one that builtin_text knows, because the result is dereferenced without a
// check; "default" and "vim" are the ones used here.
Keymap builtin(std::string_view name) { return parse(*builtin_text(name)); }

// The expected texts also fix the order of the checks. A binding with both a bad key and a bad
// action, such as PgUp with Nope, reports the key. A cycle action named without its direction,
// such as ChartCycleRange, is an unknown action and not a missing argument.
TEST(KeymapParse, ErrorTexts) {
  // `prefix` marks the reader's own syntax messages, whose wording is the TOML library's.
  struct Case {
    const char* text;
    const char* error;
    bool prefix = false;
  };
  const Case cases[] = {
      {"bind = [", "toml parse error: ", true},
      {"[other]\nx = 1\n", "toml parse error: missing field `bind`"},
      {"[[bind]]\nkey = \"k\"\n", "toml parse error: missing field `action`"},
      {"[[bind]]\nkey = 5\naction = \"SyncNow\"\n",
       "toml parse error: invalid type: integer `5`, expected a string"},
      {"[[bind]]\nkeys = [{ mods = [\"meta\"] }]\naction = \"SyncNow\"\n",
       "toml parse error: missing field `key`"},
      {"[[bind]]\nkey = \"k\"\nkey = \"j\"\naction = \"SyncNow\"\n", "toml parse error: ", true},
      {"[[bind]]\naction = \"SyncNow\"\n", "missing field in binding: binding needs `key` or `keys`"},
      {"[[bind]]\nkeys = []\naction = \"SyncNow\"\n",
       "missing field in binding: binding `keys` sequence is empty"},
      {"[[bind]]\nkey = \"PgUp\"\naction = \"SyncNow\"\n", "unrecognized key: PgUp"},
      {"[[bind]]\nkey = \"\"\naction = \"SyncNow\"\n", "unrecognized key: "},
      {"[[bind]]\nkey = \"PgUp\"\naction = \"Nope\"\n", "unrecognized key: PgUp"},
      {"[[bind]]\nkey = \"k\"\naction = \"listrowup\"\n",
       "missing field in binding: unknown action: listrowup"},
      {"[[bind]]\nkey = \"k\"\naction = \"Custom\"\n",
       "missing field in binding: action_arg required for Custom"},
      {"[[bind]]\nkey = \"k\"\naction = \"OpenView\"\n",
       "missing field in binding: action_arg required for OpenView"},
      {"[[bind]]\nkey = \"k\"\naction = \"ChartSetType\"\naction_arg = \"Line\"\n",
       "missing field in binding: unknown chart type id: Line"},
      {"[[bind]]\nkey = \"k\"\naction = \"ChartDrawTool\"\naction_arg = \"pen\"\n",
       "missing field in binding: unknown tool id: pen"},
      {"[[bind]]\nkey = \"k\"\naction = \"ChartCycleRange\"\n",
       "missing field in binding: unknown action: ChartCycleRange"},
      // The first failing binding fails the whole text.
      {"[[bind]]\nkey = \"k\"\naction = \"SyncNow\"\n[[bind]]\nkey = \"j\"\naction = \"X\"\n",
       "missing field in binding: unknown action: X"},
  };
  for (const Case& c : cases) {
    auto r = parse_toml(c.text);
    // Stops the test here if the text parsed after all, since the lines below read the error,
    // which only a failed result holds.
    ASSERT_FALSE(r.ok()) << c.text;
    if (c.prefix) {
      EXPECT_TRUE(r.error().fmt().starts_with(c.error)) << c.text << "\n got: " << r.error().fmt();
      // The error kind is checked only for these entries; the others are told apart by their full
      // text, in which a bad binding and a bad key start differently.
      EXPECT_EQ(r.error().kind, KeymapError::Kind::TomlParse);
    } else {
      EXPECT_EQ(r.error().fmt(), c.error) << c.text;
    }
  }
}

// One text packs several rules into six bindings, and the checks below refer to them by position,
// so a new binding belongs at the end. Bindings keep the order of the text.
TEST(KeymapParse, KeysModsAndContexts) {
  Keymap km = parse(R"(
[[bind]]
key = "K"
mods = ["shift"]
action = "SyncNow"
action_arg = "dropped"
[[bind]]
key = "k"
action = "SyncNow"
[[bind]]
key = "ESCAPE"
mods = ["Ctrl", "hyper"]
context = "holdings"
action = "HoldingsRowUp"
[[bind]]
key = "Esc"
mods = ["cmd", "META", "super"]
context = "InView:holdings"
action = "Custom"
action_arg = ""
[[bind]]
keys = [{ key = "g" }, { key = "o", mods = ["alt"] }]
key = "x"
mods = ["meta"]
context = "global"
action = "ChartSetType"
action_arg = "candlestick"
[[bind]]
key = "é"
context = "InView:"
action = "ChartDrawTool"
action_arg = "parallel_channel"
)");
  ASSERT_EQ(km.bindings.size(), 6u);
  // An upper-case letter does not imply shift: "K" with the shift modifier becomes k plus shift,
  // while "k" alone has no shift. The two must stay different chords, or one binding would shadow
  // the other.
  EXPECT_EQ(km.bindings[0].keys, (std::vector<KeyChord>{ch(U'k', false, true)}));
  // An argument given to an action that takes none is dropped without an error, so this equals a
  // plain SyncNow.
  EXPECT_EQ(km.bindings[0].action, KeymapAction::plain(K::SyncNow));
  EXPECT_EQ(km.bindings[1].keys, (std::vector<KeyChord>{ch(U'k')}));
  EXPECT_NE(km.bindings[0].keys, km.bindings[1].keys);
  // Every spelling of Control or Command is meta; unknown modifiers are ignored.
  EXPECT_EQ(km.bindings[2].keys, (std::vector<KeyChord>{nk(NamedKey::Escape, true)}));
  // "Esc" and "ESCAPE" name the same key, and three modifiers that all mean meta set the one flag,
  // so this chord equals the one written with "Ctrl" and the ignored "hyper".
  EXPECT_EQ(km.bindings[3].keys, km.bindings[2].keys);
  // A bare word that is not a known context is taken as a view name, so "holdings" and
  // "InView:holdings" mean the same.
  EXPECT_EQ(km.bindings[2].context, KeyContext::in_view("holdings"));
  EXPECT_EQ(km.bindings[3].context, KeyContext::in_view("holdings"));
  // HoldingsRowUp is accepted as another name for ListRowUp and is stored as that action.
  EXPECT_EQ(km.bindings[2].action, KeymapAction::plain(K::ListRowUp));
  // An empty argument counts as given. Only leaving action_arg out altogether makes Custom fail.
  EXPECT_EQ(km.bindings[3].action, KeymapAction::with_text(K::Custom, ""));
  // `keys` wins over `key` and its `mods`.
  KeyChord o = ch(U'o');
  o.alt = true;
  EXPECT_EQ(km.bindings[4].keys, (std::vector<KeyChord>{ch(U'g'), o}));
  // Context names are matched by case: lower-case "global" does not make a binding that applies
  // everywhere, but one for a view called "global".
  EXPECT_EQ(km.bindings[4].context, KeyContext::in_view("global"));
  EXPECT_EQ(km.bindings[4].action, KeymapAction::chart_type({ChartType::Kind::Candlestick}));
  EXPECT_EQ(km.bindings[5].keys, (std::vector<KeyChord>{ch(U'é')}));
  EXPECT_EQ(km.bindings[5].context, KeyContext::in_view(""));
  EXPECT_EQ(km.bindings[5].action, KeymapAction::draw_tool(DrawTool::ParallelChannel));

  EXPECT_EQ(parse("bind = []\n").bindings.size(), 0u);
  for (const char* id : {"candle", "candles", "candlestick"})
    EXPECT_EQ(parse_chart_type_id(id), (ChartType{ChartType::Kind::Candlestick}));
  // The modifier "ctrl" sets meta and leaves the separate ctrl flag off.
  EXPECT_FALSE(parse_mods({"ctrl"}).ctrl);
}

TEST(KeymapParse, EveryActionNameRoundTrips) {
  // Each variant, written by its canonical name (with a valid argument where required),
  // parses back to the same action and writes the same name again.
  std::vector<KeymapAction> actions;
  // Walks the kinds by number, so their values must run from 0 to kCount - 1 without gaps. A new
  // kind falls through to the plain branch at the end; if it needs an argument, it has to be added
  // to one of the branches before that.
  for (size_t i = 0; i < KeymapAction::kCount; ++i) {
    auto kind = static_cast<K>(i);
    std::string name(action_kind_name(kind));
    if (name == "ChartCycleRange" || name == "ChartCycleType" || name == "ChartCycleTab") {
      actions.push_back(KeymapAction::cycle(kind, CycleDirection::Forward));
      actions.push_back(KeymapAction::cycle(kind, CycleDirection::Backward));
    } else if (name == "ChartSelectPane" || name == "ChartExtendSelection") {
      for (auto d : {PaneDirection::Up, PaneDirection::Down, PaneDirection::Left, PaneDirection::Right})
        actions.push_back(KeymapAction::pane(kind, d));
    } else if (kind == K::ChartSetType) {
      actions.push_back(KeymapAction::chart_type({ChartType::Kind::HollowCandlestick}));
    } else if (kind == K::ChartDrawTool) {
      actions.push_back(KeymapAction::draw_tool(DrawTool::ParallelChannel));
    } else if (name == "OpenView" || name == "RecallSavedView" || name == "ToggleUiPref" ||
               name == "ResetUiPrefs" || name == "OpenTag" || name == "OpenSettingsCategory" ||
               name == "OpenNote" || name == "Custom") {
      actions.push_back(KeymapAction::with_text(kind, "arg \"quoted\""));
    } else {
      actions.push_back(KeymapAction::plain(kind));
    }
  }
  // Of 82 kinds, five carry a direction and are replaced by their variants: three cycles with two
  // directions give 6, two pane actions with four give 8. That makes 82 - 5 + 6 + 8 = 91 actions.
  EXPECT_EQ(actions.size(), 82u - 5u + 6u + 8u);
  for (const KeymapAction& a : actions) {
    ActionTomlName n = action_toml_name(a);
    std::string text = "[[bind]]\nkey = \"k\"\naction = \"" + n.name + "\"\n";
    // Single quotes make a TOML literal string, so the double quotes inside the test argument need
    // no escaping. An argument containing a single quote would end the string early.
    if (n.arg) text += "action_arg = '" + *n.arg + "'\n";
    Keymap km = parse(text);
    ASSERT_EQ(km.bindings.size(), 1u) << n.name;
    EXPECT_EQ(km.bindings[0].action, a) << n.name;
  }
  EXPECT_EQ(action_toml_name(KeymapAction::cycle(K::ChartCycleRange, CycleDirection::Forward)).name,
            "ChartCycleRangeForward");
  EXPECT_EQ(action_toml_name(KeymapAction::chart_type({ChartType::Kind::LogLine})).arg, "log_line");
  // The written id is the short "channel", although "parallel_channel" is read as the same tool,
  // so text that is parsed and written again may change its spelling.
  EXPECT_EQ(action_toml_name(KeymapAction::draw_tool(DrawTool::ParallelChannel)).arg, "channel");
  EXPECT_EQ(
      action_toml_name(parse("[[bind]]\nkey='k'\naction='HoldingsRowOpenChart'\n").bindings[0].action).name,
      "ListRowOpenChart");
}

TEST(KeymapLookup, ContextsAndSequences) {
  Keymap km = parse(R"(
[[bind]]
keys = [{ key = "g" }, { key = "o" }]
action = "OpenView"
action_arg = "Overview"
[[bind]]
key = "t"
context = "InList"
action = "OpenTagPicker"
[[bind]]
key = "t"
context = "InChart"
action = "ChartCycleTypeForward"
[[bind]]
key = "Escape"
action = "ClosePalette"
[[bind]]
key = "Escape"
context = "InView:allocation"
action = "ClearSessionFilter"
[[bind]]
key = "Tab"
mods = ["meta"]
action = "NavigateBack"
[[bind]]
key = "Tab"
mods = ["meta"]
context = "InChart"
action = "ChartCycleTabForward"
[[bind]]
keys = [{ key = "g" }, { key = "g" }]
context = "InList"
action = "ListRowTop"
)");
  using M = Keymap::SequenceMatch::Kind;
  const KeyContext list = KeyContext::in_list(), chart = KeyContext::in_chart();
  const KeyContext security = KeyContext::in_view("security"), alloc = KeyContext::in_view("allocation");

  // One g completes nothing, but both "g o" in Global and "g g" in InList begin with it, so the
  // answer is to wait for the next key.
  EXPECT_EQ(km.match_sequence({ch(U'g')}, list).kind, M::Pending);
  auto go = km.match_sequence({ch(U'g'), ch(U'o')}, list);
  ASSERT_EQ(go.kind, M::Match);
  EXPECT_EQ(*go.action, KeymapAction::with_text(K::OpenView, "Overview"));
  auto gg = km.match_sequence({ch(U'g'), ch(U'g')}, list);
  ASSERT_EQ(gg.kind, M::Match);
  EXPECT_EQ(gg.action->kind, K::ListRowTop);
  EXPECT_EQ(km.match_sequence({ch(U'g'), ch(U'x')}, list).kind, M::NoMatch);
  EXPECT_EQ(km.match_sequence({}, list).kind, M::NoMatch);
  EXPECT_EQ(Keymap{}.match_sequence({ch(U'g')}, list).kind, M::NoMatch);

  EXPECT_EQ(km.lookup(ch(U't'), chart)->kind, K::ChartCycleType);
  EXPECT_EQ(km.lookup(ch(U't'), security), nullptr);
  // The in-context binding wins even though the Global one comes first.
  EXPECT_EQ(km.lookup_or_global(nk(NamedKey::Escape), alloc)->kind, K::ClearSessionFilter);
  EXPECT_EQ(km.lookup_or_global(nk(NamedKey::Escape), list)->kind, K::ClosePalette);
  // lookup searches only the given context: the Global Escape binding exists, yet only
  // lookup_or_global finds it.
  EXPECT_EQ(km.lookup(nk(NamedKey::Escape), list), nullptr);

  EXPECT_EQ(km.match_sequence({nk(NamedKey::Tab, true)}, chart).action->kind, K::ChartCycleTab);
  EXPECT_EQ(km.match_sequence({nk(NamedKey::Tab, true)}, list).action->kind, K::NavigateBack);

  // A chord with ctrl set never matches what key events produce.
  KeyChord ctrl_t = ch(U't');
  // The binding is built by hand because the modifier "ctrl" in a text gives meta. Pressing Meta+T
  // then misses it, as the two flags are compared separately.
  ctrl_t.ctrl = true;
  Keymap ctrl_km{{KeyBinding{{ctrl_t}, KeyContext::global(), KeymapAction::plain(K::SyncNow)}}};
  EXPECT_EQ(ctrl_km.lookup_or_global(ch(U't', true), list), nullptr);

  // An exact Global match is not postponed by a longer binding it begins.
  Keymap g_km = parse(R"(
[[bind]]
key = "g"
action = "SyncNow"
[[bind]]
keys = [{ key = "g" }, { key = "o" }]
context = "InList"
action = "ListRowTop"
)");
  auto g = g_km.match_sequence({ch(U'g')}, list);
  ASSERT_EQ(g.kind, M::Match);
  EXPECT_EQ(g.action->kind, K::SyncNow);
}

TEST(BuiltinKeymaps, CountsAndMerge) {
  Keymap def = builtin("default");
  Keymap vim = builtin("vim");
  EXPECT_EQ(def.bindings.size(), 89u);
  EXPECT_EQ(vim.bindings.size(), 23u);
  Keymap merged = merge_layers({def, vim});
  // The layers hold 89 + 23 = 112 bindings, so five fall away in the merge: where both bind the
  // same chord in the same context, the later layer replaces the earlier one.
  EXPECT_EQ(merged.bindings.size(), 107u);
  EXPECT_EQ(merge_layers({def}).bindings.size(), 89u);
  EXPECT_EQ(merge_layers({}).bindings.size(), 0u);
  EXPECT_FALSE(builtin_text("user").has_value());
  // Layer names are matched by case.
  EXPECT_FALSE(builtin_text("Default").has_value());
  EXPECT_EQ(initial_bindings().bindings.size(), 35u);
  // The menu key and Shift+F10 open a list row's menu, in the default layer and before it loads.
  KeyChord menu{Key::named(NamedKey::Menu)};
  KeyChord shift_f10{Key::named(NamedKey::F10)};
  shift_f10.shift = true;
  for (const Keymap& km : {def, initial_bindings()}) {
    const auto m = km.match_sequence({menu}, KeyContext::in_list());
    ASSERT_EQ(m.kind, Keymap::SequenceMatch::Kind::Match);
    EXPECT_EQ(m.action->kind, K::ListRowContextMenu);
  }
  const auto f10 = def.match_sequence({shift_f10}, KeyContext::in_list());
  ASSERT_EQ(f10.kind, Keymap::SequenceMatch::Kind::Match);
  EXPECT_EQ(f10.action->kind, K::ListRowContextMenu);
  EXPECT_EQ(*parse_key("menu"), Key::named(NamedKey::Menu));
  // Left and Right walk a grid of cards across, in the default layer and before it loads.
  for (const Keymap& km : {def, initial_bindings()})
    for (const auto& [key, kind] :
         {std::pair{NamedKey::Left, K::ListRowLeft}, std::pair{NamedKey::Right, K::ListRowRight}}) {
      const auto m = km.match_sequence({KeyChord{Key::named(key)}}, KeyContext::in_list());
      ASSERT_EQ(m.kind, Keymap::SequenceMatch::Kind::Match);
      EXPECT_EQ(m.action->kind, kind);
    }
  EXPECT_EQ(def.bindings[0].action.kind, K::TogglePalette);
  EXPECT_EQ(def.bindings[0].keys, (std::vector<KeyChord>{ch(U'k', true)}));
}

TEST(BuiltinKeymaps, Resolution) {
  Keymap def = builtin("default");
  Keymap merged = merge_layers({def, builtin("vim")});
  const KeyContext list = KeyContext::in_list(), chart = KeyContext::in_chart();
  const KeyContext security = KeyContext::in_view("security"), holdings = KeyContext::in_view("holdings");

  EXPECT_EQ(def.lookup_or_global(nk(NamedKey::Tab, true), chart)->kind, K::ChartCycleTab);
  EXPECT_EQ(def.lookup_or_global(nk(NamedKey::Tab, true), list)->kind, K::NavigateBack);
  EXPECT_EQ(def.lookup_or_global(ch(U't'), list)->kind, K::OpenTagPicker);
  EXPECT_EQ(def.lookup_or_global(ch(U't'), security)->kind, K::OpenTagPicker);
  EXPECT_EQ(def.lookup_or_global(ch(U't'), chart)->kind, K::ChartCycleType);
  // Shows that the default layer binds t per context and not globally; otherwise the holdings view
  // would find it through the fallback.
  EXPECT_EQ(def.lookup_or_global(ch(U't'), holdings), nullptr);
  EXPECT_EQ(def.lookup(ch(U'\\', true), list)->kind, K::NotesToggleList);
  EXPECT_EQ(def.lookup_or_global(ch(U'e', true), list)->kind, K::NotesToggleReadingView);
  EXPECT_EQ(def.lookup_or_global(ch(U'e', true), chart)->kind, K::CustomizeOverview);
  EXPECT_EQ(*def.lookup(ch(U'3', true), chart),
            KeymapAction::chart_type({ChartType::Kind::HollowCandlestick}));

  EXPECT_EQ(def.lookup(nk(NamedKey::Escape), list)->kind, K::HoldingsCloseDrawer);
  // The order of the layers decides: vim is merged last, so its Escape in a list replaces the
  // default one.
  EXPECT_EQ(merged.lookup(nk(NamedKey::Escape), list)->kind, K::ListClearFocus);
  EXPECT_EQ(*def.lookup(ch(U'h'), chart), KeymapAction::draw_tool(DrawTool::Horizontal));
  EXPECT_EQ(*merged.lookup(ch(U'h'), chart), KeymapAction::pane(K::ChartSelectPane, PaneDirection::Left));
  EXPECT_EQ(*merged.lookup(ch(U'l'), chart), KeymapAction::pane(K::ChartSelectPane, PaneDirection::Right));
  EXPECT_EQ(merged.match_sequence({ch(U'g'), ch(U'g')}, list).action->kind, K::ListRowTop);
  // Shift is part of the chord, so the colon is found only when the press carries the shift flag
  // as well as the character.
  EXPECT_EQ(merged.lookup(ch(U':', false, true), list)->kind, K::TogglePalette);
  // h and l walk a grid across in a list, as j and k walk it down and up; not without vim.
  EXPECT_EQ(merged.lookup(ch(U'h'), list)->kind, K::ListRowLeft);
  EXPECT_EQ(merged.lookup(ch(U'l'), list)->kind, K::ListRowRight);
  EXPECT_EQ(def.lookup(ch(U'h'), list), nullptr);
  EXPECT_EQ(def.lookup(ch(U'l'), list), nullptr);
  // Ctrl+S saves the Settings page there, and exports the workspace everywhere else.
  EXPECT_EQ(def.lookup(ch(U's', true), KeyContext::in_view("settings"))->kind, K::SettingsSave);
  EXPECT_EQ(def.lookup_or_global(ch(U's', true), holdings)->kind, K::SaveWorkspace);
}

}  // namespace
}  // namespace vek::core::keymap
