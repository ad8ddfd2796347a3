/*
 * Routes one MCP request by its method name to a small builder and hands the result, or an error,
 * to the reply. A call to a known tool is passed to the router together with the reply, which may
 * then be used later; the other requests are answered before handle_request returns. The lists are
 * built anew on each request from the router, the vocabulary and the skill table. The server's
 * router may be null, which gives an empty tool list and makes every tool name unknown, but its
 * context must be set for prompts/get.
 */
#include "agent/server/handler.h"

#include <algorithm>
#include <vector>

#include "agent/log_text.h"
#include "agent/server/info.h"
#include "agent/server/revision.h"
#include "agent/tools/former_names.h"
#include "agent/tools/skills.h"
#include "agent/vocabulary.h"
#include "data/clock.h"
#include "log/log.h"

namespace vek::agent::server {

namespace {
namespace handler_detail {

constexpr std::string_view kLogTarget = "vek_agent::server";

// Lists are fresh on every request, so clients may keep them this long.
constexpr uint64_t kListTtlMs = 300000;

RpcAnswer handler_result(const JsonValue& v) { return RawJson{to_json_text(v)}; }

RpcError handler_error(int code, std::string message) {
  return RpcError{code, std::move(message), std::nullopt};
}

// The agent error travels as JSON text inside the message, while the RPC code stays -32602
// whatever the error was.
RpcError handler_agent_error(const AgentError& e) { return handler_error(kInvalidParams, to_data_json(e)); }

JsonValue handler_empty_list(std::string_view key) {
  JsonValue v = json_object();
  set_member(v, key, json_array());
  return v;
}

// The accepted values go into the parameter's description and its items' "enum".
void decorate_schema(JsonValue& schema, const ParamVocabulary& row) {
  // A schema without properties, or without the row's parameter, is left as it is.
  JsonValue* props = find_object(schema, "properties");
  if (!props) return;
  JsonValue* param = find_object(*props, row.param);
  if (!param) return;
  set_member(*param, "description", json_string(vocabulary_description(row)));
  JsonValue values = json_array();
  for (const auto& v : row.values) values.items.push_back(json_string(std::string(v.value)));
  // The item schema stands either directly under the parameter or inside an anyOf alternative, as
  // when the parameter may also be null. The alternatives are looked at only when there is no
  // direct one.
  if (JsonValue* items = find_object(*param, "items")) {
    set_member(*items, "enum", std::move(values));
  } else if (JsonValue* any_of = find_array(*param, "anyOf")) {
    for (auto& alt : any_of->items) {
      if (alt.kind != JsonValue::Kind::Object) continue;
      // Copied, not moved, because more than one alternative may have items. One without them,
      // such as {"type":"null"}, stays unchanged.
      if (JsonValue* alt_items = find_object(alt, "items")) set_member(*alt_items, "enum", values);
    }
  }
}

// Sorts pointers, so the router keeps its own order and the records are not copied. Clients see
// the tools ordered by name, however they were registered.
JsonValue list_tools(const ToolRouter& router) {
  std::vector<const ToolRecord*> sorted;
  for (const auto& t : router.tools()) sorted.push_back(&t);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const ToolRecord* a, const ToolRecord* b) { return a->name < b->name; });
  JsonValue tools = json_array();
  for (const ToolRecord* t : sorted) {
    JsonValue tool = json_object();
    if (t->annotations) set_member(tool, "annotations", *t->annotations);
    set_member(tool, "description", json_string(t->description));
    // A copy, because decorate_schema writes into it and the router's record must not change. A
    // tool without a schema gets an empty object, so inputSchema is present for each tool, while
    // annotations and outputSchema are left out when unset.
    JsonValue schema = t->input_schema ? *t->input_schema : json_object();
    if (const ParamVocabulary* row = find_vocabulary(t->name)) decorate_schema(schema, *row);
    set_member(tool, "inputSchema", std::move(schema));
    set_member(tool, "name", json_string(t->name));
    if (t->output_schema) set_member(tool, "outputSchema", *t->output_schema);
    set_member(tool, "title", json_string(t->title));
    tools.items.push_back(std::move(tool));
  }
  JsonValue result = json_object();
  set_member(result, "tools", std::move(tools));
  // 300000 ms is five minutes.
  set_member(result, "ttlMs", json_u64(kListTtlMs));
  return result;
}

JsonValue list_prompts() {
  JsonValue prompts = json_array();
  for (const auto& skill : tools::kSkills) {
    JsonValue p = json_object();
    // A skill that takes no arguments gets no "arguments" key at all, not an empty array.
    if (!skill.arguments.empty()) {
      JsonValue args = json_array();
      for (const auto& a : skill.arguments) {
        JsonValue arg = json_object();
        set_member(arg, "description", json_string(std::string(a.description)));
        set_member(arg, "name", json_string(std::string(a.name)));
        set_member(arg, "required", json_bool(a.required));
        args.items.push_back(std::move(arg));
      }
      set_member(p, "arguments", std::move(args));
    }
    set_member(p, "description", json_string(std::string(skill.description)));
    set_member(p, "name", json_string(std::string(skill.name)));
    set_member(p, "title", json_string(std::string(skill.title)));
    prompts.items.push_back(std::move(p));
  }
  JsonValue result = json_object();
  set_member(result, "prompts", std::move(prompts));
  set_member(result, "ttlMs", json_u64(kListTtlMs));
  return result;
}

// Renders first and records afterwards, so a request that fails the checks or the rendering leaves
// no activity event. The rendered text goes out as a single message with the role "user".
RpcAnswer get_prompt(const AgentContext& context, const JsonValue& params) {
  const JsonValue* name = params.find("name");
  if (!name || name->kind != JsonValue::Kind::String)
    return Err(handler_error(kInvalidParams, "Invalid params: missing prompt name"));
  const JsonValue* args = params.find("arguments");
  // A JSON null counts as no arguments. The pointer is handed on as it is, so render_skill has to
  // cope with a null pointer, a JSON null and an object.
  if (args && args->kind != JsonValue::Kind::Object && !args->is_null())
    return Err(handler_error(kInvalidParams, "Invalid params: arguments must be an object"));
  auto rendered = tools::render_skill(name->text, args);
  if (!rendered) return Err(handler_agent_error(rendered.error()));

  // A name that rendered is taken to be in the skill table, so render_skill must fail for every
  // name find_skill does not know; the pointer is used below without a check.
  const tools::SkillDef* skill = tools::find_skill(name->text);
  if (context.activity) {
    auto wall = context.clock ? context.clock->wall() : data::SystemClock().wall();
    // The "skill:" prefix marks these events off from tool calls, which are recorded under the
    // plain tool name. Rendering is not timed, so the duration is 0.
    context.activity->push(ActivityEvent{"skill:" + std::string(skill->name), activity_outcome(nullptr), 0,
                                         std::chrono::time_point_cast<std::chrono::nanoseconds>(wall)});
  }
  JsonValue content = json_object();
  set_member(content, "text", json_string(std::move(rendered).value()));
  set_member(content, "type", json_string("text"));
  JsonValue message = json_object();
  set_member(message, "content", std::move(content));
  set_member(message, "role", json_string("user"));
  JsonValue messages = json_array();
  messages.items.push_back(std::move(message));
  JsonValue result = json_object();
  set_member(result, "description", json_string(std::string(skill->description)));
  set_member(result, "messages", std::move(messages));
  return handler_result(result);
}

// Checks only the shape of the request and finds the tool; decoding the arguments into the tool's
// own parameters is left to the router's call.
void call_tool(AgentServer& server, const JsonValue& params, RequestContext ctx, RpcReply reply) {
  const JsonValue* name = params.find("name");
  if (!name || name->kind != JsonValue::Kind::String)
    return reply(Err(handler_error(kInvalidParams, "Invalid params: missing tool name")));
  const JsonValue* args = params.find("arguments");
  if (args && args->kind != JsonValue::Kind::Object && !args->is_null())
    return reply(Err(handler_error(kInvalidParams, "Invalid params: arguments must be an object")));

  const ToolRecord* tool = server.router ? server.router->find(name->text) : nullptr;
  if (!tool) {
    // A former tool name gets an error that tells the replacement, so a client working from old
    // names can correct itself. Any other unknown name gets the plain text below.
    if (auto replacement = tools::renamed_tool_message(name->text)) {
      auto e = AgentError::invalid_params(tools::removed_tool_message(name->text, *replacement));
      return reply(Err(handler_agent_error(e)));
    }
    return reply(Err(handler_error(kInvalidParams, "tool not found")));
  }
  // Missing and null arguments both become {}, so the router receives an object in every case.
  JsonValue arguments = args && !args->is_null() ? *args : json_object();
  server.router->call(*tool, std::move(arguments), std::move(ctx), std::move(reply));
}

JsonValue empty_completion() {
  JsonValue completion = json_object();
  set_member(completion, "hasMore", json_bool(false));
  set_member(completion, "total", json_u64(0));
  set_member(completion, "values", json_array());
  JsonValue result = json_object();
  set_member(result, "completion", std::move(completion));
  return result;
}

// Works on its own copy of the server info; protocolVersion in it stays the default revision, with
// the known ones listed beside it.
JsonValue discover() {
  JsonValue info = get_info();
  JsonValue supported = json_array();
  for (auto r : kKnownRevisions) supported.items.push_back(json_string(std::string(r)));
  set_member(info, "supportedVersions", std::move(supported));
  return info;
}

}  // namespace handler_detail
}  // namespace

// The revision is checked before the client name, so a request that lacks both is told about
// protocolVersion.
RpcAnswer answer_initialize(const JsonValue& params) {
  using namespace handler_detail;
  const JsonValue* requested = params.find("protocolVersion");
  const JsonValue* client = params.find("clientInfo");
  // The name is looked up only in an object, so a clientInfo that is a string or null ends in the
  // same error as a missing name.
  const JsonValue* client_name =
      client && client->kind == JsonValue::Kind::Object ? client->find("name") : nullptr;
  if (!requested || requested->kind != JsonValue::Kind::String)
    return Err(handler_error(kInvalidParams, "Invalid params: protocolVersion must be a string"));
  if (!client_name || client_name->kind != JsonValue::Kind::String)
    return Err(handler_error(kInvalidParams, "Invalid params: clientInfo.name must be a string"));

  JsonValue info = get_info();
  if (is_known_revision(requested->text)) {
    // Replaces the default revision that get_info has already put there; in the other branch that
    // default simply stays.
    set_member(info, "protocolVersion", *requested);
  } else {
    log::warn(kLogTarget, "client requested unsupported protocol version; falling back to server default",
              {{"requested", log_text(requested->text)}, {"using", std::string(kDefaultRevision)}});
  }
  return handler_result(info);
}

void handle_request(AgentServer& server, Request request, RequestContext ctx, RpcReply reply) {
  using namespace handler_detail;
  // A reference into the request, so the request must not be moved from while the method is still
  // being compared. The branches below pass its params by reference.
  const std::string& m = request.method;
  const bool latest = !before_latest(ctx.revision);
  if (m == "initialize") return reply(answer_initialize(request.params));
  if (m == "ping") {
    // The latest revision gets the same answer to ping as to an unknown method; earlier ones get
    // an empty object.
    if (latest) return reply(Err(handler_error(kMethodNotFound, m)));
    return reply(handler_result(json_object()));
  }
  if (m == "server/discover") return reply(handler_result(discover()));
  if (m == "tools/list") {
    if (!server.router) return reply(handler_result(handler_empty_list("tools")));
    return reply(handler_result(list_tools(*server.router)));
  }
  // The only branch that gives the reply away: the router may need it after this function has
  // returned.
  if (m == "tools/call") return call_tool(server, request.params, std::move(ctx), std::move(reply));
  if (m == "prompts/list") return reply(handler_result(list_prompts()));
  if (m == "prompts/get") return reply(get_prompt(*server.context, request.params));
  if (m == "completion/complete") return reply(handler_result(empty_completion()));
  if (m == "resources/list") return reply(handler_result(handler_empty_list("resources")));
  if (m == "resources/templates/list") return reply(handler_result(handler_empty_list("resourceTemplates")));
  // Nothing is offered to subscribe to: on the revision that has the method, the answer
  // says so by listing nothing; before it the method does not exist.
  if (m == "subscriptions/listen" && latest) return reply(handler_result(json_object()));
  // The error's message is just the name of the method that was asked for.
  reply(Err(handler_error(kMethodNotFound, m)));
}

}  // namespace vek::agent::server
