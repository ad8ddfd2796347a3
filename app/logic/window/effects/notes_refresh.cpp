#include "app/logic/window/effects/notes_refresh.h"

#include <future>

#include "app/logic/window/state/notes_reads.h"
#include "data/repo/notes.h"
#include "log/log.h"

namespace vek::app::window {

NotesUpdate refresh_notes(const data::SqliteRepository& repo) {
  // Stamped before either read begins: what it reads is at least as new as the stamp says.
  const uint64_t read_at = state::stamp_notes_read();
  // The two reads are independent; the audit scan runs beside the notes read.
  auto provenance =
      std::async(std::launch::async, [&repo] { return data::repo::agent_note_provenance(repo); });
  auto notes = data::repo::list_user_events(repo);

  NotesUpdate update;
  update.read_at = read_at;
  if (notes) {
    update.notes = std::move(*notes);
  } else {
    vek::log::warn("vek", "notes refresh: list_user_events failed: " + notes.error().fmt());
  }
  auto agents = provenance.get();
  if (agents) {
    for (const auto& entry : *agents) update.agent_note_ids.insert(entry.first);
    update.note_provenance = std::move(*agents);
  } else {
    vek::log::warn("vek", "notes refresh: agent_note_provenance failed: " + agents.error().fmt());
  }
  return update;
}

}  // namespace vek::app::window
