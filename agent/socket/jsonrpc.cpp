/*
 * Turns a received line into a classified Message and an RpcAnswer into the line sent back. Ids
 * travel through as compact JSON text: decode_line produces it, the session keeps and compares it,
 * and encode_answer puts it into the answer unchanged. Bad input comes back as an Invalid message
 * carrying the id when one could be read. No state is kept between calls.
 */
#include "agent/socket/jsonrpc.h"

#include <algorithm>

namespace vek::agent::socket {

namespace {
namespace jsonrpc_detail {

using Kind = JsonValue::Kind;

// Requests are numbered by strings or integers; anything else cannot be answered by id.
std::optional<std::string> jsonrpc_id_text(const JsonValue& id) {
  switch (id.kind) {
    case Kind::Int:
    case Kind::UInt: return id.text;
    // Quoted and escaped again, so the string "7" stays distinct from the number 7.
    case Kind::String: {
      std::string out;
      vek::core::json::append_string(out, id.text);
      return out;
    }
    default: return std::nullopt;
  }
}

Message jsonrpc_invalid(std::string id, std::string problem) {
  Message m;
  m.kind = MessageKind::Invalid;
  m.id = std::move(id);
  m.problem = std::move(problem);
  return m;
}

}  // namespace jsonrpc_detail
}  // namespace

using namespace jsonrpc_detail;

std::optional<Message> decode_line(std::string_view line) {
  if (std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; }))
    return std::nullopt;
  auto parsed = vek::core::json::parse(line);
  if (!parsed) return jsonrpc_invalid("null", "not JSON: " + parsed.error().message);
  JsonValue& v = parsed.value();
  if (v.kind != Kind::Object) return jsonrpc_invalid("null", "not a JSON object");

  const JsonValue* id_value = v.find("id");
  std::optional<std::string> id = id_value ? jsonrpc_id_text(*id_value) : std::nullopt;
  const std::string id_or_null = id.value_or("null");
  const JsonValue* version = v.find("jsonrpc");
  if (!version || version->kind != Kind::String || version->text != "2.0")
    return jsonrpc_invalid(id_or_null, "not JSON-RPC 2.0");

  const JsonValue* method = v.find("method");
  if (!method) {
    // The id only has to be present here: an error with a null id still counts as a response.
    if (id_value && (v.find("result") || v.find("error"))) {
      Message m;
      m.kind = MessageKind::Response;
      m.id = id_or_null;
      return m;
    }
    return jsonrpc_invalid(id_or_null, "neither a request nor a response");
  }
  if (method->kind != Kind::String) return jsonrpc_invalid(id_or_null, "method is not a string");
  // Without this check a request whose id is `true` would pass for a notification and never be
  // answered.
  if (id_value && !id) return jsonrpc_invalid("null", "id is neither a string nor an integer");

  Message m;
  m.kind = id ? MessageKind::Request : MessageKind::Notification;
  m.id = id_or_null;
  m.method = method->text;
  m.params = json_object();
  // The first `params` is moved out, not copied. Null counts as absent and leaves the empty
  // object; an array is refused.
  for (auto& [key, value] : v.members) {
    if (key != "params") continue;
    if (value.kind == Kind::Object)
      m.params = std::move(value);
    else if (!value.is_null())
      return jsonrpc_invalid(id_or_null, "params is not an object");
    break;
  }
  return m;
}

std::string encode_answer(std::string_view id, const RpcAnswer& answer) {
  // Members in byte order of their keys, as everything agents receive.
  std::string out;
  if (answer) {
    // The fixed text and line feed take 34 bytes, so 40 extra avoids regrowth. The result is
    // inserted as it stands and must be valid JSON without a raw line feed, or it would break the
    // one-line framing.
    out.reserve(answer.value().text.size() + id.size() + 40);
    out += "{\"id\":";
    out += id;
    out += ",\"jsonrpc\":\"2.0\",\"result\":";
    out += answer.value().text;
    out += "}\n";
    return out;
  }
  const RpcError& e = answer.error();
  vek::core::json::Writer w;
  w.begin_object();
  w.key("error").begin_object();
  w.key("code").i64(e.code);
  if (e.data) {
    w.key("data");
    write_json(w, *e.data);
  }
  w.key("message").string(e.message);
  w.end_object();
  // Already JSON, hence raw: writing it as a string would turn 7 into "7".
  w.key("id").raw(id);
  w.key("jsonrpc").string("2.0");
  w.end_object();
  out = w.take();
  out += '\n';
  return out;
}

std::string invalid_request_line(std::string_view id) {
  return encode_answer(id, vek::Err(RpcError{kInvalidRequest, "Invalid request", std::nullopt}));
}

// Gives the same text form as decode_line, so the session can find the request by plain
// comparison.
std::optional<std::string> cancelled_request_id(const JsonValue& params) {
  const JsonValue* id = params.find("requestId");
  if (!id) return std::nullopt;
  return jsonrpc_id_text(*id);
}

}  // namespace vek::agent::socket
