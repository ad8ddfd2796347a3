#pragma once
// The split sync: once per security and run, the splits of the last ten years become
// transactions of kind Split in every account that held the security before the split.
// Hand-entered and imported ledgers rarely carry splits, yet lots and returns are wrong
// without them. A synthesized row's id derives from its signature and each is recorded as
// written, so a later run adds no second row and never writes over the person's edit or
// deletion of one; a ratio the service corrected replaces the row it synthesized for that
// day (unless the person changed that one), and a split it no longer sends stays.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "app/logic/services/background/sync_loop.h"
#include "core/records.h"

namespace vek::app::background {

inline constexpr std::chrono::days kSplitWindow{3650};
inline constexpr std::string_view kSplitSource = "yahoo-splits";

// "yahoo-split-" and the first 32 hexadecimal digits of the SHA-256 of the signature.
std::string split_transaction_id(const core::Transaction& t);

// The Split row of one split in one account; none for a ratio that is zero, negative or
// has a zero denominator.
std::optional<core::Transaction> split_transaction(const core::AccountId& account,
                                                   const core::SecurityId& security, core::Date day,
                                                   const core::Decimal& numerator,
                                                   const core::Decimal& denominator);

void sync_splits(LoopState& loop, Cycle& cycle);

}  // namespace vek::app::background
