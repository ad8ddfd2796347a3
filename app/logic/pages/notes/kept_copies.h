#pragma once
// Texts kept beside a note's file that no save took (a refused save, a quit, a killed run): the
// open note lists them until the person adds one back to the note or discards it, and a save
// whose text holds one settles it. Never taken in as notes of their own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/note.h"
#include "data/notes_vault/notes_vault.h"

namespace vek::app::notes {

struct KeptCopy {
  std::string relative;  // in the notes folder, "/" between parts
  std::string text;
  friend bool operator==(const KeptCopy&, const KeptCopy&) = default;
};

// The note's kept copies in `vault` with their texts, oldest first; `skip` (vault-relative) is
// one the editor keeps itself while it asks about an outside change.
std::vector<KeptCopy> read_kept_copies(data::notes_vault::NotesVault& vault, const core::UserEvent& note,
                                       const std::optional<std::string>& skip = std::nullopt);
// The same in the vault in use (none before start-up), and a copy dealt with moved into its
// .trash: what the notes page lends its editor.
std::vector<KeptCopy> kept_copies_in_use(const core::UserEvent& note);
void trash_kept_copy(const KeptCopy& copy);
// "Text Vek could not save earlier is kept in “Plan (unsaved in Vek).txt”. …" for the first one.
std::string kept_copies_text(const std::vector<KeptCopy>& copies);
// The body with the copy's text after it, a blank line between; unchanged when it holds it.
std::string with_kept_text(const std::string& body, std::string_view text);

inline constexpr std::string_view kAddKeptLabel = "Add to note";
inline constexpr std::string_view kDiscardKeptLabel = "Discard copy";

}  // namespace vek::app::notes
