#include "core/note_file.h"
#include "core/tests/hostile_names.h"

#include <gtest/gtest.h>

#include <random>

#include "core/unicode.h"

namespace vek::core {
namespace {

using namespace std::chrono_literals;
using std::chrono::January;
using std::chrono::June;
using std::chrono::March;

const Date kToday = 2024y / June / 10d;

NoteFile read(std::string_view text) { return note_file::parse(text, "Fallback", kToday); }

Instant instant(std::string_view rfc3339) { return *parse_rfc3339(rfc3339); }

TEST(NoteFileParse, FencesLineEndsAndBody) {
  struct Case {
    std::string text;
    bool has_front_matter;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"just text\n", false, "just text\n"},
      {"---\ntitle: A\n", false, "---\ntitle: A\n"},                // no closing fence
      {"--- \ntitle: A\n---\nb", false, "--- \ntitle: A\n---\nb"},  // blank after the opening fence
      {"---\ntitle: A\n...\nbody", true, "body"},
      {"---\ntitle: A\n--- \nbody", true, "body"},
      {"---\r\ntitle: A\r\n---\r\nline\r\nlone\rcr", true, "line\nlone\rcr"},
      {"---\ntitle: A\n---", true, ""},
      {"---\ntitle: A\n---\n\n\nbody\n", true, "\n\nbody\n"},
  };
  for (const Case& c : cases) {
    const NoteFile note = read(c.text);
    EXPECT_EQ(note.title, c.has_front_matter ? "A" : "Fallback") << c.text;
    EXPECT_EQ(note.date, kToday);
    EXPECT_EQ(note.body, c.body) << c.text;
  }
  const std::string written = note_file::serialize(read("plain"));
  EXPECT_TRUE(written.starts_with("---\n")) << written;
  EXPECT_EQ(note_file::serialize(read("---\ntitle: A\n...\nx")), "---\ntitle: A\ndate: 2024-06-10\n---\nx");
}

// Each case: the front matter, the field it should set, and the extra lines it leaves.
TEST(NoteFileParse, KeysFormsAndLeftOvers) {
  struct Case {
    std::string front;
    std::function<void(const NoteFile&)> check;
    std::vector<std::string> extra;
  };
  const std::vector<Case> cases = {
      {"tags: ['#Growth', ' long term ', , value]",
       [](const NoteFile& n) {
         EXPECT_EQ(n.tags, (std::vector<std::string>{"Growth", "long term", "value"}));
       },
       {}},
      {"tags: [#Growth, value]",
       [](const NoteFile& n) { EXPECT_EQ(n.tags, std::vector<std::string>{"value"}); },
       {}},
      {"tags:\n  - #Growth\n  - value",
       [](const NoteFile& n) { EXPECT_EQ(n.tags, std::vector<std::string>{"value"}); },
       {}},
      {"tags: growth", [](const NoteFile& n) { EXPECT_TRUE(n.tags.empty()); }, {"tags: growth"}},
      {"title: [plan] ideas",
       [](const NoteFile& n) { EXPECT_EQ(n.title, "Fallback"); },
       {"title: [plan] ideas"}},
      {"title: #1 pick", [](const NoteFile& n) { EXPECT_EQ(n.title, "Fallback"); }, {"title: #1 pick"}},
      {"title: \"\"", [](const NoteFile& n) { EXPECT_EQ(n.title, "Fallback"); }, {"title: \"\""}},
      {"title: C# notes", [](const NoteFile& n) { EXPECT_EQ(n.title, "C# notes"); }, {}},
      {"title: plan # later", [](const NoteFile& n) { EXPECT_EQ(n.title, "plan"); }, {}},
      {"title:\ntitle: First\ntitle: Second",
       [](const NoteFile& n) { EXPECT_EQ(n.title, "First"); },
       {"title:", "title: Second"}},
      {"title: 'it''s' tail", [](const NoteFile& n) { EXPECT_EQ(n.title, "it's"); }, {}},
      {"title: \"a\\\"b\\\\c\\nd\\qe\" tail",
       [](const NoteFile& n) {
         EXPECT_EQ(n.title,
                   "a\"b\\c\nd"
                   "qe");
       },
       {}},
      {"title: 'open ", [](const NoteFile& n) { EXPECT_EQ(n.title, "open"); }, {}},  // trimmed as a title
      {"time: 10:30\nnote:x\n  stray\n\n# comment",
       [](const NoteFile& n) { EXPECT_EQ(n.title, "Fallback"); },
       {"time: 10:30", "note:x", "  stray", "", "# comment"}},
      {"date: 2024-03-05T23:30:00-05:00\nend_date: 2024-03-09",
       [](const NoteFile& n) {
         EXPECT_EQ(n.date, 2024y / March / 5d);
         EXPECT_EQ(n.end_date, 2024y / March / 9d);
       },
       {}},
      {"date: soon\ndate: 2024-01-02",
       [](const NoteFile& n) { EXPECT_EQ(n.date, 2024y / January / 2d); },
       {"date: soon"}},
      {"portfolio: Yes", [](const NoteFile& n) { EXPECT_TRUE(n.portfolio); }, {}},
      {"portfolio: maybe\nportfolio: true",
       [](const NoteFile& n) { EXPECT_FALSE(n.portfolio); },
       {"portfolio: true"}},
      {"author: AGENT\ncolor: ' '",
       [](const NoteFile& n) {
         EXPECT_TRUE(n.author_agent);
         EXPECT_FALSE(n.color);
       },
       {}},
      {"tickers: [aapl, ' ß ']\naccounts:\n  - acc-1\n  - ' '",
       [](const NoteFile& n) {
         EXPECT_EQ(n.tickers, (std::vector<std::string>{"AAPL", "SS"}));
         EXPECT_EQ(n.accounts, std::vector<std::string>{"acc-1"});
       },
       {}},
      {"accounts:\n  - a\n  - k: v",
       [](const NoteFile& n) { EXPECT_TRUE(n.accounts.empty()); },
       {"accounts:", "  - a", "  - k: v"}},
      {"created: 2024-03-05\nupdated: 2024-03-05t10:00:00.123+02:00",
       [](const NoteFile& n) {
         EXPECT_EQ(n.created, instant("2024-03-05T00:00:00Z"));
         EXPECT_EQ(n.updated, instant("2024-03-05T08:00:00.123Z"));
       },
       {}},
  };
  for (const Case& c : cases) {
    const NoteFile note = read("---\n" + c.front + "\n---\nbody");
    c.check(note);
    EXPECT_EQ(note.extra_lines, c.extra) << c.front;
    EXPECT_EQ(note.body, "body");
  }
}

TEST(NoteFileParse, Attachments) {
  const NoteFile note = read(
      "---\ncreated: 2024-03-05T08:00:00Z\nattachments:\n"
      "  - url: https://a.example/x\n    file: ignored.pdf\n    title: ' Doc '\n    id: att-1\n    extra: "
      "kept out\n"
      "  - title: nothing to point at\n"
      "  - file: attachments/n/report.pdf\n    added: 2023-01-01T00:00:00Z\n    id: att-2\n"
      "  - url: https://b.example\n---\n");
  ASSERT_EQ(note.attachments.size(), 3u);
  EXPECT_EQ(note.attachments[0].kind, NoteAttachmentKind::Url);
  EXPECT_EQ(note.attachments[0].target, "https://a.example/x");
  EXPECT_EQ(note.attachments[0].title, "Doc");
  EXPECT_EQ(note.attachments[0].added, instant("2024-03-05T08:00:00Z"));  // the note's created time
  EXPECT_EQ(note.attachments[1].kind, NoteAttachmentKind::File);
  EXPECT_EQ(note.attachments[1].added, instant("2023-01-01T00:00:00Z"));
  EXPECT_TRUE(note.attachments[2].id.str().starts_with("att-"));
  EXPECT_NE(note.attachments[2].id, read("---\nattachments:\n  - url: x\n---\n").attachments[0].id);
  EXPECT_TRUE(note.extra_lines.empty());

  // Without a created time an attachment's unknown added time stays at the epoch.
  const NoteFile bare = read("---\nattachments:\n  - url: x\n    id: a\n---\n");
  EXPECT_EQ(
      note_file::serialize(bare),
      "---\ntitle: Fallback\ndate: 2024-06-10\nattachments:\n  - url: x\n    added: 1970-01-01T00:00:00Z\n"
      "    id: a\n---\n");
}

TEST(NoteFileSerialize, ExactBytes) {
  NoteFile note;
  note.id = "ue-1";
  note.title = "#1 pick";
  note.date = 2024y / March / 5d;
  note.end_date = 2024y / March / 9d;
  note.tickers = {"aapl", "brk.b"};
  note.accounts = {"acc 1"};
  note.tags = {"Growth", "long term", "O'Reilly", "say \"hi\""};
  note.portfolio = true;
  note.color = " blue ";
  note.attachments = {{AttachmentId("att-1"), NoteAttachmentKind::File, "attachments/ue-1/a b.pdf",
                       " Report ", instant("2024-03-05T08:00:00.900Z")}};
  note.author_agent = true;
  note.created = instant("2024-03-05T10:00:00.123+02:00");
  note.updated = instant("2024-03-06T00:00:00Z");
  note.extra_lines = {"source: elsewhere", "# a comment"};
  note.body = "Body\nwithout final line feed";
  EXPECT_EQ(note_file::serialize(note),
            "---\n"
            "vek_id: ue-1\n"
            "title: \"#1 pick\"\n"
            "date: 2024-03-05\n"
            "end_date: 2024-03-09\n"
            "tickers: [AAPL, BRK.B]\n"
            "accounts: [\"acc 1\"]\n"
            "tags: [Growth, \"long term\", \"O'Reilly\", 'say \"hi\"']\n"
            "portfolio: true\n"
            "color: blue\n"
            "attachments:\n"
            "  - file: attachments/ue-1/a b.pdf\n"
            "    title: \" Report \"\n"
            "    added: 2024-03-05T08:00:00Z\n"
            "    id: att-1\n"
            "author: agent\n"
            "created: 2024-03-05T08:00:00Z\n"
            "updated: 2024-03-06T00:00:00Z\n"
            "source: elsewhere\n"
            "# a comment\n"
            "---\n"
            "Body\nwithout final line feed");
  EXPECT_EQ(read(note_file::serialize(note)).tags, note.tags);

  NoteFile empty_title;
  empty_title.date = std::chrono::year(12345) / 1 / 2;
  EXPECT_EQ(note_file::serialize(empty_title), "---\ntitle: \"\"\ndate: +12345-01-02\n---\n");
}

TEST(NoteFileSerialize, QuotesOnlyWhatWouldReadBackDifferently) {
  for (std::string_view v :
       {"007",  "1e3",  "-2.5",       ".5", "inf", "-Infinity", "NaN",     "yes",   "null",
        "~",    "Off",  "2024-01-02", "",   " x",  "x ",        "a: b",    "ends:", "- item",
        "#tag", "x #y", "!x",         "%x", "&x",  "*x",        ">x",      "@x",    "`x",
        "{x",   "|x",   "}x",         "'x", "\"x", "[x",        "tab\tin", "\x7f"}) {
    NoteFile n;
    n.title = std::string(v);
    const std::string text = note_file::serialize(n);
    EXPECT_NE(text.find("title: \""), std::string::npos) << v;
  }
  for (std::string_view v : {"AAPL", "C# notes", "notes/plan.md", "a:b", "1.2.3", "x-y", "2024-13-45x"}) {
    NoteFile n;
    n.title = std::string(v);
    EXPECT_NE(note_file::serialize(n).find("title: " + std::string(v) + "\n"), std::string::npos) << v;
  }
}

// Round trip over generated notes whose values lean on the quoting rules.
TEST(NoteFileSerialize, ParseOfSerializeIsIdentity) {
  const std::vector<std::string> pieces = {
      "a", "Z", "0", "1e3", "yes", "null", "#",  " #", ": ", ":",          "- ", "'", "\"",       "\\", ",",
      "[", "]", "{", "|",   "\t",  "\n",   "\r", "é",  "漢", "2024-01-02", "~",  " ", "O'Reilly", "x",  "."};
  std::mt19937 rng(37);
  // List items are single-line names: the inline list has no escape for a line break
  // next to a double quote.
  auto text = [&](bool trimmed, bool one_line = false) {
    std::string s;
    const int n = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < n; ++i) {
      const std::string& piece = pieces[rng() % pieces.size()];
      if (!one_line || piece.find_first_of("\n\r\t") == std::string::npos) s += piece;
    }
    if (trimmed) {
      s = std::string(unicode::trim(s));
      while (s.starts_with('#')) s.erase(0, 1);
      s = std::string(unicode::trim(s));
      if (s.empty()) s = "t";
    }
    return s;
  };
  for (int round = 0; round < 300; ++round) {
    NoteFile n;
    if (rng() % 2) n.id = text(true);
    n.title = text(true);
    n.date = 2024y / March / 5d;
    if (rng() % 2) n.end_date = 2025y / January / 1d;
    for (int i = static_cast<int>(rng() % 3); i > 0; --i)
      n.tickers.push_back(unicode::to_upper(text(true, true)));
    for (int i = static_cast<int>(rng() % 3); i > 0; --i) n.accounts.push_back(text(true, true));
    for (int i = static_cast<int>(rng() % 3); i > 0; --i) n.tags.push_back(text(true, true));
    n.portfolio = rng() % 2;
    if (rng() % 2) n.color = text(true);
    n.created = instant("2024-03-05T08:00:00Z");
    if (rng() % 2) n.updated = instant("2024-03-06T08:00:01Z");
    for (int i = static_cast<int>(rng() % 3); i > 0; --i)
      n.attachments.push_back({AttachmentId(text(true)),
                               rng() % 2 ? NoteAttachmentKind::Url : NoteAttachmentKind::File, text(true),
                               rng() % 2 ? std::optional(text(true)) : std::nullopt,
                               instant("2024-01-01T00:00:00Z")});
    n.author_agent = rng() % 2;
    if (rng() % 2) n.extra_lines = {"unknown: " + std::string("kept"), "# note to self"};
    n.body = "body " + std::to_string(round);
    const std::string written = note_file::serialize(n);
    EXPECT_EQ(note_file::parse(written, "F", kToday), n) << written;
  }
}

TEST(NoteFileName, StemsFromTitles) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"?*:", "Untitled"},
      {"..plan..", "plan"},
      {"lpt1", "lpt1_"},
      {"LPT10", "LPT10"},
      {"Con", "Con_"},
      {"a/b\\c:d", "abcd"},
      {"  two\t\nlines \u00a0 here  ", "two lines here"},
      {"bell\x07", "bell"},
      {"Q3 \"results\". ", "Q3 results"},
      {std::string(200, 'x'), std::string(120, 'x')},
      {std::string(119, 'x') + " .tail", std::string(119, 'x')},
  };
  for (const auto& [title, stem] : cases) EXPECT_EQ(note_file::file_name_for_title(title), stem) << title;
  EXPECT_EQ(note_file::truncate_chars("漢字かな", 2), "漢字");
}

// A file name reads as the title does: what would hide in it or turn it round is gone before
// the file system's own rules apply.
TEST(NoteFileName, AStemFromAHostileTitleIsVisibleAndReadsAsTyped) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Tag \u202Eevil", "Tag evil"},
      {"\u200B\u200B", "Untitled"},
      {"\u200B.\u200B", "Untitled"},
      {"Ta\u200Bg", "Tag"},
      {"Plan\u200E", "Plan"},
      {"\u2066Evil Corp\u2069", "Evil Corp"},
      {"Evil\aCorp", "EvilCorp"},
      {"x\u0085y", "x y"},
      {"Fund \U0001F468\u200D\U0001F469\u200D\U0001F467", "Fund \U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"\u200Bcon", "con_"},
  };
  for (const auto& [title, stem] : cases) EXPECT_EQ(note_file::file_name_for_title(title), stem) << title;
  for (const testing::HostileName& h : testing::hostile_names()) {
    const std::string stem = note_file::file_name_for_title(h.name);
    EXPECT_TRUE(name_rule::check(stem, "file name").ok()) << h.label << ": " << stem;
    if (unicode::count_scalars(h.name) <= note_file::kMaxStemChars) {
      EXPECT_EQ(stem, note_file::file_name_for_title(h.cleaned.value_or(""))) << h.label;
    }
  }
  EXPECT_EQ(note_file::truncate_chars("ab", 5), "ab");
}

}  // namespace
}  // namespace vek::core
