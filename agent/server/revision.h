#pragma once
// The protocol revisions this server speaks and the checks every request but `initialize`
// passes before its method runs.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "agent/rpc.h"
#include "core/json.h"

namespace vek::agent::server {

// Oldest first; revisions order as plain byte strings.
inline constexpr std::array<std::string_view, 5> kKnownRevisions = {"2024-11-05", "2025-03-26", "2025-06-18",
                                                                    "2025-11-25", "2026-07-28"};
inline constexpr std::string_view kDefaultRevision = "2025-11-25";
inline constexpr std::string_view kLatestRevision = "2026-07-28";

inline constexpr std::string_view kMetaProtocolVersion = "io.modelcontextprotocol/protocolVersion";
inline constexpr std::string_view kMetaClientCapabilities = "io.modelcontextprotocol/clientCapabilities";

bool is_known_revision(std::string_view revision);
// True for no revision and for anything that sorts before the latest one.
bool before_latest(const std::optional<std::string>& revision);

// The `_meta` object of a request's params, or null.
const vek::core::json::Value* request_meta(const vek::core::json::Value& params);
// Whether `_meta` names a revision at all (whatever its value).
bool declares_revision(const vek::core::json::Value* meta);
// The revision `_meta` declares when it is a string.
std::optional<std::string> declared_revision(const vek::core::json::Value* meta);

// An unknown declared revision (-32022), or a revision-bound request whose `_meta` lacks
// its required keys (-32602); none when the request may run.
std::optional<RpcError> check_request_meta(std::string_view method, const vek::core::json::Value* meta);

}  // namespace vek::agent::server
