/*
 * Turns a parsed note file into a saved note in one pass. Names are first sorted against the
 * snapshot into known and unknown ones, then links, title, body, dates and attachments are cut to
 * what a note may hold. The domain checks run as a chain, each taking the note the last one gave.
 * The save comes last, so a failed check returns before anything is stored.
 */
#include "data/notes_vault/ingest.h"

#include <string>
#include <vector>

#include "core/unicode.h"
#include "data/notes_vault/log_target.h"
#include "data/repo/notes.h"
#include "log/log.h"

namespace vek::data::notes_vault {

namespace {

std::string ingest_joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

std::optional<core::NoteAttachment> convert_attachment(const core::NoteFileAttachment& entry) {
  // The trim only tests for blankness; the target is stored as written, outer spaces included.
  if (core::unicode::trim(entry.target).empty()) return std::nullopt;
  return core::NoteAttachment{entry.id, entry.kind, entry.target, entry.title, entry.added};
}

vek::Result<core::UserEvent, DataError> ingest_note_file(const SqliteRepository& repo,
                                                         const core::NoteFile& file,
                                                         const VaultSnapshot& snapshot) {
  std::vector<std::string> tickers;
  std::vector<std::string> accounts;
  std::vector<std::string> unknown;
  for (const std::string& t : file.tickers)
    (snapshot.security_ids.contains(t) ? tickers : unknown).push_back(t);
  for (const std::string& a : file.accounts)
    (snapshot.account_ids.contains(a) ? accounts : unknown).push_back(a);
  if (!unknown.empty())
    log::info(kLogTarget, "note file names securities or accounts this database does not have",
              {{"links", ingest_joined(unknown)}});

  const core::Instant now = core::now_utc();
  // No id is minted here, since `file` is const and could not carry it back; settle_as_new sets
  // one before it calls.
  if (!file.id)
    return Err(DataError::from_core(
        core::CoreError::invalid_input("note file has no vek_id; mint one before converting")));
  const core::UserEventId id(*file.id);

  // The order of the pushes matters: securities, accounts, tags, then the portfolio. The cut below
  // drops links from the end, and the scope comes from the first link, so a file naming a known
  // ticker and a tag gets its scope from the ticker.
  std::vector<core::NoteLinkTarget> links;
  std::vector<std::string> missing_tags;
  for (const std::string& t : tickers)
    links.push_back(core::NoteLinkTarget::security(core::SecurityId(core::unicode::to_upper(t))));
  for (const std::string& a : accounts) links.push_back(core::NoteLinkTarget::account(core::AccountId(a)));
  for (const std::string& name : file.tags) {
    if (auto tag = resolve_tag_id(snapshot, name))
      links.push_back(core::NoteLinkTarget::tag(*tag));
    else
      missing_tags.push_back(name);
  }
  if (file.portfolio) links.push_back(core::NoteLinkTarget::portfolio());
  // Cut before duplicates go, so the same file always keeps the same links.
  if (links.size() > core::note::kMaxLinks) links.resize(core::note::kMaxLinks);

  const std::string_view trimmed_title = core::unicode::trim(file.title);
  const std::string title =
      trimmed_title.empty()
          ? std::string("Untitled")
          : std::string(core::note_file::truncate_chars(trimmed_title, core::UserEvent::kMaxTitleChars));
  std::optional<std::string> body;
  // Only the test trims: a body of blanks becomes none, any other keeps its leading and trailing
  // whitespace.
  if (!core::unicode::trim(file.body).empty())
    body = std::string(core::note_file::truncate_chars(file.body, core::UserEvent::kMaxBodyChars));
  std::optional<core::Date> end_date;
  // An end on the start day stays; a start on the 10th with an end on the 9th loses only the end.
  if (file.end_date && *file.end_date >= file.date) end_date = file.end_date;
  std::vector<core::NoteAttachment> attachments;
  // Blank entries drop out before the count is tested, so they use up none of the limit.
  for (const core::NoteFileAttachment& entry : file.attachments)
    if (auto a = convert_attachment(entry); a && attachments.size() < core::note::kMaxAttachments)
      attachments.push_back(std::move(*a));
  const core::NoteScope scope = core::note::scope_from_first_link(links);
  std::optional<std::string> color;
  if (file.color && !core::unicode::trim(*file.color).empty()) color = file.color;

  VEK_TRY(auto note, core::UserEvent::create(id, scope, file.date, end_date, title, std::nullopt, color,
                                             file.created.value_or(now), file.updated.value_or(now)));
  VEK_TRY(auto linked, core::note::normalize_links(std::move(note), std::move(links)));
  VEK_TRY(auto attached, core::note::check_attachments(std::move(linked), std::move(attachments)));
  VEK_TRY(auto full, core::UserEvent::check_body(std::move(attached), std::move(body)));

  if (!missing_tags.empty())
    log::info(kLogTarget, "note file names tags that do not exist yet",
              {{"note", id.str()}, {"tags", ingest_joined(missing_tags)}});
  VEK_TRY(repo::save_note(repo, full, stored::AuditActor::Import, false));
  return full;
}

}  // namespace vek::data::notes_vault
