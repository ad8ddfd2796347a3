/*
 * Exercises the popover helpers with plain signals in place of a window, and a callback that
 * records ids in place of real overlay removal. The fixture gives `open` and the anchor the same
 * cell, so a test sets an id through one and sees the close and follow helpers act on it through
 * the other. Tests that need signals or theme colours use the fixture, while those of parsing,
 * geometry and label lookup are plain tests.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/logic/kit/components/popovers.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "core/theme/theme.h"

namespace vek::app::components {
namespace {

using core::theme::ThemeToken;

class Popovers : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = reactive::Scope::root().child();
    scope.run([&] {
      open = reactive::create_signal(std::optional<uint64_t>());
      // The third member is the `open` cell itself, so the id a test puts in `open` is the one
      // follow_origin closes.
      anchor = {reactive::create_signal(PopoverPoint{}), reactive::create_signal(PopoverSize{}), open};
      theme = reactive::create_signal(core::theme::built_in_default());
    });
    // The style functions take no theme argument, so the signal has to be installed before a test
    // asks for a colour; a later theme.set then reaches them.
    theme::install_theme_signal(theme);
  }
  void TearDown() override { scope.dispose(); }
  // The callback holds a pointer to the fixture, so it must not be kept beyond the test.
  RemoveOverlay recorder() {
    return [this](uint64_t id) { removed.push_back(id); };
  }
  reactive::Scope scope;
  OverlayCell open;
  AnchorTrack anchor;
  reactive::Signal<core::theme::Theme> theme;
  std::vector<uint64_t> removed;
};

TEST_F(Popovers, ClosingRemovesTheOpenOverlayOnceAndAlwaysRunsTheCallback) {
  int closed = 0;
  open.set(7);
  close_overlay(open, recorder(), [&] { ++closed; });
  // The first call emptied the cell, so this one removes nothing and only runs the callback.
  close_overlay(open, recorder(), [&] { ++closed; });
  EXPECT_EQ(removed, std::vector<uint64_t>{7});
  EXPECT_EQ(open.get_untracked(), std::nullopt);
  EXPECT_EQ(closed, 2) << "the callback runs also when nothing was open";
}

TEST_F(Popovers, AResizeOfTheAnchorKeepsItsPopover) {
  open.set(3);
  // Only the size is stored. Unlike a move of the origin, a resize leaves the open id alone.
  track_size(anchor, {120, 30});
  EXPECT_EQ(open.get_untracked(), std::optional<uint64_t>(3));
  EXPECT_EQ(anchor.size.get_untracked(), (PopoverSize{120, 30}));
  EXPECT_TRUE(removed.empty());
}

TEST_F(Popovers, TheFollowingFormReopensOnlyPastHalfAPixelAndWhileShown) {
  OverlayCell shown = scope.run([] { return reactive::create_signal(std::optional<uint64_t>(1)); });
  int reopened = 0;
  struct Step {
    PopoverPoint to;
    bool shown;
    int reopens;
  };
  // The steps build on each other, because each target is stored as the origin for the next one.
  // The second moves x from 0.5 to 1.2, which is 0.7 and past the limit. `reopens` is a running
  // total, so the third row repeats 1.
  const Step steps[] = {
      {{0.5, 0.5}, true, 0},  // within half a pixel: stays
      {{1.2, 0.5}, true, 1},  // moved: closed and reopened
      {{9, 9}, false, 1},     // nothing while not shown
  };
  for (const Step& s : steps) {
    shown.set(s.shown ? std::optional<uint64_t>(1) : std::nullopt);
    // Refilled for each step so that a close has an id to remove. The single 5 recorded at the end
    // shows that only the second step closed anything.
    open.set(5);
    follow_origin(anchor, s.to, shown, recorder(), [&] { ++reopened; });
    EXPECT_EQ(reopened, s.reopens) << s.to.x;
    EXPECT_EQ(anchor.origin.get_untracked(), s.to);
  }
  EXPECT_EQ(removed, std::vector<uint64_t>{5});
}

TEST(SelectPopoverGeometry, WidthAndRowWidth) {
  // The result is the largest of the anchor's width, the second argument and a floor of 180: 120
  // and 0 give 180, while 100 and 300 give 300.
  EXPECT_EQ(select_popover_width(120, 0), 180);
  EXPECT_EQ(select_popover_width(240, 200), 240);
  EXPECT_EQ(select_popover_width(100, 300), 300);
  // A row is 10 narrower than its popover and is held at zero: 240 gives 230, and 6 gives 0, not
  // -4.
  EXPECT_EQ(option_row_width(240), 230);
  EXPECT_EQ(option_row_width(6), 0);
}

TEST(PeerSource, ChoicesParseToTheirSets) {
  using Kind = state::PeerSetChoice::Kind;
  struct Case {
    const char* value;
    Kind kind;
    const char* tag;
  };
  // Matching is exact and case-sensitive, and text that fits neither form falls back to Related. A
  // bare "tag:" still counts as a tag, with an empty id.
  const Case cases[] = {
      {"custom", Kind::AdHoc, ""},     {"related", Kind::Related, ""}, {"tag:", Kind::Tag, ""},
      {"tag:7f3a", Kind::Tag, "7f3a"}, {"Custom", Kind::Related, ""},  {"RELATED", Kind::Related, ""},
      {"ab", Kind::Related, ""},       {"peers", Kind::Related, ""},
  };
  for (const Case& c : cases) {
    const state::PeerSetChoice p = parse_peer_source(c.value);
    EXPECT_EQ(p.kind, c.kind) << c.value;
    EXPECT_EQ(p.tag_id, c.tag) << c.value;
    EXPECT_TRUE(p.tickers.empty());
  }
}

TEST_F(Popovers, StoringAPeerSourceReplacesTheSymbolsEntry) {
  auto value = scope.run([] { return reactive::create_signal(std::string("related")); });
  auto sets =
      scope.run([] { return reactive::create_signal(std::map<std::string, state::PeerSetChoice>()); });
  store_peer_source(value, sets, "AAPL", "custom");
  // The same symbol again overwrites its entry, so the map keeps one. The cell holds the full
  // text, while the map's choice holds the id without its prefix.
  store_peer_source(value, sets, "AAPL", "tag:t-mega");
  EXPECT_EQ(value.get_untracked(), "tag:t-mega");
  ASSERT_EQ(sets.get_untracked().size(), 1U);
  EXPECT_EQ(sets.get_untracked().at("AAPL").tag_id, "t-mega");
  sets.dispose();
  store_peer_source(value, sets, "AAPL", "related");
  EXPECT_EQ(value.get_untracked(), "related") << "the value is set even when the map has gone";
}

TEST(MatchingLabel, FirstEqualValueOrNothing) {
  // The repeated value shows that list order decides, and the blank one that an empty value can be
  // matched like others.
  const std::vector<SelectOption> options = {{"a", "First"}, {"a", "Second"}, {"", "Blank"}};
  EXPECT_EQ(matching_label(options, "a"), "First");
  EXPECT_EQ(matching_label(options, ""), "Blank");
  EXPECT_EQ(matching_label(options, "A"), "");
  EXPECT_EQ(matching_label({}, "a"), "");
  EXPECT_EQ(check_mark(std::string("a"), "a"), "✓");
  EXPECT_EQ(check_mark(std::nullopt, "a"), "");
}

TEST_F(Popovers, RowsAndCardsTakeTheirColoursAndFallBackWithoutTokens) {
  const theme::StyleRecord selected = list_row_style(true);
  EXPECT_EQ(selected.background, theme::color(ThemeToken::BgSelected));
  EXPECT_EQ(selected.hover->background, theme::color(ThemeToken::BgHover)) << "hover wins over the selection";
  EXPECT_FALSE(list_row_style(false).background.has_value());
  EXPECT_EQ(option_mark_style(true).color, theme::color(ThemeToken::TextAccent));
  EXPECT_EQ(option_mark_style(false).color, theme::color(ThemeToken::TextTertiary));

  for (auto kind : {core::theme::ThemeKind::Light, core::theme::ThemeKind::Dark}) {
    // Each pass starts from a fresh copy, so only the kind and the two erased tokens differ from
    // the default. Without its token the shadow is black, and the kind picks the alpha: 0x2e for
    // light, 0x47 for dark.
    core::theme::Theme bare = core::theme::built_in_default();
    bare.kind = kind;
    bare.tokens.erase(ThemeToken::BorderDefault);
    bare.tokens.erase(ThemeToken::ShadowStrong);
    theme.set(bare);
    const theme::StyleRecord card = popup_card_style(12, 40, 240);
    EXPECT_EQ(card.border_top.color, theme::kFallbackGrey);
    EXPECT_EQ(
        card.shadow->color,
        (core::theme::Color{0, 0, 0, kind == core::theme::ThemeKind::Light ? uint8_t{0x2e} : uint8_t{0x47}}));
    EXPECT_EQ(card.inset.left, 12);
    EXPECT_EQ(card.z_index, 11);
  }
}

}  // namespace
}  // namespace vek::app::components
