/*
 * Runs a snapshot rebuild for the window and turns its outcome into log lines and one toast.
 * reported_rebuild passes the error or the success to BuildReport, which keeps the text of the
 * failure last told and decides under its mutex whether there is anything new to say. Toasts are
 * not touched directly: closures are queued in the mailbox's finished_work.
 */
#include "app/logic/services/workers/snapshot/build_report.h"

#include "app/logic/kit/toast/toast.h"
#include "log/log.h"

namespace vek::app::services::snapshot {

namespace {
constexpr std::string_view kReportTarget = "vek";
}  // namespace

std::string build_failed_body(std::string_view reason) {
  std::string body(reason);
  // The suffix starts with its own full stop, so "The quotes could not be read." must lose its
  // stop first or the toast would read "read..".
  if (!body.empty() && body.back() == '.') body.pop_back();
  // One paragraph: the notice shows its body as one.
  return body +
         ". Nothing was changed; until this is mended, the figures shown are those of the last "
         "complete read, if any.";
}

void BuildReport::failed(const window::MailboxHandle& mailbox,
                         const data::history::SnapshotBuildError& error) {
  const std::string logged = error.logged();
  {
    std::lock_guard lock(mu_);
    // Compared on the logged text, not on the message shown: the same sentence with another detail
    // is told again.
    if (told_ == logged) return;
    told_ = logged;
  }
  log::error(kReportTarget, "portfolio snapshot rebuild failed: " + logged);
  // Without a ui there is nowhere to show the toast; the log line above has been written all the
  // same.
  if (!mailbox.ui) return;
  mailbox.write([body = build_failed_body(error.message)](window::UiMailbox& m) {
    m.finished_work.push_back([body] {
      toast::push_until_dismissed_about(kBuildFailedSubject, toast::ToastKind::Error, kBuildFailedTitle,
                                        body);
    });
  });
}

void BuildReport::succeeded(const window::MailboxHandle& mailbox) {
  {
    std::lock_guard lock(mu_);
    // Nothing told means no toast to withdraw, so an ordinary success queues no work. Clearing
    // told_ lets the same reason be told again should it return.
    if (told_.empty()) return;
    told_.clear();
  }
  if (!mailbox.ui) return;
  mailbox.write(
      [](window::UiMailbox& m) { m.finished_work.push_back([] { toast::withdraw(kBuildFailedSubject); }); });
}

std::optional<state::PortfolioSnapshot> reported_rebuild(const data::SqliteRepository& repo,
                                                         data::history::SparklineCache& sparklines,
                                                         std::string_view benchmark, core::Currency base,
                                                         std::shared_ptr<const state::TagWrites> tag_writes,
                                                         BuildReport& report,
                                                         const window::MailboxHandle& mailbox) {
  BuildEnvironment env = BuildEnvironment::current();
  env.tag_writes = std::move(tag_writes);
  auto built = rebuild_portfolio_snapshot(repo, sparklines, benchmark, base, env);
  // None reaches the window, which keeps what it shows and says why.
  if (!built) {
    report.failed(mailbox, built.error());
    return std::nullopt;
  }
  report.succeeded(mailbox);
  return std::move(built).value();
}

}  // namespace vek::app::services::snapshot
