/*
 * Joins four groups of route definitions into one tool router and supplies what handlers draw on,
 * such as the time and the research scope. Building walks the groups in order and fills two
 * parallel lists, tool records and handlers. A call finds its handler by the record's position, so
 * both lists must keep the same length and order.
 */
#include "agent/tools/catalogue.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "agent/tools/catalogue_routes.h"
#include "data/clock.h"
#include "log/log.h"

namespace vek::agent::tools {

namespace catalogue_detail {

namespace {
constexpr std::string_view kLogTarget = "vek_agent::tools";

// The group order is the order in which tools are listed and names are looked up.
std::array<std::span<const RouteDef>, 4> route_groups() {
  return {portfolio_routes(), research_routes(), company_routes(), app_routes()};
}
}  // namespace

vek::core::Instant wall_now(const AgentContext& c) {
  const auto now = c.clock ? c.clock->wall() : data::SystemClock().wall();
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(now);
}

ResearchScope research_scope(const std::shared_ptr<const AgentContext>& c) {
  ResearchScope scope;
  scope.pool = c->read_only;
  scope.source = c->research;
  scope.budget = c->research_budget;
  // Captures the shared context, keeping it alive as long as this function exists, and reads the
  // time at each call.
  scope.now = [c] { return wall_now(*c); };
  // Settled when the scope is built: a later settings change does not alter this scope. Without
  // settings it is false.
  scope.read_portfolio = c->settings && c->settings->current().has(Capability::ReadPortfolio);
  return scope;
}

// Compares names exactly and returns a pointer into the route tables, or null for an unknown name.
const RouteDef* find_def(std::string_view name) {
  for (std::span<const RouteDef> group : route_groups())
    for (const RouteDef& d : group)
      if (d.name == name) return &d;
  return nullptr;
}

namespace {

schema::SchemaPtr annotations(Profile p) {
  // An empty optional leaves its hint out altogether: reads carry no destructiveHint, while a UI
  // change states it as false.
  auto make = [](std::optional<bool> read_only, std::optional<bool> destructive, bool open_world) {
    JsonValue a = json_object();
    if (destructive) set_member(a, "destructiveHint", json_bool(*destructive));
    set_member(a, "idempotentHint", json_bool(true));
    set_member(a, "openWorldHint", json_bool(open_world));
    if (read_only) set_member(a, "readOnlyHint", json_bool(*read_only));
    return std::make_shared<const JsonValue>(std::move(a));
  };
  // Built once and shared as const by all tools of the same profile.
  static const schema::SchemaPtr local_read = make(true, std::nullopt, false);
  static const schema::SchemaPtr outside_read = make(true, std::nullopt, true);
  static const schema::SchemaPtr stored_write = make(false, true, false);
  static const schema::SchemaPtr ui_change = make(false, false, false);
  switch (p) {
    case Profile::LocalRead: return local_read;
    case Profile::OutsideRead: return outside_read;
    case Profile::StoredWrite: return stored_write;
    case Profile::UiChange: return ui_change;
  }
  return local_read;
}

class CatalogueRouter final : public ToolRouter {
 public:
  CatalogueRouter(SessionTools session, std::vector<ToolRecord> tools, std::vector<Handler> handlers)
      : session_(std::move(session)), tools_(std::move(tools)), handlers_(std::move(handlers)) {}

  std::span<const ToolRecord> tools() const override { return tools_; }
  const ToolRecord* find(std::string_view name) const override {
    for (const auto& t : tools_)
      if (t.name == name) return &t;
    return nullptr;
  }
  void call(const ToolRecord& tool, JsonValue arguments, RequestContext ctx, RpcReply reply) override {
    // The position comes from the record's address, so `tool` must be an element of this router's
    // own list, as find and tools return it; a copy will not do. The third record gives 2 and so
    // the third handler.
    const size_t i = static_cast<size_t>(&tool - tools_.data());
    handlers_.at(i)(session_, tool, std::move(arguments), std::move(ctx), std::move(reply));
  }

 private:
  SessionTools session_;
  std::vector<ToolRecord> tools_;
  std::vector<Handler> handlers_;
};

}  // namespace
}  // namespace catalogue_detail

std::unique_ptr<ToolRouter> build_tool_router(const std::shared_ptr<const AgentContext>& context,
                                              server::EnvelopeOptions options) {
  using namespace catalogue_detail;
  std::vector<ToolRecord> tools;
  std::vector<Handler> handlers;
  tools.reserve(kToolCount);
  for (std::span<const RouteDef> group : route_groups())
    for (const RouteDef& d : group) {
      auto input = d.input();
      // One input schema that fails drops the whole catalogue, so callers must expect null.
      if (!input) {
        log::error(kLogTarget, "tool catalogue not built",
                   {{"tool", std::string(d.name)}, {"error", input.error().message}});
        return nullptr;
      }
      ToolRecord t;
      t.name = std::string(d.name);
      t.title = std::string(d.title);
      t.description = std::string(d.description);
      t.input_schema = std::move(input).value();
      t.output_schema = d.output();
      t.annotations = annotations(d.profile);
      // Pushed together with its handler, which keeps the positions equal.
      tools.push_back(std::move(t));
      handlers.push_back(d.handler);
    }
  return std::make_unique<CatalogueRouter>(SessionTools{context, options}, std::move(tools),
                                           std::move(handlers));
}

}  // namespace vek::agent::tools
