/*
 * Picks the step that answers a close request, and the question's wording, from plain flags
 * without keeping state.
 */
#include "app/logic/pages/notes/discard_question.h"

namespace vek::app::notes {

CloseStep close_step(bool edited, bool asking) {
  if (asking) return CloseStep::KeepEditing;
  return edited ? CloseStep::Ask : CloseStep::Close;
}

std::string_view discard_question(bool existing) {
  return existing ? kDiscardChangesQuestion : kDiscardNewNoteQuestion;
}

}  // namespace vek::app::notes
