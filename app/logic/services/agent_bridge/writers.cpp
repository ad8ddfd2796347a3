/*
 * Carries out the agent's note and tag changes on the runtime, and builds the hooks that store
 * audit entries and kept answers. A change is written to the repository first, then the window is
 * handed fresh notes or a snapshot through the mailbox, and the reply comes last. Cancellation is
 * looked at between steps: a cancelled operation can end with no answer, and what it wrote stays.
 * Note saves also watch the note's file on disk, before and after the rows are written. Queued
 * jobs share ownership of what they use, so the caller may let go at once.
 */
#include "app/logic/services/agent_bridge/writers.h"

#include <chrono>
#include <filesystem>
#include <utility>

#include "app/logic/services/agent_bridge/agent_bridge.h"
#include "app/logic/services/agent_bridge/repo_error.h"
#include "app/logic/services/workers/snapshot/build_report.h"
#include "app/logic/services/workers/snapshot/rebuild.h"
#include "data/notes_vault/disk_vault.h"
#include "data/notes_vault/notes_vault.h"
#include "data/notes_vault/reconcile.h"
#include "data/repo/kept_answers.h"
#include "data/repo/notes.h"
#include "data/repo/repository.h"
#include "data/repo/securities.h"
#include "data/repo/tags.h"
#include "log/log.h"

namespace vek::app::agent_bridge {

namespace {
using agent::AgentError;
using agent::AgentReply;
using agent::AgentResult;
using agent::CancelToken;
using data::stored::AuditActor;

// Reads the runtime's own clock, not the system's directly, so stamps and history windows follow
// whatever clock the runtime was given.
core::Instant now_of(const data::RuntimeHandle& runtime) {
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(runtime.clock().wall());
}

// One operation on the runtime: `body` runs there unless the caller gave up first, and
// answers through the reply itself.
template <class F>
void on_runtime(const data::RuntimeHandle& runtime, const CancelToken& cancel, F body) {
  // The job owns its copy of the token and the body, since the caller has returned by the time it
  // runs.
  runtime.spawn([cancel, body = std::move(body)]() mutable {
    // The token is read when the job starts, not when it is queued, so a cancel that arrives while
    // it waits still stops it. The body is then skipped whole and the reply is left uncalled.
    if (cancel.cancelled()) return;
    body();
  });
}

// The notes as stored now, for the window to re-read.
void post_notes(const WriterHost& host) {
  // An empty hook means the window gets no new list; the caller's answer goes out all the same.
  if (!host.refresh_notes) return;
  // The list is read before the mailbox is entered, so the database work stays out of the mailbox
  // write, which just moves the finished list in.
  auto update = host.refresh_notes(*host.repo);
  host.mailbox.write([&](window::UiMailbox& m) { m.notes.put(std::move(update)); });
}

// Must be owned by a shared_ptr, as make_note_writer arranges: the jobs call shared_from_this to
// keep the writer and its host alive until they finish, even if the caller has dropped its handle.
// Without such an owner that call throws.
class AppNoteWriter final : public agent::NoteWriter, public std::enable_shared_from_this<AppNoteWriter> {
 public:
  explicit AppNoteWriter(WriterHost host) : host_(std::move(host)) {}

  // The file is checked, the rows are written, the file is checked again, and then the file is
  // written. An outside edit found at either check ends the save with a refusal and leaves the
  // file as the other program made it.
  void save_note(core::UserEvent note, std::optional<core::UserEvent> read, CancelToken cancel,
                 AgentReply<Unit> reply) override {
    on_runtime(host_.runtime, cancel,
               [self = shared_from_this(), note = std::move(note), read = std::move(read), cancel,
                reply = std::move(reply)] {
                 const data::SqliteRepository& repo = *self->host_.repo;
                 // The window's editor saves the same way: an edit of the note's file that no
                 // pass took in yet is theirs, read in and never written over.
                 if (self->take_in_outside_edit(note.id))
                   return self->refuse_for_file(cancel, reply, note.id, std::nullopt);
                 // The version the agent read, if it read one, is what the stored note is compared
                 // with. With no read the list stays empty, so no earlier version is vouched for.
                 std::vector<core::UserEvent> known;
                 if (read) known.push_back(*read);
                 auto saved = data::repo::save_note_over(repo, note, known, AuditActor::Agent, false);
                 if (!saved) return reply(Err(repo_error(std::move(saved).error())));
                 // The call itself succeeded here, but a set result reports a note that differs
                 // from what the agent read; the agent is told to look again, and the file is not
                 // touched.
                 if (*saved) return reply(Err(agent::note_changed_since_read(note.id.str())));
                 // Edited while the rows were written: taken in over our newer rows, which the
                 // pass keeps beside the file.
                 std::optional<std::string> kept;
                 // This check passes `kept` where the first did not: the rows now hold the agent's
                 // text, so a copy set aside by the pass is that text, and the refusal can name
                 // it.
                 if (self->take_in_outside_edit(note.id, &kept))
                   return self->refuse_for_file(cancel, reply, note.id, kept);
                 (void)data::repo::write_note_file(repo, note, AuditActor::Agent);
                 // Reached once the rows are written. A cancel seen from here on drops the refresh
                 // and the answer, not the saved note.
                 self->finish(cancel, reply);
               });
  }

  void delete_note(std::string id, CancelToken cancel, AgentReply<Unit> reply) override {
    on_runtime(host_.runtime, cancel,
               [self = shared_from_this(), id = std::move(id), cancel, reply = std::move(reply)] {
                 auto gone = data::repo::delete_note(*self->host_.repo, core::UserEventId(id),
                                                     AuditActor::Agent, true);
                 if (!gone) {
                   // The text is copied out before the error is moved into repo_error below.
                   const std::string text = gone.error().fmt();
                   // An unknown id is recognised by the opening words of the repository's message,
                   // so this prefix has to stay in step with that wording; otherwise the agent
                   // gets the general repository error in place of not-found.
                   if (text.starts_with("unknown user event")) return reply(Err(AgentError::not_found(text)));
                   return reply(Err(repo_error(std::move(gone).error())));
                 }
                 self->finish(cancel, reply);
               });
  }

  // Answers directly on the caller's thread, without a job or a token; with no vault there is no
  // path to give.
  std::optional<std::string> note_path(std::string_view id) const override {
    const auto vault = host_.repo->vault();
    if (!vault) return std::nullopt;
    return vault->note_path_of(id);
  }
  std::optional<uint64_t> cut_body_chars(const core::UserEvent& note) const override {
    const auto vault = host_.repo->vault();
    if (!vault) return std::nullopt;
    return data::notes_vault::file_body_chars_when_cut(*vault, note);
  }

 private:
  // Whether the note's file holds an edit made outside since Vek last wrote or read it; if so
  // it is read into the database (with `kept`, the name of the copy a pass kept of the row's
  // text, if any).
  bool take_in_outside_edit(const core::UserEventId& id, std::optional<std::string>* kept = nullptr) const {
    // Outside edits are looked for in a vault on disk alone. The cast also yields null when there
    // is no vault, and the save then goes on without a file check.
    auto disk = std::dynamic_pointer_cast<data::notes_vault::DiskVault>(host_.repo->vault());
    if (!disk) return false;
    // With no digest recorded for the note there is nothing to compare the file with, so it counts
    // as unedited.
    const auto recorded = data::notes_vault::recorded_file_digest(*disk, id);
    if (!recorded || !data::notes_vault::file_changed_since(*disk, id, *recorded)) return false;
    const auto relative = disk->note_path_of(id.str());
    if (!relative) return false;
    // Just this note's file is reconciled, not the whole vault. If copies were kept, the first
    // one's bare file name is handed back: a path ending in notes/plan.md gives plan.md.
    auto report = data::notes_vault::reconcile_paths({disk->root() / *relative}, *disk, *host_.repo);
    if (!report)
      log::warn("vek::agent", "a note's file edited outside could not be read in",
                {{"note", id.str()}, {"error", report.error().fmt()}});
    else if (kept && !report->kept_aside.empty())
      *kept = std::filesystem::path(report->kept_aside.front()).filename().string();
    // True even when reading in failed: the edit then exists in the file alone, and a caller that
    // went on to write would destroy it.
    return true;
  }
  // Unlike finish, this answers even after a cancel; the token holds back the refresh and nothing
  // else.
  void refuse_for_file(const CancelToken& cancel, const AgentReply<Unit>& reply, const core::UserEventId& id,
                       const std::optional<std::string>& kept) {
    log::warn("vek::agent", "the agent's note save was refused: its file was edited outside",
              {{"note", id.str()}});
    // The read-in may have changed the stored rows, so the window is given them although the
    // agent's save was refused.
    if (!cancel.cancelled()) post_notes(host_);
    reply(Err(agent::note_file_changed_outside(id.str(), kept)));
  }

  // The window re-reads the notes; the refresh never changes the answer.
  void finish(const CancelToken& cancel, const AgentReply<Unit>& reply) {
    if (cancel.cancelled()) return;
    // The list is posted before the reply, so by the time the agent hears of success the window's
    // mailbox already has it.
    post_notes(host_);
    reply(Unit{});
  }

  WriterHost host_;
};

// Most operations are one repository call handed to `run`; deleting a tag and adding a member have
// extra steps and queue their own job. As with the note writer, a shared_ptr must own it.
class AppTagWriter final : public agent::TagWriter, public std::enable_shared_from_this<AppTagWriter> {
 public:
  explicit AppTagWriter(WriterHost host) : host_(std::move(host)) {}

  void create_tag(core::Tag tag, CancelToken cancel, AgentReply<Unit> reply) override {
    run(cancel, std::move(reply), [tag = std::move(tag)](const data::SqliteRepository& r) {
      return data::repo::create_tag(r, tag, AuditActor::Agent);
    });
  }
  void rename_tag(std::string id, std::string new_name, CancelToken cancel, AgentReply<Unit> reply) override {
    run(cancel, std::move(reply),
        [id = std::move(id), name = std::move(new_name)](const data::SqliteRepository& r) {
          return data::repo::rename_tag(r, core::TagId(id), name, AuditActor::Agent);
        });
  }
  void recolor_tag(std::string id, std::optional<core::TagColor> color, CancelToken cancel,
                   AgentReply<Unit> reply) override {
    run(cancel, std::move(reply), [id = std::move(id), color](const data::SqliteRepository& r) {
      return data::repo::set_tag_color(r, core::TagId(id), color, AuditActor::Agent);
    });
  }
  void describe_tag(std::string id, std::optional<std::string> description, CancelToken cancel,
                    AgentReply<Unit> reply) override {
    run(cancel, std::move(reply),
        [id = std::move(id), description = std::move(description)](const data::SqliteRepository& r) {
          return data::repo::set_tag_description(r, core::TagId(id), description, AuditActor::Agent);
        });
  }
  void set_tag_pinned(std::string id, bool pinned, CancelToken cancel, AgentReply<Unit> reply) override {
    run(cancel, std::move(reply), [id = std::move(id), pinned](const data::SqliteRepository& r) {
      return data::repo::set_tag_pinned(r, core::TagId(id), pinned, AuditActor::Agent);
    });
  }
  // The deleted tag's notes lose their links to it: the window re-reads the notes too.
  void delete_tag(std::string id, CancelToken cancel, AgentReply<Unit> reply) override {
    // Does not use `run`, because the notes have to be posted between the write and the snapshot.
    on_runtime(host_.runtime, cancel,
               [self = shared_from_this(), id = std::move(id), cancel, reply = std::move(reply)] {
                 auto done = data::repo::delete_tag(*self->host_.repo, core::TagId(id), AuditActor::Agent);
                 if (!done) return reply(Err(repo_error(std::move(done).error())));
                 // post_notes does not look at the token itself, so it is checked here; finish
                 // checks it again before the rebuild.
                 if (!cancel.cancelled()) post_notes(self->host_);
                 self->finish(cancel, reply, Unit{});
               });
  }

  // The security is stored before the membership that refers to it. The answer is the repository's
  // own flag: false is still a success and still refreshes the snapshot, but asks for no history.
  void add_tag_member(std::string tag_id, std::string security_id, std::string symbol, CancelToken cancel,
                      AgentReply<bool> reply) override {
    on_runtime(host_.runtime, cancel,
               [self = shared_from_this(), tag_id = std::move(tag_id), security_id = std::move(security_id),
                symbol = std::move(symbol), cancel, reply = std::move(reply)] {
                 const core::SecurityId id(security_id);
                 // An empty symbol falls back to the id: id X1 with no symbol is labelled X1.
                 self->ensure_security(id, symbol.empty() ? security_id : symbol);
                 // The last point at which a cancel prevents the membership; a security stored
                 // just above remains.
                 if (cancel.cancelled()) return;
                 auto added = data::repo::add_tag_member(*self->host_.repo, core::TagId(tag_id), id,
                                                         AuditActor::Agent);
                 if (!added) return reply(Err(repo_error(std::move(added).error())));
                 // Comes ahead of finish so that a cancel after the write does not cost the new
                 // member its price history.
                 if (*added) self->request_history(security_id, symbol);
                 self->finish(cancel, reply, *added);
               });
  }

  void remove_tag_member(std::string tag_id, std::string security_id, CancelToken cancel,
                         AgentReply<bool> reply) override {
    run(cancel, std::move(reply),
        [tag_id = std::move(tag_id), security_id = std::move(security_id)](const data::SqliteRepository& r) {
          return data::repo::remove_tag_member(r, core::TagId(tag_id), core::SecurityId(security_id),
                                               AuditActor::Agent);
        });
  }

 private:
  // T comes from the reply and must match the operation's success value exactly, Unit for the
  // edits and bool for a removal. A failed operation is answered without looking at the token and
  // without a rebuild.
  template <class T, class Op>
  void run(const CancelToken& cancel, AgentReply<T> reply, Op op) {
    on_runtime(host_.runtime, cancel,
               [self = shared_from_this(), cancel, reply = std::move(reply), op = std::move(op)] {
                 auto done = op(*self->host_.repo);
                 if (!done) return reply(Err(repo_error(std::move(done).error())));
                 self->finish(cancel, reply, std::move(done).value());
               });
  }

  // A member Vek does not track yet becomes a chart-only security named by its label; a
  // stored one is left as it is.
  void ensure_security(const core::SecurityId& id, const std::string& label) {
    auto stored = data::repo::get_security(*host_.repo, id);
    if (stored && *stored) return;
    // The call brings no more than an id and a label, so the remaining fields get fixed values. A
    // failed upsert is logged and not returned; the membership write that follows decides the
    // answer.
    core::Security s;
    s.id = id;
    s.ticker = label;
    s.name = label;
    s.security_type = core::SecurityType::Stock;
    s.currency = core::Currency::USD;
    s.source = "yahoo";
    s.kind = core::SecurityKind::ChartOnly;
    if (auto upserted = data::repo::upsert_security(*host_.repo, s); !upserted)
      log::debug("vek::agent",
                 "chart-only security upsert for agent tag membership failed: " + upserted.error().fmt());
  }

  void request_history(const std::string& security_id, const std::string& symbol) {
    // Looked up on each call, because the cell is shared and may be filled after this writer was
    // built. The next line covers both an unfilled cell and one holding an empty function.
    const HistoryRequestHook* hook = host_.history ? host_.history->get() : nullptr;
    if (!hook || !*hook) return;
    // Taken once for both ends, so the span is exactly 157,680,000 seconds, which is 1,825 days of
    // 86,400.
    const core::Instant now = now_of(host_.runtime);
    (*hook)({{security_id, symbol}}, now - kMemberHistoryWindow, now);
  }

  // The window gets a snapshot rebuilt over the current base currency; the rebuild never
  // changes the answer.
  template <class T>
  void finish(const CancelToken& cancel, const AgentReply<T>& reply, T value) {
    if (cancel.cancelled()) return;
    if (host_.rebuild_snapshot) {
      // Asked for at refresh time, so a base currency changed since the writer was made is
      // honoured; with no hook set the snapshot is built in US dollars.
      const core::Currency base = host_.base_currency ? host_.base_currency() : core::Currency::USD;
      auto snapshot = host_.rebuild_snapshot(*host_.repo, base, host_.mailbox);
      // Without a snapshot nothing is posted and the window keeps what it has; the reply below
      // still reports the write as done.
      if (snapshot) host_.mailbox.post_snapshot(std::move(*snapshot));
    }
    reply(std::move(value));
  }

  WriterHost host_;
};
}  // namespace

SnapshotRebuild reported_snapshot_rebuild(std::shared_ptr<data::history::SparklineCache> sparklines,
                                          std::string benchmark,
                                          std::shared_ptr<const state::TagWrites> tag_writes,
                                          std::shared_ptr<services::snapshot::BuildReport> report) {
  // The captured pointers keep the inputs alive as long as the returned function, while the
  // repository, currency and mailbox come with each call. The sparkline cache and the report are
  // dereferenced on every rebuild, so they must not be null.
  return [sparklines = std::move(sparklines), benchmark = std::move(benchmark),
          tag_writes = std::move(tag_writes), report = std::move(report)](
             const data::SqliteRepository& repo, core::Currency base, const window::MailboxHandle& mailbox) {
    return services::snapshot::reported_rebuild(repo, *sparklines, benchmark, base, tag_writes, *report,
                                                mailbox);
  };
}

std::shared_ptr<agent::NoteWriter> make_note_writer(WriterHost host) {
  return std::make_shared<AppNoteWriter>(std::move(host));
}

std::shared_ptr<agent::TagWriter> make_tag_writer(WriterHost host) {
  return std::make_shared<AppTagWriter>(std::move(host));
}

void write_audit_entry(const data::SqliteRepository& repo, const data::stored::AuditEntry& entry,
                       std::chrono::milliseconds held_retry_for) {
  // Does not return until the entry is written or given up on, which can take as long as
  // `held_retry_for`; that is why the audit hook runs it as a job of its own.
  auto written = services::write_through_holds(
      held_retry_for, [&] { return data::repo::append_audit_entry(repo, entry); },
      [&] {
        log::info(kLogTarget, "an audit entry waits for another program's hold on the database",
                  {{"action", entry.action.as_str()}});
      });
  if (written) return;
  // The entry itself goes to the log, so what was done is still told somewhere.
  log::warn(kLogTarget, "failed to write agent audit entry: " + written.error().fmt(),
            {{"action", entry.action.as_str()},
             {"detail", entry.detail},
             {"actor", std::string(data::stored::as_str(entry.actor))},
             {"at", core::format_rfc3339_z(entry.created_at)}});
}

// The hook owns its handles by value and can outlive the code that made it. The actor is fixed
// here, so each kind of actor needs its own hook.
agent::AgentAuditHook make_audit_hook(data::RuntimeHandle runtime,
                                      std::shared_ptr<data::SqliteRepository> repo,
                                      data::stored::AuditActor actor, services::PendingWritesHandle writes) {
  return [runtime, repo = std::move(repo), actor, writes = std::move(writes)](const std::string& action,
                                                                              const std::string& detail) {
    data::stored::AuditEntry entry;
    entry.action = data::stored::AuditAction::custom(action);
    entry.detail = detail;
    // Stamped while the caller is still in the hook, not when the job runs, so a queue or a long
    // hold on the database does not shift the recorded time.
    entry.created_at = now_of(runtime);
    entry.actor = actor;
    // The job takes the finished entry with it, since the action and detail references may be gone
    // once the hook returns.
    runtime.spawn(services::counted_write(
        writes, [repo, entry = std::move(entry)] { write_audit_entry(*repo, entry); }));
  };
}

agent::KeepAnswerHook make_keep_hook(data::RuntimeHandle runtime,
                                     std::shared_ptr<data::SqliteRepository> repo) {
  return [runtime, repo = std::move(repo)](std::string key, std::string stamp, std::vector<uint8_t> payload) {
    // Key, stamp and payload are moved into the job, so a large payload is not copied again. A
    // failure reaches the log and not the agent, which has already gone on.
    runtime.spawn([repo, key = std::move(key), stamp = std::move(stamp), payload = std::move(payload)] {
      if (auto kept = data::repo::store_kept_answer(*repo, key, stamp, payload); !kept)
        log::warn(kLogTarget, "failed to keep the agent's " + key + ": " + kept.error().fmt());
    });
  };
}

}  // namespace vek::app::agent_bridge
