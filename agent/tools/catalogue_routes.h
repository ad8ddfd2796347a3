#pragma once
// The route table behind the tool catalogue, kept in four files so the schema and
// envelope code each tool instantiates compiles in separate batches.

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "agent/tools/catalogue.h"
#include "agent/tools/research.h"
#include "agent/tools/schema.h"

namespace vek::agent::tools::catalogue_detail {

// The four annotation profiles: local read, read that may go outside, stored write, live
// UI change.
enum class Profile { LocalRead, OutsideRead, StoredWrite, UiChange };

struct SessionTools;
using Handler = void (*)(SessionTools&, const ToolRecord&, JsonValue, RequestContext, RpcReply);
using InputSchema = vek::Result<schema::SchemaPtr, schema::SchemaError> (*)();
using OutputSchema = schema::SchemaPtr (*)();

struct RouteDef {
  std::string_view name;
  std::string_view title;
  Capability capability;
  Profile profile;
  InputSchema input;
  OutputSchema output;
  Handler handler;
  std::string_view description;
};

struct SessionTools {
  std::shared_ptr<const AgentContext> context;
  server::EnvelopeOptions options;
  std::shared_ptr<NavigationSlot> navigation = std::make_shared<NavigationSlot>();
};

// The routes in catalogue order: portfolio and analytics, research and financials,
// company, notes and tags, then the app.
inline constexpr size_t kPortfolioRoutes = 5;
inline constexpr size_t kResearchRoutes = 6;
inline constexpr size_t kCompanyRoutes = 7;
inline constexpr size_t kAppRoutes = 3;
static_assert(kPortfolioRoutes + kResearchRoutes + kCompanyRoutes + kAppRoutes == kToolCount);
std::span<const RouteDef> portfolio_routes();
std::span<const RouteDef> research_routes();
std::span<const RouteDef> company_routes();
std::span<const RouteDef> app_routes();

const RouteDef* find_def(std::string_view name);
vek::core::Instant wall_now(const AgentContext& c);
ResearchScope research_scope(const std::shared_ptr<const AgentContext>& c);

template <class P>
vek::Result<schema::SchemaPtr, schema::SchemaError> input_of() {
  return schema::input_schema<P>();
}

// A tool whose body reads stored data only: it runs on the calling worker and answers
// once it is done.
template <class P, class R, AgentResult<R> (*Body)(const AgentContext&, const P&)>
void stored_read(SessionTools& session, const ToolRecord& tool, JsonValue arguments, RequestContext ctx,
                 RpcReply reply) {
  const RouteDef* def = find_def(tool.name);
  std::function<server::ToolBody<R>(P)> make = [context = session.context](P params) {
    return server::ToolBody<R>([context, params = std::move(params)](CancelToken, AgentReply<R> done) {
      done(Body(*context, params));
    });
  };
  server::call_tool<P, R>(session.context, tool.name, def->capability, arguments, make, ctx.cancel,
                          std::move(reply), session.options);
}

// A tool whose body may go to the network: it reads on the calling worker and answers
// when the live request does, on any thread.
template <class P, class R, void (*Body)(const ResearchScope&, const P&, CancelToken, AgentReply<R>)>
void live_read(SessionTools& session, const ToolRecord& tool, JsonValue arguments, RequestContext ctx,
               RpcReply reply) {
  const RouteDef* def = find_def(tool.name);
  std::function<server::ToolBody<R>(P)> make = [context = session.context](P params) {
    return server::ToolBody<R>([context, params = std::move(params)](CancelToken cancel, AgentReply<R> done) {
      Body(research_scope(context), params, std::move(cancel), std::move(done));
    });
  };
  server::call_tool<P, R>(session.context, tool.name, def->capability, arguments, make, ctx.cancel,
                          std::move(reply), session.options);
}

// A tool that changes stored data through a host object: it reads on the calling worker
// and answers when the host does, on any thread.
template <class P, class R,
          void (*Body)(const std::shared_ptr<const AgentContext>&, const P&, CancelToken, AgentReply<R>)>
void host_write(SessionTools& session, const ToolRecord& tool, JsonValue arguments, RequestContext ctx,
                RpcReply reply) {
  const RouteDef* def = find_def(tool.name);
  std::function<server::ToolBody<R>(P)> make = [context = session.context](P params) {
    return server::ToolBody<R>([context, params = std::move(params)](CancelToken cancel, AgentReply<R> done) {
      Body(context, params, std::move(cancel), std::move(done));
    });
  };
  server::call_tool<P, R>(session.context, tool.name, def->capability, arguments, make, ctx.cancel,
                          std::move(reply), session.options);
}

// A tool that asks the window through the UI bridge; it answers when the window does,
// on any thread. The session's navigation limit goes along.
template <class P, class R,
          void (*Body)(const std::shared_ptr<const AgentContext>&, NavigationSlot&, const P&, CancelToken,
                       AgentReply<R>)>
void window_call(SessionTools& session, const ToolRecord& tool, JsonValue arguments, RequestContext ctx,
                 RpcReply reply) {
  const RouteDef* def = find_def(tool.name);
  std::function<server::ToolBody<R>(P)> make = [context = session.context,
                                                nav = session.navigation](P params) {
    return server::ToolBody<R>(
        [context, nav, params = std::move(params)](CancelToken cancel, AgentReply<R> done) {
          Body(context, *nav, params, std::move(cancel), std::move(done));
        });
  };
  server::call_tool<P, R>(session.context, tool.name, def->capability, arguments, make, ctx.cancel,
                          std::move(reply), session.options);
}

}  // namespace vek::agent::tools::catalogue_detail
