#pragma once
// A note file taken into the database: validated, its tickers, accounts and tags
// resolved against the snapshot, saved with the actor import and no file write back.

#include <optional>

#include "core/note.h"
#include "core/note_file.h"
#include "core/result.h"
#include "data/error.h"
#include "data/notes_vault/snapshot.h"
#include "data/repo/repository.h"

namespace vek::data::notes_vault {

// Names the database lacks are dropped (and logged); limits are kept by cutting. Fails
// without an id, on a domain validation error, or when the save fails.
vek::Result<core::UserEvent, DataError> ingest_note_file(const SqliteRepository& repo,
                                                         const core::NoteFile& file,
                                                         const VaultSnapshot& snapshot);

// None for an entry whose target is blank.
std::optional<core::NoteAttachment> convert_attachment(const core::NoteFileAttachment& entry);

}  // namespace vek::data::notes_vault
