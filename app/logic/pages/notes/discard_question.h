#pragma once
// Closing a note dialog that holds typed work: Escape, "Cancel" and a click beside the card
// ask first, and only "Discard" drops what was typed. While the question shows, the same
// requests answer it "Keep editing", so a key pressed again never discards.

#include <cstdint>
#include <string_view>

namespace vek::app::notes {

inline constexpr std::string_view kDiscardNewNoteQuestion = "Discard this note?";
inline constexpr std::string_view kDiscardChangesQuestion = "Discard your changes to this note?";
inline constexpr std::string_view kDiscardDetail = "What you typed is not saved.";
inline constexpr std::string_view kKeepEditingLabel = "Keep editing";
inline constexpr std::string_view kDiscardLabel = "Discard";

enum class CloseStep : uint8_t { Close, Ask, KeepEditing };
CloseStep close_step(bool edited, bool asking);

// The question for a new note, or for changes to a stored one.
std::string_view discard_question(bool existing);

}  // namespace vek::app::notes
