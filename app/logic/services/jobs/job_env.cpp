/*
 * Carries a write job's word to the person and wraps its writes in the wait for another program's
 * hold. The toast calls go to the env's own sink when it has one, else to the process-wide one. A
 * setting goes through write_setting_through_holds, which leaves the retrying and the waiting
 * toast to write_saying_holds and then says how it ended, while post_write_notice reports through
 * the mailbox instead.
 */
#include "app/logic/services/jobs/job_env.h"

#include <utility>

namespace vek::app::jobs {

std::string error_text(const data::DataError& error) {
  if (auto cause = error.cause()) return cause->message;
  return error.fmt();
}

std::string write_failure(const data::stored::Error& error) {
  return data::stored::refused_write_text(error).value_or(error.fmt());
}

void JobEnv::toast(toast::ToastKind kind, std::string_view title,
                   std::optional<std::string_view> body) const {
  if (toasts)
    toasts->push(kind, title, body);
  else
    toast::push(kind, title, body);
}

void JobEnv::toast_about(std::string_view subject, toast::ToastKind kind, std::string_view title,
                         std::optional<std::string_view> body) const {
  if (toasts)
    toasts->push_about(subject, kind, title, body);
  else
    toast::push_about(subject, kind, title, body);
}

void JobEnv::withdraw_toasts(std::string_view subject) const {
  if (toasts)
    toasts->withdraw(subject);
  else
    toast::withdraw(subject);
}

void JobEnv::toast_throttled(std::string_view key, uint64_t min_seconds, toast::ToastKind kind,
                             std::string_view title, std::optional<std::string_view> body) const {
  if (toasts)
    toasts->push_throttled(key, min_seconds, kind, title, body);
  else
    toast::push_throttled(key, min_seconds, kind, title, body);
}

data::stored::Result<vek::Unit> write_saying_holds(
    const JobEnv& env, std::string_view subject, std::string_view waiting_title,
    const std::function<data::stored::Result<vek::Unit>()>& write, bool* waited,
    const std::function<void()>& on_hold, bool keeps_typed) {
  // Set by the hold callback through its reference, so it says something only once
  // write_through_holds has returned.
  bool told = false;
  auto done = services::write_through_holds(env.held_retry_for, write, [&] {
    told = true;
    env.toast_about(subject, toast::ToastKind::Warning, waiting_title,
                    "Another program holds the database. Vek saves the change once it is free.");
    if (on_hold) on_hold();
  });
  // The wait's word ends with it: a "not saved yet" left standing beside "saved" says the
  // change is still not stored.
  if (told) env.withdraw_toasts(subject);
  if (waited) *waited = told;
  // Nobody sees the toast once the window has gone: the next start says it.
  if (!done && done.error().held_elsewhere() && !keeps_typed && env.kept && env.kept->quit_begun()) {
    std::string what(waiting_title);
    // "Tag change not saved yet" loses its last four characters and is kept as "Tag change not
    // saved": by the next start nothing is waiting any more.
    if (what.ends_with(" yet")) what.resize(what.size() - 4);
    env.kept->lost_at_quit(std::move(what));
  }
  return done;
}

void post_write_notice(const JobEnv& env, uint64_t ticket, state::WriteNotice::Stage stage,
                       std::string text) {
  env.mailbox.write([&](window::UiMailbox& m) {
    m.account_write_notices.push_back({ticket, stage, std::move(text)});
  });
}

data::stored::Result<vek::Unit> write_setting_through_holds(
    const JobEnv& env, std::string_view label,
    const std::function<data::stored::Result<vek::Unit>()>& write) {
  const std::string what(label);
  bool told = false;
  // The label is part of the subject, so the end of one setting's wait does not withdraw another
  // setting's toast.
  auto done = write_saying_holds(env, "setting-save:" + what, what + " not saved yet", write, &told);
  if (done) {
    // A setting stored without a wait stays silent; "saved" only answers an earlier "not saved
    // yet".
    if (told) env.toast(toast::ToastKind::Success, what + " saved", std::nullopt);
  } else if (done.error().held_elsewhere()) {
    // A failure that is no hold gets no toast here and goes back to the caller to tell.
    env.toast(toast::ToastKind::Error, what + " not saved",
              "Another program held the database too long, so the change was not saved. Set it "
              "again once it lets go.");
  }
  return done;
}

}  // namespace vek::app::jobs
