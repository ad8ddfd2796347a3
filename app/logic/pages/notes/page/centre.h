#pragma once
// What the notes page's centre shows: the key it is built for, the copy of the note it uses
// (the listed one, or the editor's last saved copy until the list catches up), and which
// view that gives. Pure.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "core/note.h"

namespace vek::app::notes {

struct CentreKey {
  std::optional<core::UserEventId> selected;
  bool new_note = false;
  uint64_t reloads = 0;
  bool reading_view = false;
  uint64_t pending_links = 0;
  friend bool operator==(const CentreKey&, const CentreKey&) = default;
};

enum class CentreView : uint8_t { Empty, NewNote, Editor, Reading };

struct CentreNote {
  std::optional<core::UserEvent> note;
  bool drop_snapshot = false;  // the list holds the saved copy or a newer one
};

// The first listed note with the key's id, unless the snapshot of the same id is newer.
CentreNote resolve_centre_note(const CentreKey& key, std::span<const core::UserEvent> notes,
                               const std::optional<core::UserEvent>& snapshot);

CentreView choose_centre_view(bool found, bool new_note, bool reading_view);

}  // namespace vek::app::notes
