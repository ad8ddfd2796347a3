#include "agent/tools/catalogue.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "agent/dto/ui.h"
#include "agent/tools/app.h"
#include "agent/tools/audit_log.h"
#include "agent/tools/company.h"
#include "agent/tools/compare.h"
#include "agent/tools/filings.h"
#include "agent/tools/financials.h"
#include "agent/tools/holdings.h"
#include "agent/tools/notes.h"
#include "agent/tools/params.h"
#include "agent/tools/performance.h"
#include "agent/tools/portfolio.h"
#include "agent/tools/research.h"
#include "agent/tools/schema.h"
#include "agent/tools/tags.h"
#include "agent/tools/transactions.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::agent::tools {

namespace {
namespace catalogue_detail {

constexpr std::string_view kLogTarget = "vek_agent::tools";

// The four annotation profiles: local read, read that may go outside, stored write, live
// UI change.
enum class Profile { LocalRead, OutsideRead, StoredWrite, UiChange };

struct SessionTools;
using Handler = void (*)(SessionTools&, const ToolRecord&, JsonValue, RequestContext, RpcReply);
using InputSchema = vek::Result<schema::SchemaPtr, std::string> (*)();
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

const RouteDef* find_def(std::string_view name);

template <class P>
vek::Result<schema::SchemaPtr, std::string> input_of() {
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

vek::core::Instant wall_now(const AgentContext& c) {
  const auto now = c.clock ? c.clock->wall() : std::chrono::system_clock::now();
  return std::chrono::time_point_cast<std::chrono::nanoseconds>(now);
}

PortfolioSource portfolio_source(const AgentContext& c) {
  return {c.read_only, vek::data::config::config_folder(), [&c] { return wall_now(c); }};
}

AgentResult<dto::PortfolioDto> get_portfolio_call(const AgentContext& c, const GetPortfolioParams& p) {
  return get_portfolio_body(portfolio_source(c), p);
}
AgentResult<dto::PerformanceDto> get_performance_call(const AgentContext& c, const GetPerformanceParams& p) {
  return get_performance_body(portfolio_source(c), c.benchmark_symbol, p);
}
AgentResult<dto::HoldingListDto> list_holdings_call(const AgentContext& c, const ListHoldingsParams& p) {
  return list_holdings_body(portfolio_source(c), p);
}
AgentResult<dto::TransactionsPageDto> list_transactions_call(const AgentContext& c,
                                                             const ListTransactionsParams& p) {
  return list_transactions_body(c.read_only, p);
}
AgentResult<dto::AuditLogDto> get_audit_log_call(const AgentContext& c, const GetAuditLogParams& p) {
  return get_audit_log_body(c.read_only, p);
}
AgentResult<dto::FilingsDto> list_filings_call(const AgentContext& c, const ListFilingsParams& p) {
  return list_filings_body(c.read_only, p);
}
AgentResult<dto::FinancialsDto> get_financials_call(const AgentContext& c, const GetFinancialsParams& p) {
  return get_financials_body(c.read_only, p, wall_now(c));
}

ResearchScope research_scope(const std::shared_ptr<const AgentContext>& c) {
  ResearchScope scope;
  scope.pool = c->read_only;
  scope.source = c->research;
  scope.budget = c->research_budget;
  scope.now = [c] { return wall_now(*c); };
  scope.read_portfolio = c->settings && c->settings->current().has(Capability::ReadPortfolio);
  return scope;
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

NotesScope notes_scope(const std::shared_ptr<const AgentContext>& c) {
  return {c->read_only, c->notes, [c] { return wall_now(*c); }};
}
AgentResult<dto::NoteListDto> list_notes_call(const AgentContext& c, const ListNotesParams& p) {
  return list_notes_body({c.read_only, c.notes, [&c] { return wall_now(c); }}, p);
}
void save_note_call(const std::shared_ptr<const AgentContext>& c, const SaveNoteParams& p, CancelToken cancel,
                    AgentReply<dto::NoteDto> reply) {
  save_note_body(notes_scope(c), p, std::move(cancel), std::move(reply));
}
void delete_note_call(const std::shared_ptr<const AgentContext>& c, const DeleteNoteParams& p,
                      CancelToken cancel, AgentReply<dto::DeleteNoteDto> reply) {
  delete_note_body(notes_scope(c), p, std::move(cancel), std::move(reply));
}

TagsScope tags_scope(const std::shared_ptr<const AgentContext>& c) {
  return {c->read_only, c->tags, [c] { return wall_now(*c); }};
}
void save_tag_call(const std::shared_ptr<const AgentContext>& c, const SaveTagParams& p, CancelToken cancel,
                   AgentReply<SaveTagDto> reply) {
  save_tag_body(tags_scope(c), p, std::move(cancel), std::move(reply));
}
void delete_tag_call(const std::shared_ptr<const AgentContext>& c, const DeleteTagParams& p,
                     CancelToken cancel, AgentReply<DeleteTagDto> reply) {
  delete_tag_body(tags_scope(c), p, std::move(cancel), std::move(reply));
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

void get_app_state_call(const std::shared_ptr<const AgentContext>& c, NavigationSlot&,
                        const GetAppStateParams& p, CancelToken cancel, AgentReply<dto::AppStateDto> reply) {
  get_app_state_body(c->ui, p, std::move(cancel), std::move(reply));
}
void show_in_app_call(const std::shared_ptr<const AgentContext>& c, NavigationSlot& nav,
                      const ShowInAppParams& p, CancelToken cancel, AgentReply<dto::AppStateDto> reply) {
  const auto& clock = c->clock ? *c->clock : *vek::data::SystemClock::shared();
  show_in_app_body(c->ui, nav, clock, p, std::move(cancel), std::move(reply));
}
void set_ui_preferences_call(const std::shared_ptr<const AgentContext>& c, NavigationSlot&,
                             const SetUiPreferencesParams& p, CancelToken cancel,
                             AgentReply<dto::UiSurfaceDto> reply) {
  set_ui_preferences_body(c->ui, p, std::move(cancel), std::move(reply));
}

constexpr RouteDef kRoutes[] = {
    // portfolio
    {"get_portfolio", "Portfolio Snapshot", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<GetPortfolioParams>, &schema::output_schema<dto::PortfolioDto>,
     &stored_read<GetPortfolioParams, dto::PortfolioDto, &get_portfolio_call>,
     "One snapshot of the portfolio: totals, accounts, tags, and allocation weights by any dimension. Totals "
     "and "
     "allocation values are in the portfolio's base currency (`base_currency`); a held currency with no "
     "stored "
     "exchange rate is excluded and named in `fx_missing`. Pick parts with the `include` parameter and "
     "dimensions "
     "with `allocation`"},
    {"list_holdings", "List Holdings", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<ListHoldingsParams>, &schema::output_schema<dto::HoldingListDto>,
     &stored_read<ListHoldingsParams, dto::HoldingListDto, &list_holdings_call>,
     "Positions with their security, latest quote, and market value, filterable by account, tag, or ticker, "
     "and "
     "optionally carrying ledger-derived and broker-reported cost basis. `market_value`, `cost_basis`, and "
     "`day_change` are in each position's native `currency`; their `_base` siblings restate them in the "
     "portfolio's base currency (`base_currency`) and are absent when that currency has no stored exchange "
     "rate"},
    {"list_transactions", "List Transactions", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<ListTransactionsParams>, &schema::output_schema<dto::TransactionsPageDto>,
     &stored_read<ListTransactionsParams, dto::TransactionsPageDto, &list_transactions_call>,
     "Transactions with optional account, ticker, kind, and date filters, paginated by cursor. `price`, "
     "`amount`, "
     "and `fees` are in each transaction's native `currency`"},
    {"get_audit_log", "Audit Log", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<GetAuditLogParams>, &schema::output_schema<dto::AuditLogDto>,
     &stored_read<GetAuditLogParams, dto::AuditLogDto, &get_audit_log_call>,
     "Recent audit entries, newest first, optionally filtered to one actor. Filter to actor=agent to show "
     "the user "
     "everything an agent changed"},
    // analytics
    {"get_performance", "Performance", Capability::ReadPortfolio, Profile::LocalRead,
     &input_of<GetPerformanceParams>, &schema::output_schema<dto::PerformanceDto>,
     &stored_read<GetPerformanceParams, dto::PerformanceDto, &get_performance_call>,
     "Time-weighted and money-weighted returns, risk metrics, the value series, and a benchmark overlay for "
     "the "
     "whole portfolio, one account, or one security over a time window. The reconstructed value series (and "
     "therefore `valuation_series` and `returns`) is in the portfolio's base currency (`base_currency`). "
     "Pick "
     "views with the `include` parameter; they share one reconstruction"},
    // research
    {"get_quote", "Get Quotes", Capability::Research, Profile::OutsideRead, &input_of<GetQuoteParams>,
     &schema::output_schema<dto::QuoteListDto>,
     &live_read<GetQuoteParams, dto::QuoteListDto, &get_quote_body>,
     "Live or cached last price, day change, and volume for up to 20 tickers. Prices are in each security's "
     "native "
     "`currency`"},
    {"get_price_history", "Price History", Capability::Research, Profile::OutsideRead,
     &input_of<GetPriceHistoryParams>, &schema::output_schema<dto::PriceHistoryDto>,
     &live_read<GetPriceHistoryParams, dto::PriceHistoryDto, &get_price_history_body>,
     "OHLCV bars for a ticker over a date range; serves the local cache when it covers the window, otherwise "
     "fetches through. Bars are in the security's native `currency`, carried once at the page level"},
    {"search_symbols", "Search Symbols", Capability::Research, Profile::OutsideRead,
     &input_of<SearchSymbolsParams>, &schema::output_schema<dto::SymbolSearchResultDto>,
     &live_read<SearchSymbolsParams, dto::SymbolSearchResultDto, &search_symbols_body>,
     "Search for ticker symbols in the local index, optionally also querying Yahoo Finance"},
    // financials
    {"get_financials", "Company Financials", Capability::Research, Profile::LocalRead,
     &input_of<GetFinancialsParams>, &schema::output_schema<dto::FinancialsDto>,
     &stored_read<GetFinancialsParams, dto::FinancialsDto, &get_financials_call>,
     "Statement history, growth, margins, and valuation multiples for one company, from the locally synced "
     "fundamentals (Yahoo and SEC EDGAR). Every period carries its source and, when EDGAR-sourced, its "
     "accession "
     "number and filing URL. A local read: offline-capable and free of the research rate budget"},
    {"compare_companies", "Compare Companies", Capability::Research, Profile::OutsideRead,
     &input_of<CompareCompaniesParams>, &schema::output_schema<dto::CompareDto>,
     &live_read<CompareCompaniesParams, dto::CompareDto, &compare_companies_body>,
     "Rank a company against a peer set on valuation, growth, profitability, or leverage columns, with "
     "per-cell "
     "provenance and an optional valuation-versus-growth scatter. Peers come from an explicit ticker list, a "
     "Vek "
     "tag, or a ticker's related-securities list"},
    {"list_filings", "List SEC Filings", Capability::Research, Profile::LocalRead,
     &input_of<ListFilingsParams>, &schema::output_schema<dto::FilingsDto>,
     &stored_read<ListFilingsParams, dto::FilingsDto, &list_filings_call>,
     "The locally synced SEC EDGAR filing index for one company: form, dates, accession, and URLs. Vek "
     "serves the "
     "index only and never fetches document bodies \u2014 retrieve the document itself with your own web "
     "tools "
     "using the returned URL, and use get_financials for the numbers"},
    // company
    {"get_company", "Company Overview", Capability::Research, Profile::OutsideRead,
     &input_of<GetCompanyParams>, &schema::output_schema<dto::CompanyDto>,
     &live_read<GetCompanyParams, dto::CompanyDto, &get_company_body>,
     "One company, assembled: profile and key stats, analyst estimates, ownership and short interest, "
     "related "
     "tickers, and \u2014 with the read_portfolio capability \u2014 your own position in it. Pick sections "
     "with the "
     "`sections` parameter; each resolves independently"},
    {"get_earnings", "Earnings", Capability::Research, Profile::OutsideRead, &input_of<GetEarningsParams>,
     &schema::output_schema<dto::EarningsDto>,
     &live_read<GetEarningsParams, dto::EarningsDto, &get_earnings_body>,
     "Recent and upcoming earnings for an explicit ticker list, or for every holding in the portfolio (which "
     "also "
     "requires the read_portfolio capability and sorts the result into upcoming and recently reported)"},
    // notes
    {"list_notes", "List Notes", Capability::Notes, Profile::LocalRead, &input_of<ListNotesParams>,
     &schema::output_schema<dto::NoteListDto>,
     &stored_read<ListNotesParams, dto::NoteListDto, &list_notes_call>,
     "List user notes, optionally filtered by scope, ticker, account, or date range"},
    {"save_note", "Save Note", Capability::Notes, Profile::StoredWrite, &input_of<SaveNoteParams>,
     &schema::output_schema<dto::NoteDto>, &host_write<SaveNoteParams, dto::NoteDto, &save_note_call>,
     "Create or update a note. Omit note_id to create, pass it to update. A note is a markdown document, up "
     "to "
     "65536 characters, that renders in the Notes module on every entity it is linked to; `links` attaches "
     "the note "
     "to any mix of securities, accounts, tags, and the portfolio, and every link must resolve"},
    {"delete_note", "Delete Note", Capability::Notes, Profile::StoredWrite, &input_of<DeleteNoteParams>,
     &schema::output_schema<dto::DeleteNoteDto>,
     &host_write<DeleteNoteParams, dto::DeleteNoteDto, &delete_note_call>, "Delete a note by id"},
    // tags
    {"save_tag", "Save Tag", Capability::Tags, Profile::StoredWrite, &input_of<SaveTagParams>,
     &schema::output_schema<SaveTagDto>, &host_write<SaveTagParams, SaveTagDto, &save_tag_call>,
     "Create or update a tag and change its members in one call. Omit tag_id to create, pass it to update. "
     "add_members creates a chart-only security entry for any ticker Vek does not already track"},
    {"delete_tag", "Delete Tag", Capability::Tags, Profile::StoredWrite, &input_of<DeleteTagParams>,
     &schema::output_schema<DeleteTagDto>, &host_write<DeleteTagParams, DeleteTagDto, &delete_tag_call>,
     "Delete a tag and its memberships; tagged securities are never deleted"},
    // app
    {"get_app_state", "App State", Capability::App, Profile::LocalRead, &input_of<GetAppStateParams>,
     &schema::output_schema<dto::AppStateDto>,
     &window_call<GetAppStateParams, dto::AppStateDto, &get_app_state_call>,
     "Where the user is in the running app right now \u2014 the visible view and the selected security or "
     "tag "
     "\u2014 plus every customizable surface with its item catalog, current visibility, and display order"},
    {"set_ui_preferences", "Set UI Preferences", Capability::App, Profile::UiChange,
     &input_of<SetUiPreferencesParams>, &schema::output_schema<dto::UiSurfaceDto>,
     &window_call<SetUiPreferencesParams, dto::UiSurfaceDto, &set_ui_preferences_call>,
     "Set the visibility and order of a UI surface's items, or reset the surface to defaults; changes apply "
     "live in "
     "the running app"},
    {"show_in_app", "Show in App", Capability::App, Profile::UiChange, &input_of<ShowInAppParams>,
     &schema::output_schema<dto::AppStateDto>,
     &window_call<ShowInAppParams, dto::AppStateDto, &show_in_app_call>,
     "Put something on screen in the running Vek window: a view, a security (optionally scrolled to one "
     "research "
     "module), a tag, a note, or the performance view with a range set. Changes nothing that is stored, and "
     "never "
     "steals focus from another app. Navigate once, at the end of your work \u2014 it is rate-limited to one "
     "move "
     "every 2 seconds"},
};
static_assert(std::size(kRoutes) == kToolCount);

const RouteDef* find_def(std::string_view name) {
  for (const RouteDef& d : kRoutes)
    if (d.name == name) return &d;
  return nullptr;
}

schema::SchemaPtr annotations(Profile p) {
  auto make = [](std::optional<bool> read_only, std::optional<bool> destructive, bool open_world) {
    JsonValue a = json_object();
    if (destructive) set_member(a, "destructiveHint", json_bool(*destructive));
    set_member(a, "idempotentHint", json_bool(true));
    set_member(a, "openWorldHint", json_bool(open_world));
    if (read_only) set_member(a, "readOnlyHint", json_bool(*read_only));
    return std::make_shared<const JsonValue>(std::move(a));
  };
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
    const size_t i = static_cast<size_t>(&tool - tools_.data());
    handlers_.at(i)(session_, tool, std::move(arguments), std::move(ctx), std::move(reply));
  }

 private:
  SessionTools session_;
  std::vector<ToolRecord> tools_;
  std::vector<Handler> handlers_;
};

}  // namespace catalogue_detail
}  // namespace

std::unique_ptr<ToolRouter> build_tool_router(const std::shared_ptr<const AgentContext>& context,
                                              server::EnvelopeOptions options) {
  using namespace catalogue_detail;
  std::vector<ToolRecord> tools;
  std::vector<Handler> handlers;
  tools.reserve(kToolCount);
  for (const RouteDef& d : kRoutes) {
    auto input = d.input();
    if (!input) {
      log::error(kLogTarget, "tool catalogue not built",
                 {{"tool", std::string(d.name)}, {"error", input.error()}});
      return nullptr;
    }
    ToolRecord t;
    t.name = std::string(d.name);
    t.title = std::string(d.title);
    t.description = std::string(d.description);
    t.input_schema = std::move(input).value();
    t.output_schema = d.output();
    t.annotations = annotations(d.profile);
    tools.push_back(std::move(t));
    handlers.push_back(d.handler);
  }
  return std::make_unique<CatalogueRouter>(SessionTools{context, options}, std::move(tools),
                                           std::move(handlers));
}

}  // namespace vek::agent::tools
