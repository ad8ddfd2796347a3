// The third phase: the data directory and the data at rest, the recovery prompt for an
// empty working database beside its encrypted copy, and the key of the secrets store.
#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/wiring/window_wiring.h"
#include "app/logic/services/workers/pending_writes.h"
#include "app/logic/startup/startup.h"
#include "app/logic/startup/startup_state.h"
#include "app/logic/startup/test_hooks.h"
#include "data/at_rest.h"
#include "data/dirs.h"
#include "data/encrypt.h"
#include "data/folder_note.h"
#include "data/held_folder.h"
#include "data/keychain.h"
#include "data/private_file.h"
#include "data/secrets.h"
#include "data/sql.h"
#include "log/log.h"

namespace vek::app::startup {

namespace {
constexpr const char* kSecretsFile = "secrets.age";
constexpr const char* kRefusalAdvice =
    "The keychain refused access. Unlock it, or grant Vek permission to the stored item, and relaunch.";
constexpr const char* kKeychainNoticeLead =
    "Vek could not reach the system keychain, so it cannot encrypt your data at rest and cannot store broker "
    "credentials. ";

// Tests hold the next seal's derivation to quit or look at the window while it runs.
void hold_seal_ahead() { test_hooks::hold_before("next seal's key"); }

bool is_refusal(const std::string& text) { return data::keychain::is_access_denied(text); }

// The notice waits for the window, which raises it as a toast: nothing here holds up
// the start.
void leave_notice(StartupContext& ctx, toast::KeychainNotice notice) {
  ctx.keychain_notice = notice;
  keychain_notice().set(std::move(notice));
}

// A restore that failed on a file operation (a full disk, a copy that cannot be read):
// the key is not the problem, so the user is not sent to the keychain.
void show_restore_failure(Alerts& alerts, const std::string& error_text) {
  alerts.error(
      "Vek cannot restore your database",
      "Your database is encrypted, and restoring it from the encrypted copy (vek.db.age) failed on a "
      "file:\n\n" +
          error_text +
          "\n\nFree some disk space or fix the permissions of the data folder, as the message says, then "
          "relaunch. No data was changed and no new database was created.");
}

// Told once per key folder (the log says it at every start): the data is encrypted, but
// the key file needs a backup of its own.
void notice_key_file(StartupContext& ctx, const Platform& p) {
  const auto data = data::paths::platform_data_dir(p.env);
  if (!data) return;
  const auto folder = *data / "keyring";
  vek::log::warn(kLogTarget, "the database key is kept in a plain file", {{"folder", folder.string()}});
  const auto shown = folder / "notice-shown";
  if (data::at_rest::path_exists(shown)) return;
  leave_notice(ctx, toast::key_file_notice(folder));
  (void)ctx.key_file_told->set(folder);
  if (auto w = data::private_file::replace(shown, shown.string() + ".tmp", std::string_view("1\n")); !w)
    vek::log::warn(kLogTarget, "could not note that the key-file notice was shown: " + w.error().message);
}

// A passphrase's key derivation takes seconds of scrypt, and decrypting the copy takes
// seconds whatever holds the key: either runs off the window's thread while the host shows
// that the data is being unlocked. A stored key with no copy to decrypt opens at once, on
// this thread.
template <class Work>
auto unlocking(StartupContext& ctx, const Platform& p, bool slow, Work&& work) -> decltype(work()) {
  const auto& source = key_source(ctx, p);
  if (!p.host || !(slow || (source.passphrase && source.passphrase()))) return work();
  std::optional<decltype(work())> out;
  p.host->while_unlocking([&] { out.emplace(work()); });
  return std::move(*out);
}

// Whether preparing the data at rest decrypts the copy: it is there, and the working
// database is missing or a restore was cut off.
// An empty working database beside a copy not decrypted this run: the start asks whether to
// take the copy, and that question says what was found.
bool recovery_offered(const StartupContext& ctx) {
  namespace ar = data::at_rest;
  if (!ctx.at_rest || !ar::path_exists(ctx.at_rest->blob_path) || ctx.at_rest->decrypted_this_run)
    return false;
  return ctx.runtime_handle.block_on([db = ctx.at_rest->db_path] { return ar::working_db_looks_empty(db); });
}

bool restores_a_copy(const std::filesystem::path& dir) {
  namespace ar = data::at_rest;
  const auto db = dir / "vek.db";
  if (!ar::path_exists(dir / "vek.db.age")) return false;
  return !ar::path_exists(db) || ar::path_exists(ar::restore_temp_path(db));
}

// Says which part of the exit failed; the encryption is named only when that exit was to
// encrypt.
void show_exit_failure(Alerts& alerts, const std::filesystem::path& data_dir,
                       const data::at_rest::ExitFailure& failed, bool restored) {
  using data::at_rest::ExitStep;
  const std::string dir = data_dir.string();
  std::string title = "Vek could not encrypt your database when it last quit";
  std::string lead;
  std::string after = "Nothing was lost: vek.db and its log are in " + dir +
                      " and are opened together. Vek tries again when it next quits.";
  if (failed.step == ExitStep::Checkpoint) {
    title = "Vek could not checkpoint your database when it last quit";
    lead = "The checkpoint that writes the database's log (vek.db-wal) into vek.db did not finish:\n\n";
  } else if (failed.step == ExitStep::CloseDatabase) {
    title = "Vek could not close your database when it last quit";
  } else if (!failed.encrypting) {
    title = "Vek could not remove the old encrypted copies when it last quit";
    after = "Encryption is off: your database is vek.db in " + dir +
            "; the old encrypted copies beside it are removed at the next quit.";
  }
  if (failed.encrypting)
    after = "Your database was left unencrypted as vek.db in " + dir +
            ". Vek encrypts it again when it next quits normally.";
  // vek.db was gone at this start: what opened is the encrypted copy.
  if (restored)
    after = "vek.db was not in " + dir + " at this start, so Vek opened the encrypted copy, vek.db.age.";
  alerts.error(title, lead + failed.what + "\n\n" + after);
}

// The start ends at the person's choice, with every file of the data folder as it was.
void quit_leaving_everything(StartupContext& ctx) {
  vek::log::info(kLogTarget, "the start ends; the files in the data folder stay as they are",
                 {{"path", ctx.data_dir->string()}});
  ctx.exit_status = 1;
}

// Neither vek.db nor vek.db.age, only what a quit that lost its way left: an empty database
// is never sealed over it. The person picks; quitting changes nothing.
void offer_what_is_left(StartupContext& ctx, const Platform& p) {
  namespace ar = data::at_rest;
  ar::AtRestHandle& h = *ctx.at_rest;
  const std::string dir = ctx.data_dir->string();
  const auto failed = ar::peek_exit_failure(data_root(ctx));
  const std::string last_quit = failed ? "\n\nWhen Vek last quit: " + failed->what : "";
  if (h.left_over == ar::Leftover::OnlyBackup) {
    vek::log::warn(kLogTarget, "neither vek.db nor vek.db.age is in the data folder, only vek.db.age.bak",
                   {{"path", dir}});
    const std::string restore = "Restore the previous copy";
    const std::string answer = p.alerts->ask(
        "Vek found only the previous copy of your data",
        "Neither your database (vek.db) nor its encrypted copy (vek.db.age) is in " + dir +
            ", but the previous encrypted copy, vek.db.age.bak, is." + last_quit +
            "\n\nRestore opens that copy; what was saved after it was made is not in it. Quit leaves every "
            "file as it is, so that you can first put vek.db.age back from a backup.",
        restore, "Quit", AskDefault::Confirm);
    if (answer != restore) return quit_leaving_everything(ctx);
    auto restored = unlocking(ctx, p, true, [&] { return ar::restore_from_backup(h); });
    if (!restored) {
      vek::log::error(kLogTarget, "restoring the previous copy failed: " + restored.error().fmt());
      p.alerts->error("Vek cannot restore your database",
                      "The previous copy, vek.db.age.bak in " + dir + ", could not be restored:\n\n" +
                          restored.error().fmt() +
                          "\n\nNo data was changed and no new database was created. If you have a backup of "
                          "vek.db.age, put it in that folder and start Vek again; to start with an empty "
                          "database instead, first move vek.db.age.bak out of the folder.");
      ctx.exit_status = 1;
      return;
    }
    (void)ar::take_exit_failure(data_root(ctx));
    vek::log::info(kLogTarget, "restored the database from the previous copy", {{"path", dir}});
    return;
  }
  vek::log::warn(kLogTarget, "neither vek.db nor an encrypted copy is in the data folder", {{"path", dir}});
  const bool part = ar::path_exists(ar::blob_temp_path(h.blob_path));
  const std::string empty = "Start with an empty database";
  const std::string answer = p.alerts->ask(
      "Vek cannot find your database",
      "Neither your database (vek.db) nor an encrypted copy of it (vek.db.age, vek.db.age.bak) is in " + dir +
          "." + last_quit +
          (part ? "\n\nA part of an encrypted copy that was being written, vek.db.age.tmp, is there; it "
                  "cannot be opened as it is, and starting empty keeps it aside."
                : "") +
          "\n\nIf you have a backup, quit, put vek.db.age back into that folder and start Vek again. Quit "
          "leaves every file as it is.",
      empty, "Quit", AskDefault::Cancel);
  if (answer != empty) return quit_leaving_everything(ctx);
  auto started = ar::start_empty(h);
  if (!started) {
    vek::log::error(kLogTarget, "could not set aside what the last quit left: " + started.error().fmt());
    p.alerts->error("Vek cannot start with an empty database",
                    "What the last quit left in " + dir + " could not be set aside:\n\n" +
                        started.error().fmt() + "\n\nNo data was changed and no new database was created.");
    ctx.exit_status = 1;
    return;
  }
  (void)ar::take_exit_failure(data_root(ctx));
  if (*started)
    vek::log::info(kLogTarget, "kept a part of an encrypted copy aside", {{"path", (*started)->string()}});
}
// Why a copy did not open, in a sentence for the person.
std::string_view unopened_reason(data::DataError::Unopened why) {
  using Why = data::DataError::Unopened;
  switch (why) {
    case Why::WrongKey:
      return "it was made with another passphrase or key than the one Vek was started with, while another "
             "copy of yours opens with it. The encrypted copy was most likely replaced, for instance by "
             "another machine's copy that a sync client brought.";
    case Why::Damaged:
      return "it opens with this key, but a part of it does not read back as it was written: it is damaged "
             "(a failing disk, or a copy cut short).";
    case Why::Unreadable: return "its header cannot be read: it is damaged, or it was not made by Vek.";
    case Why::TooMuchWork:
      return "it asks for more memory to unlock than Vek allows. Vek never makes such copies: it was not "
             "made "
             "by Vek, or it is damaged, so Vek did not try to unlock it.";
    case Why::Unknown:
    case Why::KeyUnavailable: break;
  }
  return "";
}

// A copy that no key would open: not a matter of the passphrase or the keychain.
bool is_damage(data::DataError::Unopened why) {
  using Why = data::DataError::Unopened;
  return why == Why::Damaged || why == Why::Unreadable || why == Why::TooMuchWork;
}

void show_damaged_copy(Alerts& alerts, const std::filesystem::path& dir,
                       const data::DataError::EncryptedDbUnreadable& failed, const std::string& error_text,
                       bool bak_present) {
  using Why = data::DataError::Unopened;
  const std::string title = failed.why == Why::Damaged      ? "Your encrypted database is damaged"
                            : failed.why == Why::Unreadable ? "Vek cannot read your encrypted database"
                                                            : "Vek did not unlock your encrypted database";
  alerts.error(title,
               "The encrypted copy of your database, vek.db.age in " + dir.string() + ", does not open: " +
                   std::string(unopened_reason(failed.why)) + "\n\n" + error_text + "\n\n" +
                   (bak_present ? "The previous copy beside it, vek.db.age.bak, does not open with this key "
                                  "either. "
                                : "There is no previous copy (vek.db.age.bak) beside it. ") +
                   "Restore vek.db.age (or the previous generation, vek.db.age.bak) from a backup, then "
                   "relaunch. No data was changed and no new database was created.");
}

// A plain database beside a copy the key does not open, when nothing proves the key is the
// user's: what it holds and how to go on with it, for the unlock alert.
std::string plain_copy_beside(StartupContext& ctx, const data::DataError& err) {
  namespace ar = data::at_rest;
  const auto* why = err.as<data::DataError::EncryptedDbUnreadable>();
  const auto root = data_root(ctx);
  if (!why || why->why != data::DataError::Unopened::WrongKey || !ar::path_exists(root / "vek.db") ||
      !ar::path_exists(root / "vek.db.age"))
    return {};
  const auto failed = ar::peek_exit_failure(root);
  return "The plain database beside it, vek.db, holds what was saved last" +
         (failed ? " (when Vek last quit: " + data::held_folder::text_as_shown(failed->what) + ")"
                 : std::string()) +
         ". Vek opens it only with a key that opens one of your encrypted copies, so that it is never "
         "encrypted under a mistyped passphrase. If vek.db.age was replaced by a copy made elsewhere with "
         "another passphrase, move that copy out of the folder and start Vek again to go on with vek.db.";
}

// The folder holds the key file the key store no longer has: a default data folder (which
// keeps the key file) moved, and the key went with it.
bool holds_missing_key_file(const StartupContext& ctx, const std::filesystem::path& folder) {
  namespace ar = data::at_rest;
  if (!ar::path_exists(folder / "keyring" / ar::kKeyService / ar::kKeyAccount)) return false;
  if (!ctx.key_source || !ctx.key_source->store) return false;
  auto kept = ctx.key_source->store->get(ar::kKeyService, ar::kKeyAccount);
  return !kept && kept.error().kind == data::keychain::KeyError::Kind::NoEntry;
}

// How often a run looks whether its data folder is still at its path.
constexpr std::chrono::seconds kFolderWatchPeriod{2};
// What the window says of where the data folder is: a newer word on it ends the older.
constexpr std::string_view kFolderPlaceSubject = "data folder place";
// What the window says of a removal and of the copy saved: the folder's removal after its
// database's replaces the word on the database, whose other files went too.
constexpr std::string_view kRemovalSubject = "data removed";

// Whether the folder still holds a file beside the database and what a run keeps with it: a
// removal of the whole folder may have emptied it and ended before the folder itself went.
bool holds_other_files(const std::filesystem::path& folder) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name != "vek.db" && name != "vek.db-wal" && name != "vek.db-shm" && name != "vek.db.lock")
      return true;
  }
  return false;
}

// What the copy of a removed database holds, what is not in it, and how to go on with it; the
// cell is locked and holds a copy. `running`: said while Vek runs, else as it quits.
std::string rescued_words(const data::held_folder::HeldFolder& held, const RescueCell& cell, bool running) {
  const auto& r = **cell.outcome;
  const std::string dir = r.dir.string();
  const std::string named = held.named().string();
  const auto folder = held.where_now();  // none: the whole folder went
  const std::string when = running                       ? "at once"
                           : cell.refresh_failed.empty() ? "as it quit"
                                                         : "when it saw the removal";
  std::string out = " Vek still had your data open and saved it " + when +
                    (r.sealed ? ", encrypted, as vek.db.age" : " as vek.db") + " in a new folder, " + dir;
  if (!r.sealed)
    out += r.why_plain.empty() ? ", as encryption at rest is off" : ", not encrypted (" + r.why_plain + ")";
  out += ".";
  if (!cell.refresh_failed.empty())
    out += " What you did after that could not be added to it as Vek quit (" + cell.refresh_failed + ").";
  else if (running)
    out += " Vek adds what you change from now on to it as it goes and as it quits; quit Vek soon.";
  if (!cell.secrets_failed.empty())
    out += " Your broker credentials could not be saved beside it (" + cell.secrets_failed + ").";
  const std::string then = running ? "quit Vek, then " : "";
  if (folder) {
    const std::string there = held.at_its_path() ? named : folder->string();
    const std::string file = r.sealed ? "vek.db.age" : "vek.db";
    if (!holds_other_files(held.root())) {
      out += " The other files of your data folder were removed from " + there +
             " too, the files of your notes and their attachments among them; the notes themselves are in "
             "it. To go on with it, " +
             then + "start Vek with VEK_DATA_DIR set to " + dir + ", or move " + file + " from " + dir +
             " into " + there + ".";
      return out;
    }
    out += " The other files of your data folder stay in " + there + ". To go on with it, " + then + "move " +
           file + " from " + dir + " into " + there + ", or start Vek with VEK_DATA_DIR set to " + dir + ".";
    return out;
  }
  const auto config = data::paths::config_dir();
  const bool settings_went = config && data::held_folder::through_held(config->string());
  out += " Not in it, as they went with the folder: the files of your notes and their attachments" +
         std::string(settings_went ? ", and the settings files of its config folder" : "") +
         "; the notes themselves are in it. To go on with it, " + then +
         "start Vek with VEK_DATA_DIR set to " + dir + ", or move it to " + named + " once nothing is there.";
  return out;
}

// The last run saved the data of its removed folder or database in a folder of its own: a
// start on the path says where before it opens what is there, unless that copy is back at the
// path. False when the start ends.
bool tell_rescued(StartupContext& ctx, const Platform& p, const std::filesystem::path& notes,
                  const data::folder_note::Note& found) {
  namespace ar = data::at_rest;
  using data::held_folder::identity_at;
  const auto& dir = *ctx.data_dir;
  const auto at_path = identity_at(dir);
  const bool same_folder = at_path && at_path == found.folder;  // only the database went
  const bool copy_back = found.rescued_copy && (identity_at(dir / "vek.db.age") == found.rescued_copy ||
                                                identity_at(dir / "vek.db") == found.rescued_copy);
  if ((found.rescued_folder && at_path == found.rescued_folder) || (same_folder && copy_back)) {
    data::folder_note::remove(notes, dir);
    return true;
  }
  const std::string here = dir.string();
  const auto& saved = *found.rescued_to;
  const bool there = found.rescued_folder && identity_at(saved) == found.rescued_folder;
  const std::string file = there && !ar::path_exists(saved / "vek.db.age") ? "vek.db" : "vek.db.age";
  vek::log::warn(kLogTarget, "the last run saved the data of its removed database in another folder",
                 {{"path", here}, {"saved", saved.string()}});
  std::string body =
      "When Vek last ran, something removed " +
      (same_folder ? "its database from its data folder, " + here : "its data folder, " + here) +
      ", and Vek saved your data in a new folder, " + saved.string() + ".";
  if (!there) body += " It is no longer at " + saved.string() + ".";
  body += "\n\n";
  if (same_folder)
    body += ar::path_exists(dir / "vek.db.age")
                ? "The encrypted copy still in " + here + " is older: what you did in that run is not in it. "
                : "The folder at " + here + " has no database now. ";
  else
    body += at_path ? "The folder now at " + here + " is another one. "
                    : "There is no folder at " + here + " now. ";
  body += "To go on with your data, quit, " +
          (same_folder ? "move " + file + " from " + saved.string() + " into " + here
                       : "move " + saved.string() + " to " + here + " once nothing is there") +
          " (or start Vek with VEK_DATA_DIR set to " + saved.string() + "), and start Vek again. ";
  const std::string start = at_path ? "Start with this folder" : "Start with a new folder";
  body +=
      start +
      (at_path ? " opens the folder at " + here + " as it is" : " makes an empty data folder at " + here) +
      ", and this notice is not shown again.";
  const std::string answer =
      p.alerts->ask("Your data was saved in another folder", body, start, "Quit", AskDefault::Cancel);
  if (answer != start) {
    quit_leaving_everything(ctx);
    return false;
  }
  data::folder_note::remove(notes, dir);
  return true;
}

// The folder a run held at the path is no longer there, and no run saw where it went (moved or
// renamed while Vek was not running, or removed). False when the start ends.
bool tell_folder_gone(StartupContext& ctx, const Platform& p, const std::filesystem::path& notes,
                      const data::folder_note::Note& found) {
  const std::string here = ctx.data_dir->string();
  vek::log::warn(kLogTarget, "the data folder a run held at this path is not there", {{"path", here}});
  const std::string start = "Start with a new folder";
  const std::string answer = p.alerts->ask(
      "Your data folder is not there",
      "When Vek last ran, your data was in " + here + (found.sealed ? " (encrypted, as vek.db.age)" : "") +
          ". There is no folder at " + here +
          " now: it was moved, renamed or removed since.\n\nTo go on with your data, quit, and start Vek "
          "with VEK_DATA_DIR set to the folder's new place, or move the folder back to " +
          here + ". " + start + " makes an empty data folder at " + here + ".",
      start, "Quit", AskDefault::Cancel);
  if (answer != start) {
    quit_leaving_everything(ctx);
    return false;
  }
  data::folder_note::remove(notes, *ctx.data_dir);
  return true;
}

// What a note of the path says when the folder there is not the one it names: a running Vek
// holds that folder elsewhere, or the last one left it elsewhere. False when the start ends.
bool check_folder_note(StartupContext& ctx, const Platform& p, const std::filesystem::path& notes) {
  namespace note = data::folder_note;
  const auto& dir = *ctx.data_dir;
  const auto found = note::read(notes, dir);
  if (!found) return true;
  if (found->rescued_to && !found->held) return tell_rescued(ctx, p, notes, *found);
  if (data::held_folder::identity_at(dir) == found->folder) {
    // Back at its path, or never moved: the folder's own lock decides.
    if (!found->held) note::remove(notes, dir);
    return true;
  }
  const std::string here = dir.string();
  const auto moved_to = found->moved_to && !found->moved_to->empty() ? found->moved_to : std::nullopt;
  const bool there = moved_to && data::held_folder::identity_at(*moved_to) == found->folder;
  const std::string went = found->rescued_to
                               ? "something removed from " + here + " while Vek ran; it saved your data in " +
                                     found->rescued_to->string()
                           : moved_to ? "was moved from " + here + " to " + moved_to->string()
                                      : "was moved away from " + here;
  const std::string now_at_path = data::at_rest::path_exists(dir)
                                      ? "The folder now at " + here + " is another one"
                                      : "There is no folder at " + here + " now";
  if (found->held) {
    vek::log::warn(kLogTarget,
                   "a running Vek holds the data folder that was at this path; this start stops here",
                   {{"path", here}, {"now", moved_to ? moved_to->string() : std::string("(unknown)")}});
    if (moved_to) data::at_rest::ask_holder_to_show(*moved_to);
    p.alerts->notice("Vek is already running",
                     "Vek is already open on your data folder, which " + went +
                         (found->rescued_to ? ". " : " while Vek ran. ") + now_at_path +
                         ", so this start changed nothing: switch to Vek's window. To use the folder at " +
                         here + " instead, quit that Vek first.");
    ctx.exit_status = 0;
    return false;
  }
  // A run that ended before it saw its folder go leaves nothing to tell: the folder at the
  // path may as well be one the person put back from a backup. No folder there at all is
  // asked about: an empty one made at once would read as the data gone.
  if (!moved_to) {
    if (!data::at_rest::path_exists(dir)) return tell_folder_gone(ctx, p, notes, *found);
    note::remove(notes, dir);
    return true;
  }
  vek::log::warn(kLogTarget, "the data folder of the last run is not the one at this path",
                 {{"path", here}, {"then", moved_to->string()}});
  const std::string kept = found->sealed ? ", and Vek encrypted your data there when it quit (vek.db.age)"
                                         : ", and Vek left your data there when it ended";
  const std::string gone = there ? "" : " It is no longer at " + moved_to->string() + ".";
  const std::string back = "To go on with your data, quit, move " + moved_to->string() + " back to " + here +
                           " (or start Vek with VEK_DATA_DIR set to it), and start Vek again. ";
  const std::string start = "Start with this folder";
  const std::string answer = p.alerts->ask(
      "Your data is in another folder",
      "When Vek last ran, its data folder " + went + kept + "." + gone + "\n\n" + now_at_path + ". " + back +
          start + " opens the folder at " + here + " as it is, and this notice is not shown again.",
      start, "Quit", AskDefault::Cancel);
  if (answer != start) {
    quit_leaving_everything(ctx);
    return false;
  }
  note::remove(notes, dir);
  return true;
}

// The key-file notice this run left names the key folder inside the data folder: moved with
// it, the notice says where the key is now, where it went on naming the old place.
void tell_key_place(const support::SetOnce<std::filesystem::path>& told,
                    const data::held_folder::HeldFolder& held) {
  const std::filesystem::path* folder = told.get();
  const auto now = held.where_now();
  if (!folder || !now) return;
  const auto moved = toast::key_folder_moved(*folder, held.named(), *now);
  if (!moved) return;
  const toast::KeychainNotice notice = toast::key_file_notice(*moved);
  toast::push_until_dismissed_about(notice.subject, toast::ToastKind::Warning, notice.title, notice.body);
}

// The note of the held folder follows it, and the window is told once it leaves its path and
// once it comes back.
void watch_held_folder(StartupContext& ctx, const std::filesystem::path& notes, const data::Env& env) {
  auto kept = data::folder_note::Keeper::take(notes, *ctx.held_folder);
  if (!kept) {
    vek::log::warn(kLogTarget, "the data folder's note could not be written: " + kept.error().fmt());
    return;
  }
  ctx.folder_keeper = *kept;
  if (!ctx.runtime_handle.valid()) return;
  auto db_gone_said = std::make_shared<std::atomic<bool>>(false);
  ctx.runtime_handle.run_every(kFolderWatchPeriod, [keeper = ctx.folder_keeper, held = ctx.held_folder,
                                                    cell = ctx.rescued, db_gone_said,
                                                    key_told = ctx.key_file_told, env] {
    using Change = data::folder_note::Keeper::Change;
    const Change change = keeper->follow(*held);
    const std::string named = held->named().string();
    // The open database is the last copy of the data: it is saved at once, so a kill from
    // here on keeps it, and the note outside the folder says where for the next start.
    // Only the run's own database is watched for, from its opening to the quit, which removes it.
    bool open = false;
    std::optional<data::held_folder::FolderIdentity> opened;
    if (cell) {
      std::lock_guard lock(cell->mu);
      open = !cell->closing && !cell->pool.expired();
      opened = cell->db_file;
    }
    // What was changed since the copy was kept goes into it, so a kill loses none of it, and
    // the note names the new file: one moved back after a kill is then known for it.
    if (open && refresh_rescue(*cell)) {
      std::lock_guard lock(cell->mu);
      if (cell->outcome && *cell->outcome) keeper->rescued((*cell->outcome)->dir);
    }
    const auto rescue = [&](const std::string& title, const std::string& lead) {
      if (cell && rescue_while_running(*cell)) {
        std::lock_guard lock(cell->mu);
        keeper->rescued((*cell->outcome)->dir);
        toast::push_until_dismissed_about(kRemovalSubject, toast::ToastKind::Error, title,
                                          lead + rescued_words(*held, *cell, true));
        return;
      }
      std::string why;
      if (cell) {
        std::lock_guard lock(cell->mu);
        if (cell->outcome && !*cell->outcome) why = " (" + cell->outcome->error().fmt() + ")";
      }
      toast::push_until_dismissed_about(
          kRemovalSubject, toast::ToastKind::Error, title,
          lead + " Vek still has your data open" +
              (why.empty() ? "" : " but could not save it elsewhere yet" + why) +
              ": quit Vek now, and it saves your data in a new folder beside " + named + " and says where.");
    };
    switch (change) {
      case Change::None: {
        // The folder stays, its database went (a clean-up, a sync client's delete) or another
        // file took its place (a sync or backup tool restoring an old copy): the run's data is
        // then in the open database alone, and no new connection may open the other file.
        const OpenedDatabase db = open && held->where_now() ? opened_database(held->root() / "vek.db", opened)
                                                            : OpenedDatabase::AtItsPath;
        if (db == OpenedDatabase::AtItsPath || db_gone_said->exchange(true)) return;
        const std::string folder = data::held_folder::shown(held->root());
        if (db == OpenedDatabase::Replaced) {
          {
            std::lock_guard lock(cell->mu);
            cell->db_replaced = true;
          }
          vek::log::error(kLogTarget,
                          "another file took the database's place in the data folder while Vek runs",
                          {{"path", named}});
          rescue("Your database was replaced",
                 "Something put another vek.db in " + folder +
                     " while Vek runs, for instance a sync or backup tool restoring an older copy. Vek "
                     "left that file as it is and writes nothing to it.");
          return;
        }
        vek::log::error(kLogTarget, "the database was removed from the data folder while Vek runs",
                        {{"path", named}});
        rescue("Your database was removed", "Something removed vek.db from " + folder + " while Vek runs.");
        return;
      }
      case Change::Back:
        tell_key_place(*key_told, *held);
        vek::log::info(kLogTarget, "the data folder is back at its path", {{"path", named}});
        toast::push_about(kFolderPlaceSubject, toast::ToastKind::Info, "Your data folder is back",
                          "Vek goes on with it at " + named + ".");
        return;
      case Change::Removed:
        vek::log::error(kLogTarget, "the data folder was removed while Vek runs", {{"path", named}});
        // Where it was moved to before is no longer where the data is.
        toast::withdraw(kFolderPlaceSubject);
        rescue("Your data folder was removed", "Something removed " + named + " while Vek runs.");
        return;
      case Change::Moved: break;
    }
    tell_key_place(*key_told, *held);
    const std::string where = held->where_now().value_or(std::filesystem::path()).string();
    vek::log::warn(kLogTarget, "the data folder was moved while Vek runs; Vek goes on with it where it is",
                   {{"path", named}, {"now", where}});
    // The quit decides by the same word: the environment's, else the start's and the setting.
    std::shared_ptr<data::at_rest::AtRestHandle> handle;
    bool startup_encryption = true;
    if (cell) {
      std::lock_guard lock(cell->mu);
      handle = cell->handle.lock();
      startup_encryption = cell->startup_encryption;
    }
    const bool seals =
        handle ? data::at_rest::exit_encrypts(handle->db_path, startup_encryption, env)
               : data::at_rest::env_encryption_override(env) != data::at_rest::EncryptionOverride::ForceOff;
    toast::push_until_dismissed_about(
        kFolderPlaceSubject, toast::ToastKind::Warning, "Your data folder was moved",
        "Vek goes on with it at " + where + ": what you do is kept there, and Vek " +
            (seals ? "encrypts it there when it quits. "
                   : "leaves it there as vek.db when it quits, as encryption at rest is off. ") +
            "Nothing goes to a folder at " + named + ". To go on at " + named +
            ", quit Vek and move the folder back.");
  });
}

// A start that cannot go on: a running instance on the folder is asked to show its window;
// anything else is said with what would mend it. Neither touches a file.
void refuse_start(StartupContext& ctx, const Platform& p, const data::DataError& err) {
  namespace ar = data::at_rest;
  const auto& dir = *ctx.data_dir;
  if (err.is<data::DataError::InUse>()) {
    // Two windows on one database would each seal it at their own quit.
    vek::log::info(kLogTarget, "Vek already runs on this data folder; this start stops here",
                   {{"path", dir.string()}});
    ar::ask_holder_to_show(dir);
    p.alerts->notice("Vek is already running", "Vek is already open on the data folder " + dir.string() +
                                                   ". Switch to its window; this start changed nothing.");
    ctx.exit_status = 0;
    return;
  }
  const bool blob_present = ar::path_exists(data_root(ctx) / "vek.db.age");
  const std::string text = data::held_folder::text_as_shown(err.fmt());
  if (err.is<data::DataError::EncryptedDbUnreadable>()) {
    vek::log::error(kLogTarget, text);
  } else if (blob_present) {
    vek::log::error(kLogTarget, "at-rest prepare failed with blob present: " + text);
  } else {
    vek::log::error(kLogTarget, "at-rest prepare failed: " + text);
    return;
  }
  // Neither exit path touches vek.db, vek.db.age or vek.db.age.bak.
  const auto key = key_location(key_source(ctx, p), data::paths::platform_data_dir(p.env));
  if (err.is<data::DataError::Io>())
    show_restore_failure(*p.alerts, text);
  else if (const auto* why = err.as<data::DataError::EncryptedDbUnreadable>();
           why && is_damage(why->why) && blob_present)
    show_damaged_copy(*p.alerts, dir, *why, text,
                      ar::path_exists(ar::backup_path(data_root(ctx) / "vek.db.age")));
  else {
    std::string found = plain_copy_beside(ctx, err);
    if (key.place == state::EncryptionStatus::KeyPlace::KeyFile &&
        holds_missing_key_file(ctx, data_root(ctx)))
      found += (found.empty() ? "" : "\n\n") +
               std::string("This data folder holds a key file of its own, in ") + (dir / "keyring").string() +
               ", where Vek's default data folder keeps its key: it was likely moved "
               "here from " +
               key.folder.parent_path().string() +
               ". Move it back there and start Vek without VEK_DATA_DIR, and it opens with that key.";
    show_unlock_failure(*p.alerts, text, key, found);
  }
  ctx.exit_status = 1;
}

// The copy did not open: the other copy this key opens, when there is one, is offered in
// its place, the newest first. True when the person took it and the start goes on with it.
bool use_another_copy(StartupContext& ctx, const Platform& p, data::at_rest::AtRestHandle& h,
                      const data::DataError& err, const data::at_rest::RestoreHook& hook) {
  namespace ar = data::at_rest;
  const auto* why = err.as<data::DataError::EncryptedDbUnreadable>();
  if (!why) return false;
  auto other = unlocking(ctx, p, true, [&] { return ar::other_copy(h, err); });
  if (!other) {
    vek::log::warn(kLogTarget, "could not look for another copy: " + other.error().fmt());
    return false;
  }
  if (*other == ar::OtherCopy::None) return false;
  const std::string dir = ctx.data_dir->string();
  const auto failed = ar::peek_exit_failure(data_root(ctx));
  const auto target = ar::unopened_blob_path(h.blob_path, std::chrono::system_clock::now());
  const std::string aside = target.filename().string();
  const std::string lead = "The encrypted copy of your database, vek.db.age in " + dir +
                           ", does not open: " + std::string(unopened_reason(why->why)) + "\n\n" +
                           data::held_folder::text_as_shown(err.fmt()) + "\n\n";
  const std::string last_quit =
      failed ? "When Vek last quit: " + data::held_folder::text_as_shown(failed->what) + "\n\n" : "";
  const bool plain = *other == ar::OtherCopy::Plain;
  const std::string confirm = plain ? "Use the plain copy" : "Open the previous copy";
  vek::log::warn(kLogTarget,
                 std::string("the encrypted copy does not open; offering ") +
                     (plain ? "the plain database beside it" : "the previous copy"),
                 {{"path", dir}, {"error", data::held_folder::text_as_shown(err.fmt())}});
  const std::string answer = p.alerts->ask(
      plain ? "Your latest data is in the plain copy" : "Vek can open the previous copy of your data",
      lead +
          (plain ? "The plain database beside it, vek.db, holds what was saved last; it opens as it is, and "
                   "the next quit encrypts it again with this key.\n\n"
                 : "The previous copy, vek.db.age.bak, opens with this key; what was saved after it was made "
                   "is not in it.\n\n") +
          last_quit + confirm + " keeps the copy that does not open as " + aside +
          ", where no quit touches it. Quit leaves every file as it is.",
      confirm, "Quit", AskDefault::Confirm);
  if (answer != confirm) {
    quit_leaving_everything(ctx);
    return false;
  }
  auto used = unlocking(ctx, p, !plain, [&] { return ar::use_other_copy(h, *other, target, hook); });
  if (!used) {
    vek::log::error(kLogTarget, "could not use the other copy: " + used.error().fmt());
    p.alerts->error("Vek cannot open that copy",
                    data::held_folder::text_as_shown(used.error().fmt()) +
                        "\n\nNo data was changed and no new database was created.");
    ctx.exit_status = 1;
    return false;
  }
  (void)ar::take_exit_failure(data_root(ctx));
  return true;
}

}  // namespace

void show_unlock_failure(Alerts& alerts, const std::string& error_text, const KeyLocation& key,
                         const std::string& found) {
  using Place = state::EncryptionStatus::KeyPlace;
  std::string body = "Your database is encrypted, but it could not be unlocked.\n\n";
  if (is_refusal(error_text)) body += std::string(kRefusalAdvice) + "\n\n";
  body += error_text + "\n\n";
  if (!found.empty()) body += found + "\n\n";
  constexpr std::string_view kCopies =
      "restore vek.db.age (or the previous generation, vek.db.age.bak) from a backup, then relaunch. No data "
      "was "
      "changed and no new database was created.";
  switch (key.place) {
    case Place::Passphrase:
      body +=
          "Vek was started with a passphrase (VEK_ENCRYPTION_PASSPHRASE) that does not open this copy. "
          "Start Vek again with the passphrase the copy was made with, or " +
          std::string(kCopies);
      break;
    case Place::KeyFile:
      body += "The encryption key lives in a key file in " + key.folder.string() +
              ". Restore that folder from a backup, or " + std::string(kCopies);
      break;
    case Place::Keychain:
      body += "The encryption key normally lives in the OS keychain (" +
              std::string(data::at_rest::kKeyService) + "). Restore that keychain item, or " +
              std::string(kCopies);
      break;
  }
  alerts.error("Vek cannot unlock your database", body);
}

namespace steps_impl {

void prepare_at_rest(StartupContext& ctx, const Platform& p) {
  namespace ar = data::at_rest;
  const auto& dir = *ctx.data_dir;
  data::at_rest::KeySource source = key_source(ctx, p);
  const auto notes = folder_notes_dir(p.env);
  if (notes && !check_folder_note(ctx, p, *notes)) return;
  auto created = ar::create_data_dir(dir);
  // Under a passphrase the next seal's derivation goes beside the rest of the decrypt, once
  // the unlock's own derivation has given its memory back; it mostly ends before the
  // decrypt does, and nothing waits for it. A secrets file derives its own key before the
  // window shows; the seal's then begins once the window has taken the first snapshot.
  auto ahead = std::make_shared<ar::SealAhead>();
  const bool seals = ar::env_encryption_override(p.env) != ar::EncryptionOverride::ForceOff &&
                     !ar::path_exists(dir / kSecretsFile);
  // Tests hold a start inside the restore to see what a kill there leaves.
  auto hold = [&](ar::RestorePoint at) {
    switch (at) {
      case ar::RestorePoint::Decided: test_hooks::hold_before("restore: decided"); return;
      case ar::RestorePoint::Opened:
        if (seals && source.passphrase && source.passphrase())
          if (auto key = ar::resolve_key(source)) ahead->start(*key, hold_seal_ahead);
        return;
      case ar::RestorePoint::Written: test_hooks::hold_before("restore: written"); return;
    }
  };
  // A key made while an encrypted copy is there could not open it, and would leave a key
  // file behind where Vek looks (the old place of a default folder moved away).
  const auto resolve = [source, dir] {
    const auto blob = dir / "vek.db.age";
    return ar::path_exists(blob) || ar::path_exists(ar::backup_path(blob)) ? ar::resolve_existing_key(source)
                                                                           : ar::resolve_key(source);
  };
  auto held = created ? ar::hold(dir, resolve)
                      : vek::Result<ar::AtRestHandle, data::DataError>(vek::Err{created.error()});
  if (!held) return refuse_start(ctx, p, held.error());
  ar::AtRestHandle& h = *held;
  // A key file that went with a removed data folder (the default one holds it) is gone with
  // it: a rescue sealed under its key would be lost.
  h.key_found_later = [store = source.store](const ar::AtRestKey& key) {
    const auto* identity = std::get_if<ar::IdentityKey>(&key.v);
    if (!identity || !store) return true;
    auto kept = store->get(ar::kKeyService, ar::kKeyAccount);
    if (!kept) return kept.error().kind != data::keychain::KeyError::Kind::NoEntry;
    return kept->view() == identity->identity.view();
  };
  // From here on every path of the run goes through the folder it holds.
  ctx.held_folder = h.held;
  ctx.data_dir_hold = data::paths::DataDirHold(h.held);
  if (notes) watch_held_folder(ctx, *notes, p.env);
  auto opened = unlocking(ctx, p, restores_a_copy(dir), [&] { return ar::open_held(h, hold); });
  if (!opened && !use_another_copy(ctx, p, h, opened.error(), hold)) {
    if (!ctx.exit_status) refuse_start(ctx, p, opened.error());
    return;
  }
  ctx.at_rest = std::make_shared<ar::AtRestHandle>(std::move(h));
  ctx.at_rest->seal_ahead = std::move(ahead);
  if (ctx.at_rest->left_over == ar::Leftover::OnlyBackup ||
      ctx.at_rest->left_over == ar::Leftover::OnlyTraces)
    return offer_what_is_left(ctx, p);
  if (auto failed = ar::take_exit_failure(data_root(ctx))) {
    vek::log::warn(kLogTarget,
                   std::string(failed->encrypting ? "the last exit left the database unencrypted: "
                                                  : "the last exit did not finish: ") +
                       failed->what);
    show_exit_failure(*p.alerts, dir, *failed, ctx.at_rest->decrypted_this_run);
  } else if (ctx.at_rest->left_over != ar::Leftover::None &&
             ar::env_encryption_override(p.env) != ar::EncryptionOverride::ForceOff &&
             !recovery_offered(ctx)) {
    // Kept and used as it is; said once, at this start, beside what this quit will do.
    vek::log::warn(kLogTarget,
                   ctx.at_rest->left_over == ar::Leftover::Session
                       ? "the last session ended without re-encrypting the database"
                       : "the last exit was stopped while it encrypted the database",
                   {{"path", dir.string()}});
    ctx.plaintext_notice = toast::plaintext_left_notice(dir, ctx.at_rest->left_over);
    plaintext_notice().set(*ctx.plaintext_notice);
  }
}

void recovery_prompt(StartupContext& ctx, const Platform& p) {
  namespace ar = data::at_rest;
  if (!recovery_offered(ctx)) return;
  // Declining moves the copy aside under a name no later exit rotates away.
  const auto set_aside = ar::declined_blob_path(ctx.at_rest->blob_path, std::chrono::system_clock::now());
  std::string answer = p.alerts->ask("Vek found your data in an encrypted backup",
                                     "The working database is empty, but an encrypted copy that appears to "
                                     "hold your data (vek.db.age) sits next "
                                     "to it. This usually means a previous launch failed "
                                     "part-way.\n\nRecover replaces the empty database with "
                                     "the encrypted copy. The empty file is kept alongside it, so nothing is "
                                     "deleted either way.\n\nIf you keep "
                                     "the empty database, the encrypted copy is kept as " +
                                         data::held_folder::shown(set_aside) + ".",
                                     "Recover my data", "Keep the empty database", AskDefault::Confirm);
  if (answer != "Recover my data") {
    vek::log::warn(kLogTarget, "blob recovery declined; continuing with empty working database");
    auto moved = ar::set_aside_blob(*ctx.at_rest, set_aside);
    if (moved) {
      vek::log::info(kLogTarget, "encrypted copy kept aside", {{"path", moved->string()}});
    } else {
      // The copy stays where it is; this run must not write the empty database over it.
      vek::log::warn(kLogTarget, "could not move the encrypted copy aside: " + moved.error().fmt());
      ctx.at_rest->keep_blob = ar::KeepBlob::RecoveryDeclined;
    }
    return;
  }
  auto recovered = ctx.runtime_handle.block_on([&ctx] { return ar::recover_from_blob(*ctx.at_rest); });
  if (recovered) {
    vek::log::info(kLogTarget,
                   "recovered database from encrypted blob; damaged file kept at " + recovered->string());
    return;
  }
  vek::log::error(kLogTarget, "blob recovery failed: " + recovered.error().fmt());
  show_unlock_failure(*p.alerts, recovered.error().fmt(),
                      key_location(key_source(ctx, p), data::paths::platform_data_dir(p.env)));
  ctx.exit_status = 1;
}

void resolve_secrets_key(StartupContext& ctx, const Platform& p) {
  namespace ar = data::at_rest;
  // Encryption forced off: no vek.db.age needs the key, so none is made here; the secrets
  // store makes it with the first broker credential it seals.
  if (ar::env_encryption_override(p.env) == ar::EncryptionOverride::ForceOff) return;
  const auto& source = key_source(ctx, p);
  auto key = ar::resolve_key(source);
  if (key) {
    ctx.secrets_key = std::make_shared<ar::AtRestKey>(std::move(*key));
    // The quit seals with the key found now. Looked up again then, it is sought where the
    // key file was: a default data folder moved meanwhile takes its key file along, and
    // the quit would mint a new key at the old place and seal the moved data under it.
    if (ctx.at_rest && !ctx.at_rest->key) ctx.at_rest->key = ctx.secrets_key->clone();
    // Without a desktop keyring the identity is a plain file in the user's data folder.
    if (!ctx.secrets_key->is_passphrase() && source.store && source.store->backend() == "file")
      notice_key_file(ctx, p);
    return;
  }
  std::string error = key.error().fmt();
  if (is_refusal(error)) {
    vek::log::warn(kLogTarget,
                   "encryption key unavailable; secrets store offline: " + error + " — " + kRefusalAdvice);
    leave_notice(ctx, toast::unencrypted_notice(std::string(kKeychainNoticeLead) + kRefusalAdvice));
  } else {
    vek::log::warn(kLogTarget, "encryption key unavailable; secrets store offline: " + error);
    leave_notice(ctx, toast::unencrypted_notice(std::string(kKeychainNoticeLead) + "(" + error + ")"));
  }
}

void open_secrets_store(StartupContext& ctx, const Platform& p) {
  namespace ar = data::at_rest;
  const bool off = ar::env_encryption_override(p.env) == ar::EncryptionOverride::ForceOff;
  if (!ctx.secrets_key && !off) return;
  const auto& source = key_source(ctx, p);
  data::at_rest::KeyResolver make_key;
  if (ctx.secrets_key)
    make_key = [key = ctx.secrets_key]() -> vek::Result<ar::AtRestKey, data::DataError> {
      return key->clone();
    };
  else
    make_key = [source] { return ar::resolve_key(source); };
  auto path = data_root(ctx) / kSecretsFile;
  auto store = source.store;
  // Only a file to read derives a key here, and it waits for a seal's derivation under way:
  // the two never hold their memory at once. Without one, the window need not wait.
  if (ctx.at_rest && source.passphrase && source.passphrase() && ar::path_exists(path))
    ctx.at_rest->seal_ahead->wait();
  auto opened = p.open_secrets ? unlocking(ctx, p, false,
                                           [&] { return p.open_secrets(path, std::move(make_key), store); })
                               : vek::Result<vek::Unit, data::DataError>(vek::Unit{});
  if (!opened) vek::log::error(kLogTarget, "secrets store unavailable: " + opened.error().fmt());
}

}  // namespace steps_impl

namespace {
// The last row of the audit log, which every change a person makes adds to.
std::optional<int64_t> audit_mark(data::sql::Connection& conn) {
  auto rows = conn.query("SELECT COALESCE(MAX(id), 0) FROM audit_log");
  if (!rows || rows->empty() || !(*rows)[0].at(0).integer()) return std::nullopt;
  return *(*rows)[0].at(0).integer();
}

// The data of a held folder or database something removed lives on only in the open
// database: it is copied out through the pool, with the broker credentials the run holds
// beside it. A later copy goes into the first one's folder; one that fails leaves it as it was.
void rescue_locked(RescueCell& cell, data::at_rest::AtRestHandle& handle, data::sql::Pool& pool) {
  namespace ar = data::at_rest;
  std::optional<std::filesystem::path> earlier;
  if (cell.outcome && *cell.outcome) earlier = (*cell.outcome)->dir;
  const auto unix_seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const auto dir = earlier.value_or(ar::rescue_dir(handle.held->named(), unix_seconds));
  auto conn = pool.acquire();
  const auto mark = conn ? audit_mark(conn->conn()) : std::nullopt;
  auto outcome =
      conn ? ar::rescue_removed(handle, conn->conn(), cell.startup_encryption, dir,
                                earlier ? ar::RescueInto::EarlierRescue : ar::RescueInto::NewFolder)
           : vek::Result<ar::Rescued, data::DataError>(vek::Err(data::DataError::db(conn.error().message)));
  const std::string named = handle.held->named().string();
  if (!outcome) {
    vek::log::error(kLogTarget, "the data of the removed database could not be saved",
                    {{"path", named}, {"into", dir.string()}, {"error", outcome.error().fmt()}});
    if (earlier)
      cell.refresh_failed = outcome.error().fmt();
    else
      cell.outcome = std::move(outcome);
    return;
  }
  cell.refresh_failed.clear();
  cell.secrets_failed.clear();
  cell.audit_mark = mark.value_or(-1);
  if (auto store = data::secrets_store::get();
      store && (*store)->path() == handle.held->root() / kSecretsFile) {
    if (auto copied = (*store)->copy_to(dir / kSecretsFile); !copied)
      cell.secrets_failed = copied.error().fmt();
  }
  vek::log::warn(kLogTarget, "the data of the removed database was saved in a new folder",
                 {{"path", named}, {"saved", dir.string()}, {"sealed", outcome->sealed ? "yes" : "no"}});
  cell.outcome = std::move(outcome);
}

void rescue_at_quit(RescueCell& cell, data::at_rest::AtRestHandle& handle, data::sql::Pool& pool,
                    bool startup_encryption) {
  std::lock_guard lock(cell.mu);
  cell.closing = true;
  cell.startup_encryption = startup_encryption;
  rescue_locked(cell, handle, pool);
}
}  // namespace

OpenedDatabase opened_database(const std::filesystem::path& db,
                               const std::optional<data::held_folder::FolderIdentity>& opened) {
  const auto now = data::held_folder::identity_at(db);
  if (!now) return data::at_rest::path_exists(db) ? OpenedDatabase::AtItsPath : OpenedDatabase::Removed;
  return opened && *now != *opened ? OpenedDatabase::Replaced : OpenedDatabase::AtItsPath;
}

bool refresh_rescue(RescueCell& cell) {
  std::lock_guard lock(cell.mu);
  if (cell.closing || !cell.outcome || !*cell.outcome) return false;
  auto handle = cell.handle.lock();
  auto pool = cell.pool.lock();
  if (!handle || !pool || !handle->held) return false;
  {
    auto conn = pool->acquire();
    if (!conn || audit_mark(conn->conn()).value_or(-1) == cell.audit_mark) return false;
  }
  rescue_locked(cell, *handle, *pool);
  return cell.refresh_failed.empty();
}

bool rescue_while_running(RescueCell& cell) {
  std::lock_guard lock(cell.mu);
  if (cell.closing) return cell.outcome && *cell.outcome;
  auto handle = cell.handle.lock();
  auto pool = cell.pool.lock();
  if (!handle || !pool || !handle->held) return false;
  rescue_locked(cell, *handle, *pool);
  return cell.outcome && *cell.outcome;
}

std::function<void()> at_rest_exit_job(std::shared_ptr<data::at_rest::AtRestHandle> handle,
                                       std::shared_ptr<data::sql::Pool> pool, bool startup_encryption,
                                       std::shared_ptr<services::PendingWrites> writes,
                                       std::shared_ptr<RescueCell> rescued) {
  return [handle = std::move(handle), pool = std::move(pool), startup_encryption, writes = std::move(writes),
          rescued = std::move(rescued)]() mutable {
    auto wait_writes = [writes] {
      // A write cut off here would fail halfway, after the window showed it done.
      if (writes && !writes->wait_idle(services::kPendingWritesLimit))
        vek::log::warn(kLogTarget, "writes still running after " +
                                       std::to_string(services::kPendingWritesLimit.count()) +
                                       " s; closing the database without them");
    };
    // The folder went, or only the database, or another file took its place: in each the open
    // database is the last copy.
    OpenedDatabase db = OpenedDatabase::AtItsPath;
    if (rescued && handle->held && handle->held->where_now()) {
      std::lock_guard lock(rescued->mu);
      db = opened_database(handle->db_path, rescued->db_file);
      rescued->db_replaced = rescued->db_replaced || db == OpenedDatabase::Replaced;
    }
    if (pool && rescued && handle->held && (!handle->held->where_now() || db != OpenedDatabase::AtItsPath)) {
      wait_writes();
      rescue_at_quit(*rescued, *handle, *pool, startup_encryption);
    } else if (rescued) {
      std::lock_guard lock(rescued->mu);
      rescued->closing = true;
    }
    auto close_pool = [pool, wait_writes, db, db_path = handle->db_path](std::chrono::milliseconds timeout) {
      if (!pool) return true;
      wait_writes();
      pool->close();
      auto deadline = std::chrono::steady_clock::now() + timeout;
      bool closed = true;
      while (closed && pool->open_connections() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) closed = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // SQLite keeps the log of a file no longer at its path when the last connection closes
      // (and a connection still open goes on with the one it has open): the next to open the
      // path, the other file or the next start's restore, would read the run's pages into it.
      // What the log held is in the copy saved above.
      if (db != OpenedDatabase::AtItsPath) data::at_rest::remove_sidecars(db_path);
      return closed;
    };
    if (db == OpenedDatabase::Replaced) {
      // The file at the path is another program's: the exit neither checkpoints nor seals it,
      // and the encrypted copy stays as the run found it.
      vek::log::warn(kLogTarget,
                     "the database at the data folder's path is not the one Vek opened; the "
                     "exit leaves the folder's files as they are",
                     {{"path", data::held_folder::shown(handle->db_path)}});
      data::at_rest::AtRestHandle done = std::move(*handle);  // its locks go at the end
      if (!close_pool(std::chrono::seconds(5))) vek::log::warn(kLogTarget, "pool close timed out at exit");
      return;
    }
    // The outcome and any failure are logged by the exit step itself.
    (void)data::at_rest::finish_on_exit(std::move(*handle), close_pool, startup_encryption);
  };
}

std::function<void()> seal_ahead_starter(const StartupContext& ctx, const Platform& p) {
  namespace ar = data::at_rest;
  if (!ctx.at_rest || ar::env_encryption_override(p.env) == ar::EncryptionOverride::ForceOff) return {};
  const ar::AtRestKey* key = ctx.at_rest->key ? &*ctx.at_rest->key : ctx.secrets_key.get();
  if (!key || !key->is_passphrase()) return {};
  return [ahead = ctx.at_rest->seal_ahead, key = std::make_shared<const ar::AtRestKey>(key->clone())] {
    ahead->start(*key, hold_seal_ahead);
  };
}

std::optional<std::filesystem::path> folder_notes_dir(const data::Env& env) {
  auto state = data::paths::platform_state_dir(env);
  if (!state) return std::nullopt;
  return *state / "folders";
}

namespace {
// The quit's word on a database something removed while Vek ran, which was copied out of the
// open database into a folder of its own (or could not be).
void say_rescued(const data::held_folder::HeldFolder& held, RescueCell& cell, Alerts* alerts) {
  std::lock_guard lock(cell.mu);
  const std::string named = held.named().string();
  const auto now = held.where_now();
  const std::string folder = now ? (held.at_its_path() ? named : now->string()) : named;
  std::string body =
      !now ? "Something removed Vek's data folder, " + named + ", while Vek ran."
      : cell.db_replaced
          ? "Something put another vek.db in Vek's data folder, " + folder +
                ", while Vek ran. Vek left that file to the folder and wrote nothing of yours into it."
          : "Something removed Vek's database from its data folder, " + folder + ", while Vek ran.";
  if (!*cell.outcome)
    body += " Vek could not save your data elsewhere as it quit (" + cell.outcome->error().fmt() + ").";
  else
    body += rescued_words(held, cell, false);
  vek::log::warn(
      kLogTarget, "the database was removed while Vek ran",
      {{"path", named}, {"saved", *cell.outcome ? (*cell.outcome)->dir.string() : std::string("(no)")}});
  if (alerts) alerts->notice("Your data was saved in a new folder", body);
}
}  // namespace

void end_folder_hold(StartupContext& ctx, Alerts* alerts) {
  namespace ar = data::at_rest;
  if (!ctx.held_folder || std::exchange(ctx.folder_hold_ended, true)) return;
  const auto& held = *ctx.held_folder;
  const auto root = held.root();
  const bool sealed = ar::path_exists(root / "vek.db.age") && !ar::path_exists(root / "vek.db");
  bool rescued = false;
  if (ctx.rescued) {
    std::lock_guard lock(ctx.rescued->mu);
    rescued = ctx.rescued->outcome.has_value();
    if (rescued && *ctx.rescued->outcome && ctx.folder_keeper)
      ctx.folder_keeper->rescued((*ctx.rescued->outcome)->dir);
  }
  if (auto keeper = std::exchange(ctx.folder_keeper, nullptr)) keeper->finish(held, sealed);
  if (rescued) return say_rescued(held, *ctx.rescued, alerts);
  if (held.at_its_path()) return;
  const std::string named = held.named().string();
  const auto now = held.where_now();
  const std::string where = now ? now->string() : std::string();
  const auto failed = ar::peek_exit_failure(root);
  std::string kept;
  if (!now)
    kept = "It was removed while Vek ran, so what was in it could not be kept there.";
  else if (sealed)
    kept = "Vek kept working in it there, and encrypted your data there as it quit: vek.db.age in " + where +
           ".";
  else if (ar::path_exists(root / "vek.db") && failed)
    kept = "Vek kept working in it there and left your data there as vek.db, not encrypted (" + failed->what +
           "). Vek encrypts it when it next quits there.";
  else if (ar::path_exists(root / "vek.db"))
    kept = "Vek kept working in it there and left your data there as vek.db, as encryption at rest is off.";
  else
    kept = "Vek kept working in it there.";
  vek::log::warn(
      kLogTarget, "the data folder was moved while Vek ran; the data stays where it went",
      {{"path", named}, {"now", now ? where : std::string("(removed)")}, {"sealed", sealed ? "yes" : "no"}});
  if (!alerts) return;
  alerts->notice("Your data stays where its folder went",
                 "Vek's data folder was moved " +
                     (now ? "from " + named + " to " + where : "away from " + named) + " while Vek ran. " +
                     kept + " Nothing was written to a folder at " + named + "." +
                     (!now ? std::string()
                      // Started on where it went, Vek would look for that key at the old place.
                      : holds_missing_key_file(ctx, *now)
                          ? " To go on with your data, move " + where + " back to " + named +
                                ": its key file went with it, and Vek looks for that key at " + named + "."
                          : " To go on with your data, move " + where + " back to " + named +
                                ", or start Vek with VEK_DATA_DIR set to " + where + "."));
}

void end_start_early(StartupContext& ctx) {
  // What this run decrypted is still in the encrypted copy: no plaintext stays behind.
  if (ctx.at_rest) data::at_rest::discard_restored(*ctx.at_rest);
}

}  // namespace vek::app::startup
