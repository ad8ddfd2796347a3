#pragma once
// Re-mapping the columns of a staged CSV statement: the kept text read again under the
// review's column map, the map remembered for the header row that read finds when asked,
// and the statement planned afresh. Only the staged import is replaced; no portfolio data
// is written.

#include "app/logic/flows/import/handover.h"
#include "app/logic/window/state/import_status.h"

namespace vek::app::import_flow {

// Blocks the calling thread (the request's own); answers once, in review_update: the
// replacement staged import, or "{source} has no column mapping to change" (no kept text:
// OFX and QFX) or "Could not re-read {source}: {why}".
void apply_column_map(const ImportContext& ctx, const state::ColumnMapRequest& request);

}  // namespace vek::app::import_flow
