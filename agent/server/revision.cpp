/*
 * Decides whether a request may run under the protocol revision named in its `_meta`. request_meta
 * finds that object, and the functions taking its pointer accept null as nothing declared, so its
 * result can be passed straight on. No state is kept; the pointers lead into the caller's params
 * and must be used before those are moved or destroyed.
 */
#include "agent/server/revision.h"

#include <algorithm>

#include "agent/json_value.h"

namespace vek::agent::server {

bool is_known_revision(std::string_view revision) {
  return std::find(kKnownRevisions.begin(), kKnownRevisions.end(), revision) != kKnownRevisions.end();
}

bool before_latest(const std::optional<std::string>& revision) {
  return !revision || std::string_view(*revision) < kLatestRevision;
}

const vek::core::json::Value* request_meta(const vek::core::json::Value& params) {
  const auto* meta = params.find("_meta");
  return meta && meta->kind == JsonValue::Kind::Object ? meta : nullptr;
}

// True even for a value of the wrong type, such as a number, which check_request_meta then refuses
// with an error.
bool declares_revision(const vek::core::json::Value* meta) {
  return meta && meta->find(kMetaProtocolVersion) != nullptr;
}

std::optional<std::string> declared_revision(const vek::core::json::Value* meta) {
  if (!meta) return std::nullopt;
  const auto* v = meta->find(kMetaProtocolVersion);
  if (!v || v->kind != JsonValue::Kind::String) return std::nullopt;
  return v->text;
}

std::optional<RpcError> check_request_meta(std::string_view method, const vek::core::json::Value* meta) {
  const JsonValue* declared = meta ? meta->find(kMetaProtocolVersion) : nullptr;
  const bool declared_known =
      declared && declared->kind == JsonValue::Kind::String && is_known_revision(declared->text);
  if (declared && !declared_known) {
    JsonValue supported = json_array();
    for (auto r : kKnownRevisions) supported.items.push_back(json_string(std::string(r)));
    JsonValue data = json_object();
    set_member(data, "requested", *declared);
    set_member(data, "supported", std::move(supported));
    return RpcError{kUnsupportedVersion, "Unsupported protocol version", std::move(data)};
  }
  // Discovery needs both keys; other methods need the capabilities only with the latest revision,
  // so one declaring 2025-06-18 passes without them.
  const bool needs_keys =
      method == "server/discover" || (declared_known && declared->text == kLatestRevision);
  if (!needs_keys) return std::nullopt;
  std::string missing;
  // Only an absent key gets here, since a bad value has returned above: server/discover without
  // `_meta` reports both names, joined by a comma.
  if (!declared_known) missing = kMetaProtocolVersion;
  const JsonValue* caps = meta ? meta->find(kMetaClientCapabilities) : nullptr;
  if (!caps || caps->kind != JsonValue::Kind::Object) {
    if (!missing.empty()) missing += ", ";
    missing += kMetaClientCapabilities;
  }
  if (missing.empty()) return std::nullopt;
  return RpcError{kInvalidParams, "request _meta is missing or has malformed required fields: " + missing,
                  std::nullopt};
}

}  // namespace vek::agent::server
