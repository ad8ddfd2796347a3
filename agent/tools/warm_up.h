#pragma once
// What the server reads once it listens, before any call comes: the portfolio's value
// history, cost basis, holdings list with its lots and accounts' cash with everything under
// them (ledger, holdings, securities, every security's bars, rates), the benchmark's bars and
// the notes, each kept by the read cache, so that the first calls cost what the later ones do
// and a call arriving meanwhile waits for these reads instead of making its own.

#include <string_view>

#include "agent/cancel.h"
#include "agent/context.h"
#include "agent/tools/allocation.h"

namespace vek::agent::tools {

// Blocks its thread on the read-only pool. Reads only for the switches that are on;
// stops between its steps once `cancel` is set; a failed read is logged and left for the
// calls to meet.
void warm_read_cache(const AgentContext& context, const CancelToken& cancel);
// The reads themselves, for the calls of `source` and the benchmark's bars; false when
// one failed or was cancelled.
bool warm_portfolio_reads(const PortfolioSource& source, std::string_view benchmark_symbol,
                          const CancelToken& cancel);

}  // namespace vek::agent::tools
