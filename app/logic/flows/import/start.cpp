/*
 * Takes a chosen file to a staged review or straight to run_import. start_import reads the file,
 * reports what was read, gives up when there is nothing to import, plans the statement, and lets
 * skips_review choose the ending. The text helpers turn the reader's counts and warnings into
 * activity lines and failure messages. One sequence number links the opening activity line to its
 * ending, and the parsed statement is shared with the plan rather than read again.
 */
#include "app/logic/flows/import/start.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/logic/flows/import/plural.h"
#include "app/logic/flows/import/read.h"
#include "app/logic/flows/import/run.h"
#include "app/logic/kit/activity/activity.h"
#include "app/logic/support/config/config.h"
#include "core/config/sections.h"
#include "log/log.h"

namespace vek::app::import_flow {

namespace {
constexpr size_t kWarningsShown = 3;

bool skip_configured(const core::config::LayeredConfig& layers) {
  // A table that does not read as the import section means no skipping, silently.
  return core::config::get_import(layers).value_or({}).skip_review_for_known_layouts;
}
}  // namespace

platform::FilePanel statement_panel() {
  platform::FilePanel panel;
  panel.title = "Import a brokerage statement";
  panel.filters = {
      {"Brokerage statements", {"csv", "ofx", "qfx", "txt"}},
      {"CSV", {"csv"}},
      {"OFX / QFX", {"ofx", "qfx"}},
  };
  return panel;
}

std::string statement_summary(const core::ParsedStatement& st) {
  std::string accounts;
  if (st.accounts.size() == 1)
    accounts = " for account " + st.accounts.front();
  else if (st.accounts.size() > 1)
    accounts = " across " + std::to_string(st.accounts.size()) + " accounts";
  return "Read " + std::to_string(st.rows.size()) + " transactions and " +
         std::to_string(st.holdings.size()) + " holdings from " + st.source_name + " (" +
         layout_label(st.layout) + " layout)" + accounts;
}

std::optional<std::string> skipped_rows_text(const core::ParsedStatement& st) {
  if (st.skipped == 0) return std::nullopt;
  std::string text =
      "Skipped " + std::to_string(st.skipped) + " row" + plural(st.skipped) + " the reader could not use";
  if (st.warnings.empty()) return text;
  const size_t shown = std::min(st.warnings.size(), kWarningsShown);
  text += ": ";
  for (size_t i = 0; i < shown; ++i) text += (i ? "; " : "") + st.warnings[i];
  // Adds the warnings kept but not shown to those the statement merely counts. With 4 kept and
  // more_warnings at 2, 3 are shown and 4 - 3 + 2 gives "and 3 more".
  if (const uint64_t more = st.warnings.size() - shown + st.more_warnings; more != 0)
    text += "; and " + std::to_string(more) + " more";
  return text;
}

std::string no_usable_rows_message(std::string_view file_name, uint64_t skipped,
                                   std::span<const std::string> warnings) {
  if (skipped > 0) {
    std::string text = std::string(file_name) + " had no usable rows";
    if (!warnings.empty()) text += " (" + warnings.front() + ")";
    return text + ". " + std::to_string(skipped) + " row" + plural(skipped) +
           (skipped == 1 ? " was" : " were") + " skipped; the Activity Log lists why.";
  }
  return std::string(file_name) + " contains no transactions or holdings Vek recognises.";
}

bool skips_review(bool skip_review_for_known_layouts, const core::ParsedStatement& st,
                  const core::import::ImportPlan& plan) {
  using core::import::AccountChoice;
  using core::import::SecurityChoice;
  if (!skip_review_for_known_layouts) return false;
  // An empty or "generic" layout counts as unknown, so such a file goes to review whatever the
  // setting.
  if (st.layout.empty() || st.layout == "generic") return false;
  if (st.skipped != 0) return false;
  // all_of is true for an empty list, so a file without securities passes the symbols test; a
  // single default choice other than Existing sends the import to review.
  const bool accounts_stored = std::all_of(plan.accounts.begin(), plan.accounts.end(), [](const auto& a) {
    return a.default_choice.template as<AccountChoice::Existing>() != nullptr;
  });
  const bool symbols_stored = std::all_of(plan.securities.begin(), plan.securities.end(), [](const auto& s) {
    return s.default_choice.template as<SecurityChoice::Existing>() != nullptr;
  });
  return accounts_stored && symbols_stored && plan.needs_attention == 0 && plan.ready;
}

void start_import(const ImportContext& ctx, const std::filesystem::path& path) {
  using activity::ActivityKind;
  const std::string file = statement_file_name(path);
  const uint64_t sequence = post_running(ctx, "Importing " + file + "…");
  // Read once, so the base currency for reading and the skip setting tested later come from the
  // same configuration.
  const core::config::LayeredConfig layers = ctx.config();

  auto read = read_statement(*ctx.repo, config::base_currency(layers), path);
  if (!read) {
    const std::string why = read.error().fmt();
    log::error(kLogTarget, "failed to parse import file", {{"error", why}});
    report_import_failure(ctx, sequence, "Failed to read " + file + ": " + why);
    return;
  }
  StatementFile statement_file = std::move(read).value();
  // The statement moves into shared, constant storage because the plan keeps it beyond this call,
  // in the staged import. The raw text and size stay in statement_file and are used below.
  auto statement = std::make_shared<const core::ParsedStatement>(std::move(statement_file.statement));
  const core::ParsedStatement& st = *statement;

  // The summary and the skipped rows are posted before the emptiness test, since the failure
  // message for a file without usable rows points to the Activity Log for the reasons.
  post_finished(ctx, activity::kSucceeded, statement_summary(st));
  if (auto skipped = skipped_rows_text(st)) post_finished(ctx, activity::kFailed, std::move(*skipped));
  if (st.rows.empty() && st.holdings.empty()) {
    report_import_failure(ctx, sequence, no_usable_rows_message(file, st.skipped, st.warnings));
    return;
  }

  auto planned = plan_statement(ctx, statement, ctx.market_data_online());
  if (!planned) {
    const std::string why = planned.error().fmt();
    log::error(kLogTarget, "failed to plan import", {{"error", why}});
    report_import_failure(ctx, sequence, "Failed to plan " + file + ": " + why);
    return;
  }
  state::StagedImport staged{std::make_shared<const core::import::ImportPlan>(std::move(planned).value()),
                             local_now(ctx.clock_ref()), std::move(statement_file.raw_text),
                             statement_file.file_size, ctx.return_view};

  // The import's first activity line is finished here because run_import opens one of its own.
  // Default decisions suffice: skips_review has made sure that accounts and securities default to
  // stored ones and nothing needs attention.
  if (skips_review(skip_configured(layers), st, *staged.plan)) {
    std::string message = "Importing " + file + "…";
    activity::log_activity(ActivityKind::Import, false, message);
    post_update(ctx, sequence, std::move(message), activity::kSucceeded, activity::kFinished);
    run_import(ctx, staged, core::import::ImportDecisions{});
    return;
  }

  std::string message = "Read " + file + "; waiting for review";
  activity::log_activity(ActivityKind::Import, false, message);
  post_update(ctx, sequence, std::move(message), activity::kSucceeded, activity::kFinished);
  post_finished(ctx, activity::kSucceeded, "Waiting for review");
  // Staging comes last, after the activity lines, and moves staged away, so nothing may use it
  // afterwards.
  ctx.mailbox.write([&](window::UiMailbox& m) { m.staged_import.put(std::move(staged)); });
}

}  // namespace vek::app::import_flow
