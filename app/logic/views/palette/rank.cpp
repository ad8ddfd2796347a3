/*
 * Turns the palette query and the app's state into the rows the palette shows. rank_entries
 * gathers the state, then either lists the choices of the last open step or hands a RankInput to
 * rank. There, candidates are built or narrowed from the RankCache, scored and boosted, reduced to
 * one per id, filtered by scope, grouped into sections and flattened into rows. The cache lives
 * from one call to the next, so its query, favorites and fingerprint have to describe the
 * candidates stored beside them. Ordinals are given out last, after capping, so they stay
 * consecutive.
 */
#include "app/logic/views/palette/rank.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "app/logic/views/palette/context_entries.h"
#include "app/logic/views/palette/steps.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
namespace palette_rank_detail {

using Group = PaletteGroup;
// A control character keeps field borders distinct in a fingerprint: "a","bc" and "ab","c" would
// both join to "abc" without it.
constexpr char kSep = '\x01';

bool holds(std::span<const std::string> list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

std::string line(std::initializer_list<std::string_view> fields) {
  std::string out;
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) out += kSep;
    out += f;
    first = false;
  }
  return out;
}

// Flattens the context into one string for the fingerprint. The short labels such as s:, t: and n:
// keep a security, a tag and a note with equal text apart, and optional parts add nothing when
// absent.
std::string context_text(const PaletteContext& c) {
  std::string out = std::to_string(static_cast<int>(c.view));
  if (c.subject)
    std::visit(
        [&]<class S>(const S& subject) {
          if constexpr (std::is_same_v<S, PaletteSubject::Security>)
            out += "|s:" + subject.symbol + "|" + subject.name + "|" + subject.security_id.value_or("");
          else if constexpr (std::is_same_v<S, PaletteSubject::Tag>)
            out += "|t:" + subject.id.str() + "|" + subject.name;
          else
            out += "|n:" + subject.id.str() + "|" + subject.title;
        },
        c.subject->v);
  for (const auto& [id, name] : c.subject_tags) out += "|tag:" + id.str() + "|" + name;
  if (c.workspace_id) out += "|w:" + c.workspace_id->str();
  if (c.pane_index) out += "|p:" + std::to_string(*c.pane_index);
  out += "|ps:" + std::to_string(c.pane_symbols.size()) + "|pi:" + std::to_string(c.pane_indicators.size()) +
         "|pd:" + std::to_string(c.pane_drawings.size());
  if (c.crosshair_date) out += "|d:" + core::format_date(*c.crosshair_date);
  if (c.selected_note) out += "|sn:" + c.selected_note->str();
  out += c.import_review_available ? "|i" : "|-";
  return out;
}

void pref_lines(std::vector<std::string>& out, std::string_view prefix,
                std::span<const data::config::MetricPref> prefs, bool three) {
  for (const auto& p : prefs)
    out.push_back(three ? line({prefix, p.id, p.visible ? "1" : "0", p.collapsed ? "1" : "0"})
                        : line({prefix, p.id, p.visible ? "1" : "0"}));
}

// One string per input row, in a fixed order, so comparing two vectors reveals an added, removed,
// renamed or reordered row. The query, favorites and recents are left out: rank compares the first
// two itself, and recents affect only the boosts and sections worked out anew on each call.
std::vector<std::string> fingerprint(const RankInput& in) {
  std::vector<std::string> out;
  out.reserve(in.securities.size() + in.catalog.tags.size() + in.catalog.notes.size() + 64);
  for (const core::Security& s : in.securities)
    out.push_back(line({s.id.str(), s.ticker.value_or(""), s.name}));
  for (const core::Tag& t : in.catalog.tags) out.push_back(line({"tag", t.id.str(), t.name}));
  for (const core::UserEvent& n : in.catalog.notes)
    out.push_back(line({"note", n.id.str(), n.title, core::format_date(n.event_date)}));
  for (const CatalogSavedView& v : in.catalog.saved_views)
    out.push_back(line({"view", v.id, v.scope, v.name}));
  pref_lines(out, "ovpref", in.catalog.overview_metrics, false);
  pref_lines(out, "perfpref", in.catalog.performance_metrics, false);
  pref_lines(out, "secmodpref", in.catalog.security_modules, true);
  pref_lines(out, "tagmodpref", in.catalog.tag_detail_modules, true);
  out.push_back(line({"ctx", context_text(in.context)}));
  return out;
}

// Contextual entries go in first, so they get the lower positions, which decide between equal
// totals.
std::vector<Candidate> build_candidates(const RankInput& in) {
  std::vector<Candidate> out;
  for (PaletteEntry& e : contextual_entries(in.context)) out.push_back({std::move(e), true});
  // The input is const, so the flag is merged into a copy: import review counts as available if
  // either the catalog or the context says so.
  CatalogInput catalog = in.catalog;
  catalog.import_review_available = catalog.import_review_available || in.context.import_review_available;
  for (PaletteEntry& e : catalog::build_entries(catalog)) out.push_back({std::move(e), false});
  return out;
}

// Context passes under every scope. Commands is defined by exclusion, so a newly added group shows
// up under ">" unless it is listed here.
bool scope_keeps(PaletteScope scope, Group g) {
  switch (scope) {
    case PaletteScope::Commands: return g != Group::Securities && g != Group::Tags && g != Group::Notes;
    case PaletteScope::Securities: return g == Group::Context || g == Group::Securities;
    case PaletteScope::Tags: return g == Group::Context || g == Group::Tags;
    case PaletteScope::Notes: return g == Group::Context || g == Group::Notes;
    case PaletteScope::None: return true;
  }
  return true;
}

// The most rows a section shows before the rest are folded into a More row; groups not named here
// get 12.
size_t limit_of(Group g) {
  switch (g) {
    case Group::Recent: return 5;
    case Group::Context: return 6;
    case Group::Favorites:
    case Group::Securities:
    case Group::Tags:
    case Group::Notes: return 8;
    default: return 12;
  }
}

// One member of a section: an entry or a symbol hit.
struct Member {
  // Exactly one of the two is set. The section sort in rank relies on it: when neither side has a
  // symbol it reads entry without a check.
  std::optional<ScoredEntry> entry;
  std::optional<row::Symbol> symbol;
};

}  // namespace palette_rank_detail
}  // namespace

// Cuts the list to kRowCap rows and reports what was lost in a single More row. That row is added
// after the cut, so a capped list can be one row longer than kRowCap.
void cap_rows(std::vector<PaletteRow>& rows) {
  if (rows.size() <= kRowCap) return;
  size_t hidden = 0;
  for (size_t i = kRowCap; i < rows.size(); ++i) {
    // Only selectable rows count as hidden, plus whatever a cut More row already stood for: a tail
    // of three items and a More of 4 makes 7.
    if (std::holds_alternative<row::Item>(rows[i]) || std::holds_alternative<row::Symbol>(rows[i])) ++hidden;
    if (const auto* more = std::get_if<row::More>(&rows[i])) hidden += more->count;
  }
  rows.resize(kRowCap);
  // The cut may leave a header without rows, or a section's own More, at the end. Both are peeled
  // off until a real row is last; a More of 2 removed here raises the 7 above to 9.
  while (!rows.empty()) {
    if (std::holds_alternative<row::Header>(rows.back())) {
      rows.pop_back();
    } else if (const auto* more = std::get_if<row::More>(&rows.back())) {
      hidden += more->count;
      rows.pop_back();
    } else {
      break;
    }
  }
  if (hidden > 0) rows.push_back(row::More{hidden});
}

// Expects trimmed input, because only the very first character can select a scope. "# etf" gives
// Tags with the text "etf", while "a#b" has no scope and stays whole. A lone prefix gives a scope
// with empty text.
ScopedQuery scoped_query(std::string_view trimmed) {
  ScopedQuery out;
  if (!trimmed.empty()) {
    switch (trimmed.front()) {
      case '>': out.scope = PaletteScope::Commands; break;
      case '@': out.scope = PaletteScope::Securities; break;
      case '#': out.scope = PaletteScope::Tags; break;
      case '/': out.scope = PaletteScope::Notes; break;
      default: break;
    }
  }
  if (out.scope != PaletteScope::None) trimmed.remove_prefix(1);
  out.text = std::string(core::unicode::trim(trimmed));
  return out;
}

// Gives nothing when the text does not match, so no boost can bring back an entry that fails to
// match. The boosts add up: a score of 100 with a bias of 20 becomes 370 for a favorite and 920 if
// it is also recent and contextual. The position is kept to break ties, and the section starts as
// the entry's own group.
std::optional<ScoredEntry> boost_entry(const Candidate& c, size_t position, std::string_view text,
                                       std::span<const std::string> favorites,
                                       std::span<const std::string> recents) {
  using namespace palette_rank_detail;
  auto m = score_entry(c.entry.title, c.entry.keywords, text);
  if (!m) return std::nullopt;
  int64_t total = m->score + c.entry.rank_bias;
  if (!favorites.empty() && holds(favorites, c.entry.id)) total += 250;
  if (!recents.empty() && holds(recents, c.entry.id)) total += 150;
  if (c.contextual) total += 400;
  return ScoredEntry{c.entry, std::move(m->positions), total, position, c.entry.group, c.contextual};
}

// Uses the same match test as boost_entry but ignores boosts, and keeps the cached order so ties
// still fall the same way.
std::vector<Candidate> narrow_candidates(std::span<const Candidate> cached, std::string_view text) {
  std::vector<Candidate> out;
  for (const Candidate& c : cached)
    if (score_entry(c.entry.title, c.entry.keywords, text)) out.push_back(c);
  return out;
}

// Local rows are visited first, so they win over a remote row with the same symbol. Symbols are
// compared in ASCII upper case: local "abc" and remote "ABC" give one row, the local one. A blank
// query gives no rows, even if the lists still hold some.
std::vector<SymbolRow> merge_symbol_rows(std::string_view query, std::span<const SymbolRow> local,
                                         std::span<const SymbolRow> remote) {
  std::vector<SymbolRow> out;
  if (core::unicode::trim(query).empty()) return out;
  std::set<std::string> taken;
  for (std::span<const SymbolRow> list : {local, remote})
    for (const SymbolRow& r : list) {
      // Tested before inserting, so the result never exceeds eight rows.
      if (out.size() == 8) return out;
      if (taken.insert(core::unicode::ascii_upper(r.symbol)).second) out.push_back(r);
    }
  return out;
}

std::string context_label(const PaletteContext& context) {
  if (!context.subject) return "Context";
  return std::visit(
      []<class S>(const S& subject) -> std::string {
        if constexpr (std::is_same_v<S, PaletteSubject::Tag>)
          return "#" + subject.name;
        else if constexpr (std::is_same_v<S, PaletteSubject::Note>)
          return subject.title;
        else
          return subject.name.empty() ? subject.symbol : subject.symbol + " \u00b7 " + subject.name;
      },
      context.subject->v);
}

PaletteResults rank(const RankInput& in, RankCache& cache) {
  using namespace palette_rank_detail;
  const std::string trimmed(core::unicode::trim(in.query));
  const ScopedQuery q = scoped_query(trimmed);
  std::vector<std::string> fp = fingerprint(in);

  // Sizes are compared first because this form of std::equal reads as many elements from the cache
  // as the input has.
  const bool same_favorites = cache.favorites.size() == in.favorites.size() &&
                              std::equal(in.favorites.begin(), in.favorites.end(), cache.favorites.begin());
  // One or two characters match as text and three or more fuzzily, so a list narrowed by
  // a short text may lack entries a longer one matches: narrowing stays on one side.
  const bool same_rule = (core::unicode::count_scalars(scoped_query(cache.query).text) >= 3) ==
                         (core::unicode::count_scalars(q.text) >= 3);
  // Narrowing can only drop entries, so it needs a query that extends the cached one over
  // unchanged data. Going from "a" to "ab" narrows; "ab" to "abc" crosses to three characters and
  // rebuilds; "abc" to "ab" is no extension and rebuilds too, to regain dropped entries. Sharing a
  // beginning also means sharing the scope prefix.
  if (same_favorites && same_rule && cache.fingerprint == fp && !cache.query.empty() &&
      trimmed.starts_with(cache.query)) {
    cache.candidates = narrow_candidates(cache.candidates, q.text);
  } else {
    cache.candidates = build_candidates(in);
    // Counts full builds only; narrowing leaves it alone.
    ++cache.builds;
  }
  // These follow both branches, since the candidates now belong to this query. The fingerprint is
  // moved only here, after its comparison above.
  cache.query = trimmed;
  cache.favorites.assign(in.favorites.begin(), in.favorites.end());
  cache.fingerprint = std::move(fp);

  std::vector<ScoredEntry> scored;
  scored.reserve(cache.candidates.size());
  for (size_t i = 0; i < cache.candidates.size(); ++i)
    if (auto s = boost_entry(cache.candidates[i], i, q.text, in.favorites, in.recents))
      scored.push_back(std::move(*s));

  // An id once, in its lowest section: a contextual entry replaces the catalog's.
  std::stable_sort(scored.begin(), scored.end(), [](const ScoredEntry& a, const ScoredEntry& b) {
    if (a.entry.id != b.entry.id) return a.entry.id < b.entry.id;
    return a.section < b.section;
  });
  // std::unique drops neighbours only and keeps the first of each run, hence the sort by id and
  // then section. The id order does not reach the rows, as each section is sorted again below.
  scored.erase(
      std::unique(scored.begin(), scored.end(),
                  [](const ScoredEntry& a, const ScoredEntry& b) { return a.entry.id == b.entry.id; }),
      scored.end());

  // Favorites and Recent exist as sections only while there is no text; with text, these entries
  // stay in their own section and gain from the boosts instead. Favorites are tested first, so an
  // id in both lists lands there.
  if (q.text.empty())
    for (ScoredEntry& e : scored) {
      if (holds(in.favorites, e.entry.id))
        e.section = Group::Favorites;
      else if (holds(in.recents, e.entry.id))
        e.section = Group::Recent;
    }
  // The scope goes by the entry's own section: a favourite tag stays under "#".
  std::erase_if(scored, [&](const ScoredEntry& e) { return !scope_keeps(q.scope, e.entry.group); });

  // The section holding the highest total is moved up later. If two sections tie at the top, the
  // one with the lower enum value wins. Symbol hits are not in scored yet and have no say.
  std::optional<Group> best;
  if (!q.text.empty() && !scored.empty()) {
    int64_t top = scored.front().total;
    for (const ScoredEntry& e : scored) top = std::max(top, e.total);
    for (const ScoredEntry& e : scored)
      if (e.total == top && (!best || e.section < *best)) best = e.section;
  }

  // The ordered map gives the sections in enum order, which is the default display order. The
  // entries are moved out, so scored must not be read after this.
  std::map<Group, std::vector<Member>> groups;
  for (ScoredEntry& e : scored) groups[e.section].push_back({std::move(e), std::nullopt});
  // Testing for empty symbols first matters: indexing the map creates the group, which would then
  // show a header with no rows.
  if ((q.scope == PaletteScope::None || q.scope == PaletteScope::Securities) && !in.symbols.empty()) {
    auto& g = groups[Group::Securities];
    for (size_t i = 0; i < in.symbols.size(); ++i) {
      const SymbolRow& s = in.symbols[i];
      auto m = score_entry(s.symbol, s.name, q.text);
      // A hit is kept even if the text does not match it here; it just has no positions to mark.
      // The ordinal holds the arrival index for the sort below and is overwritten at the end.
      g.push_back({std::nullopt, row::Symbol{s, m ? std::move(m->positions) : std::vector<size_t>{}, i}});
    }
  }

  std::vector<Group> order;
  for (const auto& [g, members] : groups) order.push_back(g);
  // Context keeps the top and the best section comes next, with the others in their former order:
  // Context, A, best, B becomes Context, best, A, B.
  if (best && *best != Group::Context) {
    std::vector<Group> moved;
    if (groups.contains(Group::Context)) moved.push_back(Group::Context);
    moved.push_back(*best);
    for (Group g : order)
      if (g != Group::Context && g != *best) moved.push_back(g);
    order = std::move(moved);
  }

  PaletteResults out;
  for (Group g : order) {
    auto& members = groups[g];
    // Symbol hits precede entries and keep their arrival order; entries go by falling total, then
    // by candidate position.
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
      if (a.symbol || b.symbol) {
        if (a.symbol && b.symbol) return a.symbol->ordinal < b.symbol->ordinal;
        return a.symbol.has_value();
      }
      if (a.entry->total != b.entry->total) return a.entry->total > b.entry->total;
      return a.entry->candidate < b.entry->candidate;
    });
    const size_t limit = limit_of(g);
    const size_t shown = std::min(limit, members.size());
    out.rows.push_back(row::Header{
        g, g == Group::Context ? context_label(in.context) : std::string(group_header(g)), shown});
    for (size_t i = 0; i < shown; ++i) {
      if (members[i].symbol)
        out.rows.push_back(std::move(*members[i].symbol));
      else
        out.rows.push_back(row::Item{std::move(*members[i].entry), 0});
    }
    // Eleven members against a limit of 8 give eight rows and a More of 3.
    if (members.size() > limit) out.rows.push_back(row::More{members.size() - limit});
  }
  // Capping comes before the messages and the ordinals, so a message is never cut off and no
  // ordinal belongs to a removed row.
  cap_rows(out.rows);
  if (out.rows.empty() && !q.text.empty())
    out.rows.push_back(row::Message{"No matches. Fewer words, or filter with > @ # /"});
  if (in.offline && !trimmed.empty())
    out.rows.push_back(row::Message{"Search unavailable offline \u2014 showing local results"});
  // Items and symbols share one running count, so selection moves through both in display order.
  // Headers, More rows and messages get no ordinal and are skipped.
  for (PaletteRow& r : out.rows) {
    if (auto* item = std::get_if<row::Item>(&r)) item->ordinal = out.selectable++;
    if (auto* symbol = std::get_if<row::Symbol>(&r)) symbol->ordinal = out.selectable++;
  }
  return out;
}

// Publishes to session.results in both modes. An open step takes over completely: the query then
// filters that step's choices, and the RankCache is left as it was.
void rank_entries(const state::AppState& s, const PaletteSession& session, RankCache& cache,
                  const state::Signal<std::vector<SymbolRow>>& symbols,
                  const state::Signal<uint8_t>& symbol_status) {
  const std::string query = s.nav.palette_query.get();
  const PaletteContext context = session.palette.context.get();
  const std::vector<SymbolRow> hits = symbols.get();
  const std::vector<PaletteStep> steps = session.steps.get();
  if (!steps.empty()) {
    const PaletteStep& top = steps.back();
    // The list of securities is built only for the two kinds of step that pick from it.
    const bool wants_securities = std::holds_alternative<StepKind::PickSecurity>(top.kind.v) ||
                                  std::holds_alternative<StepKind::PickLinkTarget>(top.kind.v);
    std::vector<StepSecurity> securities;
    if (wants_securities)
      for (const core::Security& sec : s.portfolio.securities.get())
        securities.push_back({sec.id.str(), sec.ticker.value_or(sec.id.str()), sec.name});
    const std::vector<core::Tag> tags = s.subject.tags.get();
    const std::vector<core::UserEvent> notes = s.subject.notes.get();
    // ctx takes a pointer to this map, so it has to live until step_entries has returned.
    std::unordered_map<std::string, std::vector<core::TagId>> tags_of;
    // Both the map and the id list of a security can be absent; either simply yields no tags.
    if (const auto map = s.subject.symbol_tags.get())
      for (const auto& [security, ids] : *map)
        if (ids) tags_of[security.str()] = *ids;
    StepContext ctx;
    ctx.tags = tags;
    ctx.tags_of_security = &tags_of;
    ctx.notes = notes;
    ctx.securities = securities;
    ctx.search_hits = hits;
    ctx.pane_indicators = context.pane_indicators;
    ctx.pane_drawings = context.pane_drawings;
    ctx.pane_events = context.pane_events;
    session.results.set(
        std::make_shared<const PaletteResults>(step_entries(top, core::unicode::trim(query), ctx)));
    return;
  }
  const auto saved = s.holdings.saved_views.get();
  std::vector<CatalogSavedView> views;
  views.reserve(saved.size());
  for (const state::SavedViewRow& v : saved) views.push_back({v.id, v.scope, v.id});
  const std::vector<core::Tag> tags = s.subject.tags.get();
  const std::vector<core::UserEvent> notes = s.subject.notes.get();
  const auto overview = s.layout.overview_metric_prefs.get();
  const auto performance = s.layout.performance_metric_prefs.get();
  const auto modules = s.layout.security_modules.get();
  const auto tag_modules = s.layout.tag_detail_modules.get();
  const auto securities = s.portfolio.securities.get();
  const auto favorites = s.prefs.palette_favorites.get();
  const auto recents = session.recents_snapshot.get();
  CatalogInput catalog;
  catalog.saved_views = views;
  catalog.tags = tags;
  catalog.notes = notes;
  catalog.overview_metrics = overview;
  catalog.performance_metrics = performance;
  catalog.security_modules = modules;
  catalog.tag_detail_modules = tag_modules;
  catalog.import_review_available = context.import_review_available;
  // 2 is the value the symbol search gives its status while offline.
  const RankInput in{query, context, catalog, securities, favorites, recents, hits, symbol_status.get() == 2};
  // Publishes a new immutable object, so a reader holding the previous results can go on using
  // them.
  session.results.set(std::make_shared<const PaletteResults>(rank(in, cache)));
}

}  // namespace vek::app::palette
