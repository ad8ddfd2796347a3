#pragma once
// Words for a note's links and the matching of typed text against what a note can link to
// and against notes themselves. Matching trims the query, lower-cases both sides (full
// Unicode) and looks for a plain substring; an empty query matches everything. Pure.

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/note.h"
#include "core/records.h"

namespace vek::app::notes {

// (id, name): an account or a security as the caller lists it.
using IdName = std::pair<std::string, std::string>;

// One thing a note can be linked to, as the link picker and the palette list it.
struct LinkCandidate {
  core::NoteLinkTarget target;
  std::string label;
  std::string_view kind_label;  // "Portfolio", "Tag", "Account" or "Security"
  friend bool operator==(const LinkCandidate&, const LinkCandidate&) = default;
};

inline constexpr std::string_view kPortfolioLabel = "Portfolio";

// A security link shows its id; an account or tag link the name of the first entry with its
// id (exact bytes), else the id; the portfolio "Portfolio".
std::string link_label(const core::NoteLinkTarget& link, std::span<const core::Tag> tags,
                       std::span<const IdName> accounts);

// Portfolio, then the tags, the accounts and the securities (name or id) that hold the
// query, each in the given order, minus the links already present.
std::vector<LinkCandidate> match_link_candidates(std::string_view query, std::span<const core::Tag> tags,
                                                 std::span<const IdName> accounts,
                                                 std::span<const IdName> securities,
                                                 std::span<const core::NoteLinkTarget> links);

// The query already trimmed and lower-cased: whether the title, or else the body, holds it.
bool note_matches_query(const core::UserEvent& note, std::string_view lowered_query);
// Copies of the notes whose title or body holds the query, in input order.
std::vector<core::UserEvent> filter_notes(std::span<const core::UserEvent> notes, std::string_view query);

}  // namespace vek::app::notes
