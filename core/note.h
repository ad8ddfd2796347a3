#pragma once
// Notes (user events): dated research text linked to securities, accounts, tags or the
// whole portfolio, with URL and file attachments, and the rules every writer applies
// before a note is stored.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/datetime.h"
#include "core/error.h"
#include "core/ids.h"
#include "core/result.h"

namespace vek::core {

enum class UserEventKind : uint8_t { Note, Research };
std::string_view key(UserEventKind k);  // "note", "research"
std::optional<UserEventKind> user_event_kind_from_key(std::string_view text);

// What a note is about.
struct NoteLinkTarget {
  struct Security {
    SecurityId id;
    friend bool operator==(const Security&, const Security&) = default;
  };
  struct Account {
    AccountId id;
    friend bool operator==(const Account&, const Account&) = default;
  };
  struct Tag {
    TagId id;
    friend bool operator==(const Tag&, const Tag&) = default;
  };
  struct Portfolio {
    friend bool operator==(const Portfolio&, const Portfolio&) = default;
  };
  std::variant<Security, Account, Tag, Portfolio> v = Portfolio{};

  static NoteLinkTarget security(SecurityId id) { return {Security{std::move(id)}}; }
  static NoteLinkTarget account(AccountId id) { return {Account{std::move(id)}}; }
  static NoteLinkTarget tag(TagId id) { return {Tag{std::move(id)}}; }
  static NoteLinkTarget portfolio() { return {Portfolio{}}; }

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v);
  }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }
  // The stored entity type: "security", "account", "tag", "portfolio".
  std::string_view entity_type() const;
  // The linked id, empty for the portfolio.
  std::string entity_id() const;
  // From a stored (entity_type, entity_id) pair; none for an unknown type.
  static std::optional<NoteLinkTarget> from_entity(std::string_view entity_type, std::string_view entity_id);

  friend bool operator==(const NoteLinkTarget&, const NoteLinkTarget&) = default;
};
using NoteLink = NoteLinkTarget;

// The older single subject of a note, kept in step with its links.
struct NoteScope {
  using Security = NoteLinkTarget::Security;
  using Account = NoteLinkTarget::Account;
  using Portfolio = NoteLinkTarget::Portfolio;
  std::variant<Security, Account, Portfolio> v = Portfolio{};

  static NoteScope security(SecurityId id) { return {Security{std::move(id)}}; }
  static NoteScope account(AccountId id) { return {Account{std::move(id)}}; }
  static NoteScope portfolio() { return {Portfolio{}}; }

  template <class T>
  bool is() const {
    return std::holds_alternative<T>(v);
  }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&v);
  }
  // "security", "account", "portfolio"
  std::string_view key() const;

  friend bool operator==(const NoteScope&, const NoteScope&) = default;
};
using UserEventScope = NoteScope;

enum class NoteAttachmentKind : uint8_t { Url, File };
std::string_view key(NoteAttachmentKind k);  // "url", "file"
std::optional<NoteAttachmentKind> note_attachment_kind_from_key(std::string_view text);

struct NoteAttachment {
  AttachmentId id;
  NoteAttachmentKind kind = NoteAttachmentKind::Url;
  std::string target;  // the URL, or attachments/{note_id}/{file}
  std::optional<std::string> title;
  Instant added_at{};

  friend bool operator==(const NoteAttachment&, const NoteAttachment&) = default;
};

// A subject a note may concern.
using NoteSubject = NoteLinkTarget;

struct UserEvent {
  UserEventId id;
  UserEventKind kind = UserEventKind::Note;
  NoteScope scope;
  Date event_date{};
  std::optional<Date> end_date;  // never before event_date
  std::string title;             // trimmed, 1 to 120 characters
  std::optional<std::string> body;
  std::optional<std::string> color;  // a TagColor key or "#rrggbb"
  Instant created_at{};
  Instant updated_at{};
  std::vector<NoteLinkTarget> links;        // de-duplicated, at most 32
  std::vector<NoteAttachment> attachments;  // at most 20

  static constexpr size_t kMaxTitleChars = 120;
  static constexpr size_t kMaxBodyChars = 65536;

  // A validated new note of kind note with no links and no attachments.
  static Result<UserEvent, CoreError> create(UserEventId id, NoteScope scope, Date event_date,
                                             std::optional<Date> end_date, std::string_view title,
                                             std::optional<std::string> body,
                                             std::optional<std::string> color, Instant created_at,
                                             Instant updated_at);
  // The note with that body, or the error when it is too long.
  static Result<UserEvent, CoreError> check_body(UserEvent note, std::optional<std::string> body);

  // Its links, or when it has none one link made from its scope.
  std::vector<NoteLinkTarget> effective_links() const;
  // The link through which the note concerns the subject, or none. `security_tags` maps
  // a security id to its tag ids.
  std::optional<NoteLinkTarget> links_to(const NoteSubject& subject,
                                         const std::map<SecurityId, std::vector<TagId>>& security_tags) const;

  friend bool operator==(const UserEvent&, const UserEvent&) = default;
};

namespace note {
inline constexpr size_t kMaxLinks = 32;
inline constexpr size_t kMaxAttachments = 20;

// Keeps the first of equal links, in order; more than 32 left fails.
Result<UserEvent, CoreError> normalize_links(UserEvent note, std::vector<NoteLinkTarget> links);
// More than 20, or a target blank after trimming, fails; targets are kept untrimmed.
Result<UserEvent, CoreError> check_attachments(UserEvent note, std::vector<NoteAttachment> attachments);
// The scope to store for a note whose first link is given.
NoteScope scope_from_link(const std::optional<NoteLinkTarget>& first_link);
NoteScope scope_from_first_link(const std::vector<NoteLinkTarget>& links);

// Whether the two hold what a person writes in the note's own row: title, body (none reads
// as empty), dates and colour. The stamps aside, which a round trip may round.
bool same_row_text(const UserEvent& a, const UserEvent& b);
// The same, with the links (in any order, the scope's when none) and the attachments.
bool same_content(const UserEvent& a, const UserEvent& b);
}  // namespace note

}  // namespace vek::core
