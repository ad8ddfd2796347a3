#pragma once
// The ownership steps of the overview builder: the holder breakdown, institution and fund
// holders, insiders, net insider activity and short interest. Rows keep the answer's
// order; a row without its name is left out; nothing fails.

#include <optional>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/overview.h"

namespace vek::data::yahoo_overview {

std::optional<core::OwnershipSummary> ownership_summary(const core::json::Value* result);
// The "ownershipList" of the module ("institutionOwnership" or "fundOwnership").
std::vector<core::HolderRow> holder_rows(const core::json::Value* result, std::string_view module);
std::optional<core::HolderRow> holder_row(const core::json::Value& element);
std::vector<core::InsiderHolder> insider_holder_rows(const core::json::Value* holders);
std::vector<core::InsiderTransaction> insider_transaction_rows(const core::json::Value* transactions);
std::optional<core::NetInsiderActivity> net_insider_activity(const core::json::Value* result);
std::optional<core::ShortInterest> short_interest(const core::json::Value* result);

}  // namespace vek::data::yahoo_overview
