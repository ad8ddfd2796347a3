/*
 * Takes an update through a fixed line of steps: find the install folder, fetch the manifest,
 * compare versions, download into staging, verify, install, audit. A step that fails, the audit
 * apart, returns its message at once, so later steps can rely on the results of earlier ones.
 * Phases go to the window through the mailbox along the way. update_task wraps the run, turns a
 * returned error into the Failed phase and clears the busy flag last.
 */
#include "app/logic/flows/update/update.h"
#include "app/logic/flows/update/log_target.h"

#include <cstdio>
#include <system_error>

#include "core/datetime.h"
#include "data/net/release_client.h"
#include "data/repo/audit.h"
#include "data/update/download.h"
#include "data/update/release.h"
#include "data/update/self_update.h"
#include "log/log.h"

namespace vek::app::update_flow {
namespace {
namespace fs = std::filesystem;
using Phase = state::UpdateProgress::Phase;

void post_phase(const window::MailboxHandle& mailbox, state::UpdateProgress phase) {
  mailbox.write([&](window::UiMailbox& m) { m.update_state.put(std::move(phase)); });
}

// The error_code overload reports a file system failure without throwing, which matters because a
// destructor calls this. The code is dropped, so leftover files do not change the run's result.
void remove_staging(const fs::path& staging) {
  std::error_code ec;
  fs::remove_all(staging, ec);
}

// Decodes one UTF-8 sequence at `i`; none when it is ill-formed.
std::optional<uint32_t> code_point(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the number of continuation bytes: 110 one, 1110 two, 11110
  // three. A stray continuation byte or 0xF8 and above gives -1.
  int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
  // The last continuation byte must lie inside the text: a three-byte lead at index 4 of 6 bytes
  // gives 4 + 2 >= 6 and is refused.
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) return std::nullopt;
  // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three continuation
  // bytes. E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
  uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((c >> 6) != 2) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}
}  // namespace

std::string quoted_literal(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const auto cp = code_point(text, i);
    if (!cp) {
      out += "\\u{fffd}";
      i = start + 1;
      continue;
    }
    switch (*cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 0: out += "\\0"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (*cp < 0x20 || (*cp >= 0x7F && *cp < 0xA0)) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", *cp);
          out += buf;
        } else {
          out.append(text.substr(start, i - start));
        }
    }
  }
  return out + "\"";
}

state::Outcome<std::filesystem::path> run_update(const UpdateTaskContext& ctx) {
  post_phase(ctx.mailbox, {Phase::Preparing});
  const auto install =
      ctx.executable ? data::self_update::install_folder_of(*ctx.executable) : std::optional<fs::path>();
  // An unknown executable and one without an install folder end the same way, before any network
  // use.
  if (!install) return vek::Err(state::FlowError{std::string(data::self_update::kNotInstalled)});

  auto client = data::net::make_release_client(ctx.net);
  if (!client) return vek::Err(state::FlowError{"Update client could not start: " + client.error().fmt()});
  auto manifest = data::update::fetch_manifest(*client);
  if (!manifest) {
    if (manifest.error().kind == data::update::UpdateError::Kind::NoPackage)
      return vek::Err(state::FlowError{"No in-app update package is available yet."});
    return vek::Err(state::FlowError{"Update check failed: " + manifest.error().fmt()});
  }
  if (!data::update::is_newer(*manifest, ctx.version))
    return vek::Err(state::FlowError{"The update service offered " + manifest->version +
                                     ", which is not newer than this build."});
  // The name comes from the service and becomes part of a path under staging, so it must pass this
  // check before the join below.
  const auto name = data::net::safe_file_name(manifest->filename);
  if (!name)
    return vek::Err(state::FlowError{"The update service returned an unusable file name (" +
                                     quoted_literal(manifest->filename) + ")."});

  // Beside the install folder, so the new folder moves in by a rename on one file system
  // and a large package never fills the data folder the database lives in.
  const fs::path staging = data::self_update::staging_beside(*install);
  std::error_code ec;
  // Clears what an interrupted run may have left. create_directories then sets ec afresh, so the
  // test below reflects the creation alone.
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  if (ec) return vek::Err(state::FlowError{"Could not create the staging folder: " + ec.message()});
  // Declared once the folder exists, so the returns below all remove it, success included. By then
  // install_bundle has finished with the staged files.
  struct Cleanup {
    fs::path folder;
    ~Cleanup() { remove_staging(folder); }
  } cleanup{staging};
  const fs::path package = staging / *name;

  auto downloaded = data::update::download_package(
      *manifest, package, client->allowlist, ctx.net, [&ctx](uint64_t done, uint64_t total) {
        post_phase(ctx.mailbox, {Phase::Downloading, {}, done, total, {}});
      });
  if (!downloaded) {
    if (downloaded.error().kind == data::update::UpdateError::Kind::DigestMismatch)
      return vek::Err(state::FlowError{"The downloaded update failed integrity verification."});
    return vek::Err(state::FlowError{"Download failed: " + downloaded.error().fmt()});
  }
  post_phase(ctx.mailbox, {Phase::Verifying});
  // Must succeed before install_bundle is called: a package that fails here returns while the
  // install folder has not yet been handed to the install step.
  auto staged = data::self_update::extract_and_verify(package, staging, manifest->version, ctx.release_key);
  if (!staged) return vek::Err(state::FlowError{std::move(staged).error().message});
  auto installed = data::self_update::install_bundle(*install, *staged);
  if (!installed) return vek::Err(state::FlowError{std::move(installed).error().message});

  // The new version is already installed at this point, so a failed audit write is only logged and
  // the run still succeeds.
  if (ctx.repo) {
    data::stored::AuditEntry entry;
    entry.action = data::stored::AuditAction::custom("update_staged");
    entry.actor = data::stored::AuditActor::User;
    entry.created_at = core::now_utc();
    entry.detail = "Vek " + manifest->version + " staged over " + ctx.version;
    if (auto written = data::repo::append_audit_entry(*ctx.repo, entry); !written)
      log::warn(kLogTarget, "failed to audit staged update: " + written.error().fmt());
  }
  post_phase(ctx.mailbox, {Phase::Ready, {}, 0, 0, install->string()});
  return *install;
}

void update_task(const UpdateTaskContext& ctx, std::atomic<bool>& in_progress) {
  auto ran = run_update(ctx);
  if (!ran) {
    remove_staging(ctx.staging);
    post_phase(ctx.mailbox, {Phase::Failed, std::move(ran).error().message, 0, 0, {}});
  }
  // Comes last so that whoever waits for the flag cannot start another run and then have this
  // run's Failed phase land on top of it. The release order makes this run's writes visible to a
  // thread that reads false with acquire.
  in_progress.store(false, std::memory_order_release);
}

}  // namespace vek::app::update_flow
