/*
 * Lists, saves and deletes notes. Listing loads the stored notes, filters them in memory and then
 * cuts out one page. Saving merges the call's parameters with the stored note, if an id was given,
 * into a complete new note and hands it to the writer along with the stored copy. Deleting passes
 * the id straight to the writer. Errors found before a write are answered at once; after that, the
 * reply comes from the writer's callback.
 */
#include "agent/tools/notes.h"

#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>

#include "agent/alias/alias.h"
#include "agent/cursor/cursor.h"
#include "agent/log_text.h"
#include "agent/readonly/reference.h"
#include "core/name_rule.h"
#include "core/unicode.h"
#include "data/clock.h"

namespace vek::agent::tools {

namespace {
namespace notes_detail {

namespace core = vek::core;
namespace unicode = vek::core::unicode;

// The default and the largest page. The description of `limit` in ListNotesParams tells the agent
// the same two numbers, so change them together.
constexpr cursor::PageSizes kPageSizes{50, 200};

std::string key_of(const dto::NoteDto& n) { return n.id; }

AgentError writer_missing() {
  return AgentError{"notes cannot be changed in this app", false, ErrorCode::UpstreamError};
}

// Absent text succeeds with an empty date, which lets callers tell "not given" from "malformed".
// An empty string counts as given and goes to the parser.
AgentResult<std::optional<core::Date>> parse_date_param(const std::optional<std::string>& text) {
  if (!text) return std::optional<core::Date>{};
  auto date = core::parse_date(*text);
  if (!date)
    return Err(AgentError::invalid_params("invalid date '" + log_text(*text) + "', expected YYYY-MM-DD"));
  return std::optional<core::Date>(*date);
}

// Gives nothing for a note whose scope is not a security, and also for a security that is no
// longer listed. The map holds pointers, so the caller's list of securities must outlive it.
std::optional<std::string> ticker_of(const std::unordered_map<std::string, const core::Security*>& by_id,
                                     const core::NoteScope& scope) {
  const auto* s = scope.as<core::NoteScope::Security>();
  if (!s) return std::nullopt;
  auto it = by_id.find(s->id.str());
  if (it == by_id.end()) return std::nullopt;
  return it->second->ticker;
}

// One link as the agent names it, resolved against what is stored now.
AgentResult<core::NoteLinkTarget> resolve_link(const readonly::ReadOnlyPool& pool,
                                               const NoteLinkParam& link) {
  const std::string& kind = link.kind;
  if (kind != "security" && kind != "account" && kind != "tag" && kind != "portfolio")
    return Err(AgentError::invalid_params("invalid link kind '" + log_text(kind) +
                                          "', expected security, account, tag, or portfolio"));
  // Returns before the id is looked at, so an id sent with "portfolio" is ignored.
  if (kind == "portfolio") return core::NoteLinkTarget::portfolio();
  if (!link.id || unicode::trim(*link.id).empty())
    return Err(AgentError::invalid_params("link kind '" + log_text(kind) + "' requires an id"));
  const std::string& id = *link.id;
  if (kind == "security") {
    VEK_TRY(auto securities, readonly::list_securities(pool));
    // The agent names a security by ticker, but the link keeps its id.
    auto found = readonly::find_security_by_ticker(securities, id);
    if (!found) return Err(AgentError::not_found("no security with ticker '" + log_text(id) + "'"));
    return core::NoteLinkTarget::security(found->id);
  }
  if (kind == "tag") {
    VEK_TRY(auto tags, readonly::list_tags(pool));
    const std::string_view wanted = unicode::trim(id);
    for (const auto& tag : tags)
      if (core::name_rule::same(tag.name, wanted)) return core::NoteLinkTarget::tag(tag.id);
    return Err(AgentError::not_found("no tag named '" + log_text(id) + "'"));
  }
  // Only "account" reaches this line; a kind added to the test at the top needs its own branch
  // above.
  VEK_TRY(auto account, alias::resolve_account(pool, id));
  return core::NoteLinkTarget::account(std::move(account));
}

// Converts the error type so that VEK_TRY in build_note can pass a core failure on as an
// AgentError.
AgentResult<core::UserEvent> from_core(vek::Result<core::UserEvent, core::CoreError> r) {
  if (!r) return Err(AgentError::from_core(std::move(r).error()));
  return std::move(r).value();
}

// The note the call hands the writer, checked as every writer checks it; `stored` gets the
// stored note it changes, for the writer to save over that copy only.
AgentResult<core::UserEvent> build_note(const NotesScope& scope, const SaveNoteParams& params,
                                        std::optional<core::UserEvent>& stored) {
  if (params.note_id) {
    VEK_TRY(auto notes, readonly::list_notes(scope.pool));
    for (auto& n : notes)
      if (n.id.str() == *params.note_id) {
        stored = std::move(n);
        break;
      }
    if (!stored) return Err(AgentError::not_found("no note with id '" + log_text(*params.note_id) + "'"));
    // Only a call that sends a body is refused; a new title or colour for such a note still goes
    // through. Without a writer the test is skipped, and save_note_body later answers that notes
    // cannot be changed.
    if (params.body && scope.writer)
      if (const auto whole = scope.writer->cut_body_chars(*stored))
        return Err(AgentError{"note '" + *params.note_id + "' has a body of " + std::to_string(*whole) +
                                  " characters in its file, listed cut to " +
                                  std::to_string(core::UserEvent::kMaxBodyChars) +
                                  ": its body cannot be saved here without cutting the file; omit `body` "
                                  "to change the other fields",
                              false, ErrorCode::Conflict});
  }
  if (!params.title && !stored)
    return Err(AgentError::invalid_params("title is required when creating a note"));
  // A title kept from the stored note does not go through the name rule below, which tests only
  // one given in this call.
  const std::string title = params.title ? *params.title : stored->title;
  // The given value wins, then the stored one, then none. Leaving a field out therefore never
  // clears it on an update.
  const std::optional<std::string> body = params.body ? params.body : stored ? stored->body : std::nullopt;
  const core::Instant now = scope.now();

  VEK_TRY(auto date, parse_date_param(params.date));
  // A new note without a date gets the local calendar day of the same instant that stamps it.
  if (!date)
    date = stored ? stored->event_date
                  : vek::data::local_calendar_date(
                        std::chrono::time_point_cast<std::chrono::system_clock::duration>(now));
  VEK_TRY(auto end_date, parse_date_param(params.range_end));
  // An update that moves only the date keeps the old end: a note of 1 to 5 March given the date 3
  // March becomes 3 to 5 March. The pair is then handed to UserEvent::create together.
  if (!params.range_end && stored) end_date = stored->end_date;
  const std::optional<std::string> color = params.color ? params.color
                                           : stored     ? stored->color
                                                        : std::nullopt;

  std::vector<core::NoteLinkTarget> links;
  // A given list replaces the stored links as a whole, even when it is empty. The first link that
  // does not resolve ends the call before anything is written.
  if (params.links) {
    for (const auto& link : *params.links) {
      VEK_TRY(auto target, resolve_link(scope.pool, link));
      links.push_back(std::move(target));
    }
  } else if (stored) {
    links = stored->links;
  }
  // The scope follows the first link, so the order of the links matters. It must be taken here,
  // before `links` is moved into normalize_links.
  const core::NoteScope note_scope = core::note::scope_from_first_link(links);
  const core::UserEventId id = stored ? stored->id : core::UserEventId::mint();
  // A stored note with a default creation time counts as having none and is stamped now.
  const core::Instant created_at = stored && stored->created_at != core::Instant{} ? stored->created_at : now;

  // The rule of a title typed in the window, so the vault's file name reads as the title does.
  if (params.title)
    if (auto named = core::name_rule::check(title, "note title", core::UserEvent::kMaxTitleChars); !named)
      return Err(AgentError::from_core(std::move(named).error()));
  VEK_TRY(auto note, from_core(core::UserEvent::create(id, note_scope, *date, end_date, title, std::nullopt,
                                                       color, created_at, now)));
  // `create` is given no attachments, so without this copy an update would hand on a note that had
  // lost them.
  if (stored) note.attachments = stored->attachments;
  VEK_TRY(note, from_core(core::UserEvent::check_body(std::move(note), body)));
  VEK_TRY(note, from_core(core::note::normalize_links(std::move(note), std::move(links))));
  return note;
}

}  // namespace notes_detail
}  // namespace

AgentResult<dto::NoteListDto> list_notes_body(const NotesScope& scope, const ListNotesParams& params) {
  using namespace notes_detail;
  // "tag" is a valid link kind but not a valid scope filter.
  if (params.scope && *params.scope != "security" && *params.scope != "account" &&
      *params.scope != "portfolio")
    return Err(AgentError::invalid_params("invalid scope '" + log_text(*params.scope) +
                                          "', expected one of security,account,portfolio"));
  std::optional<core::AccountId> account;
  if (params.account_id) {
    VEK_TRY(auto id, alias::resolve_account(scope.pool, *params.account_id));
    account = std::move(id);
  }
  VEK_TRY(const auto start, parse_date_param(params.start));
  VEK_TRY(const auto end, parse_date_param(params.end));
  VEK_TRY(auto notes, readonly::list_notes(scope.pool));
  VEK_TRY(const auto securities, readonly::list_securities(scope.pool));
  // Points into `securities`, which must stay alive and unchanged while the loop below runs.
  std::unordered_map<std::string, const core::Security*> by_id;
  for (const auto& s : securities) by_id.emplace(s.id.str(), &s);
  const std::optional<std::string> wanted_ticker =
      params.ticker ? std::optional<std::string>(unicode::to_upper(*params.ticker)) : std::nullopt;

  dto::NoteListDto out;
  for (const auto& note : notes) {
    // The filters add up: a note must pass each one given.
    if (params.scope && note.scope.key() != *params.scope) continue;
    // Both bounds are inclusive and look at the start date only. A note of 1 to 10 March is left
    // out when `start` is 5 March.
    if (start && note.event_date < *start) continue;
    if (end && note.event_date > *end) continue;
    std::optional<std::string> ticker = ticker_of(by_id, note.scope);
    // A note without a ticker cannot match, so asking for a ticker drops the notes on accounts and
    // the portfolio.
    if (wanted_ticker && (!ticker || unicode::to_upper(*ticker) != *wanted_ticker)) continue;
    if (account) {
      // Looks at the note's scope and not at its links; an account that is only a later link does
      // not match.
      const auto* a = note.scope.as<core::NoteScope::Account>();
      if (!a || a->id != *account) continue;
    }
    // Only the writer knows a note's path and whether its body was cut; without one both stay
    // empty.
    std::optional<std::string> path = scope.writer ? scope.writer->note_path(note.id.str()) : std::nullopt;
    std::optional<uint64_t> cut = scope.writer ? scope.writer->cut_body_chars(note) : std::nullopt;
    out.notes.push_back(dto::NoteDto::from_event(note, std::move(ticker), std::move(path), cut));
  }
  // Every call is paged, an argument-less one too: one note's body alone may be 64 KiB.
  std::optional<std::string> after;
  if (params.cursor) {
    VEK_TRY(after, cursor::decode_key(*params.cursor));
  }
  VEK_TRY(auto page,
          cursor::paginate_within(std::span<const dto::NoteDto>(out.notes), &key_of, after, params.limit,
                                  kPageSizes, &cursor::encoded_size<dto::NoteDto>, cursor::kPageBudget));
  // The page is a view into `out.notes`, so its offset comes from the pointers. If the page holds
  // the 51st to 100th of 120 notes, `first` is 50 and the 50 notes from there are moved out. They
  // go to a new vector first, since assigning to `out.notes` ends the storage the view points at.
  const auto first = page.items.data() - out.notes.data();
  std::vector<dto::NoteDto> kept(
      std::make_move_iterator(out.notes.begin() + first),
      std::make_move_iterator(out.notes.begin() + first + static_cast<std::ptrdiff_t>(page.items.size())));
  out.notes = std::move(kept);
  out.page = std::move(page.meta);
  return out;
}

void save_note_body(const NotesScope& scope, const SaveNoteParams& params, CancelToken cancel,
                    AgentReply<dto::NoteDto> reply) {
  using namespace notes_detail;
  // Stays empty for a new note; for an update it holds the copy that was read, which the writer
  // receives with the new one.
  std::optional<core::UserEvent> read;
  auto note = build_note(scope, params, read);
  if (!note) return reply(Err(std::move(note).error()));
  std::optional<std::string> ticker;
  if (const auto* s = note->scope.as<core::NoteScope::Security>()) {
    auto securities = readonly::list_securities(scope.pool);
    if (!securities) return reply(Err(std::move(securities).error()));
    for (const auto& sec : *securities)
      if (sec.id == s->id) {
        ticker = sec.ticker;
        break;
      }
  }
  // Comes after build_note, so wrong parameters are reported as such even when there is no writer.
  if (!scope.writer) return reply(Err(writer_missing()));
  // Built before the write, so the answer describes the note exactly as it is handed on.
  auto result = dto::NoteDto::from_event(*note, std::move(ticker), scope.writer->note_path(note->id.str()),
                                         scope.writer->cut_body_chars(*note));
  // The callback owns `reply` and `result`, because the locals here may be gone by the time the
  // writer answers. The note is moved only now, after `result` was built from it.
  scope.writer->save_note(
      std::move(note).value(), std::move(read), std::move(cancel),
      [reply = std::move(reply), result = std::move(result)](AgentResult<vek::Unit> done) {
        if (!done) return reply(Err(std::move(done).error()));
        reply(result);
      });
}

void delete_note_body(const NotesScope& scope, const DeleteNoteParams& params, CancelToken cancel,
                      AgentReply<dto::DeleteNoteDto> reply) {
  if (!scope.writer) return reply(Err(notes_detail::writer_missing()));
  scope.writer->delete_note(params.note_id, std::move(cancel),
                            [reply = std::move(reply), id = params.note_id](AgentResult<vek::Unit> done) {
                              if (done) return reply(dto::DeleteNoteDto{id, true});
                              AgentError error = std::move(done).error();
                              // The writer's missing-note error is known only by how its message
                              // begins, so rewording that message would stop it from being
                              // reported as NotFound. Other errors pass through unchanged.
                              if (error.message.starts_with("unknown user event")) {
                                error.code = ErrorCode::NotFound;
                                error.retryable = false;
                              }
                              reply(Err(std::move(error)));
                            });
}

}  // namespace vek::agent::tools
