/*
 * Turns a stored note into its wire record: from_event copies the fields one by one and calls
 * link_of for each of the note's effective links. Account ids go through alias::account_alias both
 * in the scope and in the links, so the two name an account by the same alias.
 */
#include "agent/dto/note.h"

#include <utility>

#include "agent/alias/alias.h"

namespace vek::agent::dto {

namespace {
namespace note_detail {

NoteLinkDto link_of(const vek::core::NoteLinkTarget& link) {
  using T = vek::core::NoteLinkTarget;
  if (const auto* s = link.as<T::Security>()) return {{"security"}, s->id.str(), s->id.str()};
  if (const auto* a = link.as<T::Account>()) return {{"account"}, alias::account_alias(a->id.str()), {}};
  if (const auto* t = link.as<T::Tag>()) return {{"tag"}, t->id.str(), {}};
  // The fall-through case: a target that is not a security, account or tag is reported as the
  // portfolio, so a new kind of target needs its own branch above.
  return {{"portfolio"}, "", "Portfolio"};
}

}  // namespace note_detail
}  // namespace

NoteDto NoteDto::from_event(const vek::core::UserEvent& note, std::optional<std::string> ticker,
                            std::optional<std::string> path, std::optional<uint64_t> cut_body_chars) {
  using Scope = vek::core::NoteScope;
  NoteDto dto;
  dto.id = note.id.str();
  dto.kind = note.kind == vek::core::UserEventKind::Research ? "research" : "note";
  dto.scope.text = std::string(note.scope.key());
  if (note.scope.is<Scope::Security>()) dto.ticker = std::move(ticker);
  if (const auto* a = note.scope.as<Scope::Account>()) dto.account_id = alias::account_alias(a->id.str());
  dto.date = note.event_date;
  dto.end_date = note.end_date;
  dto.title = note.title;
  dto.body = note.body;
  // Goes by whether a length was passed, not by its size: 70000 gives true and a `body_length` of
  // 70000, no value gives false and none.
  dto.body_truncated = cut_body_chars.has_value();
  dto.body_length = cut_body_chars;
  dto.color = note.color;
  for (const auto& link : note.effective_links()) dto.links.push_back(note_detail::link_of(link));
  dto.attachment_count = note.attachments.size();
  dto.path = std::move(path);
  dto.created_at = note.created_at;
  dto.updated_at = note.updated_at;
  return dto;
}

}  // namespace vek::agent::dto
