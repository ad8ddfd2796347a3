/*
 * Picks the notes linked to one tag and puts them in order, and separately reduces a note's body
 * to a single preview line. Both work on their arguments alone and return copies, so the results
 * outlive the input.
 */
#include "app/logic/pages/tags/modules/tag_notes.h"

#include <algorithm>
#include <variant>

#include "core/unicode.h"

namespace vek::app::tags {

std::vector<core::UserEvent> tag_notes(const core::TagId& tag, const std::vector<core::UserEvent>& notes) {
  std::vector<core::UserEvent> out;
  for (const core::UserEvent& note : notes) {
    const std::vector<core::NoteLinkTarget> links = note.effective_links();
    const bool linked = std::any_of(links.begin(), links.end(), [&](const core::NoteLinkTarget& link) {
      const auto* t = std::get_if<core::NoteLinkTarget::Tag>(&link.v);
      return t && t->id.str() == tag.str();
    });
    if (linked) out.push_back(note);
  }
  std::stable_sort(out.begin(), out.end(), [](const core::UserEvent& a, const core::UserEvent& b) {
    if (a.event_date != b.event_date) return a.event_date > b.event_date;
    // Breaks ties within a day by comparing the ids as text, so the order does not depend on how
    // the notes came in.
    return a.id.str() > b.id.str();
  });
  return out;
}

// For "\r\n  \nBuy more" the first line is empty once its "\r" is dropped, the second is empty
// once trimmed, and "Buy more" is returned. A null, empty or wholly blank body gives none.
std::optional<std::string> note_preview(const std::optional<std::string>& body) {
  if (!body) return std::nullopt;
  std::string_view rest(*body);
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::string_view trimmed = core::unicode::trim(line);
    if (!trimmed.empty()) return std::string(trimmed);
    // The last line has no newline after it; stopping here also keeps `end + 1` from wrapping
    // round to 0 and looping forever.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace vek::app::tags
