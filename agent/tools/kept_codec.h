#pragma once
// The window's value history, the whole ledger's cost basis and the cash of the accounts
// whose rows give it, as kept in the database across starts: every figure as it was
// computed (each decimal by its coefficient, scale and sign, each series value by its
// bits), so that what is read back equals what was written.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "agent/tools/reconstruction.h"
#include "core/cost_basis.h"

namespace vek::agent::tools {

std::vector<uint8_t> encode_history(const PerformanceHistory& history);
// None for bytes this build did not write (a cut or altered payload among them).
std::optional<PerformanceHistory> decode_history(std::span<const uint8_t> bytes);

std::vector<uint8_t> encode_lots(const vek::core::cost_basis::LedgerBasis& lots);
std::optional<vek::core::cost_basis::LedgerBasis> decode_lots(std::span<const uint8_t> bytes);

// Account id to the cash its rows leave.
std::vector<uint8_t> encode_account_cash(const std::map<std::string, vek::core::Decimal>& cash);
std::optional<std::map<std::string, vek::core::Decimal>> decode_account_cash(std::span<const uint8_t> bytes);

}  // namespace vek::agent::tools
