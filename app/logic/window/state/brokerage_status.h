#pragma once
// What the brokerage link and its syncs report: the linked accounts, each connection's
// status, the last attempt, each account's synced history, and the notices a resync changes.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vek::app::state {

struct LinkedAccount {
  std::string account_id;
  std::string name;
  friend bool operator==(const LinkedAccount&, const LinkedAccount&) = default;
};

struct ConnectionStatus {
  std::string connection_id;
  std::string status;
  friend bool operator==(const ConnectionStatus&, const ConnectionStatus&) = default;
};

struct SyncDetails {
  std::string first;
  std::string second;
  uint64_t accounts = 0;
  uint64_t transactions = 0;
  friend bool operator==(const SyncDetails&, const SyncDetails&) = default;
};

// The last brokerage sync attempt: when (as stored), whether the scheduler started it, the
// error when it failed, and how many attempts in a row have failed.
struct BrokerageSyncAttempt {
  std::string at;
  bool automatic = false;
  std::optional<std::string> error;
  uint32_t consecutive_failures = 0;
  friend bool operator==(const BrokerageSyncAttempt&, const BrokerageSyncAttempt&) = default;
};

// How far one linked account's transaction history is synced: the date it is synced through
// (normally "%Y-%m-%d"; none before the first transaction sync completed), its latest known
// activity, and what the history lacks.
struct TransactionSyncRow {
  std::string label;
  std::vector<std::string> missing_trades;
  std::optional<std::string> synced_through;
  std::optional<std::string> latest_activity;
  friend bool operator==(const TransactionSyncRow&, const TransactionSyncRow&) = default;
};

// A notice a resync may set, clear, or leave as it was.
struct ClearedNotice {};
using NoticeUpdate = std::variant<ClearedNotice, std::string>;

}  // namespace vek::app::state
