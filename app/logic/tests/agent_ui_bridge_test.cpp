// The agent's UI bridge on a real database over the fake window: the four ways a window
// request can end, what a surface change validates, stores, audits and posts, and the
// surfaces the app state lists. Also the card catalog's layout resolution it relies on.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app/logic/services/agent_bridge/ui_bridge.h"
#include "app/logic/tests/fake_window.h"
#include "app/logic/tests/temp_dir.h"
#include "app/logic/window/catalog/catalog.h"
#include "app/logic/window/state/default_prefs.h"
#include "data/db/db.h"
#include "data/repo/repository.h"
#include "data/repo/settings.h"
#include "data/runtime.h"

namespace vek::app::agent_bridge {
namespace {

using namespace std::chrono_literals;
using agent::AgentResult;
using agent::CancelToken;
using agent::ErrorCode;
using agent::SetUiItem;
using data::config::MetricPref;
using data::config::WidgetPref;
using data::config::WidgetSize;
using std::chrono::seconds;
using testing::FakeWindow;
using testing::TempDir;
using testing::WindowMode;

// Fixture that puts a real bridge between a SQLite database in a temporary folder and a fake
// window reached through a mailbox. The bridge answers through callbacks, which the helpers turn
// into plain blocking calls. Time is a manual clock, so a window request times out only when a
// test moves it. What the bridge audits is collected in a list, so a test can compare the reply,
// the stored setting, the audit entry and what reached the window for the same change.
class UiBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto pool = data::db::open(dir / "vek.db", data::sql::OpenMode::ReadWriteCreate);
    ASSERT_TRUE(pool.ok()) << pool.error().fmt();
    repo = std::make_shared<data::SqliteRepository>(*pool);
    data::RuntimeOptions ro;
    ro.workers = 2;
    // With the manual clock the five-second limit on a window request costs no real time and can't
    // expire by accident on a slow machine.
    ro.clock = clock;
    runtime = std::move(data::Runtime::create(ro)).value();
    window = std::make_shared<FakeWindow>(std::make_shared<window::Locked<window::UiMailbox>>());
    UiBridgeHost host;
    host.runtime = runtime->handle();
    host.repo = repo;
    host.mailbox = FakeWindow::wire(window);
    // The bridge may call this from a runtime worker while the test thread reads the list, so both
    // sides take the lock.
    host.audit = [this](const std::string& action, const std::string& detail) {
      std::lock_guard lock(mu);
      audits.push_back(action + " " + detail);
    };
    bridge = make_ui_bridge(std::move(host));
  }
  // Members are destroyed in reverse order, so the audit list and its mutex go before the runtime.
  // Shutting the runtime down here ends its work while everything the callbacks use still exists.
  void TearDown() override { runtime->shutdown(); }

  // Starts a callback-style call and blocks until its reply arrives. The promise is shared so that
  // the reply lambda can be copied and can outlive the call to start. The 30 seconds are real
  // time, independent of the manual clock. A second reply to the same call would throw from
  // set_value.
  template <class T, class F>
  AgentResult<T> await(F start) {
    auto done = std::make_shared<std::promise<AgentResult<T>>>();
    auto got = done->get_future();
    start([done](AgentResult<T> r) { done->set_value(std::move(r)); });
    EXPECT_EQ(got.wait_for(seconds(30)), std::future_status::ready);
    return got.get();
  }
  AgentResult<agent::dto::AppStateDto> state() {
    return await<agent::dto::AppStateDto>([&](auto reply) { bridge->get_app_state(CancelToken(), reply); });
  }
  AgentResult<agent::dto::AppStateDto> show(agent::WindowRequest r) {
    return await<agent::dto::AppStateDto>([&](auto reply) { bridge->show_in_app(r, CancelToken(), reply); });
  }
  // No list and an empty list are different requests: nullopt goes with a reset, while an empty
  // list is a change that names nothing and is refused.
  AgentResult<agent::dto::UiSurfaceDtoInner> set(const std::string& surface,
                                                 std::optional<std::vector<SetUiItem>> items,
                                                 bool reset = false) {
    return await<agent::dto::UiSurfaceDtoInner>(
        [&](auto reply) { bridge->set_ui_preferences(surface, items, reset, CancelToken(), reply); });
  }
  // Gives nullopt for a key that was never stored, which is how the tests tell that nothing was
  // written.
  std::optional<std::string> setting(std::string_view key) {
    return data::repo::get_setting(*repo, key).value();
  }
  void store(std::string_view key, std::string_view value) {
    ASSERT_TRUE(data::repo::set_setting(*repo, key, value).ok());
  }
  // Returns a copy taken under the lock, so a later audit entry can't change what the caller is
  // comparing.
  std::vector<std::string> audited() {
    std::lock_guard lock(mu);
    return audits;
  }

  // Declared first and so destroyed last, after the repository and the runtime that work on the
  // database inside it.
  TempDir dir;
  std::shared_ptr<data::ManualClock> clock = std::make_shared<data::ManualClock>();
  std::shared_ptr<data::SqliteRepository> repo;
  std::unique_ptr<data::Runtime> runtime;
  std::shared_ptr<FakeWindow> window;
  std::shared_ptr<agent::UiBridge> bridge;
  std::mutex mu;
  std::vector<std::string> audits;
};

// Keeps the surface's order and includes hidden items, so a comparison covers both order and
// completeness.
std::vector<std::string> ids(const agent::dto::UiSurfaceDtoInner& s) {
  std::vector<std::string> out;
  for (const auto& i : s.items) out.push_back(i.id);
  return out;
}

TEST_F(UiBridgeTest, AWindowRequestEndsAsTheWindowAnswersRefusesStaysSilentOrDropsIt) {
  struct Case {
    WindowMode mode;
    std::optional<ErrorCode> code;  // none: answered
    std::string message;
    bool retryable = false;
  };
  const Case cases[] = {
      {WindowMode::Answer, std::nullopt, ""},
      {WindowMode::Dialog, ErrorCode::Conflict, "a dialog is open in Vek; ask the user to close it first"},
      {WindowMode::Silent, ErrorCode::Timeout, "the Vek window did not apply the request within 5s", true},
      {WindowMode::Drop, ErrorCode::AppUnreachable,
       "the Vek window stopped responding before the request was applied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // The cases share one window. Going back to the overview first means that a tag selection left
    // by an earlier round can't pass for the result of this one.
    window->set_mode(WindowMode::Answer);
    ASSERT_TRUE(show(agent::ShowView{"overview"}).ok());
    window->set_mode(c.mode);
    // Every wait arms a timer on the manual clock; moving past the new one ends the wait.
    const size_t armed = clock->sleepers();
    // show blocks until the reply is there, so it runs on another thread while this one moves the
    // clock.
    auto pending = std::async(std::launch::async, [&] { return show(agent::ShowTag{"Growth"}); });
    if (c.mode == WindowMode::Silent) {
      // The count was taken before the request, so one more sleeper means that its timer is armed.
      // Moving the clock earlier would not count towards that timer, and the request would go on
      // waiting on a clock that nobody moves.
      ASSERT_TRUE(clock->wait_for_sleepers(armed + 1));
      clock->advance(seconds(5));
    }
    auto got = pending.get();
    // A case without a code is the answered one: it checks the new state and skips the error
    // checks below.
    if (!c.code) {
      ASSERT_TRUE(got.ok()) << got.error().message;
      EXPECT_EQ(got->view, "tag");
      EXPECT_EQ(got->selected_tag, std::optional<std::string>("Growth"));
      EXPECT_EQ(got->selected_security, std::nullopt);
      continue;
    }
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().code, *c.code);
    EXPECT_EQ(got.error().message, c.message);
    EXPECT_EQ(got.error().retryable, c.retryable);
  }
}

TEST_F(UiBridgeTest, AMoveThatTimedOutIsStillAppliedAndTheNextStateShowsIt) {
  window->set_mode(WindowMode::Silent);
  const size_t armed = clock->sleepers();
  auto pending = std::async(std::launch::async, [&] {
    return show(agent::ShowSecurity{"AAPL", "peers", "All"});
  });
  ASSERT_TRUE(clock->wait_for_sleepers(armed + 1));
  clock->advance(seconds(5));
  ASSERT_EQ(pending.get().error().code, ErrorCode::Timeout);

  window->set_mode(WindowMode::Answer);
  // No second move is sent. The state can show AAPL only because the window worked off the request
  // that had timed out, so a timeout says nothing about whether a move takes effect.
  auto now = state();
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(now->view, "security");
  EXPECT_EQ(now->selected_security, std::optional<std::string>("AAPL"));
}

TEST_F(UiBridgeTest, WithADialogOpenTheStateIsStillReadAndAMoveChangesNothing) {
  window->set_mode(WindowMode::Dialog);
  ASSERT_EQ(show(agent::ShowView{"holdings"}).error().code, ErrorCode::Conflict);
  // The mode is still Dialog here: reading the state needs no free window, only a move does. The
  // view is still the overview, so the refused move left no trace.
  auto now = state();
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(now->view, "overview");

  window->set_mode(WindowMode::Answer);
  // With the dialog gone the name itself is judged, and the error changes from Conflict to
  // NotFound.
  auto unknown = show(agent::ShowView{"nowhere"});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().code, ErrorCode::NotFound);
  EXPECT_EQ(unknown.error().message, "no view named 'nowhere'");
}

TEST_F(UiBridgeTest, TheAppStateListsTheTenViewsAndEverySurfaceEndingWithTheWidgets) {
  auto now = state();
  ASSERT_TRUE(now.ok());
  EXPECT_EQ(now->available_views,
            (std::vector<std::string>{"overview", "holdings", "allocation", "performance", "chart",
                                      "transactions", "accounts", "notes", "tags", "settings"}));
  std::vector<std::string> surfaces;
  for (const auto& s : now->surfaces) surfaces.push_back(s.id);
  EXPECT_EQ(surfaces,
            (std::vector<std::string>{"overview.metrics", "performance.metrics", "security.modules",
                                      "security.header", "tag_detail.modules", "overview.widgets"}));
  // Taking the front and the back relies on the surface order that was just compared in full.
  const auto& metrics = now->surfaces.front();
  EXPECT_EQ(metrics.label, "Overview metrics");
  ASSERT_EQ(metrics.items.size(), 26u);
  EXPECT_EQ(metrics.items[0].label, "Cash Holdings");
  EXPECT_TRUE(metrics.items[0].visible);
  EXPECT_FALSE(metrics.items[4].visible);  // hidden items stay listed
  // The default layout's kinds, shown, then the two kinds it lacks, hidden.
  const auto& widgets = now->surfaces.back();
  EXPECT_EQ(widgets.label, "Overview widgets");
  EXPECT_EQ(ids(widgets), (std::vector<std::string>{"performance", "allocation", "market", "holdings", "tags",
                                                    "income", "activity", "metric", "risk"}));
  // The nine kinds split into seven shown and two hidden, so the border lies between index 6,
  // activity, and index 7, metric.
  EXPECT_TRUE(widgets.items[6].visible);
  EXPECT_FALSE(widgets.items[7].visible);
  EXPECT_EQ(widgets.items[8].label, "Risk & ratios");
}

TEST_F(UiBridgeTest, ARefusedChangeWritesNothingAuditsNothingAndPostsNothing) {
  struct Case {
    std::string surface;
    std::optional<std::vector<SetUiItem>> items;
    ErrorCode code;
    std::string message;
  };
  // One bad entry sinks the whole list: chart is valid in the first case, yet nothing is stored. A
  // repeated id is refused even when its two entries disagree on visibility. Surface names must
  // match exactly, so "overview.metric" without its final s is not found. In the last case both
  // kinds are valid, but hiding them would leave the layout empty.
  const Case cases[] = {
      {"security.modules", std::vector<SetUiItem>{{"chart", true}, {"sharpe", true}},
       ErrorCode::InvalidParams, "unknown item id 'sharpe' for surface 'security.modules'"},
      {"security.modules", std::vector<SetUiItem>{{"chart", true}, {"chart", false}},
       ErrorCode::InvalidParams, "duplicate item id 'chart' for surface 'security.modules'"},
      {"security.modules", std::vector<SetUiItem>{}, ErrorCode::InvalidParams,
       "items must list at least one id; use reset to restore defaults"},
      {"overview.metric", std::vector<SetUiItem>{{"cash", true}}, ErrorCode::NotFound,
       "no ui surface 'overview.metric'"},
      {"overview.widgets", std::nullopt, ErrorCode::InvalidParams,
       "items must list at least one widget kind; use reset to restore the preset"},
      {"overview.widgets", std::vector<SetUiItem>{{"gauge", true}}, ErrorCode::InvalidParams,
       "unknown widget kind 'gauge' for surface 'overview.widgets'"},
      {"overview.widgets", std::vector<SetUiItem>{{"risk", true}, {"risk", true}}, ErrorCode::InvalidParams,
       "duplicate widget kind 'risk' for surface 'overview.widgets'"},
      {"overview.widgets", std::vector<SetUiItem>{{"risk", false}, {"tags", false}}, ErrorCode::InvalidParams,
       "at least one widget must remain visible; use reset to restore the preset"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    auto got = set(c.surface, c.items);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().code, c.code);
    EXPECT_EQ(got.error().message, c.message);
    EXPECT_FALSE(got.error().retryable);
  }
  // The database starts without these keys, so even a harmless write of the defaults would show up
  // here. The setting name can differ from the surface name: overview.metrics is kept under
  // overview.metric_prefs and overview.widgets under overview.layout.
  for (auto key : {"security.modules", "overview.layout", "overview.metric_prefs"})
    EXPECT_EQ(setting(key), std::nullopt);
  EXPECT_TRUE(audited().empty());
  // Lets the window work off whatever is still queued. Without this the empty results below could
  // just mean that a post had not been picked up yet.
  window->drain();
  EXPECT_TRUE(window->applied_prefs().empty());
  EXPECT_FALSE(window->layout().has_value());
}

TEST_F(UiBridgeTest, ListedItemsComeFirstWithTheirFoldingKeptAndTheChangeIsStoredAuditedAndPosted) {
  // The stored order is the reverse of the one requested below, sharpe is hidden and both items
  // are folded, so the order, the visibility and the kept folding can be told apart in the result.
  store(
      "overview.metric_prefs",
      R"([{"id":"sharpe","visible":false,"collapsed":true},{"id":"cash","visible":true,"collapsed":true}])");
  auto got = set("overview.metrics", std::vector<SetUiItem>{{"cash", true}, {"sharpe", true}});
  ASSERT_TRUE(got.ok()) << got.error().message;
  // Two items were sent, but the reply covers the whole surface: the listed ones lead and the
  // other 24 follow.
  ASSERT_EQ(got->items.size(), 26u);
  EXPECT_EQ(got->items[0].id, "cash");
  EXPECT_EQ(got->items[1].id, "sharpe");
  EXPECT_EQ(got->items[1].label, "Sharpe Ratio");
  EXPECT_TRUE(got->items[1].visible);

  auto stored = MetricPref::parse_list(*setting("overview.metric_prefs")).value();
  ASSERT_EQ(stored.size(), 26u);
  // The last value is the folding. A change carries only an id and a visibility, so the true here
  // can come only from the list stored before.
  EXPECT_EQ(stored[0], (MetricPref{"cash", true, true}));
  EXPECT_EQ(stored[1], (MetricPref{"sharpe", true, true}));
  EXPECT_EQ(stored[2].id, "unrealized");  // the rest in registered order
  EXPECT_EQ(audited(), std::vector<std::string>{"ui.preferences_set overview.metrics"});
  const auto posted = window->applied_prefs();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].surface, "overview.metrics");
  // The window receives the complete list exactly as stored, not just the two items that changed.
  EXPECT_EQ(posted[0].items, stored);
}

TEST_F(UiBridgeTest, AResetStoresTheDefaultsAndAStoredListThatIsNotJsonReadsAsEmpty) {
  store("security.modules", "not json");
  auto listed = await<std::vector<agent::dto::UiSurfaceDtoInner>>(
      [&](auto reply) { bridge->list_surfaces(CancelToken(), reply); });
  ASSERT_TRUE(listed.ok());
  // Index 2 is security.modules. All 13 modules are listed although the stored text can't be
  // parsed, so a damaged setting doesn't make the surface fail.
  EXPECT_EQ((*listed)[2].items.size(), 13u);

  ASSERT_TRUE(set("security.modules", std::nullopt, true).ok());
  // A reset writes the default list out in full; it doesn't remove the key.
  EXPECT_EQ(MetricPref::parse_list(*setting("security.modules")).value(), window::default_security_modules());
}

TEST_F(UiBridgeTest, NewWidgetsTakeTheNextFreeNumberAndKeptOnesStayAsTheyWere) {
  // Turns id and kind pairs into the JSON text of a stored layout, all in size S, so each case can
  // state its starting point briefly.
  auto layout = [](std::vector<std::pair<std::string, std::string>> widgets) {
    std::vector<WidgetPref> out;
    for (auto& [id, kind] : widgets) out.push_back(window::widget_pref(id, kind, WidgetSize::S));
    return WidgetPref::write_list(out);
  };
  struct Case {
    std::vector<std::pair<std::string, std::string>> before;
    std::vector<SetUiItem> items;
    std::vector<std::string> ids;
  };
  // New numbers start at 100, or one above the highest already in the old layout. In the first
  // case w120 gives w121, although the market card itself is dropped because the request doesn't
  // list it. In the second, 3 and 7 lie below the start, so risk becomes w100 and the order
  // follows the request. In the third, two new cards take w100 and w101, while tags, unlisted, and
  // market, set to false, both go.
  const Case cases[] = {
      {{{"w3", "tags"}, {"w120", "market"}}, {{"tags", true}, {"risk", true}}, {"w3", "w121"}},
      {{{"w3", "tags"}, {"w7", "market"}}, {{"risk", true}, {"tags", true}}, {"w100", "w3"}},
      {{{"w3", "tags"}, {"w7", "market"}},
       {{"risk", true}, {"income", true}, {"market", false}},
       {"w100", "w101"}},
  };
  for (const auto& c : cases) {
    // Each case overwrites the layout left by the one before, so the numbering starts from the ids
    // given in that case alone.
    store("overview.layout", layout(c.before));
    auto got = set("overview.widgets", c.items);
    ASSERT_TRUE(got.ok()) << got.error().message;
    auto stored = WidgetPref::parse_list(*setting("overview.layout")).value();
    std::vector<std::string> stored_ids;
    for (const auto& w : stored) stored_ids.push_back(w.id);
    EXPECT_EQ(stored_ids, c.ids);
    // No starting layout contains risk, so this card is always a new one and its size and options
    // must have been filled in by the change.
    for (const auto& w : stored)
      if (w.kind == "risk") {
        EXPECT_EQ(w.size, WidgetSize::S);
        EXPECT_EQ(w.options.size(), 2u);  // period and stats
        EXPECT_EQ(w.options.at("period").text, "1Y");
      }
  }
  // The kept tags widget carries its own size and options.
  store("overview.layout",
        R"([{"id":"w9","kind":"tags","size":"T","visible":true,"options":{"sort":"name"}}])");
  ASSERT_TRUE(set("overview.widgets", std::vector<SetUiItem>{{"tags", true}}).ok());
  auto kept = WidgetPref::parse_list(*setting("overview.layout")).value();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].size, WidgetSize::T);
  EXPECT_EQ(kept[0].options.at("sort").text, "name");
  // store writes only to the database, so the layout seen by the window must have been posted by
  // the change.
  EXPECT_EQ(window->layout()->size(), 1u);
}

TEST_F(UiBridgeTest, AWidgetResetFollowsTheStoredPresetAndFallsBackToDefault) {
  // The order matters, since all rounds share one database and a stored preset is never removed:
  // the round without one has to come first. Preset names are case-sensitive, so "research" is
  // unknown and gives the default layout.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "Default"}, {"Research", "Research"}, {"research", "Default"}};
  for (const auto& [preset, expected] : cases) {
    if (preset) store("overview.preset", *preset);
    ASSERT_TRUE(set("overview.widgets", std::nullopt, true).ok());
    // The expected preset is resolved first because the stored layout holds cards completed with
    // their options, which the bare preset need not have.
    EXPECT_EQ(*setting("overview.layout"),
              WidgetPref::write_list(catalog::resolve_layout(window::default_overview_layout(expected))))
        << expected;
  }
  EXPECT_EQ(setting("overview.preset"), std::optional<std::string>("research"));  // never written
}

TEST(CardCatalog, ResolvingALayoutDropsUnknownAndRepeatedCardsFixesSizesFillsOptionsAndRenumbers) {
  auto w = [](std::string id, std::string kind, WidgetSize size = WidgetSize::S) {
    return window::widget_pref(id, kind, size);
  };
  // Nothing left: the "Default" preset, its cards completed with their options.
  const auto fallback = catalog::resolve_layout(window::default_overview_layout("Default"));
  // Comparing the written JSON covers every field that gets stored, with no need to compare the
  // cards one by one.
  EXPECT_EQ(WidgetPref::write_list(catalog::resolve_layout({})), WidgetPref::write_list(fallback));
  EXPECT_EQ(WidgetPref::write_list(catalog::resolve_layout({w("a", "gauge")})),
            WidgetPref::write_list(fallback));
  // Completing the preset adds options but neither adds nor drops a card.
  ASSERT_EQ(fallback.size(), window::default_overview_layout("Default").size());
  EXPECT_EQ(fallback.front().options.size(), 4u);

  auto hidden = w("w7", "metric");
  hidden.visible = false;
  auto tags = w("t", "tags");
  tags.options["sort"].kind = core::json::Value::Kind::Int;  // a wrong type is kept as saved
  // Six cards go in and five come out. The second performance card is dropped as a repeat, while
  // metric may appear more than once. Both metric cards ask for w7, which the first card holds, so
  // they become w100 and w101, and the hidden one stays hidden. The ids x and t are free and are
  // kept even though they carry no number.
  auto got = catalog::resolve_layout({w("w7", "performance", WidgetSize::L), w("", "performance"), hidden,
                                      w("w7", "metric", WidgetSize::L), w("x", "risk", WidgetSize::T), tags});
  std::vector<std::string> got_ids;
  for (const auto& e : got) got_ids.push_back(e.id);
  EXPECT_EQ(got_ids, (std::vector<std::string>{"w7", "w100", "w101", "x", "t"}));
  EXPECT_FALSE(got[1].visible);
  EXPECT_EQ(got[2].size, WidgetSize::S);  // metric L
  EXPECT_EQ(got[3].size, WidgetSize::S);  // risk T
  EXPECT_EQ(got[4].options.at("sort").kind, core::json::Value::Kind::Int);
  // Filling in options works one by one: the missing one gets its default next to the mistyped one
  // that was kept.
  EXPECT_EQ(got[4].options.at("show").text, "change");

  // The first character may be any letter and the rest must be a number. Here 250 gives 251 and x
  // counts for nothing.
  EXPECT_EQ(catalog::next_widget_number({"a250", "x"}), 251u);
  // None of these raises the start of 100: 5 is too low, the negative one doesn't count, and the
  // other two are not a number after their first character.
  EXPECT_EQ(catalog::next_widget_number({"w+5", "w-500", "5w", "w500x"}), 100u);
  // A plus sign before the digits is accepted, so this id counts as 150.
  EXPECT_EQ(catalog::next_widget_number({"w+150"}), 151u);
  // The lookup takes the id exactly as given, with neither case nor trailing spaces adjusted.
  EXPECT_EQ(catalog::card_by_id("Metric"), nullptr);
  EXPECT_EQ(catalog::card_by_id("metric "), nullptr);
  // The widgets surface has no fixed item list to fall back on; its defaults come from the preset
  // layouts.
  EXPECT_EQ(catalog::default_items("overview.widgets"), std::nullopt);
  EXPECT_EQ(catalog::default_card_options("income").at("horizon").kind, core::json::Value::Kind::String);
}

}  // namespace
}  // namespace vek::app::agent_bridge
