/*
 * Keeps notes as Markdown files in a folder, with a record in .vek/vault.json of which file
 * belongs to which note and the digest of what was last written there. DiskVault::open loads that
 * record and first adopts writes a stopped run had announced. Saving a note announces the write,
 * puts the file in place, then updates the record under meta_mutex(); that order lets the next
 * start tell its own files from outside edits. The functions after the class look after leftover
 * temporary files and the .txt copies of unsaved text, using moves that refuse to replace an
 * existing file.
 */
#include "data/notes_vault/disk_vault.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "core/ascii.h"
#include "core/name_rule.h"
#include "core/note_file.h"
#include "core/unicode.h"
#include "data/held_folder.h"
#include "data/notes_vault/log_target.h"
#include "data/notes_vault/vault.h"
#include "log/log.h"

namespace vek::data::notes_vault {

namespace {

namespace fs = std::filesystem;

// Note names stay below the usual 255-byte limit with room for " (n).md".
constexpr size_t kMaxStemBytes = 240;

fs::path meta_file(const fs::path& root) { return root / ".vek" / "vault.json"; }
// vault.json follows the note files a few seconds behind; each file write is announced here
// first, so a run killed in between does not leave its own newest file looking like another
// program's edit at the next start.
fs::path writes_file(const fs::path& root) { return root / ".vek" / "writes"; }
std::vector<std::string> copies_named(const fs::path& root, const std::string& first);

// An empty file gives an empty string; nullopt means it could not be opened or read.
std::optional<std::string> read_whole_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

// One announced write: ["<note id>", "<vault-relative path>", "<digest>"].
std::string announcement(std::string_view id, std::string_view relative, std::string_view digest) {
  // JSON escapes line breaks inside strings, so each announcement takes exactly one line of the
  // file.
  return nlohmann::json::array({id, relative, digest}).dump();
}

// The writes announced since vault.json was last written whose files hold what was announced:
// they landed, and are Vek's own. A note's file moved by such a write leaves its old name,
// which holds the text Vek wrote there, as that write would have.
void adopt_announced_writes(const fs::path& root, VaultMeta& meta) {
  const auto text = read_whole_file(writes_file(root));
  if (!text) return;
  std::istringstream lines(*text);
  for (std::string line; std::getline(lines, line);) {
    // Parsed without exceptions: a line cut off when its writer was killed gives a discarded
    // value, which is not an array and is skipped.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_array() || j.size() != 3 || !j[0].is_string() || !j[1].is_string() || !j[2].is_string())
      continue;
    const std::string id = j[0], relative = j[1], digest = j[2];
    // The path comes from a file that other programs can edit, so it must pass the same rule as
    // the paths in vault.json before anything is read or removed.
    if (!is_note_path(relative)) continue;
    const auto bytes = read_whole_file(root / relative);
    // A different digest means the write did not land or the file was changed afterwards. The
    // record then stays as it was, and the file still counts as changed from outside.
    if (!bytes || sha256_hex(*bytes) != digest) continue;
    // The note was moved to a new name. Say the record has Plan.md and the announced Budget.md
    // holds its text: Plan.md is removed if it still has its recorded digest, and is left in place
    // if someone edited it.
    if (const auto old = meta.paths.find(id); old != meta.paths.end() && old->second != relative) {
      const std::string before = old->second;
      const auto old_digest = meta.digests.find(before);
      const auto old_bytes = read_whole_file(root / before);
      std::error_code ec;
      if (old_digest != meta.digests.end() && old_bytes && sha256_hex(*old_bytes) == old_digest->second)
        fs::remove(root / before, ec);
      meta.digests.erase(before);
    }
    set_note_path(meta, id, relative);
    meta.digests[relative] = digest;
  }
}

// The stem of a note's file name: derived from the title, cut to whole characters
// within the byte limit (a long title in a wide script would otherwise exceed it).
std::string disk_vault_stem(std::string_view title) {
  const std::string stem = core::note_file::file_name_for_title(title);
  if (stem.size() <= kMaxStemBytes) return stem;
  // Counts down from the full length in characters until the bytes fit, so no character is split.
  // 100 characters of three bytes make 300 bytes and are cut to 80 characters, 240 bytes.
  size_t n = core::unicode::count_scalars(stem);
  std::string_view cut = stem;
  while (cut.size() > kMaxStemBytes) cut = core::unicode::take_scalars(stem, --n);
  // The cut can fall just after a space, which would otherwise end the name.
  return std::string(core::unicode::trim(cut));
}

// Builds the file from the stored note alone. What only the file on disk knows, such as its extra
// lines, is added by write_note_file.
core::NoteFile note_file_of(const core::UserEvent& note, const TagNameLookup& tag_name, bool agent) {
  core::NoteFile file;
  file.id = note.id.str();
  file.title = note.title;
  file.date = note.event_date;
  file.end_date = note.end_date;
  for (const core::NoteLinkTarget& link : note.effective_links()) {
    if (auto s = link.as<core::NoteLinkTarget::Security>())
      file.tickers.push_back(core::unicode::to_upper(s->id.str()));
    else if (auto a = link.as<core::NoteLinkTarget::Account>())
      file.accounts.push_back(a->id.str());
    else if (auto t = link.as<core::NoteLinkTarget::Tag>()) {
      // A tag the look-up has no name for is left out of the file.
      if (auto name = tag_name(t->id)) file.tags.push_back(*name);
    } else
      file.portfolio = true;
  }
  // A blank colour is treated as none.
  if (note.color && !core::unicode::trim(*note.color).empty()) file.color = note.color;
  for (const core::NoteAttachment& a : note.attachments)
    file.attachments.push_back({a.id, a.kind, a.target, a.title, a.added_at});
  file.author_agent = agent;
  file.created = note.created_at;
  file.updated = note.updated_at;
  file.body = note.body.value_or("");
  return file;
}

// True only when the stored body is exactly the file's body cut to the limit. If the stored text
// was edited since, the two differ, and the stored text is what gets written.
bool body_was_cut(std::string_view file_body, const std::optional<std::string>& stored) {
  if (core::unicode::count_scalars(file_body) <= core::UserEvent::kMaxBodyChars) return false;
  return stored.value_or(std::string()) ==
         core::note_file::truncate_chars(file_body, core::UserEvent::kMaxBodyChars);
}

// "Ideas/Plan.md" gives "Ideas"; a file at the top of the vault gives an empty string.
std::string parent_folder(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(relative.substr(0, slash));
}

// Looks at the entry itself without following a link, so a link whose target is gone still counts
// as existing.
bool entry_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// vault.json is JSON, so a path that is not valid UTF-8 is kept there as its bytes
// percent-encoded behind a marker, and read back byte for byte.
constexpr std::string_view kBytesMarker = "vek-bytes:";

// A valid path that happens to begin with the marker is encoded too, or it would be decoded when
// read back. A path of the bytes a, 0xFF, .md becomes "vek-bytes:a%FF.md".
std::string meta_path_text(const std::string& path) {
  if (core::unicode::is_valid_utf8(path) && !path.starts_with(kBytesMarker)) return path;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out(kBytesMarker);
  for (const char ch : path) {
    const auto b = static_cast<unsigned char>(ch);
    // Visible ASCII stays readable. The percent sign is escaped itself, so each one in the result
    // begins an escape.
    if (b > 0x20 && b < 0x7f && b != '%') {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 0xf]);
    }
  }
  return out;
}

// Reverses meta_path_text. Text without the marker is returned unchanged, and a broken escape
// gives nullopt, which makes decode_meta drop the entry.
std::optional<std::string> meta_path_from_text(std::string_view text) {
  if (!text.starts_with(kBytesMarker)) return std::string(text);
  text.remove_prefix(kBytesMarker.size());
  // Accepts just the upper-case digits that meta_path_text writes; -1 marks any other character.
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Two digits must follow the percent sign: in "%F" the index i + 2 equals the size, so the
    // text is refused.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex(text[i + 1]);
    const int lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    // Skips the two digits; the loop's own step passes the percent sign.
    i += 2;
  }
  return out;
}

// The outcomes a caller can act on: after Taken it tries another name, and OtherVolume means a
// rename cannot reach the destination. Other failures come back as errors.
enum class Placed : uint8_t { Done, Taken, OtherVolume };

// Moves `from` to `to` only when no entry named `to` exists, decided by the kernel in one
// step: a file another program creates meanwhile is never replaced.
vek::Result<Placed, DataError> rename_no_replace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Placed::Done;
  // Saved at once, because a later call may overwrite errno.
  int err = errno;
  if (err == EINVAL || err == ENOSYS) {
    // A file system without the flag: a hard link fails on an existing name the same way.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      // The name was claimed by the link, so the file is in place under it; the old name is
      // dropped second, so the content has a name throughout.
      return Placed::Done;
    }
    // From here on the link's failure is the one to report, not the missing flag.
    err = errno;
  }
  if (err == EEXIST) return Placed::Taken;
  if (err == EXDEV) return Placed::OtherVolume;
  return Err(DataError::io("cannot move " + held_folder::shown(from) + " to " + held_folder::shown(to) +
                           ": " + std::strerror(err)));
}

}  // namespace

DiskVault::DiskVault(Private, fs::path root, std::shared_ptr<const Clock> clock)
    : NotesVault(std::move(root)), clock_(std::move(clock)) {}

// Creates the folder and its subfolders where needed and loads the record. An unreadable
// vault.json does not stop it: the vault starts with an empty record, to which announced writes
// can still be added.
vek::Result<std::shared_ptr<DiskVault>, DataError> DiskVault::open(const fs::path& folder,
                                                                   std::shared_ptr<const Clock> clock,
                                                                   RecordWrite write) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Err(DataError::io("cannot create " + held_folder::shown(folder) + ": " + ec.message()));
  // A folder reached through the held data folder stays so: resolved, it would name the
  // place the data folder had at this moment.
  const fs::path root = held_folder::resolved(folder);
  for (const char* sub : {"attachments", ".vek", ".trash"}) {
    fs::create_directories(root / sub, ec);
    if (ec)
      return Err(DataError::io("cannot create " + held_folder::shown(root / sub) + ": " + ec.message()));
  }

  VaultMeta meta;
  if (auto text = read_whole_file(meta_file(root))) {
    if (auto decoded = decode_meta(*text)) {
      meta = std::move(*decoded);
    } else {
      log::warn(kLogTarget, "unreadable vault.json; starting with an empty digest cache",
                {{"path", held_folder::shown(meta_file(root))}, {"error", decoded.error().message}});
    }
  }
  // Has to come before the first save, because saving the record removes the announcements read
  // here.
  adopt_announced_writes(root, meta);
  meta.version = VaultMeta::kVersion;
  if (meta.profile != VaultMeta::kProfile) {
    log::info(kLogTarget, "vault last written by a different Vek profile",
              {{"previous", meta.profile}, {"current", std::string(VaultMeta::kProfile)}});
    meta.profile = std::string(VaultMeta::kProfile);
  }

  auto vault = std::make_shared<DiskVault>(Private{}, root, std::move(clock));
  meta.dirty = true;
  // Set five seconds back rather than to now, so the time since the last save does not look as if
  // one had just been made.
  meta.last_save = vault->clock_->now() - std::chrono::seconds(5);
  vault->meta() = std::move(meta);
  // With another choice the record stays marked as changed and waits for a later save, and the
  // announcements stay on disk until then.
  if (write == RecordWrite::Now) vault->flush();
  return vault;
}

// Takes the lock that save_meta expects its caller to hold, and writes nothing when the record is
// unchanged.
void DiskVault::flush() {
  std::lock_guard lock(meta_mutex());
  if (meta().dirty) save_meta();
}

// Call with meta_mutex() held: it reads and changes both the record and announced_. A failure is
// logged and leaves the dirty flag set, so a later save tries again.
void DiskVault::save_meta() {
  std::error_code ec;
  // A vault folder removed (with its data folder, say) is not made again for this file: that
  // would leave a folder of one file where the person removed everything, and keep its
  // parent from going. The record stays due for a later save.
  if (!fs::is_directory(root(), ec)) {
    log::warn(kLogTarget, "the notes folder is gone; vault.json is not written",
              {{"path", held_folder::shown(root())}});
    return;
  }
  fs::create_directories(root() / ".vek", ec);
  if (ec) {
    log::warn(kLogTarget, "cannot create .vek", {{"error", ec.message()}});
    return;
  }
  const std::string text = encode_meta(meta());
  // Rewritten in place: other tools sync this folder and expect one file that changes.
  std::ofstream out(meta_file(root()), std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Pushes the buffered bytes out before the stream is tested, so that a full disk shows up here.
  out.flush();
  if (!out) {
    log::warn(kLogTarget, "vault.json write failed",
              {{"error", "cannot write " + held_folder::shown(meta_file(root()))}});
    return;
  }
  // Reached only once vault.json has been written. The announcements are trimmed after that, never
  // before: in the other order, a run killed in between would leave a finished write neither
  // recorded nor announced.
  meta().dirty = false;
  meta().last_save = clock_->now();
  // What the record now holds needs no announcement; writes still running keep theirs.
  std::string running;
  // announced_ holds the writes that have not been settled yet. Their results are not in the
  // record just saved, so their lines go into the new file.
  for (const std::string& line : announced_) running += line + "\n";
  if (running.empty())
    fs::remove(writes_file(root()), ec);
  else
    replace_announcements(running);
}

// Written beside the old file and renamed over it, so a run killed halfway leaves either the old
// list or the new one, not a part of one.
void DiskVault::replace_announcements(const std::string& text) {
  const fs::path file = writes_file(root());
  const fs::path tmp = file.string() + ".tmp";
  std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // Closing writes out what is still buffered, so the test of the stream below covers the whole
  // text.
  out.close();
  std::error_code ec;
  if (out) fs::rename(tmp, file, ec);
  if (!out || ec) log::warn(kLogTarget, "could not update the vault's announced writes");
}

// Takes the lock itself; write_note_file calls it before the note's file is touched. A failure is
// logged and does not stop the write.
void DiskVault::announce(const std::string& line) {
  std::lock_guard lock(meta_mutex());
  std::error_code ec;
  // Does not bring back a .vek folder that was removed.
  if (!fs::is_directory(root() / ".vek", ec)) return;
  // Remembered in memory as well, so a save that runs while the note is being written carries the
  // line over into the new file.
  announced_.push_back(line);
  std::ofstream out(writes_file(root()), std::ios::binary | std::ios::app);
  out << line << '\n';
  // Hands the line to the system now, so it survives if this process is killed during the write
  // that follows.
  out.flush();
  if (!out) log::warn(kLogTarget, "could not announce a note file's write");
}

void DiskVault::settle_announced(const std::string& line) {
  // Called with meta_mutex() held.
  if (const auto it = std::find(announced_.begin(), announced_.end(), line); it != announced_.end())
    announced_.erase(it);
}

// Both paths are resolved through their links first, and the last parts need not exist yet. With
// the root at /v, the path /v/a/../../x resolves to /x, whose relative form starts with "..", so
// it is outside. So is a path through a link that leads out of the vault, and the root itself does
// not count as inside.
bool DiskVault::contains(const fs::path& path) const {
  std::error_code ec;
  const fs::path real_root = fs::weakly_canonical(root(), ec);
  if (ec) return false;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path rel = real.lexically_relative(real_root);
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// Writes the note to the file recorded for it, to a new name when its title changed, or to a new
// file when it has none. The path returned is the one finally used, which may carry a number that
// the title does not.
vek::Result<fs::path, DataError> DiskVault::write_note_file(const core::UserEvent& note,
                                                            const TagNameLookup& tag_name, bool agent) {
  // A vault folder something removed (with its data folder, say) is not made again for one
  // note: the person hears it went, where a held folder's path read as no name being free.
  if (std::error_code gone; !fs::is_directory(root(), gone))
    return Err(DataError::io("the notes folder " + held_folder::shown(root()) + " is gone"));
  core::NoteFile file = note_file_of(note, tag_name, agent);
  std::optional<std::string> current = note_path_of(note.id.str());
  // A recorded path that now leads out of the vault, through a link for example, is ignored, and
  // the note gets a new file.
  if (current && !contains(root() / *current)) current.reset();

  std::optional<std::string> old_stem;
  if (current) {
    if (auto text = read_whole_file(root() / *current); text && core::unicode::is_valid_utf8(*text)) {
      const core::NoteFile old = core::note_file::parse(*text, file_stem(*current), note.event_date);
      if (old.id && *old.id != note.id.str()) {
        // The recorded file now holds another note (its text was replaced outside the
        // application): writing there would destroy that note, so this one gets a new file.
        current.reset();
      } else {
        // Lines kept from the old file would be lost if the file were rebuilt from the note alone.
        // The agent mark is kept the same way: once it is in the file, a later save by a person
        // does not clear it.
        file.extra_lines = old.extra_lines;
        file.author_agent = file.author_agent || old.author_agent;
        // Taken from the title in the old file, before it is overwritten, to see below whether the
        // file's name came from it.
        old_stem = disk_vault_stem(old.title);
        // The row holds a longer file's body cut to the stored limit: the file keeps its own.
        if (body_was_cut(old.body, note.body)) file.body = old.body;
      }
    }
  }

  const std::string new_stem = disk_vault_stem(note.title);
  std::optional<std::string> target;
  std::error_code ec;
  std::string folder;
  // If the recorded file is gone, the note is written again at the top of the vault under its
  // title's name.
  if (current && fs::exists(fs::status(root() / *current, ec))) {
    const std::string current_stem = file_stem(*current);
    // Only a name derived from the previous title follows the title: a suffixed or
    // hand-chosen name stays, unless something in it does not show.
    const bool derived = old_stem && *old_stem == current_stem;
    // True when the displayed form of the name differs from the name itself.
    const bool hidden = core::name_rule::shown(current_stem) != current_stem;
    // A note titled "Plan" and retitled "Budget" moves from Plan.md to Budget.md in the same
    // folder. A file named "Plan (2).md" keeps its name, because "Plan (2)" is not what the old
    // title gives.
    if (current_stem != new_stem && (derived || hidden)) {
      folder = parent_folder(*current);
      target = unique_note_path(root(), folder, new_stem, current);
    } else {
      target = current;
    }
  } else {
    target = unique_note_path(root(), "", new_stem, std::nullopt);
  }
  // Tested again for the chosen name, which may be a new one in a folder that has since become a
  // link.
  if (!target || !contains(root() / *target))
    return Err(DataError::io("no file name inside the vault for note " + note.id.str()));

  const std::string text = core::note_file::serialize(file);
  // The digest is of the exact text about to be written, so the next start can compare it with the
  // bytes it finds.
  const std::string line = announcement(note.id.str(), *target, sha256_hex(text));
  // Before the first byte of the note is written; announced afterwards, a run killed in between
  // would leave a file it could not recognise as its own.
  announce(line);
  std::optional<DataError> failed;
  // The note's own file is replaced in place. A new name goes through place_new_file, which does
  // not replace a file and may settle on another name, so target takes the name it returns.
  if (target == current) {
    if (auto w = write_atomic(*target, text); !w) failed = std::move(w).error();
  } else if (auto placed = place_new_file(folder, new_stem, *target, text); placed) {
    target = *placed;
  } else {
    failed = std::move(placed).error();
  }
  // Taken only now, so the lock is not held while the note's file is written.
  std::lock_guard lock(meta_mutex());
  // Done for a failed write too, or its line would be carried along as still running. It also
  // comes before the save below, so that save no longer keeps the line.
  settle_announced(line);
  if (failed) return Err(std::move(*failed));
  // The old file goes after the new one is in place, so a failure in between leaves two files
  // rather than none.
  if (current && *current != *target) {
    fs::remove(root() / *current, ec);  // a failure leaves a stray file, nothing worse
    meta().digests.erase(*current);
  }
  set_note_path(meta(), note.id.str(), *target);
  // The digest is stored under the final name, which need not be the announced one.
  meta().digests[*target] = sha256_hex(text);
  save_meta_if_due();
  return root() / *target;
}

// Writes the text once to a temporary file and then tries names until one is free. The free name
// was chosen a moment earlier, so another program may have taken it since; the rename decides.
vek::Result<std::string, DataError> DiskVault::place_new_file(const std::string& folder,
                                                              const std::string& stem, std::string candidate,
                                                              std::string_view text) {
  // Written in the destination's own folder, so the rename normally stays on one volume.
  VEK_TRY(const fs::path tmp, write_temporary((root() / candidate).parent_path(), text));
  // Names found taken so far, handed to unique_note_path so that it does not offer them again.
  std::vector<std::string> refused;
  for (;;) {
    const fs::path dest = root() / candidate;
    // Each candidate is tested, as the folder may have changed since the name was chosen.
    auto placed = contains(dest)
                      ? rename_no_replace(tmp, dest)
                      : vek::Result<Placed, DataError>(Err(DataError::io("note path leaves the vault")));
    if (placed && *placed == Placed::Done) return candidate;
    // Neither placed nor merely taken: the temporary file is removed before the error goes back,
    // so that no leftover stays in the vault.
    if (!placed || *placed != Placed::Taken) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      if (!placed) return Err(std::move(placed).error());
      return Err(DataError::io("cannot move " + held_folder::shown(tmp) + " into place"));
    }
    // Taken since the look: the next " (n)" name.
    refused.push_back(candidate);
    auto next = unique_note_path(root(), folder, stem, std::nullopt, refused);
    if (!next) {
      std::error_code ignored;
      fs::remove(tmp, ignored);
      return Err(DataError::io("no file name inside the vault for " + candidate));
    }
    candidate = std::move(*next);
  }
}

vek::Result<vek::Unit, DataError> DiskVault::write_note(const core::UserEvent& note,
                                                        const TagNameLookup& tag_name, bool agent_authored) {
  VEK_TRY(write_note_file(note, tag_name, agent_authored));
  return vek::Unit{};
}

// Drops the note from the record under the lock, then moves the file outside it. A note without a
// recorded path, or whose file is already gone, counts as success.
vek::Result<vek::Unit, DataError> DiskVault::move_to_trash(const core::UserEventId& id) {
  std::optional<std::string> relative;
  {
    std::lock_guard lock(meta_mutex());
    if (auto it = meta().paths.find(id.str()); it != meta().paths.end()) {
      relative = it->second;
      meta().paths.erase(it);
      // relative was copied before its entry was erased, since it is still needed here and for the
      // move.
      meta().digests.erase(*relative);
    }
    save_meta_if_due();
  }
  if (!relative) return vek::Unit{};
  const fs::path source = root() / *relative;
  if (!entry_exists(source)) return vek::Unit{};
  if (!contains(source)) {
    log::warn(kLogTarget, "recorded note path leads outside the vault; file left alone",
              {{"path", *relative}});
    return vek::Unit{};
  }

  const fs::path trash = root() / ".trash";
  std::error_code ec;
  fs::create_directories(trash, ec);
  if (ec) return Err(DataError::io("cannot create " + held_folder::shown(trash) + ": " + ec.message()));
  const std::string stem = file_stem(*relative);
  // Tries "Plan.md", then "Plan (2).md", "Plan (3).md" and so on, so earlier trash of the same
  // name is kept.
  for (uint64_t n = 1;; ++n) {
    const fs::path dest = trash / (n == 1 ? stem + ".md" : stem + " (" + std::to_string(n) + ").md");
    VEK_TRY(const Placed placed, rename_no_replace(source, dest));
    if (placed == Placed::Done) return vek::Unit{};
    if (placed == Placed::Taken) continue;
    // Another volume: copy (never over an existing file), then remove the original.
    fs::copy_file(source, dest, fs::copy_options::none, ec);
    // Another program took the name between the rename and the copy; the next number is tried.
    if (ec == std::errc::file_exists) continue;
    if (ec)
      return Err(DataError::io("cannot copy " + held_folder::shown(source) + " to .trash: " + ec.message()));
    // Only after the copy has succeeded, so the text exists in at least one place at every moment.
    fs::remove(source, ec);
    if (ec) return Err(DataError::io("cannot remove " + held_folder::shown(source) + ": " + ec.message()));
    return vek::Unit{};
  }
}

vek::Result<vek::Unit, DataError> DiskVault::trash_note(const core::UserEventId& id) {
  // The texts kept beside the note go with it: deleting the note is the person's answer to
  // them too, and the trash still holds them.
  std::vector<std::string> copies;
  // Looked up before move_to_trash, which erases the recorded path that the copies are named
  // after.
  if (const auto relative = note_path_of(id.str()))
    copies = copies_named(root(), note_key(*relative) + std::string(kUnsavedCopySuffix));
  auto moved = move_to_trash(id);
  for (const std::string& copy : copies)
    if (auto t = trash_unsaved_copy(*this, copy); !t)
      log::warn(kLogTarget, "a copy kept beside a deleted note could not be moved to the trash",
                {{"path", copy}, {"error", t.error().fmt()}});
  // The result is that of the note itself; a copy that could not be moved is only logged.
  return moved;
}

std::optional<std::vector<std::string>> DiskVault::note_file_tags(std::string_view text, std::string_view key,
                                                                  core::Date today) const {
  return core::note_file::parse(text, file_stem(key), today).tags;
}

// Reads the text into a NoteFile, replaces its tags and writes it out again. Nothing is stored;
// the caller gets the new text.
std::string DiskVault::with_note_file_tags(std::string_view text, std::string_view key, core::Date today,
                                           const std::vector<std::string>& tags) const {
  core::NoteFile file = core::note_file::parse(text, file_stem(key), today);
  file.tags = tags;
  return core::note_file::serialize(file);
}

// Whether the note's file holds more text than the stored body. The cheap test comes first: a body
// shorter than the limit cannot have been cut, so the file is not opened for it.
bool file_body_longer_than_stored(NotesVault& vault, const core::UserEvent& note) {
  if (!note.body || core::unicode::count_scalars(*note.body) < core::UserEvent::kMaxBodyChars) return false;
  const auto relative = vault.note_path_of(note.id.str());
  if (!relative) return false;
  // Enough of the file for its front matter and one character past the stored body: a
  // 200 MB note is not read whole for this.
  constexpr size_t kFrontMatterRoom = 256 * 1024;
  std::ifstream in(vault.root() / *relative, std::ios::binary);
  if (!in) return false;
  std::string head(note.body->size() + kFrontMatterRoom, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Shrinks the buffer to what was read, so a short file does not end in NUL bytes.
  head.resize(static_cast<size_t>(in.gcount()));
  // The read may stop in the middle of a character, so the piece is made valid UTF-8 before it is
  // parsed.
  const core::NoteFile file =
      core::note_file::parse(core::unicode::to_valid_utf8(head), file_stem(*relative), note.event_date);
  // The id has to match, because the file may have been replaced by one that holds another note.
  return file.id == note.id.str() && body_was_cut(file.body, note.body);
}

// Reads the whole file, but only after the cheaper test has found the body cut. A file that
// vanished between the two reads gives nullopt.
std::optional<size_t> file_body_chars_when_cut(NotesVault& vault, const core::UserEvent& note) {
  if (!file_body_longer_than_stored(vault, note)) return std::nullopt;
  const auto relative = vault.note_path_of(note.id.str());
  if (!relative) return std::nullopt;
  const auto text = read_whole_file(vault.root() / *relative);
  if (!text) return std::nullopt;
  const core::NoteFile file =
      core::note_file::parse(core::unicode::to_valid_utf8(*text), file_stem(*relative), note.event_date);
  return core::unicode::count_scalars(file.body);
}

// The digest the record holds for the note's file; the file itself is not read.
std::optional<std::string> recorded_file_digest(NotesVault& vault, const core::UserEventId& id) {
  const auto relative = vault.note_path_of(id.str());
  if (!relative) return std::nullopt;
  return vault.digest_for(*relative);
}

// Compares the file's present bytes with a digest the caller took earlier. With no recorded path,
// or a file that cannot be read, the answer is false, so false does not prove that the file is
// still there.
bool file_changed_since(NotesVault& vault, const core::UserEventId& id, std::string_view digest) {
  const auto relative = vault.note_path_of(id.str());
  if (!relative) return false;
  const auto text = read_whole_file(vault.root() / *relative);
  return text && sha256_hex(*text) != digest;
}

namespace {

bool writer_running(int64_t pid) {
  // An id of zero or below must not reach kill, where it stands for a group of processes: 0 and -5
  // return false, this process's own id returns true.
  if (pid <= 0 || pid == ::getpid()) return pid > 0;  // this process's own may be in flight
  // Signal 0 delivers nothing and just tests whether the process exists. EPERM means that it does,
  // under another user.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether the stored note holds what the leftover would have written: the file of this save,
// or of an earlier one than the stored.
bool note_holds(const core::NoteFile& file, const std::map<std::string, core::UserEvent>& notes) {
  // Without an id the text cannot be matched to a note, so it counts as not held and will be kept.
  if (!file.id) return false;
  const auto it = notes.find(*file.id);
  if (it == notes.end()) return false;
  const core::UserEvent& note = it->second;
  if (file.title == note.title && file.body == note.body.value_or("")) return true;
  // The stored note is as new as the leftover or newer, so the leftover belongs to a save that has
  // been overtaken, even if the texts differ.
  return file.updated && note.updated_at >= *file.updated;
}

// Gathers the temporary files of note writes below a folder. Links are not followed, folders
// starting with a dot, such as .vek and .trash, are passed over, and the depth is limited. What
// cannot be read is skipped.
void collect_leftovers(const fs::path& folder, int depth, std::vector<fs::path>& out) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    std::error_code type_ec;
    const fs::file_status st = entry.symlink_status(type_ec);
    if (type_ec) continue;
    if (fs::is_regular_file(st) && write_temporary_writer(name)) {
      out.push_back(entry.path());
    } else if (fs::is_directory(st) && !name.starts_with(".") && depth < 32) {
      collect_leftovers(entry.path(), depth + 1, out);
    }
  }
}

}  // namespace

// Clears up after writes that were stopped midway: text a note already holds is deleted, and other
// text gets a visible .txt name. Returns the vault-relative paths of the files kept this way.
std::vector<std::string> settle_write_leftovers(NotesVault& vault,
                                                const std::map<std::string, core::UserEvent>& notes) {
  std::vector<fs::path> found;
  collect_leftovers(vault.root(), 0, found);
  std::vector<std::string> kept;
  for (const fs::path& path : found) {
    const std::string name = path.filename().string();
    // The value is present because collect_leftovers lists only names that have a writer. While
    // that process runs, the file may still be in use.
    if (writer_running(*write_temporary_writer(name))) continue;
    const auto text = read_whole_file(path);
    // An unreadable file is left where it is, since nothing shows that its text is held elsewhere.
    if (!text) continue;
    const auto relative_folder = fs::relative(path.parent_path(), vault.root());
    const core::NoteFile file = core::note_file::parse(core::unicode::to_valid_utf8(*text), "", core::Date{});
    std::error_code ec;
    // An empty file holds no text to lose, so it needs no matching note.
    if (text->empty() || note_holds(file, notes)) {
      fs::remove(path, ec);
      log::info(kLogTarget, "removed what a stopped note write left; the note holds it",
                {{"path", held_folder::shown(path)}});
      continue;
    }
    // Named as the note's unsaved text is, in the folder the write was in.
    std::string stem = "Unsaved text recovered " + std::string(*write_temporary_tag(name));
    if (file.id)
      if (const auto it = notes.find(*file.id); it != notes.end())
        stem = file_stem(unsaved_copy_path(vault, it->second));
    // The ending is put back after the number, which gives "name 2.txt" rather than "name.txt 2".
    if (stem.ends_with(".txt")) stem.resize(stem.size() - 4);
    for (int n = 1; n < 1000; ++n) {
      const std::string candidate = stem + (n == 1 ? "" : " " + std::to_string(n)) + ".txt";
      // The rename refuses an existing name, so an earlier copy is not replaced; the next number
      // is tried instead.
      auto placed = rename_no_replace(path, path.parent_path() / candidate);
      if (placed && *placed == Placed::Taken) continue;
      if (placed && *placed == Placed::Done) {
        const std::string relative = (relative_folder / candidate).lexically_normal().generic_string();
        log::warn(kLogTarget, "kept the text a stopped write left, which no note holds",
                  {{"path", held_folder::shown(path.parent_path() / candidate)}});
        kept.push_back(relative);
      } else {
        log::warn(kLogTarget, "could not keep the text a stopped write left under a visible name; it stays",
                  {{"path", held_folder::shown(path)}, {"error", placed ? "" : placed.error().fmt()}});
      }
      // Reached after a success and after a failure other than a taken name, where trying further
      // numbers would not help.
      break;
    }
  }
  return kept;
}

// Named after the note's own file, in the same folder. A note without a recorded file gets a name
// from its title at the top of the vault.
std::string unsaved_copy_path(NotesVault& vault, const core::UserEvent& note) {
  if (auto relative = vault.note_path_of(note.id.str()))
    return note_key(*relative) + std::string(kUnsavedCopySuffix);
  return disk_vault_stem(note.title) + std::string(kUnsavedCopySuffix);
}

// Writes the text to a temporary file first and then renames it to the first free name, so a copy
// appears under its visible name complete or not at all. Returns the vault-relative path.
vek::Result<std::string, DataError> keep_new_unsaved_copy(NotesVault& vault, const core::UserEvent& note,
                                                          std::string_view text) {
  const fs::path first(unsaved_copy_path(vault, note));
  const fs::path folder = first.parent_path();
  std::string stem = first.filename().string();
  if (stem.ends_with(".txt")) stem.resize(stem.size() - 4);
  VEK_TRY(const fs::path temporary, vault.write_temporary(vault.root() / folder, text));
  for (int n = 1; n < 1000; ++n) {
    const std::string relative =
        (folder / (stem + (n == 1 ? "" : " " + std::to_string(n)) + ".txt")).generic_string();
    const fs::path target = vault.root() / relative;
    // The same text kept once already (a retry, another door with what this one holds) is that copy.
    if (const auto held = read_whole_file(target); held && *held == text) {
      std::error_code ec;
      // An identical copy is already there, so the temporary file is not needed and the existing
      // path is returned.
      fs::remove(temporary, ec);
      return relative;
    }
    auto placed = rename_no_replace(temporary, target);
    if (placed && *placed == Placed::Taken) continue;
    if (placed && *placed == Placed::Done) return relative;
    std::error_code ec;
    // The move failed for a reason other than a taken name, so the temporary file is removed
    // before the error is returned.
    fs::remove(temporary, ec);
    if (!placed) return Err(std::move(placed).error());
    return Err(DataError::io("cannot keep the unsaved text beside " + held_folder::shown(target)));
  }
  std::error_code ec;
  fs::remove(temporary, ec);
  return Err(
      DataError::io("no free name for the unsaved text beside " + held_folder::shown(vault.root() / first)));
}

namespace {
// The copies kept under `first` (vault-relative, "<name> (unsaved in Vek).txt") and its
// numbered names. A numbered one outlives a discarded lower one, so a few gaps are looked past.
std::vector<std::string> copies_named(const fs::path& root, const std::string& first) {
  const fs::path base(first);
  std::string stem = base.filename().string();
  if (stem.ends_with(".txt")) stem.resize(stem.size() - 4);
  // Nine missing names in a row end the search. With copies 1 and 10, the names 2 to 9 are eight
  // misses and 10 is still found; copy 11 would not be.
  constexpr int kGapsLookedPast = 8;
  std::vector<std::string> out;
  int misses = 0;
  for (int n = 1; n < 1000 && misses <= kGapsLookedPast; ++n) {
    const std::string relative =
        (base.parent_path() / (stem + (n == 1 ? "" : " " + std::to_string(n)) + ".txt")).generic_string();
    std::error_code ec;
    if (fs::is_regular_file(fs::symlink_status(root / relative, ec))) {
      out.push_back(relative);
      // Each copy found restarts the count, so separate gaps do not add up.
      misses = 0;
    } else {
      ++misses;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> unsaved_copies_of(NotesVault& vault, const core::UserEvent& note) {
  return copies_named(vault.root(), unsaved_copy_path(vault, note));
}

// Moves one copy into .trash, numbering the name when it is taken there. The path is relative to
// the vault, and an empty or absolute one is refused, as is one that starts with "..".
vek::Result<vek::Unit, DataError> trash_unsaved_copy(NotesVault& vault, const std::string& relative) {
  const fs::path source = vault.root() / relative;
  if (relative.empty() || relative.starts_with("..") || !fs::path(relative).is_relative())
    return Err(DataError::io("not a copy inside the notes folder: " + relative));
  const fs::path trash = vault.root() / ".trash";
  std::error_code ec;
  fs::create_directories(trash, ec);
  if (ec) return Err(DataError::io("cannot create " + held_folder::shown(trash) + ": " + ec.message()));
  std::string stem = source.filename().string();
  if (stem.ends_with(".txt")) stem.resize(stem.size() - 4);
  for (uint64_t n = 1; n < 10000; ++n) {
    const fs::path dest = trash / (n == 1 ? stem + ".txt" : stem + " (" + std::to_string(n) + ").txt");
    VEK_TRY(const Placed placed, rename_no_replace(source, dest));
    if (placed == Placed::Done) return vek::Unit{};
    if (placed == Placed::Taken) continue;
    // Unlike move_to_trash, this does not copy across volumes; the copy stays where it was and the
    // caller gets an error.
    return Err(
        DataError::io("cannot move " + held_folder::shown(source) + " into " + held_folder::shown(trash)));
  }
  return Err(DataError::io("no free name in " + held_folder::shown(trash)));
}

// Moves copies to the trash once the note holds their text, and returns the paths of those moved.
// Copies with text of their own stay.
std::vector<std::string> settle_unsaved_copies(NotesVault& vault, const core::UserEvent& note) {
  std::vector<std::string> settled;
  const std::string body = note.body.value_or(std::string());
  for (const std::string& relative : unsaved_copies_of(vault, note)) {
    const auto text = read_whole_file(vault.root() / relative);
    if (!text) continue;
    const std::string_view kept = core::ascii::trim(*text);
    // Space at the ends is ignored, and the rest must occur in the body as one unbroken piece. A
    // copy with one word changed therefore stays, while a blank copy has nothing to keep and goes.
    if (!kept.empty() && body.find(kept) == std::string::npos) continue;
    if (auto moved = trash_unsaved_copy(vault, relative); !moved) {
      log::warn(kLogTarget, "a kept copy the note now holds could not be moved to the trash",
                {{"path", relative}, {"error", moved.error().fmt()}});
      continue;
    }
    settled.push_back(relative);
  }
  return settled;
}

// Decides by the text alone, without looking at the disk. "Ideas/Plan.MD" passes; "/Plan.md",
// "Ideas//Plan.md", "../Plan.md" and ".trash/Plan.md" do not.
bool is_note_path(std::string_view relative) {
  if (relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos)
    return false;
  if (!core::unicode::ascii_lower(relative).ends_with(".md")) return false;
  size_t start = 0;
  while (true) {
    const size_t slash = relative.find('/', start);
    const std::string_view part =
        relative.substr(start, slash == std::string_view::npos ? slash : slash - start);
    // The leading dot rules out "." and ".." as well as hidden folders, so the vault's own .vek
    // and .trash are not reached through a note path.
    if (part.empty() || part.front() == '.') return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

// Writes the record as indented JSON with its fields in a fixed order; decode_meta reads it back.
std::string encode_meta(const VaultMeta& meta) {
  nlohmann::ordered_json j;
  j["version"] = meta.version;
  j["profile"] = meta.profile;
  j["last_reconcile"] = meta.last_reconcile
                            ? nlohmann::ordered_json(core::format_rfc3339_z(*meta.last_reconcile))
                            : nlohmann::ordered_json(nullptr);
  // Appended in the maps' order without a search: an ordered object looks a key up from
  // its start, and a vault of thousands of notes made that a square of them.
  const auto object_of = [](const std::map<std::string, std::string>& from, auto key_text, auto value_text) {
    nlohmann::ordered_json::object_t object;
    // The ordered object is built on a vector of pairs, and this reaches that vector directly.
    // Appending without a look-up is sound because the keys come from a map, where each occurs
    // once.
    auto& pairs = static_cast<std::vector<std::pair<const std::string, nlohmann::ordered_json>>&>(object);
    pairs.reserve(from.size());
    for (const auto& [key, value] : from) pairs.emplace_back(key_text(key), value_text(value));
    return nlohmann::ordered_json(std::move(object));
  };
  const auto same = [](const std::string& text) { return text; };
  // In paths the file path is the value and in digests it is the key, so the encoding is applied
  // to opposite sides.
  j["paths"] = object_of(meta.paths, same, meta_path_text);
  j["digests"] = object_of(meta.digests, meta_path_text, same);
  // Text that is not valid UTF-8 is written with replacement characters instead of making dump
  // throw.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// A wrong type anywhere fails the whole record, and DiskVault::open then starts with an empty one.
// Only version is required; the other fields may be absent.
vek::Result<VaultMeta, VaultMetaError> decode_meta(std::string_view text) {
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return Err(VaultMetaError{"not JSON"});
  if (!j.is_object()) return Err(VaultMetaError{"not a JSON object"});
  VaultMeta meta;
  const auto version = j.find("version");
  if (version == j.end()) return Err(VaultMetaError{"missing field `version`"});
  // Tested before the conversion, so a larger number is an error instead of being cut to 32 bits.
  if (!version->is_number_unsigned() || version->get<uint64_t>() > UINT32_MAX)
    return Err(VaultMetaError{"`version` is not an unsigned 32-bit integer"});
  meta.version = static_cast<uint32_t>(version->get<uint64_t>());
  // Cleared so that a record without the field reads as an empty profile and not as the default
  // one.
  meta.profile.clear();
  if (auto p = j.find("profile"); p != j.end()) {
    if (!p->is_string()) return Err(VaultMetaError{"`profile` is not text"});
    meta.profile = p->get<std::string>();
  }
  if (auto r = j.find("last_reconcile"); r != j.end() && !r->is_null()) {
    if (!r->is_string()) return Err(VaultMetaError{"`last_reconcile` is not text"});
    auto t = core::parse_rfc3339(r->get<std::string>());
    if (!t) return Err(VaultMetaError{"`last_reconcile`: " + t.error().message});
    meta.last_reconcile = *t;
  }
  for (const auto& [key, target] : {std::pair{"paths", &meta.paths}, std::pair{"digests", &meta.digests}}) {
    auto m = j.find(key);
    if (m == j.end()) continue;
    if (!m->is_object()) return Err(VaultMetaError{"`" + std::string(key) + "` is not an object"});
    for (const auto& [k, v] : m->items()) {
      if (!v.is_string())
        return Err(VaultMetaError{"`" + std::string(key) + "` holds a value that is not text"});
      (*target)[k] = v.get<std::string>();
    }
  }
  // Paths written as their bytes come back as those bytes; a malformed one is dropped.
  std::map<std::string, std::string> paths;
  for (auto& [id, path] : meta.paths)
    if (auto raw = meta_path_from_text(path)) paths[id] = std::move(*raw);
  meta.paths = std::move(paths);
  std::map<std::string, std::string> digests;
  for (auto& [path, digest] : meta.digests)
    if (auto raw = meta_path_from_text(path)) digests[std::move(*raw)] = std::move(digest);
  meta.digests = std::move(digests);
  // A crafted entry must not steer a write, removal or trash move outside the vault.
  std::erase_if(meta.paths, [](const auto& e) { return !is_note_path(e.second); });
  // Both tests run after decoding, so they judge the real bytes of a path and not its escaped
  // form.
  std::erase_if(meta.digests, [](const auto& e) { return !is_note_path(e.first); });
  return meta;
}

// Returns a reference of its own, so a caller can go on using a vault that set() replaces
// meanwhile.
std::shared_ptr<NotesVault> CurrentVault::get() const {
  std::lock_guard lock(mu_);
  return vault_;
}

void CurrentVault::set(std::shared_ptr<NotesVault> vault) {
  std::lock_guard lock(mu_);
  vault_ = std::move(vault);
}

std::optional<std::string> CurrentVault::note_path_of(std::string_view note_id) const {
  // mu_ is held just inside get(), so the vault is not asked while this lock is taken.
  auto vault = get();
  if (!vault) return std::nullopt;
  return vault->note_path_of(note_id);
}

}  // namespace vek::data::notes_vault
