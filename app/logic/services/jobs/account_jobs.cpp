/*
 * Runs the account edits as jobs that check their input, write through the repository and turn a
 * failed check or write into text for the window. create_account and switch_tracking return an
 * Outcome and post nothing; the job functions at the end do the posting. After a successful write
 * a job calls refresh_accounts_and_snapshot and then posts its result, while a failed one posts
 * the error and skips the refresh. The display edit differs: it answers with notices under its
 * ticket and can set the change aside while another program holds the database.
 */
#include "app/logic/services/jobs/account_jobs.h"

#include <array>
#include <cstdio>
#include <utility>

#include "app/logic/support/config/config.h"
#include "core/money_fmt.h"
#include "core/records.h"
#include "core/unicode.h"
#include "data/repo/accounts.h"
#include "data/sha256.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

void post_result(const AccountJobEnv& env, const std::function<void(window::UiMailbox&)>& put) {
  env.job.mailbox.write(put);
}

// Absent text and text that trims to nothing come back alike, so a field of blanks counts as
// unset: "  " gives none, " 12 " gives "12". The result is a fresh string because t may only view
// the caller's text.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view t = core::unicode::trim(*text);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

state::Outcome<std::string> create_account(const AccountJobEnv& env, const core::AccountInput& form) {
  if (auto valid = core::account::validate(form); !valid) return Err(state::FlowError{valid.error().fmt()});
  // Validation saw the form as typed; from here on the trimmed name serves both the id and the
  // display name.
  const std::string name(core::unicode::trim(form.name));
  std::string institution(core::unicode::trim(form.institution));
  if (institution.empty()) institution = "Manual";
  // Read once, because the same instant goes into the id's hash and into the stored created_at.
  const core::Instant created_at =
      std::chrono::time_point_cast<std::chrono::nanoseconds>(env.job.clock_ref().wall());
  const auto& repo = *env.job.repo;
  auto id = manual_account_id(name, nanos_utc_text(created_at), [&](const std::string& candidate) {
    return data::repo::account_exists(repo, core::AccountId(candidate));
  });
  if (!id) return Err(state::FlowError{std::move(id).error().message});
  core::Account account;
  account.id = core::AccountId(*id);
  account.institution = std::move(institution);
  account.account_type = form.account_type;
  account.cash_currency = form.cash_currency;
  account.tracking = form.tracking;
  account.linked_via = core::LinkSource::Manual;
  account.created_at = created_at;
  account.source = "manual";
  account.display_name = name;
  account.color = form.color;
  account.account_number = trimmed_or_none(form.account_number);
  // The form waits on "Adding…": another program's hold is waited out as a rename's is, so a
  // script's short hold does not refuse the account.
  auto inserted = write_saying_holds(env.job, "account-create:held", "Account not added yet", [&] {
    return repo.with_transaction([&](data::sql::Connection& tx) -> data::repo::RepoResult<vek::Unit> {
      return data::repo::insert_account(repo, tx, account);
    });
  });
  if (!inserted) return Err(state::FlowError{write_failure(inserted.error())});
  return std::move(*id);
}

// The requested mode's word once the account has it.
state::Outcome<std::string> switch_tracking(const AccountJobEnv& env, const core::AccountId& id,
                                            bool snapshot) {
  const auto& repo = *env.job.repo;
  auto text = data::repo::account_tracking_text(repo, id);
  // An outer error is a failed read; an empty optional inside a good result is an id that matches
  // no account.
  if (!text) return Err(state::FlowError{text.error().fmt()});
  if (!*text) return Err(state::FlowError{"no account with id " + id.str()});
  const bool is_snapshot = **text == "snapshot";
  const std::string word = snapshot ? "Snapshot" : "Ledger";
  // An account already in the requested mode is a success without a write. This stands before the
  // transaction count, so asking for Snapshot on a Snapshot account passes whatever the account
  // holds.
  if (is_snapshot == snapshot) return word;
  if (snapshot) {
    auto count = data::repo::count_account_transactions(repo, id);
    if (!count) return Err(state::FlowError{count.error().fmt()});
    if (*count > 0)
      return Err(state::FlowError{
          "account has " +
          core::money_fmt::group_thousands_whole(core::Decimal(static_cast<int64_t>(*count))) +
          " transactions; only an account without any can switch to Snapshot"});
  }
  // The current mode is handed over as the word that was read, not rebuilt from the enum.
  auto stored = data::repo::set_account_tracking(
      repo, id, **text, snapshot ? core::Tracking::Snapshot : core::Tracking::Ledger);
  if (!stored) return Err(state::FlowError{write_failure(stored.error())});
  return word;
}

}  // namespace

std::string nanos_utc_text(core::Instant at) {
  // Rounds down, not toward zero, so the remainder stays within 0 to 999,999,999 even before 1970:
  // one nanosecond before the epoch is second -1 with remainder 999,999,999, where truncation
  // would leave -1.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(at);
  std::string whole = core::format_rfc3339_z(seconds);  // "…:07Z"
  whole.pop_back();
  char fraction[16];
  // Padding to nine digits keeps the place value: 5 ns past second 7 becomes "…:07.000000005Z".
  std::snprintf(fraction, sizeof fraction, ".%09lld",
                static_cast<long long>(std::chrono::nanoseconds(at - seconds).count()));
  return whole + fraction + "Z";
}

// The candidates follow from the name and time alone, so the same inputs give the same sequence;
// only the attempt number moves it on after an id is found taken.
Result<std::string, ManualAccountIdError> manual_account_id(
    std::string_view trimmed_name, std::string_view created_at,
    const std::function<data::stored::Result<bool>(const std::string&)>& taken) {
  using Kind = ManualAccountIdError::Kind;
  for (uint32_t attempt = 0; attempt < 1000; ++attempt) {
    std::string bytes(trimmed_name);
    bytes += created_at;
    // Appends the attempt as four bytes, lowest first, whatever the machine's byte order: attempt
    // 258 adds 2, 1, 0, 0. Changing this layout changes the ids that come out.
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>((attempt >> shift) & 0xff));
    const std::string candidate =
        std::string(core::account::kMadeUpIdPrefix) + data::sha256_hex(bytes).substr(0, 12);
    auto used = taken(candidate);
    // A failed look-up ends the search at once, since it says neither that the id is free nor that
    // it is taken.
    if (!used) return Err(ManualAccountIdError{Kind::LookupFailed, used.error().fmt()});
    if (!*used) return candidate;
  }
  return Err(ManualAccountIdError{Kind::AllTaken, "could not allocate a free manual account id"});
}

void refresh_accounts_and_snapshot(const AccountJobEnv& env) {
  if (env.reload_connections) env.reload_connections();
  if (!env.rebuild) return;
  std::string benchmark;
  if (env.benchmark_symbol) {
    // The lock covers only the copy; the rebuild below runs without it, so it does not block
    // others who need the symbol.
    std::lock_guard lock(env.benchmark_symbol->mu);
    benchmark = env.benchmark_symbol->value;
  }
  auto snapshot = env.rebuild(benchmark, config::load_base_currency());
  // Without a new snapshot nothing is posted, and the caller is not told: it still reports its own
  // write as done.
  if (!snapshot) return;
  env.job.mailbox.post_snapshot(std::move(*snapshot));
}

void account_display_update_job(const AccountJobEnv& env, const core::AccountId& id,
                                const std::optional<std::string>& display_name,
                                const std::optional<std::string>& color, uint64_t ticket) {
  const auto fail = [&](const std::string& error) {
    log::error(kLogTarget, "account display update failed: " + error);
    env.job.toast(toast::ToastKind::Error, "Account update failed", error);
    post_write_notice(env.job, ticket, state::WriteNotice::Stage::Refused, error);
  };
  const std::optional<std::string> name = trimmed_or_none(display_name);
  // Only a name that is present is checked; none goes through as a cleared name.
  if (name)
    if (auto checked = core::account::check_name(*name); !checked) return fail(checked.error().fmt());
  std::optional<std::string> key;
  if (color) {
    auto parsed = core::TagColor::parse(*color);
    if (!parsed) return fail("unknown account color key: " + *color);
    key = std::string(parsed->key());
  }
  // Another program's hold is waited out, so a rename made (or followed by a quit) while a
  // script holds the database is stored once it lets go; the editor keeps the typed name meanwhile,
  // and the data folder from the first hold, for a quit or a kill before the hold ends.
  std::optional<uint64_t> kept;
  // Handed to write_saying_holds as its callback for a hold. It posts the Held notice first, then
  // stores the edit with the values it would replace; when those cannot be had, nothing is kept
  // and the edit rests on the waiting write alone.
  const auto keep = [&] {
    post_write_notice(env.job, ticket, state::WriteNotice::Stage::Held);
    if (!env.job.kept) return;
    auto before = kept_over(*env.job.repo, KeptKind::AccountDisplay, id);
    if (!before) return;
    KeptWrite w;
    w.kind = KeptKind::AccountDisplay;
    w.account_id = id;
    w.display_name = name;
    w.color = key;
    w.before = std::move(*before);
    kept = env.job.kept->keep(std::move(w));
  };
  auto updated = write_saying_holds(
      env.job, "account-display:held", "Account change not saved yet",
      [&] { return data::repo::update_account_display(*env.job.repo, id, name, key); }, nullptr, keep, true);
  // kept is set only if the callback stored a copy. That copy is settled before the failure return
  // below: forgotten after a successful write, marked refused otherwise.
  if (kept) updated ? env.job.kept->forget(*kept) : env.job.kept->refused(*kept);
  if (!updated) return fail(write_failure(updated.error()));
  refresh_accounts_and_snapshot(env);
  post_write_notice(env.job, ticket, state::WriteNotice::Stage::Stored);
  env.job.mailbox.wake();
}

void manual_account_create_job(const AccountJobEnv& env, const core::AccountInput& form) {
  auto created = create_account(env, form);
  if (!created) {
    log::error(kLogTarget, "manual account creation failed: " + created.error().message);
    // Unlike the display edit, a failed creation shows no toast; it reaches the window through
    // account_created.
    post_result(env, [&](window::UiMailbox& m) { m.account_created.put(Err(created.error())); });
    return;
  }
  refresh_accounts_and_snapshot(env);
  post_result(env, [&](window::UiMailbox& m) { m.account_created.put(*created); });
}

void account_tracking_job(const AccountJobEnv& env, const core::AccountId& id, bool snapshot) {
  auto switched = switch_tracking(env, id, snapshot);
  if (!switched) {
    post_result(env, [&](window::UiMailbox& m) { m.account_update.put(Err(switched.error())); });
    return;
  }
  refresh_accounts_and_snapshot(env);
  post_result(env, [&](window::UiMailbox& m) {
    // The same text is posted when the account was in that mode already, since switch_tracking
    // returns the mode's word for both cases.
    m.account_update.put(std::optional<std::string>("Account switched to " + *switched));
  });
}

}  // namespace vek::app::jobs
