#pragma once
// Editing a links list from its chips: "×" removes a link, a suggestion or a pick adds one
// unless an equal link is there; the suggestions still to offer. Links are equal by kind and,
// but for the portfolio, by id byte for byte. Each edit notifies the list's readers, also
// when it changed nothing, and does nothing once the list is gone.

#include <string>
#include <vector>

#include "core/note.h"
#include "reactive/reactive.h"

namespace vek::app::notes {

using LinkList = reactive::Signal<std::vector<core::NoteLinkTarget>>;

// A link offered for one-click adding, with the label it shows.
struct LinkSuggestion {
  core::NoteLinkTarget target;
  std::string label;
  friend bool operator==(const LinkSuggestion&, const LinkSuggestion&) = default;
};

// Appends the link at the end unless an equal one is present.
void add_link(const LinkList& links, const core::NoteLinkTarget& link);
// Drops every link equal to this one; the others keep their order.
void remove_link(const LinkList& links, const core::NoteLinkTarget& link);

// Copies of the suggestions whose link the list does not hold, in the given order. Reads the
// list tracked, so a reactive caller follows it; a list gone holds nothing.
std::vector<LinkSuggestion> unlinked_choices(const std::vector<LinkSuggestion>& suggestions,
                                             const LinkList& links);

// What keys a link in a keyed row: "tag:t1", "portfolio:".
std::string link_key(const core::NoteLinkTarget& link);

}  // namespace vek::app::notes
