/*
 * Holds the rules a note passes before it is kept, and the mapping between its kinds and links and
 * the words stored for them. The steps that change a note take it by value and give back either
 * the changed note or an error, so a failure hands on no half-changed note. Lengths are counted in
 * Unicode scalars, not bytes. A note without links falls back on its scope through
 * effective_links, and both the matching of subjects and the comparison of content rest on that.
 */
#include "core/note.h"

#include <algorithm>

#include "core/unicode.h"

namespace vek::core {

namespace note_detail {
namespace {

std::string body_too_long(UserEventKind kind) {
  return std::string(key(kind)) + " body must be at most " + std::to_string(UserEvent::kMaxBodyChars) +
         " characters";
}

// No body fits. The limit counts scalars, so 65536 two-byte letters pass although they fill 131072
// bytes.
bool body_fits(const std::optional<std::string>& body) {
  return !body || unicode::count_scalars(*body) <= UserEvent::kMaxBodyChars;
}

}  // namespace
}  // namespace note_detail

std::string_view key(UserEventKind k) { return k == UserEventKind::Research ? "research" : "note"; }

// The match is exact, case included: "Note" gives none, not a default kind.
std::optional<UserEventKind> user_event_kind_from_key(std::string_view text) {
  if (text == "note") return UserEventKind::Note;
  if (text == "research") return UserEventKind::Research;
  return std::nullopt;
}

std::string_view NoteScope::key() const {
  if (is<Security>()) return "security";
  if (is<Account>()) return "account";
  return "portfolio";
}

std::string_view NoteLinkTarget::entity_type() const {
  if (is<Security>()) return "security";
  if (is<Account>()) return "account";
  if (is<Tag>()) return "tag";
  return "portfolio";
}

std::string NoteLinkTarget::entity_id() const {
  if (auto s = as<Security>()) return s->id.str();
  if (auto a = as<Account>()) return a->id.str();
  if (auto t = as<Tag>()) return t->id.str();
  return {};
}

// The inverse of entity_type and entity_id. For "portfolio" the id is ignored, whatever it holds;
// for the other types it is taken as given, even when empty.
std::optional<NoteLinkTarget> NoteLinkTarget::from_entity(std::string_view entity_type,
                                                          std::string_view entity_id) {
  const std::string id(entity_id);
  if (entity_type == "security") return security(SecurityId(id));
  if (entity_type == "account") return account(AccountId(id));
  if (entity_type == "tag") return tag(TagId(id));
  if (entity_type == "portfolio") return portfolio();
  return std::nullopt;
}

std::string_view key(NoteAttachmentKind k) { return k == NoteAttachmentKind::File ? "file" : "url"; }

std::optional<NoteAttachmentKind> note_attachment_kind_from_key(std::string_view text) {
  if (text == "url") return NoteAttachmentKind::Url;
  if (text == "file") return NoteAttachmentKind::File;
  return std::nullopt;
}

// Title, body and dates are checked in that order and the first failure is returned. The title is
// measured after trimming, so 120 letters with a space on either side pass. Links and attachments
// stay empty here; normalize_links and check_attachments put them in.
Result<UserEvent, CoreError> UserEvent::create(UserEventId id, NoteScope scope, Date event_date,
                                               std::optional<Date> end_date, std::string_view title,
                                               std::optional<std::string> body,
                                               std::optional<std::string> color, Instant created_at,
                                               Instant updated_at) {
  const std::string_view trimmed = unicode::trim(title);
  if (trimmed.empty()) return Err(CoreError::invalid_input("event title must not be empty"));
  if (unicode::count_scalars(trimmed) > kMaxTitleChars)
    return Err(CoreError::invalid_input("event title must be at most " + std::to_string(kMaxTitleChars) +
                                        " characters"));
  if (!note_detail::body_fits(body))
    return Err(CoreError::invalid_input(note_detail::body_too_long(UserEventKind::Note)));
  // Equal dates pass, so a one-day note may carry both.
  if (end_date && *end_date < event_date)
    return Err(CoreError::invalid_input("event end date must not precede the start date"));
  UserEvent e;
  e.id = std::move(id);
  e.kind = UserEventKind::Note;
  e.scope = std::move(scope);
  e.event_date = event_date;
  e.end_date = end_date;
  e.title = std::string(trimmed);
  e.body = std::move(body);
  e.color = std::move(color);
  e.created_at = created_at;
  e.updated_at = updated_at;
  return e;
}

// The message takes the note's own kind, so a research note fails with "research body must be at
// most 65536 characters". Passing no body clears the one it had.
Result<UserEvent, CoreError> UserEvent::check_body(UserEvent note, std::optional<std::string> body) {
  if (!note_detail::body_fits(body))
    return Err(CoreError::invalid_input(note_detail::body_too_long(note.kind)));
  note.body = std::move(body);
  return note;
}

// The result holds at least one link: a note with neither links nor a narrower scope counts as
// linked to the portfolio.
std::vector<NoteLinkTarget> UserEvent::effective_links() const {
  if (!links.empty()) return links;
  if (auto s = scope.as<NoteScope::Security>()) return {NoteLinkTarget::security(s->id)};
  if (auto a = scope.as<NoteScope::Account>()) return {NoteLinkTarget::account(a->id)};
  return {NoteLinkTarget::portfolio()};
}

std::optional<NoteLinkTarget> UserEvent::links_to(
    const NoteSubject& subject, const std::map<SecurityId, std::vector<TagId>>& security_tags) const {
  const std::vector<NoteLinkTarget> eff = effective_links();
  // Gives a copy of the earliest match in the note's own link order; `eff` is local, so a pointer
  // into it could not be returned.
  auto first = [&](auto&& pred) -> std::optional<NoteLinkTarget> {
    auto it = std::find_if(eff.begin(), eff.end(), pred);
    if (it == eff.end()) return std::nullopt;
    return *it;
  };
  if (auto s = subject.as<NoteLinkTarget::Security>()) {
    // A direct link wins over a tag link even when the tag link stands earlier in the list.
    if (auto hit = first([&](const NoteLinkTarget& l) { return l == subject; })) return hit;
    auto tags = security_tags.find(s->id);
    if (tags == security_tags.end()) return std::nullopt;
    // The note's order decides, not the order of the security's tags: with tags {T1, T2} and links
    // [T2, T1] the answer is T2.
    return first([&](const NoteLinkTarget& l) {
      auto t = l.as<NoteLinkTarget::Tag>();
      return t && std::find(tags->second.begin(), tags->second.end(), t->id) != tags->second.end();
    });
  }
  if (subject.is<NoteLinkTarget::Portfolio>()) {
    if (auto hit = first([](const NoteLinkTarget& l) { return l.is<NoteLinkTarget::Portfolio>(); }))
      return hit;
    // A note about an account also concerns the portfolio.
    return first([](const NoteLinkTarget& l) { return l.is<NoteLinkTarget::Account>(); });
  }
  // An account or a tag: only a link to that very subject.
  return first([&](const NoteLinkTarget& l) { return l == subject; });
}

namespace note {

// The limit applies after duplicates are dropped: 33 links of which two are equal leave 32 and
// pass. Order is kept because scope_from_first_link reads the front one.
Result<UserEvent, CoreError> normalize_links(UserEvent note, std::vector<NoteLinkTarget> links) {
  std::vector<NoteLinkTarget> kept;
  for (NoteLinkTarget& l : links)
    if (std::find(kept.begin(), kept.end(), l) == kept.end()) kept.push_back(std::move(l));
  if (kept.size() > kMaxLinks)
    return Err(
        CoreError::invalid_input("a note may link at most " + std::to_string(kMaxLinks) + " entities"));
  note.links = std::move(kept);
  return note;
}

// One blank target fails the whole set, and the note's earlier attachments are replaced, not added
// to.
Result<UserEvent, CoreError> check_attachments(UserEvent note, std::vector<NoteAttachment> attachments) {
  if (attachments.size() > kMaxAttachments)
    return Err(CoreError::invalid_input("a note may carry at most " + std::to_string(kMaxAttachments) +
                                        " attachments"));
  for (const NoteAttachment& a : attachments)
    if (unicode::trim(a.target).empty())
      return Err(CoreError::invalid_input("attachment target must not be empty"));
  note.attachments = std::move(attachments);
  return note;
}

// A tag gives the portfolio scope, because NoteScope has no alternative for tags. The tag itself
// survives just in the links.
NoteScope scope_from_link(const std::optional<NoteLinkTarget>& first_link) {
  if (!first_link) return NoteScope::portfolio();
  if (auto s = first_link->as<NoteLinkTarget::Security>()) return NoteScope::security(s->id);
  if (auto a = first_link->as<NoteLinkTarget::Account>()) return NoteScope::account(a->id);
  return NoteScope::portfolio();
}

NoteScope scope_from_first_link(const std::vector<NoteLinkTarget>& links) {
  return scope_from_link(links.empty() ? std::nullopt : std::optional<NoteLinkTarget>(links.front()));
}

// The id must match as well. Kind and scope are not compared here; a scope counts in same_content,
// through the links it stands for.
bool same_row_text(const UserEvent& a, const UserEvent& b) {
  return a.id == b.id && a.title == b.title && a.body.value_or("") == b.body.value_or("") &&
         a.event_date == b.event_date && a.end_date == b.end_date && a.color == b.color;
}

namespace {
// Sorted, so that link order does not count. A note with no links and the scope of security S
// gives the same keys as a note with one link to S.
std::vector<std::pair<std::string, std::string>> link_keys(const UserEvent& n) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const NoteLinkTarget& l : n.effective_links())
    out.emplace_back(std::string(l.entity_type()), l.entity_id());
  std::sort(out.begin(), out.end());
  return out;
}

// Unlike links, attachments are compared in order: the same two swapped count as a difference. The
// added_at stamp is left out, since a note file keeps whole seconds only.
bool same_attachments(const UserEvent& a, const UserEvent& b) {
  if (a.attachments.size() != b.attachments.size()) return false;
  for (size_t i = 0; i < a.attachments.size(); ++i) {
    const NoteAttachment& x = a.attachments[i];
    const NoteAttachment& y = b.attachments[i];
    if (x.id != y.id || x.kind != y.kind || x.target != y.target || x.title != y.title) return false;
  }
  return true;
}
}  // namespace

bool same_content(const UserEvent& a, const UserEvent& b) {
  return same_row_text(a, b) && link_keys(a) == link_keys(b) && same_attachments(a, b);
}

}  // namespace note

}  // namespace vek::core
