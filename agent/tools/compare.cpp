/*
 * Compares a subject company with its peers and answers once through an asynchronous reply. The
 * entry point checks the templates and the peer form, turns a ticker list, a tag or a related list
 * into plain tickers, and hands them to a shared run object. The run caps the list, fetches
 * overviews, then joins them with stored periods to build the tables and the optional scatter. It
 * keeps itself alive through the fetch callback, so it must be owned by a shared_ptr before
 * comparing starts. A peer whose fetch fails is recorded and passed over, while a failed stored
 * read ends the whole call.
 */
#include "agent/tools/compare.h"

#include <cassert>
#include <memory>
#include <string_view>
#include <utility>

#include "agent/capabilities.h"
#include "agent/log_text.h"
#include "agent/readonly/market.h"
#include "agent/selectors/resolve.h"
#include "agent/tools/current_multiples.h"
#include "agent/tools/financials.h"
#include "agent/tools/research_fetch.h"
#include "agent/vocabulary.h"
#include "core/fundamentals/comps.h"
#include "core/fundamentals/fundamentals.h"
#include "core/unicode.h"

namespace vek::agent::tools {

namespace {
namespace compare_detail {

using vek::core::CompTemplate;
using vek::core::ScatterMetric;

// Trims before upper-casing, so " msft " becomes "MSFT" and a blank text becomes empty, which
// callers test for.
std::string normalized_ticker(std::string_view text) {
  return vek::core::unicode::to_upper(vek::core::unicode::trim(text));
}

// The asked name is trimmed and both names are lower-cased as ASCII, so " Tech" finds a tag named
// "tech". The first match in stored order wins. Memberships and securities are read only once the
// tag is known, so an unknown name costs a single read.
AgentResult<std::vector<std::string>> tag_peers(const readonly::ReadOnlyPool& pool, const std::string& name) {
  VEK_TRY(const auto tags, readonly::list_tags(pool));
  const std::string wanted = vek::core::unicode::ascii_lower(vek::core::unicode::trim(name));
  const vek::core::Tag* found = nullptr;
  for (const auto& t : tags)
    if (vek::core::unicode::ascii_lower(t.name) == wanted) {
      found = &t;
      break;
    }
  if (!found) return Err(AgentError::not_found("no tag named '" + log_text(name) + "'"));
  VEK_TRY(const auto memberships, readonly::list_tag_memberships(pool));
  VEK_TRY(auto securities, readonly::list_securities(pool));
  std::map<std::string, vek::core::Security> by_id;
  for (auto& s : securities) {
    // The id is copied out first because the same security is moved into the map on the next line.
    std::string id = s.id.str();
    by_id.emplace(std::move(id), std::move(s));
  }
  return tag_member_tickers(memberships, *found, by_id);
}

// One call from the resolved peer list on: the cap, the fetch, the stored periods, the
// tables and the scatter.
class CompareRun : public std::enable_shared_from_this<CompareRun> {
 public:
  // Takes its inputs by value since the fetch callback can run after the caller's references are
  // gone. `peer_source` is copied into the answer at once and not kept as a view.
  CompareRun(ResearchScope scope, CompareCompaniesParams params, std::vector<CompTemplate> templates,
             std::string subject, std::string_view peer_source, CancelToken cancel,
             AgentReply<dto::CompareDto> reply)
      : scope_(std::move(scope)),
        params_(std::move(params)),
        templates_(std::move(templates)),
        cancel_(std::move(cancel)),
        reply_(std::move(reply)) {
    out_.subject = std::move(subject);
    out_.peer_source.text = std::string(peer_source);
  }

  // Must run before compare(), which uses the subject to build the ticker list.
  void set_subject(std::string subject) { out_.subject = std::move(subject); }
  const std::string& subject() const { return out_.subject; }
  // Hands the error to the same reply a success would use, so a path that fails must return
  // without replying again.
  void fail(AgentError error) { reply_(Err(std::move(error))); }

  // Expects the peers already resolved to tickers; the subject is merged in by the normalising
  // step, ahead of the cap.
  void compare(const std::vector<std::string>& peers) {
    std::vector<std::string> list = vek::core::comps::normalize_tickers(out_.subject, peers);
    // The tickers past the cap are recorded before the resize drops them. With 15 tickers and a
    // cap of 12, indices 12 to 14 go to `skipped` and 12 tickers are fetched.
    for (size_t i = kMaxComparedTickers; i < list.size(); ++i)
      out_.skipped.push_back(
          {list[i], {"peer_cap"}, "peer set capped at " + std::to_string(kMaxComparedTickers) + " tickers"});
    if (list.size() > kMaxComparedTickers) list.resize(kMaxComparedTickers);
    // Checked before the fetch, so a list that normalises to nothing is reported as a bad
    // parameter and not as an upstream failure.
    if (list.empty()) return fail(AgentError::invalid_params("peer set resolved to no tickers"));
    // The lambda's `self` is what keeps this run alive until the fetch answers, as the caller's
    // pointer may be gone by then. It requires the object to have been created through a
    // shared_ptr.
    research_fetch(scope_, std::move(list), false, cancel_,
                   [self = shared_from_this()](AgentResult<std::vector<OverviewOutcome>> r) {
                     if (!r) return self->fail(std::move(r).error());
                     auto done = self->assemble(std::move(r).value());
                     if (!done) return self->fail(std::move(done).error());
                     // Moves the answer out, so `out_` must not be read after this point.
                     self->reply_(std::move(self->out_));
                   });
  }

 private:
  // Two kinds of failure part here: a failed outcome becomes a `skipped` entry and the loop goes
  // on, while a failed stored read returns at once and drops what was gathered.
  AgentResult<vek::Unit> assemble(std::vector<OverviewOutcome> outcomes) {
    std::vector<vek::core::PeerCompany> resolved;
    vek::core::PeriodsByTicker periods;
    for (auto& o : outcomes) {
      if (!o.result) {
        const AgentError& e = o.result.error();
        out_.skipped.push_back({std::move(o.ticker), {std::string(as_str(e.code))}, e.message});
        continue;
      }
      VEK_TRY(auto stored, readonly::all_fundamental_periods(scope_.pool, o.ticker));
      // Needs `stored` intact, so it comes before the periods are moved into the map below.
      auto overview = vek::core::fundamentals::fill_latest_quarter(std::move(o.result->overview), stored);
      // Every company's multiples are the ones its own page shows, as the window's peer rows read
      // them: a multiple its provider states none of comes from its statements at its newest bar.
      VEK_TRY(overview, with_current_multiples(scope_.pool, o.ticker, std::move(overview)));
      // The ticker is copied as the map key here and moved on the next line; swapping the two
      // would file the periods under a moved-from string.
      periods.emplace(o.ticker, std::move(stored));
      resolved.emplace_back(std::move(o.ticker), std::move(overview));
    }
    if (resolved.empty())
      return Err(AgentError{"no company data could be resolved for any requested peer", true,
                            ErrorCode::UpstreamError});

    // Lists the tickers that resolved, not those asked for, so growth, windows and tables work
    // from one set.
    for (const auto& [ticker, overview] : resolved) out_.peers.push_back(ticker);
    const auto growth = vek::core::comps_input::build_growth(out_.subject, out_.peers, periods);
    const auto windows = vek::core::comps_input::build(out_.subject, out_.peers, periods);
    // A static empty map gives the conditional below an object to refer to when no 3-year growth
    // was built. Both branches are then const lvalues of one type, and the reference binds without
    // a copy.
    static const std::map<std::string, vek::core::Decimal> kNoGrowth;
    const auto cagr = growth.find(ScatterMetric::RevCagr3y);
    const auto& rev_cagr = cagr == growth.end() ? kNoGrowth : cagr->second;
    for (CompTemplate t : templates_)
      out_.tables.push_back(dto::CompTableDto::from_table(
          t, vek::core::comps::build_table(out_.subject, resolved, rev_cagr, windows, t)));

    // After the tables, so an unknown axis fails the call although they were built.
    if (params_.include_scatter.value_or(false)) {
      // An absent axis takes its default, 3-year revenue growth across and EV/EBITDA up. A bad
      // text returns from here, and the finished tables are never sent.
      VEK_TRY(const auto x, parse_scatter_axis("scatter_x", params_.scatter_x, ScatterMetric::RevCagr3y));
      VEK_TRY(const auto y, parse_scatter_axis("scatter_y", params_.scatter_y, ScatterMetric::TevEbitda));
      dto::ScatterDto scatter;
      scatter.x_axis.text = std::string(x.key());
      scatter.y_axis.text = std::string(y.key());
      scatter.points =
          scatter_point_dtos(vek::core::comps::scatter_points(out_.subject, resolved, growth, x, y));
      out_.scatter = std::move(scatter);
    }
    // The scope's clock is used when one is set, else the system's current time.
    out_.as_of = scope_.now ? scope_.now() : vek::core::now_utc();
    return vek::Unit{};
  }

  // Own copies, because the work goes on after compare_companies_body has returned.
  const ResearchScope scope_;
  const CompareCompaniesParams params_;
  const std::vector<CompTemplate> templates_;
  CancelToken cancel_;
  AgentReply<dto::CompareDto> reply_;
  dto::CompareDto out_;
};

}  // namespace compare_detail
}  // namespace

// Duplicates are kept: two members with the same ticker give it twice.
std::vector<std::string> tag_member_tickers(const std::vector<readonly::TagMembership>& memberships,
                                            const vek::core::Tag& tag,
                                            const std::map<std::string, vek::core::Security>& securities) {
  std::vector<std::string> out;
  for (const auto& m : memberships) {
    if (m.tag_id != tag.id.str()) continue;
    const auto found = securities.find(m.security_id);
    if (found == securities.end() || !found->second.ticker) continue;
    out.push_back(vek::core::unicode::to_upper(*found->second.ticker));
  }
  return out;
}

std::vector<std::string> related_symbols(const std::vector<vek::core::RelatedSecurity>& related) {
  std::vector<std::string> out;
  out.reserve(related.size());
  for (const auto& r : related) out.push_back(vek::core::unicode::to_upper(r.symbol));
  return out;
}

// Checks run from cheapest to dearest: template names, the peer form, then for a tag the
// capability, and only then storage or the network. Each path replies once, directly or through
// the run.
void compare_companies_body(const ResearchScope& scope, const CompareCompaniesParams& params,
                            CancelToken cancel, AgentReply<dto::CompareDto> reply) {
  using namespace compare_detail;
  // The dereference relies on a vocabulary being registered under this exact name.
  auto resolved = selectors::resolve(*find_vocabulary("compare_companies"), params.templates);
  if (!resolved) return reply(Err(std::move(resolved).error()));
  std::vector<CompTemplate> templates;
  for (std::string_view id : *resolved) {
    const auto t = CompTemplate::from_id(id);
    // With asserts compiled out, an id that CompTemplate does not know is dropped by the check
    // below.
    assert(t && "registry ids mirror CompTemplate::id");
    if (t) templates.push_back(*t);
  }

  const PeersParam& peers = params.peers;
  // Counts the forms that are present, not those with content. An empty `tickers` list still
  // counts as one and is refused later by compare(), while `tickers` together with `tag` gives 2
  // and is refused here.
  const int forms =
      int(peers.tickers.has_value()) + int(peers.tag.has_value()) + int(peers.related.has_value());
  if (forms != 1)
    return reply(
        Err(AgentError::invalid_params("peers must supply exactly one of 'tickers', 'tag', or 'related'")));
  std::string subject = params.subject ? normalized_ticker(*params.subject) : std::string();

  const std::string_view source = peers.tickers ? "tickers" : peers.tag ? "tag" : "related";
  // `reply` is moved into the run, so from here errors must go through run->fail. `cancel` is
  // copied, which leaves it usable for the related fetch below.
  auto run = std::make_shared<CompareRun>(scope, params, std::move(templates), std::move(subject), source,
                                          cancel, std::move(reply));
  if (peers.tickers) {
    std::vector<std::string> list;
    // Blank entries are dropped after trimming: [" aapl ", ""] becomes ["AAPL"].
    for (const auto& t : *peers.tickers)
      if (std::string n = normalized_ticker(t); !n.empty()) list.push_back(std::move(n));
    return run->compare(list);
  }
  if (peers.tag) {
    // Tag membership is portfolio data: refused before anything is read.
    if (!scope.read_portfolio) return run->fail(capability_disabled(Capability::ReadPortfolio));
    auto list = tag_peers(scope.pool, *peers.tag);
    if (!list) return run->fail(std::move(list).error());
    return run->compare(*list);
  }
  std::string related = normalized_ticker(*peers.related);
  // This first fetch serves to learn the related symbols; compare() then starts a second one for
  // the peers. Capturing `run` keeps it alive between the two.
  research_fetch(
      scope, {related}, false, std::move(cancel),
      [run, related](AgentResult<std::vector<OverviewOutcome>> r) {
        if (!r) return run->fail(std::move(r).error());
        if (r->empty())
          return run->fail(AgentError::not_found("no company data for '" + log_text(related) + "'"));
        auto& first = r->front().result;
        if (!first) return run->fail(std::move(first).error());
        // Without an explicit subject, the company whose related list was asked for takes that
        // place. It must be set before compare() builds the list.
        if (run->subject().empty()) run->set_subject(related);
        run->compare(related_symbols(first->overview.related));
      });
}

}  // namespace vek::agent::tools
