/*
 * Turns a downloaded archive into a verified install folder, swaps it with the installed one and
 * starts the new program. extract_and_verify hands over to stage_bundle, which lists the archive,
 * verifies its signed MANIFEST in memory, unpacks it, and then compares every unpacked file with
 * that MANIFEST. install_bundle exchanges the folders by renaming and relaunch waits for the old
 * process to end, so they are meant to run in that order. manifest_text writes the format that
 * check_signer and check_entries read, so the three must change together.
 */
#include "data/update/self_update.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>

#include "data/age/base64.h"
#include "data/sha256.h"
#include "data/unique_fd.h"
#include "log/log.h"

extern char** environ;  // NOLINT: the process's own, handed to the tools

namespace vek::data::self_update {
namespace {
namespace self_update_detail {

namespace fs = std::filesystem;

constexpr std::string_view kLogTarget = "vek::platform::self_update";
// An absolute path, so PATH has no say in which tar runs.
constexpr std::string_view kTar = "/usr/bin/tar";
// An Ed25519 signature is 64 raw bytes and its public key 32; signature_verifies refuses other
// lengths.
constexpr size_t kSignatureBytes = 64;
constexpr size_t kKeyBytes = 32;
// 1 MiB. Compared with the listed size before MANIFEST is unpacked, because member_text holds the
// whole member in memory.
constexpr uint64_t kMaxManifestBytes = 1 << 20;

struct ToolRun {
  bool ok = false;  // exited normally with 0
  std::string out;
  std::string err;
};

std::string errno_text(int e) { return std::strerror(e); }

// Why a tool did not start: the system's error number.
struct SpawnError {
  int code = 0;
};

// Runs a tool by its absolute path with standard input closed and both outputs captured;
// the spawn's error when it could not start.
vek::Result<ToolRun, SpawnError> run_tool(const std::string& path, const std::vector<std::string>& args) {
  int out_pipe[2];
  int err_pipe[2];
  // Close-on-exec keeps the pipe's own descriptors out of the tool. The copies that dup2 makes as
  // its standard output and error do not inherit that flag, so they stay open.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) return vek::Err(SpawnError{errno});
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    // Saved first, because the close calls may overwrite errno.
    const int e = errno;
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return vek::Err(SpawnError{e});
  }
  UniqueFd out_r(out_pipe[0]), out_w(out_pipe[1]), err_r(err_pipe[0]), err_w(err_pipe[1]);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, out_w.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&fa, err_w.get(), STDERR_FILENO);
  std::vector<char*> argv;
  // posix_spawn wants non-const pointers but does not write to the strings. They belong to `path`
  // and `args`, which live until the call is over.
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, path.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn returns the error number instead of setting errno.
  if (rc != 0) return vek::Err(SpawnError{rc});
  // The parent must drop its write ends. While it held them, the reads below would not see end of
  // file and the loop would not finish.
  out_w.reset();
  err_w.reset();
  ToolRun run;
  // Both pipes are watched together: a tool that fills one while the parent waits on the other
  // would block for ever.
  pollfd fds[2] = {{out_r.get(), POLLIN, 0}, {err_r.get(), POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open_count = 2;
  char buf[16384];
  while (open_count > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      // The order of the tests matters: errno says something only when read returned -1. An
      // interrupted read leaves the pipe in the set for the next round.
      if (n > 0) {
        sinks[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        // poll skips negative descriptors, so this retires the finished pipe; out_r and err_r
        // still own the real descriptor and close it.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int status = 0;
  // Collects the exit status, which also keeps the finished tool from staying behind as a zombie.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // A tool ended by a signal has no exit code and counts as failed.
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

std::string trimmed(std::string_view s) {
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return std::string(s);
}

std::optional<std::string> read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  // An empty file gives an empty string, not nullopt: copying nothing sets the fail bit of `ss`,
  // not the bad bit of `in`.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool is_regular(const fs::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a regular file is refused. A missing path
  // gives another type and therefore false.
  return fs::symlink_status(p, ec).type() == fs::file_type::regular;
}

std::string mode_text(fs::perms perms) {
  char buf[8];
  // Octal without a leading zero: rw-r--r-- becomes "644", and with set-user-ID rwxr-xr-x becomes
  // "4755". The mask leaves four digits at most, so the buffer suffices.
  std::snprintf(buf, sizeof buf, "%o", static_cast<unsigned>(perms & fs::perms::mask));
  return buf;
}

std::optional<std::string> file_digest(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  Sha256 digest;
  char buf[65536];
  while (in) {
    in.read(buf, sizeof buf);
    // The last read usually comes up short and puts the stream in a failed state, yet its bytes
    // count; gcount tells how many there are.
    if (in.gcount() > 0) digest.update(std::string_view(buf, static_cast<size_t>(in.gcount())));
  }
  if (in.bad()) return std::nullopt;
  return digest.finish_hex();
}

// A name of the archive that stays inside the folder it is unpacked into.
bool contained(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    // Whole components are compared: "vek/../x" is refused, while "vek/..x" passes. A trailing
    // slash, as folders have in the listing, gives an empty last component, which passes too.
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  // "a\n\nb\n" gives "a", "" and "b": blank lines are kept, but the final newline does not add
  // one.
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    out.emplace_back(rest.substr(0, nl));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  return out;
}

// What the archive's listing says, read before anything is written.
struct Listing {
  uint64_t total_bytes = 0;
  std::map<std::string, uint64_t> sizes;  // member name as listed -> its size
};

// The size column of a verbose listing line ("-rw-r--r-- user/group 1234 date time name").
std::optional<uint64_t> listed_size(std::string_view line) {
  // Skips the mode and the owner columns with the run of spaces after each, which leaves the line
  // starting at the size.
  for (int field = 0; field < 2; ++field) {
    const size_t gap = line.find(' ');
    if (gap == std::string_view::npos) return std::nullopt;
    line.remove_prefix(gap);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  }
  uint64_t size = 0;
  size_t digits = 0;
  for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
    // Checked before multiplying: up to this bound, size * 10 + 9 still fits in 64 bits.
    if (size > (UINT64_MAX - 9) / 10) return std::nullopt;
    size = size * 10 + static_cast<uint64_t>(line[digits] - '0');
  }
  // The number must be a whole column. "1234 " is accepted; "8,1", "12k" or a line that ends after
  // the digits is not.
  if (digits == 0 || digits == line.size() || line[digits] != ' ') return std::nullopt;
  return size;
}

// Lists the archive before anything is written: every member must be a plain file or a
// folder under a relative name without "..", listed once, and together the files must fit
// under the cap.
vek::Result<Listing, BundleError> check_members(const fs::path& archive, uint64_t max_bytes) {
  // The first listing gives bare names, the second types and sizes. The names are checked first,
  // and each listing has to succeed in full.
  auto names = run_tool(std::string(kTar), {"-tzf", archive.string()});
  if (!names)
    return vek::Err(BundleError{BundleErrorKind::ToolMissing,
                                "tar spawn failed: " + errno_text(names.error().code),
                                {},
                                std::error_code(names.error().code, std::generic_category())});
  if (!names->ok)
    return vek::Err(
        BundleError{BundleErrorKind::Unreadable, "tar failed: " + trimmed(names->err), archive, {}});
  const std::vector<std::string> listed = lines_of(names->out);
  for (const std::string& name : listed)
    if (!contained(name))
      return vek::Err(BundleError{
          BundleErrorKind::Refused, "tar failed: archive entry escapes the staging folder: " + name, {}, {}});
  auto long_list = run_tool(std::string(kTar), {"-tvzf", archive.string()});
  if (!long_list)
    return vek::Err(BundleError{BundleErrorKind::ToolMissing,
                                "tar spawn failed: " + errno_text(long_list.error().code),
                                {},
                                std::error_code(long_list.error().code, std::generic_category())});
  if (!long_list->ok)
    return vek::Err(
        BundleError{BundleErrorKind::Unreadable, "tar failed: " + trimmed(long_list->err), archive, {}});
  const std::vector<std::string> lines = lines_of(long_list->out);
  // The first character of a verbose line is the member's type: "-" for a file, "d" for a folder.
  // An empty line passes here but fails in listed_size below.
  for (const std::string& line : lines)
    if (!line.empty() && line.front() != '-' && line.front() != 'd')
      return vek::Err(BundleError{
          BundleErrorKind::Refused, "tar failed: archive holds a link or special file: " + line, {}, {}});
  // The loop below pairs line i of one listing with line i of the other, which makes sense only if
  // both have the same length.
  if (lines.size() != listed.size())
    return vek::Err(
        BundleError{BundleErrorKind::Refused, "tar failed: the archive's listings disagree", {}, {}});
  Listing out;
  for (size_t i = 0; i < listed.size(); ++i) {
    const auto size = listed_size(lines[i]);
    if (!size)
      return vek::Err(
          BundleError{BundleErrorKind::Refused, "tar failed: cannot read the size of " + listed[i], {}, {}});
    // With a repeated name, the copy whose size was checked need not be the one that ends up on
    // disk.
    if (!out.sizes.emplace(listed[i], *size).second)
      return vek::Err(
          BundleError{BundleErrorKind::Refused, "tar failed: archive lists " + listed[i] + " twice", {}, {}});
    // Each size is cut to one above the cap before it is added, so a huge one cannot wrap the sum.
    // With a cap of 100, a member listed at 2^63 bytes adds 101 and is refused.
    out.total_bytes += std::min(*size, max_bytes + 1);
    if (out.total_bytes > max_bytes)
      return vek::Err(BundleError{
          BundleErrorKind::Refused,
          "update package refused: its files add up to more than " + std::to_string(max_bytes) + " bytes",
          {},
          {}});
  }
  return out;
}

// A member unpacked to memory alone; nothing is written.
vek::Result<std::string, BundleError> member_text(const fs::path& archive, const std::string& name) {
  // -O sends the member to standard output. --no-wildcards takes the name literally, and "--"
  // keeps a name that starts with a dash from being read as an option.
  auto read = run_tool(std::string(kTar), {"-xzOf", archive.string(), "--no-wildcards", "--", name});
  if (!read)
    return vek::Err(BundleError{BundleErrorKind::ToolMissing,
                                "tar spawn failed: " + errno_text(read.error().code),
                                {},
                                std::error_code(read.error().code, std::generic_category())});
  if (!read->ok)
    return vek::Err(
        BundleError{BundleErrorKind::Unreadable, "tar failed: " + trimmed(read->err), archive, {}});
  return std::move(read->out);
}

bool signature_verifies(const std::vector<uint8_t>& key, const std::string& message, const std::string& sig) {
  if (key.size() != kKeyBytes || sig.size() != kSignatureBytes) return false;
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
  if (!pkey) return false;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // The digest type is null because Ed25519 does its own hashing and needs the whole message in
  // one call. Only a return of 1 means success; 0 and negative values are failures, hence the
  // comparison.
  bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
            EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                             reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  return ok;
}

// Both columns stay text and are compared as strings with what file_digest and mode_text produce.
struct Listed {
  std::string digest;
  std::string mode;
};

BundleError invalid(const std::string& detail) {
  return {BundleErrorKind::Signature, "code signature invalid: " + detail, {}, {}};
}

// Every entry under `folder` against the manifest's lines (after the signer line).
vek::Result<vek::Unit, BundleError> check_entries(const fs::path& folder,
                                                  const std::vector<std::string>& lines) {
  std::map<std::string, Listed> listed;
  std::string previous;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // lines_of already drops the final newline, so this accepts one extra blank line at the end; a
    // blank line elsewhere is malformed.
    if (line.empty() && i + 1 == lines.size()) break;
    // Only the first two spaces separate columns, so a path may contain spaces: "<digest> 644
    // share/my file" gives the mode "644" and the path "share/my file".
    const size_t a = line.find(' ');
    const size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    if (b == std::string::npos)
      return vek::Err(invalid("MANIFEST line " + std::to_string(i + 1) + " is malformed"));
    std::string path = line.substr(b + 1);
    // contained refuses an empty path first, so back() has a character to read.
    if (!contained(path) || path.back() == '/')
      return vek::Err(invalid("MANIFEST names a path outside the folder: " + path));
    // Demanding a strictly larger path also refuses duplicates. The order is that of std::string,
    // the same that the map in manifest_text produces.
    if (i > 1 && path <= previous) return vek::Err(invalid("MANIFEST is not sorted"));
    previous = path;
    listed[path] = Listed{line.substr(0, a), line.substr(a + 1, b - a - 1)};
  }
  std::error_code ec;
  size_t seen = 0;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(folder);
    const std::string name = rel.generic_string();
    const fs::file_status st = it->symlink_status(ec);
    if (ec) return vek::Err(invalid("cannot read " + name));
    // Folders have no line in the manifest; the walk goes on into them and compares the files they
    // hold.
    if (st.type() == fs::file_type::directory) continue;
    if (st.type() == fs::file_type::symlink) return vek::Err(invalid(name + " is a link"));
    if (st.type() != fs::file_type::regular) return vek::Err(invalid(name + " is not a regular file"));
    // The two files cannot list themselves; stage_bundle compares them with the verified bytes.
    // The name is relative to the folder, so a MANIFEST in a subfolder is checked like other
    // files.
    if (name == kManifestName || name == kSignatureName) continue;
    auto found = listed.find(name);
    if (found == listed.end()) return vek::Err(invalid(name + " is not in the manifest"));
    auto digest = file_digest(it->path());
    if (!digest || *digest != found->second.digest)
      return vek::Err(invalid(name + " does not match the manifest"));
    const std::string mode = mode_text(st.permissions());
    if (mode != found->second.mode)
      return vek::Err(invalid(name + " has mode " + mode + ", the manifest says " + found->second.mode));
    ++seen;
  }
  if (ec) return vek::Err(invalid("cannot read the staged folder: " + ec.message()));
  // Each match is counted once, so a lower count means that some listed path was not met. The loop
  // looks for it in order to name it in the error.
  if (seen != listed.size()) {
    for (const auto& [path, entry] : listed)
      if (!is_regular(folder / path)) return vek::Err(invalid(path + " is missing"));
  }
  return vek::Unit{};
}

// The first top-level folder (by name) the listing shows with a MANIFEST.sig; only plain
// names, which the listing shows as they are.
std::optional<std::string> listed_folder(const Listing& listing) {
  const std::string suffix = "/" + std::string(kSignatureName);
  for (const auto& [name, size] : listing.sizes) {
    if (!name.ends_with(suffix)) continue;
    const std::string top = name.substr(0, name.size() - suffix.size());
    // A slash is not in the permitted set, so deeper folders drop out: "vek/MANIFEST.sig" gives
    // "vek", while "a/b/MANIFEST.sig" and "./vek/MANIFEST.sig" are passed over.
    const bool plain = !top.empty() && top != "." && std::all_of(top.begin(), top.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
    if (plain) return top;
  }
  return std::nullopt;
}

// The signer line names the pinned key.
vek::Result<vek::Unit, BundleError> check_signer(const std::string& manifest,
                                                 const std::vector<uint8_t>& key) {
  const std::vector<std::string> lines = lines_of(manifest);
  const std::string expected_signer = key_fingerprint(key);
  // Stays "none" when the line is absent or its value empty, so the error has something to show
  // and the comparison fails.
  std::string found = "none";
  constexpr std::string_view kSigner = "signer:";
  if (!lines.empty() && lines[0].starts_with(kSigner)) {
    std::string value = trimmed(std::string_view(lines[0]).substr(kSigner.size()));
    if (!value.empty()) found = value;
  }
  if (found != expected_signer)
    return vek::Err(BundleError{BundleErrorKind::Signature,
                                "signer mismatch: expected team " + expected_signer + ", found " + found,
                                {},
                                {}});
  return vek::Unit{};
}

// The first top-level folder (by name) that holds a MANIFEST.sig.
std::optional<fs::path> staged_folder(const fs::path& staging) {
  std::error_code ec;
  std::vector<fs::path> folders;
  for (const auto& e : fs::directory_iterator(staging, ec))
    if (e.symlink_status(ec).type() == fs::file_type::directory) folders.push_back(e.path());
  // Directory iteration has no defined order; sorting makes the choice repeatable.
  std::sort(folders.begin(), folders.end());
  for (const fs::path& f : folders)
    if (is_regular(f / kSignatureName)) return f;
  return std::nullopt;
}

// The checks and the unpacking, with the reason a check failed.
vek::Result<std::filesystem::path, BundleError> stage_bundle(const std::filesystem::path& archive,
                                                             const std::filesystem::path& staging,
                                                             const std::string& expected_version,
                                                             const std::optional<std::vector<uint8_t>>& key,
                                                             const ExtractLimits& limits) {
  VEK_TRY(const Listing listing, check_members(archive, limits.max_unpacked_bytes));
  // The signature is checked over MANIFEST as the archive holds it, before a file is written.
  const std::optional<std::string> top = listed_folder(listing);
  if (!top)
    return vek::Err(BundleError{BundleErrorKind::Refused, "archive contained no install folder", {}, {}});
  // A build without a pinned key refuses every package here, before anything is unpacked.
  if (!key) return vek::Err(invalid("this build has no release signing key"));
  const std::string manifest_member = *top + "/" + std::string(kManifestName);
  const auto manifest_size = listing.sizes.find(manifest_member);
  if (manifest_size == listing.sizes.end()) return vek::Err(invalid("MANIFEST is missing"));
  // The size comes from the listing, so an oversized MANIFEST is refused without being read.
  if (manifest_size->second > kMaxManifestBytes) return vek::Err(invalid("MANIFEST is too large"));
  VEK_TRY(const std::string manifest, member_text(archive, manifest_member));
  VEK_TRY(const std::string sig, member_text(archive, *top + "/" + std::string(kSignatureName)));
  // Has to pass before the staging folder is created or written to; check_signer and check_entries
  // work on these same bytes.
  if (!signature_verifies(*key, manifest, sig)) return vek::Err(invalid("MANIFEST.sig does not verify"));
  VEK_TRY(check_signer(manifest, *key));

  std::error_code ec;
  fs::create_directories(staging, ec);
  if (ec)
    return vek::Err(BundleError{BundleErrorKind::FileSystem, "staging dir: " + ec.message(), staging, ec});
  // --preserve-permissions ignores the umask. Under a umask of 077 a 644 file would land as 600
  // and check_entries would refuse it. --no-same-owner gives the files to the user running the
  // update, even if that is root.
  auto unpacked = run_tool(std::string(kTar), {"-xzf", archive.string(), "-C", staging.string(),
                                               "--no-same-owner", "--preserve-permissions"});
  if (!unpacked)
    return vek::Err(BundleError{BundleErrorKind::ToolMissing,
                                "tar spawn failed: " + errno_text(unpacked.error().code),
                                {},
                                std::error_code(unpacked.error().code, std::generic_category())});
  if (!unpacked->ok)
    return vek::Err(
        BundleError{BundleErrorKind::Unreadable, "tar failed: " + trimmed(unpacked->err), archive, {}});
  const std::optional<fs::path> staged = staged_folder(staging);
  // The staging folder may have held something before. If another signed folder sorts first, the
  // one found is not the one whose manifest was verified, and the update stops.
  if (!staged || *staged != staging / *top)
    return vek::Err(BundleError{BundleErrorKind::Refused, "archive contained no install folder", {}, {}});
  // What landed must be what was checked.
  const auto on_disk =
      is_regular(*staged / kManifestName) ? read_file(*staged / kManifestName) : std::nullopt;
  const auto sig_on_disk = read_file(*staged / kSignatureName);
  if (!on_disk || !sig_on_disk || *on_disk != manifest || *sig_on_disk != sig)
    return vek::Err(invalid("MANIFEST.sig does not verify"));
  VEK_TRY(vek::Unit entries, check_entries(*staged, lines_of(manifest)));
  (void)entries;

  // Read after check_entries, so its content has already been compared with the signed digest. The
  // text is trimmed because such a file usually ends in a newline.
  const auto version = is_regular(*staged / "VERSION") ? read_file(*staged / "VERSION") : std::nullopt;
  if (!version)
    return vek::Err(BundleError{
        BundleErrorKind::Refused, "cannot read the staged bundle's version: VERSION is missing", {}, {}});
  const std::string staged_version = trimmed(*version);
  if (staged_version.empty())
    return vek::Err(BundleError{BundleErrorKind::Refused, "staged bundle's version string is empty", {}, {}});
  // An exact text comparison: "v1.2.0" does not satisfy a promised "1.2.0".
  if (staged_version != expected_version)
    return vek::Err(BundleError{BundleErrorKind::Refused,
                                "staged bundle reports version `" + staged_version +
                                    "`, manifest promised `" + expected_version + "`",
                                {},
                                {}});
  // The archive goes only once all checks have passed. A failed removal is ignored, since the
  // staged folder is complete without it.
  fs::remove(archive, ec);
  return *staged;
}

}  // namespace self_update_detail
}  // namespace

// Trailing "=" signs are dropped first, so the key may be written with or without padding. Text
// that does not decode to exactly 32 bytes gives nullopt.
std::optional<std::vector<uint8_t>> parse_release_key(std::string_view base64) {
  while (!base64.empty() && base64.back() == '=') base64.remove_suffix(1);
  auto key = age::base64_decode(base64);
  if (!key || key->size() != self_update_detail::kKeyBytes) return std::nullopt;
  return key;
}

// The key is fixed at build time. Without the macro, or with a malformed key, the result is
// nullopt and stage_bundle refuses the package.
std::optional<std::vector<uint8_t>> pinned_release_key() {
#ifdef VEK_RELEASE_PUBKEY
  return parse_release_key(VEK_RELEASE_PUBKEY);
#else
  return std::nullopt;
#endif
}

std::string key_fingerprint(const std::vector<uint8_t>& key) {
  // Hashes the raw key bytes, not their base64 text; check_signer and manifest_text both rely on
  // this form.
  return sha256_hex(std::string_view(reinterpret_cast<const char*>(key.data()), key.size()));
}

std::optional<std::filesystem::path> install_folder_of(const std::filesystem::path& executable) {
  using namespace self_update_detail;  // NOLINT: function scope
  fs::path dir = executable.parent_path();
  // Climbs from the executable's folder to the nearest one with a signature file: for
  // /opt/vek/bin/vek it tries /opt/vek/bin, then /opt/vek. It ends at the root, or at an empty
  // path if the executable's path is relative.
  while (!dir.empty()) {
    if (is_regular(dir / kSignatureName)) return dir;
    if (dir == dir.root_path() || dir.parent_path() == dir) break;
    dir = dir.parent_path();
  }
  return std::nullopt;
}

std::filesystem::path staging_beside(const std::filesystem::path& install) {
  // A trailing slash leaves the path without a file name, hence the two cases below: "/opt/vek"
  // and "/opt/vek/" both give "/opt/.vek.update". Being a sibling matters, because install_bundle
  // moves the folder by rename, which does not work across file systems.
  const std::filesystem::path folder = install.lexically_normal();
  const std::filesystem::path name =
      folder.has_filename() ? folder.filename() : folder.parent_path().filename();
  const std::filesystem::path parent =
      folder.has_filename() ? folder.parent_path() : folder.parent_path().parent_path();
  return parent / ("." + name.string() + ".update");
}

std::string manifest_text(const std::filesystem::path& folder, const std::vector<uint8_t>& key) {
  using namespace self_update_detail;  // NOLINT: function scope
  // Keyed by path, so the lines come out in the strict order that check_entries demands.
  std::map<std::string, std::string> lines;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string name = it->path().lexically_relative(folder).generic_string();
    const fs::file_status st = it->symlink_status(ec);
    if (st.type() != fs::file_type::regular || name == kManifestName || name == kSignatureName) continue;
    // A file that cannot be read gets an empty digest, which check_entries will not match.
    lines[name] = file_digest(it->path()).value_or("") + " " + mode_text(st.permissions()) + " " + name;
  }
  std::string text = "signer: " + key_fingerprint(key) + "\n";
  for (const auto& [name, line] : lines) text += line + "\n";
  return text;
}

// On success the archive has been handed to removal and the result is the verified folder inside
// `staging`. On failure the archive stays, and `staging` may hold unpacked files.
vek::Result<std::filesystem::path, BundleError> extract_and_verify(
    const std::filesystem::path& archive, const std::filesystem::path& staging,
    const std::string& expected_version, const std::optional<std::vector<uint8_t>>& key,
    const ExtractLimits& limits) {
  auto staged = self_update_detail::stage_bundle(archive, staging, expected_version, key, limits);
  if (!staged) return vek::Err(std::move(staged).error());
  return std::move(staged).value();
}

vek::Result<vek::Unit, BundleError> install_bundle(const std::filesystem::path& current,
                                                   const std::filesystem::path& staged) {
  using namespace self_update_detail;  // NOLINT: function scope
  const fs::path name = current.filename();
  // "/opt/vek/" has an empty file name and is refused, so `current` must come without a trailing
  // slash.
  if (name.empty() || name == "." || name == "..")
    return vek::Err(BundleError{BundleErrorKind::FileSystem, "bundle path has no name", current, {}});
  // The backup stays in the same parent, so moving it is a plain rename. For /opt/vek and process
  // 4321 it is /opt/vek.old-4321.
  const fs::path backup = current.parent_path() / (name.string() + ".old-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::rename(current, backup, ec);
  if (ec)
    return vek::Err(
        BundleError{BundleErrorKind::FileSystem, "cannot move old bundle: " + ec.message(), current, ec});
  // Between the two renames there is no folder at `current`; if this one fails, the backup has to
  // go back.
  fs::rename(staged, current, ec);
  if (!ec) {
    // The new bundle is already in place, so a backup that cannot be deleted does not turn the
    // result into a failure.
    fs::remove_all(backup, ec);
    return vek::Unit{};
  }
  // The rollback below reuses `ec`, so the original cause is kept for the message.
  const std::error_code first = ec;
  fs::rename(backup, current, ec);
  if (!ec)
    return vek::Err(BundleError{BundleErrorKind::FileSystem, "cannot install new bundle: " + first.message(),
                                current, first});
  // The error's path is the backup here, not `current`, because that is where the working version
  // now lies.
  return vek::Err(BundleError{BundleErrorKind::FileSystem,
                              "cannot install new bundle: " + first.message() +
                                  "; restoring the previous bundle also failed (" + ec.message() +
                                  "); the previous version remains at " + backup.string(),
                              backup, ec});
}

std::optional<pid_t> relaunch(const std::filesystem::path& install, const std::function<void()>& quit,
                              const RelaunchOptions& options) {
  using namespace self_update_detail;  // NOLINT: function scope
  // Zero stands for this process, the usual case.
  const pid_t wait_for = options.wait_for ? options.wait_for : ::getpid();
  // kill -0 sends no signal and only tests whether the process exists. The shell looks every 0.2
  // seconds and then replaces itself with the program through exec.
  const std::string script =
      "while kill -0 " + std::to_string(wait_for) + " 2>/dev/null; do /bin/sleep 0.2; done; exec \"$1\"";
  const std::string program = (install / "bin" / "vek").string();
  // After the script, "relaunch" becomes $0 and the program's path $1. Passed as an argument and
  // not pasted into the script, the path may contain spaces or quotes.
  std::vector<std::string> args = {options.shell, "-c", script, "relaunch", program};
  std::vector<char*> argv;
  // These pointers refer into `args`, which must not change until the spawn is done.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, options.shell.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    log::error(kLogTarget, "failed to spawn relauncher, not quitting: " + errno_text(rc));
    return std::nullopt;
  }
  // Called only after the shell has started; on a failed spawn the running program stays open and
  // the user is not left without one.
  if (quit) quit();
  // This is the shell's process id, which the program keeps after exec.
  return pid;
}

}  // namespace vek::data::self_update
