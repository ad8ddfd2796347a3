#include "app/logic/pages/palette/rank.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <unordered_map>
#include <utility>

#include "app/logic/pages/palette/context_entries.h"
#include "app/logic/pages/palette/steps.h"
#include "app/logic/window/state/app_state.h"
#include "core/unicode.h"
#include "reactive/reactive.h"

namespace vek::app::palette {

namespace {
using Group = PaletteGroup;
constexpr char kSep = '\x01';

bool holds(std::span<const std::string> list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// One line of the fingerprint: the fields joined by U+0001, then U+0002.
void line(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view f : fields) {
    if (!first) out += kSep;
    out += f;
    first = false;
  }
  out += '\x02';
}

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

void pref_lines(std::string& out, std::string_view prefix, std::span<const data::config::MetricPref> prefs,
                bool three) {
  for (const auto& p : prefs) {
    if (three)
      line(out, {prefix, p.id, p.visible ? "1" : "0", p.collapsed ? "1" : "0"});
    else
      line(out, {prefix, p.id, p.visible ? "1" : "0"});
  }
}

// Everything the candidates are built from, as one text: an equal text means an equal list.
std::string fingerprint(const RankInput& in, size_t size_hint) {
  std::string out;
  out.reserve(size_hint);
  for (const core::Security& s : in.securities) line(out, {s.id.str(), s.ticker.value_or(""), s.name});
  for (const core::Tag& t : in.catalog.tags) line(out, {"tag", t.id.str(), t.name});
  for (const core::UserEvent& n : in.catalog.notes)
    line(out, {"note", n.id.str(), n.title, core::format_date(n.event_date)});
  for (const CatalogSavedView& v : in.catalog.saved_views) line(out, {"view", v.id, v.scope, v.name});
  pref_lines(out, "ovpref", in.catalog.overview_metrics, false);
  pref_lines(out, "perfpref", in.catalog.performance_metrics, false);
  pref_lines(out, "secmodpref", in.catalog.security_modules, true);
  pref_lines(out, "tagmodpref", in.catalog.tag_detail_modules, true);
  line(out, {"ctx", context_text(in.context)});
  return out;
}

std::vector<Candidate> build_candidates(const RankInput& in) {
  std::vector<Candidate> out;
  for (PaletteEntry& e : contextual_entries(in.context)) out.push_back({std::move(e), true});
  CatalogInput catalog = in.catalog;
  catalog.import_review_available = catalog.import_review_available || in.context.import_review_available;
  if (!catalog.view) catalog.view = in.context.view;
  for (PaletteEntry& e : catalog::build_entries(catalog)) out.push_back({std::move(e), false});
  return out;
}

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

// A candidate that matched, by its place in the candidate list; its entry is copied into a
// row only if the row is shown.
struct Hit {
  size_t candidate = 0;
  int64_t total = 0;
  std::vector<size_t> positions;
  Group section = Group::App;
  NameMatch name = NameMatch::Other;
};

bool ascii_only(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string folded(std::string_view text) {
  if (!ascii_only(text)) return core::unicode::to_lower(text);
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Whether the hit goes before another whatever their scores: a better name match first.
bool ahead(const Hit& a, const Hit& b) {
  if (a.name != b.name) return a.name > b.name;
  return a.total > b.total;
}

// Whether `q` (folded) starts a word of `name` (folded) past its first character: after a
// space or an ASCII mark ("Overview: Add Widget", "#growth").
bool starts_later_word(std::string_view name, std::string_view q) {
  for (size_t at = name.find(q, 1); at != std::string::npos; at = name.find(q, at + 1)) {
    const auto before = static_cast<unsigned char>(name[at - 1]);
    if (before < 0x80 && !std::isalnum(before)) return true;
  }
  return false;
}

bool starts_a_word(std::string_view name, std::string_view q) {
  return name.starts_with(q) || starts_later_word(name, q);
}

// An entry whose Enter changes a stored setting at once.
bool changes_setting(const PaletteCommand& command) {
  return std::holds_alternative<command::SetBaseCurrency>(command) ||
         std::holds_alternative<command::ToggleUiPref>(command) ||
         std::holds_alternative<command::ResetUiPrefs>(command);
}

// Every word of the text starts a word of the title or of the keywords: "base cur eur"
// names "Base Currency: EUR · Euro", "apple" does not name "Base Currency: PHP" though its
// letters are scattered there.
bool names_words(std::string_view title, std::string_view keywords, std::string_view text) {
  const std::string name = folded(title);
  const std::string words = folded(keywords);
  const std::string q = folded(text);
  size_t at = 0;
  bool any = false;
  while (at < q.size()) {
    const size_t end = std::min(q.find(' ', at), q.size());
    const std::string_view word = std::string_view(q).substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    any = true;
    if (!starts_a_word(name, word) && !starts_a_word(words, word)) return false;
  }
  return any;
}

std::optional<Hit> hit_of(const Candidate& c, size_t position, std::string_view text,
                          std::span<const std::string> favorites, std::span<const std::string> recents) {
  // A setting changes on Enter: it is offered only when the text names it, never for a few
  // of its letters.
  if (!text.empty() && changes_setting(c.entry.command) &&
      !names_words(c.entry.title, c.entry.keywords, text))
    return std::nullopt;
  auto m = score_entry(c.entry.title, c.entry.keywords, text);
  // Words named in another order than the entry's ("new tag" for "tag create new") name it too.
  if (!m && names_words(c.entry.title, c.entry.keywords, text)) m = EntryScore{0, {}, true};
  if (!m) return std::nullopt;
  // Keywords are a list of words: a few letters scattered across them ("agent" in "tag open
  // filter") name nothing, and a context entry's lead would put that first.
  if (m->by_keywords && !names_words(c.entry.title, c.entry.keywords, text)) return std::nullopt;
  int64_t total = m->score + c.entry.rank_bias;
  if (!favorites.empty() && holds(favorites, c.entry.id)) total += 250;
  if (!recents.empty() && holds(recents, c.entry.id)) total += 150;
  if (c.contextual) total += 400;
  NameMatch named = name_match(c.entry.title, text, c.entry.keywords);
  // A setting's keywords are shared by all its values ("convert" is every base currency's):
  // they name none of them in particular.
  if (named == NameMatch::Words && changes_setting(c.entry.command) && !names_words(c.entry.title, {}, text))
    named = NameMatch::Other;
  return Hit{position, total, std::move(m->positions), c.entry.group, named};
}

// An id once, in its lowest section (the first of equals): a contextual entry replaces
// the catalog's. The hits stay in candidate order.
void drop_repeated_ids(std::vector<Hit>& hits, std::span<const Candidate> all,
                       std::span<const size_t> kept_at) {
  std::unordered_map<std::string_view, size_t> kept;
  kept.reserve(hits.size());
  std::vector<bool> dropped(hits.size(), false);
  for (size_t i = 0; i < hits.size(); ++i) {
    const auto [at, fresh] = kept.try_emplace(all[kept_at[hits[i].candidate]].entry.id, i);
    if (fresh) continue;
    if (hits[i].section < hits[at->second].section) {
      dropped[at->second] = true;
      at->second = i;
    } else {
      dropped[i] = true;
    }
  }
  size_t to = 0;
  for (size_t i = 0; i < hits.size(); ++i)
    if (!dropped[i]) {
      if (to != i) hits[to] = std::move(hits[i]);
      ++to;
    }
  hits.resize(to);
}

// One member of a section: an entry's hit or a symbol hit.
struct Member {
  Hit* hit = nullptr;
  std::optional<row::Symbol> symbol;
};
}  // namespace

NameMatch name_match(std::string_view title, std::string_view text, std::string_view keywords) {
  if (text.empty()) return NameMatch::Other;
  std::string name = folded(title);
  // A title that opens a flow ends in an ellipsis; the name is what comes before it.
  for (std::string_view tail : {"\u2026", "..."})
    if (name.ends_with(tail)) name.resize(name.size() - tail.size());
  const std::string q = folded(text);
  if (name == q) return NameMatch::Exact;
  if (name.starts_with(q)) return NameMatch::Prefix;
  if (starts_later_word(name, q)) return NameMatch::WordPrefix;
  if (names_words(title, keywords, text)) return NameMatch::Words;
  return NameMatch::Other;
}

void cap_rows(std::vector<PaletteRow>& rows) {
  if (rows.size() <= kRowCap) return;
  size_t hidden = 0;
  bool at_least = false;  // a hidden section counted a floor
  for (size_t i = kRowCap; i < rows.size(); ++i) {
    if (std::holds_alternative<row::Item>(rows[i]) || std::holds_alternative<row::Symbol>(rows[i])) ++hidden;
    if (const auto* more = std::get_if<row::More>(&rows[i])) {
      hidden += more->count;
      at_least = at_least || more->at_least;
    }
  }
  rows.resize(kRowCap);
  while (!rows.empty()) {
    if (std::holds_alternative<row::Header>(rows.back())) {
      rows.pop_back();
    } else if (const auto* more = std::get_if<row::More>(&rows.back())) {
      hidden += more->count;
      at_least = at_least || more->at_least;
      rows.pop_back();
    } else {
      break;
    }
  }
  if (hidden > 0) rows.push_back(row::More{hidden, at_least});
}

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

std::vector<SymbolRow> merge_symbol_rows(std::string_view query, std::span<const SymbolRow> local,
                                         std::span<const SymbolRow> remote) {
  std::vector<SymbolRow> out;
  if (core::unicode::trim(query).empty()) return out;
  std::set<std::string> taken;
  for (std::span<const SymbolRow> list : {local, remote})
    for (const SymbolRow& r : list)
      if (taken.insert(core::unicode::ascii_upper(r.symbol)).second) out.push_back(r);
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
  const std::string trimmed(core::unicode::trim(in.query));
  const ScopedQuery q = scoped_query(trimmed);
  std::string fp = fingerprint(in, cache.fingerprint.size());

  const bool same_favorites = cache.favorites.size() == in.favorites.size() &&
                              std::equal(in.favorites.begin(), in.favorites.end(), cache.favorites.begin());
  // One or two characters match as text and three or more fuzzily, so a list narrowed by
  // a short text may lack entries a longer one matches: narrowing stays on one side.
  const bool same_rule = (core::unicode::count_scalars(scoped_query(cache.query).text) >= 3) ==
                         (core::unicode::count_scalars(q.text) >= 3);
  std::vector<Hit> hits;
  // A list built for the empty query holds every candidate, so the first key narrows too.
  if (same_favorites && same_rule && cache.fingerprint == fp && trimmed.starts_with(cache.query)) {
    // Narrowing: what still matches is kept, scored once.
    std::vector<size_t> kept;
    for (const size_t at : cache.candidates)
      if (auto h = hit_of(cache.all[at], kept.size(), q.text, in.favorites, in.recents)) {
        hits.push_back(std::move(*h));
        kept.push_back(at);
      }
    cache.candidates = std::move(kept);
  } else {
    // Afresh from every candidate; the catalog is built again only when what it is built
    // from changed.
    if (cache.fingerprint != fp || cache.all.empty()) cache.all = build_candidates(in);
    cache.candidates.resize(cache.all.size());
    std::iota(cache.candidates.begin(), cache.candidates.end(), size_t{0});
    ++cache.builds;
    for (size_t i = 0; i < cache.all.size(); ++i)
      if (auto h = hit_of(cache.all[i], i, q.text, in.favorites, in.recents)) hits.push_back(std::move(*h));
  }
  cache.query = trimmed;
  cache.favorites.assign(in.favorites.begin(), in.favorites.end());
  cache.fingerprint = std::move(fp);
  const auto candidate_of = [&](const Hit& h) -> const Candidate& {
    return cache.all[cache.candidates[h.candidate]];
  };
  const auto entry_of = [&](const Hit& h) -> const PaletteEntry& { return candidate_of(h).entry; };

  drop_repeated_ids(hits, cache.all, cache.candidates);
  if (q.text.empty())
    for (Hit& h : hits) {
      if (holds(in.favorites, entry_of(h).id))
        h.section = Group::Favorites;
      else if (holds(in.recents, entry_of(h).id))
        h.section = Group::Recent;
    }
  // The scope goes by the entry's own section: a favourite tag stays under "#".
  std::erase_if(hits, [&](const Hit& h) { return !scope_keeps(q.scope, entry_of(h).group); });

  // A symbol hit the text names (its symbol, or a word of its name: "apple" for Apple Inc.)
  // leads like an entry named as well.
  const bool with_symbols =
      (q.scope == PaletteScope::None || q.scope == PaletteScope::Securities) && !in.symbols.empty();
  std::optional<NameMatch> symbol_name;
  if (with_symbols && !q.text.empty())
    for (const SymbolRow& s : in.symbols) {
      const NameMatch m = std::max(name_match(s.symbol, q.text), name_match(s.name, q.text));
      if (!symbol_name || m > *symbol_name) symbol_name = m;
    }
  // The section of the best hit leads; the context's own section stays before it unless the
  // best names the entry better than anything in the context does.
  std::optional<Group> best;
  std::optional<NameMatch> best_name;
  if (!q.text.empty() && !hits.empty()) {
    const Hit* top = &hits.front();
    for (const Hit& h : hits)
      if (ahead(h, *top) || (!ahead(*top, h) && h.section < top->section)) top = &h;
    best = top->section;
    best_name = top->name;
  }
  if (symbol_name && *symbol_name != NameMatch::Other && (!best_name || *symbol_name > *best_name)) {
    best = Group::Securities;
    best_name = symbol_name;
  }
  bool best_before_context = false;
  if (best) {
    std::optional<NameMatch> context_name;
    for (const Hit& h : hits)
      if (h.section == Group::Context && (!context_name || h.name > *context_name)) context_name = h.name;
    best_before_context = !context_name || *best_name > *context_name;
  }

  std::map<Group, std::vector<Member>> groups;
  for (Hit& h : hits) groups[h.section].push_back({&h, std::nullopt});
  if (with_symbols) {
    auto& g = groups[Group::Securities];
    for (size_t i = 0; i < in.symbols.size(); ++i) {
      const SymbolRow& s = in.symbols[i];
      auto m = score_entry(s.symbol, s.name, q.text);
      g.push_back({nullptr, row::Symbol{s, m ? std::move(m->positions) : std::vector<size_t>{}, i}});
    }
  }

  std::vector<Group> order;
  for (const auto& [g, members] : groups) order.push_back(g);
  if (best && *best != Group::Context) {
    std::vector<Group> moved;
    if (best_before_context) moved.push_back(*best);
    if (groups.contains(Group::Context)) moved.push_back(Group::Context);
    if (!best_before_context) moved.push_back(*best);
    for (Group g : order)
      if (g != Group::Context && g != *best) moved.push_back(g);
    order = std::move(moved);
  }

  PaletteResults out;
  for (Group g : order) {
    auto& members = groups[g];
    std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
      if (a.symbol || b.symbol) {
        if (a.symbol && b.symbol) return a.symbol->ordinal < b.symbol->ordinal;
        return a.symbol.has_value();
      }
      if (ahead(*a.hit, *b.hit) || ahead(*b.hit, *a.hit)) return ahead(*a.hit, *b.hit);
      return a.hit->candidate < b.hit->candidate;
    });
    const size_t limit = limit_of(g);
    const size_t shown = std::min(limit, members.size());
    // The header counts what matched; the rows list the first `limit`, a more row the rest.
    const bool at_least = g == Group::Securities && with_symbols && in.symbols_cut;
    out.rows.push_back(
        row::Header{g, g == Group::Context ? context_label(in.context) : std::string(group_header(g)),
                    members.size(), at_least});
    for (size_t i = 0; i < shown; ++i) {
      if (members[i].symbol)
        out.rows.push_back(std::move(*members[i].symbol));
      else {
        Hit& h = *members[i].hit;
        const Candidate& c = candidate_of(h);
        out.rows.push_back(row::Item{
            ScoredEntry{c.entry, std::move(h.positions), h.total, h.candidate, h.section, c.contextual}, 0});
      }
    }
    if (members.size() > limit) out.rows.push_back(row::More{members.size() - limit, at_least});
  }
  cap_rows(out.rows);
  if (!in.waiting.empty() && !trimmed.empty())
    out.rows.push_back(row::Message{std::string(in.waiting)});
  else if (out.rows.empty() && !q.text.empty())
    out.rows.push_back(row::Message{"No matches. Fewer words, or filter with > @ # /"});
  if (in.offline && !trimmed.empty())
    out.rows.push_back(row::Message{"Search unavailable offline \u2014 showing local results"});
  for (PaletteRow& r : out.rows) {
    if (auto* item = std::get_if<row::Item>(&r)) item->ordinal = out.selectable++;
    if (auto* symbol = std::get_if<row::Symbol>(&r)) symbol->ordinal = out.selectable++;
  }
  return out;
}

void rank_entries(const state::AppState& s, const PaletteSession& session, RankCache& cache,
                  const state::Signal<std::vector<SymbolRow>>& symbols,
                  const state::Signal<uint8_t>& symbol_status, const state::Signal<bool>& symbols_cut) {
  const std::string query = s.nav.palette_query.get();
  const PaletteContext context = session.palette.context.get();
  const std::vector<SymbolRow> hits = symbols.get();
  const std::vector<PaletteStep> steps = session.steps.get();
  if (!steps.empty()) {
    const PaletteStep& top = steps.back();
    const bool wants_securities = std::holds_alternative<StepKind::PickSecurity>(top.kind.v) ||
                                  std::holds_alternative<StepKind::PickLinkTarget>(top.kind.v);
    std::vector<StepSecurity> securities;
    if (wants_securities)
      for (const core::Security& sec : s.portfolio.securities.get())
        securities.push_back({sec.id.str(), sec.ticker.value_or(sec.id.str()), sec.name});
    const std::vector<core::Tag> tags = s.subject.tags.get();
    const std::vector<core::UserEvent> notes = s.subject.notes.get();
    std::unordered_map<std::string, std::vector<core::TagId>> tags_of;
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
  // A view is named by what its pill shows; one saved before names were kept, by its id.
  for (const state::SavedViewRow& v : saved) views.push_back({v.id, v.scope, v.name.empty() ? v.id : v.name});
  const auto overview = s.layout.overview_metric_prefs.get();
  const auto performance = s.layout.performance_metric_prefs.get();
  const auto modules = s.layout.security_modules.get();
  const auto tag_modules = s.layout.tag_detail_modules.get();
  const auto favorites = s.prefs.palette_favorites.get();
  const auto recents = session.recents_snapshot.get();
  const bool offline = symbol_status.get() == 2;
  const bool cut = symbols_cut.is_alive() && symbols_cut.get();
  std::string_view waiting;
  if (s.portfolio.portfolio_not_ready.get())
    waiting = kLoadingMessage;
  else if (s.status.startup_state.get().phase == state::StartupState::Phase::DataLoaded)
    waiting = kIndexingMessage;
  // The long lists are read in place: a copy of each per keystroke would cost more than
  // narrowing the list.
  PaletteResults results = s.subject.tags.with([&](const std::vector<core::Tag>& tags) {
    return s.subject.notes.with([&](const std::vector<core::UserEvent>& notes) {
      return s.portfolio.securities.with([&](const std::vector<core::Security>& securities) {
        CatalogInput catalog;
        catalog.saved_views = views;
        catalog.tags = tags;
        catalog.notes = notes;
        catalog.overview_metrics = overview;
        catalog.performance_metrics = performance;
        catalog.security_modules = modules;
        catalog.tag_detail_modules = tag_modules;
        catalog.import_review_available = context.import_review_available;
        return rank(
            RankInput{query, context, catalog, securities, favorites, recents, hits, offline, waiting, cut},
            cache);
      });
    });
  });
  session.results.set(std::make_shared<const PaletteResults>(std::move(results)));
}

}  // namespace vek::app::palette
