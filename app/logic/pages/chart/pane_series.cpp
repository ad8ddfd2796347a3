/*
 * Flattens a pane's subjects into the series it plots. Tag membership arrives keyed by security,
 * so it is first inverted into a list per tag, and only when the pane holds a tag. Each subject
 * then adds its series in pane order, a tag as many as it has members, and a last pass drops
 * repeated keys. Tickers and tag members share one builder, which settles key, currency and labels
 * together.
 */
#include "app/logic/pages/chart/pane_series.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "app/logic/pages/chart/resolver.h"
#include "app/logic/window/charts/chart_pane.h"
#include "app/logic/window/display/account_labels.h"
#include "core/unicode.h"

namespace vek::app::chart_pane {

namespace {
using K = core::PaneSubject::Kind;
}  // namespace

// Where a ticker's history lives: its security's id, else the id a chart-only security of
// that symbol gets from the history worker (the symbol upper-cased).
state::SeriesKey ticker_key(const std::string& symbol, const std::vector<core::Security>& securities) {
  // A symbol that matches no stored security still gets a key: "spy" becomes a Security key named
  // "SPY".
  if (auto key = series_key({K::Ticker, symbol}, securities)) return *key;
  return {state::SeriesKind::Security, core::unicode::ascii_upper(symbol)};
}

// The result points into the caller's vector, so it must not outlive that vector or be kept across
// a change to it.
const core::Security* security_of(const std::string& id, const std::vector<core::Security>& securities) {
  for (const core::Security& s : securities)
    if (s.id.str() == id) return &s;
  return nullptr;
}

namespace {
PaneSeries ticker_series(const core::PaneSubject& origin, const std::string& symbol,
                         const std::vector<core::Security>& securities,
                         const std::vector<state::HoldingRow>& rows, core::Currency base) {
  PaneSeries r;
  r.origin = origin;
  r.key = ticker_key(symbol, securities);
  r.ticker = true;
  const core::Security* sec = security_of(r.key.name, securities);
  // Without a stored security the base currency stands in, and own_currency stays false so readers
  // can tell the two cases apart.
  r.currency = sec ? sec->currency : base;
  r.own_currency = sec != nullptr;
  const std::string market =
      sec && sec->ticker && !sec->ticker->empty() ? *sec->ticker : core::unicode::ascii_upper(symbol);
  const resolver::SecurityLabels labels = resolver::security_labels(r.key.name, rows);
  // A label equal to the key's own name means the holdings gave nothing better than the id, so the
  // market symbol is shown instead.
  r.label = labels.label == r.key.name ? market : labels.label;
  r.secondary = market;
  return r;
}
}  // namespace

std::vector<PaneSeries> pane_series(const core::Pane& pane, const std::vector<core::Security>& securities,
                                    const std::vector<state::HoldingRow>& rows,
                                    const std::vector<core::Account>& accounts,
                                    const state::SymbolTagMap& symbol_tags, core::Currency base) {
  // Tag members, each list sorted once.
  std::unordered_map<std::string, std::vector<std::string>> members;
  bool has_tag = std::any_of(pane.symbols.begin(), pane.symbols.end(),
                             [](const core::PaneSubject& s) { return s.kind == K::Tag; });
  if (has_tag && symbol_tags) {
    for (const auto& [security, tags] : *symbol_tags) {
      // Both the map and each security's tag set may be null; either simply adds no members.
      if (!tags) continue;
      for (const core::TagId& t : *tags) members[t.str()].push_back(security.str());
    }
    // Sorting by security id keeps the plotting order independent of the map's iteration order.
    for (auto& [tag, list] : members) std::sort(list.begin(), list.end());
  }
  std::vector<PaneSeries> out;
  for (const core::PaneSubject& subject : pane.symbols) {
    switch (subject.kind) {
      case K::Ticker: out.push_back(ticker_series(subject, subject.text, securities, rows, base)); break;
      case K::Account: {
        PaneSeries r;
        r.origin = subject;
        r.key = {state::SeriesKind::Named, subject.text};
        r.label = subject.text;
        r.currency = base;
        r.growth = true;  // the history keeps an account's growth under its id
        // Display names are looked up by account id; an account missing from the list keeps the id
        // set above as its label.
        if (const auto names = window::distinct_account_names(accounts); names.contains(subject.text))
          r.label = names.at(subject.text);
        out.push_back(std::move(r));
        break;
      }
      case K::Portfolio: {
        PaneSeries r;
        r.origin = subject;
        r.key = {state::SeriesKind::Total, {}};
        r.label = "Portfolio";
        r.currency = base;
        out.push_back(std::move(r));
        break;
      }
      case K::Tag: {
        auto it = members.find(subject.text);
        // A tag without members adds no series, not even an empty row.
        if (it == members.end()) break;
        for (const std::string& id : it->second) {
          // A member is named by its security id; its series is that security's.
          PaneSeries r = ticker_series(subject, id, securities, rows, base);
          // The builder read the id as a symbol, so the key is set again from the exact id, with
          // no symbol lookup or upper-casing. The currency follows that same id when it is stored.
          r.key = {state::SeriesKind::Security, id};
          if (const core::Security* sec = security_of(id, securities)) {
            r.currency = sec->currency;
            r.own_currency = true;
          }
          out.push_back(std::move(r));
        }
        break;
      }
    }
  }
  std::vector<PaneSeries> unique;
  std::set<state::SeriesKey> seen;
  // The first series with a key wins. If a pane lists a ticker and then a tag holding the same
  // security, the ticker's entry stays, with its origin. The set copies the key before the series
  // is moved out.
  for (PaneSeries& r : out)
    if (seen.insert(r.key).second) unique.push_back(std::move(r));
  return unique;
}

}  // namespace vek::app::chart_pane
