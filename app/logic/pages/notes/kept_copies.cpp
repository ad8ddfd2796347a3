/*
 * Lists the texts kept beside a note's file, words the notice about them, and joins one to a body
 * or moves it to the trash. The vault comes from the caller or from the published notes context;
 * with no vault in use, listing gives nothing and trashing does nothing. A copy that cannot be
 * opened is left out of the list.
 */
#include "app/logic/pages/notes/kept_copies.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/logic/services/vault/vault_tasks.h"
#include "core/ascii.h"
#include "data/notes_vault/disk_vault.h"
#include "log/log.h"

namespace vek::app::notes {

std::vector<KeptCopy> read_kept_copies(data::notes_vault::NotesVault& vault, const core::UserEvent& note,
                                       const std::optional<std::string>& skip) {
  std::vector<KeptCopy> out;
  for (const std::string& relative : data::notes_vault::unsaved_copies_of(vault, note)) {
    if (skip && *skip == relative) continue;
    // Binary mode keeps the bytes as they stand on disk, line endings included.
    std::ifstream in(vault.root() / relative, std::ios::binary);
    if (!in) continue;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) continue;
    out.push_back({relative, std::move(text)});
  }
  return out;
}

namespace {
// Returns a shared owner, so the vault lives through the caller's work even if another context is
// published meanwhile.
std::shared_ptr<data::notes_vault::NotesVault> vault_in_use() {
  const startup::NotesContext context = startup::published_notes_context();
  return context && context->repo ? context->repo->vault() : nullptr;
}
}  // namespace

std::vector<KeptCopy> kept_copies_in_use(const core::UserEvent& note) {
  const auto vault = vault_in_use();
  return vault ? read_kept_copies(*vault, note) : std::vector<KeptCopy>();
}

void trash_kept_copy(const KeptCopy& copy) {
  const auto vault = vault_in_use();
  if (!vault) return;
  // A failed move is only logged; the caller is not told and the file stays listed.
  if (auto moved = data::notes_vault::trash_unsaved_copy(*vault, copy.relative); !moved)
    log::warn("vek::notes", "a kept copy could not be moved to the trash",
              {{"path", copy.relative}, {"error", moved.error().fmt()}});
}

std::string kept_copies_text(const std::vector<KeptCopy>& copies) {
  if (copies.empty()) return {};
  const std::string name = std::filesystem::path(copies.front().relative).filename().string();
  std::string out = "Text Vek could not save into this note earlier is kept in \u201c" + name +
                    "\u201d in the notes folder. Add it to the note, or discard the copy (it goes to the "
                    "folder's .trash).";
  // Three copies name the first and add "2 more after this one."
  if (copies.size() > 1) out += " " + std::to_string(copies.size() - 1) + " more after this one.";
  return out;
}

std::string with_kept_text(const std::string& body, std::string_view text) {
  const std::string_view kept = core::ascii::trim(text);
  if (kept.empty() || body.find(kept) != std::string::npos) return body;
  std::string out = body;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' ')) out.pop_back();
  // The body "Plan" and a trailing newline with the text " call back " gives "Plan", a blank line,
  // "call back" and a newline. A blank body gets no leading blank line.
  if (!out.empty()) out += "\n\n";
  out += kept;
  out += "\n";
  return out;
}

}  // namespace vek::app::notes
