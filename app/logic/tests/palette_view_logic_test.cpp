/*
 * Presses keys on the palette, hovers its rows, and checks the texts, marks, keys and styles the
 * rows are drawn with. The interactive tests share one small world of app state, palette session,
 * fake scheduler and manual clock: a test fills the results or runs an entry, sends a key through
 * on_key, then reads the session's signals untracked. The highlight is an ordinal among selectable
 * rows, not a position among drawn ones. Where effects are installed, the scheduler has to be run
 * dry before a signal's value is final. The remaining tests call the text, mark, key and style
 * functions directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/logic/kit/animation/presence.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/palette/effects.h"
#include "app/logic/pages/palette/view.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/state/app_state.h"
#include "app/logic/window/state/tag_mutation.h"
#include "reactive/reactive.h"

namespace vek::app::palette {
namespace {

using keymap::ToolkitKey;

// Sets the key alone, so the press carries whatever modifiers KeyPress has by default.
keymap::KeyPress pv_key(ToolkitKey key) {
  keymap::KeyPress p;
  p.key = key;
  return p;
}

// Fills the three fields the row tests read; flow, shortcut action and group stay at their
// defaults, so a test that needs one sets it afterwards.
PaletteEntry pv_entry(PaletteCommand command, std::string id, std::string title) {
  PaletteEntry e;
  e.command = std::move(command);
  e.id = std::move(id);
  e.title = std::move(title);
  return e;
}

// A nullopt colour makes a tag with no stored colour, the case in which tag_swatch has to derive
// one from the name.
core::Tag pv_tag(std::string id, std::string name, std::optional<core::TagColor> color) {
  core::Tag t;
  t.id = core::TagId(std::move(id));
  t.name = std::move(name);
  t.color = color;
  return t;
}

// The state and session are created inside a child scope, and the destructor disposes that scope
// before the members themselves go. Toasts are drained on entry so that none left by an earlier
// test is counted here.
struct ViewWorld {
  ViewWorld() {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      session = make_palette_session();
    });
    (void)app::testing::drain_toasts();
  }
  ~ViewWorld() { scope.dispose(); }
  // Builds a new runtime on every call around the same session, scheduler and clock, so a change
  // made through one call is seen through the next.
  PaletteRuntime rt() const { return PaletteRuntime{s, session, scheduler, std::nullopt, clock, nullptr}; }
  // `n` items, a header first.
  void items(size_t n) {
    // Replaces the results outright. With n = 3 the rows are a header, e0, e1 and e2, the ordinals
    // are 0 to 2 and selectable is 3; with n = 0 the header stands alone.
    PaletteResults r;
    r.rows.push_back(row::Header{PaletteGroup::App, "App", n});
    for (size_t i = 0; i < n; ++i) {
      row::Item item;
      item.scored.entry.id = "e" + std::to_string(i);
      // The ordinal skips the header: highlight 2 means the row at index 3.
      item.ordinal = i;
      r.rows.push_back(item);
    }
    // Must equal the number of rows that carry an ordinal, since moves wrap and clamp against it.
    r.selectable = n;
    session.results.set(std::make_shared<const PaletteResults>(std::move(r)));
  }
  // Starts from a given highlight, so cases do not depend on where the previous one ended. It also
  // expects the key to be handled, even when the list is empty.
  size_t move(size_t from, ToolkitKey key) {
    session.highlight.set(from);
    EXPECT_TRUE(on_key(rt(), pv_key(key)));
    return session.highlight.get_untracked();
  }

  reactive::Scope scope;
  state::AppState s;
  PaletteSession session;
  // Delayed work waits here until a test calls fire(), so nothing runs on real time.
  std::shared_ptr<app::testing::FakeScheduler> scheduler = std::make_shared<app::testing::FakeScheduler>();
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
};

TEST(PaletteView, MovesWrapClampAndSkipHeaders) {
  ViewWorld w;
  w.items(3);
  // Arrows wrap at both ends: in three items, down from 2 gives 0 and up from 0 gives 2.
  EXPECT_EQ(w.move(2, ToolkitKey::ArrowDown), 0u);
  EXPECT_EQ(w.move(0, ToolkitKey::ArrowUp), 2u);
  // The pin holds the entry's id rather than its ordinal.
  EXPECT_EQ(w.session.pinned.get_untracked(), std::optional<std::string>("e2"));  // the header is skipped
  EXPECT_EQ(w.session.scroll_request.get_untracked(), 2u);
  w.items(20);
  // Page keys clamp where arrows wrap: from 15 of 20 a page down stops at the last ordinal, 19,
  // and from 3 a page up stops at 0.
  EXPECT_EQ(w.move(15, ToolkitKey::PageDown), 19u);
  EXPECT_EQ(w.move(3, ToolkitKey::PageUp), 0u);
  w.items(5);
  EXPECT_EQ(w.move(1, ToolkitKey::End), 4u);
  EXPECT_EQ(w.move(4, ToolkitKey::Home), 0u);
  w.items(0);
  // With nothing selectable the key is still consumed and the highlight stays at 0, with no wrap
  // to a last row that does not exist.
  EXPECT_EQ(w.move(0, ToolkitKey::ArrowDown), 0u);

  // A choice pins nothing; hovering highlights without scrolling.
  PaletteResults choices = finish_entries({row::Choice{"a", StepValue{StepValue::Confirm{}}, 0},
                                           row::Choice{"b", StepValue{StepValue::Confirm{true}}, 0}});
  // Entry moves above have set the pin, so finding it empty after this move shows that landing on
  // a choice clears it.
  w.session.results.set(std::make_shared<const PaletteResults>(choices));
  EXPECT_EQ(w.move(0, ToolkitKey::ArrowDown), 1u);
  EXPECT_FALSE(w.session.pinned.get_untracked());
  w.items(3);
  // A request is planted first: the check below then proves that hovering removes a pending
  // scroll, not merely that it adds none.
  w.session.scroll_request.set(0);
  select_on_hover(w.session, 2);
  EXPECT_EQ(w.session.highlight.get_untracked(), 2u);
  EXPECT_FALSE(w.session.scroll_request.get_untracked());
}

TEST(PaletteView, BackspaceEditsAndEscapeWalksBackThenCloses) {
  ViewWorld w;
  // Starts with no tags, so the flow's tag answer is supplied by hand below instead of being
  // picked from a list.
  w.s.subject.tags.set({});
  w.s.nav.palette_open.set(true);
  PaletteEntry e{command::Cancel{},    "action.tag.set_color", "Set Tag Color\u2026", {}, {}, {}, "", 0,
                 PaletteIcon::Chevron, PaletteGroup::Tags};
  // The flow is looked up by the entry's id; with it set, run_entry opens the first step instead
  // of finishing at once.
  e.flow = catalog::flow_for(e.id);
  run_entry(w.rt(), e);
  // Answering the tag step leads on to the next one, which gives the two steps that Escape then
  // walks back.
  answer_step(w.rt(), StepValue{StepValue::Tag{core::TagId("t1"), "growth"}}, "");
  ASSERT_EQ(w.session.steps.get_untracked().size(), 2u);
  w.s.nav.palette_query.set("re");
  // False hands the key back to the text field. With text in the query, Backspace must not remove
  // a step.
  EXPECT_FALSE(on_key(w.rt(), pv_key(ToolkitKey::Backspace)));  // the field edits
  EXPECT_EQ(w.session.steps.get_untracked().size(), 2u);
  w.s.nav.palette_query.set("");
  // One Escape takes back one step: 2 to 1 here, then 1 to 0, with the palette still open on its
  // top list.
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Escape)));
  EXPECT_EQ(w.session.steps.get_untracked().size(), 1u);
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Escape)));
  EXPECT_TRUE(w.session.steps.get_untracked().empty());
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked());
  // With no steps left, Escape closes at once even though text is typed, and it empties the query
  // too.
  w.s.nav.palette_query.set("x");
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Escape)));
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
  EXPECT_EQ(w.s.nav.palette_query.get_untracked(), "");
  EXPECT_FALSE(on_key(w.rt(), pv_key(ToolkitKey::Tab)));
}

TEST(PaletteView, EnterOnATextStepSubmitsOnlyAcceptedText) {
  ViewWorld w;
  std::vector<state::TagMutation> mutations;
  // Collects what the palette sends, so the test can tell a submitted name from a refused one.
  w.s.shared->callbacks.jobs.tags.tag_mutation =
      std::make_shared<const std::function<void(const state::TagMutation&)>>(
          [&](const state::TagMutation& m) { mutations.push_back(m); });
  w.s.nav.palette_open.set(true);
  PaletteEntry e{command::Cancel{},    "action.tag.create", "Create Tag\u2026", {}, {}, {}, "", 0,
                 PaletteIcon::Chevron, PaletteGroup::Tags};
  e.flow = catalog::flow_for(e.id);
  run_entry(w.rt(), e);
  w.s.nav.palette_query.set("   ");
  // Enter on blanks is consumed but submits nothing: no mutation goes out and the palette stays
  // open for a better answer.
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Enter)));
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked());
  EXPECT_TRUE(mutations.empty());
  // Blanks around real text do not get it refused; one mutation goes out and the palette closes.
  w.s.nav.palette_query.set("  Value ");
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Enter)));
  EXPECT_EQ(mutations.size(), 1u);
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
}

TEST(PaletteView, TextsAndGeometry) {
  // 144 is 18% of 800. The same share of 200 would be 36, but the margin there is 48, so short
  // windows get a floor.
  EXPECT_EQ(panel_top_margin(200), 48);
  EXPECT_DOUBLE_EQ(panel_top_margin(800), 144);
  // Close enough to fully open, the transform is dropped altogether rather than applied as a
  // near-identity one.
  EXPECT_FALSE(panel_transform(0.999));
  ASSERT_TRUE(panel_transform(0));
  EXPECT_DOUBLE_EQ(panel_transform(0)->translate_y, -8);
  EXPECT_DOUBLE_EQ(panel_transform(0)->scale, 0.97);
  const FooterHints top = footer_hints(false);
  EXPECT_EQ(top.keys,
            (std::vector<KeyHint>{{"\u2191\u2193", "navigate"}, {"\u21b5", "use"}, {"esc", "dismiss"}}));
  EXPECT_EQ(top.prefixes.size(), 4u);
  const FooterHints step = footer_hints(true);
  // Inside a step both Backspace and Escape lead back, and the prefix hints go away.
  EXPECT_EQ(step.keys[2], (KeyHint{"\u232b", "back"}));
  EXPECT_EQ(step.keys[3], (KeyHint{"esc", "back"}));
  EXPECT_TRUE(step.prefixes.empty());
  // With no bindings given, the trigger still names a default shortcut.
  EXPECT_EQ(trigger_shortcut({}), "Ctrl+K");
  EXPECT_EQ(more_text(5), "+5 more, keep typing");
  EXPECT_EQ(header_text(row::Header{PaletteGroup::GoTo, "Go to", 1}), "GO TO");
  // Upper-casing can lengthen a text: one sharp s becomes two letters. A context header is left as
  // written, as the next line shows.
  EXPECT_EQ(header_text(row::Header{PaletteGroup::Tags, "Stra\u00dfe", 1}), "STRASSE");
  EXPECT_EQ(header_text(row::Header{PaletteGroup::Context, "#growth", 1}), "#growth");
}

TEST(PaletteView, HoverLeavesTheListWhereItIsWhileKeysScroll) {
  ViewWorld w;
  // Installed inside the world's scope so that the effects end when the world disposes it.
  w.scope.run([&] {
    (void)install_palette_effects(w.rt(), {nullptr, reactive::create_signal(std::vector<SymbolRow>()),
                                           reactive::create_signal(uint8_t{0})});
  });
  w.items(30);
  // Runs pending work until fire() reports none left, so that effects started by the new results
  // have settled.
  while (w.scheduler->fire()) {}
  // Drops any request made while the list settled; one found later can then only come from the
  // hover.
  w.session.scroll_request.set(std::nullopt);
  select_on_hover(w.session, 12);
  // Drained again before checking, because a scroll caused by the hover could arrive through
  // delayed work.
  while (w.scheduler->fire()) {}
  EXPECT_EQ(w.session.highlight.get_untracked(), 12u);
  EXPECT_FALSE(w.session.scroll_request.get_untracked()) << "the pointer's row is not scrolled to";
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::ArrowDown)));
  while (w.scheduler->fire()) {}
  EXPECT_EQ(w.session.scroll_request.get_untracked(), 13u);
}

TEST(PaletteView, RowTextsFollowTheWindow) {
  const PaletteEntry privacy = pv_entry(command::TogglePrivacy{}, "action.toggle_privacy", "Toggle Privacy");
  const PaletteEntry tagger =
      pv_entry(command::OpenTagPicker{}, "action.open_tag_picker", "Tag Selected Security");
  const PaletteEntry holdings =
      pv_entry(command::OpenView{state::View::Holdings}, "view.holdings", "Holdings");
  const state::SecurityTarget aapl{"s1", "AAPL", "Apple"};
  struct Case {
    const PaletteEntry* entry;
    bool hidden;
    std::optional<state::SecurityTarget> selected;
    std::string title;
  };
  // Privacy depends on the hidden flag, the tagger on the selected security, and holdings on
  // neither, though both are given to it.
  for (const Case& c : std::vector<Case>{{&privacy, true, std::nullopt, "Toggle Privacy (currently on)"},
                                         {&privacy, false, std::nullopt, "Toggle Privacy"},
                                         {&tagger, false, aapl, "Tag AAPL\u2026"},
                                         {&tagger, false, std::nullopt, "Tag Selected Security"},
                                         {&holdings, true, aapl, "Holdings"}})
    EXPECT_EQ(entry_title(*c.entry, c.hidden, c.selected), c.title);

  // Commands that open no view give an empty result.
  EXPECT_EQ(opened_view(holdings), state::View::Holdings);
  EXPECT_FALSE(opened_view(privacy));

  EXPECT_EQ(shortcut_hint(privacy, {}), "") << "unbound";
  // A bound entry's hint reads as every shortcut in the window does.
  PaletteEntry bound = privacy;
  const auto action =
      core::keymap::KeymapAction::plain(core::keymap::KeymapAction::Kind::ToggleAmountVisibility);
  // The hint is found by matching the entry's action with a binding's, so both get the same value
  // here.
  bound.shortcut_action = action;
  core::keymap::KeyBinding binding;
  binding.action = action;
  // The chord holds a lower-case letter, but the hint shows it in upper case after its modifiers.
  binding.keys = {core::keymap::KeyChord{core::keymap::Key::character(U'p'), false, false, true, true}};
  EXPECT_EQ(shortcut_hint(bound, std::vector{binding}), "Ctrl+Shift+P");

  // Runs split where the matches begin and end, counted in characters.
  EXPECT_EQ(title_runs("H\u00f6ldings", std::vector<size_t>{1, 2}),
            (std::vector<TitleRun>{{"H", false}, {"\u00f6l", true}, {"dings", false}}));
  // Without matches the whole title is one unmarked run.
  EXPECT_EQ(title_runs("Go", {}), (std::vector<TitleRun>{{"Go", false}}));
}

TEST(PaletteView, MarksAndTheirColours) {
  using T = core::theme::ThemeToken;
  // An empty name has no characters to hash and still gets a token.
  EXPECT_EQ(name_dot_token(""), T::ChartCategoryEquity);
  // h = 'b' = 98, 98 mod 5 = 3.
  EXPECT_EQ(name_dot_token("b"), T::ChartCategoryCash);
  EXPECT_EQ(name_dot_token("growth"), name_dot_token("growth"));

  const core::Tag stored = pv_tag("t1", "growth", core::TagColor(core::TagColor::Code(2)));
  const core::Tag plain = pv_tag("t2", "Income", std::nullopt);
  const std::vector<core::Tag> tags{stored, plain};
  // The order of choice is: the tag's stored colour, then the automatic one for its listed name,
  // then the automatic one for the name passed in, then none.
  EXPECT_EQ(tag_swatch(core::TagId("t1"), "", tags), stored.color);
  // The name comes from the tag list, as the one passed is empty. The list says \"Income\" and the
  // expectation \"income\", so letter case has no effect on the colour.
  EXPECT_EQ(tag_swatch(core::TagId("t2"), "", tags), window::automatic_tag_color("income"));
  EXPECT_EQ(tag_swatch(core::TagId("gone"), "Income", tags), window::automatic_tag_color("Income"));
  EXPECT_FALSE(tag_swatch(core::TagId("gone"), "", tags)) << "the accent";
  EXPECT_EQ(window::automatic_tag_color("").value, core::TagColor::Code(5));

  // Headers: the context keeps its accent, the others the secondary text.
  EXPECT_EQ(header_title_style(PaletteGroup::Context).color, theme::color(T::TextAccent));
  EXPECT_EQ(header_title_style(PaletteGroup::Tags).color, theme::color(T::TextSecondary));
  EXPECT_EQ(section_tone(PaletteGroup::Securities), T::TextPositive);
  EXPECT_EQ(section_tone(PaletteGroup::Favorites), T::TextWarning);

  // A choice's mark by its value.
  EXPECT_EQ(choice_glyph(row::Choice{"Delete", StepValue{StepValue::Confirm{true}}, 0}).tone, 5);
  EXPECT_EQ(choice_glyph(row::Choice{"Keep", StepValue{StepValue::Confirm{false}}, 0}).tone, 1);
  const Glyph colour = choice_glyph(row::Choice{"Red", StepValue{StepValue::Color{core::TagColor()}}, 0});
  EXPECT_EQ(colour.kind, Glyph::Kind::TagDot);
  EXPECT_EQ(
      choice_glyph(row::Choice{"#growth", StepValue{StepValue::Tag{core::TagId("t1"), "growth"}}, 0}).kind,
      Glyph::Kind::TagIcon);
}

TEST(PaletteView, RowKeysKeepARowAcrossListsAndStayUnique) {
  // Builds a tag row whose ordinal and match positions can differ between two lists while its id
  // and title stay the same.
  const auto item = [](std::string id, std::string title, size_t ordinal, std::vector<size_t> positions) {
    row::Item i;
    i.scored.entry = pv_entry(command::OpenTag{core::TagId(id)}, std::move(id), std::move(title));
    i.scored.positions = std::move(positions);
    i.ordinal = ordinal;
    return i;
  };
  const StepValue keep{StepValue::Confirm{false}};
  PaletteResults before;
  before.rows = {row::Header{PaletteGroup::Tags, "Tags", 2}, item("t1", "#growth", 0, {0}),
                 item("t2", "#income", 1, {}), row::More{3}};
  PaletteResults after;
  // The same section after more typing: t2 has moved up, counts differ, two identical answers
  // appear, and t1 returns under a new title.
  after.rows = {row::Header{PaletteGroup::Tags, "Tags", 1},
                item("t2", "#income", 0, {0, 1}),
                row::More{4},
                row::Choice{"Keep", keep, 1},
                row::Choice{"Keep", keep, 2},
                row::Message{"No matches, keep typing."},
                item("t1", "#growth renamed", 3, {})};
  const std::vector<std::string> a = row_keys(before), b = row_keys(after);
  // One key per row; the indexing below relies on it.
  ASSERT_EQ(b.size(), after.rows.size());
  EXPECT_EQ(a[0], b[0]) << "a header keeps its key while its count changes";
  EXPECT_EQ(a[2], b[1]) << "an entry keeps its key at another place";
  EXPECT_EQ(a[3], b[2]) << "the section's more row";
  EXPECT_NE(a[1], b[6]) << "a title changed under the same id";
  EXPECT_EQ(std::set<std::string>(b.begin(), b.end()).size(), b.size()) << "two equal answers";

  // The live part carries what may change under an unchanged key: ordinal, match positions and
  // count. Fields a row kind lacks stay empty or zero.
  EXPECT_EQ(row_live(after.rows[1]), (RowLive{0, {0, 1}, 0}));
  EXPECT_EQ(row_live(after.rows[0]), (RowLive{std::nullopt, {}, 1}));
  EXPECT_EQ(row_live(after.rows[2]).count, 4u);
  EXPECT_EQ(row_live(after.rows[4]).ordinal, 2u);
  // Counts drawn rows up to and including the one with that ordinal: header, t2, more, Keep 1,
  // Keep 2 make 5. An ordinal nobody has gives 0.
  EXPECT_EQ(rows_through(after, 2), 5u);
  EXPECT_EQ(rows_through(after, 9), 0u);
}

TEST(PaletteView, PanelAndRowStyles) {
  using T = core::theme::ThemeToken;
  using animation::presence_style;
  // Presence alone decides whether the backdrop is laid out; progress 1 does not show it when it
  // is not present.
  EXPECT_EQ(presence_style({1, false}).display, theme::Display::None);
  EXPECT_NE(presence_style({0, true}).display, theme::Display::None) << "present while the panel closes";
  EXPECT_EQ(presence_style({1, true}).z_index, 100);
  // Progress scales the theme colour's own alpha, rounded to the nearest whole step.
  EXPECT_EQ(presence_style({0.5, true}).background->a, std::lround(theme::color(T::BgBackdrop).a * 0.5));
  // Half open is half the way on both axes: -8 becomes -4, and 0.97 becomes 0.985.
  const theme::StyleRecord opening = panel_style(200, 0.5);
  EXPECT_EQ(opening.margin.top, 48);
  EXPECT_DOUBLE_EQ(*opening.translate_y, -4);
  EXPECT_DOUBLE_EQ(*opening.scale, 0.985);
  const theme::StyleRecord shown = panel_style(800, 1);
  EXPECT_DOUBLE_EQ(*shown.margin.top, 144);
  EXPECT_FALSE(shown.translate_y || shown.scale);
  EXPECT_EQ(row_style(true).border_left.color, theme::color(T::TextAccent));
  EXPECT_EQ(row_style(true).background, theme::color(T::BgSelected));
  // An unselected row still has a border colour, with zero alpha, so selecting it changes a colour
  // and does not add one.
  EXPECT_EQ(row_style(false).border_left.color->a, 0);
  EXPECT_EQ(row_style(false).hover->background, theme::color(T::BgHover));
}

}  // namespace
}  // namespace vek::app::palette
