#pragma once
// One tag edit applied to the tags the window holds, before the job writes it, so every
// view shows it at once. Copy on write: the maps and member lists a reader may still hold
// are never changed; an edit copies only the lists it changes.

#include <optional>
#include <vector>

#include "app/logic/window/state/subject_state.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/logic/window/state/tag_mutation.h"
#include "core/datetime.h"
#include "core/ids.h"
#include "core/records.h"

namespace vek::app::services {

struct TagMemory {
  std::vector<core::Tag> tags;  // in display order
  state::SymbolTagMap symbol_tags;
  state::TagMemberMap tag_members;
  state::TagColorMap colors;
};

struct TagEditOutcome {
  TagMemory next;
  std::optional<core::TagId> created_id;  // a tag the edit made
};

// None when the edit changes nothing: a name that normalises to nothing or is taken by
// another tag, an unknown tag, a security already in the tag it would join, or a merge
// (the job carries that out). A made tag takes the edit's id (minted when empty) and
// `now` as its creation time.
std::optional<TagEditOutcome> apply_tag_edit(const TagMemory& before, const state::TagMutation& mutation,
                                             core::Instant now);

// Reads the window's four tag signals and, when the edit changes them, sets all four.
void apply_tag_edit_to_window(const state::SubjectState& subject, const state::TagMutation& mutation,
                              core::Instant now);

}  // namespace vek::app::services
