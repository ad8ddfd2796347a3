#pragma once
// list_transactions: the newest 50,000 transactions, filtered in memory by account,
// security, kind and trade-date window, one page at a time after a pair cursor of trade
// date and id. The last page says `truncated` when older transactions the filters keep
// lie beyond those 50,000.

#include "agent/dto/transaction.h"
#include "agent/readonly/access.h"
#include "agent/reply.h"
#include "agent/tools/params.h"

namespace vek::agent::tools {

// The most transactions the tool ever looks at, newest first.
inline constexpr uint64_t kLedgerWindow = 50'000;

// Blocks its thread on the read-only pool.
AgentResult<dto::TransactionsPageDto> list_transactions_body(const readonly::ReadOnlyPool& pool,
                                                             const ListTransactionsParams& params);

}  // namespace vek::agent::tools
