/*
 * Parses the kept text of a staged statement again under another column map and answers through
 * the mailbox's review_update. Each path ends in one answer: a message when there is no text or
 * planning fails, else a fresh StagedImport. The steps run in order: parse, remember the map if
 * asked, plan against the database.
 */
#include "app/logic/flows/import/remap.h"

#include <memory>
#include <string>
#include <utility>

#include "app/logic/support/config/config.h"
#include "data/import_csv/column_map.h"
#include "data/import_csv/reader.h"
#include "data/repo/settings.h"
#include "log/log.h"

namespace vek::app::import_flow {

void apply_column_map(const ImportContext& ctx, const state::ColumnMapRequest& request) {
  const core::ParsedStatement* old = request.plan ? request.plan->statement.get() : nullptr;
  const std::string source = old ? old->source_name : std::string();
  const auto answer = [&](state::ReviewUpdate update) {
    ctx.mailbox.write([&](window::UiMailbox& m) { m.review_update.put(std::move(update)); });
  };
  if (!request.raw_text) return answer(source + " has no column mapping to change");

  const core::CsvColumnMap map = request.column_map.value_or(core::CsvColumnMap::defaults());
  const data::import_csv::ReaderOptions options{map, data::import_csv::unnamed_account_key(source),
                                                config::base_currency(ctx.config())};
  // The hash is carried over, not computed: it covers the file's bytes, which the decoded text may
  // no longer match.
  core::ParsedStatement read = data::import_csv::parse_statement(options, *request.raw_text, source,
                                                                 old ? old->file_sha256 : std::string());
  // The raw text is the decoded one: how its bytes read stays what the first reading found.
  if (old) {
    read.encoding = old->encoding;
    read.bytes_not_text = old->bytes_not_text;
  }
  auto statement = std::make_shared<const core::ParsedStatement>(std::move(read));

  // Under the header the new reading found: the one the next file with it will show. A
  // mapping that reads nothing is not one to meet again.
  if (request.remember && statement->header && (!statement->rows.empty() || !statement->holdings.empty())) {
    auto stored =
        data::repo::set_setting(*ctx.repo, data::import_csv::column_map_key(statement->header->columns),
                                core::csv_column_map_to_json(map));
    if (!stored) log::warn(kLogTarget, "could not remember the column mapping: " + stored.error().fmt());
  }

  // The request can turn the lookup off, but cannot turn it on while the client is missing or
  // offline.
  const bool online = request.look_up_online && ctx.market_data_online();
  auto planned = plan_statement(ctx, statement, online);
  if (!planned) return answer("Could not re-read " + source + ": " + planned.error().fmt());
  answer(state::StagedImport{std::make_shared<const core::import::ImportPlan>(std::move(planned).value()),
                             local_now(ctx.clock_ref()), request.raw_text, request.raw_text->size(),
                             request.return_view});
}

}  // namespace vek::app::import_flow
