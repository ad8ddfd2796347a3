/*
 * Runs the release check on the runtime's io context as one chain of posted work. A start timer
 * leads to due_test, which checks if due and arms a wait; the end of a wait leads back to
 * due_test, directly or through triggered. check_for_update asks for the release, sets the next
 * due time and posts a status or a message. The mutex guards the wait's generation and flag, since
 * the timer and a permit callback compete to end it.
 */
#include "app/logic/flows/update/check.h"

#include <mutex>
#include <utility>

#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include "app/logic/flows/update/log_target.h"
#include "app/logic/window/display/display_text.h"
#include "data/repo/settings.h"
#include "data/update/release.h"
#include "log/log.h"

namespace vek::app::update_flow {
namespace {

void post_message(const window::MailboxHandle& mailbox, std::string_view text) {
  mailbox.write([&](window::UiMailbox& m) { m.update_check_message.put(std::string(text)); });
}

// A status replaces the one not yet taken and drops a pending message with it.
void post_status(const window::MailboxHandle& mailbox, state::ReleaseDetails details) {
  mailbox.write([&](window::UiMailbox& m) {
    m.update_available.put(std::move(details));
    m.update_check_message.take();
  });
}

// True when this version is to be announced now; the stored version is written first.
bool announce(const UpdateCheckContext& ctx, const std::string& version) {
  if (!ctx.repo) return false;
  auto stored = data::repo::get_setting(*ctx.repo, kNotifiedVersionKey);
  // A failed read or a missing value counts as not yet announced. A failed write below is logged
  // and the version is still announced.
  if (stored && *stored && **stored == version) return false;
  auto written = data::repo::set_setting(*ctx.repo, kNotifiedVersionKey, version);
  if (!written) log::warn(kLogTarget, "could not persist notified update version: " + written.error().fmt());
  return true;
}

// Must be owned by a shared_ptr before start is called, as weak_from_this would otherwise be
// empty. Timers and permit callbacks hold weak pointers, so dropping the owner ends the loop;
// posted work holds a strong one until it has run.
class CheckLoop : public std::enable_shared_from_this<CheckLoop> {
 public:
  explicit CheckLoop(UpdateCheckContext ctx) : ctx_(std::move(ctx)) {}

  void start() {
    std::weak_ptr<CheckLoop> weak = weak_from_this();
    const data::Clock& clock = ctx_.runtime.clock();
    // A check-now request meanwhile keeps its permit for the first wait.
    clock.call_at(ctx_.runtime.io(), clock.now() + ctx_.first_delay, [weak] {
      if (auto self = weak.lock()) self->on_io([self] { self->due_test(); });
    });
  }

 private:
  bool offline() const { return ctx_.offline && ctx_.offline->load(); }

  void on_io(std::function<void()> f) { asio::post(ctx_.runtime.io(), std::move(f)); }

  void due_test() {
    const bool due = !next_due_ || ctx_.runtime.clock().now() >= *next_due_;
    // Being offline leaves next_due_ alone, so an overdue check runs at the first test after the
    // offline flag clears.
    if (due && !offline()) check_for_update(ctx_, next_due_);
    arm_wait();
  }

  void triggered() {
    if (offline())
      post_message(ctx_.mailbox, kOfflineMessage);
    else
      check_for_update(ctx_, next_due_);
    // Arms the next wait. A check just made has moved next_due_ 6 or 24 hours on, so this does not
    // check twice.
    due_test();
  }

  // Each wait has a fresh 30-minute timer; whichever of it and a request comes first
  // ends the wait, and the other finds a newer generation and does nothing.
  void arm_wait() {
    uint64_t gen = 0;
    {
      std::lock_guard lock(mu_);
      gen = ++gen_;
      waiting_ = true;
    }
    std::weak_ptr<CheckLoop> weak = weak_from_this();
    const data::Clock& clock = ctx_.runtime.clock();
    clock.call_at(ctx_.runtime.io(), clock.now() + kDueTestPeriod, [weak, gen] {
      if (auto self = weak.lock()) self->end_wait(gen, false);
    });
    listen(gen);
    if (ctx_.on_wait) ctx_.on_wait();
  }

  void listen(uint64_t gen) {
    if (!ctx_.trigger) return;
    std::weak_ptr<CheckLoop> weak = weak_from_this();
    std::lock_guard lock(mu_);
    if (!waiting_ || gen != gen_) return;
    // The callback posts, so one that runs at once never takes the lock held here.
    ctx_.trigger->when_ready([weak, gen] {
      if (auto self = weak.lock()) self->on_io([self, gen] { self->end_wait(gen, true); });
    });
  }

  void end_wait(uint64_t gen, bool woken) {
    bool listen_again = false;
    {
      std::lock_guard lock(mu_);
      if (!waiting_ || gen != gen_) return;
      // A wake-up is no permit: if try_take fails, this wait goes on and listens again. A timer
      // end leaves a pending permit in place for the next wait.
      if (woken && !ctx_.trigger->try_take())
        listen_again = true;
      else
        waiting_ = false;
    }
    // listen locks mu_ itself, so it is called after the lock is released.
    if (listen_again) {
      listen(gen);
      return;
    }
    auto self = shared_from_this();
    if (woken)
      on_io([self] { self->triggered(); });
    else
      on_io([self] { self->due_test(); });
  }

  UpdateCheckContext ctx_;
  NextDue next_due_;  // touched only by the loop's one chain of work
  std::mutex mu_;
  uint64_t gen_ = 0;
  bool waiting_ = false;
};
}  // namespace

void check_for_update(const UpdateCheckContext& ctx, NextDue& next_due) {
  const data::Clock& clock = ctx.runtime.clock();
  auto answer = data::release::fetch_release(*ctx.client);
  if (!answer) {
    next_due = clock.now() + kAfterFailure;
    log::warn(kLogTarget, "update check did not complete: " + answer.error().fmt());
    post_message(ctx.mailbox, kUnreachableMessage);
    return;
  }
  // Any answer counts, even one with no build or an invalid version, so the next scheduled check
  // is 24 hours away.
  next_due = clock.now() + kAfterAnswer;
  const data::release::Judgement judgement = data::release::judge(*answer, ctx.running_version);
  state::ReleaseDetails details;
  switch (judgement) {
    case data::release::Judgement::NoBuild: post_message(ctx.mailbox, kNoBuildMessage); return;
    case data::release::Judgement::InvalidVersion:
      log::warn(kLogTarget, "update check returned an unparseable version; keeping previous status",
                {{"latest", answer->version}});
      post_message(ctx.mailbox, kInvalidVersionMessage);
      return;
    case data::release::Judgement::UpToDate: details.outcome = 0; break;
    case data::release::Judgement::UpdateAvailable: details.outcome = 1; break;
    case data::release::Judgement::UpdateRequired: details.outcome = 2; break;
  }
  details.version = answer->version;
  // The order matters: announce writes the version to the settings, so it runs just for outcome 1.
  // A required update, outcome 2, is posted with notify false and stores nothing.
  details.notify = details.outcome == 1 && announce(ctx, answer->version);
  details.checked_at = window::local_timestamp_text(clock.wall());
  post_status(ctx.mailbox, std::move(details));
}

std::shared_ptr<void> check_loop(UpdateCheckContext ctx) {
  auto loop = std::make_shared<CheckLoop>(std::move(ctx));
  loop->start();
  return loop;
}

}  // namespace vek::app::update_flow
