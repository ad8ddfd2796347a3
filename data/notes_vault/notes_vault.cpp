/*
 * Keeps the vault's record of which file holds which note, and puts text on disk by writing a
 * temporary file and renaming it over the target. The record is shared state under one mutex: the
 * lookups and record_file take it themselves, while set_note_path and save_meta_if_due expect it
 * held. The free functions build and read temporary names, list note files and derive names from
 * paths.
 */
#include "data/notes_vault/notes_vault.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace vek::data::notes_vault {

// Erasing first keeps one note per path: with note A at "x.md", recording B there removes A's
// entry and then sets B's. The digests are not touched.
void set_note_path(VaultMeta& meta, std::string_view note_id, std::string_view relative) {
  std::erase_if(meta.paths,
                [&](const auto& entry) { return entry.second == relative && entry.first != note_id; });
  meta.paths[std::string(note_id)] = std::string(relative);
}

// Takes the mutex, which is not recursive, so a caller already holding meta_mutex() must not call
// this; the copy returned stays valid after the lock goes.
std::optional<std::string> NotesVault::digest_for(std::string_view relative) {
  std::lock_guard lock(meta_mu_);
  auto it = meta_.digests.find(std::string(relative));
  if (it == meta_.digests.end()) return std::nullopt;
  return it->second;
}

// Scans the whole map, as paths are keyed by note id; if two ids share a path, the first in id
// order is given.
std::optional<std::string> NotesVault::note_id_for_path(std::string_view relative) {
  std::lock_guard lock(meta_mu_);
  for (const auto& [id, path] : meta_.paths)
    if (path == relative) return id;
  return std::nullopt;
}

std::optional<std::string> NotesVault::note_path_of(std::string_view note_id) {
  std::lock_guard lock(meta_mu_);
  auto it = meta_.paths.find(std::string(note_id));
  if (it == meta_.paths.end()) return std::nullopt;
  return it->second;
}

void NotesVault::record_file(std::string_view note_id, std::string_view relative, std::string_view digest) {
  std::lock_guard lock(meta_mu_);
  set_note_path(meta_, note_id, relative);
  meta_.digests[std::string(relative)] = std::string(digest);
  save_meta_if_due();
}

// `dirty` is set before the test, so a change not saved now stays pending for a later save. The
// age is cut to whole seconds: 4.9 s counts as 4 and waits, 5.0 s counts as 5 and saves. With no
// save yet, one is due at once.
void NotesVault::save_meta_if_due() {
  meta_.dirty = true;
  const auto now = steady_now();
  // A clock reading before the last save counts as no time passed.
  const bool due = !meta_.last_save ||
                   (now > *meta_.last_save &&
                    std::chrono::duration_cast<std::chrono::seconds>(now - *meta_.last_save).count() > 4);
  if (due) save_meta();
}

vek::Result<std::filesystem::path, DataError> NotesVault::write_temporary(const std::filesystem::path& folder,
                                                                          std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Err(DataError::io(ec.message()));
  // Relaxed order is enough: the counter only has to give each call its own number.
  const uint64_t n = write_counter_.fetch_add(1, std::memory_order_relaxed);
  const fs::path tmp = folder / write_temporary_name(::getpid(), n);
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  if (!out) return Err(DataError::io("cannot create " + tmp.string() + ": " + std::strerror(errno)));
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Pushes buffered bytes out so that a full disk shows up here, before the caller renames a short
  // file over a good one.
  out.flush();
  if (!out) {
    out.close();
    fs::remove(tmp, ec);
    return Err(DataError::io("cannot write " + tmp.string()));
  }
  return tmp;
}

namespace {
constexpr std::string_view kWriteHead = ".vek-write-", kWriteTail = ".tmp";
}  // namespace

std::string write_temporary_name(int64_t pid, uint64_t counter) {
  return std::string(kWriteHead) + std::to_string(pid) + "-" + std::to_string(counter) +
         std::string(kWriteTail);
}

// The shape is checked first, so the lengths cut off are known to fit: ".vek-write-812-3.tmp"
// gives "812-3", a view into the caller's text.
std::optional<std::string_view> write_temporary_tag(std::string_view name) {
  if (!write_temporary_writer(name)) return std::nullopt;
  return name.substr(kWriteHead.size(), name.size() - kWriteHead.size() - kWriteTail.size());
}

std::optional<int64_t> write_temporary_writer(std::string_view name) {
  if (!name.starts_with(kWriteHead) || !name.ends_with(kWriteTail)) return std::nullopt;
  name.remove_prefix(kWriteHead.size());
  name.remove_suffix(kWriteTail.size());
  // Splits at the first dash: "812-3" gives 812 and 3, while "8-1-2" leaves "1-2" as the counter,
  // which the digit test refuses.
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view pid = name.substr(0, dash), counter = name.substr(dash + 1);
  const auto digits = [](std::string_view t) {
    return !t.empty() && t.size() <= 19 &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(pid) || !digits(counter)) return std::nullopt;
  return std::stoll(std::string(pid));
}

vek::Result<vek::Unit, DataError> NotesVault::write_atomic(std::string_view relative, std::string_view text) {
  namespace fs = std::filesystem;
  const fs::path target = root_ / fs::path(std::string(relative));
  // The rename would replace a file the person made read-only; its mode bits count for
  // root too.
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
    return Err(DataError::io(target.filename().string() + " is read-only"));
  VEK_TRY(const fs::path tmp, write_temporary(target.parent_path(), text));
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    // A second code, so that the removal does not overwrite the rename's error reported below.
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return Err(DataError::io(ec.message()));
  }
  return vek::Unit{};
}

void collect_markdown_files(const std::filesystem::path& folder, int depth,
                            std::vector<std::filesystem::path>& out,
                            std::vector<std::filesystem::path>* passed_over) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) continue;
    std::error_code type_ec;
    // Looks at a link itself, not its target, so a linked folder is not entered and a link to a
    // parent cannot cause a loop.
    const fs::file_status st = entry.symlink_status(type_ec);
    if (type_ec) continue;
    bool markdown = false;
    if (name.size() >= 3) {
      std::string ext = name.substr(name.size() - 3);
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      markdown = ext == ".md";
    }
    if (fs::is_regular_file(st)) {
      if (markdown) out.push_back(entry.path());
    } else if (fs::is_directory(st)) {
      if (depth == 0 && name == "attachments") continue;
      collect_markdown_files(entry.path(), depth + 1, out, passed_over);
    } else if (markdown && passed_over) {
      passed_over->push_back(entry.path());
    }
  }
}

std::string note_key(std::string_view relative_path) {
  if (relative_path.ends_with(".md") || relative_path.ends_with(".MD")) relative_path.remove_suffix(3);
  return std::string(relative_path);
}

// Drops the folders, then the ending: "work/Plan.md" becomes "Plan.md", then "Plan"; without a
// slash the whole path is the name.
std::string file_stem(std::string_view relative_path) {
  const size_t slash = relative_path.rfind('/');
  if (slash != std::string_view::npos) relative_path.remove_prefix(slash + 1);
  return note_key(relative_path);
}

}  // namespace vek::data::notes_vault
