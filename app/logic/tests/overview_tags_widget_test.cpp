// The tags widget's rows over a small portfolio: only tags holding a held security list,
// with their colours; the sort orders; the bars' spans and shared scale; and the click that
// opens a tag's page.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/overview_grid/tags_widget.h"
#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/money_fmt.h"
#include "reactive/reactive.h"

namespace vek::app::overview_grid {
namespace {

// A tag id given twice keeps its first list, since emplace doesn't overwrite. A tag missing from
// the argument has no entry at all, which is how the first test leaves "empty" without members.
state::TagMemberMap tag_members(const std::vector<std::pair<std::string, std::vector<std::string>>>& tags) {
  std::unordered_map<core::TagId, std::shared_ptr<const std::vector<core::SecurityId>>> map;
  for (const auto& [tag, ids] : tags) {
    std::vector<core::SecurityId> list(ids.begin(), ids.end());
    map.emplace(core::TagId(tag), std::make_shared<const std::vector<core::SecurityId>>(std::move(list)));
  }
  return std::make_shared<const decltype(map)>(std::move(map));
}

// The texts and the figures come from the same strings, so a row can't show one amount and hold
// another. An empty weight or day change leaves its figure as PositionRow starts it.
state::PositionRow held_position(std::string id, std::string value, std::string weight,
                                 std::string day_change, bool up) {
  state::PositionRow p;
  p.security_id = id;
  p.symbol = id;
  p.quantity_text = "1";
  p.quantity = core::Decimal(1);
  // Parsed before the next line moves the string away; the weight and the day change below keep
  // the same order.
  p.value = core::money_fmt::parse_number_text(value);
  p.value_text = std::move(value);
  if (!weight.empty()) p.weight_pct = core::money_fmt::parse_number_text(weight);
  p.weight_text = std::move(weight);
  if (!day_change.empty()) {
    // The text's own sign is dropped and the flag decides: "$25.00" with up false becomes -25.
    const core::Decimal move = core::money_fmt::parse_number_text(day_change).abs();
    p.day_change = up ? move : -move;
  }
  p.day_change_text = std::move(day_change);
  p.day_change_non_negative = up;
  // The same 1 for every row, whatever its amounts. The first test expects about 1.0101 for AAPL,
  // so a tag's change can't be this figure passed through.
  p.day_change_pct = core::Decimal(1);
  return p;
}

core::Tag tag_named(std::string id, std::string name, std::optional<core::TagColor> colour = std::nullopt) {
  core::Tag t;
  t.id = core::TagId(std::move(id));
  t.name = std::move(name);
  t.color = colour;
  return t;
}

// The id is copied from the name before the name is moved. A NaN change gives non_negative false,
// because NaN >= 0 is false. The change text isn't filled in; a test that needs one sets it on the
// row.
TagListRow row_of(std::string name, double change, double exposure = 0) {
  TagListRow r;
  r.id = name;
  r.name = std::move(name);
  r.day_change = change;
  r.exposure = exposure;
  r.non_negative = change >= 0;
  return r;
}

std::vector<std::string> names(const std::vector<TagListRow>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.name);
  return out;
}

TEST(OverviewTagsWidget, OnlyTagsHoldingAHeldSecurityAreListedWithTheirColours) {
  const std::vector<core::Tag> tags = {tag_named("t1", "tech", core::TagColor::Blue),
                                       tag_named("t2", "watch"), tag_named("t3", "empty"),
                                       tag_named("t4", "energy")};
  const std::vector<state::PositionRow> positions = {
      held_position("AAPL", "$1,000.00", "+40.00%", "$10.00", true),
      held_position("XOM", "$500.00", "+20.00%", "$25.00", false)};
  // MSFT and ZZZ are members without a position: the first must not raise tech's count, the second
  // must not bring "watch" into the list.
  const auto members = tag_members({{"t1", {"AAPL", "MSFT"}}, {"t2", {"ZZZ"}}, {"t4", {"XOM"}}});
  // The resolved colours win over the tag's own.
  const auto resolved =
      window::resolved_tag_colors(std::vector<core::Tag>{tag_named("t4", "energy", core::TagColor::Red)});
  // The positions are passed by address, so the vector has to outlive each call that reads these
  // inputs.
  TagListInputs in;
  in.tags = tags;
  in.members = members;
  in.positions = &positions;
  in.colours = resolved;
  const std::vector<TagListRow> rows = tag_list_rows(in);
  // Asserted, not just expected, because the checks below index both rows.
  ASSERT_EQ(names(rows), (std::vector<std::string>{"tech", "energy"}))
      << "watched and empty tags are left out";
  EXPECT_EQ(rows[0].member_count, 1u) << "only the held member counts";
  EXPECT_EQ(rows[0].change_text, "+1.01%");
  // The bar's figures are the exact ones behind the texts: $10 on $990.
  EXPECT_NEAR(rows[0].day_change, 1000.0 / 990, 1e-12);
  EXPECT_DOUBLE_EQ(rows[0].exposure, 40);
  EXPECT_TRUE(rows[0].non_negative);
  // t1 isn't among the resolved colours, so its own blue is used. t4 carries no colour in the
  // list, so its red can only come from the resolved ones.
  EXPECT_EQ(rows[0].colour, theme::tag_color(core::TagColor::Blue));
  EXPECT_EQ(rows[1].colour, theme::tag_color(core::TagColor::Red));
  EXPECT_FALSE(rows[1].non_negative);
  // XOM fell by 25 to 500, so it started at 525 and the change is about -4.76%.
  EXPECT_LT(rows[1].day_change, 0);

  // In euros the texts change and the figures do not.
  TagListInputs euros = in;
  euros.base = core::Currency::EUR;
  const std::vector<TagListRow> in_euros = tag_list_rows(euros);
  ASSERT_EQ(in_euros.size(), 2u);
  EXPECT_DOUBLE_EQ(in_euros[0].day_change, rows[0].day_change);
  EXPECT_DOUBLE_EQ(in_euros[1].exposure, 20);

  // Leaves only "watch" and "empty": one has no held member, the other no members entry.
  in.tags = std::span<const core::Tag>(tags).subspan(1, 2);
  EXPECT_TRUE(tag_list_rows(in).empty());
  in.members = nullptr;
  // All four tags are put back, so the empty result below comes from the null members and not from
  // the shortened list.
  in.tags = tags;
  EXPECT_TRUE(tag_list_rows(in).empty()) << "no members at all";
}

TEST(OverviewTagsWidget, SortOrders) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Two pairs tie on purpose: beta and Al both changed by 1, zeta and gamma both have no exposure.
  // Their places here decide their places in the sorted lists.
  const std::vector<TagListRow> rows = {row_of("beta", 1, 5), row_of("Alpha", 2, 30), row_of("Al", 1, 10),
                                        row_of("zeta", -4, 0), row_of("gamma", nan, 0)};
  const struct {
    const char* sort;
    std::vector<std::string> order;
  } cases[] = {
      {"name", {"Al", "Alpha", "beta", "gamma", "zeta"}},  // bytes: capitals first, a prefix first
      {"exp", {"Alpha", "Al", "beta", "zeta", "gamma"}},   // equal exposures keep the list's order
      // A positive NaN is the largest number; equal changes keep the list's order.
      {"day", {"gamma", "Alpha", "beta", "Al", "zeta"}},
      {"anything", {"gamma", "Alpha", "beta", "Al", "zeta"}},
  };
  for (const auto& c : cases) {
    // Each case sorts a fresh copy, so ties are judged against the same starting order and not the
    // previous case's result.
    std::vector<TagListRow> sorted = rows;
    sort_tag_rows(sorted, c.sort);
    EXPECT_EQ(names(sorted), c.order) << c.sort;
  }
}

TEST(OverviewTagsWidget, BarsShareTheLargestChange) {
  const std::vector<TagListRow> flat = {row_of("a", 0), row_of("b", 0)};
  TagListContext ctx;
  ctx.largest_change = largest_day_change(flat);
  EXPECT_DOUBLE_EQ(ctx.largest_change, 0.01) << "all unchanged: the floor, no division by zero";
  // A span is where the bar starts and how wide it is, in percent of the track. A change bar
  // begins at the middle, 50, and has at most half the track.
  EXPECT_EQ(tag_bar_span(flat[0], ctx), (BarSpan{50, 0}));
  EXPECT_EQ(tag_change_tone(flat[0]), Token::TextSecondary) << "no move is neither gain nor loss";

  const std::vector<TagListRow> moved = {row_of("up", 6), row_of("down", -3),
                                         row_of("nan", std::numeric_limits<double>::quiet_NaN())};
  ctx.largest_change = largest_day_change(moved);
  EXPECT_DOUBLE_EQ(ctx.largest_change, 6) << "a NaN is left out";
  EXPECT_EQ(tag_bar_span(moved[0], ctx), (BarSpan{50, 50}));
  // The width is 3 / 6 of the half track, 25, and the start is 50 - 25 = 25.
  EXPECT_EQ(tag_bar_span(moved[1], ctx), (BarSpan{25, 25})) << "−3 % of 6 % grows left from the middle";
  EXPECT_EQ(tag_change_tone(moved[1]), Token::TextNegative);
  EXPECT_EQ(tag_change_tone(moved[0]), Token::TextPositive);
  // The figure is above zero but its text shows no move, and the tone has to agree with the text
  // the reader sees.
  TagListRow tiny = row_of("tiny", 0.004);
  tiny.change_text = "0.00%";
  EXPECT_EQ(tag_change_tone(tiny), Token::TextSecondary) << "a move that reads as none is not a gain";

  // Exposure bars start at the left edge and use the exposure directly: 35 gives a width of 35,
  // and the largest change of 6 no longer plays a part.
  ctx.exposure_bars = true;
  EXPECT_EQ(tag_bar_span(row_of("big", 1, 140), ctx), (BarSpan{0, 100})) << "capped at the full track";
  EXPECT_EQ(tag_bar_span(row_of("some", 1, 35), ctx), (BarSpan{0, 35}));
}

// A row shows a count, a bar and a percent: the subtitle says which is which, the bar as the
// card draws it (exposure only when "show" asks for it).
TEST(OverviewTagsWidget, TheSubtitleNamesTheRowsFiguresInTheirOrder) {
  EXPECT_EQ(tags_subtitle("exp"), "held · exposure · today");
  EXPECT_EQ(tags_subtitle("change"), "held · today");
  EXPECT_EQ(tags_subtitle("bogus"), "held · today") << "any other choice draws the day's change";
}

TEST(OverviewTagsWidget, AClickOpensTheTagPageKeepingTheReturnView) {
  const reactive::Scope scope = reactive::Scope::root().child();
  const state::AppState s = scope.run([] { return state::AppState::create_empty(); });
  s.nav.current_view.set(state::View::Overview);
  open_tag_from_widget(s, "t1");
  EXPECT_EQ(s.nav.current_view.get_untracked(), state::View::Tag);
  EXPECT_EQ(s.nav.previous_view.get_untracked(), state::View::Overview);
  EXPECT_EQ(s.subject.selected_tag.get_untracked(), core::TagId("t1"));
  // Already on another tag's page: the earlier return view stays.
  open_tag_from_widget(s, "t2");
  // The second click happens while the view is already Tag. Storing that as the previous view
  // would make the return lead to a tag page instead of the overview.
  EXPECT_EQ(s.nav.previous_view.get_untracked(), state::View::Overview);
  EXPECT_EQ(s.subject.selected_tag.get_untracked(), core::TagId("t2"));
  scope.dispose();
}

}  // namespace
}  // namespace vek::app::overview_grid
