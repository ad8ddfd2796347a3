/*
 * Exercises saving, listing, deleting and tracing notes against a test database, with a fake vault
 * standing where note files would be written or trashed. Builders make notes with fixed values,
 * the store functions write them, and the tests then read the tables, the audit log, the captured
 * log or the fake's records to see what happened. Database rows are the primary record: the vault
 * step comes after the commit, and its failure does not undo them. Several tests change rows
 * behind the store's back, by raw SQL or a second connection, to pin down how it reads odd data
 * and when it refuses to overwrite.
 */
#include <gtest/gtest.h>

#include "data/repo/notes.h"
#include "data/repo/tags.h"
#include "data/stored/values.h"
#include "fake_vault.h"
#include "instant_text.h"
#include "log/log.h"
#include "store_fixture.h"
#include "temp_dir.h"

namespace vek::data::repo {
namespace {

using core::NoteLink;
using core::NoteScope;
using testing::instant;

core::NoteAttachment attachment(const char* id, const char* target, std::optional<std::string> title = {}) {
  core::NoteAttachment a;
  a.id = core::AttachmentId(id);
  a.kind = std::string_view(target).starts_with("http") ? core::NoteAttachmentKind::Url
                                                        : core::NoteAttachmentKind::File;
  a.target = target;
  a.title = std::move(title);
  a.added_at = instant("2025-02-01T10:00:00.25Z");
  return a;
}

// Equal arguments give equal notes, which whole-note comparisons rely on. The event date is the
// same for each note unless a test changes it, so ordering then falls to the id. The two
// timestamps differ, so swapping them in storage would show.
core::UserEvent note(const char* id, const char* title, std::vector<NoteLink> links = {},
                     NoteScope scope = NoteScope::portfolio()) {
  core::UserEvent n;
  n.id = core::UserEventId(id);
  n.scope = std::move(scope);
  n.event_date = *core::parse_date("2025-03-01");
  n.title = title;
  n.body = "body of " + std::string(id);
  n.created_at = instant("2025-03-01T09:00:00Z");
  n.updated_at = instant("2025-03-02T09:00:00.5Z");
  n.links = std::move(links);
  return n;
}

// The fixture keeps its own shared pointer to the vault, so a test can still read the fake's
// records after the repo's vault is set to null. The temporary directory must stay declared before
// the vault, whose initializer uses its path.
struct NotesStore : store_testing::StoreFixture {
  testing::TempDir root;
  std::shared_ptr<store_testing::FakeVault> vault = std::make_shared<store_testing::FakeVault>(root.path());

  // S1, S2 and A1 are the entities that scopes and links refer to. No tags are added here, yet
  // notes linked to tag t1 or t9 still save: a tag link does not need a tag row.
  void SetUp() override {
    StoreFixture::SetUp();
    repo->set_vault(vault);
    add_security("S1", "AAA");
    add_security("S2", "BBB");
    add_account("A1");
  }
  // A fatal assertion needs a void function and leaves only this helper, so the calling test runs
  // on after a failed save. No file is written by default, which keeps the vault's records empty
  // unless a test asks for one.
  void save(const core::UserEvent& n, stored::AuditActor actor = stored::AuditActor::User,
            bool write_file = false) {
    auto r = save_note(*repo, n, actor, write_file);
    ASSERT_TRUE(r.ok()) << r.error().fmt();
  }
  std::string list_error() {
    auto l = list_user_events(*repo);
    return l.ok() ? "<ok>" : l.error().fmt();
  }
};

// The note's own scope counts only when it has no links. In n-tag-first the leading tag has no
// scope column, so the row becomes portfolio with two nulls, although both the own scope and the
// second link name S1.
TEST_F(NotesStore, ScopeColumnsComeFromTheFirstLinkOnly) {
  const struct {
    const char* id;
    std::vector<NoteLink> links;
    NoteScope own;
    const char* row;
    std::vector<std::string> link_rows;
  } cases[] = {
      {"n-own", {}, NoteScope::security(core::SecurityId("S1")), "security|S1|<null>", {}},
      {"n-tag-first",
       {NoteLink::tag(core::TagId("t1")), NoteLink::security(core::SecurityId("S1"))},
       NoteScope::security(core::SecurityId("S1")),
       "portfolio|<null>|<null>",
       {"tag|t1", "security|S1"}},
      {"n-account-first",
       {NoteLink::account(core::AccountId("A1")), NoteLink::security(core::SecurityId("S2"))},
       NoteScope::portfolio(),
       "account|<null>|A1",
       {"account|A1", "security|S2"}},
      {"n-repeats",
       {NoteLink::portfolio(), NoteLink::security(core::SecurityId("S2")), NoteLink::portfolio()},
       NoteScope::account(core::AccountId("A1")),
       "portfolio|<null>|<null>",
       {"portfolio|", "security|S2"}},
  };
  for (const auto& c : cases) {
    save(note(c.id, "T", c.links, c.own));
    EXPECT_EQ(lines("SELECT scope, security_id, account_id FROM user_events WHERE id = ?", {c.id}),
              std::vector<std::string>{c.row})
        << c.id;
    // Row order shows that links are inserted in the order given. In n-repeats the second
    // portfolio link is dropped, leaving two rows from three links, and a portfolio link stores an
    // empty entity id.
    EXPECT_EQ(lines("SELECT entity_type, entity_id FROM note_links WHERE note_id = ? ORDER BY rowid", {c.id}),
              c.link_rows)
        << c.id;
  }
}

// A second save under the same id replaces the links and attachments as whole sets: nothing from
// the first save's lists is merged in.
TEST_F(NotesStore, SavingAgainReplacesAllButCreatedAt) {
  core::UserEvent n =
      note("n1", "First", {NoteLink::security(core::SecurityId("S1")), NoteLink::tag(core::TagId("t1"))});
  n.attachments = {attachment("att-1", "https://a.test/"), attachment("att-2", "attachments/n1/f.pdf", "F")};
  save(n);

  core::UserEvent again = note("n1", "Second", {NoteLink::account(core::AccountId("A1"))});
  // This differs from the stored creation time on purpose: the row must keep 2025-03-01 from the
  // first save and ignore 2030.
  again.created_at = instant("2030-01-01T00:00:00Z");
  again.updated_at = instant("2025-04-01T00:00:00.123456Z");
  again.end_date = *core::parse_date("2025-03-09");
  again.attachments = {attachment("att-2", "attachments/n1/g.pdf")};
  save(again, stored::AuditActor::Agent);

  EXPECT_EQ(lines("SELECT title, scope, account_id, end_date, created_at, updated_at FROM user_events"),
            std::vector<std::string>{
                "Second|account|A1|2025-03-09|2025-03-01T09:00:00+00:00|2025-04-01T00:00:00.123456+00:00"});
  // A link has no time of its own in the note, so its added_at is taken from the note's
  // updated_at.
  EXPECT_EQ(lines("SELECT entity_type, entity_id, added_at FROM note_links"),
            std::vector<std::string>{"account|A1|2025-04-01T00:00:00.123456+00:00"});
  // att-1 is gone because the new list omits it, and att-2 loses its title "F" because the new
  // attachment has none.
  EXPECT_EQ(lines("SELECT id, note_id, target, title FROM note_attachments"),
            std::vector<std::string>{"att-2|n1|attachments/n1/g.pdf|<null>"});
  // Whether a save is logged as created or updated depends on the row already being there, and the
  // detail quotes the title as of that save.
  EXPECT_EQ(audit(),
            (std::vector<std::string>{"custom:user_event.created|created user event n1 ('First')|user",
                                      "custom:user_event.updated|updated user event n1 ('Second')|agent"}));

  // An attachment id of another note moves to the note saved last.
  core::UserEvent other = note("n2", "Other");
  // Reusing att-2 here takes it away from n1 instead of failing on the duplicate id, so one row
  // remains and it belongs to n2.
  other.attachments = {attachment("att-2", "https://moved.test/")};
  save(other);
  EXPECT_EQ(lines("SELECT id, note_id FROM note_attachments"), std::vector<std::string>{"att-2|n2"});
}

TEST_F(NotesStore, AFailedSaveLeavesTheStoredNoteAsItWas) {
  save(note("n1", "Before", {NoteLink::security(core::SecurityId("S1"))}));
  // The trigger makes the save fail at its attachment insert, so anything the save had already
  // written must be rolled back with it.
  exec(
      "CREATE TRIGGER refuse_attachments BEFORE INSERT ON note_attachments BEGIN SELECT RAISE(ABORT, 'no "
      "room'); "
      "END");
  core::UserEvent again = note("n1", "After", {NoteLink::account(core::AccountId("A1"))});
  again.attachments = {attachment("att-1", "https://a.test/")};
  auto r = save_note(*repo, again, stored::AuditActor::User, true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().fmt(), "no room");
  EXPECT_EQ(lines("SELECT title, scope FROM user_events"), std::vector<std::string>{"Before|security"});
  EXPECT_EQ(lines("SELECT entity_type, entity_id FROM note_links"), std::vector<std::string>{"security|S1"});
  // The single entry is from the first save; the failed one must leave no trace in the audit log
  // either.
  EXPECT_EQ(audit().size(), 1u);
  // A file was requested, so an empty record proves that the vault is not reached when the
  // transaction fails.
  EXPECT_TRUE(vault->written.empty());
}

TEST_F(NotesStore, ListingRoundTripsInDateThenIdOrder) {
  // The own scope matches the first link because saving derives the scope from that link; any
  // other value would come back changed and break the comparison.
  core::UserEvent b = note("b", "B",
                           {NoteLink::security(core::SecurityId("S2")), NoteLink::portfolio(),
                            NoteLink::tag(core::TagId("t9")), NoteLink::account(core::AccountId("A1"))},
                           NoteScope::security(core::SecurityId("S2")));
  // The ids run against the alphabet so that sorting attachments by id would be noticed. The
  // trailing blank in the first target must survive storage.
  b.attachments = {attachment("att-z", "https://z.test/ "), attachment("att-a", "attachments/b/a.png", "A")};
  b.kind = core::UserEventKind::Research;
  b.color = "#aabbcc";
  core::UserEvent a = note("a", "A");
  // An absent body has to come back absent, not as an empty string.
  a.body.reset();
  a.end_date = *core::parse_date("2025-03-05");
  core::UserEvent early = note("z-early", "Early");
  early.event_date = *core::parse_date("2024-12-31");
  // Saved in the reverse of the expected order. The date sorts first, so z-early leads with
  // 2024-12-31 despite its id, and a precedes b on their shared date.
  for (const auto* n : {&b, &a, &early}) save(*n);

  auto list = list_user_events(*repo);
  ASSERT_TRUE(list.ok()) << list.error().fmt();
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0], early);
  EXPECT_EQ((*list)[1], a);
  EXPECT_EQ((*list)[2], b);  // links and attachments in the order of the save
}

// One unreadable row fails the whole listing instead of being left out. Names are matched by exact
// case, so 'Security' is unknown. Only the start of each message is compared, because the
// malformed-value messages continue with further detail.
TEST_F(NotesStore, BrokenRowsFailTheListingWithTheirOwnMessage) {
  save(note("n1", "T", {NoteLink::security(core::SecurityId("S1"))}));
  const struct {
    const char* sql;
    const char* message_start;
  } cases[] = {
      {"UPDATE user_events SET security_id = NULL", "security-scoped user event is missing security_id"},
      {"UPDATE user_events SET scope = 'account'", "account-scoped user event is missing account_id"},
      {"UPDATE user_events SET scope = 'Security'", "unknown user event scope: Security"},
      {"UPDATE user_events SET kind = 'Note'", "unknown user event kind: Note"},
      {"UPDATE user_events SET event_date = '2025-13-01'", "malformed date value \"2025-13-01\": "},
      {"UPDATE user_events SET updated_at = 'yesterday'", "malformed datetime value \"yesterday\": "},
  };
  // One connection, so that the savepoint and the pragma hold for the reads.
  auto conn = repo->connection();
  ASSERT_TRUE(conn.ok());
  sql::Connection& c1 = **conn;
  auto error_on = [&] {
    auto l = list_user_events_on(c1);
    return l.ok() ? std::string("<ok>") : l.error().fmt();
  };
  for (const auto& c : cases) {
    db_testing::exec(c1, "SAVEPOINT broken");
    // The schema's checks refuse some of these texts: write them past the checks.
    db_testing::exec(c1, "PRAGMA ignore_check_constraints = ON");
    db_testing::exec(c1, c.sql);
    EXPECT_TRUE(error_on().starts_with(c.message_start)) << c.sql << ": " << error_on();
    db_testing::exec(c1, "PRAGMA ignore_check_constraints = OFF");
    db_testing::exec(c1, "ROLLBACK TO broken");
    // Rolling back to a savepoint undoes the changes but leaves the savepoint open; releasing it
    // keeps them from piling up across the cases.
    db_testing::exec(c1, "RELEASE broken");
  }
  // A clean read at the end shows that each case was really undone, so no case saw the damage of
  // an earlier one.
  EXPECT_EQ(error_on(), "<ok>");
}

TEST_F(NotesStore, UnknownLinkTypesAndKindsAreSkippedBadTimesAreNot) {
  core::UserEvent n = note("n1", "T", {NoteLink::security(core::SecurityId("S1"))});
  n.attachments = {attachment("att-1", "https://a.test/")};
  save(n);
  auto conn = repo->connection();
  ASSERT_TRUE(conn.ok());
  sql::Connection& c = **conn;
  db_testing::exec(c, "PRAGMA ignore_check_constraints = ON");
  // Both rows carry the unreadable time 'x'. The widget link is skipped for its type, while the
  // portfolio link is kept, with its time ignored and its 'junk' id dropped.
  db_testing::exec(c,
                   "INSERT INTO note_links (note_id, entity_type, entity_id, added_at) VALUES "
                   "('n1', 'widget', 'w', 'x'), ('n1', 'portfolio', 'junk', 'x')");
  // The unknown kind is skipped before the time 'x' can matter; for a known kind such a time is an
  // error, as the end of the test shows.
  db_testing::exec(c,
                   "INSERT INTO note_attachments (id, note_id, kind, target, added_at) VALUES "
                   "('att-2', 'n1', 'blob', 't', 'x')");
  db_testing::exec(c, "PRAGMA ignore_check_constraints = OFF");
  // A malformed end date only reads as no end date, whereas a malformed event date fails the
  // listing.
  db_testing::exec(c, "UPDATE user_events SET end_date = '2025-13-40'");
  log::Capture logs;
  auto list = list_user_events_on(c);
  ASSERT_TRUE(list.ok()) << list.error().fmt();
  EXPECT_EQ(list->front().links,
            (std::vector<NoteLink>{NoteLink::security(core::SecurityId("S1")), NoteLink::portfolio()}));
  EXPECT_EQ(list->front().attachments.size(), 1u);
  EXPECT_EQ(list->front().end_date, std::nullopt);
  EXPECT_EQ(logs.count("skipping note link with an unrecognized entity type"), 1u);
  EXPECT_EQ(logs.count("skipping note attachment with an unrecognized kind"), 1u);

  db_testing::exec(c, "UPDATE note_attachments SET added_at = 'yesterday' WHERE id = 'att-1'");
  auto bad = list_user_events_on(c);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().fmt().starts_with("malformed datetime value \"yesterday\": ")) << bad.error().fmt();
}

// The title in the audit detail comes from the stored row, since the caller passes only an id.
// Deleting an unknown id is an error and adds no audit entry, so the count stays at the two saves.
TEST_F(NotesStore, DeleteNeedsARowAndTrashesTheFileAfterTheCommit) {
  core::UserEvent n = note("n1", "Gone", {NoteLink::security(core::SecurityId("S1"))});
  n.attachments = {attachment("att-1", "attachments/n1/a.pdf")};
  save(n);
  save(note("n2", "Kept"));

  auto unknown = delete_note(*repo, core::UserEventId("nope"), stored::AuditActor::User, true);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().fmt(), "unknown user event: nope");
  EXPECT_EQ(audit().size(), 2u);

  ASSERT_TRUE(delete_note(*repo, core::UserEventId("n1"), stored::AuditActor::Agent, true).ok());
  EXPECT_EQ(audit().back(), "custom:user_event.deleted|deleted user event n1 ('Gone')|agent");
  EXPECT_EQ(lines("SELECT COUNT(*) FROM note_links"), std::vector<std::string>{"0"});
  EXPECT_EQ(lines("SELECT COUNT(*) FROM note_attachments"), std::vector<std::string>{"0"});
  EXPECT_EQ(vault->trashed, std::vector<std::string>{"n1"});

  // The reconcile's delete moves no file; a failing trash move is only a warning.
  ASSERT_TRUE(delete_note(*repo, core::UserEventId("n2"), stored::AuditActor::Import, false).ok());
  EXPECT_EQ(vault->trashed.size(), 1u);
  save(note("n3", "Third"));
  vault->fail_with = "disk full";
  log::Capture logs;
  // The rows are already gone when the trash move fails, so the delete still reports success and
  // the failure is only logged.
  ASSERT_TRUE(delete_note(*repo, core::UserEventId("n3"), stored::AuditActor::User, true).ok());
  EXPECT_EQ(logs.count("note deleted from the database but its file could not be moved to .trash"), 1u);
}

TEST_F(NotesStore, TheFileStepFollowsTheCommitAndNeverFailsTheSave) {
  ASSERT_TRUE(create_tag(
                  *repo,
                  [] {
                    core::Tag t;
                    t.id = core::TagId("t1");
                    t.name = "Growth";
                    return t;
                  }(),
                  stored::AuditActor::User)
                  .ok());
  // Tag "gone" has no tag row, so it adds no name and the vault receives just "Growth".
  const core::UserEvent n =
      note("n1", "T", {NoteLink::tag(core::TagId("t1")), NoteLink::tag(core::TagId("gone"))});

  save(n, stored::AuditActor::Agent, true);
  ASSERT_EQ(vault->written.size(), 1u);
  EXPECT_EQ(vault->written[0].tag_names, std::vector<std::string>{"Growth"});
  EXPECT_TRUE(vault->written[0].agent_authored);
  // The user's own save takes no actor: it writes the file as not agent-authored, even though the
  // agent's save came before it.
  ASSERT_TRUE(save_note_task(*repo, n).ok());
  EXPECT_FALSE(vault->written.back().agent_authored);
  save(n, stored::AuditActor::Import, false);
  EXPECT_EQ(vault->written.size(), 2u);

  log::Capture logs;
  vault->fail_with = "read-only vault";
  save(note("n2", "Two"), stored::AuditActor::User, true);
  EXPECT_EQ(logs.count("note saved to the database but not to disk"), 1u);
  // The user's save says so, with the rows stored.
  auto task = save_note_task(*repo, note("n2", "Two again"));
  ASSERT_FALSE(task.ok());
  // Unlike save_note, this call reports the vault failure to its caller. The leading true says
  // that the rows were stored, so the caller must not treat the note as lost; the last two values
  // say that no other program interfered.
  EXPECT_EQ(task.error(), (NoteSaveError{true, "read-only vault", false, std::nullopt}));
  EXPECT_EQ(lines("SELECT title FROM user_events WHERE id = 'n2'"), std::vector<std::string>{"Two again"});
  // An exception from the vault is caught and logged under a message of its own, and the save
  // still succeeds.
  vault->throw_instead = true;
  save(note("n3", "Three"), stored::AuditActor::User, true);
  EXPECT_EQ(logs.count("note saved to the database but the vault write task failed"), 1u);
  EXPECT_EQ(lines("SELECT id FROM user_events ORDER BY id"), (std::vector<std::string>{"n1", "n2", "n3"}));

  // Unreadable tags only cost the names.
  vault->fail_with.reset();
  vault->throw_instead = false;
  // An unreadable time in the tags table makes reading the tags fail, but the file is still
  // written, just without names.
  exec("UPDATE tags SET created_at = 'bad'");
  save(n, stored::AuditActor::User, true);
  EXPECT_EQ(logs.count("note written to the database but tag names could not be read for the vault"), 1u);
  EXPECT_TRUE(vault->written.back().tag_names.empty());

  // Without a vault nothing is attempted.
  repo->set_vault(nullptr);
  save(n, stored::AuditActor::User, true);
  // Three writes were recorded in total: the agent's, the user's and the one without tag names.
  // Failed and thrown attempts are not counted by the fake.
  EXPECT_EQ(vault->written.size(), 3u);
}

// Another program writing the note's row (a second connection, as a script would) while an
// editor holds it: the editor's save, told what it read, leaves their text and its audit
// trail as they were and hands back what is stored; a save that knows their text, or that
// brings the same text, goes through.
TEST_F(NotesStore, ASaveDoesNotWriteOverARowChangedSinceItWasRead) {
  const core::UserEvent read = note("n1", "Plan");
  save(read);
  // Clears the entry of the first save, so that an empty log later proves the refused save added
  // none.
  exec("DELETE FROM audit_log");
  auto other = sql::Connection::open(dir.file("vek.db"), sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  ASSERT_TRUE(other->execute_batch("UPDATE user_events SET body = 'theirs' WHERE id = 'n1'").ok());
  core::UserEvent theirs = read;
  theirs.body = "theirs";

  core::UserEvent mine = read;
  mine.body = "mine";
  mine.updated_at += std::chrono::seconds(5);
  // These are the versions of the note that the caller has seen; the save compares what is stored
  // with them before it overwrites anything.
  const std::vector<core::UserEvent> knew_read{read};
  auto refused = save_note_task(*repo, mine, knew_read);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, kNoteChangedElsewhere);
  EXPECT_FALSE(refused.error().rows_stored);
  ASSERT_TRUE(refused.error().changed_elsewhere.has_value());
  EXPECT_EQ(refused.error().changed_elsewhere->body, std::optional<std::string>("theirs"));
  EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{"theirs"});
  EXPECT_TRUE(audit().empty());
  // A user's save normally writes a file too, so the refusal must come before that step.
  EXPECT_TRUE(vault->written.empty());

  struct Case {
    const char* what;
    // It is enough that one listed version matches the stored note. With {read, theirs} the stored
    // body "theirs" matches the second, so "mine" may replace it. An empty list turns the check
    // off.
    std::vector<core::UserEvent> known;
    std::string body;
  };
  const std::vector<Case> through{
      {"the person chose theirs was read", {read, theirs}, "mine"},
      {"the same text as theirs", {read}, "theirs"},
      {"no copy known: an unchecked save", {}, "unchecked"},
  };
  for (const Case& c : through) {
    // The previous case's save replaced the body, so the other program's text is put back before
    // each case.
    ASSERT_TRUE(other->execute_batch("UPDATE user_events SET body = 'theirs' WHERE id = 'n1'").ok());
    core::UserEvent n = mine;
    n.body = c.body;
    auto r = save_note_task(*repo, n, c.known);
    EXPECT_TRUE(r.ok()) << c.what << ": " << (r.ok() ? "" : r.error().fmt());
    EXPECT_EQ(lines("SELECT body FROM user_events"), std::vector<std::string>{c.body}) << c.what;
  }
}

// What the user's save writes besides the row is checked too: a link or an attachment another
// program (a connection of its own) added after the read, or the note deleted since, refuses
// the save and keeps theirs; a note never stored is no deleted one.
TEST_F(NotesStore, ASaveDoesNotDropLinksAddedOrBringBackANoteDeletedSinceItWasRead) {
  auto other = sql::Connection::open(dir.file("vek.db"), sql::OpenMode::ReadWrite);
  ASSERT_TRUE(other.ok()) << other.error().message;
  const struct {
    const char* id;
    const char* theirs;  // the other program's statement; %s stands for the note's id
    bool deleted;
    std::vector<std::string> links_after;
  } cases[] = {
      {"n-link",
       "INSERT INTO note_links (note_id, entity_type, entity_id, added_at) VALUES ('%s', 'security', 'S2', "
       "'2025-03-03T00:00:00Z')",
       false,
       {"security|S1", "security|S2"}},
      {"n-attachment",
       "INSERT INTO note_attachments (id, note_id, kind, target, title, added_at) VALUES ('att-x', '%s', "
       "'url', "
       "'https://example.org', NULL, '2025-03-03T00:00:00Z')",
       false,
       {"security|S1"}},
      {"n-deleted",
       "DELETE FROM note_links WHERE note_id = '%s'; DELETE FROM user_events WHERE id = '%s'",
       true,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const core::UserEvent read = note(c.id, "Plan", {NoteLink::security(core::SecurityId("S1"))});
    save(read);
    std::string statement = c.theirs;
    // Replaces every placeholder, as the delete statement has two. The loop ends because no id
    // contains the placeholder itself.
    for (size_t at; (at = statement.find("%s")) != std::string::npos;) statement.replace(at, 2, c.id);
    ASSERT_TRUE(other->execute_batch(statement).ok()) << statement;

    core::UserEvent mine = read;
    mine.body = "mine";
    mine.updated_at += std::chrono::seconds(5);
    const std::vector<core::UserEvent> knew_read{read};
    // For the added link and attachment the note's own row still equals what was read, so
    // comparing that row alone would let the save through and drop the additions.
    auto refused = save_note_task(*repo, mine, knew_read);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().deleted_elsewhere, c.deleted);
    // A stored copy can be handed back only while the note exists; after a deletion the flag alone
    // tells the caller.
    EXPECT_EQ(refused.error().changed_elsewhere.has_value(), !c.deleted);
    EXPECT_EQ(refused.error().message, c.deleted ? kNoteDeletedElsewhere : kNoteChangedElsewhere);
    const std::string id = c.id;
    EXPECT_EQ(lines("SELECT body FROM user_events WHERE id = '" + id + "'"),
              c.deleted ? std::vector<std::string>{} : std::vector<std::string>{"body of " + id});
    EXPECT_EQ(lines("SELECT entity_type || '|' || entity_id FROM note_links WHERE note_id = '" + id +
                    "' ORDER BY entity_id"),
              c.links_after);
  }

  // A new note whose first save did not land: its second save holds the first as read.
  core::UserEvent first = note("n-new", "New");
  core::UserEvent second = first;
  second.body = "more";
  const std::vector<core::UserEvent> knew_first{first};
  // As with n-deleted, there is no row and the list of known versions is not empty. The difference
  // is that n-new was never stored, so this save must create it.
  auto stored = save_note_task(*repo, second, knew_first);
  EXPECT_TRUE(stored.ok()) << (stored.ok() ? "" : stored.error().fmt());
  EXPECT_EQ(lines("SELECT body FROM user_events WHERE id = 'n-new'"), std::vector<std::string>{"more"});
}

TEST_F(NotesStore, AgentProvenanceFollowsTheAuditLog) {
  auto provenance = [&] {
    // A non-fatal check is used because fatal ones return without a value, which a lambda
    // returning a result cannot do. A failure yields an empty map and the test goes on.
    auto p = agent_note_provenance(*repo);
    EXPECT_TRUE(p.ok()) << (p.ok() ? "" : p.error().fmt());
    return p.ok() ? *p : AgentNoteProvenance{};
  };
  EXPECT_TRUE(provenance().empty());

  // Writes the log table directly, which allows details and times that the store itself would not
  // produce.
  auto row = [&](const char* action, const char* detail, const char* created_at, const char* actor) {
    exec("INSERT INTO audit_log (action, detail, created_at, actor) VALUES (?, ?, ?, ?)",
         {action, detail, created_at, actor});
  };
  const char* kCreated = "custom:user_event.created";
  row(kCreated, "created user event early ('x')", "2025-01-01T00:00:00+00:00", "agent");
  row("custom:agent.connected", "Claude Desktop", "bad time is fine here", "agent");
  row("custom:agent.connected", "Zed", "2025-01-02T00:00:00+00:00", "agent");
  row(kCreated, "created user event mine ('x')", "not a time either", "user");
  row(kCreated, "created user event later ('x')", "2025-01-03T00:00:00-01:00", "agent");
  row("custom:user_event.updated", "updated user event upd ('x')", "2025-01-04T00:00:00+00:00", "agent");
  row(kCreated, "created user event later ('again')", "2025-02-01T00:00:00+00:00", "agent");
  row(kCreated, "made user event odd ('x')", "2025-01-05T00:00:00+00:00", "agent");
  row(kCreated, "created user event  two-blanks", "2025-01-05T00:00:00+00:00", "agent");

  // Two of the rows count. "early" precedes any connection and gets the generic name; "later" gets
  // the latest connected name, and its midnight at -01:00 becomes 01:00 UTC. Its second creation
  // row does not replace the first. The user's row, the update, the wrong wording and the detail
  // with a blank where the id should start are passed over.
  EXPECT_EQ(provenance(), (AgentNoteProvenance{{"early", {"an agent", instant("2025-01-01T00:00:00Z")}},
                                               {"later", {"Zed", instant("2025-01-03T01:00:00Z")}}}));

  // The time is parsed only for rows that count: the user's row and the connection row got by with
  // unreadable ones, but an agent's creation row fails the whole call.
  row(kCreated, "created user event broken ('x')", "tomorrow", "agent");
  auto bad = agent_note_provenance(*repo);
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.error().fmt().starts_with("malformed datetime value \"tomorrow\": "));
}

// Uses entries logged by real saves, so it also ties the wording that saving writes to the wording
// that the lookup parses. The creation entry outlives the note, so callers can be given ids that
// no longer have a row.
TEST_F(NotesStore, ANoteSavedByTheAgentIsTracedEvenAfterItsDeletion) {
  save(note("by-agent", "T"), stored::AuditActor::Agent);
  save(note("by-user", "T"), stored::AuditActor::User);
  ASSERT_TRUE(delete_note(*repo, core::UserEventId("by-agent"), stored::AuditActor::User, false).ok());
  auto p = agent_note_provenance(*repo);
  ASSERT_TRUE(p.ok());
  ASSERT_EQ(p->size(), 1u);
  EXPECT_EQ(p->begin()->first, "by-agent");
  EXPECT_EQ(p->begin()->second.agent, "an agent");
}

}  // namespace
}  // namespace vek::data::repo
