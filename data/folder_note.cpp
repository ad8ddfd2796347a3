/*
 * Keeps a small JSON file per data folder path, guarded by a file lock that lasts as long as the
 * run. Keeper::take() wins the lock and writes the first note; later calls change fields under the
 * mutex and rewrite the whole file. finish() writes the last state and closes the descriptor,
 * which frees the lock and makes later calls do nothing. read() and remove() work without a Keeper
 * and probe the same lock to learn whether a run has the note.
 */
#include "data/folder_note.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>

#include "data/private_file.h"
#include "data/sha256.h"
#include "log/log.h"

namespace vek::data::folder_note {

namespace {
namespace folder_note_detail {

constexpr std::string_view kLogTarget = "vek_data::folder_note";
// A reader holds the note's lock for the moment of one read.
constexpr int kLockTries = 20;
// take() sleeps at most 20 times 50 ms, so it gives up after about one second.
constexpr std::chrono::milliseconds kLockPause{50};

// A signal can interrupt flock, which is no answer about the lock, so the call is repeated. On
// failure errno is left for the caller to tell a busy lock from a real error.
int flock_retrying(int fd, int op) {
  int rc;
  do rc = ::flock(fd, op);
  while (rc != 0 && errno == EINTR);
  return rc;
}

// The held flag is not written, since it is true only at the moment of asking; read() works it out
// from the lock. Empty optionals leave their key out.
std::string encode(const Note& note) {
  nlohmann::json j = {{"path", note.named.string()},
                      {"device", note.folder.device},
                      {"inode", note.folder.inode},
                      {"sealed", note.sealed},
                      {"agent_serving", note.agent_serving}};
  if (note.moved_to) j["moved_to"] = note.moved_to->string();
  if (note.rescued_to) j["rescued_to"] = note.rescued_to->string();
  const auto put = [&j](const char* key, const std::optional<held_folder::FolderIdentity>& id) {
    if (id) j[key] = {{"device", id->device}, {"inode", id->inode}};
  };
  put("rescued_folder", note.rescued_folder);
  put("rescued_copy", note.rescued_copy);
  // By default dump throws on bytes that are not UTF-8, which a path may contain; the replace
  // handler substitutes them instead.
  return j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Parses without exceptions. The path, device and inode are required; any other field that is
// missing or of the wrong type keeps its default, so a note lacking it still reads.
std::optional<Note> decode(const std::string& text) {
  const auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  const auto path = j.find("path");
  const auto device = j.find("device");
  const auto inode = j.find("inode");
  if (path == j.end() || !path->is_string() || device == j.end() || !device->is_number_unsigned() ||
      inode == j.end() || !inode->is_number_unsigned())
    return std::nullopt;
  Note note;
  note.named = path->get<std::string>();
  note.folder = {device->get<uint64_t>(), inode->get<uint64_t>()};
  if (const auto moved = j.find("moved_to"); moved != j.end() && moved->is_string())
    note.moved_to = std::filesystem::path(moved->get<std::string>());
  if (const auto rescued = j.find("rescued_to"); rescued != j.end() && rescued->is_string())
    note.rescued_to = std::filesystem::path(rescued->get<std::string>());
  // An identity counts only with both numbers present; half of one could match the wrong folder.
  const auto identity = [&j](const char* key) -> std::optional<held_folder::FolderIdentity> {
    const auto at = j.find(key);
    if (at == j.end() || !at->is_object()) return std::nullopt;
    const auto dev = at->find("device");
    const auto ino = at->find("inode");
    if (dev == at->end() || !dev->is_number_unsigned() || ino == at->end() || !ino->is_number_unsigned())
      return std::nullopt;
    return held_folder::FolderIdentity{dev->get<uint64_t>(), ino->get<uint64_t>()};
  };
  note.rescued_folder = identity("rescued_folder");
  note.rescued_copy = identity("rescued_copy");
  if (const auto sealed = j.find("sealed"); sealed != j.end() && sealed->is_boolean())
    note.sealed = sealed->get<bool>();
  if (const auto serving = j.find("agent_serving"); serving != j.end() && serving->is_boolean())
    note.agent_serving = serving->get<bool>();
  return note;
}

}  // namespace folder_note_detail
}  // namespace

std::filesystem::path note_file(const std::filesystem::path& notes_dir, const std::filesystem::path& named) {
  // The path is normalised first, so /a/b/ and /a/./b share one note; symbolic links are not
  // resolved. The first 32 hex digits are 128 bits of the digest.
  return notes_dir / (sha256_hex(held_folder::normal_path(named).string()).substr(0, 32) + ".json");
}

std::optional<Note> read(const std::filesystem::path& notes_dir, const std::filesystem::path& named) {
  using namespace folder_note_detail;  // NOLINT: function scope
  const auto file = note_file(notes_dir, named);
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.is_open()) return std::nullopt;
  // The keeper holds it exclusively for its run; a shared lock taken here is given back at once.
  const bool held = flock_retrying(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  // If the shared lock was won, fd still has it during this read, so a starting Keeper waits in
  // take() instead of truncating the file under the reader.
  auto text = private_file::read_all(file);
  if (!text) return std::nullopt;
  auto note = decode(*text);
  if (!note) return std::nullopt;
  // Another path whose digest is the same is no note of this one.
  if (held_folder::normal_path(note->named) != held_folder::normal_path(named)) return std::nullopt;
  note->held = held;
  return note;
}

void remove(const std::filesystem::path& notes_dir, const std::filesystem::path& named) {
  using namespace folder_note_detail;  // NOLINT: function scope
  const auto file = note_file(notes_dir, named);
  const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  // The exclusive lock is also refused while a reader has its shared one; the file then stays.
  if (!fd.is_open() || flock_retrying(fd.get(), LOCK_EX | LOCK_NB) != 0) return;
  ::unlink(file.c_str());
}

Result<std::shared_ptr<Keeper>, DataError> Keeper::take(const std::filesystem::path& notes_dir,
                                                        const held_folder::HeldFolder& folder) {
  using namespace folder_note_detail;  // NOLINT: function scope
  if (auto made = private_file::create_dirs(notes_dir); !made)
    return Err(DataError::io(made.error().message));
  std::shared_ptr<Keeper> keeper(new Keeper());
  keeper->file_ = note_file(notes_dir, folder.named());
  // There is no O_TRUNC here: until the lock is won the contents may belong to another run.
  keeper->fd_.reset(::open(keeper->file_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!keeper->fd_.is_open())
    return Err(DataError::io("cannot open " + keeper->file_.string() + ": " + private_file::os_error(errno)));
  for (int n = 0;; ++n) {
    if (flock_retrying(keeper->fd_.get(), LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK) return Err(DataError::io(private_file::os_error(errno)));
    if (n == kLockTries)
      return Err(DataError::in_use("another running Vek keeps the note of " + folder.named().string()));
    std::this_thread::sleep_for(kLockPause);
  }
  // The note starts from defaults, and the first write replaces what the last run left. A caller
  // that needs the old note must read it before take().
  keeper->note_.named = held_folder::normal_path(folder.named());
  keeper->note_.folder = folder.identity();
  std::lock_guard lock(keeper->mu_);
  keeper->write_locked();
  return keeper;
}

Keeper::Change Keeper::follow(const held_folder::HeldFolder& folder) {
  std::lock_guard lock(mu_);
  // A finished note is the run's last word: the watch that goes on while the quit waits
  // changes nothing.
  if (!fd_.is_open()) return Change::None;
  // Left empty, this means the folder is at its path, just as an empty moved_to does in the note.
  std::optional<std::filesystem::path> now;
  if (!folder.at_its_path()) {
    now = folder.where_now();
    // The first call that finds the folder gone returns Removed and later ones None. moved_to is
    // untouched, which keeps the last known place.
    if (!now) return std::exchange(removal_said_, true) ? Change::None : Change::Removed;
  }
  removal_said_ = false;
  // With moved_to empty and the folder now at /b, the result is Moved; a further move to /c is
  // Moved again, and a return to the path empties moved_to and gives Back.
  if (now == note_.moved_to) return Change::None;
  note_.moved_to = now;
  write_locked();
  return now ? Change::Moved : Change::Back;
}

void Keeper::rescued(const std::filesystem::path& dir) {
  std::lock_guard lock(mu_);
  const auto folder = held_folder::identity_at(dir);
  auto copy = held_folder::identity_at(dir / "vek.db.age");
  if (!copy) copy = held_folder::identity_at(dir / "vek.db");
  // Identities are compared along with the path, so a copy replaced within the same folder is
  // noted anew.
  if (!fd_.is_open() ||
      (note_.rescued_to == dir && note_.rescued_folder == folder && note_.rescued_copy == copy))
    return;
  note_.rescued_to = dir;
  note_.rescued_folder = folder;
  note_.rescued_copy = copy;
  write_locked();
}

void Keeper::agent_serving(bool serving) {
  std::lock_guard lock(mu_);
  // An unchanged value skips the rewrite and its fsync.
  if (!fd_.is_open() || note_.agent_serving == serving) return;
  note_.agent_serving = serving;
  write_locked();
}

void Keeper::finish(const held_folder::HeldFolder& folder, bool sealed) {
  std::lock_guard lock(mu_);
  if (!fd_.is_open()) return;
  // A folder at its path keeps a note naming no other place: a start that finds no folder
  // there knows one held the data. One whose database was removed keeps where its data went.
  if (folder.at_its_path() && !note_.rescued_to)
    note_.moved_to.reset();
  else if (auto now = folder.where_now())
    note_.moved_to = *now;
  note_.sealed = sealed;
  note_.agent_serving = false;
  write_locked();
  // Must follow the write, which needs the descriptor; closing it lets another run take the note.
  fd_.reset();
}

// The caller holds mu_ and fd_ is open. The file is rewritten in place because the lock belongs to
// this open file; one renamed over it would carry no lock. The seek matters because truncating
// leaves the offset where the last write ended. A failure is only logged, so the run goes on.
void Keeper::write_locked() {
  using namespace folder_note_detail;  // NOLINT: function scope
  const std::string text = encode(note_);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  if (::ftruncate(fd_.get(), 0) != 0 || ::lseek(fd_.get(), 0, SEEK_SET) != 0 ||
      !private_file::write_all(fd_.get(), {bytes, text.size()}) || ::fsync(fd_.get()) != 0)
    log::warn(kLogTarget, "could not write the note of the data folder: " + private_file::os_error(errno),
              {{"path", file_.string()}});
}

}  // namespace vek::data::folder_note
