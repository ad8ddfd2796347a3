/*
 * Covers the command palette from its catalogue to its hotkeys. build_entries turns an input into
 * entries, contextual_entries adds rows for the current subject, and an entry's flow gathers
 * answers step by step until resolve turns them into a command or none. Later tests run
 * favourites, recents, the row menu and hotkey saving against an app state held in a disposable
 * scope, with temporary folders for what goes to disk. The last test ties the shortcut editor to
 * the catalogue, so a new shortcut needs a palette entry or a place in key_only.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/pages/palette/catalog.h"
#include "app/logic/pages/palette/context_entries.h"
#include "app/logic/pages/palette/row.h"
#include "app/logic/pages/settings/shortcut_editor.h"
#include "app/logic/tests/toast_fixture.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/effects/preference_effects.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/frame/command_bar.h"
#include "app/logic/window/keymap/action_titles.h"
#include "app/logic/window/state/app_state.h"
#include "data/net/environment.h"
#include "data/tests/temp_dir.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::palette {
namespace {

using namespace std::chrono_literals;
namespace k = command;
using core::keymap::KeymapAction;
using Kind = core::keymap::KeymapAction::Kind;
using V = StepValue;

// Returns a pointer into the given vector, or null when the id is missing. The pointer is good
// only while that vector lives and is not changed.
const PaletteEntry* pc_find(const std::vector<PaletteEntry>& entries, std::string_view id) {
  for (const PaletteEntry& e : entries)
    if (e.id == id) return &e;
  return nullptr;
}

// A missing id gives entries.size(), which compares as a position but must not be used as an
// index.
size_t pc_index(const std::vector<PaletteEntry>& entries, std::string_view id) {
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].id == id) return i;
  return entries.size();
}

// The catalog without input: two entries more where the build has a web site.
size_t pc_fixed_entries() { return window::shown_web_host(data::net::kWebHost) ? 220 : 218; }

core::Date pc_date(int y, unsigned m, unsigned d) {
  return core::Date(std::chrono::year(y), std::chrono::month(m), std::chrono::day(d));
}

// Without an id the security is known by its symbol alone, as after a search. The symbol is passed
// on in the case given, and the tags keep their order.
PaletteContext pc_security_context(std::string symbol, std::optional<std::string> id,
                                   std::vector<std::pair<core::TagId, std::string>> tags = {}) {
  PaletteContext c;
  c.subject = PaletteSubject{PaletteSubject::Security{std::move(symbol), "Apple Inc.", std::move(id)}};
  c.subject_tags = std::move(tags);
  return c;
}

TEST(PaletteCatalog, EmptyInputGivesTheFixedEntriesWithDistinctIds) {
  const std::vector<PaletteEntry> entries = catalog::build_entries({});
  EXPECT_EQ(entries.size(), pc_fixed_entries());
  std::set<std::string> ids;
  for (const PaletteEntry& e : entries) {
    // insert reports false in second when the id is already in the set, so a failure prints the
    // repeated id.
    EXPECT_TRUE(ids.insert(e.id).second) << e.id;
    // The documentation entry is the one allowed a rank bias other than 0.
    if (e.id != "action.open_documentation") {
      EXPECT_EQ(e.rank_bias, 0) << e.id;
    }
    EXPECT_FALSE(e.subtitle);
    // Only multi-step entries carry a flow, and those end in an ellipsis.
    if (e.flow) {
      EXPECT_TRUE(e.title.ends_with("\u2026")) << e.id;
    }
  }
  // The import review is offered only when the input says it is available; the next test turns it
  // on.
  EXPECT_EQ(pc_find(entries, "action.open_import_review"), nullptr);

  // Groups by section: the first page, a currency, the last flow.
  EXPECT_EQ(entries.front().id, "view.overview");
  EXPECT_EQ(entries.front().shortcut_action, KeymapAction::with_text(Kind::OpenView, "Overview"));
  const PaletteEntry* usd = pc_find(entries, "action.set_base_currency.USD");
  ASSERT_NE(usd, nullptr);
  EXPECT_EQ(usd->title, "Base Currency: USD \u00b7 US dollar");
  const PaletteEntry* last_flow = pc_find(entries, "action.note.delete");
  ASSERT_NE(last_flow, nullptr);
  EXPECT_EQ(last_flow->icon, PaletteIcon::Trash);
  EXPECT_EQ(entries.back().id, "action.quit");
  // The transactions export acts on its page alone.
  EXPECT_EQ(pc_find(entries, "action.export_transactions_csv"), nullptr);

  const PaletteEntry* forward = pc_find(entries, "action.chart_cycle_tab_forward");
  const PaletteEntry* backward = pc_find(entries, "action.chart_cycle_tab_backward");
  // Checked with ASSERT because the lines below dereference both pointers.
  ASSERT_TRUE(forward && backward);
  EXPECT_EQ(std::get<k::ChartCycleTab>(forward->command).direction, CycleDirection::Next);
  EXPECT_EQ(std::get<k::ChartCycleTab>(backward->command).direction, CycleDirection::Previous);
  // The command and the keymap action each have their own CycleDirection type, so Previous in one
  // has to be matched with Backward in the other.
  EXPECT_EQ(backward->shortcut_action,
            KeymapAction::cycle(Kind::ChartCycleTab, core::keymap::CycleDirection::Backward));

  const PaletteEntry* notes = pc_find(entries, "action.chart_toggle_my_notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(std::get<k::ChartToggleMarker>(notes->command).kind, MarkerKind::MyNotes);

  const PaletteEntry* rename = pc_find(entries, "action.tag.rename");
  ASSERT_TRUE(rename && rename->flow);
  // An entry with a flow holds a NotAvailable placeholder as its command; the real command comes
  // from the flow's resolve once the answers are in.
  EXPECT_EQ(std::get<k::NotAvailable>(rename->command).label, "Rename Tag");

  // A settings section opens under the label the settings page knows it by.
  const PaletteEntry* agents = pc_find(entries, "action.open_settings.ai_agents");
  ASSERT_NE(agents, nullptr);
  EXPECT_EQ(agents->title, "Settings: AI Agents");
  EXPECT_EQ(std::get<k::OpenSettingsSection>(agents->command).section, "AI Agents");
  EXPECT_EQ(agents->shortcut_action, KeymapAction::with_text(Kind::OpenSettingsCategory, "AI Agents"));
}

TEST(PaletteCatalog, InputListsAddTheirEntriesInInputOrder) {
  data::config::MetricPref shown{"unrealized", true, false};
  data::config::MetricPref hidden{"cost_basis", false, false};
  std::vector<data::config::MetricPref> overview{shown, hidden};
  // Only the two holdings views are expected back. The transactions view between them must be left
  // out without disturbing their order.
  std::vector<CatalogSavedView> views{
      {"v1", "holdings", "Core"}, {"v2", "transactions", "Other"}, {"v3", "holdings", "Income"}};
  core::Tag tag;
  tag.id = core::TagId("tag-7");
  // The spaces are deliberate: the title is the hash followed by the name exactly as stored.
  tag.name = "  Growth ";
  core::UserEvent note;
  note.id = core::UserEventId("ue-3");
  note.title = "Thesis";
  note.event_date = pc_date(2025, 3, 14);
  std::vector<core::Tag> tags{tag};
  std::vector<core::UserEvent> notes{note};

  CatalogInput in;
  in.saved_views = views;
  in.tags = tags;
  in.notes = notes;
  in.overview_metrics = overview;
  in.import_review_available = true;
  // Must exist before build_entries runs, since the warning checked below is logged while the
  // catalogue is built.
  vek::log::Capture log;
  const std::vector<PaletteEntry> entries = catalog::build_entries(in);
  // The additions are one import review entry, two saved views, one tag and one note. The metric
  // preferences add none: they only change the titles of toggles that are there anyway.
  EXPECT_EQ(entries.size(), pc_fixed_entries() + 1 + 2 + 1 + 1);
  EXPECT_EQ(pc_index(entries, "action.open_import_review"), pc_index(entries, "action.import_csv") + 1);

  const size_t core_view = pc_index(entries, "action.recall_saved_view.v1");
  EXPECT_EQ(pc_index(entries, "action.recall_saved_view.v3"), core_view + 1);
  EXPECT_EQ(pc_find(entries, "action.recall_saved_view.v2"), nullptr);
  EXPECT_EQ(entries[core_view].title, "Saved View: Core");

  const PaletteEntry* t = pc_find(entries, "action.open_tag.tag-7");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->title, "#  Growth ");
  const PaletteEntry* n = pc_find(entries, "action.open_note.ue-3");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->title, "Thesis \u2014 Mar 14, 2025");

  const auto title = [&](std::string_view id) {
    const PaletteEntry* e = pc_find(entries, id);
    return e ? e->title : std::string("(missing)");
  };
  // A metric marked as shown offers to hide it. One marked hidden and one absent from the
  // preferences, such as cash, both offer to show it.
  EXPECT_EQ(title("pref.overview.metrics.unrealized.toggle"),
            "Hide metric: Unrealized G/L (Overview metrics)");
  EXPECT_EQ(title("pref.overview.metrics.cost_basis.toggle"), "Show metric: Cost Basis (Overview metrics)");
  EXPECT_EQ(title("pref.overview.metrics.cash.toggle"), "Show metric: Cash Holdings (Overview metrics)");
  EXPECT_EQ(title("pref.security.header.mkt_cap.toggle"), "Show metric: Mkt Cap (Security header stats)");
  EXPECT_EQ(title("pref.security.header.reset"), "Reset Security header stats");
  // One warning for the surface, not one per entry: the header has several metric toggles and a
  // reset, yet the count is 1.
  EXPECT_EQ(log.count("palette catalog: unknown surface"), 1u);
  const auto records = log.records();
  for (const auto& r : records)
    if (r.message == "palette catalog: unknown surface") {
      EXPECT_EQ(r.target, "vek::views::palette::catalog");
      // ASSERT guards the index on the next line; an empty field list would otherwise be read out
      // of bounds.
      ASSERT_EQ(r.fields.size(), 1u);
      EXPECT_EQ(r.fields[0], (std::pair<std::string, std::string>{"surface", "security.header"}));
    }
}

TEST(PaletteCatalog, NoteDatesDropTheLeadingZero) {
  EXPECT_EQ(catalog::note_date_text(pc_date(2025, 3, 4)), "Mar 4, 2025");
  EXPECT_EQ(catalog::note_date_text(pc_date(1999, 12, 31)), "Dec 31, 1999");
}

TEST(PaletteContextEntries, ASecurityWithoutIdCarriesItsSymbolUpperCasedWhereAnIdIsNeeded) {
  const PaletteContext ctx = pc_security_context(
      "aapl", std::nullopt,
      {{core::TagId("t1"), "Tech"}, {core::TagId("t2"), "Core"}, {core::TagId("t3"), "US"}});
  const std::vector<PaletteEntry> entries = contextual_entries(ctx);
  // Six rows for the security itself and two for each of the three tags: 6 + 2 * 3 = 12. The
  // indexes below rely on this layout.
  ASSERT_EQ(entries.size(), 12u);
  for (const PaletteEntry& e : entries) EXPECT_EQ(e.group, PaletteGroup::Context) << e.id;

  EXPECT_EQ(entries[0].title, "Open aapl");
  EXPECT_EQ(std::get<k::CopyText>(entries[1].command).text, "aapl");
  EXPECT_EQ(entries[1].title, "Copy Ticker: aapl");
  EXPECT_EQ(entries[2].title, "Add aapl to tag\u2026");
  // A note link needs a security id. With none given, the symbol takes its place in upper case,
  // while the titles and the copied text keep "aapl".
  EXPECT_EQ(std::get<k::QuickNote>(entries[3].command).links,
            std::vector<core::NoteLink>{core::NoteLink::security(core::SecurityId("AAPL"))});
  EXPECT_EQ(entries[4].shortcut_action, KeymapAction::plain(Kind::ChartAddSymbol));

  // The one-step chart flows finish from their prefill alone.
  for (size_t i : {4u, 5u}) {
    ASSERT_TRUE(entries[i].flow) << entries[i].id;
    const FlowSpec& flow = *entries[i].flow;
    ASSERT_EQ(flow.steps.size(), 1u);
    // Feeds the step's own prefill back in as the only answer, so the flow is resolved without a
    // user choosing anything.
    const auto value = flow.steps[0].prefill(ctx);
    ASSERT_TRUE(value);
    const auto cmd = flow.resolve(std::vector<StepValue>{*value});
    // Row 4 must resolve to adding a symbol and row 5 to opening a tab. std::get throws if the
    // rows change places, so the order is checked as well.
    ASSERT_TRUE(cmd);
    const ChartTarget target =
        i == 4 ? std::get<k::ChartAddSymbol>(*cmd).target : std::get<k::ChartOpenInNewTab>(*cmd).target;
    EXPECT_EQ(target.text, "AAPL");
  }

  // Pairs per tag, in the context's order, the opening first.
  const std::vector<std::string> ids = [&] {
    std::vector<std::string> out;
    // Starts after the six rows of the security, leaving only the tag pairs.
    for (size_t i = 6; i < entries.size(); ++i) out.push_back(entries[i].id);
    return out;
  }();
  EXPECT_EQ(ids, (std::vector<std::string>{"action.open_tag.t1", "action.tag.remove_security.t1",
                                           "action.open_tag.t2", "action.tag.remove_security.t2",
                                           "action.open_tag.t3", "action.tag.remove_security.t3"}));
  const auto& remove = std::get<k::RemoveSecurityFromTag>(entries[7].command);
  // The id field gets the upper-case fallback and the symbol field keeps the text as given, so the
  // two differ here.
  EXPECT_EQ(remove.security_id, "AAPL");
  EXPECT_EQ(remove.symbol, "aapl");
  EXPECT_EQ(entries[6].title, "Open #Tech");
  EXPECT_EQ(entries[7].title, "Remove aapl from #Tech");
  EXPECT_EQ(entries[6].icon, PaletteIcon::Tag);
  // The keymap action names the tag by its id, t1, and not by the name shown in the title.
  EXPECT_EQ(entries[6].shortcut_action, KeymapAction::with_text(Kind::OpenTag, "t1"));

  // On the chart the subject is the focused pane's own series: no row adds it again, and the
  // catalog's chart picks ask instead of offering it.
  PaletteContext on_chart = ctx;
  // The copy differs from ctx in its view alone, so a difference in the rows or the prefills comes
  // from being on the chart.
  on_chart.view = state::View::Chart;
  for (const PaletteEntry& e : contextual_entries(on_chart))
    EXPECT_FALSE(e.id.starts_with("action.chart.")) << e.id;
  for (const char* id : {"action.chart.add_symbol", "action.chart.open_in_new_tab"}) {
    const auto flow = catalog::flow_for(id);
    ASSERT_TRUE(flow) << id;
    // The same flow gives no prefill on the chart and one elsewhere: the prefill reads the view
    // from the context passed at the call.
    EXPECT_FALSE(flow->steps[0].prefill(on_chart)) << id;
    EXPECT_TRUE(flow->steps[0].prefill(ctx)) << id;
  }
}

TEST(PaletteContextEntries, TagAndNoteSubjectsPrefillTheirFlowsAndNoSubjectGivesNone) {
  PaletteContext tag_ctx;
  tag_ctx.subject = PaletteSubject{PaletteSubject::Tag{core::TagId("t9"), "Dividends"}};
  const auto tag_entries = contextual_entries(tag_ctx);
  ASSERT_EQ(tag_entries.size(), 2u);
  EXPECT_EQ(tag_entries[0].id, "action.tag.add_member");
  EXPECT_FALSE(tag_entries[0].flow);
  // Adding a member has no flow, so choosing it reaches the placeholder command itself.
  EXPECT_EQ(std::get<k::NotAvailable>(tag_entries[0].command).label, "Add Member");
  EXPECT_EQ(tag_entries[1].title, "Rename #Dividends\u2026");
  ASSERT_TRUE(tag_entries[1].flow);
  EXPECT_EQ(tag_entries[1].flow->steps[0].prefill(tag_ctx), (V{V::Tag{core::TagId("t9"), "Dividends"}}));

  PaletteContext note_ctx;
  note_ctx.subject = PaletteSubject{PaletteSubject::Note{core::UserEventId("ue-5"), "Q3 review"}};
  const auto note_entries = contextual_entries(note_ctx);
  ASSERT_EQ(note_entries.size(), 3u);
  EXPECT_EQ(std::get<k::EditNote>(note_entries[0].command).id, core::UserEventId("ue-5"));
  EXPECT_EQ(note_entries[2].icon, PaletteIcon::Trash);
  // Row 0 edits the note at once. Rows 1 and 2 start flows whose first step is already answered by
  // the note.
  for (size_t i : {1u, 2u}) {
    ASSERT_TRUE(note_entries[i].flow);
    EXPECT_EQ(note_entries[i].flow->steps[0].prefill(note_ctx), (V{V::Note{core::UserEventId("ue-5")}}));
    // The tag prefill reads only tag subjects.
    EXPECT_FALSE(catalog::prefill_tag(note_ctx));
  }

  EXPECT_TRUE(contextual_entries(PaletteContext{}).empty());
}

// --- flows ---------------------------------------------------------------------------------

struct FlowCase {
  std::string_view name;
  std::string_view entry;
  std::vector<StepValue> answers;
  std::optional<PaletteCommand> expected;
};

// Commands have no text form here, so a failure message shows the position of the variant's
// alternative, or "none".
std::string pc_command_text(const std::optional<PaletteCommand>& c) {
  if (!c) return "none";
  return "variant " + std::to_string(c->index());
}

// Two empty values are equal, and an empty one never equals a command. The indexes are compared
// first, so the std::get inside the visitor can't throw. A command type without a branch falls
// through to false: a table row that expects a new type fails until its fields are compared here.
bool pc_same(const std::optional<PaletteCommand>& a, const std::optional<PaletteCommand>& b) {
  if (!a || !b) return !a && !b;
  if (a->index() != b->index()) return false;
  return std::visit(
      [&]<class C>(const C& x) {
        const C& y = std::get<C>(*b);
        if constexpr (std::is_same_v<C, k::AddSecurityToTag>)
          return x.new_tag == y.new_tag && x.tag == y.tag && x.security_id == y.security_id &&
                 x.symbol == y.symbol;
        else if constexpr (std::is_same_v<C, k::RemoveSecurityFromTag>)
          return x.security_id == y.security_id && x.symbol == y.symbol && x.tag_id == y.tag_id;
        else if constexpr (std::is_same_v<C, k::CreateTag>)
          return x.name == y.name;
        else if constexpr (std::is_same_v<C, k::RenameTag>)
          return x.id == y.id && x.name == y.name;
        else if constexpr (std::is_same_v<C, k::SetTagColor>)
          return x.id == y.id && x.color == y.color;
        else if constexpr (std::is_same_v<C, k::DeleteTag>)
          return x.id == y.id && x.name == y.name;
        else if constexpr (std::is_same_v<C, k::ChartAddIndicator>)
          return x.kind == y.kind;
        else if constexpr (std::is_same_v<C, k::ChartRemoveIndicator> ||
                           std::is_same_v<C, k::ConfigurePaneIndicator>)
          return x.index == y.index;
        else if constexpr (std::is_same_v<C, k::ChartToggleMarker>)
          return x.kind == y.kind;
        else if constexpr (std::is_same_v<C, k::ChartDrawTool>)
          return x.tool == y.tool;
        else if constexpr (std::is_same_v<C, k::ChartRemoveDrawing> || std::is_same_v<C, k::DeleteNote>)
          return x.id == y.id;
        else if constexpr (std::is_same_v<C, k::ChartAddSymbol> || std::is_same_v<C, k::ChartOpenInNewTab>)
          return x.target == y.target;
        else if constexpr (std::is_same_v<C, k::ChartAddNoteOnDate>)
          return x.date == y.date;
        else if constexpr (std::is_same_v<C, k::LinkNote>)
          return x.id == y.id && x.link == y.link;
        else if constexpr (std::is_same_v<C, k::Cancel>)
          return true;
        else
          return false;
      },
      *a);
}

TEST(PaletteFlows, ResolversTurnTheirAnswersIntoOneCommandOrNone) {
  // A search hit has no id, a held security has one. Resolvers fall back to the upper-case symbol
  // for the hit, so adding it to a tag carries the id "BRK.B" beside the symbol "brk.b".
  const V sec_search{V::Security{std::nullopt, "brk.b"}};
  const V sec_held{V::Security{std::string("sec-1"), "MSFT"}};
  const V tag{V::Tag{core::TagId("t1"), "Tech"}};
  const V fresh{V::NewTag{"New One"}};
  const V note{V::Note{core::UserEventId("ue-1")}};
  const V drawing{V::Drawing{core::DrawingId("d-4")}};
  const V tool{V::DrawingTool{core::keymap::DrawTool::Fib}};
  // Chart targets take the upper-case ticker, here for a hit entered as "brk.b".
  const ChartTarget brk{core::PaneSubject::Kind::Ticker, "BRK.B"};
  // The number in an action answer picks the branch, and the next answer must be of the matching
  // type: indicator action 0 wants an indicator kind, so a pane index gives none, while 1 and 2
  // take a pane index to configure or remove. Event category 5 is the last one and 6 gives none.
  // Declining a delete yields Cancel, which is a command, whereas leaving out the confirmation
  // yields none.
  const std::vector<FlowCase> cases = {
      {"add from a search hit",
       "action.tag.add_security",
       {sec_search, tag},
       k::AddSecurityToTag{false, "t1", "BRK.B", "brk.b"}},
      {"add to a new tag",
       "action.tag.add_security",
       {sec_held, fresh},
       k::AddSecurityToTag{true, "New One", "sec-1", "MSFT"}},
      {"add, wrong order", "action.tag.add_security", {tag, sec_held}, std::nullopt},
      {"add, one answer", "action.tag.add_security", {sec_held}, std::nullopt},
      {"remove",
       "action.tag.remove_security",
       {sec_held, tag},
       k::RemoveSecurityFromTag{"sec-1", "MSFT", core::TagId("t1")}},
      {"remove refuses a new tag", "action.tag.remove_security", {sec_held, fresh}, std::nullopt},
      {"create as entered", "action.tag.create", {V{V::Text{" #Value "}}}, k::CreateTag{" #Value "}},
      {"rename",
       "action.tag.rename",
       {tag, V{V::Text{"Big Tech"}}},
       k::RenameTag{core::TagId("t1"), "Big Tech"}},
      {"rename, no text", "action.tag.rename", {tag, tag}, std::nullopt},
      {"colour",
       "action.tag.set_color",
       {tag, V{V::Color{core::TagColor::Teal}}},
       k::SetTagColor{core::TagId("t1"), core::TagColor::Teal}},
      {"delete", "action.tag.delete", {tag}, k::DeleteTag{core::TagId("t1"), "Tech"}},
      {"indicator add",
       "action.chart.indicators",
       {V{V::IndicatorAction{0}}, V{V::Indicator{core::IndicatorKind::Rsi}}},
       k::ChartAddIndicator{core::IndicatorKind::Rsi}},
      {"indicator configure",
       "action.chart.indicators",
       {V{V::IndicatorAction{1}}, V{V::PaneIndicator{2}}},
       k::ConfigurePaneIndicator{2}},
      {"indicator remove",
       "action.chart.indicators",
       {V{V::IndicatorAction{2}}, V{V::PaneIndicator{0}}},
       k::ChartRemoveIndicator{0}},
      {"indicator add with a pane index",
       "action.chart.indicators",
       {V{V::IndicatorAction{0}}, V{V::PaneIndicator{0}}},
       std::nullopt},
      {"events my notes",
       "action.chart.events",
       {V{V::EventCategory{4}}},
       k::ChartToggleMarker{MarkerKind::MyNotes}},
      {"events filings",
       "action.chart.events",
       {V{V::EventCategory{5}}},
       k::ChartToggleMarker{MarkerKind::Filings}},
      {"events out of range", "action.chart.events", {V{V::EventCategory{6}}}, std::nullopt},
      {"objects tool",
       "action.chart.objects",
       {V{V::ObjectAction{0}}, tool},
       k::ChartDrawTool{core::keymap::DrawTool::Fib}},
      {"objects remove",
       "action.chart.objects",
       {V{V::ObjectAction{1}}, drawing},
       k::ChartRemoveDrawing{core::DrawingId("d-4")}},
      {"objects out of range", "action.chart.objects", {V{V::ObjectAction{2}}, drawing}, std::nullopt},
      {"objects tool with a drawing", "action.chart.objects", {V{V::ObjectAction{0}}, drawing}, std::nullopt},
      {"add symbol", "action.chart.add_symbol", {sec_search}, k::ChartAddSymbol{brk}},
      {"new tab", "action.chart.open_in_new_tab", {sec_search}, k::ChartOpenInNewTab{brk}},
      {"note on date",
       "action.chart.note.on_date",
       {V{V::Date{pc_date(2024, 2, 29)}}},
       k::ChartAddNoteOnDate{pc_date(2024, 2, 29)}},
      {"link note",
       "action.note.link",
       {note, V{V::LinkTarget{core::NoteLink::portfolio()}}},
       k::LinkNote{core::UserEventId("ue-1"), core::NoteLink::portfolio()}},
      {"delete note",
       "action.note.delete",
       {note, V{V::Confirm{true}}},
       k::DeleteNote{core::UserEventId("ue-1")}},
      {"decline delete", "action.note.delete", {note, V{V::Confirm{false}}}, k::Cancel{}},
      {"delete without confirm", "action.note.delete", {note}, std::nullopt},
  };
  for (const FlowCase& c : cases) {
    const auto flow = catalog::flow_for(c.entry);
    // ASSERT leaves the whole test, so cases after a missing flow are not run; a wrong command
    // below only marks its own case.
    ASSERT_TRUE(flow) << c.name;
    const auto got = flow->resolve(c.answers);
    EXPECT_TRUE(pc_same(got, c.expected)) << c.name << ": " << pc_command_text(got);
  }
  // An id without a flow gives an empty result, not a flow with no steps.
  EXPECT_FALSE(catalog::flow_for("action.note.quick"));
}

TEST(PaletteFlows, ComputedStepsFollowEarlierAnswersAndTheContext) {
  using Tag = StepKind::PickTag;
  const PaletteContext none;
  const V held{V::Security{std::string("sec-1"), "MSFT"}};
  const V hit{V::Security{std::nullopt, "msft"}};
  // Throws if the step is not a tag pick. Inside the lambda k is the parameter and hides the
  // namespace alias of the same name.
  const auto tag_mode = [&](StepKind k) { return std::get<Tag>(k.v); };

  // With an id known, the step can leave out tags that already hold sec-1, and still allows a new
  // tag.
  const Tag add_held = tag_mode(catalog::tag_step_for_add(std::vector<V>{held}, none));
  EXPECT_EQ(add_held.mode, Tag::Mode::Without);
  EXPECT_EQ(add_held.security, "sec-1");
  EXPECT_TRUE(add_held.allow_new);
  // A search hit has no id to filter by, so the step offers the tags unfiltered.
  const Tag add_hit = tag_mode(catalog::tag_step_for_add(std::vector<V>{hit}, none));
  EXPECT_EQ(add_hit.mode, Tag::Mode::All);
  EXPECT_TRUE(add_hit.allow_new);
  // Removing makes sense only for tags that hold the security, so the mode turns to With and new
  // tags are ruled out.
  const Tag remove_held = tag_mode(catalog::tag_step_for_remove(std::vector<V>{held}, none));
  EXPECT_EQ(remove_held.mode, Tag::Mode::With);
  EXPECT_FALSE(remove_held.allow_new);

  EXPECT_TRUE(std::holds_alternative<StepKind::PickIndicator>(
      catalog::indicator_target_step(std::vector<V>{V{V::IndicatorAction{0}}}, none).v));
  EXPECT_TRUE(std::holds_alternative<StepKind::PickPaneIndicator>(
      catalog::indicator_target_step(std::vector<V>{V{V::IndicatorAction{1}}}, none).v));
  // With no earlier answer the step falls back to picking from the pane's indicators.
  EXPECT_TRUE(
      std::holds_alternative<StepKind::PickPaneIndicator>(catalog::indicator_target_step({}, none).v));
  EXPECT_TRUE(std::holds_alternative<StepKind::PickDrawingTool>(
      catalog::object_target_step(std::vector<V>{V{V::ObjectAction{0}}}, none).v));
  EXPECT_TRUE(std::holds_alternative<StepKind::PickDrawing>(
      catalog::object_target_step(std::vector<V>{V{V::ObjectAction{1}}}, none).v));

  // The note-on-date flow offers the crosshair's date, else today in local time.
  const auto clock = std::make_shared<data::ManualClock>(std::chrono::system_clock::now());
  // The clock is set once and does not advance by itself, so the date offered and the date
  // expected below come from one instant even if midnight passes during the test.
  const auto flow = catalog::flow_for("action.chart.note.on_date", clock);
  ASSERT_TRUE(flow);
  // A computed step builds its kind from the earlier answers and the context at the time it is
  // reached. The reference points into flow, which must stay alive.
  const auto& build = std::get<StepKind::Computed>(flow->steps[0].kind.v).build;
  PaletteContext chart;
  chart.crosshair_date = pc_date(2023, 7, 3);
  // The crosshair's date wins over the clock.
  EXPECT_EQ(std::get<StepKind::PickDate>(build({}, chart).v).offered, pc_date(2023, 7, 3));
  const std::time_t t = std::chrono::system_clock::to_time_t(clock->wall());
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0, so February 2024 is held as 124 and 1. Local time
  // matters: near midnight the UTC date can be a different day.
  EXPECT_EQ(std::get<StepKind::PickDate>(build({}, none).v).offered,
            pc_date(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                    static_cast<unsigned>(local.tm_mday)));
}

TEST(PaletteFlows, TagNamesNeedOneCharacterBesidesTheHash) {
  // The validator returns the reason for a refusal, or nothing for a good name. Spaces and a
  // single hash don't count as a name, so " # " is refused like an empty one.
  for (std::string_view bad : {"", "   ", " # ", "#"})
    EXPECT_EQ(catalog::validate_tag_name(bad), std::optional<std::string>("tag name must not be empty"))
        << bad;
  // In "##" the second hash counts as the name's one character.
  for (std::string_view good : {"#a", " Growth ", "##"})
    EXPECT_FALSE(catalog::validate_tag_name(good)) << good;
  // A name that is there but refused says the rule's own reason.
  EXPECT_EQ(catalog::validate_tag_name("Ta\u200Bg"),
            std::optional<std::string>("tag name contains invisible characters (U+200B)"));
  EXPECT_EQ(catalog::validate_tag_name("#Tag\u202Eevil"),
            std::optional<std::string>("tag name contains text direction characters (U+202E)"));
}

// --- favourites, recents, the row menu and hotkeys -------------------------------------------

struct PcWorld {
  PcWorld() {
    scope = reactive::Scope::root().child();
    // The state is created inside the scope so that its signals belong to it. Toasts left by
    // earlier tests are then drained, which lets a test expect an empty list later.
    scope.run([&] { s = state::AppState::create_empty(); });
    (void)app::testing::drain_toasts();
  }
  ~PcWorld() { scope.dispose(); }
  std::vector<std::string> favorites() const { return s.prefs.palette_favorites.get_untracked(); }

  reactive::Scope scope;
  state::AppState s;
};

TEST(PaletteRow, FavouritesToggleToTheEndAndRecentsKeepTheNewestTwenty) {
  PcWorld w;
  w.s.prefs.palette_favorites.set({"a", "b", "c"});
  // The first toggle removes "a" and the second appends it, so it comes back last: b, c, a.
  toggle_favorite(w.s.prefs.palette_favorites, "a");
  toggle_favorite(w.s.prefs.palette_favorites, "a");
  EXPECT_EQ(w.favorites(), (std::vector<std::string>{"b", "c", "a"}));

  // Records e0 to e20, one more than the list holds. The newest goes to the front and e0 drops
  // off, leaving e1 at the back.
  for (int i = 0; i < 21; ++i) record_recent(w.s.prefs.palette_recents, "e" + std::to_string(i));
  std::vector<std::string> recents = w.s.prefs.palette_recents.get_untracked();
  ASSERT_EQ(recents.size(), 20u);
  EXPECT_EQ(recents.front(), "e20");
  EXPECT_EQ(recents.back(), "e1");
  // A repeated id moves to the front instead of being added again, so the length stays at 20;
  // repeating the id already in front changes nothing.
  record_recent(w.s.prefs.palette_recents, "e5");
  record_recent(w.s.prefs.palette_recents, "e5");
  recents = w.s.prefs.palette_recents.get_untracked();
  EXPECT_EQ(recents.size(), 20u);
  EXPECT_EQ(recents.front(), "e5");
  EXPECT_EQ(std::count(recents.begin(), recents.end(), "e5"), 1);
}

TEST(PaletteRow, AFailingWriterShowsOneToastInTenSeconds) {
  PcWorld w;
  data::testing::TempDir dir;
  const auto folder = dir / "config";
  // A plain file at the config path makes each write below it fail. The temporary stream closes at
  // the end of the statement, so the file exists before the effects are installed.
  std::ofstream(folder) << "a file where the folder goes";
  auto clock = std::make_shared<data::ManualClock>();
  // The sink measures its ten seconds on this clock, which moves only through advance, so the test
  // doesn't wait.
  auto toasts = std::make_shared<toast::ToastSink>(nullptr, clock);
  // Installed inside the scope so that the effects are disposed with it. From here each change to
  // a preference tries to save it.
  w.scope.run([&] { window::install_preference_effects(w.s, {folder, toasts}, {}); });
  vek::log::Capture log;
  toggle_favorite(w.s.prefs.palette_favorites, "action.sync_now");
  record_recent(w.s.prefs.palette_recents, "action.sync_now");
  toggle_favorite(w.s.prefs.palette_favorites, "view.holdings");
  // Three changes give three log lines, but the toasts are held to one for the same span of time.
  EXPECT_EQ(log.count("failed to persist palette config: "), 3u);
  const auto shown = toasts->take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].title, "Couldn't save setting");
  // Exactly ten seconds is enough for the next toast. The earlier take emptied the sink, so the
  // count below is the new toast alone.
  clock->advance(10s);
  record_recent(w.s.prefs.palette_recents, "view.overview");
  EXPECT_EQ(toasts->take().size(), 1u);
  EXPECT_EQ(w.favorites(), (std::vector<std::string>{"action.sync_now", "view.holdings"}))
      << "kept in memory";
}

TEST(PaletteRow, TheMenuOpensOnASecondaryPressWithTheFavouriteToggleAndTheHotkeyRow) {
  PcWorld w;
  const auto entries = catalog::build_entries({});
  // Both pointers refer into entries, which therefore stays a named local for the whole test.
  const PaletteEntry* sync = pc_find(entries, "action.sync_now");
  const PaletteEntry* fx = pc_find(entries, "action.refresh_fx_rates");
  ASSERT_TRUE(sync && fx);

  // Both leading flags must be true for the menu to open. With either one false the call returns
  // false and leaves the menu's position unset.
  EXPECT_FALSE(row_context_menu(w.s, *sync, RowPointer{true, false, {10, 200}, {4, 5}}));
  EXPECT_FALSE(row_context_menu(w.s, *sync, RowPointer{false, true, {10, 200}, {4, 5}}));
  EXPECT_FALSE(w.s.overlays.context_menu_position.get_untracked());

  EXPECT_TRUE(row_context_menu(w.s, *sync, RowPointer{true, true, {10, 200}, {4, 5}}));
  // The position is the sum of the two points given: 10 + 4 = 14 and 200 + 5 = 205.
  EXPECT_EQ(w.s.overlays.context_menu_position.get_untracked(), (state::WindowPoint{14, 205}));
  auto items = w.s.overlays.context_menu_items.get_untracked();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].label, "Add to favorites");
  EXPECT_EQ(items[0].icon, std::optional<std::string>("\u2606"));
  EXPECT_FALSE(items[0].keep_open);
  EXPECT_EQ(items[1].label, "Set hotkey...");
  EXPECT_EQ(items[1].icon, std::optional<std::string>("\u2328"));
  (*items[0].action)();
  EXPECT_EQ(w.favorites(), std::vector<std::string>{"action.sync_now"});
  // The rows are built from the favourites at the time of the call, so they are fetched again
  // after the toggle; the label flips and the outlined star becomes a filled one.
  items = row_menu_items(w.s, *sync);
  EXPECT_EQ(items[0].label, "Remove from favorites");
  EXPECT_EQ(items[0].icon, std::optional<std::string>("\u2605"));

  EXPECT_EQ(row_menu_items(w.s, *fx).size(), 1u) << "no keymap action, no hotkey row";

  // "Set hotkey..." closes the palette and opens the dialog for the entry.
  w.s.nav.palette_open.set(true);
  // Open state and query are set beforehand, so that the closing and the clearing checked below
  // are real changes.
  w.s.nav.palette_query.set("sync");
  (*items[1].action)();
  EXPECT_FALSE(w.s.nav.palette_open.get_untracked());
  EXPECT_EQ(w.s.nav.palette_query.get_untracked(), "");
  EXPECT_TRUE(w.s.keys.hotkey_dialog_open.get_untracked());
  const auto request = w.s.keys.hotkey_request.get_untracked();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->label, "Refresh Prices");
  // The dialog works through these two callbacks, so a request without either would be incomplete.
  EXPECT_TRUE(request->check && request->apply);
}

// The command bar's refresh button, the palette, the menu and the hotkey dialog reach one
// action: they call it by one name, and "sync" still finds it in the palette.
TEST(PaletteCatalog, TheRefreshActionHasOneNameWhereverItIsReached) {
  const auto entries = catalog::build_entries({});
  const PaletteEntry* refresh = pc_find(entries, "action.sync_now");
  ASSERT_NE(refresh, nullptr);
  const std::string name = refresh->title;
  EXPECT_EQ(name, "Refresh Prices");
  EXPECT_EQ(action_title(KeymapAction::plain(Kind::SyncNow)), name);
  // The label goes on with a bracket after the name, so the comparison covers the prefix and not
  // the whole text.
  EXPECT_TRUE(app::window::kRefreshLabel.starts_with(name + " (")) << app::window::kRefreshLabel;
  EXPECT_NE(refresh->keywords.find("sync"), std::string_view::npos);
  std::vector<std::string> in_menu;
  for (const auto& menu : app::window::app_menu(state::View::Overview, {}))
    for (const auto& entry : menu.entries) {
      const auto* item = std::get_if<app::window::MenuItem>(&entry.v);
      // get_if on a menu entry that is not an item gives null, and the test for item keeps that
      // null from being dereferenced.
      const auto* run = item ? std::get_if<app::window::menu_command::PaletteEntry>(&item->command) : nullptr;
      if (run && run->id == "action.sync_now") in_menu.push_back(item->label);
    }
  // Comparing the whole list also proves that exactly one menu row runs the action.
  EXPECT_EQ(in_menu, std::vector<std::string>{name});
}

// Builds a chord for a character key; modifiers that are not passed stay off.
core::keymap::KeyChord pc_chord(char32_t c, bool meta = false, bool shift = false) {
  core::keymap::KeyChord k;
  k.key = core::keymap::Key::character(c);
  k.meta = meta;
  k.shift = shift;
  return k;
}

// A config folder with a user keymap of two bindings: q without a context, and z in lists only.
struct PcKeymapFolder {
  PcKeymapFolder() {
    // The temporary folder is ready here, since members are built before the constructor's body
    // runs. The folders must be created first, because an ofstream does not create them.
    std::filesystem::create_directories(dir / "config" / "keymaps");
    std::ofstream(dir / "config" / "keymaps" / "user.toml")
        << "[[bind]]\nkey = \"q\"\naction = \"NewWorkspace\"\n"
           "[[bind]]\nkey = \"z\"\ncontext = \"InList\"\naction = \"ListRowDown\"\n";
  }
  std::filesystem::path folder() const { return dir / "config"; }
  data::testing::TempDir dir;
};

TEST(PaletteHotkeys, ConflictsAreSoughtInEveryContextAndSkipTheOwnAction) {
  // The folder lives in f, so f has to outlast the conflict checks that read the keymap from it.
  PcKeymapFolder f;
  const KeymapFolder folder = f.folder();
  const KeymapAction sync = KeymapAction::plain(Kind::SyncNow);
  using Seq = std::vector<core::keymap::KeyChord>;
  // The default's first sequence after g is g then o, Overview.
  EXPECT_EQ(hotkey_conflict(sync, Seq{pc_chord('g')}, folder), std::optional<std::string>("Overview"));
  // Prefixes clash in both directions. Here q alone is bound, so q then w could not be reached;
  // above, g is the start of a longer sequence.
  EXPECT_EQ(hotkey_conflict(sync, Seq{pc_chord('q'), pc_chord('w')}, folder),
            std::optional<std::string>("New Workspace"));
  EXPECT_TRUE(hotkey_conflict(sync, Seq{pc_chord('z')}, folder)) << "a list-only binding clashes too";
  EXPECT_FALSE(hotkey_conflict(sync, Seq{pc_chord('r', true)}, folder)) << "its own binding";
  // A chord bound to nothing is free, and so is an empty sequence.
  EXPECT_FALSE(hotkey_conflict(sync, Seq{pc_chord('y', true, true)}, folder));
  EXPECT_FALSE(hotkey_conflict(sync, Seq{}, folder));
}

TEST(PaletteHotkeys, SavesReplaceTheUserBindingAndAFailedWriteStillReloads) {
  PcWorld w;
  PcKeymapFolder f;
  const KeymapFolder folder = f.folder();
  const KeymapAction sync = KeymapAction::plain(Kind::SyncNow);
  save_hotkey(w.s.keys, sync, {pc_chord('y', true, true)}, folder);
  // The second save must take the place of the first, which the count of "SyncNow" in the file
  // shows.
  save_hotkey(w.s.keys, sync, {pc_chord('u', true, true)}, folder);
  std::stringstream text;
  text << std::ifstream(f.folder() / "keymaps" / "user.toml").rdbuf();
  size_t count = 0;
  // Each search starts one past the last hit, so the loop moves on and ends at npos. str() returns
  // a fresh string each time, which is fine because only the offset is kept.
  for (size_t at = text.str().find("\"SyncNow\""); at != std::string::npos;
       at = text.str().find("\"SyncNow\"", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << text.str();
  auto keymap = w.s.keys.keymap.get_untracked();
  ASSERT_TRUE(keymap);
  // The meta flag is written as Ctrl in the text. The signal already holds the new binding, so
  // saving also refreshed the keymap in memory.
  EXPECT_EQ(keymap::shortcut_for_action(sync, keymap->bindings), std::optional<std::string>("Ctrl+Shift+U"));
  const std::vector<core::keymap::KeyChord> taken{pc_chord('u', true, true)};
  // The chord just saved now blocks another action, since the check reads the user file in the
  // same folder.
  EXPECT_TRUE(hotkey_conflict(KeymapAction::plain(Kind::NewWorkspace), taken, folder));

  // A file where the keymaps folder goes: logged, no toast, the keymap reloaded from disk.
  data::testing::TempDir other;
  std::filesystem::create_directories(other / "config");
  std::ofstream(other / "config" / "keymaps") << "not a folder";
  // Cleared first, so that a keymap found afterwards must have come from the reload.
  w.s.keys.keymap.set(nullptr);
  vek::log::Capture log;
  save_hotkey(w.s.keys, sync, {pc_chord('y', true, true)}, other / "config");
  EXPECT_EQ(log.count("failed to write user keymap binding: "), 1u);
  EXPECT_TRUE(app::testing::drain_toasts().empty());
  keymap = w.s.keys.keymap.get_untracked();
  ASSERT_TRUE(keymap);
  // Nothing could be written and this folder has no user file, so the default binding is back
  // rather than the Ctrl+Shift+U saved earlier.
  EXPECT_EQ(keymap::shortcut_for_action(sync, keymap->bindings), std::optional<std::string>("Ctrl+R"));
}

}  // namespace
}  // namespace vek::app::palette

namespace vek::app::palette {
namespace {

// Keys that only make sense pressed where they act: they step a selection or a cycle press
// by press, or answer what is on screen (a toast's action, the chart's picker, the palette's
// own chord); the palette offers their commands in its own way or not at all.
bool key_only(Kind kind) {
  // A kind not listed here returns false, and the test below then demands a palette entry for it.
  switch (kind) {
    case Kind::TogglePalette:
    case Kind::ChartOpenSymbolPicker:
    case Kind::RunToastAction:
    case Kind::ListRowUp:
    case Kind::ListRowDown:
    case Kind::ListRowTop:
    case Kind::ListRowBottom:
    case Kind::ListRowOpen:
    case Kind::ListRowOpenChart:
    case Kind::ListRowContextMenu:
    case Kind::ListRowLeft:
    case Kind::ListRowRight:
    case Kind::ListPageDown:
    case Kind::ListPageUp:
    case Kind::ListHalfPageDown:
    case Kind::ListHalfPageUp:
    case Kind::ListClearFocus:
    case Kind::HoldingsCloseDrawer:
    case Kind::ChartCycleRange:
    case Kind::ChartCycleType:
    case Kind::ChartSelectPane:
    case Kind::ChartExtendSelection:
    case Kind::ChartDrawTool:
    case Kind::ChartClearTool: return true;
    default: return false;
  }
}

// Every other action the shortcut editor names is a palette command on the page it acts on,
// under the editor's title and carrying the action, so the palette shows its key and runs
// what the key runs.
TEST(PaletteCatalog, EveryShortcutTheEditorNamesIsACommandOnThePageItActsOn) {
  // Some commands exist on one page only, so a catalogue is built for each view. The list is
  // complete before the search starts, because found points into it.
  std::vector<std::vector<PaletteEntry>> per_page;
  for (const state::View view : state::all_views()) {
    CatalogInput in;
    in.view = view;
    per_page.push_back(catalog::build_entries(in));
  }
  for (const settings::ShortcutCategory& category : settings::shortcut_categories())
    for (const settings::ShortcutRow& row : category.rows) {
      // Skips by kind alone, whatever text or direction the action carries.
      if (key_only(row.action.kind)) continue;
      const PaletteEntry* found = nullptr;
      // Compares the whole action, parameters included, so opening one view does not count for
      // another. The first match is kept.
      for (const auto& entries : per_page)
        for (const PaletteEntry& e : entries)
          if (!found && e.shortcut_action && *e.shortcut_action == row.action) found = &e;
      EXPECT_TRUE(found) << category.name << ": " << action_title(row.action);
    }

  CatalogInput holdings;
  holdings.view = state::View::Holdings;
  const std::vector<PaletteEntry> on_holdings = catalog::build_entries(holdings);
  const PaletteEntry* focus = pc_find(on_holdings, "action.focus_filter");
  ASSERT_TRUE(focus);
  EXPECT_EQ(focus->title, "Focus Filter");
  // The command carries the keymap action itself, so choosing the row and pressing the key lead to
  // the same action.
  const auto* key = std::get_if<command::PageKey>(&focus->command);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->action, KeymapAction::plain(Kind::FilterFocus));
  // Off the page it acts on, the command is not offered.
  CatalogInput overview;
  overview.view = state::View::Overview;
  // The temporary catalogue lives until the end of this statement, long enough for a pointer that
  // is only tested for null.
  EXPECT_FALSE(pc_find(catalog::build_entries(overview), "action.focus_filter"));
}

}  // namespace
}  // namespace vek::app::palette
