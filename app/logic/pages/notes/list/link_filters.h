#pragma once
// The note list's link filters: the links a note can be filtered by, and the edits the
// filter bar makes to the chosen ones.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/notes/link_labels.h"
#include "core/note.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

using LinkFilters = reactive::Signal<std::vector<core::NoteLinkTarget>>;

// One row of the filter bar.
struct LinkFilterChoice {
  core::NoteLinkTarget target;
  std::string label;
  std::string_view kind_word;  // "Portfolio", "Security", "Tag" or "Account"
  friend bool operator==(const LinkFilterChoice&, const LinkFilterChoice&) = default;
};

// Every distinct effective link of the notes, labelled, by kind (portfolio, securities,
// tags, accounts), then label in byte order; equal ones keep collection order.
std::vector<LinkFilterChoice> filter_choices(std::span<const core::UserEvent> notes,
                                             std::span<const core::Tag> tags,
                                             std::span<const IdName> accounts);

// "✓" for a chosen target, else empty.
std::string_view filter_check_text(const core::NoteLinkTarget& target,
                                   std::span<const core::NoteLinkTarget> filters);

// Removes the target when chosen (the rest keep their order), else appends it; notifies once.
void toggle_link_filter(const LinkFilters& filters, const core::NoteLinkTarget& target);
// Empties the filters and notifies, even when they were empty.
void clear_link_filters(const LinkFilters& filters);

}  // namespace vek::app::notes
