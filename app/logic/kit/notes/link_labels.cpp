/*
 * Names the targets of a note's links and finds link candidates or notes by typed text. The public
 * searches normalise the query once through lowered_query, then test entries with holds, which
 * lower-cases only the text searched.
 */
#include "app/logic/kit/notes/link_labels.h"

#include <algorithm>

#include "core/unicode.h"

namespace vek::app::notes {

namespace {
// The query must arrive lower-cased: "Tax" would not be found even in "Tax".
bool holds(std::string_view text, std::string_view lowered_query) {
  return core::unicode::to_lower(text).find(lowered_query) != std::string::npos;
}

std::string lowered_query(std::string_view query) {
  return core::unicode::to_lower(core::unicode::trim(query));
}

std::string security_label(const IdName& security) {
  const auto& [id, name] = security;
  // An absent name, or one that repeats the id, would add nothing after the dash: ("ABC", "ABC")
  // gives "ABC", ("ABC", "Acme") gives "ABC — Acme".
  if (name.empty() || name == id) return id;
  return id + " \u2014 " + name;
}
}  // namespace

std::string link_label(const core::NoteLinkTarget& link, std::span<const core::Tag> tags,
                       std::span<const IdName> accounts) {
  if (const auto* security = link.as<core::NoteLinkTarget::Security>()) return security->id.str();
  if (const auto* account = link.as<core::NoteLinkTarget::Account>()) {
    for (const auto& [id, name] : accounts)
      if (id == account->id.str()) return name;
    // The account is not in the caller's list, so its id stands in for the name.
    return account->id.str();
  }
  if (const auto* tag = link.as<core::NoteLinkTarget::Tag>()) {
    for (const core::Tag& t : tags)
      if (t.id == tag->id) return t.name;
    return tag->id.str();
  }
  // Reached when the link is no security, account or tag.
  return std::string(kPortfolioLabel);
}

std::vector<LinkCandidate> match_link_candidates(std::string_view query, std::span<const core::Tag> tags,
                                                 std::span<const IdName> accounts,
                                                 std::span<const IdName> securities,
                                                 std::span<const core::NoteLinkTarget> links) {
  using core::NoteLinkTarget;
  const std::string q = lowered_query(query);
  std::vector<LinkCandidate> out;
  const auto offer = [&](NoteLinkTarget target, std::string label, std::string_view kind) {
    // Compares targets, not labels, so a second tag with the same name as a linked one is still
    // offered.
    if (std::find(links.begin(), links.end(), target) != links.end()) return;
    out.push_back({std::move(target), std::move(label), kind});
  };
  // The literal is lower-case because q is; kPortfolioLabel would not match. "folio" finds it, "my
  // portfolio" does not.
  if (std::string_view("portfolio").find(q) != std::string_view::npos)
    offer(NoteLinkTarget::portfolio(), std::string(kPortfolioLabel), "Portfolio");
  for (const core::Tag& t : tags)
    if (holds(t.name, q)) offer(NoteLinkTarget::tag(t.id), t.name, "Tag");
  for (const auto& [id, name] : accounts)
    if (holds(name, q)) offer(NoteLinkTarget::account(core::AccountId(id)), name, "Account");
  // Name and id are searched separately, so a query spanning both parts of the combined label does
  // not match through it.
  for (const IdName& s : securities)
    if (holds(s.second, q) || holds(s.first, q))
      offer(NoteLinkTarget::security(core::SecurityId(s.first)), security_label(s), "Security");
  return out;
}

// A note without a body can match by its title alone.
bool note_matches_query(const core::UserEvent& note, std::string_view lowered_query) {
  return holds(note.title, lowered_query) || (note.body && holds(*note.body, lowered_query));
}

std::vector<core::UserEvent> filter_notes(std::span<const core::UserEvent> notes, std::string_view query) {
  const std::string q = lowered_query(query);
  std::vector<core::UserEvent> out;
  // The empty test comes first and spares lower-casing titles and bodies when there is nothing to
  // look for.
  for (const core::UserEvent& n : notes)
    if (q.empty() || note_matches_query(n, q)) out.push_back(n);
  return out;
}

}  // namespace vek::app::notes
