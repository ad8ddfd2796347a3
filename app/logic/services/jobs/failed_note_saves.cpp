#include "app/logic/services/jobs/failed_note_saves.h"

#include <algorithm>

#include "app/logic/services/jobs/job_env.h"
#include "app/logic/services/vault/vault_tasks.h"
#include "data/notes_vault/disk_vault.h"
#include "data/repo/notes.h"
#include "log/log.h"

namespace vek::app::jobs {

std::chrono::milliseconds doubled_wait(std::chrono::milliseconds first, uint32_t misses,
                                       std::chrono::milliseconds longest) {
  std::chrono::milliseconds wait = first;
  for (uint32_t i = 1; i < misses && wait < longest; ++i) wait *= 2;
  return std::min(wait, std::max(first, longest));
}

void FailedNoteSaves::handed(const core::UserEvent& note, TimePoint now) {
  std::lock_guard lock(mu_);
  Entry& e = by_id_[note.id.str()];
  // New text is tried at once again; only the same text failing again waits longer.
  if (!core::note::same_content(e.note, note)) e.misses = 0;
  e.note = note;
  e.failed = false;
  e.last = now;
}

bool FailedNoteSaves::failed(const core::UserEvent& note, TimePoint now,
                             std::optional<std::string> recorded) {
  std::lock_guard lock(mu_);
  auto it = by_id_.find(note.id.str());
  if (it == by_id_.end()) return true;
  const bool first = !it->second.had_failure;
  if (first) {
    it->second.had_failure = true;
    it->second.recorded = std::move(recorded);
  }
  if (it->second.note.updated_at == note.updated_at) {
    it->second.failed = true;
    it->second.last = now;
    ++it->second.misses;
  }
  return first;
}

std::optional<std::string> FailedNoteSaves::stored(const core::UserEvent& note) {
  std::lock_guard lock(mu_);
  auto it = by_id_.find(note.id.str());
  if (it == by_id_.end()) return std::nullopt;
  if (it->second.note.updated_at <= note.updated_at) {
    auto copy = std::move(it->second.copy);
    by_id_.erase(it);
    return copy;
  }
  // A newer copy waits, but the spell of failures ended here: the file now holds what was
  // stored, which is no edit from outside.
  it->second.had_failure = false;
  it->second.recorded.reset();
  it->second.rows_only.reset();
  it->second.misses = 0;
  return std::nullopt;
}

void FailedNoteSaves::told_gone(const core::UserEventId& id) {
  std::lock_guard lock(mu_);
  gone_.insert(id.str());
}

bool FailedNoteSaves::take_gone(const core::UserEventId& id) {
  std::lock_guard lock(mu_);
  return gone_.erase(id.str()) > 0;
}

std::optional<std::string> FailedNoteSaves::discard(const core::UserEventId& id) {
  std::lock_guard lock(mu_);
  known_.erase(id.str());
  gone_.erase(id.str());
  auto it = by_id_.find(id.str());
  if (it == by_id_.end()) return std::nullopt;
  auto copy = std::move(it->second.copy);
  by_id_.erase(it);
  return copy;
}

bool FailedNoteSaves::newest(const core::UserEvent& note) const {
  std::lock_guard lock(mu_);
  auto it = by_id_.find(note.id.str());
  return it == by_id_.end() || it->second.note.updated_at == note.updated_at;
}

void FailedNoteSaves::kept_aside(const core::UserEventId& id, std::string copy) {
  std::lock_guard lock(mu_);
  if (auto it = by_id_.find(id.str()); it != by_id_.end()) it->second.copy = std::move(copy);
}

std::optional<std::string> FailedNoteSaves::kept_copy(const core::UserEventId& id) const {
  std::lock_guard lock(mu_);
  auto it = by_id_.find(id.str());
  return it == by_id_.end() ? std::nullopt : it->second.copy;
}

void FailedNoteSaves::file_only_failed(const core::UserEvent& note) {
  std::lock_guard lock(mu_);
  if (auto it = by_id_.find(note.id.str()); it != by_id_.end()) it->second.rows_only = note;
}

std::optional<core::UserEvent> FailedNoteSaves::rows_without_file(const core::UserEventId& id) const {
  std::lock_guard lock(mu_);
  auto it = by_id_.find(id.str());
  if (it == by_id_.end()) return std::nullopt;
  return it->second.rows_only;
}

void FailedNoteSaves::read_before_save(std::span<const core::UserEvent> read) {
  constexpr size_t kKept = 8;
  std::lock_guard lock(mu_);
  for (const core::UserEvent& n : read) {
    std::vector<core::UserEvent>& copies = known_[n.id.str()];
    if (std::any_of(copies.begin(), copies.end(),
                    [&](const core::UserEvent& k) { return core::note::same_content(k, n); }))
      continue;
    copies.push_back(n);
    if (copies.size() > kKept) copies.erase(copies.begin());
  }
}

// Added, not in place of the others: a save queued behind this one was handed with copies
// read since.
void FailedNoteSaves::holds(const core::UserEvent& stored) { read_before_save(std::span(&stored, 1)); }

std::vector<core::UserEvent> FailedNoteSaves::known(const core::UserEventId& id) const {
  std::lock_guard lock(mu_);
  auto it = known_.find(id.str());
  return it == known_.end() ? std::vector<core::UserEvent>() : it->second;
}

std::vector<core::UserEvent> FailedNoteSaves::due(TimePoint now) {
  std::lock_guard lock(mu_);
  std::vector<core::UserEvent> out;
  for (auto& [id, e] : by_id_) {
    // Longer each time it fails again, up to a minute: a folder that stays read-only is not
    // written at every tick.
    if (!e.failed || now - e.last < doubled_wait(kUnattendedRetryAfter, e.misses, kLongestUnattendedRetry))
      continue;
    e.failed = false;
    e.last = now;
    out.push_back(e.note);
  }
  return out;
}

std::vector<core::UserEvent> FailedNoteSaves::failed_copies() const {
  std::lock_guard lock(mu_);
  std::vector<core::UserEvent> out;
  for (const auto& [id, e] : by_id_)
    if (e.failed) out.push_back(e.note);
  return out;
}

std::optional<std::string> FailedNoteSaves::digest_before_failure(const core::UserEventId& id) const {
  std::lock_guard lock(mu_);
  auto it = by_id_.find(id.str());
  if (it == by_id_.end()) return std::nullopt;
  return it->second.recorded;
}

bool file_edited_outside(const JobEnv& env, const core::UserEvent& note) {
  const auto vault = env.repo ? env.repo->vault() : nullptr;
  if (!vault) return false;
  // The watcher may have read an edit in since the failure: the recorded digest then is theirs.
  auto before = env.failed_notes ? env.failed_notes->digest_before_failure(note.id) : std::nullopt;
  const auto recorded = data::notes_vault::recorded_file_digest(*vault, note.id);
  if (!before) before = recorded;
  if (!before || !data::notes_vault::file_changed_since(*vault, note.id, *before)) return false;
  // Or the watcher wrote the database's text there once the file could be written again: the
  // file holds what Vek last wrote, and the database still our rows.
  if (recorded == before || !recorded || data::notes_vault::file_changed_since(*vault, note.id, *recorded))
    return true;
  const auto ours = env.failed_notes->rows_without_file(note.id);
  if (!ours) return true;
  const auto stored = data::repo::list_user_events(*env.repo);
  if (!stored) return true;
  const auto row =
      std::find_if(stored->begin(), stored->end(), [&](const core::UserEvent& n) { return n.id == note.id; });
  return row == stored->end() || !core::note::same_content(*row, *ours);
}

namespace {
// Each note whose save failed: a last try, else its text beside its file, for the next start to name.
void keep_failed_copies(const JobEnv& env) {
  for (const core::UserEvent& note : env.failed_notes->failed_copies()) {
    // Settled here either way: no retry of it keeps the quit waiting.
    const bool outside = file_edited_outside(env, note);
    // Taken before the discard forgets them: the last try is no more written over another
    // program's row than the ones before it.
    const std::vector<core::UserEvent> known = env.failed_notes->known(note.id);
    const auto waiting = env.failed_notes->discard(note.id);
    // What failed, as the next start tells it.
    std::string why = "The note's file was edited outside Vek";
    if (!outside) {
      auto saved = data::repo::save_note_task(*env.repo, note, known);
      if (saved) {
        log::info(kLogTarget, "a note whose save had failed was stored at the quit",
                  {{"note", note.id.str()}});
        if (waiting && env.repo->vault()) startup::forget_kept_copy(*env.repo->vault(), *waiting, true);
        continue;
      }
      why = saved.error().deleted_elsewhere
                ? std::string("Another program deleted the note after Vek read it")
            : saved.error().changed_elsewhere
                ? std::string("Another program changed the note after Vek read it")
                : (saved.error().rows_stored ? "The note's file could not be written ("
                                             : "The database could not be written (") +
                      saved.error().fmt() + ")";
    }
    const auto vault = env.repo->vault();
    const auto copy =
        vault ? startup::keep_unsaved_copy(*vault, note, note.body.value_or(std::string())) : std::nullopt;
    log::warn(
        kLogTarget, "a note could not be saved at the quit",
        {{"note", note.id.str()}, {"error", why}, {"copy", copy ? copy->string() : std::string("nowhere")}});
    if (copy) startup::remember_kept_at_quit(*copy, why);
  }
}
}  // namespace

void keep_failed_notes_at_quit(const JobEnv& env) {
  if (!env.repo) return;
  // A save still queued may fail too.
  if (env.writes) (void)env.writes->wait_idle(services::kPendingWritesLimit);
  if (env.failed_notes) keep_failed_copies(env);
  // The vault records the files it wrote a few seconds at a time: those of the last seconds
  // would read as edited outside at the next start, and be taken in again.
  if (auto disk = std::dynamic_pointer_cast<data::notes_vault::DiskVault>(env.repo->vault())) disk->flush();
}

}  // namespace vek::app::jobs
