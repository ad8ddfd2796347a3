#pragma once
// The spine of a statement import, from the chosen file to a commit or a staged review:
// read the file, report what was read, plan it against the database, then commit at once
// when the layout is known and nothing needs the user, else stage it for the review page.
// Nothing is written before the commit; every result reaches the window through the
// mailbox, and the import's first activity line ends as its failure, its staging or its
// commit report.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/logic/flows/import/handover.h"
#include "app/logic/kit/platform/file_chooser.h"
#include "core/import.h"

namespace vek::app::import_flow {

// The open panel of the import command: "Import a brokerage statement" with the filters
// brokerage statements, CSV, and OFX / QFX.
platform::FilePanel statement_panel();

// Blocks the calling thread, the request's own, until the import is committed, staged or
// has failed.
void start_import(const ImportContext& ctx, const std::filesystem::path& path);

// "Read 3 transactions and 0 holdings from trades.csv (Interactive Brokers layout) for
// account U1234567"; " across 2 accounts" for several, nothing for none.
std::string statement_summary(const core::ParsedStatement& statement);

// "Skipped 5 rows the reader could not use: r1; r2; r3; and 2 more"; none without skipped
// rows.
std::optional<std::string> skipped_rows_text(const core::ParsedStatement& statement);

// Why a statement with neither rows nor holdings cannot be imported, naming the first
// thing the reader could not use: "bad.csv had no usable rows (row 1: unparseable date
// "someday"). 1 row was skipped; the Activity Log lists why."
std::string no_usable_rows_message(std::string_view file_name, uint64_t skipped,
                                   std::span<const std::string> warnings = {});

// Review is skipped only for a known layout that the reader read whole, whose accounts and
// symbols all map to stored ones, with nothing left to decide, when the user asked for it.
bool skips_review(bool skip_review_for_known_layouts, const core::ParsedStatement& statement,
                  const core::import::ImportPlan& plan);

}  // namespace vek::app::import_flow
