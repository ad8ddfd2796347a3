/*
 * Adds, names, removes and opens the attachments of a note. Both add actions end the same way:
 * they append a record to the edit's list signal and clear its error line, and a failure sets the
 * error and leaves the list alone. A copied file is recorded by a path relative to the vault,
 * which is joined to the current vault folder again when the file is opened. Web addresses are
 * normalised before they are stored.
 */
#include "app/logic/pages/notes/attachments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "app/logic/kit/notes/note_text.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/services/workers/window_threads.h"
#include "core/unicode.h"
#include "data/attachments.h"

namespace vek::app::notes {

namespace {
std::string system_text(int err) { return std::error_code(err, std::system_category()).message(); }

void fail(const AttachmentEdit& edit, std::string_view why) {
  edit.error.try_set("could not attach file: " + std::string(why));
}

// Closes the descriptor when it goes out of scope.
struct Fd {
  // A negative value means there is nothing to close, either because opening failed or because the
  // descriptor was closed by hand.
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Copies everything from `in` to `out`; 0 or the errno of the failure.
int copy_contents(int in, int out) {
  char buf[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in, buf, sizeof buf);
    if (got == 0) return 0;
    if (got < 0) {
      // A signal may interrupt the call before any data moved, so it is repeated rather than
      // reported as a failure.
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take fewer bytes than asked, so the rest of the buffer is written from where the
    // last call stopped.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buf + done, static_cast<size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += put;
    }
  }
}

bool allowed_bare(char c) {
  const auto u = static_cast<unsigned char>(c);
  if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
  return std::string_view("#%&+-./:=?_~").find(c) != std::string_view::npos;
}

bool has_white_space(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // The call moves i past the scalar it reads, which is the loop's only step. A negative result
    // is not a scalar and is passed over.
    const int32_t c = core::unicode::next_scalar(text, i);
    if (c >= 0 && core::unicode::is_white_space(static_cast<char32_t>(c))) return true;
  }
  return false;
}

// Each record gets its own new id, so the same target added twice can be removed one at a time.
core::NoteAttachment record(core::NoteAttachmentKind kind, std::string target, std::string title) {
  return {core::AttachmentId::mint(), kind, std::move(target), std::move(title), core::now_utc()};
}
}  // namespace

std::string numbered_name(std::string_view name, unsigned n) {
  const size_t dot = name.rfind('.');
  // A dot in first place does not start an extension: ".profile" becomes ".profile-2". Only the
  // last dot counts, so "a.tar.gz" becomes "a.tar-2.gz".
  const bool has_ext = dot != std::string_view::npos && dot != 0 && name != "..";
  const std::string_view stem = has_ext ? name.substr(0, dot) : name;
  const std::string_view ext = has_ext ? name.substr(dot) : std::string_view();
  return std::string(stem) + "-" + std::to_string(n) + std::string(ext);
}

void attach_file(const AttachmentEdit& edit, platform::FileChooser& chooser, const VaultDir& vault_dir) {
  namespace fs = std::filesystem;
  const auto chosen = chooser.open_panel({});
  if (!chosen) return;
  // The function itself may be empty, and calling an empty std::function throws, so that case is
  // treated like having no vault.
  const auto vault = vault_dir ? vault_dir() : std::nullopt;
  if (!vault) {
    edit.error.try_set(std::string(kNoNotesFolder));
    return;
  }

  // Opened without waiting and checked on the open file: a pipe or a device would block
  // the window's thread, and a name swapped after a check could not slip past.
  Fd in(::open(chosen->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.fd < 0) return fail(edit, system_text(errno));
  struct stat st {};
  if (::fstat(in.fd, &st) != 0) return fail(edit, system_text(errno));
  if (!S_ISREG(st.st_mode)) return fail(edit, kNotRegularFile);
  ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);

  const std::string last = chosen->filename().string();
  // A name that is empty or not valid UTF-8 is replaced whole, since it also becomes the record's
  // title and part of its target.
  const std::string name = !last.empty() && core::unicode::is_valid_utf8(last)
                               ? data::attachments::sanitize_file_name(last)
                               : std::string("attachment");
  const fs::path dir = data::attachments::note_dir(*vault, edit.note_id);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fail(edit, ec.message());

  // The first free name, created exclusively: a file that appears meanwhile takes the
  // next number instead of being overwritten.
  std::string candidate = name;
  unsigned n = 2;
  int out_fd = -1;
  for (;;) {
    // This test only saves an attempt; the exclusive open decides. If the test itself fails it
    // counts as not existing, and the open then reports the real error. The copy starts readable
    // by its owner alone and gets the source's mode after its contents are written.
    if (!fs::exists(dir / candidate, ec)) {
      out_fd = ::open((dir / candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (out_fd >= 0) break;
      if (errno != EEXIST) return fail(edit, system_text(errno));
    }
    // Numbered from the first name, not from the last candidate, so the third try is "a-3.pdf" and
    // not "a-2-3.pdf".
    candidate = numbered_name(name, n++);
  }
  Fd out(out_fd);
  int err = copy_contents(in.fd, out.fd);
  if (err == 0 && ::fchmod(out.fd, st.st_mode & 07777) != 0) err = errno;
  // Closed by hand because a delayed write error may surface only here. The exchange leaves -1
  // behind, so the destructor does not close the same number a second time.
  if (err == 0 && ::close(std::exchange(out.fd, -1)) != 0) err = errno;
  if (err != 0) {
    fs::remove(dir / candidate, ec);  // the partial copy is ours
    return fail(edit, system_text(err));
  }

  std::string target = "attachments/" + data::attachments::sanitize_file_name(edit.note_id) + "/" + candidate;
  // Appended only after the copy has been closed without error, so the list never names a partial
  // file.
  edit.attachments.try_update([&](std::vector<core::NoteAttachment>& list) {
    list.push_back(record(core::NoteAttachmentKind::File, std::move(target), candidate));
  });
  edit.error.try_set(std::nullopt);
}

std::optional<std::string> normalize_web_address(std::string_view typed) {
  const std::string_view text = core::unicode::trim(typed);
  if (text.empty() || has_white_space(text)) return std::nullopt;
  const std::string lower = core::unicode::ascii_lower(text);
  std::string address;
  if (lower.starts_with("http://") || lower.starts_with("https://")) {
    // The offset is found in the lower-cased copy and used on the typed text, which works because
    // ASCII lower-casing keeps every byte's position.
    const size_t scheme = lower.find("://") + 3;
    address = lower.substr(0, scheme) + std::string(text.substr(scheme));
  } else {
    if (text.find("://") != std::string_view::npos || text.find('.') == std::string_view::npos)
      return std::nullopt;
    for (char c : text)
      if (!allowed_bare(c)) return std::nullopt;
    address = "https://" + std::string(text);
  }
  if (!url_host(address)) return std::nullopt;
  return address;
}

void add_url_attachment(const AttachmentEdit& edit) {
  const auto address = normalize_web_address(edit.url_text.try_get().value_or(std::string()));
  if (!address) {
    edit.error.try_set(std::string(kUrlHint));
    return;
  }
  std::string title = url_host(*address).value_or(*address);
  edit.attachments.try_update([&](std::vector<core::NoteAttachment>& list) {
    list.push_back(record(core::NoteAttachmentKind::Url, *address, std::move(title)));
  });
  edit.url_text.try_set(std::string());
  edit.url_field_open.try_set(false);
  edit.error.try_set(std::nullopt);
}

// Both add actions set a title, so the label made from the target serves records that came without
// one.
std::string attachment_display_name(const core::NoteAttachment& attachment) {
  if (attachment.title) return *attachment.title;
  return attachment_label(attachment.kind, attachment.target);
}

std::string_view attachment_glyph(core::NoteAttachmentKind kind) {
  return kind == core::NoteAttachmentKind::File ? "\u25A3" : "\u25A2";
}

std::string_view attachment_badge(core::NoteAttachmentKind kind) {
  return kind == core::NoteAttachmentKind::File ? "FILE" : "URL";
}

void remove_attachment(const reactive::Signal<std::vector<core::NoteAttachment>>& list,
                       const core::AttachmentId& id) {
  list.try_update([&](std::vector<core::NoteAttachment>& items) {
    std::erase_if(items, [&](const core::NoteAttachment& a) { return a.id == id; });
  });
}

// ".." is left out, not resolved: "/a/../b" gives a/b under the vault, not b.
std::filesystem::path vault_path(const std::filesystem::path& vault, std::string_view target) {
  std::filesystem::path out = vault;
  for (const auto& part : std::filesystem::path(target).relative_path()) {
    const std::string s = part.string();
    if (s.empty() || s == "." || s == "..") continue;
    out /= part;
  }
  return out;
}

// The target is joined to the vault that is current at the click, not the one in use when the file
// was attached.
void open_attachment(std::shared_ptr<platform::Opener> opener, const VaultDir& vault_dir, bool is_file,
                     std::string_view target) {
  if (!opener) return;
  if (!is_file) {
    platform::open_external(std::move(opener), target);
    return;
  }
  const auto vault = vault_dir ? vault_dir() : std::nullopt;
  if (!vault) return;
  services::open_attachment(std::move(opener), vault_path(*vault, target));
}

}  // namespace vek::app::notes
