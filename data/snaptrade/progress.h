#pragma once
// What a brokerage sync reports while it runs, and the activity line of each event.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vek::data::snaptrade {

struct SyncProgress {
  struct Started {};
  struct Connecting {
    std::string brokerage;
  };
  struct FoundAccounts {
    uint64_t count = 0;
  };
  struct AccountSynced {
    std::string account;
    uint64_t positions = 0;
  };
  struct AccountTransactions {
    std::string account;
    uint64_t count = 0;
  };
  struct NewHoldings {
    std::vector<std::string> names;
  };
  struct Finished {
    bool partial = false;
    uint64_t accounts_synced = 0;
    uint64_t positions = 0;
    uint64_t transactions_written = 0;
    uint64_t new_transactions = 0;
  };
  using Event = std::variant<Started, Connecting, FoundAccounts, AccountSynced, AccountTransactions,
                             NewHoldings, Finished>;
  Event event;

  // The activity line; none for Started, Finished and NewHoldings without names.
  // (Also known as snaptrade::progress_message.)
  std::optional<std::string> text() const;
};

}  // namespace vek::data::snaptrade
