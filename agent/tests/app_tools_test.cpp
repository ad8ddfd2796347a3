// The app tools over a recording UI bridge: the show_in_app target rules and its
// navigation limit on a manual clock, the set_ui_preferences mode rule, and what
// get_app_state leaves of the surfaces.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "agent/tools/app.h"
#include "agent/tools/catalogue.h"
#include "data/clock.h"

namespace vek::agent {
namespace {

using tools::NavigationSlot;
using tools::ShowTargetParam;

// Plays the app's side of the bridge. Each method replies before it returns, so a test can look at
// the outcome as soon as the tool body is back. Calls that set preferences or navigate are kept
// for counting, so an empty list shows that a tool refused before it reached the UI.
class RecordingUi final : public UiBridge {
 public:
  void list_surfaces(CancelToken, AgentReply<std::vector<dto::UiSurfaceDtoInner>> reply) override {
    reply(state.surfaces);
  }
  void set_ui_preferences(std::string surface_id, std::optional<std::vector<SetUiItem>> items, bool reset,
                          CancelToken, AgentReply<dto::UiSurfaceDtoInner> reply) override {
    set_calls.push_back({surface_id, items, reset});
    // The reply echoes the id it was given, which lets a test see that the tool passed it on
    // without trimming it.
    reply(dto::UiSurfaceDtoInner{surface_id, "Label", {}});
  }
  void get_app_state(CancelToken, AgentReply<dto::AppStateDto> reply) override { reply(state); }
  void show_in_app(WindowRequest request, CancelToken, AgentReply<dto::AppStateDto> reply) override {
    shown.push_back(std::move(request));
    reply(state);
  }

  struct SetCall {
    std::string surface;
    std::optional<std::vector<SetUiItem>> items;
    bool reset;
  };
  // Holds exactly one surface, so a count of 1 or 0 in an answer tells whether the tool kept or
  // dropped the list.
  dto::AppStateDto state{
      "holdings", std::nullopt, std::nullopt, {"overview"}, {{"overview.metrics", "M", {}}}};
  std::vector<SetCall> set_calls;
  std::vector<WindowRequest> shown;
};

// Turns a callback-style tool body into a plain return value. The body must reply before it
// returns, because the callback writes through a reference into this frame.
template <class T, class F>
AgentResult<T> answered(F body) {
  std::optional<AgentResult<T>> got;
  body([&](AgentResult<T> r) { got.emplace(std::move(r)); });
  EXPECT_TRUE(got.has_value());
  return std::move(*got);
}

// Flattens a request into one line, so that the case table can hold requests and error texts in
// the same column. An absent module or range shows as "-", which keeps "not given" apart from an
// empty string.
std::string describe(const WindowRequest& r) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, ShowView>) return "view " + v.view;
        if constexpr (std::is_same_v<T, ShowSecurity>)
          return "security " + v.ticker + " " + v.module.value_or("-") + " " + v.range.value_or("-");
        if constexpr (std::is_same_v<T, ShowTag>) return "tag " + v.tag;
        if constexpr (std::is_same_v<T, ShowNote>) return "note " + v.note_id;
        if constexpr (std::is_same_v<T, ShowPerformance>) return "performance " + v.range;
      },
      r);
}

TEST(AppTools, AShowTargetNeedsExactlyOneFieldAndKeepsOnlyTheRefinementsOfItsKind) {
  const std::string one = "target must supply exactly one of view, security, tag, note_id, or performance";
  // Starts from an empty target, so each case names just the fields it is about.
  auto t = [](auto fill) {
    ShowTargetParam p;
    fill(p);
    return p;
  };
  struct Case {
    ShowTargetParam target;
    std::string expected;  // the request, or the error text
  };
  const Case cases[] = {
      {t([](auto&) {}), one},
      {t([](auto& p) {
         // Both fields refine a target and neither is one, so the count of targets is still zero
         // and the error is the same as for an empty parameter.
         p.module = "peers";
         p.range = "1y";
       }),
       one},
      {t([](auto& p) { p.performance = false; }), one},
      {t([](auto& p) {
         p.view = "holdings";
         p.tag = "Growth";
       }),
       one},
      {t([](auto& p) {
         // A blank view counts as not given. That leaves the tag as the single target, where a
         // plain presence check would have counted two.
         p.view = "   ";
         p.tag = "Growth";
       }),
       "tag Growth"},
      {t([](auto& p) {
         // A false performance flag counts as absent, both here beside a view and when it stands
         // alone in the earlier case.
         p.performance = false;
         p.view = "holdings";
       }),
       "view holdings"},
      {t([](auto& p) {
         // Both values are trimmed and the ticker is upper-cased, so " aapl " becomes "AAPL". The
         // module keeps its case.
         p.security = " aapl ";
         p.module = " peers ";
       }),
       "security AAPL peers -"},
      {t([](auto& p) {
         // The error quotes the trimmed value: " 2y " is reported as '2y'.
         p.security = "aapl";
         p.research_range = " 2y ";
       }),
       "invalid research_range '2y', expected 1y, 3y, 5y, 10y, or max"},
      {t([](auto& p) {
         // "All" is accepted although the error text does not list it, and it reaches the request
         // in the case it was given.
         p.security = "aapl";
         p.research_range = "All";
       }),
       "security AAPL - All"},
      {t([](auto& p) {
         // The same "2y" that is refused for a security passes here, because a view has no
         // research range and the field is dropped without being checked.
         p.view = "holdings";
         p.research_range = "2y";
       }),
       "view holdings"},
      {t([](auto& p) { p.performance = true; }), "performance 1y"},
      {t([](auto& p) {
         // A blank range falls back to the 1y default, just as a missing one does.
         p.performance = true;
         p.range = "  ";
       }),
       "performance 1y"},
      {t([](auto& p) {
         p.performance = true;
         p.range = "YTD";
       }),
       "performance YTD"},
      {t([](auto& p) { p.note_id = "n-1"; }), "note n-1"},
  };
  for (const auto& c : cases) {
    auto got = tools::show_target(c.target);
    if (got) {
      EXPECT_EQ(describe(*got), c.expected);
    } else {
      // A case that lands on the wrong side still fails, since the text of a request never equals
      // an error text.
      EXPECT_EQ(got.error().message, c.expected);
      EXPECT_EQ(got.error().code, ErrorCode::InvalidParams);
    }
  }
}

TEST(AppTools, OneMoveEveryTwoSecondsAndARefusedTargetDoesNotStartTheWait) {
  data::ManualClock clock;
  auto ui = std::make_shared<RecordingUi>();
  // One slot serves all calls made through show, so the moves below compete for the same
  // two-second window.
  NavigationSlot slot;
  auto show = [&](ShowTargetParam target) {
    tools::ShowInAppParams p{std::move(target)};
    return answered<dto::AppStateDto>(
        [&](auto reply) { tools::show_in_app_body(ui, slot, clock, p, CancelToken(), reply); });
  };
  ShowTargetParam bad;
  bad.security = "AAPL";
  bad.research_range = "2y";
  ShowTargetParam good;
  good.view = "holdings";

  ASSERT_FALSE(show(bad).ok());
  // The target is checked before the slot is taken. Were it the other way round, the good call
  // that follows at the same clock time would be rate limited.
  EXPECT_FALSE(slot.last.has_value());
  ASSERT_TRUE(show(good).ok());
  // 700 ms into a 2000 ms window leaves 1300 ms, which the message gives as 1.3s.
  clock.advance(std::chrono::milliseconds(700));
  auto early = show(good);
  ASSERT_FALSE(early.ok());
  EXPECT_EQ(early.error().code, ErrorCode::RateLimited);
  EXPECT_FALSE(early.error().retryable);
  EXPECT_EQ(early.error().message,
            "navigation is limited to one move every 2s; retry after 1.3s. Navigate once, at the end of your "
            "work.");
  // 700 + 1300 ms is exactly two seconds after the first move, so the boundary itself is allowed.
  // It also shows that the refused early call did not restart the wait, as only 1300 ms have
  // passed since then.
  clock.advance(std::chrono::milliseconds(1300));
  ASSERT_TRUE(show(good).ok());
  // Four calls were made, and just the two that succeeded reached the UI.
  EXPECT_EQ(ui->shown.size(), 2u);

  // Another session's slot is its own.
  NavigationSlot other;
  EXPECT_TRUE(tools::take_navigation(other, clock.now()).ok());
}

TEST(AppTools, SetUiPreferencesTakesExactlyOneOfItemsOrResetAndPassesTheSurfaceAsGiven) {
  const std::string mode = "provide exactly one of 'items' or 'reset: true'";
  using Items = std::optional<std::vector<tools::SetUiItemParam>>;
  struct Case {
    Items items;
    std::optional<bool> reset;
    bool passes;
  };
  // What counts is whether items is present, not whether it has entries: an empty list passes
  // alone and clashes with reset. A false reset counts the same as a missing one, so it fails
  // alone and passes beside items.
  const Case cases[] = {
      {std::nullopt, true, true},
      {std::nullopt, false, false},
      {std::nullopt, std::nullopt, false},
      {Items(std::in_place), true, false},
      {Items(std::in_place), std::nullopt, true},
      {Items({{"cash", true}}), false, true},
  };
  for (const auto& c : cases) {
    auto ui = std::make_shared<RecordingUi>();
    tools::SetUiPreferencesParams p{" overview.metrics ", c.items, c.reset};
    auto got = answered<dto::UiSurfaceDto>(
        [&](auto reply) { tools::set_ui_preferences_body(ui, p, CancelToken(), reply); });
    EXPECT_EQ(got.ok(), c.passes);
    if (!c.passes) {
      EXPECT_EQ(got.error().message, mode);
      EXPECT_TRUE(ui->set_calls.empty());
      continue;
    }
    ASSERT_EQ(ui->set_calls.size(), 1u);
    EXPECT_EQ(ui->set_calls[0].surface, " overview.metrics ");
    EXPECT_EQ(ui->set_calls[0].reset, c.reset == std::optional<bool>(true));
    // An empty list must arrive as present but empty, because the bridge would read an absent one
    // as no items at all.
    EXPECT_EQ(ui->set_calls[0].items.has_value(), c.items.has_value());
    EXPECT_EQ(got->surface.id, " overview.metrics ");
  }
}

TEST(AppTools, GetAppStateDropsTheSurfacesOnlyWhenAskedTo) {
  auto ui = std::make_shared<RecordingUi>();
  // A missing flag behaves like true; an explicit false is needed to drop the surfaces, and the
  // view is still returned then.
  for (auto include : {std::optional<bool>(), std::optional<bool>(true), std::optional<bool>(false)}) {
    auto got = answered<dto::AppStateDto>([&](auto reply) {
      tools::get_app_state_body(ui, tools::GetAppStateParams{include}, CancelToken(), reply);
    });
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(got->view, "holdings");
    EXPECT_EQ(got->surfaces.size(), include == std::optional<bool>(false) ? 0u : 1u);
  }
}

}  // namespace
}  // namespace vek::agent

namespace vek::agent {
namespace {

TEST(AppTools, TheAppStateRecordWritesItsNullsAndAnEmptySurfaceList) {
  dto::AppStateDto s{"holdings", std::nullopt, std::nullopt, {"overview", "holdings"}, {}};
  std::string text;
  ASSERT_TRUE(record::record_write(s, text).ok());
  // The whole text is compared, so key order and spacing are fixed here too, along with nulls
  // being written instead of their keys being left out.
  EXPECT_EQ(
      text,
      R"({"view":"holdings","selected_security":null,"selected_tag":null,"available_views":["overview","holdings"],"surfaces":[]})");
}

}  // namespace
}  // namespace vek::agent
