/*
 * Composes a brief's title and recognises a brief by that title's ending, a "# " opening and a
 * fixed sentence after the first blank line.
 */
#include "app/logic/kit/notes/company_brief.h"

namespace vek::app::notes {

std::string brief_title(std::string_view symbol) { return std::string(symbol) + " \u2014 Company brief"; }

bool is_company_brief(const core::UserEvent& note) {
  if (!note.body || !note.title.ends_with(" \u2014 Company brief")) return false;
  const std::string_view body = *note.body;
  const size_t first_break = body.find("\n\n");
  // Test npos before adding: npos + 2 wraps to 1.
  return body.starts_with("# ") && first_break != std::string_view::npos &&
         body.substr(first_break + 2).starts_with("Vek company brief generated on ");
}

}  // namespace vek::app::notes
