/*
 * Holds what the notes tools send back: pages of notes, a single note with its links, and the
 * answer to a deletion. NoteDto::from_event is the one place here that takes a stored note, and it
 * fills a NoteDto including its NoteLinkDto entries; the remaining structs are plain containers. A
 * note's `scope` names one thing, with `ticker` or `account_id` giving its identity, while `links`
 * can name several.
 */
#pragma once
// The note records of the notes tools: a stored note as the agent sees it, with its
// account ids replaced by aliases and its links in the agent's words.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/cursor/cursor.h"
#include "agent/tools/record.h"
#include "core/note.h"

namespace vek::agent::dto {

inline constexpr std::array<std::string_view, 4> kNoteLinkKindWords = {"security", "account", "tag",
                                                                       "portfolio"};
// Lacks the `tag` that kNoteLinkKindWords has, so a tag can appear among a note's links but not as
// its scope.
inline constexpr std::array<std::string_view, 3> kNoteScopeWords = {"security", "account", "portfolio"};

// link_of fills this by position, as kind, id, label. The last two both accept text, so swapping
// them here would still compile and would send labels as ids.
struct NoteLinkDto {
  record::OneOf<kNoteLinkKindWords> kind;
  std::string id;
  // Filled for securities and the portfolio; account and tag links leave it empty, so a reader has
  // to fall back on `id`.
  std::optional<std::string> label;

  friend bool operator==(const NoteLinkDto&, const NoteLinkDto&) = default;

  static constexpr record::RecordInfo kRecord{
      "NoteLinkDto", "vek_agent::dto::NoteLinkDto",
      "One entity a note is linked to.\n\nA note can connect to any number of securities, accounts, tags, "
      "and the\nportfolio itself. `NoteDto::scope` only ever expresses the first of these\nand has no tag "
      "arm, so `links` is the complete picture."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("kind", s.kind, "One of `security`, `account`, `tag`, `portfolio`.");
    v.field("id", s.id,
            "Ticker for a security, opaque Vek alias for an account, tag id for a\ntag, empty for the "
            "portfolio.");
    v.field("label", s.label, "Human-readable label when one is available.");
  }
};

struct NoteDto {
  std::string id;
  std::string kind;
  record::OneOf<kNoteScopeWords> scope;
  // from_event fills at most one of `ticker` and `account_id`, following the scope; a portfolio
  // note leaves both empty. A security note has no ticker either when the caller passed none.
  std::optional<std::string> ticker;
  std::optional<std::string> account_id;
  vek::core::Date date{};
  std::optional<vek::core::Date> end_date;
  std::string title;
  std::optional<std::string> body;
  bool body_truncated = false;
  // Counts the whole note, not the text sent: for a note of 70000 characters `body` holds the
  // first 65536 and this is 70000.
  std::optional<uint64_t> body_length;
  std::optional<std::string> color;
  std::vector<NoteLinkDto> links;
  uint64_t attachment_count = 0;
  std::optional<std::string> path;
  vek::core::Instant created_at{};
  vek::core::Instant updated_at{};

  // The ticker counts only for a security-scoped note; the path is the note file's,
  // relative to the vault folder; `cut_body_chars` the whole body's length when the stored
  // body is cut.
  static NoteDto from_event(const vek::core::UserEvent& note, std::optional<std::string> ticker,
                            std::optional<std::string> path, std::optional<uint64_t> cut_body_chars);

  // Takes in the timestamps as well, so two records of one note that differ in `updated_at` alone
  // are unequal.
  friend bool operator==(const NoteDto&, const NoteDto&) = default;

  static constexpr record::RecordInfo kRecord{"NoteDto", "vek_agent::dto::NoteDto",
                                              "User event (note) data transfer object."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("kind", s.kind,
            "Always `\"note\"`. Kept for wire compatibility with older clients;\nevery note is a note now.");
    v.field("scope", s.scope);
    v.field("ticker", s.ticker);
    v.field("account_id", s.account_id);
    v.field("date", s.date);
    v.field("end_date", s.end_date);
    v.field("title", s.title);
    v.field("body", s.body);
    // The cut length and the rule for `save_note` are spelled out in this text; if either changes,
    // the text has to follow.
    v.field("body_truncated", s.body_truncated,
            "True when `body` is only the first 65536 characters of a longer note\nfile. Such a note "
            "takes no `body` in `save_note`: a save would cut the file.");
    v.field("body_length", s.body_length, "The whole body's length in characters, when `body_truncated`.",
            record::Absent::Omit);
    v.field("color", s.color);
    v.field("links", s.links,
            "Every entity this note connects to. Additive alongside `scope`, which\nkeeps its existing "
            "meaning.");
    v.field("attachment_count", s.attachment_count,
            "How many URLs and files hang off this note. The attachments\nthemselves are not exposed over "
            "MCP.");
    v.field("path", s.path,
            "Vault-relative markdown file path, when the app persists notes to a\nfile-backed vault. "
            "Read-only; absent for a port with no vault.");
    v.field("created_at", s.created_at);
    v.field("updated_at", s.updated_at);
  }
};

struct NoteListDto {
  std::vector<NoteDto> notes;
  cursor::PageMeta page;

  static constexpr record::RecordInfo kRecord{
      "NoteListDto", "vek_agent::dto::NoteListDto",
      "`list_notes` tool output; see [`AccountListDto`] for why this envelope\nexists."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("notes", s.notes);
    v.field("page", s.page);
  }
};

struct DeleteNoteDto {
  std::string id;
  // Starts as true, so an acknowledgement needs its `id` filled and nothing more.
  bool deleted = true;

  static constexpr record::RecordInfo kRecord{"DeleteNoteDto", "vek_agent::dto::DeleteNoteDto",
                                              "`delete_note` tool acknowledgement."};
  template <class Self, class V>
  static void fields(Self& s, V& v) {
    v.field("id", s.id);
    v.field("deleted", s.deleted);
  }
};

}  // namespace vek::agent::dto
