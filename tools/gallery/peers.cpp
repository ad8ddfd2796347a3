// The peer comparison on the seeded M research: wide and narrow, the hand-made list's editor
// with suggestions open and with no match, the save-as-tag form open, no overview, no peer
// data yet, each template, a hovered point and the empty scatter.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/peers/comparison.h"
#include "app/ui/kit/components/scatter_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/window/peers/peers_view.h"
#include "bench/support/portfolio.h"
#include "core/unicode.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace peers_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::theme::ThemeToken;
namespace peers = app::peers;
using Kind = app::state::PeerSetChoice::Kind;

// The maps are shared pointers so that every comparison can use the same data without copying it.
// Their keys are upper-case symbols, and subject is stored in the same form so it can be looked up
// directly.
struct Research {
  std::shared_ptr<std::map<std::string, core::CompanyOverview>> overviews;
  std::shared_ptr<std::map<std::string, std::vector<core::FundamentalPeriod>>> periods;
  std::vector<core::Security> securities;
  std::string subject;  // the security with the most related securities
};

// Generated on the first call and kept for the rest of the run, so all states compare the same
// data and references into it stay valid.
const Research& m_research() {
  static const Research r = [] {
    Research out;
    const bench::Portfolio p = bench::generate(bench::Size::M);
    out.overviews = std::make_shared<std::map<std::string, core::CompanyOverview>>();
    out.periods = std::make_shared<std::map<std::string, std::vector<core::FundamentalPeriod>>>();
    size_t most = 0;
    for (const core::CompanyOverview& o : p.research.overviews) {
      const std::string key = core::unicode::to_upper(o.symbol);
      (*out.overviews)[key] = o;
      // The empty test lets the first overview become the subject even with no related securities.
      // The strict comparison keeps the earlier one on a tie: counts of 0, 3, 5, 5 pick the third.
      if (out.subject.empty() || o.related.size() > most) {
        out.subject = key;
        most = o.related.size();
      }
    }
    for (const core::FundamentalPeriod& f : p.research.periods)
      (*out.periods)[core::unicode::to_upper(f.symbol)].push_back(f);
    out.securities = p.securities;
    return out;
  }();
  return r;
}

// With cached false the overviews pointer stays null while the periods are still supplied, which
// produces the "no overview" state.
peers::PeersState state_of(peers::PeerSets sets, core::CompTemplate tmpl, bool cached = true) {
  const Research& r = m_research();
  peers::ComparisonInputs in;
  in.selected = r.subject;
  in.sets = std::move(sets);
  if (cached) in.overviews = r.overviews;
  in.periods = r.periods;
  in.selections.tmpl = tmpl;
  return peers::comparison_of(in);
}

// The horizontal padding of 14 on each side is the 28 subtracted wherever an inner width is worked
// out below, so change them together.
toolkit::View* panel(double width) {
  return toolkit::box(toolkit::Axis::Column, [width] {
    StyleRecord s;
    s.width = Length::px(width);
    s.set_padding(14, 12);
    s.background = app::theme::color(ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(ThemeToken::BorderSubtle));
    s.radius = 6;
    return s;
  });
}

struct Options {
  double width = 1040;
  std::string query;
  bool naming = false;
  peers::PeerSets sets;
  core::CompTemplate tmpl;
};

// The signals are created inside the owner's reactive scope, which ties them to that panel. The
// subject is used only to prefill the tag name when the naming form is open.
peers::PeersContext context_of(toolkit::View* owner, const std::string& subject, const Options& o) {
  peers::PeersContext ctx;
  owner->scope().run([&] {
    ctx.sets = reactive::create_signal(o.sets);
    ctx.tmpl = reactive::create_signal(o.tmpl);
    ctx.x_key = reactive::create_signal(std::string("rev_cagr_3y"));
    ctx.y_key = reactive::create_signal(std::string("tev_ebitda"));
    ctx.query = reactive::create_signal(o.query);
    ctx.naming = reactive::create_signal(o.naming);
    ctx.tag_name = reactive::create_signal(o.naming ? subject : std::string());
    // The room inside the panel's padding: 1040 gives 1012 and 700 gives 672.
    ctx.width = reactive::create_signal(o.width - 28);
  });
  // Matches the upper-cased query against the start of each id, so "a" finds AAPL but not BA. An
  // empty query matches every security up to the limit. It captures nothing and reads the static
  // data, so it can outlive this call.
  ctx.search = [](std::string_view q, size_t limit) {
    std::vector<core::SearchHit> hits;
    const std::string upper = core::unicode::to_upper(q);
    for (const core::Security& s : m_research().securities) {
      if (hits.size() >= limit) break;
      if (s.id.str().rfind(upper, 0) != 0) continue;
      core::SearchHit h;
      h.target = s.id;
      h.ticker = s.id.str();
      h.name = s.name;
      hits.push_back(std::move(h));
    }
    return hits;
  };
  return ctx;
}

toolkit::View* module(const peers::PeersState& state, const Options& o) {
  auto* p = panel(o.width);
  p->add(peers::peers_view(context_of(p, state.subject, o), state));
  return p;
}

// The hand-made list's editor alone, over the options' list.
toolkit::View* editor(const Options& o) {
  // The list is read with at, so the options need an entry for the subject before this is called.
  auto* p = panel(o.width);
  const std::string& subject = m_research().subject;
  p->add(peers::adhoc_editor(context_of(p, subject, o), subject, o.sets.at(subject).tickers));
  return p;
}

// The template tabs over the table of one template.
toolkit::View* template_table(core::CompTemplate tmpl, double width) {
  // The same template goes to the tabs and to the comparison, so the selected tab matches the
  // table under it.
  auto* p = panel(width);
  Options o;
  o.tmpl = tmpl;
  const peers::PeersContext ctx = context_of(p, m_research().subject, o);
  p->add(peers::template_tabs(ctx.tmpl));
  const peers::PeersState state = state_of({}, tmpl);
  p->add(peers::comp_table_view(*state.table, true, {}, std::nullopt));
  return p;
}

// The subject's first related symbols, as a hand-made list.
std::vector<std::string> first_related(size_t n) {
  // Gives fewer than n symbols when the subject has fewer, and none when it has no overview.
  std::vector<std::string> out;
  const Research& r = m_research();
  auto it = r.overviews->find(r.subject);
  if (it == r.overviews->end()) return out;
  for (const core::RelatedSecurity& rel : it->second.related)
    if (out.size() < n) out.push_back(rel.symbol);
  return out;
}

}  // namespace peers_parts
}  // namespace

void peers_sheet(toolkit::View& page) {
  using namespace peers_parts;
  const Research& r = m_research();
  // One state a line: a state's height follows its width.
  auto* layouts = section(QStringLiteral("Peer Comparison on M data"));
  layouts->add(captioned(QStringLiteral("wide (1,040 px), related peers"),
                         module(state_of({}, core::CompTemplate()), Options{})));
  Options narrow;
  narrow.width = 700;
  layouts->add(
      captioned(QStringLiteral("narrow (700 px)"), module(state_of({}, core::CompTemplate()), narrow)));
  page.add(layouts);

  auto* forms = section(QStringLiteral("Hand-made list"));
  // The later options are copies of earlier ones with a field or two changed, so an edit here also
  // reaches the samples built from it.
  Options editing = narrow;
  const std::vector<std::string> mine = first_related(2);
  editing.sets = {{r.subject, {Kind::AdHoc, "", mine}}};
  // The first letter of a listed peer makes a likely prefix for the search, such as "M" for MSFT.
  // With no related symbols it falls back to "A".
  editing.query = mine.empty() ? std::string("A") : mine.front().substr(0, 1);
  forms->add(captioned(QStringLiteral("the editor with suggestions open"),
                       module(state_of(editing.sets, core::CompTemplate()), editing)));
  Options none = editing;
  none.query = "ZZZZ";
  forms->add(captioned(QStringLiteral("\"No matches\""), editor(none)));
  Options naming = editing;
  // The copied query would otherwise still be in the editor's search while the form is shown.
  naming.query.clear();
  naming.naming = true;
  forms->add(captioned(QStringLiteral("save-as-tag form open"), editor(naming)));
  Options empty_list = editing;
  empty_list.query.clear();
  empty_list.sets = {{r.subject, {Kind::AdHoc, "", {}}}};
  forms->add(captioned(QStringLiteral("an empty list: no save-as-tag"), editor(empty_list)));
  page.add(forms);

  auto* empties = section(QStringLiteral("Empty states"));
  Options small = narrow;
  small.width = 560;
  empties->add(
      captioned(QStringLiteral("no overview"), module(state_of({}, core::CompTemplate(), false), small)));
  // Starts from a full state and drops only the rows and points, so the subject and the chosen
  // metrics remain, unlike the default state used for "no security".
  peers::PeersState no_rows = state_of({}, core::CompTemplate());
  no_rows.table->rows.clear();
  no_rows.scatter_points.clear();
  empties->add(captioned(QStringLiteral("no peer data yet"), module(no_rows, small)));
  empties->add(captioned(QStringLiteral("no security"), module(peers::PeersState{}, small)));
  page.add(empties);

  auto* templates = section(QStringLiteral("Templates and scatter"));
  for (const peers::TemplateTab& tab : peers::template_tabs())
    if (tab.tmpl != core::CompTemplate::TradingMultiples)  // the wide state shows it
      templates->add(captioned(QString::fromUtf8(tab.label.data(), static_cast<int>(tab.label.size())),
                               template_table(tab.tmpl, 700)));
  const peers::PeersState base = state_of({}, core::CompTemplate());
  auto* hovered = panel(420);
  hovered->add(peers::scatter_section(base.scatter_points, base.x_metric, base.y_metric, {}));
  // The chart is the panel's width less its padding and the card's border, 240 high.
  auto* chart = hovered->findChild<components::ScatterView*>();
  std::vector<app::components::ScatterPoint> plotted;
  for (const core::ScatterPoint& p : base.scatter_points)
    plotted.push_back({p.ticker, p.name, p.x, p.y, p.is_subject});
  // The layout is computed again here to learn where a point lands, so the size must match the
  // chart's: 420 - 28 - 2 = 390 wide. Position 1 needs at least two points; without them, or
  // without a chart, the sample is drawn with no hover.
  if (auto layout = app::components::scatter_layout(plotted, 420 - 28 - 2, 240);
      chart && layout && layout->positions.size() > 1)
    chart->pin_pointer(QPointF(layout->positions[1].x + 1, layout->positions[1].y + 1));
  templates->add(captioned(QStringLiteral("a hovered point"), hovered));
  page.add(templates);
}

}  // namespace vek::app::ui::gallery
