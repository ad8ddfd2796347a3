#pragma once
// Turning a note's edited fields into a checked note: the date grammar ("YYYY-MM-DD" or
// "today"), the optional end date, the note's id and times, its older single scope, and
// the note checks in a fixed order so the first failure is the one the user reads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/datetime.h"
#include "core/error.h"
#include "core/note.h"
#include "core/result.h"

namespace vek::app::notes {

// What the user typed for one note.
struct NoteFields {
  std::string title;
  std::string body;
  std::string date_text;
  std::string end_date_text;
  std::vector<core::NoteLinkTarget> links;
  std::vector<core::NoteAttachment> attachments;
  std::optional<core::UserEventId> id;  // none: the stored note's, else a new one
  std::optional<std::string> color;     // a TagColor key
  bool has_end_date = false;
};

inline constexpr std::string_view kDateMessage = "date must be YYYY-MM-DD or 'today'";
inline constexpr std::string_view kEndDateMessage = "end date must be YYYY-MM-DD or 'today'";
inline constexpr std::string_view kEndBeforeStartMessage = "end date must not precede the start date";

// A calendar date "YYYY-MM-DD" that exists, or "today" in any letter case; white space
// around either is ignored.
std::optional<core::Date> parse_note_date(std::string_view text, core::Date today);

// The checked note, or the one error to show (its `fmt()`): a date the fields hold badly is
// invalid input with the message above. `today` is the local calendar date, `now` the UTC
// time stamped as the update (and, for a new note, the creation) time.
Result<core::UserEvent, core::CoreError> parse_date_range(const NoteFields& fields,
                                                          const std::optional<core::UserEvent>& stored,
                                                          core::Date today, core::Instant now);

}  // namespace vek::app::notes
