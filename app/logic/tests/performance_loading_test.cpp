// The Performance page's data loading: the scope of a selection, the key that decides
// whether anything is computed (over a counting fake), the chart's empty text, event pins
// and account markers, and the chart spec published only on a change.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/performance/loading.h"
#include "app/logic/pages/performance/page_state.h"
#include "app/logic/pages/performance/selection.h"
#include "app/logic/window/state/app_state.h"
#include "core/config/config.h"

namespace vek::app::performance {
namespace {
namespace performance_loading_test {

using core::TimeRange;
using Kind = AccountScope::Kind;
using namespace std::chrono;

// Seconds in a day, the step between the points of the daily series used here.
constexpr int64_t kDay = 86400;

// Midnight UTC of the day n days after 1 January 2024, in Unix seconds. The count of sys_days is
// in days, so n is added before the multiplication; day(10) is the start of 11 January.
int64_t day(int64_t n) { return (sys_days(year{2024} / January / 1).time_since_epoch().count() + n) * kDay; }
// The calendar date of the same n, so date_of(10) and day(10) name one day. The marker test relies
// on this when it compares a first-activity date with a time in seconds.
core::Date date_of(int64_t n) { return core::Date{sys_days(year{2024} / January / 1) + days(n)}; }

using Accounts = std::vector<std::pair<std::string, std::string>>;
// Pairs of an id and a shown name. Scopes work with the ids, titles show the names.
const Accounts kAccounts{{"a", "Alpha"}, {"b", "Beta"}, {"c", "Gamma"}};

// Three days of the whole portfolio, 100 to 120, with no series for a single account. Two
// snapshots with one stamp hold equal series, so a test can set a new snapshot that must still
// count as the old version.
state::PortfolioSnapshot snapshot_with(uint64_t stamp) {
  state::PortfolioSnapshot s;
  s.series_accounts = kAccounts;
  s.series["total"] = {{day(0), 100}, {day(1), 110}, {day(2), 120}};
  s.series_fingerprint = stamp;
  return s;
}

// The scope depends on how many known ids are left, whether those are all the accounts, and the
// compare flag.
TEST(PerformanceLoading, ScopeOfASelection) {
  struct Case {
    std::vector<std::string> selected;
    bool compare;
    Kind kind;
    std::vector<std::string> ids;
  };
  // The flag matters only from two ids on: one known id gives One either way, and an empty
  // selection gives All. The ids keep the order they were picked in, so {"c", "a"} is not sorted.
  // All carries no ids, even when every account was picked by name.
  const std::vector<Case> cases{
      {{}, false, Kind::All, {}},
      {{}, true, Kind::All, {}},
      {{"b"}, false, Kind::One, {"b"}},
      {{"b"}, true, Kind::One, {"b"}},
      {{"x", "b"}, true, Kind::One, {"b"}},  // unknown ids are dropped
      {{"c", "a"}, false, Kind::Aggregate, {"c", "a"}},
      {{"c", "a"}, true, Kind::Separate, {"c", "a"}},
      {{"a", "b", "c"}, false, Kind::All, {}},  // every account is the whole
      {{"a", "b", "c"}, true, Kind::Separate, {"a", "b", "c"}},
      {{"a", "a"}, false, Kind::Aggregate, {"a", "a"}},  // repeats kept
      {{"A"}, false, Kind::All, {}},                     // exact ids only
  };
  for (const Case& c : cases) {
    const AccountScope scope = resolve_account_scope(c.selected, kAccounts, c.compare);
    // The streamed count and flag point to the failing row, since the loop gives each row the same
    // line number.
    EXPECT_EQ(scope.kind, c.kind) << c.selected.size() << " compare " << c.compare;
    EXPECT_EQ(scope.ids, c.ids);
  }
}

// Widths fall into whole steps of 32, and the result is never below 1: 800 / 32 is 25, 63.9 / 32
// is cut to 1, and 10 would give 0 but is raised to 1.
TEST(PerformanceLoading, WidthBuckets) {
  EXPECT_EQ(width_bucket(10), 1u);
  EXPECT_EQ(width_bucket(32), 1u);
  EXPECT_EQ(width_bucket(63.9), 1u);
  EXPECT_EQ(width_bucket(64), 2u);
  EXPECT_EQ(width_bucket(800), 25u);
  // Converting a NaN to an unsigned integer is undefined in C++, so a width that is not a number
  // needs an answer of its own: the smallest bucket.
  EXPECT_EQ(width_bucket(std::nan("")), 1u);
}

// Sets just the fields the pin tests look at; the others keep their defaults. The id doubles as
// the event's name in the expected lists.
events_store::EventMarker event(events_store::EventMarkerKind kind, int64_t ts,
                                std::optional<std::string> account, std::string id) {
  events_store::EventMarker e;
  e.kind = kind;
  e.ts = ts;
  e.account = std::move(account);
  e.id = std::move(id);
  return e;
}

// The events the chart pins, in list order.
std::vector<events_store::EventMarker> pinned_in(const std::vector<events_store::EventMarker>& events,
                                                 const AccountScope& scope, std::optional<double> start,
                                                 std::optional<double> end) {
  std::vector<events_store::EventMarker> out;
  // Each event is judged by itself, so the result keeps the order of the input and not the order
  // of time.
  for (const auto& e : events)
    if (pinned_event(e, scope, start, end)) out.push_back(e);
  return out;
}

// Reduces the markers to their ids in order, so an expectation is a plain list of strings. The ids
// in one list must differ for this to tell events apart.
std::vector<std::string> ids_of(const std::vector<events_store::EventMarker>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.id);
  return out;
}

// An event is pinned when three things hold: its kind is a trade or a dividend, its account fits
// the scope, and its time is inside the bounds that are given.
TEST(PerformanceLoading, EventPinsKeepTradesOfTheScopeInTheWindow) {
  using K = events_store::EventMarkerKind;
  // "late" is the last second of day 9 and "next-day" the first second of day 10, so the two sit
  // on either side of the end bound used below.
  const std::vector<events_store::EventMarker> events{
      event(K::Buy, day(0), "a", "buy-a"),
      event(K::Dividend, day(5), "b", "div-b"),
      event(K::Note, day(5), "a", "note-a"),
      event(K::Cash, day(6), std::nullopt, "cash"),
      event(K::Sell, day(9) + 86399, "a", "late"),
      event(K::Sell, day(10), "a", "next-day"),
      event(K::Buy, day(3), std::nullopt, "no-account"),
      event(K::Buy, day(900), "a", "future"),
  };
  // A default scope is the whole portfolio with no ids.
  const AccountScope all{};
  const AccountScope one{Kind::One, {"a"}};
  // A custom range keeps what falls up to 23:59:59 of its last day.
  const double end = static_cast<double>(day(9) + 86399);
  // "buy-a" is a day too early, "next-day" one second too late, and the note and the cash event
  // are dropped for their kind. "no-account" of day 3 comes after "late" of day 9 because the list
  // order stands.
  EXPECT_EQ(ids_of(pinned_in(events, all, static_cast<double>(day(1)), end)),
            (std::vector<std::string>{"div-b", "late", "no-account"}));
  // A preset keeps every event from its start on, future ones too; an event without an
  // account passes only the whole portfolio.
  EXPECT_EQ(ids_of(pinned_in(events, one, static_cast<double>(day(1)), std::nullopt)),
            (std::vector<std::string>{"late", "next-day", "future"}));
  // With neither bound, only the kind can exclude an event here: eight less the note and the cash
  // event leaves six.
  EXPECT_EQ(ids_of(pinned_in(events, all, std::nullopt, std::nullopt)).size(), 6u);
}

TEST(PerformanceLoading, AccountMarkers) {
  // Beta has no entry, so it can never get a marker. Day 10 is 11 January and day 40 is 10
  // February.
  const FirstActivityDates first{{"a", date_of(10)}, {"c", date_of(40)}};
  const core::theme::Theme look = core::theme::built_in_default();
  // Joins title and detail and adds a suffix when a colour is set. An expected text without the
  // suffix therefore also checks that the marker has no colour.
  auto titles = [](const std::vector<AccountMarker>& markers) {
    std::vector<std::string> out;
    for (const auto& m : markers) out.push_back(m.title + " " + m.detail + (m.color ? " coloured" : ""));
    return out;
  };
  // No window start: every account with a first activity; a start after one drops it.
  EXPECT_EQ(titles(account_markers({}, kAccounts, first, std::nullopt, look)),
            (std::vector<std::string>{"Opened: Alpha Jan 11, 2024", "Opened: Gamma Feb 10, 2024"}));
  // Alpha opened on day 10, before the start at day 11, and is dropped; Gamma's day 40 stays.
  EXPECT_EQ(titles(account_markers({}, kAccounts, first, static_cast<double>(day(11)), look)),
            (std::vector<std::string>{"Opened: Gamma Feb 10, 2024"}));
  // A start on the day itself keeps it.
  EXPECT_EQ(account_markers({}, kAccounts, first, static_cast<double>(day(10)), look).size(), 2u);
  // Separate colours by the place among the scope's accounts; Aggregate does not colour.
  const auto separate = account_markers({Kind::Separate, {"c", "a"}}, kAccounts, first, std::nullopt, look);
  // The size must hold before the two elements are indexed, so a mismatch ends the test here.
  ASSERT_EQ(separate.size(), 2u);
  // The series colours are asked for from 1, not from 0.
  EXPECT_EQ(separate[0].color, theme::series_color(look, 1));
  EXPECT_EQ(separate[1].color, theme::series_color(look, 2));
  // Alpha comes first although the scope names "c" first: the order of the ids does not order
  // these markers.
  EXPECT_EQ(titles(account_markers({Kind::Aggregate, {"c", "a"}}, kAccounts, first, std::nullopt, look)),
            (std::vector<std::string>{"Opened: Alpha Jan 11, 2024", "Opened: Gamma Feb 10, 2024"}));
  // One account: "Account opened", none for an account without a first activity.
  EXPECT_EQ(titles(account_markers({Kind::One, {"a"}}, kAccounts, first, std::nullopt, look)),
            (std::vector<std::string>{"Account opened Jan 11, 2024"}));
  // Beta is a known account, but without a first-activity date there is nothing to mark, and the
  // result is empty.
  EXPECT_TRUE(account_markers({Kind::One, {"b"}}, kAccounts, first, std::nullopt, look).empty());
  // A marker stands at midnight of the opening day, on the same scale of seconds as the series.
  EXPECT_EQ(account_markers({Kind::One, {"a"}}, kAccounts, first, std::nullopt, look)[0].time, day(10));
}

// Makes a request over one total series, with a fixed clock so that ranges counted back from now
// give the same window on each run. The scope stays at its default, the whole portfolio.
LoadRequest request_of(state::DatedSeries total, TimeRange range) {
  // Filled through a pointer to a mutable object first, then handed to the request.
  auto inputs = std::make_shared<performance::DerivationInputs>();
  inputs->series.series["total"] = std::move(total);
  inputs->series.series_accounts = kAccounts;
  // One account with a first activity means at most one account marker in the chart.
  inputs->first = {{"a", date_of(0)}};
  LoadRequest r;
  r.inputs = std::move(inputs);
  r.options.range = range;
  // Day 20 is 21 January 2024, so the point of day 19 lies inside a one-month range.
  r.now = core::Instant(seconds(day(20)));
  r.theme = core::theme::built_in_default();
  return r;
}

TEST(PerformanceLoading, EmptyTextFollowsTheFetchStatus) {
  // A single point is inside the window but does not make a line, so the chart is empty and has to
  // say why.
  LoadRequest r = request_of({{day(19), 100}}, TimeRange{TimeRange::Kind::Month1});
  EXPECT_EQ(compute_load(r).spec.empty_text, "Not enough data for 1M. Try a longer range.");
  // The status takes over from the advice to try a longer range, which would mislead while data is
  // still on its way.
  r.fetch_status = {FetchStatus::Kind::Computing, {}};
  EXPECT_EQ(compute_load(r).spec.empty_text, "Computing...");
  // The status holds the notice without dots; the chart's text adds them.
  r.fetch_status = fetch_status_of(std::string("Fetching AAPL history"));
  EXPECT_EQ(compute_load(r).spec.empty_text, "Fetching AAPL history...");
  EXPECT_TRUE(compute_load(r).spec.ref_lines.empty()) << "no markers without data";

  // With data: no empty text, the account marker, pins only with events shown.
  LoadRequest with_data = request_of({{day(0), 100}, {day(10), 120}}, TimeRange{TimeRange::Kind::All});
  // The event lies between the two points and belongs to the scope. It is present from the start
  // while events are not shown, so the first result proves that having events is not enough for a
  // pin.
  with_data.events = std::make_shared<const std::vector<events_store::EventMarker>>(
      std::vector<events_store::EventMarker>{event(events_store::EventMarkerKind::Buy, day(3), "a", "buy")});
  const LoadResult quiet = compute_load(with_data);
  EXPECT_FALSE(quiet.spec.empty_text);
  // Just account "a" has a first activity in these inputs, hence one line.
  ASSERT_EQ(quiet.spec.ref_lines.size(), 1u);
  EXPECT_EQ(quiet.spec.ref_lines[0].title, "Opened: Alpha");
  EXPECT_TRUE(quiet.spec.pins.empty());
  with_data.events_shown = true;
  const LoadResult pinned = compute_load(with_data);
  ASSERT_EQ(pinned.spec.pins.size(), 1u);
  EXPECT_EQ(pinned.spec.pins[0].source_id, "buy");
  // Nothing but the pins differs between the two results. If the hash ignored them, code that
  // compares hashes would take the two charts for one.
  EXPECT_NE(pinned.spec.content_hash, quiet.spec.content_hash);
  // The request names no base currency, so the default of the inputs, dollars, applies.
  EXPECT_EQ(quiet.spec.value_kind, charts::ChartValueKind::money(core::Currency::USD));
  with_data.options.percent = true;
  EXPECT_EQ(compute_load(with_data).spec.value_kind, charts::ChartValueKind::signed_percent());
}

// An account without history (a new one, a balance alone) picked alone or with others like
// it: the empty chart says so by its name; with any account that has history it says nothing.
TEST(PerformanceLoading, AScopeWithoutHistorySaysWhy) {
  state::PortfolioSnapshot s;
  // Only "a" is listed here, while the loop below adds "a", "n" and "m" to the accounts. Being in
  // one list and not in the other is what marks "n" and "m" as having no history.
  s.series_accounts = {{"a", "Alpha"}};
  for (const auto& [id, name] :
       std::vector<std::pair<std::string, std::string>>{{"a", "Alpha"}, {"n", "Rainy Day"}, {"m", "Spare"}}) {
    state::AccountSummary row;
    row.account_id = id;
    row.display_name = name;
    s.accounts.push_back(row);
  }
  using Kind = AccountScope::Kind;
  // One account is called by its name; several are spoken of together, without names.
  EXPECT_EQ(no_history_text({Kind::One, {"n"}}, s),
            "No history in Rainy Day yet: performance shows once it has transactions or dated positions.");
  EXPECT_EQ(no_history_text({Kind::Aggregate, {"n", "m"}}, s),
            "No history in these accounts yet: performance shows once they have transactions or dated "
            "positions.");
  // One account with history is enough to silence the text, even beside one without.
  EXPECT_EQ(no_history_text({Kind::Aggregate, {"n", "a"}}, s), std::nullopt);
  EXPECT_EQ(no_history_text({Kind::One, {"a"}}, s), std::nullopt);
  // The whole portfolio is never explained this way, whatever accounts it holds.
  EXPECT_EQ(no_history_text({}, s), std::nullopt);
  // The scope keeps an account without history: it is one of the accounts offered.
  EXPECT_EQ(resolve_account_scope(std::vector<std::string>{"n"}, scope_accounts(s), false).kind, Kind::One);

  // Its figures are none, never the whole portfolio's that the series hold.
  LoadRequest r = request_of({{day(0), 100}, {day(10), 120}}, TimeRange{TimeRange::Kind::All});
  // The same inputs draw a line for the whole portfolio, so the empty chart below comes from the
  // scope and not from missing data.
  ASSERT_TRUE(compute_load(r).spec.empty_text == std::nullopt) << "the whole portfolio has a line";
  r.options.scope = {Kind::One, {"n"}};
  // The reason is worked out from the snapshot and put into the request, since the computation
  // gets just the request and not the snapshot.
  r.no_history = no_history_text(r.options.scope, s);
  const LoadResult none = compute_load(r);
  EXPECT_EQ(none.spec.empty_text, r.no_history);
  // Without a series of its own the account must not borrow the portfolio's gain of 20, nor its
  // 100 and 120 as start and end values.
  EXPECT_EQ(none.headline.text, std::string(core::num_fmt::kNoFigure));
  EXPECT_FALSE(none.metrics.end_value);
  EXPECT_FALSE(none.metrics.start_value);
}

// The figures are in the base their series were built in, which leads nothing while a switch
// of the configured base rebuilds them: the line, the headline and the metrics name it.
TEST(PerformanceLoading, TheFiguresNameTheBaseTheirSeriesAreIn) {
  struct Case {
    core::Currency base;
    const char* headline;
  };
  // The gain is 20 in each case, from 100 to 120. The yen has no smaller unit, so its text carries
  // no decimals.
  for (const Case& c : {Case{core::Currency::USD, "+$20.00"}, Case{core::Currency::EUR, "+\u20ac20.00"},
                        Case{core::Currency::JPY, "+\u00a520"}}) {
    LoadRequest r = request_of({{day(0), 100}, {day(10), 120}}, TimeRange{TimeRange::Kind::All});
    // The base is changed on a copy, which then replaces the request's inputs; the object the
    // request shared before stays as it was.
    auto inputs = std::make_shared<performance::DerivationInputs>(*r.inputs);
    inputs->series.base_currency = c.base;
    r.inputs = std::move(inputs);
    const LoadResult out = compute_load(r);
    // Line, headline and metrics are checked one by one, because a single part left in another
    // currency would show a wrong sum with a plausible sign.
    EXPECT_EQ(out.spec.value_kind, charts::ChartValueKind::money(c.base)) << c.headline;
    EXPECT_EQ(out.metrics.currency, c.base) << c.headline;
    EXPECT_EQ(out.headline.text, c.headline);
  }
}

// A page over an empty window state, its loading over a counting fake that runs at once.
class PerformanceLoadingPage : public ::testing::Test {
 protected:
  // The scope has to exist first: state, page and signals are created while it runs, and so belong
  // to what TearDown disposes of.
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      s = state::AppState::create_empty();
      s.portfolio.portfolio_snapshot.set(snapshot_with(1));
      page = make_page_state(s);
    });
  }
  // The installed effects hold a pointer to this fixture, so they are ended while its members
  // still exist.
  void TearDown() override { scope.dispose(); }

  // Starts the loading and two watchers that count writes. A test may set the view before or after
  // this call, which decides whether the first computation happens in here. With real set, the
  // source's own computation stays in place and runs remains 0.
  void install(bool real = false) {
    LoadSource source;
    // The work returns a second function that applies its result, or an empty one when there is
    // nothing to apply. Running both at once means a load is finished when the signal's set
    // returns, so the counts can be read on the next line.
    source.run = [](state::OffThreadWork work) {
      if (std::function<void()> apply = work()) apply();
    };
    if (!real) {
      // Counts the call and keeps the request for inspection. The returned hash is fixed.
      source.compute = [this](const LoadRequest& r) {
        ++runs;
        last = r;
        LoadResult out;
        out.spec.content_hash = 7;
        return out;
      };
    }
    scope.run([&] {
      load_data_effect(page, s, source);
      // Created after the loading effect, so with a visible page the first run of the watcher
      // already sees the first result and the count starts at 1.
      reactive::create_effect([this] {
        page.chart_spec.track();
        ++spec_writes;
      });
      reactive::create_effect([this] {
        page.headline.track();
        ++headline_writes;
      });
    });
  }

  reactive::Scope scope;
  state::AppState s;
  PerformancePageState page;
  int runs = 0;
  int spec_writes = 0;
  int headline_writes = 0;
  // Empty until the fake has run once; a test checks runs or sets up a visible page before it
  // reads this.
  std::optional<LoadRequest> last;
};

// Changes made while the page is hidden cost nothing, and showing the page computes once from the
// latest choices instead of once for each change.
TEST_F(PerformanceLoadingPage, HiddenPageComputesNothingAndShowingComputesOnce) {
  s.nav.current_view.set(state::View::Holdings);
  install();
  page.time_range.set(TimeRange{TimeRange::Kind::Year1});
  page.selected_accounts.set({"a"});
  EXPECT_EQ(runs, 0);
  s.nav.current_view.set(state::View::Performance);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(last->options.range, TimeRange{TimeRange::Kind::Year1});
  EXPECT_EQ(last->options.scope.kind, Kind::One);
  // Leaving and coming back with nothing changed computes nothing.
  s.nav.current_view.set(state::View::Holdings);
  s.nav.current_view.set(state::View::Performance);
  // The key of the last computation outlives the time the page was hidden, so coming back finds it
  // unchanged.
  EXPECT_EQ(runs, 1);
}

TEST_F(PerformanceLoadingPage, InputsAreBuiltOncePerVersionForEveryPageThatReadsThem) {
  install();
  // The counter is not part of this fixture and may already have counted other tests' builds, so
  // just the difference from here on is compared.
  const size_t before = derivation_inputs_builds();
  s.nav.current_view.set(state::View::Performance);
  EXPECT_EQ(derivation_inputs_builds(), before + 1);
  ASSERT_TRUE(page.load_inputs.get_untracked()->built);
  // A second reader, as the Overview is, takes the build of the version it asks for.
  reactive::Signal<LoadInputs> other;
  scope.run([&] {
    // Starts from empty inputs that are not built, so an equal handle afterwards can only come
    // from the effect.
    other = reactive::create_signal(LoadInputs(std::make_shared<const DerivationInputs>()));
    derivation_inputs_effect(s, reactive::create_signal(true), other, at_once());
  });
  // Compares the handles: both readers hold the same object, not two equal ones.
  EXPECT_EQ(other.get_untracked(), page.load_inputs.get_untracked());
  EXPECT_EQ(derivation_inputs_builds(), before + 1);

  // A transfer of 40 with a date and an account, which the inputs turn into one flow row.
  state::TransactionRow row;
  row.account_id = "a";
  row.kind = core::TransactionKind::Transfer;
  row.trade_date = date_of(1);
  row.amount_in_base = core::Decimal(-40);
  s.portfolio.transaction_rows.set({row});
  EXPECT_EQ(derivation_inputs_builds(), before + 2) << "new rows: one build for both readers";
  EXPECT_EQ(other.get_untracked(), page.load_inputs.get_untracked());
  ASSERT_EQ(page.load_inputs.get_untracked()->flow_rows.size(), 1u);
  // A new snapshot object under the old stamp counts as the same version.
  s.portfolio.portfolio_snapshot.set(snapshot_with(1));
  EXPECT_EQ(derivation_inputs_builds(), before + 2) << "the same series stamp";
  state::PortfolioSnapshot outside = snapshot_with(1);
  core::ledger_cash::OutsideMoney from_outside;
  from_outside.accounts.insert("a");
  outside.outside_money = std::make_shared<const core::ledger_cash::OutsideMoney>(from_outside);
  s.portfolio.portfolio_snapshot.set(outside);
  EXPECT_EQ(derivation_inputs_builds(), before + 3) << "the outside money changed under the same stamp";
  EXPECT_EQ(page.load_inputs.get_untracked()->series.outside_money, outside.outside_money)
      << "the inputs hold the snapshot's own outside money, not a copy of it";
  // The next rebuild makes equal outside money under a handle of its own: the same version.
  state::PortfolioSnapshot rebuilt = outside;
  // New handle, same contents, and a changed quote time: the version compares the outside money by
  // value and ignores the quotes.
  rebuilt.outside_money = std::make_shared<const core::ledger_cash::OutsideMoney>(from_outside);
  rebuilt.quotes_as_of = core::Instant{};
  s.portfolio.portfolio_snapshot.set(rebuilt);
  EXPECT_EQ(derivation_inputs_builds(), before + 3) << "equal outside money builds nothing";
  // The new stamp and the now missing outside money change together, yet this is still one build.
  s.portfolio.portfolio_snapshot.set(snapshot_with(2));
  EXPECT_EQ(derivation_inputs_builds(), before + 4);
  EXPECT_EQ(other.get_untracked(), page.load_inputs.get_untracked());
}

TEST_F(PerformanceLoadingPage, FiguresWaitForTheInputsBuiltOnAWorker) {
  std::vector<state::OffThreadWork> held;
  // Keeps the work instead of running it, which leaves the build pending for as long as the test
  // likes. It is set before install, so the first build already goes through it.
  s.shared->callbacks.reads.run_off_thread =
      std::make_shared<const std::function<void(state::OffThreadWork)>>(
          [&held](state::OffThreadWork work) { held.push_back(std::move(work)); });
  install();
  s.nav.current_view.set(state::View::Performance);
  ASSERT_EQ(held.size(), 1u) << "the inputs' build went to a worker";
  EXPECT_EQ(runs, 0) << "nothing is computed from the empty stand-in";
  EXPECT_FALSE(page.load_inputs.get_untracked()->built);
  // A newer version asked meanwhile: the older answer is dropped.
  s.portfolio.portfolio_snapshot.set(snapshot_with(5));
  ASSERT_EQ(held.size(), 2u);
  // Both builds finish before either is applied. The older is then applied first, at a time when a
  // newer one has been asked for.
  std::function<void()> stale = held[0]();
  std::function<void()> fresh = held[1]();
  stale();
  EXPECT_EQ(runs, 0);
  fresh();
  // The figures were held back through both builds and are computed once, from the version with
  // stamp 5.
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(last->inputs->built);
  EXPECT_EQ(last->inputs->series.series_fingerprint, 5u);
  // The callback refers to the local vector, so it is cleared before that vector goes away.
  s.shared->callbacks.reads.run_off_thread = nullptr;
}

// Each step changes one input and checks whether the count moves. The counts build on one another,
// so a step moved or added shifts the numbers after it.
TEST_F(PerformanceLoadingPage, OnlyTheKeyDecides) {
  s.nav.current_view.set(state::View::Performance);
  install();
  ASSERT_EQ(runs, 1);
  page.selected_accounts.set({"a", "b"});
  EXPECT_EQ(runs, 2);
  page.selected_accounts.set({"b", "a"});
  EXPECT_EQ(runs, 2) << "the same accounts in another order";
  // Width 10 moves the chart to bucket 1 and computes; 32 is bucket 1 as well and does not.
  page.chart_width.set(10);
  page.chart_width.set(32);
  EXPECT_EQ(runs, 3) << "10 and 32 share a bucket";
  s.history.notice.set(std::string("Fetching AAPL history"));
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(last->fetch_status.text, "Fetching AAPL history");
  // The kind of status is in the key and its wording is not, so progress texts that change often
  // do not compute the figures again.
  s.history.notice.set(std::string("Fetching history (3 securities)"));
  EXPECT_EQ(runs, 4) << "a new status text of the same kind";
  s.portfolio.portfolio_snapshot.set(snapshot_with(1));
  EXPECT_EQ(runs, 4) << "the same snapshot stamp";
  s.portfolio.portfolio_snapshot.set(snapshot_with(2));
  EXPECT_EQ(runs, 5);
  // With two accounts picked, comparing turns the aggregate into separate lines, and so into
  // another key.
  page.compare.set(true);
  EXPECT_EQ(runs, 6);
  EXPECT_EQ(last->options.scope.kind, Kind::Separate);
  page.benchmark_shown.set(true);
  EXPECT_EQ(runs, 7);
  // With comparison and benchmark both on, the figures are in percent.
  EXPECT_TRUE(last->options.percent);
  EXPECT_TRUE(last->options.show_benchmark);
}

// The history of every held security arrives one by one after a range reaches back (MAX):
// the figures read only the portfolio's own series, so none of those arrivals computes them
// again, while a new portfolio series does.
TEST_F(PerformanceLoadingPage, ASecuritysHistoryArrivingComputesNothing) {
  const state::SeriesKey total{state::SeriesKind::Total, {}};
  const state::SeriesKey security{state::SeriesKind::Security, "sec-1"};
  const state::SeriesKey benchmark{state::SeriesKind::Benchmark, "__benchmark_SPY__"};
  // Two points, v and v + 1, so the last value shows which version of a series was read.
  auto series = [](double v) {
    state::CachedSeries c;
    c.points = state::PackedPoints(state::DatedSeries{{day(0), v}, {day(1), v + 1}});
    return std::make_shared<const state::CachedSeries>(std::move(c));
  };
  // Copies the map and changes the copy, as the cache is shared and read-only: a request that kept
  // the older cache still sees it unchanged.
  auto with = [&](const state::SeriesCache& base, const state::SeriesKey& key, double v) {
    auto next = base ? std::make_shared<state::SeriesMap>(*base) : std::make_shared<state::SeriesMap>();
    (*next)[key] = series(v);
    return state::SeriesCache(std::move(next));
  };
  s.history.series.set(with({}, total, 10));
  s.nav.current_view.set(state::View::Performance);
  install();
  ASSERT_EQ(runs, 1);
  const int headlines = headline_writes;
  // Each arrival carries another value, so the cache really differs each time and the count stays
  // for the right reason.
  for (double v : {1.0, 2.0, 3.0}) s.history.series.set(with(s.history.series.get_untracked(), security, v));
  EXPECT_EQ(runs, 1) << "a security's series is none of the figures' inputs";
  EXPECT_EQ(headline_writes, headlines);
  ASSERT_TRUE(last);
  EXPECT_TRUE(state::find_series(last->history.cache, total));
  s.history.series.set(with(s.history.series.get_untracked(), benchmark, 5));
  EXPECT_EQ(runs, 2) << "a benchmark's series is one";
  EXPECT_TRUE(state::find_series(last->history.cache, security)) << "the computation reads the newest cache";
  s.history.series.set(with(s.history.series.get_untracked(), total, 11));
  EXPECT_EQ(runs, 3);
  // The series was built from 11, so its last point is 12.
  EXPECT_EQ(state::find_series(last->history.cache, total)->points.back().value, 12.0);
}

TEST_F(PerformanceLoadingPage, RiskSettingsComeHeldFromTheConfiguration) {
  s.nav.current_view.set(state::View::Performance);
  install();
  struct Case {
    const char* table;
    double confidence;
    double sortino;
  };
  // The confidence is held between 0.5 and 0.999: 0.3 is raised and 1.0 lowered. Without a Sortino
  // target of its own, the first row takes the risk-free rate of 0.04.
  const std::vector<Case> cases{
      {"[performance]\nvar_confidence = 0.3\nrisk_free_rate = 0.04\n", 0.5, 0.04},
      {"[performance]\nvar_confidence = 1.0\nsortino_target = 0.02\n", 0.999, 0.02},
  };
  for (const Case& c : cases) {
    core::config::LayeredConfig layers;
    layers.user = core::config::parse_toml(c.table).value();
    // Replaces the whole configuration, so the risk-free rate of the first row does not linger in
    // the second. The new settings compute at once, and last holds the request they led to.
    s.prefs.config.set(layers);
    EXPECT_EQ(last->options.risk.var_confidence, c.confidence) << c.table;
    EXPECT_EQ(last->options.risk.sortino_target, c.sortino) << c.table;
  }
}

// The headline is written on each computation, the chart's specification just when it changed. The
// two counters drifting apart shows that the computation ran and its equal chart was not published
// again.
TEST_F(PerformanceLoadingPage, EqualRecomputationsWriteTheSpecificationOnce) {
  s.nav.current_view.set(state::View::Performance);
  install(/*real=*/true);
  ASSERT_TRUE(page.chart_spec.get_untracked());
  EXPECT_FALSE(page.chart_spec.get_untracked()->empty_text);
  EXPECT_EQ(spec_writes, 1);  // the watchers' first runs
  EXPECT_EQ(headline_writes, 1);
  // The fetch kind recomputes, but with data the chart is the same.
  s.history.notice.set(std::string("Fetching AAPL history"));
  EXPECT_EQ(headline_writes, 2);
  EXPECT_EQ(spec_writes, 1);
  // The line style is part of the specification, so this time both are written.
  page.line_style.set(0);
  EXPECT_EQ(headline_writes, 3);
  EXPECT_EQ(spec_writes, 2);
}

}  // namespace performance_loading_test
}  // namespace
}  // namespace vek::app::performance
