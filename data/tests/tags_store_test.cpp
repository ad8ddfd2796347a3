/*
 * Tests the tag operations against a real SQLite file. A typical test calls an operation on *repo,
 * then compares the returned result with the table rows, the audit rows and the fake search index.
 * Refused operations are checked twice, for their message and for having left nothing behind.
 * TagRenameInVault adds note files on disk, so that renames, merges and deletes can be followed
 * from the database into the files and the vault's metadata.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "data/stored/values.h"
#include "fake_vault.h"
#include "log/log.h"
#include "store_fixture.h"
#include "temp_dir.h"

namespace vek::data::repo {
namespace {

using store_testing::FakeSearchIndex;
using store_testing::FakeVault;

// The half second in the fixed time shows how fractions are stored: .5 comes back as .500.
core::Tag make_tag(const std::string& id, const std::string& name) {
  core::Tag t;
  t.id = core::TagId(id);
  t.name = name;
  t.created_at = *core::parse_rfc3339("2025-03-04T05:06:07.5+00:00");
  return t;
}

struct TagsStore : store_testing::StoreFixture {
  std::shared_ptr<FakeSearchIndex> index = std::make_shared<FakeSearchIndex>();
  void SetUp() override {
    // The base SetUp creates repo, so the index can be attached only after it. The test keeps its
    // own pointer to see what the repository sends there.
    StoreFixture::SetUp();
    repo->set_search_index(index);
  }
  // Each successful call leaves one audit row, so the audit counts in the tests start from the
  // number of tags created.
  void create(const std::string& id, const std::string& name) {
    auto r = create_tag(*repo, make_tag(id, name), stored::AuditActor::User);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
  }
  // Success maps to "<ok>", so one string comparison checks both that a call failed and why.
  std::string error_of(const RepoResult<vek::Unit>& r) { return r.ok() ? "<ok>" : r.error().fmt(); }
};

TEST_F(TagsStore, CreateNormalisesTheNameAndRefusesDuplicatesInAnyCase) {
  create("t1", "  #Growth ");
  // Just one leading # is dropped, so this name is stored as #Hash. The audit text puts its own #
  // in front, which is why it reads ##Hash there.
  create("t2", "##Hash");
  EXPECT_EQ(lines("SELECT id, name, color, pinned, sort_order, created_at FROM tags ORDER BY id"),
            (std::vector<std::string>{"t1|Growth|<null>|0|<null>|2025-03-04T05:06:07.500+00:00",
                                      "t2|#Hash|<null>|0|<null>|2025-03-04T05:06:07.500+00:00"}));
  EXPECT_EQ(audit(), (std::vector<std::string>{"custom:tag.create|created tag '#Growth'|user",
                                               "custom:tag.create|created tag '##Hash'|user"}));
  EXPECT_EQ(index->tags["t1"], (std::pair<std::string, std::vector<std::string>>{"Growth", {}}));

  // All three are empty once spaces and one # are removed.
  for (const char* empty : {"   ", "#", " # "})
    EXPECT_EQ(error_of(create_tag(*repo, make_tag("t9", empty), stored::AuditActor::User)),
              "tag name must not be empty");
  // The same name in another case, and a taken id, fail at the table's constraints.
  EXPECT_NE(error_of(create_tag(*repo, make_tag("t3", "growth"), stored::AuditActor::User)), "<ok>");
  EXPECT_NE(error_of(create_tag(*repo, make_tag("t1", "Other"), stored::AuditActor::User)), "<ok>");
  // Still the two creations: the refused calls added neither an audit row nor an index entry.
  EXPECT_EQ(audit().size(), 2u);
  EXPECT_EQ(index->tags.size(), 2u);
  EXPECT_EQ(lines("SELECT COUNT(*) FROM tags"), std::vector<std::string>{"2"});
}

TEST_F(TagsStore, ListingIgnoresCaseAndFailsOnOneBadRow) {
  create("c", "cherry");
  create("a", "apple");
  create("b", "Banana");
  // Written by SQL to get odd values into the row. An unknown colour and a sort order of 2^32, one
  // more than 32 unsigned bits hold, are read as absent, and a pinned value of 2 reads as true.
  exec("UPDATE tags SET color = 'mauve', sort_order = 4294967296, pinned = 2 WHERE id = 'a'");
  auto tags = list_tags(*repo);
  ASSERT_TRUE(tags.ok());
  std::vector<std::string> names;
  for (const auto& t : *tags) names.push_back(t.name);
  // Plain byte order would put Banana first, since capitals sort before small letters.
  EXPECT_EQ(names, (std::vector<std::string>{"apple", "Banana", "cherry"}));
  EXPECT_EQ((*tags)[0].color, std::nullopt);
  EXPECT_EQ((*tags)[0].sort_order, std::nullopt);
  EXPECT_TRUE((*tags)[0].pinned);

  // Unlike the colour, an unreadable time is not dropped: one such row fails the whole listing.
  exec("UPDATE tags SET created_at = 'soon' WHERE id = 'b'");
  auto bad = list_tags(*repo);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().fmt().starts_with("malformed datetime value \"soon\": ")) << bad.error().fmt();
}

TEST_F(TagsStore, RenameChecksOtherNamesBeforeTheId) {
  create("t1", "Tech");
  create("t2", "Other");
  // The new name is normalised to TECH first and then compared with the other tags without regard
  // to case.
  EXPECT_EQ(error_of(rename_tag(*repo, core::TagId("t2"), " #TECH", stored::AuditActor::User)),
            "a tag named 'TECH' already exists");
  // Both the id and the name are wrong here; getting the name's message shows which check comes
  // first.
  EXPECT_EQ(error_of(rename_tag(*repo, core::TagId("nope"), "tech", stored::AuditActor::User)),
            "a tag named 'tech' already exists");
  EXPECT_EQ(error_of(rename_tag(*repo, core::TagId("nope"), "Fresh", stored::AuditActor::User)),
            "unknown tag: nope");
  EXPECT_EQ(error_of(rename_tag(*repo, core::TagId("t1"), "#", stored::AuditActor::User)),
            "tag name must not be empty");
  EXPECT_EQ(audit().size(), 2u);  // the two creations only

  // A name that reads like another's is that name, whatever hides in it or how wide it is.
  EXPECT_EQ(error_of(rename_tag(*repo, core::TagId("t2"), "\uFF34ech", stored::AuditActor::User)),
            "a tag named '\uFF34ech' already exists");
  // Creation makes the same comparison. U+FF34 is the fullwidth letter T, and the message repeats
  // the name as typed, not its folded form.
  EXPECT_EQ(error_of(create_tag(*repo, make_tag("t3", "\uFF34ECH"), stored::AuditActor::User)),
            "a tag named '\uFF34ECH' already exists");
  EXPECT_EQ(audit().size(), 2u);

  // A change of letter case alone is a rename of its own.
  ASSERT_TRUE(rename_tag(*repo, core::TagId("t1"), "tech", stored::AuditActor::Agent).ok());
  // The duplicate check looks at other tags only, or t1 would collide with its own old name here.
  EXPECT_EQ(audit().back(), "custom:tag.rename|renamed tag '#Tech' to '#tech'|agent");
  EXPECT_EQ(index->tags["t1"].first, "tech");
}

// A rename keeps the colour the tag showed: the one its old name gave, when it had none of
// its own, is stored with the new name; a chosen colour stays as it was.
TEST_F(TagsStore, RenameKeepsTheColourShown) {
  create("t1", "Theme 1");
  create("t2", "Theme 2");
  ASSERT_TRUE(set_tag_color(*repo, core::TagId("t2"), core::TagColor::Teal, stored::AuditActor::User).ok());
  // If both names gave the same automatic colour, the comparison below would pass even with the
  // colour lost, so that is ruled out first.
  ASSERT_NE(core::automatic_tag_color("Theme 1"), core::automatic_tag_color("Renamed theme"));
  ASSERT_TRUE(rename_tag(*repo, core::TagId("t1"), "Renamed theme", stored::AuditActor::User).ok());
  ASSERT_TRUE(rename_tag(*repo, core::TagId("t2"), "Other theme", stored::AuditActor::User).ok());
  // Computed from the old name instead of written out, so the test holds whatever colour the name
  // maps to.
  const std::string shown(core::automatic_tag_color("Theme 1").key());
  EXPECT_EQ(lines("SELECT id, name, color FROM tags ORDER BY id"),
            (std::vector<std::string>{"t1|Renamed theme|" + shown, "t2|Other theme|teal"}));
}

TEST_F(TagsStore, MembershipsAreAddedOnceAndLabelledByTicker) {
  create("t1", "Tech");
  // The ids differ from the tickers, so an audit text with AAPL proves that the ticker was looked
  // up.
  add_security("sec-aapl", "AAPL");
  add_security("sec-msft", "MSFT");

  // The result has three outcomes: true for a new membership, false for one that existed, and an
  // error. The dereferences below rely on there being no error.
  auto add = [&](const char* tag, const char* security) {
    return add_tag_member(*repo, core::TagId(tag), core::SecurityId(security), stored::AuditActor::User);
  };
  EXPECT_TRUE(*add("t1", "sec-msft"));
  EXPECT_TRUE(*add("t1", "sec-aapl"));
  EXPECT_FALSE(*add("t1", "sec-aapl"));           // already a member: nothing recorded
  EXPECT_TRUE(*add("t1", "ZZZ-RAW"));             // no securities row needed
  EXPECT_FALSE(add("missing", "sec-aapl").ok());  // the tag must exist

  // Five attempts leave three member rows after the creation: the repeat and the missing tag add
  // none, and ZZZ-RAW is labelled by its id.
  EXPECT_EQ(audit(), (std::vector<std::string>{"custom:tag.create|created tag '#Tech'|user",
                                               "custom:tag.member.add|tagged MSFT with #Tech|user",
                                               "custom:tag.member.add|tagged AAPL with #Tech|user",
                                               "custom:tag.member.add|tagged ZZZ-RAW with #Tech|user"}));
  // MSFT was added first, so this order shows that the labels are sorted.
  EXPECT_EQ(index->tags["t1"].second, (std::vector<std::string>{"AAPL", "MSFT", "ZZZ-RAW"}));

  auto remove = [&](const char* security) {
    return remove_tag_member(*repo, core::TagId("t1"), core::SecurityId(security), stored::AuditActor::User);
  };
  // Removing a security that is not a member succeeds with false and leaves no audit row.
  EXPECT_FALSE(*remove("sec-none"));
  EXPECT_TRUE(*remove("sec-aapl"));
  EXPECT_EQ(audit().back(), "custom:tag.member.remove|untagged AAPL from #Tech|user");
  EXPECT_EQ(audit().size(), 5u);
  EXPECT_EQ(index->tags["t1"].second, (std::vector<std::string>{"MSFT", "ZZZ-RAW"}));
  // Without a row to take a name or ticker from, the label is the id.
  EXPECT_EQ(tag_label(*repo, core::TagId("gone")), "gone");
  EXPECT_EQ(security_label(*repo, core::SecurityId("gone")), "gone");
}

TEST_F(TagsStore, SecurityMembershipsAreReadAsStored) {
  create("t1", "Growth");
  // Of these four rows, just the two whose type is exactly 'security' are read. 'Security' differs
  // in case, and the account row's unreadable time does no harm because the row is not used. VXUS
  // shows that a space and a Z are accepted in a time.
  exec(
      "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
      "('t1', 'security', 'VTI', '2025-01-02T03:04:05+00:00'), "
      "('t1', 'Security', 'BND', '2025-01-02T03:04:05+00:00'), "
      "('t1', 'account', 'acc-1', 'not a time'), "
      "('t1', 'security', 'VXUS', '2025-01-03 00:00:00Z')");
  auto list = list_security_tag_memberships(*repo);
  ASSERT_TRUE(list.ok()) << list.error().fmt();
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0], (SecurityTagMembership{core::TagId("t1"), core::SecurityId("VTI"),
                                               core::parse_rfc3339("2025-01-02T03:04:05Z").value()}));
  EXPECT_EQ((*list)[1].security_id, core::SecurityId("VXUS"));

  // The same kind of unreadable time on a security row fails the whole read.
  exec(
      "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
      "('t1', 'security', 'BAD', 'yesterday')");
  list = list_security_tag_memberships(*repo);
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error().fmt().rfind("malformed datetime value", 0), 0u) << list.error().fmt();
}

TEST_F(TagsStore, DeleteRemovesMembershipsInOneTransaction) {
  create("t1", "Tech");
  create("t2", "Keep");
  // Security A is also given to t2, so a delete that matched on the security instead of the tag
  // would be noticed.
  for (const char* s : {"A", "B", "C"})
    ASSERT_TRUE(add_tag_member(*repo, core::TagId("t1"), core::SecurityId(s), stored::AuditActor::User).ok());
  ASSERT_TRUE(add_tag_member(*repo, core::TagId("t2"), core::SecurityId("A"), stored::AuditActor::User).ok());

  ASSERT_TRUE(delete_tag(*repo, core::TagId("t1"), stored::AuditActor::Agent).ok());
  // The number in the text counts the memberships removed with the tag, here A, B and C.
  EXPECT_EQ(audit().back(), "custom:tag.delete|deleted tag '#Tech' (3 memberships)|agent");
  EXPECT_EQ(lines("SELECT tag_id, entity_id FROM tag_memberships"), std::vector<std::string>{"t2|A"});
  EXPECT_EQ(index->deleted, std::vector<std::string>{"t1"});

  // Deleting a tag that is already gone is an error and must leave the audit as it was.
  const size_t before = audit().size();
  EXPECT_EQ(error_of(delete_tag(*repo, core::TagId("t1"), stored::AuditActor::User)), "unknown tag: t1");
  EXPECT_EQ(audit().size(), before);
}

// An empty security id names nothing: every write that would store one is refused with
// the reason, and nothing is written.
TEST_F(TagsStore, NothingIsStoredUnderAnEmptySecurityId) {
  create("t1", "Tech");
  const std::string refused = "a security needs an id; the id is empty";
  EXPECT_EQ(error_of(add_chart_only_security(*repo, core::SecurityId(""), "ZZZZ")), refused);
  // Ticker and name are filled in below, so the empty id is the one reason left to refuse it.
  core::Security blank;
  blank.ticker = "ZZZZ";
  blank.name = "ZZZZ";
  EXPECT_EQ(error_of(upsert_security(*repo, blank)), refused);
  auto member = add_tag_member(*repo, core::TagId("t1"), core::SecurityId(""), stored::AuditActor::User);
  ASSERT_FALSE(member.ok());
  EXPECT_EQ(member.error().fmt(), refused);
  // The kind of error is checked as well as its text, since callers can tell kinds apart without
  // reading messages.
  EXPECT_TRUE(member.error().error.is<core::CoreError::InvalidInput>());
  EXPECT_EQ(lines("SELECT COUNT(*) FROM securities WHERE id = ''"), std::vector<std::string>{"0"});
  EXPECT_EQ(lines("SELECT COUNT(*) FROM tag_memberships"), std::vector<std::string>{"0"});
  EXPECT_EQ(audit().size(), 1u) << "only the tag's creation";
}

TEST_F(TagsStore, RecolourPinAndDescribeAuditEvenWithoutARow) {
  create("t1", "Tech");
  // No tag has the id none; it is used to show that pinning succeeds without a matching row.
  const core::TagId t1("t1"), none("none");
  ASSERT_TRUE(set_tag_color(*repo, t1, core::TagColor::Teal, stored::AuditActor::User).ok());
  EXPECT_EQ(lines("SELECT color FROM tags"), std::vector<std::string>{"teal"});
  // nullopt clears the stored colour; the audit calls that auto.
  ASSERT_TRUE(set_tag_color(*repo, t1, std::nullopt, stored::AuditActor::User).ok());
  ASSERT_TRUE(set_tag_pinned(*repo, t1, true, stored::AuditActor::User).ok());
  ASSERT_TRUE(set_tag_description(*repo, t1, std::string("chips"), stored::AuditActor::User).ok());
  // Changes no row, yet is audited as "unpinned tag none" with the sync actor.
  ASSERT_TRUE(set_tag_pinned(*repo, none, false, stored::AuditActor::Sync).ok());
  EXPECT_EQ(lines("SELECT color, pinned, description FROM tags"), std::vector<std::string>{"<null>|1|chips"});
  ASSERT_TRUE(set_tag_description(*repo, t1, std::nullopt, stored::AuditActor::User).ok());
  EXPECT_EQ(lines("SELECT description FROM tags"), std::vector<std::string>{"<null>"});

  // The first row is the tag's creation and is skipped. Setting and clearing a description give
  // the same audit text.
  const std::vector<std::string> all = audit();
  EXPECT_EQ(
      std::vector<std::string>(all.begin() + 1, all.end()),
      (std::vector<std::string>{
          "custom:tag.recolor|set tag t1 color to teal|user",
          "custom:tag.recolor|set tag t1 color to auto|user", "custom:tag.pin|pinned tag t1|user",
          "custom:tag.describe|updated description of tag t1|user", "custom:tag.pin|unpinned tag none|sync",
          "custom:tag.describe|updated description of tag t1|user"}));
}

// Five tagged note files and one without the tag, in a vault on disk.
struct TagRenameInVault : TagsStore {
  testing::TempDir root;
  std::shared_ptr<FakeVault> vault;
  std::vector<std::string> order;  // the tagged files in the vault's walk order

  void SetUp() override {
    TagsStore::SetUp();
    vault = std::make_shared<FakeVault>(root.path());
    repo->set_vault(vault);
    create("t1", "Tech");
    // The files vary what the rewrite must handle: the tag twice in different case, beside another
    // tag, in mixed case, and in a subfolder with an upper-case extension. notes.txt names the tag
    // too but is not a markdown file.
    testing::write_bytes(root / "a.md", "tags: tech,TECH\nbody a\n");
    testing::write_bytes(root / "b.md", "tags: Growth,Tech\nbody b\n");
    testing::write_bytes(root / "c.md", "tags: TeCh\nbody c\n");
    std::filesystem::create_directories(root / "sub");
    testing::write_bytes(root / "sub/d.MD", "tags: tech\nbody d\n");
    testing::write_bytes(root / "e.md", "tags: Tech\nbody e\n");
    // The CRLF ending would show it if a file without the tag were rewritten with other line ends.
    testing::write_bytes(root / "plain.md", "tags: Other\nuntouched\r\n");
    testing::write_bytes(root / "notes.txt", "tags: Tech\n");
    // The order of directory entries is not specified, so it is taken from the vault's own
    // collector and not written out here.
    std::vector<std::filesystem::path> files;
    notes_vault::collect_markdown_files(root.path(), 0, files);
    for (const auto& f : files)
      if (f.filename() != "plain.md") order.push_back(f.lexically_relative(root.path()).generic_string());
    // If the collector missed a file or took in notes.txt, the tests that index into order would
    // mean nothing.
    ASSERT_EQ(order.size(), 5u);
  }
  std::string file(const std::string& rel) { return testing::read_text(root / rel); }
};

TEST_F(TagRenameInVault, RewritesEveryNoteThatNamesTheTag) {
  ASSERT_TRUE(rename_tag(*repo, core::TagId("t1"), "Technology", stored::AuditActor::User).ok());
  // A rename replaces each mention in place and does not join repeats, so both remain.
  EXPECT_EQ(file("a.md"), "tags: Technology,Technology\nbody a\n");
  EXPECT_EQ(file("b.md"), "tags: Growth,Technology\nbody b\n");
  EXPECT_EQ(file("sub/d.MD"), "tags: Technology\nbody d\n");
  EXPECT_EQ(file("plain.md"), "tags: Other\nuntouched\r\n");
  EXPECT_EQ(file("notes.txt"), "tags: Tech\n");
  // One digest for each rewritten file; plain.md gets none because it was not written.
  EXPECT_EQ(vault->meta().digests.size(), 5u);
  EXPECT_EQ(vault->meta().digests["sub/d.MD"], notes_vault::content_digest(file("sub/d.MD")));
  // The metadata is saved once after the whole walk, not once per file.
  EXPECT_EQ(vault->meta_saves, 1);
  EXPECT_FALSE(vault->meta().dirty);

  // A save less than five seconds ago leaves the metadata dirty for later.
  ASSERT_TRUE(rename_tag(*repo, core::TagId("t1"), "Tech", stored::AuditActor::User).ok());
  EXPECT_EQ(file("c.md"), "tags: Tech\nbody c\n");
  EXPECT_EQ(vault->meta_saves, 1);
  EXPECT_TRUE(vault->meta().dirty);
}

TEST_F(TagRenameInVault, ACaseChangeLeavesTheFilesAlone) {
  ASSERT_TRUE(rename_tag(*repo, core::TagId("t1"), "TECH", stored::AuditActor::User).ok());
  EXPECT_EQ(file("c.md"), "tags: TeCh\nbody c\n");
  // Tags in notes are matched without regard to case, so TeCh still names the tag and no file is
  // written. No digest is the proof of that.
  EXPECT_TRUE(vault->meta().digests.empty());
  EXPECT_EQ(lines("SELECT name FROM tags"), std::vector<std::string>{"TECH"});
}

TEST_F(TagRenameInVault, AFailedWriteStopsTheWalkButNotTheRename) {
  // The third write's temporary name is taken by a folder, so that write fails.
  std::filesystem::create_directories(root.path() / std::filesystem::path(order[2]).parent_path() /
                                      (".vek-write-" + std::to_string(::getpid()) + "-2.tmp"));
  // The capture must exist before the rename to catch its log message.
  log::Capture logs;
  ASSERT_TRUE(rename_tag(*repo, core::TagId("t1"), "Technology", stored::AuditActor::User).ok());
  // The first two files in walk order carry the new name; the one that failed and those after it
  // keep the old.
  for (size_t i = 0; i < order.size(); ++i)
    EXPECT_EQ(file(order[i]).find("Technology") != std::string::npos, i < 2) << order[i];
  EXPECT_EQ(logs.count("tag changed in the database but not in every note file"), 1u);
  // The walk stopped early, so the metadata is not saved, though the digests of the two written
  // files are kept in memory.
  EXPECT_EQ(vault->meta_saves, 0);
  EXPECT_EQ(vault->meta().digests.size(), 2u);
  EXPECT_EQ(lines("SELECT name FROM tags"), std::vector<std::string>{"Technology"});
}

// Notes tagged with the merged tag: their links move in the same transaction (the row's
// place kept, a note already linked to the target keeping one link) and their files list
// the target instead, once.
TEST_F(TagRenameInVault, AMergeMovesTheNotesTagsAndRewritesTheirFiles) {
  create("t2", "Growth");
  // The one membership to move; the audit text below counts it and leaves the note links out.
  exec(
      "INSERT INTO tag_memberships (tag_id, entity_type, entity_id, added_at) VALUES "
      "('t1', 'security', 'AAPL', '2025-01-01T00:00:00+00:00')");
  for (const char* id : {"n1", "n2", "n3"})
    exec(std::string(
             "INSERT INTO user_events (id, scope, event_date, title, created_at, updated_at) VALUES ('") +
         id +
         "', 'portfolio', '2025-01-01', 'note', '2025-01-01T00:00:00+00:00', '2025-01-01T00:00:00+00:00')");
  // n1 is linked to the merged tag alone, n2 to both tags, and n3 to neither. So n1's link changes
  // to t2, n2's second link disappears, and n3 stays as it is.
  exec(
      "INSERT INTO note_links (note_id, entity_type, entity_id, added_at) VALUES "
      "('n1', 'tag', 't1', 'x'), ('n1', 'portfolio', '', 'x'), "
      "('n2', 'tag', 't2', 'x'), ('n2', 'tag', 't1', 'x'), "
      "('n3', 'security', 'AAPL', 'x')");

  // The surviving tag comes first and the one to be dissolved second.
  ASSERT_TRUE(merge_tags(*repo, core::TagId("t2"), core::TagId("t1")).ok());
  // Ordering by rowid is what shows that n1's tag link kept its place ahead of the portfolio link.
  EXPECT_EQ(lines("SELECT note_id, entity_type, entity_id FROM note_links ORDER BY note_id, rowid"),
            (std::vector<std::string>{"n1|tag|t2", "n1|portfolio|", "n2|tag|t2", "n3|security|AAPL"}));
  EXPECT_EQ(lines("SELECT tag_id, entity_id FROM tag_memberships"), std::vector<std::string>{"t2|AAPL"});
  EXPECT_EQ(lines("SELECT id FROM tags"), std::vector<std::string>{"t2"});
  EXPECT_EQ(audit().back(), "custom:tag.merge|merged tag '#Tech' into '#Growth' (1 memberships moved)|user");

  // Replacing each mention would give Growth twice here; a merge lists the target once, where a
  // rename keeps repeats.
  EXPECT_EQ(file("a.md"), "tags: Growth\nbody a\n");
  EXPECT_EQ(file("b.md"), "tags: Growth\nbody b\n") << "listed once";
  EXPECT_EQ(file("sub/d.MD"), "tags: Growth\nbody d\n");
  EXPECT_EQ(file("plain.md"), "tags: Other\nuntouched\r\n");
  EXPECT_EQ(vault->meta().digests["b.md"], notes_vault::content_digest(file("b.md")));
}

// A deleted tag leaves no note linked to it: the links go in the tag's transaction (a note
// it led takes its scope from the next link) and the files stop listing it.
TEST_F(TagRenameInVault, ADeleteUnlinksTheNotesAndTakesTheTagOutOfTheirFiles) {
  create("t2", "Growth");
  // AAPL gets a securities row and GONE does not, which decides below whether a note can take its
  // scope from that link.
  add_security("AAPL", "AAPL");
  for (const char* id : {"n1", "n2", "n3"})
    exec(std::string(
             "INSERT INTO user_events (id, scope, event_date, title, created_at, updated_at) VALUES ('") +
         id +
         "', 'portfolio', '2025-01-01', 'note', '2025-01-01T00:00:00+00:00', '2025-01-01T00:00:00+00:00')");
  // t1 leads n1 and n3, while n2 is led by t2 and has t1 second, so only n1 and n3 lose their
  // first link.
  exec(
      "INSERT INTO note_links (note_id, entity_type, entity_id, added_at) VALUES "
      "('n1', 'tag', 't1', 'x'), ('n1', 'security', 'AAPL', 'x'), "
      "('n2', 'tag', 't2', 'x'), ('n2', 'tag', 't1', 'x'), "
      "('n3', 'tag', 't1', 'x'), ('n3', 'security', 'GONE', 'x')");

  const auto deleted = delete_tag(*repo, core::TagId("t1"), stored::AuditActor::User);
  ASSERT_TRUE(deleted.ok()) << deleted.error().fmt();
  EXPECT_EQ(lines("SELECT note_id, entity_type, entity_id FROM note_links ORDER BY note_id, rowid"),
            (std::vector<std::string>{"n1|security|AAPL", "n2|tag|t2", "n3|security|GONE"}));
  // n1 takes the scope of its next link, the security AAPL. n3's next link names a security with
  // no row, so it stays at portfolio with no security id, and n2 keeps its scope because its first
  // link remains.
  EXPECT_EQ(lines("SELECT id, scope, security_id FROM user_events ORDER BY id"),
            (std::vector<std::string>{"n1|security|AAPL", "n2|portfolio|<null>", "n3|portfolio|<null>"}));

  // The comma goes along with the removed tag, leaving Growth alone on the line.
  EXPECT_EQ(file("b.md"), "tags: Growth\nbody b\n");
  for (const char* rel : {"a.md", "c.md", "sub/d.MD", "e.md"})
    EXPECT_EQ(file(rel).find("ech"), std::string::npos) << rel << ": " << file(rel);
  EXPECT_EQ(file("plain.md"), "tags: Other\nuntouched\r\n");
  EXPECT_EQ(vault->meta().digests["b.md"], notes_vault::content_digest(file("b.md")));
}

// A merge that fails moves nothing: not the links, not the files.
TEST_F(TagRenameInVault, AMergeThatCannotRunLeavesNotesAlone) {
  exec(
      "INSERT INTO user_events (id, scope, event_date, title, created_at, updated_at) VALUES "
      "('n1', 'portfolio', '2025-01-01', 'note', '2025-01-01T00:00:00+00:00', '2025-01-01T00:00:00+00:00')");
  exec("INSERT INTO note_links (note_id, entity_type, entity_id, added_at) VALUES ('n1', 'tag', 't1', 'x')");
  // The target is missing while the tag to dissolve exists, so the refusal has to come before any
  // link is moved.
  EXPECT_EQ(error_of(merge_tags(*repo, core::TagId("missing"), core::TagId("t1"))),
            "merge requires two existing tags");
  EXPECT_EQ(error_of(merge_tags(*repo, core::TagId("t1"), core::TagId("t1"))),
            "cannot merge a tag into itself");
  // Checked after both refusals: the link still names t1 and the file still lists Tech.
  EXPECT_EQ(lines("SELECT entity_id FROM note_links"), std::vector<std::string>{"t1"});
  EXPECT_EQ(file("b.md"), "tags: Growth,Tech\nbody b\n");
}

}  // namespace
}  // namespace vek::data::repo
