/*
 * Drives the tag settings page through its action functions and checks the page's signals and the
 * mutations that come out. The fixture's launcher appends each mutation to a vector instead of
 * running it, so a test sets a signal, calls an action and then reads both sides. Creating sends
 * at once or leaves a refusal beside the field. Renaming goes through a start and then a commit or
 * cancel, and a commit whose name belongs to another tag becomes a merge request that needs its
 * own confirmation. Signals and vector are shared by the cases of a looped test, so each case
 * resets what it reads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/logic/pages/settings/tags.h"
#include "app/logic/tests/toast_fixture.h"
#include "core/keymap/keymap.h"
#include "core/tag_colors.h"
#include "core/tests/hostile_names.h"
#include "reactive/reactive.h"

namespace vek::app::settings {
namespace {

namespace edit = state::tag_edit;
using core::Tag;
using core::TagId;

// Sets no colour, so a tag made here shows its automatic one unless the test stores another.
Tag tags_case_tag(std::string id, std::string name, bool pinned = false) {
  Tag t;
  t.id = TagId(std::move(id));
  t.name = std::move(name);
  t.pinned = pinned;
  return t;
}

// Each test gets a fresh page, vector and launcher. The signals are created inside the child
// scope, so disposing of it in TearDown ends them.
class SettingsTagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    page = scope.run([] { return create_tags_page_state(); });
    pending =
        scope.run([] { return reactive::create_signal(std::optional<state::DeleteTagConfirmation>()); });
    sent = std::make_shared<std::vector<state::TagMutation>>();
    // The lambda holds its own shared pointer to the vector, so the launcher can be copied freely
    // and still record into the list the test reads. Tests pass a null pointer instead of it to
    // stand for a page with no launcher.
    launcher = std::make_shared<const std::function<void(const state::TagMutation&)>>(
        [sent = sent](const state::TagMutation& m) { sent->push_back(m); });
  }
  void TearDown() override { scope.dispose(); }

  reactive::Scope scope;
  TagsPageState page;
  reactive::Signal<std::optional<state::DeleteTagConfirmation>> pending;
  std::shared_ptr<std::vector<state::TagMutation>> sent;
  TagEditAction launcher;
  // The third name really begins with "#". It is there for input with two of them, where one is
  // dropped and the other belongs to the name.
  std::vector<Tag> tags = {tags_case_tag("t1", "Research"), tags_case_tag("t2", "AI"),
                           tags_case_tag("t3", "#x")};
};

TEST_F(SettingsTagsTest, CreateSendsTheNormalisedNameAndEmptiesTheField) {
  // The defaults describe a case where nothing is sent and nothing told, so a row only spells out
  // what differs.
  struct Case {
    std::string typed;
    bool with_launcher;
    bool sends;
    const char* name = "";
    const char* told = nullptr;  // the refusal's line
    bool among_tags = false;     // beside the fixture's tags
  };
  // Input that is blank once spaces and one "#" are gone is ignored without a message; a refused
  // or taken name gets a line. " #Research " loses its blanks and the "#", while "##x" keeps the
  // second "#". "Growth" is a good name with no launcher to take it, so it stays in the field and
  // is not lost.
  const Case cases[] = {
      {" #Research ", true, true, "Research"},
      {"##x", true, true, "#x"},
      {"", true, false},
      {"   ", true, false},
      {"#", true, false},
      {"# ", true, false},
      {"Growth", false, false},
      // What the account form refuses, a tag name refuses, and says why.
      {"\u200b\u200b", true, false, "", "Tag name has no visible characters."},
      {"Tag\u202eevil", true, false, "", "Tag name contains text direction characters (U+202E)."},
      {"ring\a", true, false, "", "Tag name contains control characters (U+0007)."},
      {std::string(10000, 'x'), true, false, "", "Tag name is longer than 120 characters."},
      // A name another tag has, in letter case, width or a leading "#", makes no second one.
      {"RESEARCH", true, false, "", "A tag named 'Research' already exists.", true},
      {"\uFF52\uFF45\uFF53\uFF45\uFF41\uFF52\uFF43\uFF48", true, false, "",
       "A tag named 'Research' already exists.", true},
      {"##X", true, false, "", "A tag named '#x' already exists.", true},
      {"Research 2", true, true, "Research 2", nullptr, true},
  };
  for (const Case& c : cases) {
    // Twenty bytes are enough to recognise a case, and the one with 10000 characters would
    // otherwise flood the failure output.
    SCOPED_TRACE(c.typed.substr(0, 20));
    sent->clear();
    (void)app::testing::drain_toasts();
    page.new_text.set(c.typed);
    // Cleared by hand so that a refusal left by the case before cannot pass for this one's.
    page.create_refusal.set(std::nullopt);
    // Most cases run against an empty list on purpose: with the fixture's tags, the first one,
    // "Research", would be refused as a duplicate of t1.
    create_tag(page, c.among_tags ? std::span<const Tag>(tags) : std::span<const Tag>(),
               c.with_launcher ? launcher : nullptr);
    EXPECT_TRUE(app::testing::drain_toasts().empty()) << "told on the field's line, not in a toast";
    EXPECT_EQ(page.create_refusal.get_untracked(),
              c.told ? std::optional<std::string>(c.told) : std::nullopt);
    if (!c.sends) {
      EXPECT_TRUE(sent->empty());
      EXPECT_EQ(page.new_text.get_untracked(), c.typed) << "the field keeps what was typed";
      continue;
    }
    // Asserted, not just expected, because the next line takes the front element, which an empty
    // vector does not have.
    ASSERT_EQ(sent->size(), 1u);
    const auto* create = std::get_if<edit::Create>(&sent->front());
    ASSERT_NE(create, nullptr);
    EXPECT_EQ(create->name, c.name);
    // A new tag is sent without a colour.
    EXPECT_FALSE(create->color.has_value());
    EXPECT_EQ(page.new_text.get_untracked(), "");
  }
  // The job stores what normalising gives: one "#" is dropped, the second kept.
  EXPECT_EQ(core::tag::normalize_name("##x").value(), "#x");
  EXPECT_EQ(core::tag::normalize_name(" #Research ").value(), "Research");
}

// A commit has three outcomes: a rename is sent, a merge is asked for, or nothing happens. All
// three end rename mode.
TEST_F(SettingsTagsTest, RenameSendsOrAsksToMergeAndCommitsAtMostOnce) {
  struct Case {
    const char* what;
    size_t tag;
    const char* typed;
    std::optional<std::string> renamed_to;  // a Rename with this name
    std::optional<std::string> merge_into;  // else a merge request to this tag id
  };
  // Names are compared after normalising and without regard to case, and the tag being renamed
  // does not clash with itself: "research" on t1 is a plain rename, not a merge of t1 into t1.
  // "##X" becomes "#X" and so meets t3's "#x". "  # " normalises to nothing and leaves the tag as
  // it was.
  const Case cases[] = {
      {"own name in another case, blanks around", 0, "  research ", "research", std::nullopt},
      {"a new name", 0, "Deep value", "Deep value", std::nullopt},
      {"another tag's name in another case", 0, "ai", std::nullopt, "t2"},
      {"another tag's name with one leading #", 0, "#AI", std::nullopt, "t2"},
      {"## keeps one #: the tag named #x", 1, "##X", std::nullopt, "t3"},
      {"blank ends rename mode only", 0, "  # ", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sent->clear();
    // A merge request stays until it is answered, so the one from an earlier case must go before
    // this one is judged.
    page.merge.set(std::nullopt);
    const Tag& tag = tags[c.tag];
    start_rename(page, tag);
    // Starting a rename fills the field with the current name, replacing what the last case typed.
    EXPECT_EQ(page.rename_text.get_untracked(), tag.name);
    page.rename_text.set(c.typed);
    // This first commit ends rename mode, and that is what makes the repeated call below do
    // nothing; the single entry expected in the vector covers both calls.
    commit_tag_rename(page, tag, tags, launcher);
    // The field's focus-out after the commit removed it commits nothing more.
    commit_tag_rename(page, tag, tags, launcher);
    EXPECT_FALSE(page.rename_target.get_untracked().has_value());
    if (c.renamed_to) {
      ASSERT_EQ(sent->size(), 1u);
      const auto* rename = std::get_if<edit::Rename>(&sent->front());
      ASSERT_NE(rename, nullptr);
      EXPECT_EQ(rename->tag_id, tag.id);
      EXPECT_EQ(rename->name, *c.renamed_to);
    } else {
      EXPECT_TRUE(sent->empty());
    }
    // On a clash nothing is sent yet. The edited tag is the source, the one that would disappear,
    // and the owner of the name is the target.
    if (c.merge_into) {
      const auto merge = page.merge.get_untracked();
      ASSERT_TRUE(merge.has_value());
      EXPECT_EQ(merge->source_id, tag.id);
      EXPECT_EQ(merge->source_name, tag.name);
      EXPECT_EQ(merge->target_id, TagId(*c.merge_into));
    } else {
      EXPECT_FALSE(page.merge.get_untracked().has_value());
    }
  }
}

// A name the rule refuses is told in the rule's words and stays in the field to be mended;
// one that reads like another tag's (width, what does not show) is that tag.
TEST_F(SettingsTagsTest, ARefusedRenameIsToldAndKeptAndAReadAlikeNameMerges) {
  // The list is shared with other name rules and also holds names without a refusal; those are
  // skipped because there is no message to compare.
  for (const core::testing::HostileName& h : core::testing::hostile_names()) {
    if (!h.refusal) continue;
    SCOPED_TRACE(h.label);
    sent->clear();
    (void)app::testing::drain_toasts();
    start_rename(page, tags[0]);
    page.rename_text.set(h.name);
    commit_tag_rename(page, tags[0], tags, launcher);
    // Here the refusal arrives as a toast, unlike on creating, where it stands at the field.
    // Draining once and keeping the result matters, since a second drain would come back empty.
    const auto toasts = app::testing::drain_toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].title, "Tag not renamed");
    // The listed refusal is only the end of the sentence; the caller puts the kind of name in
    // front.
    EXPECT_EQ(toasts[0].body, std::optional<std::string>(std::string("tag name") + h.refusal));
    // Rename mode must survive the refusal, or the field would vanish together with the text to be
    // mended.
    EXPECT_EQ(page.rename_target.get_untracked(), std::optional<TagId>(tags[0].id));
    EXPECT_EQ(page.rename_text.get_untracked(), h.name);
    EXPECT_TRUE(sent->empty());
    // A refused commit leaves the mode open, so it is ended here before the next name starts its
    // own rename.
    cancel_rename(page);
  }
  page.merge.set(std::nullopt);
  start_rename(page, tags[0]);
  page.rename_text.set("\uFF21\uFF29");  // full-width AI
  // Full-width letters are folded before comparing, so this counts as t2's name and asks for a
  // merge, with no refusal.
  commit_tag_rename(page, tags[0], tags, launcher);
  ASSERT_TRUE(page.merge.get_untracked().has_value());
  EXPECT_EQ(page.merge.get_untracked()->target_id, TagId("t2"));
}

// Removing the field makes it lose focus, which commits. Escape must therefore end the mode first,
// so that the late commit finds nothing to do.
TEST_F(SettingsTagsTest, EscapeEndsRenameModeAndTheLaterFocusOutSendsNothing) {
  start_rename(page, tags[0]);
  page.rename_text.set("Changed");
  app::keymap::KeyPress escape;
  escape.key = app::keymap::ToolkitKey::Escape;
  bool committed = false;
  // Stop keeps the key from travelling on to handlers further out, and the commit callback must
  // not run.
  EXPECT_EQ(rename_keys(
                escape, [&] { committed = true; }, page),
            components::EventFlow::Stop);
  EXPECT_FALSE(committed);
  EXPECT_FALSE(page.rename_target.get_untracked().has_value());
  // The typed text is still there after Escape. What holds the later commit back is the cleared
  // target, not an empty field.
  EXPECT_EQ(page.rename_text.get_untracked(), "Changed");
  commit_tag_rename(page, tags[0], tags, launcher);
  EXPECT_TRUE(sent->empty());
}

TEST_F(SettingsTagsTest, MergeDialogSendsOneMergeOrOnlyCloses) {
  // Source id and name come first, then target id and name. Swapping the pairs would delete the
  // wrong tag.
  const MergeRequest merge{TagId("t1"), "Research", TagId("t2"), "AI"};
  EXPECT_EQ(merge_question(merge), "Merge \u201cResearch\u201d into \u201cAI\u201d?");
  EXPECT_EQ(merge_explanation(merge),
            "A tag named \u201cAI\u201d already exists. Merging moves every membership of "
            "\u201cResearch\u201d into "
            "it and deletes \u201cResearch\u201d. Securities are never deleted.");
  page.merge.set(merge);
  // Cancelling and confirming both close the dialog by clearing the request; only confirming
  // sends, and it takes the ids from the request before that is gone.
  cancel_merge(page);
  EXPECT_FALSE(page.merge.get_untracked().has_value());
  EXPECT_TRUE(sent->empty());
  page.merge.set(merge);
  confirm_merge(page, launcher);
  EXPECT_FALSE(page.merge.get_untracked().has_value());
  ASSERT_EQ(sent->size(), 1u);
  const auto* sent_merge = std::get_if<edit::Merge>(&sent->front());
  ASSERT_NE(sent_merge, nullptr);
  EXPECT_EQ(sent_merge->source, TagId("t1"));
  EXPECT_EQ(sent_merge->target, TagId("t2"));
}

// Rename mode and the palette each belong to one tag at a time, and opening either closes the
// other, even when they are on different tags.
TEST_F(SettingsTagsTest, RenameAndPaletteCloseEachOtherAndSwatchesClose) {
  toggle_palette(page, TagId("t1"));
  EXPECT_EQ(page.palette_target.get_untracked(), std::optional<TagId>(TagId("t1")));
  // Toggling on another tag moves the palette there in one step; toggling on the tag that already
  // has it closes it.
  toggle_palette(page, TagId("t2"));
  EXPECT_EQ(page.palette_target.get_untracked(), std::optional<TagId>(TagId("t2")));
  toggle_palette(page, TagId("t2"));
  EXPECT_FALSE(page.palette_target.get_untracked().has_value());

  toggle_palette(page, TagId("t1"));
  start_rename(page, tags[1]);
  EXPECT_FALSE(page.palette_target.get_untracked().has_value());
  EXPECT_EQ(page.rename_target.get_untracked(), std::optional<TagId>(TagId("t2")));
  toggle_palette(page, TagId("t2"));
  EXPECT_FALSE(page.rename_target.get_untracked().has_value());

  pick_tag_color(page, TagId("t2"), std::nullopt, nullptr);  // no launcher: only closes
  EXPECT_FALSE(page.palette_target.get_untracked().has_value());
  EXPECT_TRUE(sent->empty());
  toggle_palette(page, TagId("t2"));
  pick_tag_color(page, TagId("t2"), core::TagColor::parse("teal"), launcher);
  // The palette was closed by the pick before, yet this one is sent too: sending does not depend
  // on an open palette. No colour is a choice of its own and goes out as a Recolor with an empty
  // value, which is not the same as sending nothing.
  pick_tag_color(page, TagId("t2"), std::nullopt, launcher);
  ASSERT_EQ(sent->size(), 2u);
  EXPECT_EQ(std::get<edit::Recolor>((*sent)[0]).color, core::TagColor::parse("teal"));
  EXPECT_FALSE(std::get<edit::Recolor>((*sent)[1]).color.has_value());
}

// A pin click flips the flag and closes an open palette; without a launcher it only closes.
TEST_F(SettingsTagsTest, PinFlipsAndClosesThePaletteAndDeleteOnlyAsks) {
  toggle_palette(page, TagId("t2"));
  // The new state is the opposite of the flag on the tag passed in, so a pinned t1 sends false and
  // the unpinned t2 below sends true.
  EXPECT_EQ(tag_pin_entry_action(page, tags_case_tag("t1", "Research", true), launcher),
            components::EventFlow::Stop);
  EXPECT_FALSE(page.palette_target.get_untracked().has_value()) << "another tag's palette closes too";
  tag_pin_entry_action(page, tags_case_tag("t2", "AI", false), launcher);
  toggle_palette(page, TagId("t1"));
  tag_pin_entry_action(page, tags[0], nullptr);
  EXPECT_FALSE(page.palette_target.get_untracked().has_value());
  ASSERT_EQ(sent->size(), 2u);
  EXPECT_FALSE(std::get<edit::SetPinned>((*sent)[0]).pinned);
  EXPECT_TRUE(std::get<edit::SetPinned>((*sent)[1]).pinned);
  // Deleting only fills the confirmation with id, name and member count. The vector still holding
  // the two pin changes shows that no delete was sent.
  request_delete(pending, tags_case_tag("t1", "Research", true), 3);
  EXPECT_EQ(pending.get_untracked(), std::optional(state::DeleteTagConfirmation{TagId("t1"), "Research", 3}));
  EXPECT_EQ(sent->size(), 2u);
}

TEST(SettingsTagsText, MemberCountsEmptyTextAndColours) {
  EXPECT_EQ(member_count_text(1), "1 member");
  EXPECT_EQ(member_count_text(0), "0 members");
  EXPECT_EQ(member_count_text(2), "2 members");

  using Members = std::unordered_map<TagId, std::shared_ptr<const std::vector<core::SecurityId>>>;
  // The entry for t2 exists but holds a null list. That, an id that is absent and a null map must
  // all count as 0 members, without a pointer being followed.
  auto map = std::make_shared<Members>();
  (*map)[TagId("t1")] = std::make_shared<const std::vector<core::SecurityId>>(
      std::vector<core::SecurityId>{core::SecurityId("a"), core::SecurityId("b")});
  (*map)[TagId("t2")] = nullptr;
  const state::TagMemberMap members = map;
  EXPECT_EQ(member_count(members, TagId("t1")), 2u);
  EXPECT_EQ(member_count(members, TagId("t2")), 0u);
  EXPECT_EQ(member_count(members, TagId("none")), 0u);
  EXPECT_EQ(member_count(nullptr, TagId("t1")), 0u);

  // One binding is enough to give the empty text its key hint, where "t" is shown as `T`. With no
  // such binding, or no keymap at all, the second half of the sentence is left out, so it never
  // names a key that does nothing.
  auto bound =
      core::keymap::parse_toml("[[bind]]\nkey = \"t\"\ncontext = \"InList\"\naction = \"OpenTagPicker\"\n");
  ASSERT_TRUE(bound.ok());
  const auto keymap = std::make_shared<const core::keymap::Keymap>(std::move(bound).value());
  EXPECT_EQ(tags_empty_text(keymap), "No tags yet. Create one above, or press `T` on any security.");
  EXPECT_EQ(tags_empty_text(std::make_shared<const core::keymap::Keymap>()),
            "No tags yet. Create one above.");
  EXPECT_EQ(tags_empty_text(nullptr), "No tags yet. Create one above.");

  // Names differing in case share the automatic colour; a stored colour wins; empty is Blue.
  EXPECT_EQ(core::shown_tag_color(tags_case_tag("a", "Research")),
            core::shown_tag_color(tags_case_tag("b", "RESEARCH")));
  // Same name as the tags above, so the pink can only come from the stored colour.
  Tag coloured = tags_case_tag("c", "Research");
  coloured.color = core::TagColor::parse("pink");
  EXPECT_EQ(core::shown_tag_color(coloured), *core::TagColor::parse("pink"));
  EXPECT_EQ(core::shown_tag_color(tags_case_tag("d", "")), *core::TagColor::parse("blue"));
}

}  // namespace
}  // namespace vek::app::settings
