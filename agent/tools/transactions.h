#pragma once
// list_transactions: the ledger newest first, narrowed by account, security, kind and
// trade-date window, one page at a time after a pair cursor of trade date and id. The
// database applies the filters; a call walks at most a window of the ledger from its
// cursor, and a page that ends before the ledger does, full or cut short by the window,
// says `truncated` with the cursor that goes on from where it stopped.

#include "agent/dto/transaction.h"
#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "agent/tools/params.h"

namespace vek::agent::tools {

// The most transactions one call walks, from its cursor on.
inline constexpr uint64_t kLedgerWindow = 50'000;

// Blocks its thread on the read-only pool. A cursor names a stored transaction (its trade
// date and id), kept by the filters or not, and the page starts right after it.
AgentResult<dto::TransactionsPageDto> list_transactions_body(const readonly::ReadOnlyPool& pool,
                                                             const ListTransactionsParams& params,
                                                             uint64_t window = kLedgerWindow);

}  // namespace vek::agent::tools
