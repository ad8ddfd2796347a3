/*
 * Builds CSV text, asks where to save it, swaps it into place and tells the user how that went.
 * run_export and export_members_csv share the path from the save dialog through write_replacing to
 * a toast, with a log line added on failure. A cancelled dialog ends either one silently. The
 * "export" notification setting gates the success toasts, while failure toasts are pushed
 * regardless of it.
 */
#include "app/logic/kit/csv_export/csv_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "app/logic/kit/toast/notifications.h"
#include "app/logic/kit/toast/toast.h"
#include "core/money_fmt.h"
#include "data/private_file.h"
#include "log/log.h"

namespace vek::app::csv_export {
namespace {

constexpr std::string_view kLogTarget = "vek::views::components::csv_export";
constexpr std::string_view kTagLogTarget = "vek::views::tags::detail";

WriteFailure failure_from_errno(int err) { return {data::private_file::os_error(err)}; }

// A write may take only part of the text, so the loop goes on with the rest, and a call
// interrupted by a signal is repeated. On false, errno is still that of the failed write, and
// write_replacing reads it.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void report_failure(std::string_view target, const std::string& log_line, const WriteFailure& failure) {
  log::error(target, log_line);
  toast::push(toast::ToastKind::Error, "Export failed", "Couldn't write the file: " + failure.message);
}

}  // namespace

// 1,234.50 becomes "1,234.50" and a"b becomes "a""b"; a field with none of the four characters
// comes back unchanged.
std::string escape_number_field(std::string_view field) {
  if (field.find_first_of(",\"\n\r") == std::string_view::npos) return std::string(field);
  std::string out = "\"";
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string escape_field(std::string_view field) {
  if (field.empty() || std::string_view("=+-@\t\r").find(field.front()) == std::string_view::npos)
    return escape_number_field(field);
  // The single quote goes in before the quoting step and so ends up inside the double quotes:
  // =A1,B1 becomes "'=A1,B1".
  std::string quoted = "'";
  quoted.append(field);
  return escape_number_field(quoted);
}

std::string message_file_name(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // A path that ends in a slash has an empty last component.
  if (name.empty() || name == "." || name == "..") return "file";
  return name;
}

Result<Unit, WriteFailure> write_replacing(const std::filesystem::path& target, std::string_view text) {
  const std::string name = message_file_name(target);
  // The temporary file sits in the target's own folder because rename cannot move a file across
  // file systems. The process id keeps two running instances from sharing one name.
  const std::filesystem::path tmp =
      target.parent_path() / ("." + name + ".tmp-" + std::to_string(::getpid()));
  // A file the user already had keeps its permissions; a new one gets the usual ones.
  mode_t mode = 0666;
  struct stat st {};
  // Only a regular file passes on its mode; the mask drops the file type bits that st_mode also
  // holds.
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) mode = st.st_mode & 07777;

  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return Err(failure_from_errno(errno));
  // The flush must come before the rename, or a crash could leave the target's name on text that
  // never reached the disk.
  bool ok = write_all(fd, text) && ::fsync(fd) == 0;
  // Taken at once, since the close and unlink below may overwrite errno.
  int err = ok ? 0 : errno;
  // open reduces the mode by the umask: an old 0664 under umask 022 would come out as 0644, so the
  // full bits are set again.
  if (ok && mode != 0666) ::fchmod(fd, mode);
  // close can report a late write error. It counts only if nothing failed earlier, so the first
  // error is the one returned.
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    return Err(failure_from_errno(err));
  }
  // This follows the rename because it concerns the folder's new entry; its outcome does not
  // change the result.
  data::private_file::sync_dir(target.parent_path());
  return Unit{};
}

void run_export(const ExportRequest& request, platform::FileChooser& chooser,
                const core::config::LayeredConfig& config) {
  if (!request.produce) return;
  // Produced before the dialog opens, so nobody is asked for a file name when there is nothing to
  // export.
  std::optional<ExportFile> file = request.produce();
  if (!file) return;
  const auto path = chooser.save_file(file->default_name);
  if (!path) return;
  auto written = write_replacing(*path, file->text);
  if (!written) {
    report_failure(kLogTarget, request.label + " export failed: " + written.error().message, written.error());
    return;
  }
  if (toast::notification_enabled(config, "export"))
    toast::push(toast::ToastKind::Success, "Export complete",
                "Exported " + request.label + " to " + message_file_name(*path));
}

std::string members_csv(const std::vector<MemberRow>& rows) {
  std::string out = "Ticker,Name,LastPrice,DayChange,Quantity,MarketValue\n";
  for (const MemberRow& r : rows) {
    out += escape_field(r.ticker);
    out += ',';
    out += escape_field(r.name);
    // Numbers skip the formula check: a day change of -2% stays -2%, where escape_field would put
    // a single quote before it.
    for (const std::string* number : {&r.last_price, &r.day_change, &r.quantity, &r.market_value}) {
      out += ',';
      out += escape_number_field(*number);
    }
    out += '\n';
  }
  return out;
}

std::string members_file_name(std::chrono::year_month_day today) {
  // With a four-digit year the name takes 26 characters and a terminator, which fits the 32 bytes.
  char buf[32];
  std::snprintf(buf, sizeof buf, "tag-members-%04d-%02u-%02u.csv", static_cast<int>(today.year()),
                static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()));
  return buf;
}

void export_members_csv(const std::vector<MemberRow>& rows, platform::FileChooser& chooser,
                        const core::config::LayeredConfig& config, std::chrono::year_month_day today) {
  const auto path = chooser.save_file(members_file_name(today));
  if (!path) return;
  auto written = write_replacing(*path, members_csv(rows));
  if (!written) {
    report_failure(kTagLogTarget, "tag export failed: " + written.error().message, written.error());
    return;
  }
  if (toast::notification_enabled(config, "export"))
    toast::push(toast::ToastKind::Success, "Export complete",
                "Exported " + core::money_fmt::group_digits(std::to_string(rows.size())) + " members to " +
                    message_file_name(*path));
}

std::string file_name_part(std::string_view text) {
  std::string out(text);
  for (size_t i = 0; i < out.size(); ++i) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters without this cast. Only a dot in first place is replaced, so "..A" gives "-.A".
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f || (i == 0 && c == '.')) out[i] = '-';
  }
  return out;
}

}  // namespace vek::app::csv_export
