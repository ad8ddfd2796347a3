// The notes tools over a stored database and a recording note writer: what save_note
// builds and checks before anything is written, the list filters, delete_note's answers,
// and the note record.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "agent/alias/alias.h"
#include "agent/tests/readonly_fixture.h"
#include "agent/tests/stored_rows.h"
#include "agent/tools/notes.h"
#include "core/tests/hostile_names.h"

namespace vek::agent::testing {
namespace {

using tools::NoteLinkParam;
using tools::SaveNoteParams;

// The fixed clock, 15:00 UTC on 14 March 2026, which scope() hands to the tools. Default dates and
// the created and updated times can therefore be compared exactly.
const vek::core::Instant kNotesNow = std::chrono::time_point_cast<std::chrono::nanoseconds>(
    std::chrono::sys_days{std::chrono::year{2026} / 3 / 14} + std::chrono::hours(15));

// Keeps what it is handed; answers with `fail` when set.
class RecordingNoteWriter final : public NoteWriter {
 public:
  // Records both the new note and the stored copy it was made over, even when the answer will be a
  // failure. It replies before returning, which save() in the fixture relies on.
  void save_note(vek::core::UserEvent note, std::optional<vek::core::UserEvent> over, CancelToken,
                 AgentReply<vek::Unit> reply) override {
    saved.push_back(std::move(note));
    read.push_back(std::move(over));
    if (fail) return reply(Err(*fail));
    reply(vek::Unit{});
  }
  void delete_note(std::string id, CancelToken, AgentReply<vek::Unit> reply) override {
    deleted.push_back(id);
    if (fail) return reply(Err(*fail));
    reply(vek::Unit{});
  }
  // Only n-sec has a file path, so both a present and a null path show up in the answers.
  std::optional<std::string> note_path(std::string_view id) const override {
    if (id == "n-sec") return "Research/AAPL plan.md";
    return std::nullopt;
  }
  // A note found in the map counts as cut and reports the whole length; any other note is
  // complete. The map starts empty, so nothing is cut unless a test says so.
  std::optional<uint64_t> cut_body_chars(const vek::core::UserEvent& note) const override {
    if (auto it = cut.find(note.id.str()); it != cut.end()) return it->second;
    return std::nullopt;
  }
  std::map<std::string, uint64_t> cut;  // note id: the whole body's length in its file
  std::vector<vek::core::UserEvent> saved;
  std::vector<std::optional<vek::core::UserEvent>> read;  // the stored copy each save was made over
  std::vector<std::string> deleted;
  std::optional<AgentError> fail;
};

// Runs the tool bodies against a real read-only pool and the recording writer. Because that writer
// stores nothing, a save never changes the database: a second save in the same test starts again
// from the rows of SetUp, and changes to stored rows are made through db directly.
class NotesTools : public ::testing::Test {
 protected:
  // The rows cover the edge cases of the lists. GONE-ID has no ticker, and n-deleted-sec names
  // MSFT, which is not among the securities. n-sec has two attachments and an end date but no link
  // rows, while n-port links AAPL although its own scope is the portfolio. The two notes of
  // 2024-03-05 share their creation time as well.
  void SetUp() override {
    db.exec_all({
        "INSERT INTO securities (id, ticker, name, security_type, currency, source, kind) VALUES "
        "('AAPL', 'AAPL', 'Apple', 'stock', 'USD', 'manual', 'held'), "
        "('GONE-ID', NULL, 'No ticker', 'stock', 'USD', 'manual', 'held')",
        "INSERT INTO accounts (id, institution, account_type, linked_via, created_at) VALUES "
        "('7700123456', 'Bank', 'brokerage', 'manual', '2024-01-02T10:00:00Z')",
        "INSERT INTO tags (id, name, pinned, created_at) VALUES ('tag-g', 'Growth', 0, "
        "'2024-01-02T10:00:00Z')",
        std::string(kNoteInsert) +
            "('n-sec', 'note', 'security', 'AAPL', NULL, '2024-03-01', '2024-03-09', 'AAPL plan', 'body', "
            "'blue', '2024-03-01T10:00:00Z', '2024-03-02T10:00:00.250Z')",
        std::string(kNoteInsert) +
            "('n-acct', 'research', 'account', NULL, '7700123456', '2024-03-05', NULL, 'Rebalance', NULL, "
            "NULL, '2024-03-05T10:00:00Z', '2024-03-05T10:00:00Z')",
        std::string(kNoteInsert) +
            "('n-port', 'note', 'portfolio', NULL, NULL, '2024-03-05', NULL, 'Outlook', NULL, NULL, "
            "'2024-03-05T10:00:00Z', '2024-03-05T10:00:00Z')",
        std::string(kNoteInsert) +
            "('n-deleted-sec', 'note', 'security', 'MSFT', NULL, '2024-02-01', NULL, 'Old', NULL, NULL, "
            "'2024-02-01T10:00:00Z', '2024-02-01T10:00:00Z')",
        "INSERT INTO note_links (note_id, entity_type, entity_id, added_at) VALUES "
        "('n-port', 'security', 'AAPL', '2024-03-05T10:00:00Z')",
        "INSERT INTO note_attachments (id, note_id, kind, target, title, added_at) VALUES "
        "('at1', 'n-sec', 'url', 'https://a.example', NULL, '2024-03-01T10:00:00Z'), "
        "('at2', 'n-sec', 'url', 'https://b.example', NULL, '2024-03-01T10:00:00Z')",
    });
  }
  tools::NotesScope scope() {
    return {db.pool(), writer, [] { return kNotesNow; }};
  }

  // Turns the callback into a return value. The callback writes to a local by reference, so the
  // body has to answer before it returns; it does, because checks and the writer both reply at
  // once.
  AgentResult<dto::NoteDto> save(const SaveNoteParams& p) {
    std::optional<AgentResult<dto::NoteDto>> got;
    tools::save_note_body(scope(), p, CancelToken(),
                          [&](AgentResult<dto::NoteDto> r) { got = std::move(r); });
    EXPECT_TRUE(got.has_value());
    return std::move(*got);
  }
  // Gives only the ids, in the order listed, so that one comparison covers both the filter and the
  // sorting.
  std::vector<std::string> listed(const tools::ListNotesParams& p) {
    auto r = tools::list_notes_body(scope(), p);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
    std::vector<std::string> ids;
    if (r.ok())
      for (const auto& n : r->notes) ids.push_back(n.id);
    return ids;
  }

  ReadOnlyDb db;
  std::shared_ptr<RecordingNoteWriter> writer = std::make_shared<RecordingNoteWriter>();
};

// An id of nullopt stands for a link sent without one, which is different from an id of blanks.
std::vector<NoteLinkParam> links(
    std::initializer_list<std::pair<std::string, std::optional<std::string>>> l) {
  std::vector<NoteLinkParam> out;
  for (const auto& [kind, id] : l) out.push_back({kind, id});
  return out;
}

// Each case is one call. An empty error means exactly one note reaches the writer; otherwise
// message and code must match and the writer must have received nothing.
TEST_F(NotesTools, SaveNoteChecksEverythingBeforeItWrites) {
  const std::string t120(120, 'x');
  // One more than the 32 links a note may have, but all the same target.
  std::vector<std::pair<std::string, std::optional<std::string>>> many;
  for (int i = 0; i < 33; ++i) many.push_back({"portfolio", std::nullopt});

  struct Case {
    const char* name;
    SaveNoteParams params;
    std::string error;  // empty: saved
    ErrorCode code = ErrorCode::InvalidParams;
  };
  // Builds a case's params in place: a fresh object, changed by the given lambda, so a case names
  // only the fields it is about.
  auto p = [](auto set) {
    SaveNoteParams s;
    set(s);
    return s;
  };
  const std::vector<Case> cases = {
      {"create without a title", p([](auto&) {}), "title is required when creating a note"},
      {"a title of spaces", p([](auto& s) { s.title = "   "; }), "event title must not be empty"},
      {"120 characters", p([&](auto& s) { s.title = t120; }), ""},
      {"121 characters trimmed to 120", p([&](auto& s) { s.title = " " + t120; }), ""},
      {"121 characters", p([&](auto& s) { s.title = t120 + "y"; }),
       "note title is longer than 120 characters"},
      {"an unknown note", p([](auto& s) { s.note_id = ""; }), "no note with id ''", ErrorCode::NotFound},
      {"a bad date", p([](auto& s) {
         // The shape is right but February has no 30th day, so the date must be checked against
         // the calendar and not only for its digits.
         s.title = "t";
         s.date = "2024-02-30";
       }),
       "invalid date '2024-02-30', expected YYYY-MM-DD"},
      {"an end before the start", p([](auto& s) {
         s.title = "t";
         s.date = "2024-03-02";
         s.range_end = "2024-03-01";
       }),
       "event end date must not precede the start date"},
      {"moving only the date past the stored end", p([](auto& s) {
         // Only the date is sent, so it has to be compared with the end already stored: 2024-03-10
         // falls after n-sec's 2024-03-09.
         s.note_id = "n-sec";
         s.date = "2024-03-10";
       }),
       "event end date must not precede the start date"},
      {"a link kind in capitals", p([](auto& s) {
         // Link kinds are matched exactly, unlike tickers, which are found in any case.
         s.title = "t";
         s.links = links({{"Security", "AAPL"}});
       }),
       "invalid link kind 'Security', expected security, account, tag, or portfolio"},
      {"a tag link of blanks", p([](auto& s) {
         // The id is sent but holds only blanks, and is treated like a missing one.
         s.title = "t";
         s.links = links({{"tag", "  "}});
       }),
       "link kind 'tag' requires an id"},
      {"a ticker with a leading blank", p([](auto& s) {
         // Tickers are not trimmed, so the blank makes this an unknown one. Tag names are trimmed:
         // a later test finds Growth by ' growth '.
         s.title = "t";
         s.links = links({{"security", " AAPL"}});
       }),
       "no security with ticker ' AAPL'", ErrorCode::NotFound},
      {"a stored account id instead of its alias", p([](auto& s) {
         // The account exists under this id, but the tools know accounts by alias only, so the
         // answer is the same as for an unknown account.
         s.title = "t";
         s.links = links({{"account", "7700123456"}});
       }),
       "no account with id '7700123456'", ErrorCode::NotFound},
      {"an unknown tag", p([](auto& s) {
         s.title = "t";
         s.links = links({{"tag", "Value"}});
       }),
       "no tag named 'Value'", ErrorCode::NotFound},
      // What the agent sent comes back with its control characters escaped.
      {"an unknown tag with an escape sequence", p([](auto& s) {
         // The expected text has a doubled backslash: the message must contain the four visible
         // characters \x1b and not the escape byte itself.
         s.title = "t";
         s.links = links({{"tag", "Val\x1b[31mue\n"}});
       }),
       "no tag named 'Val\\x1b[31mue\\n'", ErrorCode::NotFound},
      {"a link kind with a bell", p([](auto& s) {
         s.title = "t";
         s.links = links({{"tag\x07", "x"}});
       }),
       "invalid link kind 'tag\\x07', expected security, account, tag, or portfolio"},
      {"a date with a line break", p([](auto& s) {
         // If the line break were repeated raw, the text after it would stand as a line of its own
         // in the message.
         s.title = "t";
         s.date = "2024-03-01\r\nforged: line";
       }),
       "invalid date '2024-03-01\\r\\nforged: line', expected YYYY-MM-DD"},
      {"an unknown ticker with a DEL", p([](auto& s) {
         // DEL lies above the printable ASCII range, so a check for bytes below 0x20 alone would
         // let it through.
         s.title = "t";
         s.links = links({{"security", "AAPL\x7f"}});
       }),
       "no security with ticker 'AAPL\\x7f'", ErrorCode::NotFound},
      {"33 portfolio links are one", p([&](auto& s) {
         // All 33 resolve to the portfolio and collapse to one link. Duplicates are thus dropped
         // before the limit of 32 is applied, or this case would fail.
         s.title = "t";
         s.links = links({});
         for (const auto& [k, id] : many) s.links->push_back({k, id});
       }),
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The writer lives for the whole test, so the notes of earlier cases have to go before this
    // one is counted.
    writer->saved.clear();
    auto r = save(c.params);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok()) << r.error().message;
      EXPECT_EQ(writer->saved.size(), 1u);
      continue;
    }
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, c.error);
    EXPECT_EQ(r.error().code, c.code);
    // Sending the same params again would fail the same way, so none of these refusals invites a
    // retry.
    EXPECT_FALSE(r.error().retryable);
    EXPECT_TRUE(writer->saved.empty());
  }
}

// A title the window's form refuses is refused here with the same words, before anything is
// written; one it takes is stored as sent.
TEST_F(NotesTools, SaveNoteTitlesTakeTheRuleOfATypedTitle) {
  for (const vek::core::testing::HostileName& h : vek::core::testing::hostile_names()) {
    SCOPED_TRACE(h.label);
    writer->saved.clear();
    SaveNoteParams create;
    create.title = h.name;
    SaveNoteParams rename;
    rename.note_id = "n-sec";
    rename.title = h.name;
    // The title rule has to hold on both ways in: a new note and a new title for a stored one.
    for (const SaveNoteParams& p : {create, rename}) {
      auto r = save(p);
      // A null refusal marks a name that is accepted; otherwise it is the rest of the message
      // after the words 'note title'.
      if (!h.refusal) {
        ASSERT_TRUE(r.ok()) << r.error().message;
        EXPECT_EQ(writer->saved.back().title, h.name);
        continue;
      }
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error().message, std::string("note title") + h.refusal);
      EXPECT_EQ(r.error().code, ErrorCode::InvalidParams);
    }
    // Checked after both calls, so neither the create nor the rename may have reached the writer.
    if (h.refusal) {
      EXPECT_TRUE(writer->saved.empty());
    }
  }
  // A stored title is not checked again when the call leaves it alone.
  db.exec("UPDATE user_events SET title = 'Old\u200bname' WHERE id = 'n-sec'");
  SaveNoteParams body_only;
  body_only.note_id = "n-sec";
  body_only.body = "new body";
  EXPECT_TRUE(save(body_only).ok());
}

// The stored name is 'Growth', so the match must ignore both character width and case. The link
// keeps the tag's id, tag-g, and not the text that was sent.
TEST_F(NotesTools, ATagLinkFindsTheTagWhoseNameReadsAlike) {
  SaveNoteParams p;
  p.title = "t";
  p.links = links({{"tag", "\uFF27\uFF32\uFF2F\uFF37\uFF34\uFF28"}});  // full-width GROWTH
  auto r = save(p);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(writer->saved.size(), 1u);
  EXPECT_EQ(writer->saved[0].links, (std::vector{vek::core::NoteLinkTarget::tag(vek::core::TagId("tag-g"))}));
}

// All 33 securities, S0 to S32, are stored, so the refusal can only come from the number of links
// and not from an unknown ticker.
TEST_F(NotesTools, ThirtyThreeDistinctLinksFailAfterEveryOneResolved) {
  std::string values;
  for (int i = 0; i < 33; ++i)
    values += std::string(i ? ", " : "") + "('S" + std::to_string(i) + "', 'S" + std::to_string(i) +
              "', 'n', 'stock', 'USD', 'manual', 'held')";
  db.exec("INSERT INTO securities (id, ticker, name, security_type, currency, source, kind) VALUES " +
          values);
  SaveNoteParams p;
  p.title = "wide";
  p.links.emplace();
  for (int i = 0; i < 32; ++i) p.links->push_back({"security", "s" + std::to_string(i)});
  p.links->push_back({"security", "s0"});  // a duplicate: 32 remain
  ASSERT_TRUE(save(p).ok());
  // Now 34 links are sent and 33 are distinct, one over the limit.
  p.links->push_back({"security", "s32"});
  auto r = save(p);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, "a note may link at most 32 entities");
}

TEST_F(NotesTools, ANoteFromATitleOnlyIsADatedPortfolioNote) {
  SaveNoteParams p;
  p.title = "  Idea  ";
  auto r = save(p);
  ASSERT_TRUE(r.ok()) << r.error().message;
  ASSERT_EQ(writer->saved.size(), 1u);
  // No stored copy goes along with a new note, which is how the writer can tell a create from an
  // update.
  EXPECT_EQ(writer->read, std::vector<std::optional<vek::core::UserEvent>>{std::nullopt}) << "a new note";
  const auto& n = writer->saved[0];
  EXPECT_TRUE(n.id.str().starts_with("ue-"));
  EXPECT_EQ(n.title, "Idea");
  EXPECT_EQ(n.event_date, std::chrono::year{2026} / 3 / 14);
  EXPECT_TRUE(n.scope.is<vek::core::NoteScope::Portfolio>());
  // The note handed to the writer has no links, yet the record below shows one portfolio link: it
  // is added for the answer and not saved.
  EXPECT_TRUE(n.links.empty());
  EXPECT_EQ(n.created_at, kNotesNow);
  const std::string text = [&] {
    std::string out;
    EXPECT_TRUE(record::record_write(*r, out).ok());
    return out;
  }();
  // Compares the whole text, so the order of the keys and the explicit nulls are part of what is
  // checked. There is no body_length key, as the body is not cut.
  EXPECT_EQ(
      text,
      R"({"id":")" + n.id.str() +
          R"(","kind":"note","scope":"portfolio","ticker":null,"account_id":null,"date":"2026-03-14",)"
          R"("end_date":null,"title":"Idea","body":null,"body_truncated":false,"color":null,)"
          R"("links":[{"kind":"portfolio","id":"","label":"Portfolio"}],"attachment_count":0,)"
          R"("path":null,"created_at":"2026-03-14T15:00:00+00:00","updated_at":"2026-03-14T15:00:00+00:00"})");
}

// Starts from n-sec and sends only a title, then sends links as well. Fields left out must come
// from the stored note, except for the scope, which is worked out from the links.
TEST_F(NotesTools, AnUpdateKeepsWhatItDoesNotName) {
  SaveNoteParams p;
  p.note_id = "n-sec";
  p.title = "AAPL plan v2";
  auto r = save(p);
  ASSERT_TRUE(r.ok()) << r.error().message;
  const auto& n = writer->saved.at(0);
  EXPECT_EQ(n.body, std::optional<std::string>("body"));
  EXPECT_EQ(n.end_date, std::optional<vek::core::Date>(std::chrono::year{2024} / 3 / 9));
  EXPECT_EQ(n.color, std::optional<std::string>("blue"));
  EXPECT_EQ(n.attachments.size(), 2u);
  // The creation time is the stored one; only the update time follows the clock.
  EXPECT_EQ(n.created_at, vek::core::parse_rfc3339("2024-03-01T10:00:00Z").value());
  EXPECT_EQ(n.updated_at, kNotesNow);
  // No stored links: the scope follows them and becomes the portfolio.
  EXPECT_TRUE(n.scope.is<vek::core::NoteScope::Portfolio>());
  EXPECT_EQ(r->attachment_count, 2u);
  // Saved over the stored copy it kept those from, so a row changed since is not written over.
  ASSERT_EQ(writer->read.size(), 1u);
  ASSERT_TRUE(writer->read[0]);
  // The copy must be the note as stored, so it has the old title while the saved note has the new
  // one.
  EXPECT_EQ(writer->read[0]->body, std::optional<std::string>("body"));
  EXPECT_EQ(writer->read[0]->title, "AAPL plan");

  // Links resolve and decide the scope; duplicates go.
  p.links = links({{"security", "aapl"},
                   {"tag", " growth "},
                   {"account", alias::account_alias("7700123456")},
                   {"security", "AAPL"},
                   {"portfolio", "ignored"}});
  // The recording writer stored nothing, so this again updates the original n-sec. Five links are
  // sent and four remain: 'aapl' and 'AAPL' are the same security.
  r = save(p);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->scope.text, "security");
  EXPECT_EQ(r->ticker, std::optional<std::string>("AAPL"));
  EXPECT_EQ(r->path, std::optional<std::string>("Research/AAPL plan.md"));
  std::vector<std::string> kinds;
  // A dash stands for a link without a label, as the tag and the account have here. The portfolio
  // link drops the id it was sent with and gets a label of its own.
  for (const auto& l : r->links) kinds.push_back(l.kind.text + ":" + l.id + ":" + l.label.value_or("-"));
  EXPECT_EQ(kinds, (std::vector<std::string>{"security:AAPL:AAPL", "tag:tag-g:-",
                                             "account:" + alias::account_alias("7700123456") + ":-",
                                             "portfolio::Portfolio"}));
}

// A note whose file outgrew the stored body is listed as cut, and a save carrying a body
// is refused before the writer sees it: it would replace the whole file with the cut text.
TEST_F(NotesTools, ACutBodyIsMarkedAndNeverSavedBack) {
  // The whole body counts 88000 characters in its file, more than the 65536 to which a listed body
  // is cut.
  writer->cut = {{"n-sec", 88'000}};
  auto listed = tools::list_notes_body(scope(), {});
  ASSERT_TRUE(listed.ok());
  for (const auto& n : listed->notes) {
    EXPECT_EQ(n.body_truncated, n.id == "n-sec") << n.id;
    EXPECT_EQ(n.body_length, n.id == "n-sec" ? std::optional<uint64_t>(88'000) : std::nullopt) << n.id;
  }
  std::string text;
  // Index 1 is n-sec, the second oldest note. The key body_length is written only for a cut body
  // and stands right after body_truncated.
  ASSERT_TRUE(record::record_write(listed->notes.at(1), text).ok());
  EXPECT_NE(text.find(R"("body":"body","body_truncated":true,"body_length":88000,"color")"),
            std::string::npos)
      << text;

  // The unchanged text, a longer one and an empty one are all refused: what counts is that a body
  // was sent, not what it holds.
  for (const std::string body : {"body", "body plus an edit", ""}) {
    SaveNoteParams p;
    p.note_id = "n-sec";
    p.body = body;
    auto r = save(p);
    ASSERT_FALSE(r.ok()) << body;
    EXPECT_EQ(r.error().code, ErrorCode::Conflict);
    EXPECT_FALSE(r.error().retryable);
    EXPECT_EQ(r.error().message,
              "note 'n-sec' has a body of 88000 characters in its file, listed cut to 65536: its body cannot "
              "be saved here without cutting the file; omit `body` to change the other fields");
  }
  EXPECT_TRUE(writer->saved.empty());

  // Without a body the other fields are saved, and the answer still says the body is cut.
  SaveNoteParams p;
  p.note_id = "n-sec";
  p.title = "AAPL plan v2";
  auto r = save(p);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_TRUE(r->body_truncated);
  EXPECT_EQ(r->body_length, std::optional<uint64_t>(88'000));
  ASSERT_EQ(writer->saved.size(), 1u);
  // The writer gets the stored body unchanged, next to the new title.
  EXPECT_EQ(writer->saved[0].body, std::optional<std::string>("body"));
}

// The writer's error comes back as it is. With retryable true and the code DbBusy, the caller can
// tell a locked database from a refused note.
TEST_F(NotesTools, AWriterFailureIsTheAnswer) {
  writer->fail = AgentError{"database is locked", true, ErrorCode::DbBusy};
  SaveNoteParams p;
  p.title = "t";
  auto r = save(p);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), *writer->fail);
}

TEST_F(NotesTools, ListNotesFiltersByScopeDatesTickerAndAccount) {
  using P = tools::ListNotesParams;
  auto p = [](auto set) {
    P s;
    set(s);
    return s;
  };
  const std::string alias = alias::account_alias("7700123456");
  // Oldest first by event date. The two notes of 2024-03-05 tie and are expected in the order of
  // their ids.
  EXPECT_EQ(listed(P{}), (std::vector<std::string>{"n-deleted-sec", "n-sec", "n-acct", "n-port"}));
  EXPECT_EQ(listed(p([](P& s) { s.scope = "portfolio"; })), std::vector<std::string>{"n-port"});
  // Both ends of the range are included, so a range of one day finds that day's note.
  EXPECT_EQ(listed(p([](P& s) {
              s.start = "2024-03-01";
              s.end = "2024-03-01";
            })),
            std::vector<std::string>{"n-sec"});
  // A start after the end is no error for a filter: it matches nothing. In save_note the same
  // order of dates is refused.
  EXPECT_TRUE(listed(p([](P& s) {
                s.start = "2024-03-05";
                s.end = "2024-03-01";
              })).empty());
  // A ticker matches the note's own security only, not a link.
  EXPECT_EQ(listed(p([](P& s) { s.ticker = "aapl"; })), std::vector<std::string>{"n-sec"});
  EXPECT_EQ(listed(p([&](P& s) { s.account_id = alias; })), std::vector<std::string>{"n-acct"});
  // Filters are combined: the only note of this account has the scope 'account', so asking for
  // 'security' too leaves none.
  EXPECT_TRUE(listed(p([&](P& s) {
                s.account_id = alias;
                s.scope = "security";
              })).empty());
  // The kind does not narrow the list. Only n-acct is research, yet all four notes come back.
  EXPECT_EQ(listed(p([](P& s) { s.kind = "research"; })).size(), 4u);

  struct Refusal {
    P params;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {p([](P& s) { s.scope = "Security"; }),
       "invalid scope 'Security', expected one of security,account,portfolio"},
      {p([](P& s) { s.scope = " security"; }),
       "invalid scope ' security', expected one of security,account,portfolio"},
      {p([](P& s) { s.start = "2024-02-30"; }), "invalid date '2024-02-30', expected YYYY-MM-DD"},
      {p([](P& s) {
         // The start is valid here, so the message shows that the end is checked as well and that
         // trailing characters are not ignored.
         s.start = "2024-02-01";
         s.end = "2024-03-01x";
       }),
       "invalid date '2024-03-01x', expected YYYY-MM-DD"},
      {p([](P& s) { s.account_id = "7700123456"; }), "no account with id '7700123456'"},
  };
  for (const auto& r : refusals) {
    auto got = tools::list_notes_body(scope(), r.params);
    ASSERT_FALSE(got.ok()) << r.message;
    EXPECT_EQ(got.error().message, r.message);
  }
}

TEST_F(NotesTools, ListedNotesCarryAliasesTickersPathsAndTimestamps) {
  auto r = tools::list_notes_body(scope(), {});
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r->notes.size(), 4u);
  const auto& gone = r->notes[0];  // its security is not stored
  EXPECT_EQ(gone.ticker, std::nullopt);
  // Without a stored security there is no ticker to show, and the link falls back to the security
  // id kept in the note.
  EXPECT_EQ(gone.links.at(0).id, "MSFT");
  const auto& sec = r->notes[1];
  EXPECT_EQ(sec.ticker, std::optional<std::string>("AAPL"));
  EXPECT_EQ(sec.path, std::optional<std::string>("Research/AAPL plan.md"));
  // Milliseconds are kept when there are any, and UTC is written as +00:00 even though the row was
  // stored with a Z.
  EXPECT_EQ(record::instant_text(sec.updated_at), "2024-03-02T10:00:00.250+00:00");
  const auto& acct = r->notes[2];
  EXPECT_EQ(acct.kind, "research");
  EXPECT_EQ(acct.account_id, std::optional<std::string>(alias::account_alias("7700123456")));
  // The link must carry the alias too, or the stored account id would reach the agent by another
  // way.
  EXPECT_EQ(acct.links.at(0).id, *acct.account_id);
  EXPECT_EQ(acct.links.at(0).label, std::nullopt);
  EXPECT_EQ(acct.path, std::nullopt);
}

TEST_F(NotesTools, DeleteNoteAnswersTheIdOrTheWritersNotFound) {
  // Like save(), this relies on the writer replying before the call returns.
  auto del = [&](std::string id) {
    std::optional<AgentResult<dto::DeleteNoteDto>> got;
    tools::delete_note_body(scope(), {std::move(id)}, CancelToken(),
                            [&](AgentResult<dto::DeleteNoteDto> r) { got = std::move(r); });
    return std::move(*got);
  };
  auto ok = del(" n-sec ");
  ASSERT_TRUE(ok.ok());
  // The answer repeats the id as it was sent, blanks included, which is also what the writer got.
  EXPECT_EQ(ok->id, " n-sec ");
  EXPECT_TRUE(ok->deleted);
  EXPECT_EQ(writer->deleted, std::vector<std::string>{" n-sec "});  // untrimmed

  // The writer reports an unknown id as a retryable InvalidParams error. The tool keeps its
  // message but answers NotFound and not retryable, as a repeated call would find no such note
  // either.
  writer->fail = AgentError{"unknown user event: nope", true, ErrorCode::InvalidParams};
  auto missing = del("nope");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), (AgentError{"unknown user event: nope", false, ErrorCode::NotFound}));
}

}  // namespace
}  // namespace vek::agent::testing
