/*
 * These tests drive the tag picker, the pinned tags of the sidebar and the delete dialog without a
 * window. State sits in reactive signals owned by a child scope, the tests call the plain
 * functions behind the interface, and a recording callback collects the mutations those functions
 * send. The recorders do not carry a mutation out, except that KeysWorld lists a created tag. The
 * sidebar tests also put navigation through a fake scheduler, so a click takes effect when the
 * test fires it. Scopes are disposed at the end of the test or by the fixture's destructor.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/logic/pages/tags/delete_tag_dialog.h"
#include "app/logic/pages/tags/sidebar_tags.h"
#include "app/logic/pages/tags/tag_picker.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/state/app_state.h"
#include "reactive/reactive.h"

namespace vek::app::tags {
namespace {

namespace edit = state::tag_edit;

// The colour is left at its default, which the colour checks further down count on when they
// expect the automatic one.
core::Tag tag(const std::string& id, const std::string& name, bool pinned = false,
              std::optional<uint32_t> order = std::nullopt) {
  core::Tag t;
  t.id = core::TagId(id);
  t.name = name;
  t.pinned = pinned;
  t.sort_order = order;
  return t;
}

// Builds a map with a single security in it; a lookup of another id finds nothing.
state::SymbolTagMap memberships(const std::string& security, const std::vector<std::string>& tags) {
  auto map = std::make_shared<
      std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>>>();
  auto ids = std::make_shared<std::vector<core::TagId>>();
  for (const std::string& t : tags) ids->push_back(core::TagId(t));
  (*map)[core::SecurityId(security)] = ids;
  return map;
}

const state::SecurityTarget kAapl{"AAPL", "AAPL", "Apple"};

// Flattens rows to strings so that a whole list compares at once: a create row gets a leading "+",
// an existing tag the security carries a trailing "●". Value to be created becomes "+Value", a
// carried Growth becomes "Growth●".
std::vector<std::string> row_names(const std::vector<TagPickerRow>& rows) {
  std::vector<std::string> out;
  for (const TagPickerRow& r : rows) {
    if (const auto* c = std::get_if<CreateTagRow>(&r))
      out.push_back("+" + c->name);
    else
      out.push_back(std::get<ExistingTagRow>(r).name + (std::get<ExistingTagRow>(r).is_member ? "●" : ""));
  }
  return out;
}

TEST(TagPickerList, RowsAndEmptyStates) {
  struct Case {
    const char* what;
    std::vector<core::Tag> tags;
    std::string query;
    bool target;
    std::vector<std::string> rows;
    std::optional<TagPickerEmpty> empty;
  };
  // Memberships are the same for all cases, AAPL carrying the id "g", so the mark shows on the tag
  // with that id alone. The two Growth cases go together: a lower-case query finds a capitalised
  // name, a query with a capital does not find the lower-case one, yet the name still counts as
  // taken and no create row appears.
  const std::vector<Case> cases{
      {"b, A, c: alphabetical, no create row",
       {tag("1", "b"), tag("2", "A"), tag("3", "c")},
       "",
       true,
       {"A", "b", "c"},
       std::nullopt},
      {"growth finds Growth, marked", {tag("g", "Growth")}, "growth", true, {"Growth●"}, std::nullopt},
      {"Growth against growth: case-sensitive, no create row",
       {tag("x", "growth")},
       "Growth",
       true,
       {},
       TagPickerEmpty{"No matches for \u201cGrowth\u201d", "Type a name to create a new tag."}},
      {"' #Value ' creates Value", {tag("1", "Tech")}, " #Value ", true, {"+Value"}, std::nullopt},
      {"a lone #",
       {tag("1", "Tech")},
       "#",
       true,
       {},
       TagPickerEmpty{"No matches for \u201c#\u201d", "Type a name to create a new tag."}},
      {"no tags", {}, "", true, {}, TagPickerEmpty{"Type a name to create your first tag.", ""}},
      {"no target", {tag("1", "Tech")}, "", false, {}, std::nullopt},
      {"a refused name: no create row, no offer to create",
       {tag("1", "Tech")},
       "Bad\u202ename",
       true,
       {},
       TagPickerEmpty{"No matches for \u201cBad\u202ename\u201d", ""}},
  };
  for (const Case& c : cases) {
    TagPickerListState st;
    // Without a target the result has neither rows nor an empty-state text, even though tags and
    // memberships are filled in.
    if (c.target) st.target = kAapl;
    st.tags = c.tags;
    st.query = c.query;
    st.memberships = memberships("AAPL", {"g"});
    const TagPickerList list = tag_picker_list(st);
    EXPECT_EQ(row_names(list.rows), c.rows) << c.what;
    EXPECT_EQ(list.empty, c.empty) << c.what;
  }
  // Why a name is refused, whether other tags match or not; none for a blank or a taken name.
  const struct {
    const char* query;
    std::optional<std::string> refusal;
  } refusals[] = {
      {"Te\u202ech", "Tag name contains text direction characters (U+202E)."},
      {"Te\u200bch", "Tag name contains invisible characters (U+200B)."},
      {"#", std::nullopt},
      {"  ", std::nullopt},
      {"tech", std::nullopt},
  };
  // The one tag is Tech, so "tech" is a taken name whatever its case, and "#" has nothing left
  // once the sign is stripped. Neither gives a reason for refusal.
  for (const auto& r : refusals) {
    TagPickerListState st;
    st.target = kAapl;
    st.tags = {tag("1", "Tech")};
    st.query = r.query;
    EXPECT_EQ(tag_picker_list(st).refusal, r.refusal) << r.query;
  }
  // An automatic colour with an empty name takes palette entry 5 (blue).
  EXPECT_EQ(window::automatic_tag_color(""), core::TagColor::Blue);
  // A choice of the create row sends CreateAndTag with the name as normalised.
  const auto sent = row_mutation(CreateTagRow{"Value"}, kAapl);
  const auto* create = std::get_if<edit::CreateAndTag>(&sent);
  // ASSERT ends the test here on a null pointer; EXPECT would go on to dereference it.
  ASSERT_NE(create, nullptr);
  EXPECT_EQ(create->name, "Value");
  EXPECT_EQ(create->security_id, "AAPL");
  EXPECT_EQ(tag_picker_header(std::nullopt), "Tag");
  EXPECT_EQ(tag_picker_header(kAapl), "Tag AAPL");
}

struct KeysWorld {
  KeysWorld() {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      k.target = reactive::create_signal(PickerTarget(kAapl));
      k.query = reactive::create_signal(std::string());
      k.selected = reactive::create_signal(size_t{0});
      k.row_count = reactive::create_signal(size_t{3});
      k.tags = reactive::create_signal(std::vector<core::Tag>{tag("t1", "Tech"), tag("t2", "Value")});
      k.memberships = reactive::create_signal(memberships("AAPL", {"t1"}));
      // As the window does: a create it takes is listed at once; one it refuses is not.
      k.mutate = std::make_shared<const std::function<void(const state::TagMutation&)>>(
          [this](const state::TagMutation& m) {
            // Recorded before the refusal is looked at, so a refused create still counts in sent.
            // The flag is read at call time, which lets a test set it after construction.
            sent.push_back(m);
            if (const auto* c = std::get_if<edit::CreateAndTag>(&m); c && !refuse_creates)
              k.tags.update([&](std::vector<core::Tag>& all) { all.push_back(tag("new", c->name)); });
          });
    });
  }
  ~KeysWorld() { scope.dispose(); }
  bool refuse_creates = false;
  // Returns what the key handler returns: true when the key was consumed, false when it passes on.
  bool press(keymap::ToolkitKey key, bool shift = false) {
    keymap::KeyPress p;
    p.key = key;
    p.shift = shift;
    return tag_picker_keys(k, p);
  }
  reactive::Scope scope;
  TagPickerKeys k;
  std::vector<state::TagMutation> sent;
};

TEST(TagPickerKeys, WrapModifiersEnterAndEscape) {
  using keymap::ToolkitKey;
  {
    KeysWorld w;
    // 2 is the last of the 3 rows, so Down wraps to 0 and Up from 0 wraps back to 2.
    w.k.selected.set(2);
    EXPECT_TRUE(w.press(ToolkitKey::ArrowDown));
    EXPECT_EQ(w.k.selected.get_untracked(), 0u);
    EXPECT_TRUE(w.press(ToolkitKey::ArrowUp));
    EXPECT_EQ(w.k.selected.get_untracked(), 2u);
    EXPECT_FALSE(w.press(ToolkitKey::ArrowDown, true)) << "Shift+Down passes on";
    EXPECT_EQ(w.k.selected.get_untracked(), 2u);
  }
  {
    // Enter on the create row creates and tags, then empties the field.
    KeysWorld w;
    // "Mega" matches neither Tech nor Value, so the create row is row 0, where the selection
    // already stands. The handler returns nothing, so the picker learns that the create was taken
    // from the new tag in the list.
    w.k.query.set("Mega");
    EXPECT_TRUE(w.press(ToolkitKey::Enter));
    ASSERT_EQ(w.sent.size(), 1u);
    const auto* create = std::get_if<edit::CreateAndTag>(&w.sent[0]);
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->name, "Mega");
    EXPECT_EQ(create->security_id, "AAPL");
    EXPECT_EQ(w.k.query.get_untracked(), "");
    // On a tag the security carries: the toggle, the query kept.
    w.k.query.set("tech");
    // The query now leaves Tech as row 0, and AAPL already carries t1. The message is a toggle for
    // that id, not a create.
    EXPECT_TRUE(w.press(ToolkitKey::Enter));
    ASSERT_EQ(w.sent.size(), 2u);
    EXPECT_EQ(std::get<edit::ToggleMember>(w.sent[1]).tag_id, core::TagId("t1"));
    EXPECT_EQ(w.k.query.get_untracked(), "tech");
    // The query "tech" gives one row, so index 7 points at nothing. Enter is still consumed, but
    // the count of sent mutations stays at 2.
    w.k.selected.set(7);
    EXPECT_TRUE(w.press(ToolkitKey::Enter));
    EXPECT_EQ(w.sent.size(), 2u) << "past the end";
  }
  {
    // A create the window refused keeps the name typed, to be mended.
    KeysWorld w;
    w.refuse_creates = true;
    w.k.query.set("Mega");
    EXPECT_TRUE(w.press(ToolkitKey::Enter));
    // The mutation did go out. What differs from the block above is that no tag named Mega was
    // listed afterwards, and so the text stays.
    EXPECT_EQ(w.sent.size(), 1u);
    EXPECT_EQ(w.k.query.get_untracked(), "Mega");
  }
  {
    // Without a callback Enter is consumed and does nothing; Escape closes with text typed.
    KeysWorld w;
    w.k.mutate = nullptr;
    w.k.query.set("Mega");
    EXPECT_TRUE(w.press(ToolkitKey::Enter));
    EXPECT_EQ(w.k.query.get_untracked(), "Mega");
    EXPECT_TRUE(w.press(ToolkitKey::Escape));
    // An empty target is what closed means for the picker.
    EXPECT_EQ(w.k.target.get_untracked(), std::nullopt);
    // The key field also takes a string, for keys that type text. Such a key is not consumed.
    keymap::KeyPress letter;
    letter.key = std::string("m");
    EXPECT_FALSE(tag_picker_keys(w.k, letter));
  }
}

// Sets up an empty application state with two pinned tags, Alpha and Beta, and an unpinned Gamma.
// The context's own mutation handler is replaced by a recorder, so Unpin, Reorder or Rename leave
// the tag list unchanged and later steps still see the starting tags.
class SidebarTagsTest : public ::testing::Test {
 protected:
  SidebarTagsTest() {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      c = make_sidebar_tags_context(s, scheduler);
      c.mutate = std::make_shared<const std::function<void(const state::TagMutation&)>>(
          [this](const state::TagMutation& m) { sent.push_back(m); });
    });
    s.subject.tags.set({tag("a", "Alpha", true, 1), tag("b", "Beta", true, 2), tag("c", "Gamma")});
  }
  ~SidebarTagsTest() override { scope.dispose(); }
  std::vector<std::string> menu(const core::Tag& t, const std::vector<core::TagId>& shown) {
    std::vector<std::string> out;
    for (const auto& item : pinned_tag_menu(c, t, shown)) out.push_back(item.label);
    return out;
  }
  // Runs the action of the entry with this label. A label that is not in the menu does nothing and
  // reports nothing, so callers check the effect afterwards.
  void choose(const core::Tag& t, const std::vector<core::TagId>& shown, const std::string& label) {
    for (const auto& item : pinned_tag_menu(c, t, shown))
      if (item.label == label) (*item.action)();
  }
  reactive::Scope scope;
  // Member initialisers run before the constructor body, so the scheduler exists by the time the
  // context is built with it.
  std::shared_ptr<testing::FakeScheduler> scheduler = std::make_shared<testing::FakeScheduler>();
  state::AppState s;
  SidebarTagsContext c;
  std::vector<state::TagMutation> sent;
};

TEST_F(SidebarTagsTest, NavigationIsPendingFirstThenApplied) {
  s.nav.current_view.set(state::View::Holdings);
  // The click only schedules the change: the tag counts as active at once, while the view stays on
  // Holdings until the scheduler fires.
  click_pinned_tag(c, core::TagId("a"));
  EXPECT_TRUE(pinned_tag_active(c, core::TagId("a"))) << "active while pending";
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Holdings);
  ASSERT_TRUE(scheduler->fire());
  click_pinned_tag(c, core::TagId("b"));
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tag);
  EXPECT_EQ(s.subject.selected_tag.get_untracked(), core::TagId("b"));
  // Going from tag a to tag b keeps Holdings as the page to return to; the tag page does not
  // record itself.
  EXPECT_EQ(s.nav.previous_view.get_untracked(), state::View::Holdings);
  EXPECT_FALSE(c.pending_nav.get_untracked());

  // The open tag again: nothing at all.
  s.nav.previous_view.set(state::View::Allocation);
  click_pinned_tag(c, core::TagId("b"));
  EXPECT_TRUE(scheduler->pending.empty());
  EXPECT_EQ(s.nav.previous_view.get_untracked(), state::View::Allocation);

  // From no page before the tag page: Overview.
  s.nav.previous_view.set(std::nullopt);
  s.nav.current_view.set(state::View::Tag);
  s.subject.selected_tag.set(core::TagId("a"));
  click_pinned_tag(c, core::TagId("b"));
  ASSERT_TRUE(scheduler->fire());
  EXPECT_EQ(s.nav.previous_view.get_untracked(), state::View::Overview);
}

TEST_F(SidebarTagsTest, PinnedOrderColoursAndMenu) {
  // Gamma is not pinned and drops out, which leaves two tags in their sort order, Alpha (1) before
  // Beta (2).
  const std::vector<core::Tag> pinned = pinned_tags(s.subject.tags.get_untracked());
  ASSERT_EQ(pinned.size(), 2u);
  EXPECT_EQ(pinned[0].name, "Alpha");
  const std::vector<core::TagId> shown{core::TagId("a"), core::TagId("b")};
  // The move entries depend on the place within the shown ids: the first has no "Move up", the
  // last no "Move down", and a tag shown alone has neither.
  EXPECT_EQ(menu(pinned[0], shown),
            (std::vector<std::string>{"Rename", "Add note", "Unpin", "Move down", "Delete"}));
  EXPECT_EQ(menu(pinned[1], shown),
            (std::vector<std::string>{"Rename", "Add note", "Unpin", "Move up", "Delete"}));
  EXPECT_EQ(menu(pinned[0], {core::TagId("a")}),
            (std::vector<std::string>{"Rename", "Add note", "Unpin", "Delete"}));
  choose(pinned[1], shown, "Move up");
  ASSERT_EQ(sent.size(), 1u);
  // A move sends the complete new order, not a step: Beta moved up in {a, b} gives {b, a}.
  EXPECT_EQ(std::get<edit::Reorder>(sent[0]).tag_ids,
            (std::vector<core::TagId>{core::TagId("b"), core::TagId("a")}));
  choose(pinned[0], shown, "Unpin");
  EXPECT_EQ(std::get<edit::SetPinned>(sent.at(1)).pinned, false);
  choose(pinned[0], shown, "Delete");
  // Delete from the menu opens the confirmation and sends no mutation itself.
  ASSERT_TRUE(s.nav.delete_tag_confirmation.get_untracked());
  EXPECT_EQ(s.nav.delete_tag_confirmation.get_untracked()->name, "Alpha");
  // An id that is not among the shown ones has no place to move from, so there is no new order.
  EXPECT_EQ(moved_order(shown, core::TagId("zz"), 1), std::nullopt);

  // Colours: the map's entry, else the tag's own, else automatic.
  core::Tag own = tag("o", "Own");
  own.color = core::TagColor::Pink;
  EXPECT_EQ(pinned_tag_color(nullptr, own), core::TagColor::Pink);
  // The automatic colour ignores the case of the name: "Energy" and "energy" get the same one.
  EXPECT_EQ(pinned_tag_color(nullptr, tag("n", "Energy")), window::automatic_tag_color("energy"));
  auto colors = std::make_shared<std::unordered_map<core::TagId, state::TagLook>>();
  (*colors)[core::TagId("o")] = state::TagLook{"Own", core::TagColor::Teal};
  EXPECT_EQ(pinned_tag_color(colors, own), core::TagColor::Teal);
}

TEST_F(SidebarTagsTest, RenameCommitsOnceAndEscapeChangesNothing) {
  const core::Tag alpha = tag("a", "Alpha", true, 1);
  struct Case {
    const char* typed;
    bool escape;
    std::optional<std::string> renamed;
  };
  // Blank text is dropped, as is text left with Escape. A change of case alone counts as a rename.
  // " #Mega caps " loses the outer spaces and the sign but keeps the inner space.
  const std::vector<Case> cases{{"   ", false, std::nullopt},
                                {"Omega", true, std::nullopt},
                                {"ALPHA", false, "ALPHA"},
                                {" #Mega caps ", false, "Mega caps"}};
  for (const Case& k : cases) {
    sent.clear();
    choose(alpha, {alpha.id}, "Rename");
    EXPECT_EQ(c.renaming.get_untracked(), alpha.id);
    // The editor opens with the current name. It is Alpha in all rounds, because the recorder
    // never applies a rename.
    EXPECT_EQ(c.rename_text.get_untracked(), "Alpha");
    c.rename_text.set(k.typed);
    if (k.escape)
      cancel_rename(c, alpha.id);
    else
      commit_rename(c, alpha.id);
    commit_rename(c, alpha.id);  // the focus loss of the closing editor
    EXPECT_EQ(c.renaming.get_untracked(), std::nullopt) << k.typed;
    if (!k.renamed) {
      EXPECT_TRUE(sent.empty()) << k.typed;
      continue;
    }
    // Both commits ran, yet one mutation is expected: the first ends the renaming, so the second
    // finds no editor open for this tag.
    ASSERT_EQ(sent.size(), 1u) << k.typed;
    EXPECT_EQ(std::get<edit::Rename>(sent[0]).name, *k.renamed);
  }
}

TEST(DeleteTagDialog, TextsAndOneDelete) {
  // Only 1 takes the singular; 0 reads "securities" like 3.
  EXPECT_EQ(delete_tag_body(1), "Removes the tag from 1 security. Securities are never deleted.");
  EXPECT_EQ(delete_tag_body(0), "Removes the tag from 0 securities. Securities are never deleted.");
  EXPECT_EQ(delete_tag_body(3), "Removes the tag from 3 securities. Securities are never deleted.");
  EXPECT_EQ(delete_tag_title("\"Quoted\" \xF0\x9F\x9A\x80"),
            "Delete \u201c\"Quoted\" \xF0\x9F\x9A\x80\u201d?");
  const reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    const auto pending = reactive::create_signal(std::optional<state::DeleteTagConfirmation>(
        state::DeleteTagConfirmation{core::TagId("t1"), "Tech", 2}));
    std::vector<state::TagMutation> sent;
    const MutationSlot mutate = std::make_shared<const std::function<void(const state::TagMutation&)>>(
        [&](const state::TagMutation& m) { sent.push_back(m); });
    confirm_tag_delete(pending, mutate);
    // The first call empties the pending confirmation, so a second one, as from a double click,
    // has nothing to delete.
    confirm_tag_delete(pending, mutate);
    // A failed ASSERT returns from this lambda alone, so the scope is still disposed below.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<edit::Delete>(sent[0]).tag_id, core::TagId("t1"));
    EXPECT_EQ(pending.get_untracked(), std::nullopt);
    pending.set(state::DeleteTagConfirmation{core::TagId("t2"), "Value", 0});
    confirm_tag_delete(pending, nullptr);
    EXPECT_EQ(pending.get_untracked(), std::nullopt) << "without a handler it only closes";
  });
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::tags
