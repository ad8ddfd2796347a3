/*
 * Fills an empty portfolio with demo data and tells the window how it went. Control runs from the
 * account check through the seeding and the optional vault pass to the rebuilt snapshot and notes,
 * and ends in one report, on success or failure. The vault pass may finish on another thread after
 * load_demo has returned, so the write gate travels with its callback and is released explicitly
 * after the report.
 */
#include "app/logic/flows/demo/demo_flow.h"

#include <mutex>
#include <utility>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/window/effects/notes_refresh.h"
#include "core/datetime.h"
#include "data/clock.h"
#include "data/repo/accounts.h"
#include "log/log.h"

namespace vek::app::demo_flow {

namespace {

using Gate = std::shared_ptr<services::WriteGateGuard>;

// The report comes before the release, so another writer can take the gate only once this result
// is in the mailbox. Releasing explicitly also avoids waiting for the last copy of the shared
// guard to go.
void fail(const DemoLoadEnv& env, uint64_t sequence, const Gate& gate, std::string text) {
  report_demo_result(env.mailbox, sequence, Err(state::FlowError{std::move(text)}));
  gate->release();
}

// After the vault pass: the snapshot and notes for the window, then the report.
void finish(const DemoLoadEnv& env, uint64_t sequence, const Gate& gate,
            const data::demo::DemoSeedSummary& summary) {
  const std::string benchmark = env.benchmark_symbol ? env.benchmark_symbol() : std::string("SPY");
  const core::Currency base = env.base_currency ? env.base_currency() : core::Currency::USD;
  std::optional<state::PortfolioSnapshot> snapshot;
  if (env.rebuild) snapshot = env.rebuild(benchmark, base);
  // Counted before the mailbox may free a snapshot equal to the one shown.
  const std::optional<size_t> held =
      snapshot ? std::optional<size_t>(state::held_security_count(snapshot->positions)) : std::nullopt;
  env.mailbox.drop_unchanged(snapshot);
  window::NotesUpdate notes = window::refresh_notes(*env.repo);
  // Reads here, on the worker and before the mailbox is locked; only the function it returns is
  // left for the window's thread.
  std::function<void()> lists = env.reload_lists ? env.reload_lists() : nullptr;
  {
    // No wake: the report right after wakes the window once for all of it.
    std::lock_guard lock(env.mailbox.ui->mu);
    window::UiMailbox& m = env.mailbox.ui->value;
    if (snapshot) m.snapshot.put(std::move(*snapshot));
    m.notes.put(std::move(notes));
    if (lists) m.finished_work.push_back(std::move(lists));
    m.refresh_after_import = true;  // the data was replaced: fetch its prices
  }
  // Comes after the data is in place, so the wake finds the snapshot and notes together with the
  // result.
  report_demo_result(env.mailbox, sequence, summary_text(summary, held));
  gate->release();
}

}  // namespace

// With no count the holdings drop out, as in "3 accounts, 412 transactions, 7 notes."; a count of
// zero is still shown.
std::string summary_text(const data::demo::DemoSeedSummary& s, std::optional<size_t> held_securities) {
  const std::string holdings = held_securities ? std::to_string(*held_securities) + " holdings, " : "";
  return std::to_string(s.accounts) + " accounts, " + holdings + std::to_string(s.transactions()) +
         " transactions, " + std::to_string(s.notes) + " notes.";
}

void load_demo(services::WriteGateGuard gate, const DemoLoadEnv& env, uint64_t sequence) {
  // A std::function must be copyable, so the callback below shares the guard through a pointer
  // instead of owning it.
  const Gate held = std::make_shared<services::WriteGateGuard>(std::move(gate));

  // The gate is already held, so no other writer that takes it can add an account between this
  // check and the seeding.
  auto accounts = data::repo::list_accounts(*env.repo);
  if (!accounts) return fail(env, sequence, held, "could not read accounts: " + accounts.error().fmt());
  if (!accounts->empty()) return fail(env, sequence, held, std::string(kNotEmptyText));

  const core::Date today = data::local_calendar_date(env.clock->wall());
  auto seeded = data::demo::seed(*env.repo, today, *env.clock);
  // The log gets the full error, the window only its context.
  if (!seeded) {
    log::warn(kLogTarget, "demo seeding failed; nothing of it was kept", {{"error", seeded.error().fmt()}});
    return fail(env, sequence, held, seeded.error().context);
  }

  // Captures by value because the callback may outlive this call and its `env` reference. A vault
  // failure is only logged: the seeded data stands and the load still reports success.
  auto after_vault = [env, sequence, held, summary = *seeded](std::optional<std::string> vault_error) {
    if (vault_error) log::warn(kLogTarget, "demo notes vault reconcile failed: " + *vault_error);
    finish(env, sequence, held, summary);
  };
  // A false answer means the callback will not be called, so it is called here; without that the
  // gate would stay held and the load would never report.
  if (!env.reconcile || !env.reconcile(after_vault)) after_vault(std::nullopt);
}

void report_demo_result(const window::MailboxHandle& mailbox, uint64_t sequence,
                        state::Outcome<std::string> result) {
  const bool failed = !result.ok();
  // Built before the result is moved into the slot below, since both need its text.
  std::string text = failed ? "Demo portfolio failed: " + result.error().message
                            : "Demo portfolio loaded: " + result.value();
  activity::log_activity(activity::ActivityKind::Ui, failed, text);
  window::ActivityUpdate update;
  update.message = std::move(text);
  update.sequence = sequence;
  update.outcome = failed ? activity::kFailed : activity::kSucceeded;
  update.status = failed ? activity::kStateFailed : activity::kFinished;
  state::Outcome<std::optional<std::string>> slot =
      failed
          ? state::Outcome<std::optional<std::string>>(Err(std::move(result).error()))
          : state::Outcome<std::optional<std::string>>(std::optional<std::string>(std::move(result).value()));
  // One write carries both, so the window sees the activity line finish and the demo result arrive
  // together.
  mailbox.write([&](window::UiMailbox& m) {
    m.activity_posts.emplace_back(std::move(update));
    m.demo_result.put(std::move(slot));
  });
}

}  // namespace vek::app::demo_flow
