#pragma once
// What the import threads hand the window (the mailbox slots in brackets) and the window hands
// them back. Plans, statements and texts are shared read-only; nothing here is changed once
// built.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "app/logic/kit/state/view.h"
#include "core/datetime.h"
#include "core/import.h"
#include "core/records.h"
#include "data/import_commit/commit.h"

namespace vek::app::state {

// A planned import waiting for review [staged_import; a re-map's in review_update]. The
// plan holds the parsed statement.
struct StagedImport {
  std::shared_ptr<const core::import::ImportPlan> plan{};  // the base plan, default decisions
  core::LocalDateTime staged_at{};                         // when the plan was built
  // The decoded file text, kept so the columns can be mapped again; null for OFX and QFX.
  std::shared_ptr<const std::string> raw_text{};
  uint64_t file_size = 0;           // bytes, shown by the review; 0 when unknown
  std::optional<View> return_view;  // the page current when the import started
  friend bool operator==(const StagedImport&, const StagedImport&) = default;
};

// A re-map either replaces the staged import or says why it could not.
using ReviewUpdate = std::variant<StagedImport, std::string>;

// The review's plan of a large statement, derived on a thread of its own [review_plan]: the
// derivation it answers and the staged plan rebuilt with the decisions.
struct DerivedPlan {
  uint64_t generation = 0;
  std::shared_ptr<const core::import::ImportPlan> plan{};
};

// A committed import, which the review can show read-only [import_summary].
struct ImportSummary {
  std::string message;                        // the run's result message, as the activity log has it
  core::import::ImportDecisions decisions{};  // what the commit used
  std::shared_ptr<const core::import::ImportPlan> plan{};  // the base plan the commit used
  core::LocalDateTime committed_at{};
  data::import_commit::CommitSummary summary{};
  uint64_t file_size = 0;  // from the staged import
  // The run's activity-log entry, which opens this review again while it is the last one.
  uint64_t activity_sequence = 0;
  friend bool operator==(const ImportSummary&, const ImportSummary&) = default;
};

// How a run ended, for its toast [import_outcome]. `warnings` is already wrapped
// ("…; see the Activity Log").
struct ImportCompleted {
  std::string summary;
  std::optional<std::string> warnings;
};
struct ImportFailed {
  std::string message;
};
using ImportOutcome = std::variant<ImportCompleted, ImportFailed>;

// What the review's re-map asks of the import flow: read the kept text again under
// `column_map` (none: the defaults) and plan it afresh.
struct ColumnMapRequest {
  std::optional<core::CsvColumnMap> column_map;
  std::shared_ptr<const core::import::ImportPlan> plan;  // the staged plan
  std::shared_ptr<const std::string> raw_text;           // null for OFX and QFX
  bool remember = false;                                 // store the map for the header row the re-read finds
  bool look_up_online = true;                            // let the planning look new symbols up
  std::optional<View> return_view;
};

}  // namespace vek::app::state
