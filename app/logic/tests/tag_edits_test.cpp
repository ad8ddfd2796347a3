// A tag edit applied to the window's tags before the job writes it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/logic/services/launchers/tag_edits.h"
#include "app/logic/window/display/tag_helpers.h"
#include "reactive/reactive.h"

namespace vek::app::services {
namespace {

namespace edit = state::tag_edit;
using core::SecurityId;
using core::TagId;

// Every edit in these tests gets this one fixed time, so created_at can be compared exactly
// instead of against a moving clock.
const core::Instant kNow = core::Instant(std::chrono::seconds(1'760'000'000));

// The colour stays unset, so a tag built here takes its look from its name until an edit stores a
// colour. An order left empty means the tag has no place number, which is different from 0.
core::Tag ordered_tag(std::string id, std::string name, bool pinned = false,
                      std::optional<uint32_t> order = {}) {
  core::Tag t;
  t.id = TagId(std::move(id));
  t.name = std::move(name);
  t.pinned = pinned;
  t.sort_order = order;
  return t;
}

// Tags with their members: (tag id, [security ids]).
TagMemory memory(std::vector<core::Tag> tags,
                 const std::vector<std::pair<std::string, std::vector<std::string>>>& members = {}) {
  // Both directions are filled from the one members list, so they agree before any edit runs.
  // {"t1", {"AAPL"}} and {"t2", {"XOM"}} give AAPL -> [t1] and XOM -> [t2] here, and t1 -> [AAPL]
  // and t2 -> [XOM] in by_tag.
  std::unordered_map<SecurityId, std::vector<TagId>> by_security;
  std::unordered_map<TagId, std::shared_ptr<const std::vector<SecurityId>>> by_tag;
  for (const auto& [id, securities] : members) {
    std::vector<SecurityId> list;
    for (const auto& s : securities) {
      list.emplace_back(s);
      // Ids are appended as the pairs are read, so a security's tags keep the order in which the
      // test listed them, and the expected vectors rely on that.
      by_security[SecurityId(s)].emplace_back(id);
    }
    // emplace keeps the first list for a repeated tag id while by_security would collect from
    // both, so a test must list each tag id once.
    by_tag.emplace(TagId(id), std::make_shared<const std::vector<SecurityId>>(std::move(list)));
  }
  std::unordered_map<SecurityId, std::shared_ptr<const std::vector<TagId>>> symbols;
  // Each list has its own shared pointer. That lets a test compare pointers to see whether an edit
  // reused a list or built a new one.
  for (auto& [s, ids] : by_security) symbols.emplace(s, std::make_shared<const std::vector<TagId>>(ids));
  TagMemory m;
  // Sorting comes first because it consumes the tags argument; the colours are then resolved from
  // the sorted copy held in m.
  m.tags = window::sorted_tags(std::move(tags));
  m.colors = window::resolved_tag_colors(m.tags);
  m.symbol_tags =
      std::make_shared<const std::remove_const_t<state::SymbolTagMap::element_type>>(std::move(symbols));
  m.tag_members =
      std::make_shared<const std::remove_const_t<state::TagMemberMap::element_type>>(std::move(by_tag));
  return m;
}

// Names come out in stored order, so comparing this list checks the sorting as well as the
// contents.
std::vector<std::string> names(const TagMemory& m) {
  std::vector<std::string> out;
  for (const auto& t : m.tags) out.push_back(t.name);
  return out;
}

// A security without an entry and one with an empty list both give an empty result. Tests that
// need the entry itself to be gone use count on the map instead.
std::vector<std::string> tags_of(const TagMemory& m, const std::string& security) {
  std::vector<std::string> out;
  if (auto it = m.symbol_tags->find(SecurityId(security)); it != m.symbol_tags->end())
    for (const auto& id : *it->second) out.push_back(id.str());
  return out;
}

std::vector<std::string> members_of(const TagMemory& m, const std::string& tag_id) {
  std::vector<std::string> out;
  if (auto it = m.tag_members->find(TagId(tag_id)); it != m.tag_members->end())
    for (const auto& id : *it->second) out.push_back(id.str());
  return out;
}

TEST(TagEdits, RefusedEditsChangeNothing) {
  // AAPL already belongs to t1 and t2 has no members, which sets up both a name clash and a
  // membership clash for the cases below.
  const TagMemory m = memory({ordered_tag("t1", "Tech"), ordered_tag("t2", "energy")}, {{"t1", {"AAPL"}}});
  // Names are compared after blanks and a leading "#" are removed and without regard to case:
  // "TECH" meets "Tech", and " # " is left with nothing. Joining is refused only because AAPL is
  // in t1 already. The merge is refused although both of its ids exist.
  const std::vector<std::pair<std::string, state::TagMutation>> cases = {
      {"a taken name in another case", edit::Create{"TECH", std::nullopt, {}}},
      {"only a hash", edit::Create{"#", std::nullopt, {}}},
      {"only blanks", edit::Create{"   ", std::nullopt, {}}},
      {"tagging with a blank name", edit::CreateAndTag{" # ", "AAPL", "AAPL", {}}},
      {"already a member", edit::CreateAndTag{"tech", "AAPL", "AAPL", {}}},
      {"a rename onto another tag's name", edit::Rename{TagId("t1"), "Energy"}},
      {"a rename of an unknown tag", edit::Rename{TagId("nope"), "Other"}},
      {"a recolour of an unknown tag", edit::Recolor{TagId("nope"), std::nullopt}},
      {"pinning an unknown tag", edit::SetPinned{TagId("nope"), true}},
      {"deleting an unknown tag", edit::Delete{TagId("nope")}},
      {"a merge, which only the job carries out", edit::Merge{TagId("t1"), TagId("t2")}},
      {"describing an unknown tag", edit::SetDescription{"x", TagId("nope")}},
  };
  // The label is streamed so a failure tells which case broke; the same const snapshot serves them
  // all.
  for (const auto& [what, mutation] : cases) EXPECT_FALSE(apply_tag_edit(m, mutation, kNow)) << what;
}

TEST(TagEdits, CreateNormalisesTheNameTakesTheGivenIdAndKeepsTheOrder) {
  // The pinned tag is listed last on purpose; memory() sorts it to the front, so the snapshot
  // starts as Pinned, Tech.
  const TagMemory m = memory({ordered_tag("t1", "Tech"), ordered_tag("t0", "Pinned", true, 0)});
  auto out = apply_tag_edit(m, edit::Create{"  #Growth  ", std::nullopt, TagId("new")}, kNow);
  ASSERT_TRUE(out);
  // Growth goes behind the pinned tag and before Tech by name, which puts it at index 1, the
  // position read below.
  EXPECT_EQ(names(out->next), (std::vector<std::string>{"Pinned", "Growth", "Tech"}));
  EXPECT_EQ(out->created_id, TagId("new"));
  const core::Tag& made = out->next.tags[1];
  EXPECT_EQ(made.created_at, kNow);
  // The optionals are tested for presence, not value, so even a sort order of 0 would fail here. A
  // new tag starts unpinned and without a number.
  EXPECT_FALSE(made.pinned || made.sort_order || made.description || made.color);
  EXPECT_EQ(out->next.colors->at(TagId("new")).name, "Growth");
  // Memberships untouched and still the same map.
  EXPECT_EQ(out->next.symbol_tags, m.symbol_tags);

  // With no id given the edit makes one itself. Its value can't be predicted, so the checks below
  // look the tag up through created_id.
  auto minted = apply_tag_edit(m, edit::Create{"Value", core::TagColor::parse("teal"), {}}, kNow);
  ASSERT_TRUE(minted && minted->created_id);
  EXPECT_FALSE(minted->created_id->empty());
  EXPECT_EQ(minted->next.colors->at(*minted->created_id).color, *core::TagColor::parse("teal"));
}

TEST(TagEdits, ToggleAddsThenRemovesInBothMapsWithoutTouchingTheOldOnes) {
  const TagMemory m =
      memory({ordered_tag("t1", "Tech"), ordered_tag("t2", "Energy")}, {{"t1", {"AAPL"}}, {"t2", {"XOM"}}});
  // AAPL is not yet in t2, so this toggle adds. Both lists grow at the end: AAPL goes from [t1] to
  // [t1, t2], and t2 from [XOM] to [XOM, AAPL].
  auto added = apply_tag_edit(m, edit::ToggleMember{TagId("t2"), "AAPL", "AAPL"}, kNow);
  ASSERT_TRUE(added);
  EXPECT_EQ(tags_of(added->next, "AAPL"), (std::vector<std::string>{"t1", "t2"}));
  EXPECT_EQ(members_of(added->next, "t2"), (std::vector<std::string>{"XOM", "AAPL"}));
  // The old snapshot is as it was; lists the edit did not change are shared.
  EXPECT_EQ(tags_of(m, "AAPL"), std::vector<std::string>{"t1"});
  EXPECT_EQ(members_of(m, "t2"), std::vector<std::string>{"XOM"});
  // This compares pointers: XOM's own tag list is reused even though t2, the tag it belongs to,
  // gained a member.
  EXPECT_EQ(added->next.symbol_tags->at(SecurityId("XOM")), m.symbol_tags->at(SecurityId("XOM")));
  // Membership has no part in a tag's look, so the colour map is the same object as before.
  EXPECT_EQ(added->next.colors, m.colors);

  // Taking out a security's last tag drops it from both maps.
  auto removed = apply_tag_edit(added->next, edit::ToggleMember{TagId("t1"), "AAPL", ""}, kNow);
  ASSERT_TRUE(removed);
  EXPECT_EQ(tags_of(removed->next, "AAPL"), std::vector<std::string>{"t2"});
  // AAPL was t1's only member, and the entry is erased rather than left with an empty list.
  // members_of could not tell the two apart.
  EXPECT_EQ(removed->next.tag_members->count(TagId("t1")), 0u);
  auto last = apply_tag_edit(removed->next, edit::ToggleMember{TagId("t2"), "AAPL", ""}, kNow);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->next.symbol_tags->count(SecurityId("AAPL")), 0u);

  // An id no tag has is still recorded.
  auto unknown = apply_tag_edit(m, edit::ToggleMember{TagId("ghost"), "MSFT", ""}, kNow);
  // A toggle does not look the id up among the tags, unlike a recolour or delete, which refuse an
  // unknown id.
  ASSERT_TRUE(unknown);
  EXPECT_EQ(tags_of(unknown->next, "MSFT"), std::vector<std::string>{"ghost"});
}

TEST(TagEdits, CreateAndTagJoinsAnExistingTagOrMakesOne) {
  const TagMemory m = memory({ordered_tag("t1", "Tech")}, {{"t1", {"AAPL"}}});
  // "#tech" reduces to "tech" and matches Tech, so MSFT joins t1 and the id supplied for a new tag
  // is ignored.
  auto joined = apply_tag_edit(m, edit::CreateAndTag{"#tech", "MSFT", "MSFT", TagId("unused")}, kNow);
  ASSERT_TRUE(joined);
  // An empty created_id is how the result shows that an existing tag was joined and none was made.
  EXPECT_FALSE(joined->created_id);
  EXPECT_EQ(joined->next.tags.size(), 1u);
  EXPECT_EQ(members_of(joined->next, "t1"), (std::vector<std::string>{"AAPL", "MSFT"}));

  // No tag has this name, so one edit both creates the tag under the given id and enters MSFT in
  // the two membership maps.
  auto made = apply_tag_edit(m, edit::CreateAndTag{"Growth", "MSFT", "MSFT", TagId("g")}, kNow);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->created_id, TagId("g"));
  EXPECT_EQ(names(made->next), (std::vector<std::string>{"Growth", "Tech"}));
  EXPECT_EQ(tags_of(made->next, "MSFT"), std::vector<std::string>{"g"});
  EXPECT_EQ(members_of(made->next, "g"), std::vector<std::string>{"MSFT"});
}

TEST(TagEdits, RenameRecolorAndDescribe) {
  const TagMemory m = memory({ordered_tag("t1", "Tech"), ordered_tag("t2", "Banks")}, {{"t1", {"AAPL"}}});
  // The clash check leaves out the tag being renamed; otherwise changing only the case of its own
  // name would be refused.
  auto upper = apply_tag_edit(m, edit::Rename{TagId("t1"), "TECH"}, kNow);
  ASSERT_TRUE(upper);
  EXPECT_EQ(names(upper->next), (std::vector<std::string>{"Banks", "TECH"}));
  auto moved = apply_tag_edit(m, edit::Rename{TagId("t1"), " #Automation"}, kNow);
  ASSERT_TRUE(moved);
  // The list is sorted again after a rename: t1 was second as Tech and is first as Automation.
  EXPECT_EQ(names(moved->next), (std::vector<std::string>{"Automation", "Banks"}));
  EXPECT_EQ(moved->next.colors->at(TagId("t1")).name, "Automation");
  // The colour the old name gave stays with the tag.
  EXPECT_EQ(moved->next.colors->at(TagId("t1")).color, core::automatic_tag_color("Tech"));
  // Memberships are keyed by id, so a rename can keep the very same map.
  EXPECT_EQ(moved->next.symbol_tags, m.symbol_tags);

  auto teal = apply_tag_edit(m, edit::Recolor{TagId("t2"), core::TagColor::parse("teal")}, kNow);
  ASSERT_TRUE(teal);
  EXPECT_EQ(teal->next.colors->at(TagId("t2")).color, *core::TagColor::parse("teal"));

  auto described = apply_tag_edit(m, edit::SetDescription{"Lenders", TagId("t2")}, kNow);
  ASSERT_TRUE(described);
  // Index 0 is t2, because Banks sorts before Tech.
  EXPECT_EQ(described->next.tags[0].description, "Lenders");
  // This starts from the described snapshot so that there is a description to clear; nullopt
  // removes it.
  auto cleared = apply_tag_edit(described->next, edit::SetDescription{std::nullopt, TagId("t2")}, kNow);
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared->next.tags[0].description);
}

TEST(TagEdits, PinningNumbersInTurnAndReorderCountsUnknownIds) {
  // This snapshot is replaced after each pin, so the steps below build on one another and their
  // order matters.
  TagMemory m = memory({ordered_tag("a", "Alpha"), ordered_tag("b", "Beta")});
  // A failed ASSERT inside a lambda leaves only the lambda: m then keeps its earlier value and the
  // test goes on.
  auto pin = [&](const char* id, bool on) {
    auto out = apply_tag_edit(m, edit::SetPinned{TagId(id), on}, kNow);
    ASSERT_TRUE(out);
    m = std::move(out->next);
  };
  auto order_of = [&](const char* id) {
    for (const auto& t : m.tags)
      if (t.id == TagId(id)) return t.sort_order;
    // Both returns must have the same type for the lambda's return type to be deduced. An unknown
    // id and an unnumbered tag both come back empty.
    return std::optional<uint32_t>();
  };
  pin("a", true);
  pin("b", true);
  EXPECT_EQ(order_of("a"), 0u);
  EXPECT_EQ(order_of("b"), 1u);
  pin("a", false);
  EXPECT_FALSE(order_of("a"));
  EXPECT_EQ(names(m), (std::vector<std::string>{"Beta", "Alpha"}));
  pin("a", true);
  // Unpinning freed 0, but Alpha gets 2, one past Beta's 1, so a tag pinned again goes to the end
  // of the pinned ones.
  EXPECT_EQ(order_of("a"), 2u);

  auto reordered =
      apply_tag_edit(memory({ordered_tag("a", "Alpha"), ordered_tag("b", "Beta"), ordered_tag("c", "Gamma")}),
                     edit::Reorder{{TagId("b"), TagId("x"), TagId("a")}}, kNow);
  // Positions count over the whole request: b is 0, the unknown x uses up 1, and a is 2. Being
  // listed also pins a tag, while Gamma, not listed, stays unpinned and comes last.
  ASSERT_TRUE(reordered);
  EXPECT_EQ(names(reordered->next), (std::vector<std::string>{"Beta", "Alpha", "Gamma"}));
  EXPECT_EQ(reordered->next.tags[0].sort_order, 0u);
  EXPECT_EQ(reordered->next.tags[1].sort_order, 2u);
  EXPECT_TRUE(reordered->next.tags[1].pinned);
  EXPECT_FALSE(reordered->next.tags[2].pinned);
}

TEST(TagEdits, DeleteTakesTheTagOutOfEveryMembership) {
  // AAPL is only in t1 and MSFT is in both, so the delete has to drop one security's entry and
  // shorten the other's.
  const TagMemory m = memory({ordered_tag("t1", "Tech"), ordered_tag("t2", "Growth")},
                             {{"t1", {"AAPL", "MSFT"}}, {"t2", {"MSFT"}}});
  auto out = apply_tag_edit(m, edit::Delete{TagId("t1")}, kNow);
  ASSERT_TRUE(out);
  EXPECT_EQ(names(out->next), std::vector<std::string>{"Growth"});
  EXPECT_EQ(out->next.symbol_tags->count(SecurityId("AAPL")), 0u);
  EXPECT_EQ(tags_of(out->next, "MSFT"), std::vector<std::string>{"t2"});
  EXPECT_EQ(out->next.tag_members->count(TagId("t1")), 0u);
  EXPECT_EQ(out->next.colors->count(TagId("t1")), 0u);
  // The snapshot from before the delete still holds the membership, since the edit builds new
  // maps.
  EXPECT_EQ(tags_of(m, "AAPL"), std::vector<std::string>{"t1"});
}

TEST(TagEdits, TheWindowsSignalsChangeTogetherOnlyWhenTheEditChangesSomething) {
  auto scope = reactive::Scope::root().child();
  // Signals and effects made inside run belong to this child scope, which lets the dispose at the
  // end clear them away.
  scope.run([&] {
    auto s = state::AppState::create_empty();
    // The effect's first run brings this to 1, so 2 after the edit means a single rerun although
    // four signals changed.
    int runs = 0;
    reactive::create_effect([&] {
      s.subject.tags.track();
      s.subject.symbol_tags.track();
      s.subject.tag_members.track();
      s.subject.tag_colors.track();
      ++runs;
    });
    apply_tag_edit_to_window(s.subject, edit::CreateAndTag{"Growth", "AAPL", "AAPL", TagId("g")}, kNow);
    EXPECT_EQ(runs, 2);  // one batch
    EXPECT_EQ(s.subject.tags.get_untracked().size(), 1u);
    EXPECT_EQ(s.subject.symbol_tags.get_untracked()->count(SecurityId("AAPL")), 1u);
    EXPECT_EQ(s.subject.tag_members.get_untracked()->count(TagId("g")), 1u);
    EXPECT_EQ(s.subject.tag_colors.get_untracked()->count(TagId("g")), 1u);
    // "growth" is already taken by Growth, so the edit is refused, no signal is written and the
    // effect stays at 2 runs.
    apply_tag_edit_to_window(s.subject, edit::Create{"growth", std::nullopt, {}}, kNow);
    EXPECT_EQ(runs, 2);
  });
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::services
