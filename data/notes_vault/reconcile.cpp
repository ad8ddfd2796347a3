#include "data/notes_vault/reconcile.h"

#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/strand.hpp>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/note_file.h"
#include "core/unicode.h"
#include "data/held_folder.h"
#include "data/notes_vault/ingest.h"
#include "data/notes_vault/log_target.h"
#include "data/notes_vault/snapshot.h"
#include "data/repo/notes.h"
#include "log/log.h"

namespace vek::data::notes_vault {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> reconcile_read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

TagNameLookup snapshot_tag_names(const VaultSnapshot& snap) {
  return [&snap](const core::TagId& id) { return name_by_id(snap.tag_names, id.str()); };
}

// Whether the file still holds the bytes the decision was made on: an editor may have
// saved it since, and its text must not be overwritten.
bool still_as_read(const fs::path& path, const std::string& digest, const BeforeOverwrite& before_overwrite) {
  if (before_overwrite) before_overwrite(path);
  auto now = reconcile_read(path);
  return now && sha256_hex(*now) == digest;
}

// The outcome of one file: what it counts as, and the note it keeps present.
enum class Outcome : uint8_t { None, Imported, Rewritten, Skipped };
struct FileStep {
  Outcome outcome = Outcome::None;
  std::optional<std::string> present;
  std::optional<std::string> kept = std::nullopt;  // the row's text kept aside, vault-relative
};

// Ids taken by a file in this pass or batch, with the vault-relative path of that file.
using Claims = std::map<std::string, std::string>;

// Whether the file at `relative` holds the note `id` in its front matter.
bool file_holds_id(DiskVault& vault, const std::string& relative, const std::string& id, core::Date today) {
  const fs::path path = vault.root() / relative;
  if (!vault.contains(path)) return false;
  const auto bytes = reconcile_read(path);
  if (!bytes) return false;
  return core::note_file::parse(core::unicode::to_valid_utf8(*bytes), file_stem(relative), today).id == id;
}

// A file whose id another file holds is a copy (a duplicated note file): the file the
// vault records for the id, still holding it, or one of this pass that took it first.
bool is_copy(DiskVault& vault, const Claims& claims, const std::string& key, const std::string& id,
             core::Date today) {
  if (auto claim = claims.find(id); claim != claims.end()) return claim->second != key;
  const auto recorded = vault.note_path_of(id);
  return recorded && *recorded != key && file_holds_id(vault, *recorded, id, today);
}

// A file without an id of its own (none, or a copied one): a new note with a fresh id,
// written into its front matter.
vek::Result<FileStep, DataError> settle_as_new(core::NoteFile file, const fs::path& path,
                                               const std::string& key, const std::string& digest,
                                               const VaultSnapshot& snap, DiskVault& vault,
                                               const SqliteRepository& repo,
                                               const BeforeOverwrite& before_overwrite) {
  // Checked before the row is made: a file left for the next event must not leave a row
  // behind, or that event would mint a second id for it.
  if (!still_as_read(path, digest, before_overwrite)) return FileStep{Outcome::Skipped, std::nullopt};
  file.id = core::UserEventId::mint().str();
  // A copy's attachment entries would otherwise move the original's rows to the copy.
  for (core::NoteFileAttachment& a : file.attachments) a.id = core::AttachmentId::mint();
  VEK_TRY(ingest_note_file(repo, file, snap));
  const std::string written = core::note_file::serialize(file);
  VEK_TRY(vault.write_atomic(key, written));
  vault.record_file(*file.id, key, sha256_hex(written));
  return FileStep{Outcome::Imported, file.id};
}

vek::Result<FileStep, DataError> settle_file(const fs::path& path, const VaultSnapshot& snap,
                                             DiskVault& vault, const SqliteRepository& repo,
                                             const BeforeOverwrite& before_overwrite, Claims& claims) {
  const std::optional<std::string> key = vault_key(vault.root(), path);
  if (!key || !vault.contains(path)) return FileStep{};
  const std::optional<std::string> bytes = reconcile_read(path);
  if (!bytes) return Err(DataError::io("cannot read " + held_folder::shown(path)));
  if (bytes->empty()) return FileStep{Outcome::Skipped, vault.note_id_for_path(*key)};

  const std::string text = core::unicode::to_valid_utf8(*bytes);
  const std::string digest = sha256_hex(*bytes);
  core::NoteFile file = core::note_file::parse(text, title_from_file_name(file_stem(*key)), snap.today);

  if (!file.id)
    return settle_as_new(std::move(file), path, *key, digest, snap, vault, repo, before_overwrite);
  if (is_copy(vault, claims, *key, *file.id, snap.today)) {
    log::info(kLogTarget, "note file holds the id of another note file; it becomes a note of its own",
              {{"path", *key}, {"id", *file.id}});
    return settle_as_new(std::move(file), path, *key, digest, snap, vault, repo, before_overwrite);
  }
  claims.emplace(*file.id, *key);

  auto row = snap.notes.find(*file.id);
  if (row == snap.notes.end()) {
    VEK_TRY(ingest_note_file(repo, file, snap));
    vault.record_file(*file.id, *key, digest);
    return FileStep{Outcome::Imported, file.id};
  }

  const core::UserEvent& note = row->second;
  const bool unchanged = vault.digest_for(*key) == digest;
  // Files carry `updated` to the second; the row's sub-second part must not make it
  // newer than its own file.
  const auto file_time = std::chrono::floor<std::chrono::seconds>(file.updated.value_or(note.updated_at));
  const auto row_time = std::chrono::floor<std::chrono::seconds>(note.updated_at);
  const bool recorded = vault.digest_for(*key).has_value();
  if (row_time > file_time && recorded && !unchanged) {
    // Both moved on since Vek last wrote or read the file: another program wrote it from an
    // older copy (an editor saving what it read before Vek's last save). Theirs is taken in
    // and the row's text kept beside the file, so neither is lost.
    if (!still_as_read(path, digest, before_overwrite)) return FileStep{Outcome::Skipped, file.id};
    VEK_TRY(const std::string kept, keep_new_unsaved_copy(vault, note, note.body.value_or("")));
    log::warn(kLogTarget,
              "a note file edited outside from an older copy was taken in; the row's text is kept",
              {{"path", *key}, {"copy", kept}});
    VEK_TRY(ingest_note_file(repo, file, snap));
    vault.record_file(*file.id, *key, digest);
    return FileStep{Outcome::Imported, file.id, kept};
  }
  if (row_time > file_time) {
    if (!still_as_read(path, digest, before_overwrite)) return FileStep{Outcome::Skipped, file.id};
    // The row goes over this very file, wherever the vault had recorded it.
    vault.record_file(*file.id, *key, digest);
    VEK_TRY(vault.write_note_file(note, snapshot_tag_names(snap), snap.agent_notes.contains(*file.id)));
    return FileStep{Outcome::Rewritten, file.id};
  }
  if (unchanged) return FileStep{Outcome::Skipped, file.id};
  VEK_TRY(ingest_note_file(repo, file, snap));
  vault.record_file(*file.id, *key, digest);
  return FileStep{Outcome::Imported, file.id};
}

void count(ReconcileReport& report, Outcome outcome) {
  switch (outcome) {
    case Outcome::Imported: ++report.imported; break;
    case Outcome::Rewritten: ++report.rewritten; break;
    case Outcome::Skipped: ++report.skipped; break;
    case Outcome::None: break;
  }
}

void settle_files(const std::vector<fs::path>& files, const VaultSnapshot& snap, DiskVault& vault,
                  const SqliteRepository& repo, const BeforeOverwrite& before_overwrite,
                  ReconcileReport& report, std::set<std::string>& present) {
  Claims claims;
  for (const fs::path& path : files) {
    auto step = settle_file(path, snap, vault, repo, before_overwrite, claims);
    if (step) {
      count(report, step->outcome);
      if (step->present) present.insert(*step->present);
      if (step->kept) report.kept_aside.push_back(*step->kept);
      continue;
    }
    ++report.failed;
    log::warn(kLogTarget, "note file could not be reconciled",
              {{"path", held_folder::shown(path)}, {"error", step.error().fmt()}});
    if (auto key = vault_key(vault.root(), path))
      if (auto id = vault.note_id_for_path(*key)) present.insert(*id);
  }
}

}  // namespace

std::vector<std::string> entries_passed_over(const DiskVault& vault) {
  std::vector<fs::path> files;
  std::vector<fs::path> passed_over;
  collect_markdown_files(vault.root(), 0, files, &passed_over);
  std::vector<std::string> keys;
  for (const fs::path& p : passed_over)
    if (auto key = vault_key(vault.root(), p)) keys.push_back(*key);
  return keys;
}

std::string title_from_file_name(std::string_view stem) {
  std::string title = core::unicode::to_valid_utf8(stem);
  for (char& c : title)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return title;
}

std::optional<std::string> vault_key(const fs::path& root, const fs::path& path) {
  const fs::path rel = path.lexically_normal().lexically_relative(root.lexically_normal());
  if (rel.empty() || rel == ".") return std::nullopt;
  std::string key;
  for (const fs::path& part : rel) {
    const std::string name = part.string();
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    if (!key.empty()) key.push_back('/');
    key += name;
  }
  return key;
}

vek::Result<ReconcileReport, DataError> reconcile(DiskVault& vault, const SqliteRepository& repo,
                                                  const BeforeOverwrite& before_overwrite) {
  VEK_TRY(const VaultSnapshot snap, load_db_snapshot(repo));
  (void)settle_write_leftovers(vault, snap.notes);
  std::vector<fs::path> files;
  collect_markdown_files(vault.root(), 0, files);
  ReconcileReport report;
  std::set<std::string> present;
  settle_files(files, snap, vault, repo, before_overwrite, report, present);

  const TagNameLookup names = snapshot_tag_names(snap);
  for (const auto& [id, note] : snap.notes) {
    if (present.contains(id)) continue;
    if (auto w = vault.write_note_file(note, names, snap.agent_notes.contains(id)); w) {
      ++report.exported;
    } else {
      ++report.failed;
      log::warn(kLogTarget, "note could not be written to the vault",
                {{"note", id}, {"error", w.error().fmt()}});
    }
  }
  {
    std::lock_guard lock(vault.meta_mutex());
    vault.meta().last_reconcile = core::now_utc();
    vault.save_meta();
  }
  log::info(kLogTarget, "notes vault reconciled",
            {{"root", held_folder::shown(vault.root())},
             {"imported", std::to_string(report.imported)},
             {"exported", std::to_string(report.exported)},
             {"rewritten", std::to_string(report.rewritten)},
             {"skipped", std::to_string(report.skipped)},
             {"failed", std::to_string(report.failed)}});
  return report;
}

namespace {
// The vault's folder with the layout its open made: a folder put back empty at the path is
// not the one the files were in.
bool vault_folder_there(const fs::path& root) {
  std::error_code ec;
  return fs::is_directory(root, ec) && fs::is_directory(root / ".vek", ec);
}
}  // namespace

vek::Result<ReconcileReport, DataError> reconcile_paths(const std::vector<fs::path>& paths, DiskVault& vault,
                                                        const SqliteRepository& repo,
                                                        const BeforeOverwrite& before_overwrite) {
  std::vector<fs::path> files;
  std::vector<fs::path> others;
  for (const fs::path& p : paths) {
    std::error_code ec;
    (fs::is_regular_file(fs::status(p, ec)) ? files : others).push_back(p);
  }
  ReconcileReport report;
  if (!files.empty()) {
    VEK_TRY(const VaultSnapshot snap, load_db_snapshot(repo));
    std::set<std::string> present;
    settle_files(files, snap, vault, repo, before_overwrite, report, present);
  }
  // A file gone with its whole folder (the vault or the data folder removed, a drive gone) is
  // no note the person deleted: the notes stay, and a full pass writes their files again.
  if (!others.empty() && !vault_folder_there(vault.root())) {
    log::warn(kLogTarget, "the notes folder is gone; no note is deleted for the files that went with it",
              {{"root", held_folder::shown(vault.root())}, {"files", std::to_string(others.size())}});
    return report;
  }
  // Files first: a rename in one batch records the new key before the old one is looked at.
  for (const fs::path& p : others) {
    const auto key = vault_key(vault.root(), p);
    if (!key) continue;
    const auto id = vault.note_id_for_path(*key);
    if (!id) continue;
    if (auto d = repo::delete_note(repo, core::UserEventId(*id), stored::AuditActor::Import, false); d)
      ++report.deleted;
    else
      log::warn(kLogTarget, "deleting a note whose file disappeared failed",
                {{"note", *id}, {"error", d.error().fmt()}});
    std::lock_guard lock(vault.meta_mutex());
    vault.meta().paths.erase(*id);
    vault.meta().digests.erase(*key);
    vault.save_meta_if_due();
  }
  return report;
}

std::vector<fs::path> batch_paths(const fs::path& root, const std::vector<VaultEvent>& events) {
  std::vector<fs::path> out;
  std::set<fs::path> seen;
  for (const VaultEvent& e : events) {
    if (e.kind != VaultEventKind::Plain) continue;
    const auto key = vault_key(root, e.path);
    if (!key) continue;
    bool hidden = false;
    for (size_t start = 0; start <= key->size();) {
      const size_t slash = key->find('/', start);
      if ((*key)[start] == '.') hidden = true;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    if (hidden || key->starts_with("attachments/") || !core::unicode::ascii_lower(*key).ends_with(".md"))
      continue;
    if (seen.insert(e.path).second) out.push_back(e.path);
  }
  return out;
}

struct VaultReconciler::Strand {
  asio::strand<asio::io_context::executor_type> on;
};

VaultReconciler::VaultReconciler(RuntimeHandle runtime, std::shared_ptr<DiskVault> vault,
                                 std::weak_ptr<const SqliteRepository> repo, std::function<void()> on_change,
                                 KeptAside on_kept_aside)
    : runtime_(std::move(runtime)),
      strand_(std::make_shared<Strand>(Strand{asio::make_strand(runtime_.io())})),
      vault_(std::move(vault)),
      repo_(std::move(repo)),
      on_change_(std::move(on_change)),
      on_kept_aside_(std::move(on_kept_aside)) {}

std::future<vek::Result<ReconcileReport, DataError>> VaultReconciler::reconcile() {
  auto promise = std::make_shared<std::promise<vek::Result<ReconcileReport, DataError>>>();
  auto future = promise->get_future();
  asio::post(strand_->on, [self = shared_from_this(), promise] {
    auto repo = self->repo_.lock();
    if (!repo) {
      promise->set_value(Err(DataError::other("the database is closed")));
      return;
    }
    promise->set_value(notes_vault::reconcile(*self->vault_, *repo));
  });
  return future;
}

void VaultReconciler::reconcile_then(std::function<void(vek::Result<ReconcileReport, DataError>)> done) {
  asio::post(strand_->on, [self = shared_from_this(), done = std::move(done)] {
    auto repo = self->repo_.lock();
    if (!repo) {
      done(Err(DataError::other("the database is closed")));
      return;
    }
    done(notes_vault::reconcile(*self->vault_, *repo));
  });
}

void VaultReconciler::on_vault_events(const std::vector<VaultEvent>& events, bool watcher_error) {
  if (watcher_error) return;
  std::vector<fs::path> paths = batch_paths(vault_->root(), events);
  if (paths.empty() || repo_.expired()) return;
  asio::post(strand_->on, [self = shared_from_this(), paths = std::move(paths)]() mutable {
    self->watch_batch(std::move(paths));
  });
}

void VaultReconciler::watch_batch(std::vector<fs::path> paths) {
  auto repo = repo_.lock();
  if (!repo) return;
  auto report = reconcile_paths(paths, *vault_, *repo);
  if (!report) {
    log::warn(kLogTarget, "vault watch batch failed", {{"error", report.error().fmt()}});
    return;
  }
  if (!report->kept_aside.empty() && on_kept_aside_) on_kept_aside_(report->kept_aside);
  if ((report->imported || report->rewritten || report->deleted) && on_change_) on_change_();
}

}  // namespace vek::data::notes_vault
