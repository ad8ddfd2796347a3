#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/logic/pages/palette/effects.h"
#include "app/logic/pages/palette/rank.h"
#include "app/logic/pages/palette/symbols.h"
#include "app/logic/pages/palette/view.h"
#include "app/logic/tests/counting_waker.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/frame/app_menu.h"
#include "app/logic/window/state/app_state.h"
#include "data/net/environment.h"
#include "log/log.h"
#include "reactive/reactive.h"

namespace vek::app::palette {
namespace {

using namespace std::chrono_literals;
using Group = PaletteGroup;

core::Tag pr_tag(std::string id, std::string name) {
  core::Tag t;
  t.id = core::TagId(std::move(id));
  t.name = std::move(name);
  return t;
}

core::UserEvent pr_note(std::string id, std::string title) {
  core::UserEvent n;
  n.id = core::UserEventId(std::move(id));
  n.title = std::move(title);
  n.event_date = core::Date(std::chrono::year(2024), std::chrono::month(3), std::chrono::day(5));
  return n;
}

// A compact picture of a list: "H:Go to(3)", "I:view.overview", "S:AAPL", "M:+2", "T:text".
std::vector<std::string> pr_shape(const PaletteResults& r) {
  std::vector<std::string> out;
  for (const PaletteRow& row : r.rows) {
    if (const auto* h = std::get_if<row::Header>(&row))
      out.push_back("H:" + h->title + "(" + std::to_string(h->matches) + ")");
    if (const auto* i = std::get_if<row::Item>(&row)) out.push_back("I:" + i->scored.entry.id);
    if (const auto* s = std::get_if<row::Symbol>(&row)) out.push_back("S:" + s->symbol.symbol);
    if (const auto* m = std::get_if<row::More>(&row)) out.push_back("M:+" + std::to_string(m->count));
    if (const auto* t = std::get_if<row::Message>(&row)) out.push_back("T:" + t->text);
  }
  return out;
}

std::vector<std::string> pr_headers(const PaletteResults& r) {
  std::vector<std::string> out;
  for (const std::string& s : pr_shape(r))
    if (s.starts_with("H:")) out.push_back(s.substr(2, s.find('(') - 2));
  return out;
}

bool pr_has(const std::vector<std::string>& shape, const std::string& row) {
  return std::find(shape.begin(), shape.end(), row) != shape.end();
}

struct RankWorld {
  std::vector<core::Tag> tags{pr_tag("t1", "growth"), pr_tag("t2", "income")};
  std::vector<core::UserEvent> notes{pr_note("n1", "growth"), pr_note("n2", "Thesis")};
  std::vector<std::string> favorites;
  std::vector<std::string> recents;
  std::vector<SymbolRow> symbols;
  PaletteContext context;
  bool offline = false;
  RankCache cache;

  PaletteResults run(std::string_view query) {
    CatalogInput catalog;
    catalog.tags = tags;
    catalog.notes = notes;
    const RankInput in{query, context, catalog, {}, favorites, recents, symbols, offline};
    return rank(in, cache);
  }
};

void pr_check_ordinals(const PaletteResults& r) {
  size_t next = 0;
  for (const PaletteRow& row : r.rows) {
    if (auto o = ordinal_of(row)) {
      EXPECT_EQ(*o, next++);
    }
  }
  EXPECT_EQ(next, r.selectable);
}

TEST(PaletteRank, SectionsScopesAndLimits) {
  {
    // "#": tags only; favourites and recents of other sections leave with the scope.
    RankWorld w;
    w.favorites = {"view.holdings", "action.open_tag.t2"};
    w.recents = {"action.sync_now"};
    const auto shape = pr_shape(w.run("#"));
    EXPECT_EQ(pr_headers(w.run("#")), (std::vector<std::string>{"Favorites", "Tags"}));
    EXPECT_TRUE(pr_has(shape, "I:action.open_tag.t2"));
    EXPECT_FALSE(pr_has(shape, "I:view.holdings"));
    EXPECT_FALSE(pr_has(shape, "I:action.sync_now"));
  }
  {
    // "> " with spaces: commands with an empty text, no tags or notes.
    RankWorld w;
    const auto headers = pr_headers(w.run(">  "));
    EXPECT_EQ(std::count(headers.begin(), headers.end(), "Tags"), 0);
    EXPECT_EQ(std::count(headers.begin(), headers.end(), "Notes"), 0);
    EXPECT_EQ(headers.front(), "Go to");
  }
  {
    // A favourite that is also recent: under Favorites for an empty text, 250 + 150 with one.
    RankWorld w;
    w.favorites = {"view.holdings"};
    w.recents = {"view.holdings"};
    const PaletteResults empty = w.run("");
    EXPECT_EQ(pr_shape(empty)[0], "H:Favorites(1)");
    EXPECT_EQ(pr_shape(empty)[1], "I:view.holdings");
    const PaletteResults typed = w.run("hold");
    const auto& item = std::get<row::Item>(typed.rows[1]);
    EXPECT_EQ(item.scored.entry.id, "view.holdings");
    EXPECT_EQ(item.scored.total, score_entry("Holdings", item.scored.entry.keywords, "hold")->score + 400);
  }
  {
    // Nine symbol hits: the header counts the nine, eight rows list under it and a more row
    // the one left.
    RankWorld w;
    for (int i = 0; i < 9; ++i) w.symbols.push_back({"ZZ" + std::to_string(i), "Zed", {}, {}, {}});
    const auto shape = pr_shape(w.run("zz"));
    const auto at = std::find(shape.begin(), shape.end(), "H:Securities(9)");
    ASSERT_NE(at, shape.end());
    EXPECT_TRUE((at + 8)->starts_with("S:"));
    EXPECT_EQ(*(at + 9), "M:+1");
  }
  {
    // The best match in Notes names its note outright, the context's entries only in part:
    // Notes first, then the context, then by number.
    RankWorld w;
    w.context.subject = PaletteSubject{PaletteSubject::Tag{core::TagId("t1"), "growth"}};
    w.favorites = {"action.open_note.n1"};
    w.recents = {"action.open_note.n1"};
    const auto headers = pr_headers(w.run("growth"));
    ASSERT_GE(headers.size(), 3u);
    EXPECT_EQ(headers[0], "Notes");
    EXPECT_EQ(headers[1], "#growth");
    EXPECT_EQ(headers[2], "Tags");
    // A match as good in the context keeps the context first.
    EXPECT_EQ(pr_headers(w.run("rename"))[0], "#growth");
  }
  {
    // No match while offline: both messages.
    RankWorld w;
    w.offline = true;
    EXPECT_EQ(pr_shape(w.run("qqqqxj")),
              (std::vector<std::string>{"T:No matches. Fewer words, or filter with > @ # /",
                                        "T:Search unavailable offline \u2014 showing local results"}));
  }
  {
    // Equal scores keep the candidate order; the list stays inside the cap and numbered.
    RankWorld w;
    const PaletteResults r = w.run("");
    const auto shape = pr_shape(r);
    EXPECT_TRUE(shape[0].starts_with("H:Go to("));
    EXPECT_EQ(shape[1], "I:view.overview");
    EXPECT_EQ(shape[2], "I:view.holdings");
    EXPECT_LE(r.rows.size(), kRowCap + 1);
    EXPECT_TRUE(std::holds_alternative<row::More>(r.rows.back()));
    pr_check_ordinals(r);
  }
}

// What a person means by a name: the entry the text names (whole, or its start) comes
// first, above a fuzzy or keyword match of another entry however boosted, and Enter runs it.
TEST(PaletteRank, ANamedEntryComesFirst) {
  struct Case {
    const char* query;
    bool on_security;  // the palette opened over XABS, which carries #growth
    const char* first;
  };
  const Case cases[] = {
      {"tags", true, "view.tags"},                  // not "Add XABS to tag…" nor Transactions
      {"tags", false, "view.tags"},                 //
      {"Transactions", true, "view.transactions"},  // the whole name, any case
      {"hold", true, "view.holdings"},              // a prefix over contextual boosts
      {"thesis", false, "action.open_note.n2"},     // a note by its title
      {"xabs", true, "action.security.open"},       // the context's own name still leads
      {"copy", true, "action.security.copy_ticker"},
      {"rnm", false, "action.tag.rename"},  // fuzzy alone: the usual order
      // A tag's name over a security it carries opens the tag: Enter never takes the
      // security out of it unasked.
      {"#growth", true, "action.open_tag.t1"},
      {"remove", true, "action.tag.remove_security.t1"},
  };
  for (const Case& c : cases) {
    RankWorld w;
    if (c.on_security) {
      w.context.subject = PaletteSubject{PaletteSubject::Security{"XABS", "Xabs Holdings", "s-xabs"}};
      w.context.subject_tags = {{core::TagId("t1"), "growth"}};
    }
    const PaletteResults r = w.run(c.query);
    const auto first = std::find_if(r.rows.begin(), r.rows.end(),
                                    [](const PaletteRow& row) { return ordinal_of(row) == size_t{0}; });
    ASSERT_NE(first, r.rows.end()) << c.query;
    ASSERT_TRUE(std::holds_alternative<row::Item>(*first)) << c.query;
    EXPECT_EQ(std::get<row::Item>(*first).scored.entry.id, c.first) << c.query;
  }
  {
    // "agent" over a security: its letters lie scattered in the tag entries' keywords ("tag
    // open filter"), which name nothing; the context's lead does not put those first.
    RankWorld w;
    w.context.subject = PaletteSubject{PaletteSubject::Security{"XABS", "Xabs Holdings", "s-xabs"}};
    w.context.subject_tags = {{core::TagId("t1"), "growth"}};
    for (const PaletteRow& row : w.run("agent").rows) {
      if (const auto* i = std::get_if<row::Item>(&row)) {
        EXPECT_NE(i->scored.entry.group, PaletteGroup::Context) << "agent lists " << i->scored.entry.id;
      }
    }
    // A keyword the text names still finds its entry: "untag" is a word of "Remove XABS from #growth".
    const PaletteResults untag = w.run("untag");
    const auto first = std::find_if(untag.rows.begin(), untag.rows.end(),
                                    [](const PaletteRow& row) { return ordinal_of(row) == size_t{0}; });
    ASSERT_NE(first, untag.rows.end());
    ASSERT_TRUE(std::holds_alternative<row::Item>(*first));
    EXPECT_EQ(std::get<row::Item>(*first).scored.entry.id, "action.tag.remove_security.t1");
  }
  {
    // ">add": a command whose name starts with the word, not one that only lists it among
    // its keywords.
    RankWorld w;
    const PaletteResults r = w.run(">add");
    const auto& first = std::get<row::Item>(r.rows[1]);
    EXPECT_TRUE(first.scored.entry.title.starts_with("Add ")) << first.scored.entry.title;
  }
  struct Named {
    const char* title;
    const char* text;
    NameMatch expected;
    const char* keywords = "";
  };
  for (const Named& n : std::initializer_list<Named>{
           {"Tags", "tags", NameMatch::Exact},
           {"Link Note to\u2026", "link note to", NameMatch::Exact},
           {"Tags: Settings", "TAGS", NameMatch::Prefix},
           {"Overview: Add Widget", "add", NameMatch::WordPrefix},
           {"Open #growth", "growth", NameMatch::WordPrefix},
           {"Transactions", "tags", NameMatch::Other},
           {"Headroom", "room", NameMatch::Other},
           {"\u00c9pargne", "\u00e9p", NameMatch::Prefix},
           // Words that start words of the keywords, in any order, rank above scattered letters.
           {"Theme", "dark", NameMatch::Words, "theme color appearance dark light"},
           {"Create Tag\u2026", "new tag", NameMatch::Words, "tag create new"},
           {"Chart: Toggle Dividend Markers", "dark", NameMatch::Other,
            "chart toggle marker badge visibility"},
           {"Theme", "ark", NameMatch::Other, "theme color appearance dark light"}})
    EXPECT_EQ(name_match(n.title, n.text, n.keywords), n.expected) << n.title << " / " << n.text;
}

// Enter runs the first row: a plain word finds the page, held security or command it names,
// never a setting whose value merely holds its letters ("apple" is not "Base Currency: PHP ·
// Philippine peso", "undo" not "Hide metric: Unrealized G/L"); a setting the text names is
// still found.
TEST(PaletteRank, APlainWordNeverChangesASettingItDoesNotName) {
  struct Case {
    const char* query;
    const char* first;  // "S:" a symbol row, else the entry id; null: any row but a setting
  };
  const Case cases[] = {
      {"apple", "S:AAPL"},                  // the held security by its name
      {"Apple Inc", "S:AAPL"},              //
      {"xabs holdings", "S:XABS"},          // a held name of two words
      {"xabs", "S:XABS"},                   // its ticker
      {"holdings", "view.holdings"},        // the page, not the metric or the security
      {"export", "action.save_workspace"},  // the command its title names, not the import
      {"undo", nullptr},                    // nothing names it: no setting stands in
      // A word that starts a word of the title or keywords, not letters scattered through
      // another title ("Chart: Toggle Dividend Markers", "Chart: Toggle My Notes").
      {"dark", "action.open_theme_picker"},
      {"agent", "action.open_settings.ai_agents"},
      {"new tag", "action.tag.create"},  // its keywords, in another order
      {"shortcut", "action.open_settings.keyboard"},
      {"convert", "action.refresh_fx_rates"},  // a setting's shared keyword names none of its values
      {"php", "action.set_base_currency.PHP"},
      {"base currency eur", "action.set_base_currency.EUR"},
      {"unrealized", "pref.overview.metrics.unrealized.toggle"},
  };
  for (const Case& c : cases) {
    RankWorld w;
    w.symbols = {{"AAPL", "Apple Inc.", "NASDAQ", "held", "s-aapl"},
                 {"XABS", "Xabs Holdings", "NYSE", "held", "s-xabs"}};
    // The symbol search answers what matches, as the index does.
    std::erase_if(w.symbols, [&](const SymbolRow& s) {
      return !score_entry(s.symbol, s.name, c.query) && name_match(s.name, c.query) == NameMatch::Other;
    });
    const PaletteResults r = w.run(c.query);
    const auto first = std::find_if(r.rows.begin(), r.rows.end(),
                                    [](const PaletteRow& row) { return ordinal_of(row) == size_t{0}; });
    std::string got;
    if (first != r.rows.end()) {
      if (const auto* s = std::get_if<row::Symbol>(&*first)) got = "S:" + s->symbol.symbol;
      if (const auto* i = std::get_if<row::Item>(&*first)) got = i->scored.entry.id;
    }
    if (c.first) {
      EXPECT_EQ(got, c.first) << c.query;
    }
    const std::string_view query = c.query;
    if (query != "apple" && query != "undo" && query != "export") continue;
    for (const PaletteRow& row : r.rows) {
      const auto* i = std::get_if<row::Item>(&row);
      if (!i) continue;
      const std::string_view id = i->scored.entry.id;
      EXPECT_FALSE(id.starts_with("action.set_base_currency.") || id.starts_with("pref."))
          << query << " lists " << id;
    }
  }
}

// The id of the entry Enter runs for the text: the first selectable row's; empty for none or
// a symbol.
std::string pr_first_id(RankWorld& w, std::string_view query) {
  const PaletteResults r = w.run(query);
  for (const PaletteRow& row : r.rows)
    if (ordinal_of(row) == size_t{0}) {
      if (const auto* i = std::get_if<row::Item>(&row)) return i->scored.entry.id;
      return {};
    }
  return {};
}

// The palette entry that does what a menu item of the bar's own does.
std::string pr_entry_for(const window::MenuCommand& command) {
  namespace mc = window::menu_command;
  if (const auto* entry = std::get_if<mc::PaletteEntry>(&command)) return entry->id;
  if (const auto* at = std::get_if<mc::OpenSettingsAt>(&command))
    return at->category == "About" ? "action.open_settings.about" : "action.open_settings.keyboard";
  if (const auto* url = std::get_if<mc::OpenUrl>(&command))
    return url->address == window::documentation_address() ? "action.open_documentation"
                                                           : "action.open_website";
  if (std::holds_alternative<mc::ToggleSymbolSearch>(command)) return "action.symbol_search";
  if (std::holds_alternative<mc::ToggleSidebar>(command)) return "action.toggle_sidebar";
  if (std::holds_alternative<mc::ToggleActivityLog>(command)) return "action.toggle_activity_log";
  if (std::holds_alternative<mc::CheckForUpdates>(command)) return "action.check_for_updates";
  if (std::holds_alternative<mc::ExportTransactionsCsv>(command)) return "action.export_transactions_csv";
  if (std::holds_alternative<mc::MinimizeWindow>(command)) return "action.window.minimize";
  if (std::holds_alternative<mc::ZoomWindow>(command)) return "action.window.zoom";
  if (std::holds_alternative<mc::Quit>(command)) return "action.quit";
  return "?";
}

// Every item of the menu bar is in the palette, and its menu name (a submenu's item with the
// submenu's) leads with the entry that does what the item does. The palette itself is the
// one item left out.
TEST(PaletteRank, EveryMenuItemLeadsUnderItsMenuName) {
  const bool site = window::shown_web_host(data::net::kWebHost).has_value();
  size_t checked = 0;
  const auto check = [&](const window::MenuItem& item, const std::string& prefix) {
    if (std::holds_alternative<window::menu_command::TogglePalette>(item.command)) return;
    if (std::holds_alternative<window::menu_command::OpenUrl>(item.command) && !site) return;
    std::string words = prefix + item.label;
    if (words.ends_with("\u2026")) words.resize(words.size() - std::string_view("\u2026").size());
    std::string want = pr_entry_for(item.command);
    // The chart's Add Symbol opens the search; the palette's own way adds the pick to the chart.
    if (item.label == "Add Symbol\u2026") want = "action.chart.add_symbol";
    RankWorld w;
    // Export runs on the transactions page, the one page that offers it.
    w.context.view = state::View::Transactions;
    EXPECT_EQ(pr_first_id(w, words), want) << "\"" << words << "\"";
    ++checked;
  };
  for (const window::Menu& menu : window::app_menu(state::View::Transactions, {}))
    for (const window::MenuEntry& e : menu.entries) {
      if (const auto* item = std::get_if<window::MenuItem>(&e.v)) check(*item, "");
      if (const auto* sub = std::get_if<window::Submenu>(&e.v))
        for (const window::MenuEntry& inner : sub->entries)
          if (const auto* item = std::get_if<window::MenuItem>(&inner.v)) check(*item, sub->title + " ");
    }
  EXPECT_GE(checked, 40u);
}

// Words a person types for a command, the menu's names aside, lead with it.
TEST(PaletteRank, AWordForACommandLeadsWithIt) {
  const bool site = window::shown_web_host(data::net::kWebHost).has_value();
  struct Case {
    const char* query;
    const char* first;
    bool staged_import = false;
  };
  const Case cases[] = {
      {"quit", "action.quit"},  // not Quick Note
      {"exit", "action.quit"},
      {"shut down", "action.quit"},
      {"help", site ? "action.open_documentation" : "action.open_settings.keyboard"},
      {"guides", site ? "action.open_documentation" : "action.replay_onboarding"},
      {"commit", "action.import_csv"},
      {"commit", "action.open_import_review", true},  // the staged import before a new file
      {"import review", "action.open_import_review", true},
      {"import", "action.import_csv", true},
      {"save view", "action.save_holdings_view"},  // not the recall of a saved one
      {"saved view", "action.recall_saved_view.v1"},
      {"hide amounts", "action.toggle_privacy"},
      {"updates", "action.check_for_updates"},
      {"about", "action.open_settings.about"},
      {"version", "action.open_settings.about"},
      {"sidebar", "action.toggle_sidebar"},
      {"activity log", "action.toggle_activity_log"},
      {"maximize", "action.window.zoom"},
      {"minimize", "action.window.minimize"},
      {"keyboard shortcuts", "action.open_settings.keyboard"},
      {"symbol search", "action.symbol_search"},
  };
  const std::vector<CatalogSavedView> views{{"v1", "holdings", "Dividend payers"}};
  for (const Case& c : cases) {
    RankWorld w;
    w.context.import_review_available = c.staged_import;
    CatalogInput catalog;
    catalog.tags = w.tags;
    catalog.notes = w.notes;
    catalog.saved_views = views;
    const RankInput in{c.query, w.context, catalog, {}, w.favorites, w.recents, w.symbols, false};
    const PaletteResults r = rank(in, w.cache);
    std::string got;
    for (const PaletteRow& row : r.rows)
      if (ordinal_of(row) == size_t{0})
        if (const auto* i = std::get_if<row::Item>(&row)) got = i->scored.entry.id;
    EXPECT_EQ(got, c.first) << c.query << (c.staged_import ? " (staged import)" : "");
  }
}

// A saved view is listed by the name its pill shows.
TEST(PaletteRank, SavedViewsGoByTheirNames) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    state::AppState s = state::AppState::create_empty();
    s.holdings.saved_views.set({state::SavedViewRow{"demo-view-all", "holdings", false, "", "All Holdings"},
                                state::SavedViewRow{"v-old", "holdings", false, "", ""}});
    PaletteSession session = make_palette_session();
    RankCache cache;
    const auto symbols = reactive::create_signal(std::vector<SymbolRow>{});
    const auto status = reactive::create_signal(uint8_t{0});
    s.nav.palette_query.set("saved view");
    rank_entries(s, session, cache, symbols, status);
    std::vector<std::string> titles;
    for (const PaletteRow& row : session.results.get_untracked()->rows)
      if (const auto* i = std::get_if<row::Item>(&row))
        if (i->scored.entry.id.starts_with("action.recall_saved_view."))
          titles.push_back(i->scored.entry.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Saved View: All Holdings", "Saved View: v-old"}));
  });
  scope.dispose();
}

// Until the portfolio is read and while the index is seeded, their silence is no answer: the
// list says what it waits for, never "No matches", and says so under what it did find.
TEST(PaletteRank, WhileTheIndexSeedsTheListSaysSoInsteadOfNoMatches) {
  reactive::Scope scope = reactive::Scope::root().child();
  scope.run([&] {
    state::AppState s = state::AppState::create_empty();
    PaletteSession session = make_palette_session();
    RankCache cache;
    const auto symbols = reactive::create_signal(std::vector<SymbolRow>{});
    const auto status = reactive::create_signal(uint8_t{0});
    const auto messages = [&] {
      std::vector<std::string> out;
      for (const PaletteRow& row : session.results.get_untracked()->rows)
        if (const auto* m = std::get_if<row::Message>(&row)) out.push_back(m->text);
      return out;
    };
    const std::string no_matches = "No matches. Fewer words, or filter with > @ # /";
    const std::string indexing(kIndexingMessage);
    s.nav.palette_query.set("zqxv");
    // Before the first portfolio, then while the index seeds.
    s.portfolio.portfolio_not_ready.set(true);
    rank_entries(s, session, cache, symbols, status);
    EXPECT_EQ(messages(), std::vector<std::string>{std::string(kLoadingMessage)});
    s.portfolio.portfolio_not_ready.set(false);
    s.status.startup_state.set({state::StartupState::Phase::DataLoaded, {}});
    rank_entries(s, session, cache, symbols, status);
    EXPECT_EQ(messages(), std::vector<std::string>{indexing});

    symbols.set({SymbolRow{"ZQXV", "Zqxv Corp", std::nullopt, std::nullopt, "ZQXV"}});
    rank_entries(s, session, cache, symbols, status);
    EXPECT_EQ(messages(), std::vector<std::string>{indexing});
    bool listed = false;
    for (const PaletteRow& row : session.results.get_untracked()->rows)
      if (const auto* sym = std::get_if<row::Symbol>(&row)) listed = listed || sym->symbol.symbol == "ZQXV";
    EXPECT_TRUE(listed);

    symbols.set({});
    s.status.startup_state.set({state::StartupState::Phase::Complete, {}});
    rank_entries(s, session, cache, symbols, status);
    EXPECT_EQ(messages(), std::vector<std::string>{no_matches}) << "seeded: an empty list is the answer";
  });
}

TEST(PaletteRank, TheCapDropsTrailingHeadersAndCountsWhatItHides) {
  std::vector<PaletteRow> rows;
  // 59 items, a header at 60 (index 59), then 10 items and a more row of 4.
  for (int i = 0; i < 59; ++i) rows.push_back(row::Item{});
  rows.push_back(row::Header{Group::App, "App", 10});
  for (int i = 0; i < 10; ++i) rows.push_back(row::Item{});
  rows.push_back(row::More{4});
  ASSERT_EQ(rows.size(), 71u);
  cap_rows(rows);
  ASSERT_EQ(rows.size(), 60u);
  EXPECT_TRUE(std::holds_alternative<row::Item>(rows[58]));
  EXPECT_EQ(std::get<row::More>(rows.back()).count, 14u);
}

TEST(PaletteRank, TypingOnNarrowsAndOtherChangesRebuild) {
  RankWorld w;
  w.run("h");
  w.run("ho");
  EXPECT_EQ(w.cache.builds, 1u);
  // From two characters to three the rule changes: a fresh list, then narrowing again.
  w.run("hol");
  EXPECT_EQ(w.cache.builds, 2u);
  const PaletteResults narrowed = w.run("hold");
  EXPECT_EQ(w.cache.builds, 2u);
  RankCache fresh;
  std::swap(fresh, w.cache);
  EXPECT_EQ(pr_shape(w.run("hold")), pr_shape(narrowed));  // the same rows as a fresh build
  std::swap(fresh, w.cache);
  w.run("hol");  // a deleted character
  EXPECT_EQ(w.cache.builds, 3u);
  w.run("#hol");  // another scope
  EXPECT_EQ(w.cache.builds, 4u);
  w.favorites = {"view.holdings"};
  w.run("#hold");
  EXPECT_EQ(w.cache.builds, 5u);
  w.tags.push_back(pr_tag("t3", "hold"));
  w.run("#holdi");
  EXPECT_EQ(w.cache.builds, 6u);
  // A text that matches as text keeps what a longer one would find fuzzily.
  RankCache again;
  std::swap(again, w.cache);
  w.run("ho");
  const auto via_short = pr_shape(w.run("hol"));
  RankCache cold;
  std::swap(cold, w.cache);
  EXPECT_EQ(via_short, pr_shape(w.run("hol")));
}

TEST(PaletteRank, MergedSymbolsKeepLocalFormsAndEveryMatch) {
  std::vector<SymbolRow> local,
      remote{{"AAPL", "Apple remote", {}, {}, {}}, {"MSFT", "Microsoft", {}, {}, {}}};
  local.push_back({"aapl", "Apple local", {}, {}, std::string("AAPL")});
  auto merged = merge_symbol_rows("ap", local, remote);
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].name, "Apple local");
  // Past the eight the section lists: the header counts them all.
  for (int i = 0; i < 8; ++i) local.push_back({"L" + std::to_string(i), "", {}, {}, {}});
  merged = merge_symbol_rows("ap", local, remote);
  EXPECT_EQ(merged.size(), 10u);
  EXPECT_EQ(merged.back().symbol, "MSFT");
  EXPECT_TRUE(merge_symbol_rows("   ", local, remote).empty());
}

PaletteResults pr_results(std::vector<PaletteRow> rows) {
  PaletteResults r;
  r.rows = std::move(rows);
  for (PaletteRow& row : r.rows) {
    if (auto* i = std::get_if<row::Item>(&row)) i->ordinal = r.selectable++;
    if (auto* s = std::get_if<row::Symbol>(&row)) s->ordinal = r.selectable++;
  }
  return r;
}

row::Item pr_item(std::string id) {
  row::Item i;
  i.scored.entry.id = std::move(id);
  return i;
}

TEST(PaletteEffects, HighlightKeeperFollowsThePinnedRow) {
  std::vector<PaletteRow> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(pr_item("e" + std::to_string(i)));
  std::vector<PaletteRow> three(ten.begin(), ten.begin() + 3);
  EXPECT_EQ(kept_highlight(pr_results(three), std::string("e9"), 7), 2u);
  EXPECT_EQ(kept_highlight(pr_results({}), std::nullopt, 7), 0u);
  EXPECT_EQ(kept_highlight(pr_results(ten), std::string("e5"), 0), 5u);
  EXPECT_EQ(kept_highlight(pr_results(ten), std::string("E5"), 1), 1u);  // ids byte for byte
  std::vector<PaletteRow> with_symbol = three;
  with_symbol.push_back(row::Symbol{SymbolRow{"aapl", "", {}, {}, {}}, {}, 0});
  EXPECT_EQ(kept_highlight(pr_results(with_symbol), std::string("AAPL"), 0), 3u);
}

// The palette's effects over a fresh window state.
struct EffectsWorld {
  struct Focus final : FieldFocus {
    void focus() override { ++focused; }
    void release() override { ++released; }
    int focused = 0, released = 0;
  };
  EffectsWorld() {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      session = make_palette_session();
      symbols = reactive::create_signal(std::vector<SymbolRow>());
      status = reactive::create_signal(uint8_t{0});
      fx = install_palette_effects(rt(), {focus, symbols, status});
    });
  }
  ~EffectsWorld() { scope.dispose(); }
  PaletteRuntime rt() const { return PaletteRuntime{s, session, scheduler, std::nullopt, clock, nullptr}; }
  size_t ordinal_of_id(const std::string& id) const {
    for (const PaletteRow& r : session.results.get_untracked()->rows)
      if (const auto* i = std::get_if<row::Item>(&r); i && i->scored.entry.id == id) return i->ordinal;
    return 999;
  }

  reactive::Scope scope;
  state::AppState s;
  PaletteSession session;
  state::Signal<std::vector<SymbolRow>> symbols;
  state::Signal<uint8_t> status;
  PaletteEffects fx;
  std::shared_ptr<Focus> focus = std::make_shared<Focus>();
  std::shared_ptr<app::testing::FakeScheduler> scheduler = std::make_shared<app::testing::FakeScheduler>();
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
};

TEST(PaletteEffects, OpenRankKeepAndClose) {
  EffectsWorld w;
  w.s.prefs.palette_recents.set({"view.holdings"});
  w.s.nav.palette_open.set(true);
  EXPECT_EQ(w.focus->focused, 1);
  EXPECT_EQ(w.session.recents_snapshot.get_untracked(), std::vector<std::string>{"view.holdings"});
  // Running entries meanwhile changes the recents, not the open palette's order.
  const auto before = pr_shape(*w.session.results.get_untracked());
  w.s.prefs.palette_recents.set({"view.notes", "view.holdings"});
  EXPECT_EQ(pr_shape(*w.session.results.get_untracked()), before);

  // A new query resets the highlight; late symbol rows keep the pinned entry.
  w.s.nav.palette_query.set("o");
  w.session.highlight.set(3);
  const size_t ord = w.session.highlight.get_untracked();
  std::string pinned_id;
  for (const PaletteRow& r : w.session.results.get_untracked()->rows)
    if (const auto* i = std::get_if<row::Item>(&r); i && i->ordinal == ord) pinned_id = i->scored.entry.id;
  ASSERT_FALSE(pinned_id.empty());
  w.session.pinned.set(pinned_id);
  w.symbols.set({{"OXY", "Occidental", {}, {}, {}}, {"ON", "onsemi", {}, {}, {}}});
  EXPECT_EQ(w.session.highlight.get_untracked(), w.ordinal_of_id(pinned_id));
  // A row after the new symbol rows moves down, and the highlight with it.
  std::string later_id;
  size_t later = 0;
  for (const PaletteRow& r : w.session.results.get_untracked()->rows)
    if (const auto* i = std::get_if<row::Item>(&r); i && i->scored.section > Group::Securities) {
      later_id = i->scored.entry.id;
      later = i->ordinal;
      break;
    }
  ASSERT_FALSE(later_id.empty());
  w.session.highlight.set(later);
  w.session.pinned.set(later_id);
  w.symbols.set(
      {{"OXY", "Occidental", {}, {}, {}}, {"ON", "onsemi", {}, {}, {}}, {"OKE", "Oneok", {}, {}, {}}});
  EXPECT_EQ(w.session.highlight.get_untracked(), later + 1);
  w.s.nav.palette_query.set("ov");
  EXPECT_EQ(w.session.highlight.get_untracked(), 0u);
  EXPECT_FALSE(w.session.pinned.get_untracked());

  // The scroll request comes on the next turn.
  w.session.highlight.set(1);
  while (w.scheduler->fire()) {}
  EXPECT_EQ(w.session.scroll_request.get_untracked(), 1u);

  // Derived values change only when a step opens.
  int placeholder_runs = 0;
  w.scope.run([&] {
    reactive::create_effect([&] {
      (void)w.fx.placeholder.get();
      ++placeholder_runs;
    });
  });
  w.s.nav.palette_query.set("ove");
  EXPECT_EQ(placeholder_runs, 1);
  w.session.steps.set(
      {PaletteStep{StepKind{StepKind::PickColor{}}, "Set Tag Color", {}, "", "Pick a color\u2026"}});
  EXPECT_EQ(w.fx.placeholder.get_untracked(), "Pick a color\u2026");
  EXPECT_TRUE(w.fx.step_active.get_untracked());
  EXPECT_EQ(w.fx.breadcrumb.get_untracked().crumbs, std::vector<std::string>{"Set Tag Color"});
  EXPECT_EQ(placeholder_runs, 2);
  // While a step is open its own rows are published unchanged.
  EXPECT_EQ(w.session.results.get_untracked()->selectable, 0u);  // "ove" matches no colour

  // Closing empties the steps and the saved highlights and releases the field.
  w.session.saved->push_back(4);
  const int released = w.focus->released;
  w.s.nav.palette_open.set(false);
  EXPECT_TRUE(w.session.steps.get_untracked().empty());
  EXPECT_TRUE(w.session.saved->empty());
  EXPECT_EQ(w.focus->released, released + 1);
  EXPECT_EQ(w.fx.placeholder.get_untracked(), kDefaultPlaceholder);
  w.s.nav.palette_open.set(true);
  EXPECT_EQ(w.session.recents_snapshot.get_untracked(),
            (std::vector<std::string>{"view.notes", "view.holdings"}));
}

// Closed, the palette ranks nothing however the lists it ranks move; opening ranks them as
// they are then.
TEST(PaletteEffects, AClosedPaletteRanksNothingUntilItOpens) {
  EffectsWorld w;
  auto tag = [](std::string id, std::string name) {
    core::Tag t;
    t.id = core::TagId(std::move(id));
    t.name = std::move(name);
    return t;
  };
  int published = 0;
  w.scope.run([&] {
    reactive::create_effect([&] {
      (void)w.session.results.get();
      ++published;
    });
  });
  w.s.subject.tags.set({tag("tag-7", "Growth")});
  w.s.nav.palette_open.set(true);
  w.s.nav.palette_query.set("gro");
  EXPECT_NE(w.ordinal_of_id("action.open_tag.tag-7"), 999u);

  w.s.nav.palette_open.set(false);
  const int closed = published;
  w.s.subject.tags.set({tag("tag-7", "Growth"), tag("tag-8", "Groove")});
  w.s.subject.notes.set({core::UserEvent{}});
  w.s.portfolio.securities.set({core::Security{}});
  EXPECT_EQ(published, closed) << "nothing is ranked while the palette is closed";

  w.s.nav.palette_open.set(true);
  w.s.nav.palette_query.set("gro");
  EXPECT_GT(published, closed);
  EXPECT_NE(w.ordinal_of_id("action.open_tag.tag-8"), 999u) << "opening ranks the lists as they are now";
}

// A remote search that answers from a table and counts its requests.
class FakeRemote final : public data::yahoo::SymbolSearchSource {
 public:
  vek::Result<std::vector<data::yahoo::SymbolHit>, data::DataError> search(std::string_view query,
                                                                           size_t limit) override {
    std::lock_guard lock(mu);
    asked.emplace_back(query);
    limits.push_back(limit);
    if (during) during(query);
    if (fail) return vek::Err(data::DataError::other("yahoo symbol search: offline"));
    return std::vector<data::yahoo::SymbolHit>{{"AAPL", "Apple Inc.", "NMS", "EQUITY"},
                                               {"APLE", "Apple Hospitality", "NYQ", "EQUITY"}};
  }
  std::mutex mu;
  std::vector<std::string> asked;
  std::vector<size_t> limits;
  bool fail = false;
  std::function<void(std::string_view)> during;
};

struct SymbolWorld {
  SymbolWorld() {
    auto created = data::Runtime::create({1, clock, nullptr});
    runtime_owner = std::move(created.value());
    services.runtime = std::make_shared<data::RuntimeHandle>(runtime_owner->handle());
    services.remote = remote;
    services.cache = std::make_shared<state::SharedPrefixCache>(state::PrefixCache(50, 300, clock));
    services.local = [this](std::string_view q, size_t limit) {
      local_limit = limit;
      local_asked.emplace_back(q);
      std::vector<core::SearchHit> hits;
      for (int i = 0; i < local_hits; ++i) {
        core::SearchHit h;
        h.target = core::SecurityId("L" + std::to_string(i));
        h.ticker = i == 0 ? "aapl" : "L" + std::to_string(i);
        h.name = std::string(q);
        hits.push_back(h);
      }
      hits.insert(hits.end(), other_hits.begin(), other_hits.end());
      return hits;
    };
    services.main_thread_waker = [this](std::function<void()> on_main) {
      deliver = std::move(on_main);
      return waker;
    };
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      query = reactive::create_signal(std::string());
      model = make_symbol_search(s.status, query, services, s.portfolio.securities);
    });
  }
  ~SymbolWorld() {
    scope.dispose();
    runtime_owner->shutdown();
  }
  // Moves the clock past the pause; what the jobs wake is delivered on this thread.
  void pause() {
    clock->advance(kRemoteSearchPause);
    if (waker->wakes.exchange(0) > 0 && deliver) deliver();
  }
  std::vector<std::string> merged() const {
    std::vector<std::string> out;
    for (const SymbolRow& r : model.merged.get_untracked()) out.push_back(r.symbol);
    return out;
  }

  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::unique_ptr<data::Runtime> runtime_owner;
  std::shared_ptr<FakeRemote> remote = std::make_shared<FakeRemote>();
  std::shared_ptr<app::testing::CountingWaker> waker = std::make_shared<app::testing::CountingWaker>();
  std::function<void()> deliver;
  SymbolSearchServices services;
  int local_hits = 1;
  std::vector<core::SearchHit> other_hits;  // after the securities
  size_t local_limit = 0;
  std::vector<std::string> local_asked;
  reactive::Scope scope;
  state::AppState s;
  state::Signal<std::string> query;
  SymbolSearchModel model;
};

TEST(PaletteSymbols, OneRequestPerPauseAndCachedAnswersAtOnce) {
  SymbolWorld w;
  w.query.set("a");
  w.clock->advance(100ms);
  w.query.set("ap");
  w.clock->advance(100ms);
  w.query.set("app");
  EXPECT_EQ(w.merged(), std::vector<std::string>{"aapl"});  // local at once
  EXPECT_EQ(w.local_limit, kLocalSymbolHits);
  w.pause();
  EXPECT_EQ(w.remote->asked, std::vector<std::string>{"app"});
  EXPECT_EQ(w.remote->limits, std::vector<size_t>{kRemoteSymbolHits});
  EXPECT_EQ(w.merged(), (std::vector<std::string>{"aapl", "APLE"}));  // AAPL once, in the local form

  // Back to a cached text: the remote rows at once, no request.
  w.query.set("");
  EXPECT_TRUE(w.merged().empty());
  w.query.set(" app ");
  EXPECT_EQ(w.merged(), (std::vector<std::string>{"aapl", "APLE"}));
  w.pause();
  EXPECT_EQ(w.remote->asked.size(), 1u);
}

// The index still holds the name a security had before another program renamed it: the row
// names it as the window's record does now; a record without a name leaves the index's.
TEST(PaletteSymbols, ARowOfAKnownSecurityTakesItsRecordsNameAsItIsNow) {
  SymbolWorld w;
  w.local_hits = 2;
  core::Security renamed;
  renamed.id = core::SecurityId("L0");
  renamed.ticker = "aapl";
  renamed.name = "Renamed Elsewhere";
  core::Security nameless;
  nameless.id = core::SecurityId("L1");
  nameless.ticker = "L1";
  w.s.portfolio.securities.set({renamed, nameless});
  w.query.set("app");
  std::vector<std::string> names;
  for (const SymbolRow& r : w.model.local.get_untracked()) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Renamed Elsewhere", "app"}));
  // A later rename reaches the rows shown.
  renamed.name = "Renamed Again";
  w.s.portfolio.securities.set({renamed, nameless});
  EXPECT_EQ(w.model.local.get_untracked().front().name, "Renamed Again");
  w.pause();  // the remote search each run started ends
}

// The index also finds accounts, the portfolio and tags by their labels; only its
// securities are symbols: an account without a nickname, labelled by its id, is no
// security page to open.
TEST(PaletteSymbols, OnlyTheIndexsSecuritiesAreSymbols) {
  SymbolWorld w;
  const auto hit = [](core::SearchTarget target, const char* label, core::HitKind kind) {
    core::SearchHit h;
    h.target = std::move(target);
    h.ticker = label;
    h.name = label;
    h.kind = kind;
    return h;
  };
  w.other_hits = {hit(core::AccountId("acct1"), "acct1", core::HitKind::Account),
                  hit(core::PortfolioTarget{}, "Portfolio", core::HitKind::Portfolio),
                  hit(core::TagId("t1"), "Theme 1", core::HitKind::Tagged),
                  hit(core::SecurityId("XAAT"), "XAAT", core::HitKind::Held)};
  w.query.set("a");
  EXPECT_EQ(w.merged(), (std::vector<std::string>{"aapl", "XAAT"}));
  ASSERT_EQ(w.model.local.get_untracked().size(), 2u);
  EXPECT_EQ(w.model.local.get_untracked()[1].security_id, "XAAT");
  w.pause();  // the remote job runs, so none is left queued at the end
}

// The index is empty while it is seeded at a first start, and a moment behind a write: the
// securities the window holds are found without it, each once.
core::Security stored_security(const char* id, const char* ticker, const char* name) {
  core::Security sec;
  sec.id = core::SecurityId(id);
  sec.ticker = ticker;
  sec.name = name;
  return sec;
}

// The search looks for what the scope names: a securities scope without its sign, and
// nothing for a command, a tag or a note, whose text is the person's own and must not reach
// the market-data service.
TEST(PaletteSymbols, OnlyATextThatMayNameASymbolIsLookedUp) {
  const struct {
    const char* query;
    std::vector<std::string> asked;  // of the index and of the remote service alike
  } cases[] = {
      {"app", {"app"}},          {" @app ", {"app"}}, {"@", {}},
      {">export workspace", {}}, {"#theme", {}},      {"/my plan for the house", {}},
  };
  for (const auto& c : cases) {
    SymbolWorld w;
    w.s.portfolio.securities.set({stored_security("AAPL", "AAPL", "Apple Inc.")});
    w.query.set(c.query);
    w.pause();
    EXPECT_EQ(w.local_asked, c.asked) << c.query;
    EXPECT_EQ(w.remote->asked, c.asked) << c.query;
    EXPECT_EQ(w.merged().empty(), c.asked.empty()) << c.query;
  }
}

TEST(PaletteSymbols, TheWindowsSecuritiesAreFoundWithoutTheIndex) {
  SymbolWorld w;
  w.local_hits = 0;
  const auto security = [](const char* ticker, const char* name) {
    return stored_security(ticker, ticker, name);
  };
  w.query.set("aapl");
  EXPECT_TRUE(w.merged().empty()) << "nothing known yet";
  w.s.portfolio.securities.set({security("AAPL", "Apple Inc."), security("MSFT", "Microsoft Corp"),
                                security("XAPP", "Applied Tech"), security("AA", "Alcoa"),
                                security("BRK.B", "Berkshire Hathaway")});
  EXPECT_EQ(w.merged(), std::vector<std::string>{"AAPL"}) << "found once the window holds it";
  ASSERT_EQ(w.model.local.get_untracked().size(), 1u);
  EXPECT_EQ(w.model.local.get_untracked()[0].security_id, "AAPL");

  const struct {
    const char* query;
    std::vector<std::string> found;
  } cases[] = {
      {"AA", {"AA", "AAPL"}},     // the ticker itself first
      {" @msft ", {"MSFT"}},      // a scope sign and spaces say nothing about the name
      {"app", {"AAPL", "XAPP"}},  // a word of each name
      {"corp", {"MSFT"}},         //
      {"brk.", {"BRK.B"}},        //
      {"pple", {}},               // inside a word: no
      {"hathaway", {"BRK.B"}},    // a later word
  };
  for (const auto& c : cases) {
    w.query.set(c.query);
    EXPECT_EQ(w.merged(), c.found) << c.query;
  }

  // What the index finds comes first and is not listed twice.
  w.local_hits = 1;  // "aapl", as the index spells it
  w.query.set("aa");
  EXPECT_EQ(w.merged(), (std::vector<std::string>{"aapl", "AA"}));
  w.pause();
}

// The benchmark's bars are stored under a security row of their own, "__benchmark_SPY__":
// neither the index nor the window's securities offer it as a symbol to open.
TEST(PaletteSymbols, TheBenchmarksStoredSeriesIsNoSymbol) {
  SymbolWorld w;
  w.local_hits = 0;
  core::SearchHit indexed;
  indexed.target = core::SecurityId("__benchmark_SPY__");
  indexed.ticker = "SPY";
  indexed.name = "SPY";
  indexed.kind = core::HitKind::Held;
  w.other_hits = {indexed};
  w.s.portfolio.securities.set(
      {stored_security("__benchmark_SPY__", "SPY", "SPY"), stored_security("SPYG", "SPYG", "SPDR Growth")});
  w.query.set("spy");
  EXPECT_EQ(w.merged(), std::vector<std::string>{"SPYG"});
  w.pause();  // the remote job runs, so none is left queued at the end
}

TEST(PaletteSymbols, StaleFailedOfflineAndFullLocal) {
  {
    // A slow answer for an older text: cached, not shown.
    SymbolWorld w;
    w.remote->during = [&](std::string_view) { w.model.shared->generation.fetch_add(1); };
    w.query.set("ap");
    w.pause();
    EXPECT_TRUE(w.services.cache->get("ap").has_value());
    EXPECT_EQ(w.merged(), std::vector<std::string>{"aapl"});
  }
  {
    // A failure: one warning with the query and error, local rows only.
    SymbolWorld w;
    w.remote->fail = true;
    log::Capture logs;
    w.query.set("msft");
    w.pause();
    int warnings = 0;
    for (const log::Record& r : logs.records())
      if (r.message == "palette yahoo symbol search failed; showing local results only") {
        ++warnings;
        EXPECT_EQ(r.target, "vek::views::palette::symbols");
        EXPECT_EQ(r.fields.at(0), (std::pair<std::string, std::string>{"query", "msft"}));
        EXPECT_EQ(r.fields.at(1).first, "error");
      }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(w.merged(), std::vector<std::string>{"aapl"});
  }
  {
    // Offline: nothing is sent, and the status says so.
    SymbolWorld w;
    w.s.status.network_state.set(kSymbolSearchOffline);
    w.query.set("nvda");
    w.pause();
    EXPECT_TRUE(w.remote->asked.empty());
    EXPECT_EQ(w.model.status.get_untracked(), kSymbolSearchOffline);
  }
  {
    // Nine local hits: all nine, before the remote one; the section lists eight and counts
    // every one.
    SymbolWorld w;
    w.local_hits = 9;
    w.query.set("apple");
    w.pause();
    EXPECT_EQ(w.remote->asked.size(), 1u);
    const auto rows = w.model.merged.get_untracked();
    ASSERT_EQ(rows.size(), 10u);
    for (size_t i = 0; i < 9; ++i) EXPECT_TRUE(rows[i].security_id.has_value()) << i;
  }
}

// The securities' count says "12+" only where a search stopped at its limit: the index gave
// its twelve hits (accounts and tags among them too), or the rows reached twelve; fewer are
// counted as they are.
TEST(PaletteSymbols, ACountIsAFloorOnlyWhereASearchStoppedAtItsLimit) {
  const struct {
    const char* what;
    int securities;
    size_t others;  // index hits that are no security
    bool cut;
  } cases[] = {
      {"eleven securities", 11, 0, false},
      {"twelve securities", 12, 0, true},
      {"nine securities among twelve hits", 9, 3, true},
      {"nine securities and two others", 9, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SymbolWorld w;
    w.remote->fail = true;
    w.local_hits = c.securities;
    for (size_t i = 0; i < c.others; ++i) {
      core::SearchHit other;
      other.target = core::TagId("t" + std::to_string(i));
      other.ticker = "T" + std::to_string(i);
      w.other_hits.push_back(other);
    }
    w.query.set("apple");
    w.pause();
    EXPECT_EQ(w.model.cut.get_untracked(), c.cut);

    RankWorld r;
    r.symbols = w.model.merged.get_untracked();
    CatalogInput catalog;
    RankInput in{"apple", r.context, catalog, {}, r.favorites, r.recents, r.symbols, false};
    in.symbols_cut = w.model.cut.get_untracked();
    const PaletteResults results = rank(in, r.cache);
    std::string header, more;
    for (const PaletteRow& row : results.rows) {
      if (const auto* h = std::get_if<row::Header>(&row); h && h->group == PaletteGroup::Securities)
        header = count_text(row_live(row));
      if (std::holds_alternative<row::More>(row))
        more = more_text(row_live(row).count, row_live(row).at_least);
    }
    EXPECT_EQ(header, std::to_string(c.securities) + (c.cut ? "+" : ""));
    // The eight listed, the rest said as honestly.
    EXPECT_EQ(more, "+" + std::to_string(c.securities - 8) + (c.cut ? "+" : "") + " more, keep typing");
  }
}

TEST(PaletteSymbols, OnlyTheNewestOfEightJobsPublishes) {
  auto shared = std::make_shared<window::RemoteSearchSlot>();
  shared->generation = 8;
  auto remote = std::make_shared<FakeRemote>();
  auto waker = std::make_shared<app::testing::CountingWaker>();
  SymbolSearchServices services;
  services.remote = remote;
  services.cache = std::make_shared<state::SharedPrefixCache>(state::PrefixCache(50, 300));
  std::vector<int> order{1, 2, 3, 4, 5, 6, 7, 8};
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  std::vector<std::thread> threads;
  for (int g : order)
    threads.emplace_back([=] {
      window::run_remote_search(
          palette_search_job("q" + std::to_string(g), static_cast<uint64_t>(g), services, shared, waker));
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(remote->asked, std::vector<std::string>{"q8"});
  EXPECT_EQ(waker->wakes.load(), 1);
  const auto taken = window::drain_remote_search(*shared);
  ASSERT_TRUE(taken && taken->hits);
  const std::vector<SymbolRow> rows = rows_from_cache(*taken->hits);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].symbol, "AAPL");
  EXPECT_EQ(rows[0].detail, std::optional<std::string>("NMS"));
  EXPECT_FALSE(window::drain_remote_search(*shared)) << "taken once";
}

// A job that passed its last look at the generation just before the window took a newer
// query leaves an answer the newer query never asked for: the drain drops it.
TEST(PaletteSymbols, AnAnswerLeftJustBeforeANewerQueryIsNotDelivered) {
  auto shared = std::make_shared<window::RemoteSearchSlot>();
  shared->generation = 3;
  SymbolSearchServices services;
  services.remote = std::make_shared<FakeRemote>();
  window::run_remote_search(palette_search_job("q3", 3, services, shared, nullptr));
  shared->generation.fetch_add(1);
  EXPECT_FALSE(window::drain_remote_search(*shared));
  EXPECT_FALSE(window::drain_remote_search(*shared)) << "and it is gone, not kept for later";
}

}  // namespace
}  // namespace vek::app::palette
