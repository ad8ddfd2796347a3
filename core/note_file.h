#pragma once
// A note as its markdown file holds it: a front-matter block of key-value lines between
// two fence lines, then the body. The front matter is a small fixed subset of YAML with
// its own line reader and writer; what the reader does not take is kept verbatim and
// written back, so another program's keys survive the application's writes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/ids.h"
#include "core/note.h"

namespace vek::core {

struct NoteFileAttachment {
  AttachmentId id;
  NoteAttachmentKind kind = NoteAttachmentKind::Url;
  std::string target;
  std::optional<std::string> title;
  Instant added{};  // the epoch when unknown

  friend bool operator==(const NoteFileAttachment&, const NoteFileAttachment&) = default;
};

struct NoteFile {
  std::optional<std::string> id;  // "vek_id"; none in a file the application never wrote
  std::string title;
  Date date{};
  std::optional<Date> end_date;
  std::vector<std::string> tickers;   // upper-case
  std::vector<std::string> accounts;  // account ids
  std::vector<std::string> tags;      // names, without "#"
  bool portfolio = false;
  std::optional<std::string> color;
  std::vector<NoteFileAttachment> attachments;
  bool author_agent = false;  // "author: agent"
  std::optional<Instant> created;
  std::optional<Instant> updated;
  std::vector<std::string> extra_lines;  // front-matter lines not taken, verbatim, in order
  std::string body;

  friend bool operator==(const NoteFile&, const NoteFile&) = default;
};

namespace note_file {

// Never fails: what cannot be read becomes extra lines, and fields keep their defaults
// (`fallback_title`, `default_date`). "\r\n" reads as "\n".
NoteFile parse(std::string_view text, std::string_view fallback_title, Date default_date);
// Known keys in a fixed order, then the extra lines, then the body unchanged.
std::string serialize(const NoteFile& note);
// A file stem for the title, never empty, without extension; safe on every common file
// system (no separators, no reserved device names, no leading or trailing dots).
std::string file_name_for_title(std::string_view title);
// The first `max_chars` Unicode scalar values of the text.
std::string_view truncate_chars(std::string_view text, size_t max_chars);

inline constexpr size_t kMaxStemChars = 120;

}  // namespace note_file

}  // namespace vek::core
