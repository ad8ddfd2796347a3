#pragma once
// What the window's write jobs reach: the database, the window's mailbox, the toast sink and
// the clock. A job runs on a runtime worker from start to end, never touches view state and
// reports through the mailbox, a toast or the log only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/logic/kit/toast/toast.h"
#include "app/logic/services/jobs/failed_note_saves.h"
#include "app/logic/services/jobs/kept_writes.h"
#include "app/logic/services/workers/pending_writes.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "data/clock.h"
#include "data/env.h"
#include "data/error.h"
#include "data/repo/repository.h"

namespace vek::app::jobs {

inline constexpr std::string_view kLogTarget = "vek";

// The failure's own message: what a wrapped error says, without the kind in front.
std::string error_text(const data::DataError& error);
// A write's failure as the window tells it: one another program's hold on the database ended
// (a script, a second tool on the file) says so as data::stored::held_elsewhere_text, so the
// person tries again once it lets go; one the disk refused (full, or failing) says so as
// data::stored::disk_refused_text; a read-only database as data::stored::read_only_text;
// any other its own text (data::stored::refused_write_text).
std::string write_failure(const data::stored::Error& error);

// How long a setting another program's hold on the database refused is tried again: with the
// last try's busy wait, within the quit's wait for the writes it counts.
inline constexpr std::chrono::seconds kHeldSettingRetryFor{20};

struct JobEnv {
  std::shared_ptr<data::SqliteRepository> repo;
  window::MailboxHandle mailbox;
  std::shared_ptr<toast::ToastSink> toasts;       // null: the process-wide sink
  std::shared_ptr<const data::Clock> clock;       // null: the system clock
  data::Env env = data::Env::process();           // where the data and notes folders are found
  services::PendingWritesHandle writes;           // null: quitting does not wait for the writes
  std::shared_ptr<FailedNoteSaves> failed_notes;  // null: a failed note save is not tried again here
  std::shared_ptr<KeptWrites> kept;               // null: typed work a hold refused is not kept
  std::chrono::milliseconds held_retry_for = kHeldSettingRetryFor;

  // A write job the quit waits for (see `main::PendingWrites`).
  template <class F>
  std::function<void()> write(F job) const {
    return services::counted_write(writes, std::move(job));
  }

  const data::Clock& clock_ref() const { return clock ? *clock : *data::SystemClock::shared(); }
  void toast(toast::ToastKind kind, std::string_view title, std::optional<std::string_view> body) const;
  // A toast about `subject`, which a later withdrawal of it drops, shown or waiting.
  void toast_about(std::string_view subject, toast::ToastKind kind, std::string_view title,
                   std::optional<std::string_view> body) const;
  void withdraw_toasts(std::string_view subject) const;
  void toast_throttled(std::string_view key, uint64_t min_seconds, toast::ToastKind kind,
                       std::string_view title, std::optional<std::string_view> body) const;
};

// Runs `write` through another program's holds on the database (services::write_through_holds,
// for the env's `held_retry_for`), saying `waiting_title` under `subject` while it waits and
// withdrawing that once the wait is over; `waited`, when given, tells whether it was said, and
// `on_hold`, when given, is run once at the first hold. A hold that outlasts the wait once the
// quit has begun has the change named for the next start ("Tag change not saved"), unless
// `keeps_typed` (the caller keeps the typed work itself, see KeptWrites).
data::stored::Result<vek::Unit> write_saying_holds(
    const JobEnv& env, std::string_view subject, std::string_view waiting_title,
    const std::function<data::stored::Result<vek::Unit>()>& write, bool* waited = nullptr,
    const std::function<void()>& on_hold = {}, bool keeps_typed = false);

// A write the window handed on under `ticket` (state::next_write_ticket): its word into the
// mailbox's account notices, for the form that asked.
void post_write_notice(const JobEnv& env, uint64_t ticket, state::WriteNotice::Stage stage,
                       std::string text = {});

// Stores a setting through `write`, waiting out another program's hold on the database: tried
// again every half second for the env's `held_retry_for`, so a switch the window shows flipped
// is stored once the hold ends. The person hears, under `label` ("Encryption setting"), that it
// waits, then that it was saved, or that it was not once the wait is over. Any other failure
// comes back at once, as does the last refusal.
data::stored::Result<vek::Unit> write_setting_through_holds(
    const JobEnv& env, std::string_view label, const std::function<data::stored::Result<vek::Unit>()>& write);

}  // namespace vek::app::jobs
