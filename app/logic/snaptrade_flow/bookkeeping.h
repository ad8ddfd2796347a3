#pragma once
// What the window shows of the brokerage link, read from the database: the accounts list
// with its shared last-sync label. Reads only; a read that fails gives an empty value and
// never a log line.

#include <vector>

#include "app/logic/main/mailbox/ui_mailbox.h"
#include "app/logic/state/flow_records.h"
#include "data/repo/repository.h"

namespace vek::app::snaptrade_flow {

// One row per stored account, in the order the accounts are stored. The last-sync label is
// the latest sync time of the connections, else the setting "sync.last_snaptrade_at", in
// local time as "%Y-%m-%d %H:%M", or "Never"; the same in every row. Counts that cannot be
// read are 0.
std::vector<state::AccountListRow> load_connections_state(const data::SqliteRepository& repo);

// Reads the rows into the window's brokerage mailbox, without waking it: the caller wakes
// once its own results are in too.
void post_connections_state(const data::SqliteRepository& repo, const main::MailboxHandle& mailbox);

}  // namespace vek::app::snaptrade_flow
