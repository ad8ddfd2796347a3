#pragma once
// The window state of the security at hand and of the tags.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/ids.h"
#include "core/note.h"
#include "core/overview.h"
#include "core/records.h"
#include "data/repo/notes.h"

namespace vek::app::state {

// The security page's subject and the tags.
struct SubjectState {
  Signal<std::optional<RecentSecurity>> open_security;
  Signal<std::optional<std::shared_ptr<const core::CompanyOverview>>> security_profile;
  Signal<std::vector<core::Tag>> tags;
  Signal<TagMemberMap> tag_members;
  Signal<SymbolTagMap> symbol_tags;
  Signal<TagColorMap> tag_colors;
  Signal<std::optional<core::TagId>> selected_tag;
  Signal<std::vector<core::UserEvent>> notes;
  Signal<std::set<std::string>> agent_note_ids;  // notes the agent wrote
  // Which agent wrote each of those notes and when, by note id.
  Signal<data::repo::AgentNoteProvenance> note_provenance;
  // The stamp of the read the three above came from (notes_reads.h); 0: none stamped yet.
  Signal<uint64_t> notes_read_at;
  // Whether those notes were read after the vault took in notes' files edited outside (not a
  // change made through the database).
  Signal<bool> notes_from_files;
  Signal<std::vector<std::string>> security_extra_selection;  // the security page's added selection
  // The security a page marks as the one at hand, whatever page it is; none: no page does.
  Signal<std::optional<SecurityTarget>> selected_security;
  // The security page's tab (the securities visited before the open one are
  // `nav.security_history`).
  Signal<uint8_t> security_tab;
  // The security page module to bring into view (an agent's request); none: nothing pending.
  Signal<std::optional<std::string>> module_focus;
};

}  // namespace vek::app::state
