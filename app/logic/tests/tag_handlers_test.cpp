// What the tag views' clicks write and send.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/logic/pages/tags/handlers.h"
#include "reactive/reactive.h"

namespace vek::app::tags {
namespace tag_handlers_test {

using state::AppState;
using state::View;

// The test framework builds a new fixture for each test, so no view, dialog or note state carries
// over between them.
struct TagHandlers : ::testing::Test {
  // Members are initialised in declaration order, and the two states below are created inside this
  // scope, so it has to stay above them.
  reactive::Scope scope = reactive::Scope::root().child();
  AppState s = scope.run([] { return AppState::create_empty(); });
  TagsPageState page = scope.run([] { return make_tags_page_state(); });

  static core::Tag tag(std::string id, std::string name, bool pinned = false) {
    core::Tag t;
    t.id = core::TagId(std::move(id));
    t.name = std::move(name);
    t.pinned = pinned;
    return t;
  }
};

TEST_F(TagHandlers, NewTagLeavesNoTraceOfTheTagEditedBefore) {
  core::Tag growth = tag("t1", "Growth");
  // A stored colour is needed here, so that one left behind by the first dialog would show in the
  // later checks.
  growth.color = core::TagColor::Teal;
  EXPECT_EQ(open_edit_tag_dialog(page, growth), EventFlow::Stop);
  EXPECT_TRUE(page.dialog_open.get_untracked());
  EXPECT_EQ(page.dialog_name.get_untracked(), "Growth");
  EXPECT_EQ(page.dialog_color.get_untracked(), core::TagColor::Teal);
  EXPECT_EQ(page.dialog_editing.get_untracked(), growth);

  // This tag has no stored colour, so opening it must clear Teal. The dialog holds the stored
  // choice, not the colour worked out from the name.
  open_edit_tag_dialog(page, tag("t2", "Auto"));
  EXPECT_EQ(page.dialog_color.get_untracked(), std::nullopt) << "automatic stays automatic";

  // Closing only flips the flag; the fields still describe the tag "Auto", and opening the new-tag
  // dialog has to reset them.
  page.dialog_open.set(false);
  open_new_tag_dialog(page);
  EXPECT_TRUE(page.dialog_open.get_untracked());
  EXPECT_EQ(page.dialog_name.get_untracked(), "");
  EXPECT_EQ(page.dialog_color.get_untracked(), std::nullopt);
  EXPECT_EQ(page.dialog_editing.get_untracked(), std::nullopt);
}

TEST_F(TagHandlers, ACardOpensTheTagPageThatLeadsBackToTags) {
  // Starting from Overview shows that the way back is set to Tags outright and not copied from the
  // view that was current.
  s.nav.current_view.set(View::Overview);
  open_tag_page(s, core::TagId("t1"));
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Tag);
  EXPECT_EQ(s.nav.previous_view.get_untracked(), View::Tags);
  EXPECT_EQ(s.subject.selected_tag.get_untracked(), core::TagId("t1"));
}

TEST_F(TagHandlers, CardMembersToggleOneCardOnly) {
  // Card a is toggled twice and ends up closed, b once and stays open, so the set holds just "b".
  toggle_card_members(page, core::TagId("a"));
  toggle_card_members(page, core::TagId("b"));
  toggle_card_members(page, core::TagId("a"));
  EXPECT_EQ(page.tag_card_set.get_untracked(), (std::set<std::string>{"b"}));
}

TEST_F(TagHandlers, RowsPickersAndNotes) {
  // Key and ticker are spelled differently, so a handler that swapped them would fail the
  // comparison.
  MemberRow row;
  row.key = "BRK.B";
  row.ticker = "BRK-B";
  row.name = "Berkshire";
  EXPECT_EQ(open_member(s, row), EventFlow::Stop);
  EXPECT_EQ(s.overlays.security_drawer_target.get_untracked(),
            (state::SecurityTarget{"BRK.B", "BRK-B", "Berkshire"}));

  open_member_picker(s, core::TagId("t1"), "Growth");
  EXPECT_EQ(s.nav.security_picker_target.get_untracked(),
            (state::SecurityPickerTarget{state::SecurityPickerTarget::ForTag{"t1", "Growth"}}));
  // A note is selected beforehand so that the check for an empty selection proves add_tag_note
  // clears it.
  s.notes.selected_note.set(core::UserEventId("ue-1"));
  add_tag_note(s, core::TagId("t1"));
  EXPECT_EQ(s.notes.new_note_links.get_untracked(),
            std::vector{core::NoteLinkTarget::tag(core::TagId("t1"))});
  EXPECT_TRUE(s.notes.new_note.get_untracked());
  EXPECT_EQ(s.notes.selected_note.get_untracked(), std::nullopt);
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Notes);

  // The previous step ended on Notes, so the view is moved away first; otherwise the last check
  // would pass without open_note doing anything. The new-note flag and the link to t1 are left
  // set, and open_note has to clear both.
  s.nav.current_view.set(View::Tag);
  open_note(s, core::UserEventId("ue-2"));
  EXPECT_EQ(s.notes.selected_note.get_untracked(), core::UserEventId("ue-2"));
  EXPECT_FALSE(s.notes.new_note.get_untracked());
  EXPECT_TRUE(s.notes.new_note_links.get_untracked().empty());
  EXPECT_EQ(s.nav.current_view.get_untracked(), View::Notes);
}

TEST_F(TagHandlers, PinSendsTheOppositeAndDeleteCountsMembers) {
  // The launcher below appends to this vector by reference, so it must outlive every call made
  // through the launcher.
  std::vector<state::TagMutation> sent;
  const TagEditLauncher edit = std::make_shared<const std::function<void(const state::TagMutation&)>>(
      [&](const state::TagMutation& m) { sent.push_back(m); });
  // The handler reads the state in the tag it is given and sends the reverse: true here leads to
  // false, and false on the next call leads to true.
  toggle_tag_pinned(edit, tag("t1", "Growth", true));
  toggle_tag_pinned(edit, tag("t2", "Value", false));
  toggle_tag_pinned(nullptr, tag("t3", "Other"));  // no launcher: nothing to send
  // Three calls give two edits, because the null launcher is skipped. Stopping here on failure
  // also protects the indexing below.
  ASSERT_EQ(sent.size(), 2u);
  // get_if gives null for another kind of edit, which the next assertion reports, where std::get
  // would throw.
  const auto* first = std::get_if<state::tag_edit::SetPinned>(&sent[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->tag_id, core::TagId("t1"));
  EXPECT_FALSE(first->pinned);
  EXPECT_TRUE(std::get<state::tag_edit::SetPinned>(sent[1]).pinned);

  auto list = std::make_shared<const std::vector<core::SecurityId>>(
      std::vector<core::SecurityId>{core::SecurityId("AAPL"), core::SecurityId("MSFT")});
  // The member count comes from the window's state, as the tag itself carries none; t1 gets two
  // members here.
  s.subject.tag_members.set(std::make_shared<const state::TagMemberMap::element_type>(
      state::TagMemberMap::element_type{{core::TagId("t1"), list}}));
  request_tag_delete(s, tag("t1", "Growth"));
  EXPECT_EQ(s.nav.delete_tag_confirmation.get_untracked(),
            (state::DeleteTagConfirmation{core::TagId("t1"), "Growth", 2}));
  // t9 has no entry in the member map. The confirmation still opens, with a count of 0.
  request_tag_delete(s, tag("t9", "Empty"));
  EXPECT_EQ(s.nav.delete_tag_confirmation.get_untracked()->members, 0u);
}

}  // namespace tag_handlers_test
}  // namespace vek::app::tags
