#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logic/tests/toast_fixture.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/views/palette/view.h"
#include "reactive/reactive.h"

namespace vek::app::palette {
namespace {

using keymap::ToolkitKey;

keymap::KeyPress pv_key(ToolkitKey key) {
  keymap::KeyPress p;
  p.key = key;
  return p;
}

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
  PaletteRuntime rt() const { return PaletteRuntime{s, session, scheduler, std::nullopt, clock, nullptr}; }
  // `n` items, a header first.
  void items(size_t n) {
    PaletteResults r;
    r.rows.push_back(row::Header{PaletteGroup::App, "App", n});
    for (size_t i = 0; i < n; ++i) {
      row::Item item;
      item.scored.entry.id = "e" + std::to_string(i);
      item.ordinal = i;
      r.rows.push_back(item);
    }
    r.selectable = n;
    session.results.set(std::make_shared<const PaletteResults>(std::move(r)));
  }
  size_t move(size_t from, ToolkitKey key) {
    session.highlight.set(from);
    EXPECT_TRUE(on_key(rt(), pv_key(key)));
    return session.highlight.get_untracked();
  }

  reactive::Scope scope;
  state::AppState s;
  PaletteSession session;
  std::shared_ptr<app::testing::FakeScheduler> scheduler = std::make_shared<app::testing::FakeScheduler>();
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
};

TEST(PaletteView, MovesWrapClampAndSkipHeaders) {
  ViewWorld w;
  w.items(3);
  EXPECT_EQ(w.move(2, ToolkitKey::ArrowDown), 0u);
  EXPECT_EQ(w.move(0, ToolkitKey::ArrowUp), 2u);
  EXPECT_EQ(w.session.pinned.get_untracked(), std::optional<std::string>("e2"));  // the header is skipped
  EXPECT_EQ(w.session.scroll_request.get_untracked(), 2u);
  w.items(20);
  EXPECT_EQ(w.move(15, ToolkitKey::PageDown), 19u);
  EXPECT_EQ(w.move(3, ToolkitKey::PageUp), 0u);
  w.items(5);
  EXPECT_EQ(w.move(1, ToolkitKey::End), 4u);
  EXPECT_EQ(w.move(4, ToolkitKey::Home), 0u);
  w.items(0);
  EXPECT_EQ(w.move(0, ToolkitKey::ArrowDown), 0u);

  // A choice pins nothing; hovering highlights without scrolling.
  PaletteResults choices = finish_entries({row::Choice{"a", StepValue{StepValue::Confirm{}}, 0},
                                           row::Choice{"b", StepValue{StepValue::Confirm{true}}, 0}});
  w.session.results.set(std::make_shared<const PaletteResults>(choices));
  EXPECT_EQ(w.move(0, ToolkitKey::ArrowDown), 1u);
  EXPECT_FALSE(w.session.pinned.get_untracked());
  w.items(3);
  w.session.scroll_request.set(0);
  select_on_hover(w.session, 2);
  EXPECT_EQ(w.session.highlight.get_untracked(), 2u);
  EXPECT_FALSE(w.session.scroll_request.get_untracked());
}

TEST(PaletteView, BackspaceEditsAndEscapeWalksBackThenCloses) {
  ViewWorld w;
  w.s.subject.tags.set({});
  w.s.nav.palette_open.set(true);
  PaletteEntry e{command::Cancel{},    "action.tag.set_color", "Set Tag Color\u2026", {}, {}, {}, "", 0,
                 PaletteIcon::Chevron, PaletteGroup::Tags};
  e.flow = catalog::flow_for(e.id);
  run_entry(w.rt(), e);
  answer_step(w.rt(), StepValue{StepValue::Tag{core::TagId("t1"), "growth"}}, "");
  ASSERT_EQ(w.session.steps.get_untracked().size(), 2u);
  w.s.nav.palette_query.set("re");
  EXPECT_FALSE(on_key(w.rt(), pv_key(ToolkitKey::Backspace)));  // the field edits
  EXPECT_EQ(w.session.steps.get_untracked().size(), 2u);
  w.s.nav.palette_query.set("");
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Escape)));
  EXPECT_EQ(w.session.steps.get_untracked().size(), 1u);
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Escape)));
  EXPECT_TRUE(w.session.steps.get_untracked().empty());
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked());
  w.s.nav.palette_query.set("x");
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Escape)));
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
  EXPECT_EQ(w.s.nav.palette_query.get_untracked(), "");
  EXPECT_FALSE(on_key(w.rt(), pv_key(ToolkitKey::Tab)));
}

TEST(PaletteView, EnterOnATextStepSubmitsOnlyAcceptedText) {
  ViewWorld w;
  std::vector<state::TagMutation> mutations;
  w.s.shared->callbacks.jobs.tag_mutation =
      std::make_shared<const std::function<void(const state::TagMutation&)>>(
          [&](const state::TagMutation& m) { mutations.push_back(m); });
  w.s.nav.palette_open.set(true);
  PaletteEntry e{command::Cancel{},    "action.tag.create", "Create Tag\u2026", {}, {}, {}, "", 0,
                 PaletteIcon::Chevron, PaletteGroup::Tags};
  e.flow = catalog::flow_for(e.id);
  run_entry(w.rt(), e);
  w.s.nav.palette_query.set("   ");
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Enter)));
  EXPECT_TRUE(w.s.nav.palette_open.get_untracked());
  EXPECT_TRUE(mutations.empty());
  w.s.nav.palette_query.set("  Value ");
  EXPECT_TRUE(on_key(w.rt(), pv_key(ToolkitKey::Enter)));
  EXPECT_EQ(mutations.size(), 1u);
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
}

TEST(PaletteView, TextsAndGeometry) {
  EXPECT_EQ(panel_top_margin(200), 48);
  EXPECT_DOUBLE_EQ(panel_top_margin(800), 144);
  EXPECT_FALSE(panel_transform(0.999));
  ASSERT_TRUE(panel_transform(0));
  EXPECT_DOUBLE_EQ(panel_transform(0)->translate_y, -8);
  EXPECT_DOUBLE_EQ(panel_transform(0)->scale, 0.97);
  const FooterHints top = footer_hints(false);
  EXPECT_EQ(top.keys,
            (std::vector<KeyHint>{{"\u2191\u2193", "navigate"}, {"\u21b5", "use"}, {"esc", "dismiss"}}));
  EXPECT_EQ(top.prefixes.size(), 4u);
  const FooterHints step = footer_hints(true);
  EXPECT_EQ(step.keys[2], (KeyHint{"\u232b", "back"}));
  EXPECT_EQ(step.keys[3], (KeyHint{"esc", "back"}));
  EXPECT_TRUE(step.prefixes.empty());
  EXPECT_EQ(trigger_shortcut({}), "Ctrl+K");
  EXPECT_EQ(more_text(5), "+5 more, keep typing");
  EXPECT_EQ(header_text(row::Header{PaletteGroup::GoTo, "Go to", 1}), "GO TO");
  EXPECT_EQ(header_text(row::Header{PaletteGroup::Tags, "Stra\u00dfe", 1}), "STRASSE");
  EXPECT_EQ(header_text(row::Header{PaletteGroup::Context, "#growth", 1}), "#growth");
}

}  // namespace
}  // namespace vek::app::palette
