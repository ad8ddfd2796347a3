/*
 * Reads a note's typed dates and builds the checked note from the edited fields. parse_date_range
 * reads both dates through parse_note_date, settles the id, creation time and body, then passes
 * one note through a chain of checks. The first step that fails returns its error, so a caller
 * gets a whole note or none.
 */
#include "app/logic/pages/notes/note_dates.h"

#include <utility>

#include "core/records.h"
#include "core/unicode.h"

namespace vek::app::notes {

std::optional<core::Date> parse_note_date(std::string_view text, core::Date today) {
  const std::string_view t = core::unicode::trim(text);
  if (core::unicode::ascii_lower(t) == "today") return today;
  // Only the plain four-digit form: the signed years the stored form allows are not typed.
  if (t.size() != 10 || t[0] == '+' || t[0] == '-') return std::nullopt;
  auto parsed = core::parse_date(t);
  if (!parsed) return std::nullopt;
  return *parsed;
}

Result<core::UserEvent, core::CoreError> parse_date_range(const NoteFields& fields,
                                                          const std::optional<core::UserEvent>& stored,
                                                          core::Date today, core::Instant now) {
  const auto start = parse_note_date(fields.date_text, today);
  if (!start) return Err(core::CoreError::invalid_input(std::string(kDateMessage)));

  std::optional<core::Date> end;
  // An end date switched on but left blank counts as none, not as an error; other unreadable text
  // fails.
  if (fields.has_end_date && !core::unicode::trim(fields.end_date_text).empty()) {
    end = parse_note_date(fields.end_date_text, today);
    if (!end) return Err(core::CoreError::invalid_input(std::string(kEndDateMessage)));
    // Equal dates pass: 2026-03-05 to 2026-03-05 is accepted, an end of 2026-03-04 is refused.
    if (*end < *start) return Err(core::CoreError::invalid_input(std::string(kEndBeforeStartMessage)));
  }

  // An id in the fields wins over the stored note's; one is minted only when both are missing.
  core::UserEventId id = fields.id ? *fields.id : stored ? stored->id : core::UserEventId::mint();
  const core::Instant created = stored ? stored->created_at : now;
  std::optional<std::string> body;
  // Blank text becomes no body; other text keeps its outer white space, since only the test trims.
  if (!core::unicode::trim(fields.body).empty()) body = fields.body;

  // A typed title takes the rule of every typed name (a file read from the vault keeps its own).
  if (auto named = core::name_rule::check(fields.title, "note title", core::UserEvent::kMaxTitleChars);
      !named)
    return Err(std::move(named).error());
  auto made = core::UserEvent::create(std::move(id), core::note::scope_from_first_link(fields.links), *start,
                                      end, fields.title, std::nullopt, fields.color, created, now);
  if (!made) return Err(std::move(made).error());
  // Each check takes the note by move, so from here on only the newest result may be used.
  auto with_body = core::UserEvent::check_body(std::move(*made), std::move(body));
  if (!with_body) return Err(std::move(with_body).error());
  auto linked = core::note::normalize_links(std::move(*with_body), fields.links);
  if (!linked) return Err(std::move(linked).error());
  auto attached = core::note::check_attachments(std::move(*linked), fields.attachments);
  if (!attached) return Err(std::move(attached).error());
  // Editing keeps what the entry is (a research entry stays one).
  if (stored) attached->kind = stored->kind;
  return std::move(*attached);
}

}  // namespace vek::app::notes
