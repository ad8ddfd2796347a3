/*
 * Checks how changing amounts are written, animated and hidden. The animation tests drive a signal
 * inside a reactive scope: a change starts a tween or a flash, each holding one frame request
 * while it runs, and ticks move it until the request is given back. Counting those requests with
 * active() shows whether anything was left running. The visibility tests flip one shared hidden
 * flag and check both the masked text and the labels that read it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/logic/kit/animation/amount.h"
#include "app/logic/kit/animation/flash.h"
#include "app/logic/kit/visibility/visibility.h"
#include "app/logic/tests/ui_context_fixture.h"
#include "core/money_fmt.h"

namespace vek::app {
namespace {

using namespace std::chrono_literals;
using animation::FlashDirection;
using animation::MotionKind;
using animation::MotionPrefs;
using core::dec;

// The template supplies the sign style, symbol, grouping, decimals and trailing text; the value
// supplies only the number. Decimals are the digits after the template's point, so -3.256 in
// "$5.00" gives -$3.26. A leading plus appears only on positive results: 7 turned negative gives
// -€7.00. Grouping follows a comma or a currency symbol, which is why "$1.2M" groups 1180000 and
// "12.0" leaves 1234.5 alone.
TEST(FormatLike, WritesTheValueInTheTemplatesShape) {
  struct Case {
    const char* value;
    const char* templ;
    const char* expected;
  };
  const Case cases[] = {
      {"1180.4", "+$1,234.56 (+1.2%)", "+$1,180.40 (+1.2%)"},
      {"480541.96", "$402,314.20", "$480,541.96"},  // a money figure keeps its separators
      {"1234.5", "1,000.0", "1,234.5"},
      {"1234.5", "12.0", "1234.5"},  // a plain number that never grouped
      {"-3.256", "$5.00", "-$3.26"},
      {"12.345", "1,234.5p", "12.3p"},
      {"7", "CHF 1,234.50", "CHF 7.00"},
      {"-7", "+€3.00", "-€7.00"},
      {"2.5", "$4.", "$2"},                   // nothing after the point: no decimals, half to even
      {"1180000", "$1.2M", "$1,180,000.00"},  // decimals unreadable: 2
      {"949.6", "¥950", "¥950"},              // no point: written whole
      {"-0.001", "+$1.00", "$0.00"},          // rounds to zero: no sign at all
      {"5", "R$ 5.0", "R$5.0"},
      {"1.23456789", "1.123456789", "1.23"},  // nine digits after the point: 2
  };
  for (const auto& c : cases) EXPECT_EQ(animation::format_like(c.templ, dec(c.value)), c.expected) << c.templ;
}

class ValueEffectsTest : public testing::UiContextTest {
 protected:
  // Ticks until tick() reports nothing left to animate. The limit of 1000 makes an animation that
  // never ends fail the checks that follow instead of hanging the run.
  void run_out() {
    for (int i = 0; i < 1000 && tick(); ++i) {}
  }
};

TEST_F(ValueEffectsTest, AChangedTextFlashesItsDirectionAndFades) {
  auto flash = std::make_shared<animation::FlashAnimation>();
  // Declared outside the scope so the test can set it later, but created inside, where the effects
  // that read it also live.
  reactive::Signal<std::string> price;
  std::optional<animation::FlashTint> tint;
  scope.run([&] {
    price = reactive::create_signal(std::string("$100.00"));
    // The amount is parsed inside the callback, so reading the signal there is what subscribes the
    // flash to the price.
    animation::flash_on_known_change([&] { return core::money_fmt::parse_amount(price.get()); }, flash);
    // The label reads the price too, as a label bound to it does.
    reactive::create_effect([&] {
      price.track();
      tint = animation::flash_tint(*flash);
    });
  });
  EXPECT_FALSE(tint) << "the first showing does not flash";
  EXPECT_EQ(active(), 0u);

  price.set("$200.00");
  EXPECT_EQ(active(), 1u);
  ASSERT_TRUE(tint);
  EXPECT_EQ(tint->direction, FlashDirection::Up);
  EXPECT_DOUBLE_EQ(tint->strength, 0.18);
  // The price stays the same during these ticks, so the tint can only change if sampling the flash
  // also makes the effect run again as frames pass.
  ASSERT_TRUE(tick(100ms));
  ASSERT_TRUE(tick(100ms));
  ASSERT_TRUE(tick(100ms));
  ASSERT_TRUE(tint);
  // A quarter of the starting strength is left after 300 ms: 0.18 × 0.25 = 0.045.
  EXPECT_NEAR(tint->strength, 0.045, 1e-12);
  run_out();
  EXPECT_FALSE(tint);
  EXPECT_EQ(active(), 0u);
  EXPECT_FALSE(pending());
}

TEST_F(ValueEffectsTest, AnEqualAmountWrittenDifferentlyDoesNotFlash) {
  auto flash = std::make_shared<animation::FlashAnimation>();
  reactive::Signal<std::string> text;
  scope.run([&] {
    text = reactive::create_signal(std::string("1,234.50"));
    animation::flash_on_known_change([&] { return core::money_fmt::parse_amount(text.get()); }, flash);
  });
  // The text differs, so the signal does change, but both spellings parse to 1234.5 and the flash
  // compares the parsed amounts.
  text.set("1,234.5");
  EXPECT_FALSE(flash->running);
  EXPECT_EQ(active(), 0u);
}

// One value drives both a tween and a flash, so two requests are expected while both run and none
// once motion is reduced.
TEST_F(ValueEffectsTest, ReduceMotionStopsRunningTweensAndFlashes) {
  auto cells = std::make_shared<animation::AmountAnimation>();
  auto flash = std::make_shared<animation::FlashAnimation>();
  reactive::Signal<core::Decimal> value;
  core::Decimal shown;
  std::optional<animation::FlashTint> tint;
  scope.run([&] {
    value = reactive::create_signal(dec("5"));
    animation::animate_amount([&] { return value.get(); }, MotionKind::Quad400, cells);
    animation::flash_on_change([&] { return value.get(); }, flash);
    reactive::create_effect([&] {
      value.track();
      shown = animation::amount_value(*cells);
      tint = animation::flash_tint(*flash);
    });
  });
  value.set(dec("3"));
  ASSERT_TRUE(tint);
  EXPECT_EQ(tint->direction, FlashDirection::Down);
  ASSERT_TRUE(tick(100ms));
  value.set(dec("4"));  // during the flash: restarts upward, still one request each
  // Direction is judged against the previous value, 3, and not the 5 the test began with.
  EXPECT_EQ(flash->running->direction, FlashDirection::Up);
  EXPECT_EQ(active(), 2u);

  // No tick follows the preference change before the checks, so the change itself has to make the
  // effect run and sample both animations again.
  set_prefs([](MotionPrefs& p) { p.os_reduce_motion = true; });
  EXPECT_EQ(shown, dec("4")) << "the tween stops at once on the target";
  EXPECT_FALSE(tint) << "the flash stops at its next sample";
  EXPECT_EQ(active(), 0u);

  // With motion still reduced, a new value is shown at once and takes no frame request.
  value.set(dec("9"));
  EXPECT_EQ(shown, dec("9"));
  EXPECT_FALSE(tint);
  EXPECT_EQ(active(), 0u);
}

// The inner block drops the test's own pointers while both animations are still running, which
// leaves disposal of the scope as the step that must return the two requests.
TEST_F(ValueEffectsTest, AnAmountAndAFlashDroppedMidwayGiveTheirFramesBack) {
  reactive::Signal<core::Decimal> value;
  {
    auto cells = std::make_shared<animation::AmountAnimation>();
    auto flash = std::make_shared<animation::FlashAnimation>();
    scope.run([&] {
      value = reactive::create_signal(dec("5"));
      animation::animate_amount([&] { return value.get(); }, MotionKind::Quad400, cells);
      animation::flash_on_change([&] { return value.get(); }, flash);
    });
    value.set(dec("3"));
    ASSERT_EQ(active(), 2u);
  }
  scope.dispose();  // the page with the moving price went; nothing else released them
  EXPECT_EQ(active(), 0u) << "a request held for good keeps the clock ticking";
  // Puts a live scope back in the fixture in place of the disposed one.
  scope = reactive::Scope::root().child();
}

// Turning flashes off must not affect the tween: the single active request belongs to the amount.
TEST_F(ValueEffectsTest, FlashOffStillGlides) {
  set_prefs([](MotionPrefs& p) { p.flash_enabled = false; });
  auto cells = std::make_shared<animation::AmountAnimation>();
  auto flash = std::make_shared<animation::FlashAnimation>();
  reactive::Signal<core::Decimal> value;
  scope.run([&] {
    value = reactive::create_signal(dec("1"));
    animation::animate_amount([&] { return value.get(); }, MotionKind::Quad200, cells);
    animation::flash_on_change([&] { return value.get(); }, flash);
  });
  value.set(dec("2"));
  EXPECT_TRUE(cells->running);
  EXPECT_FALSE(flash->running);
  EXPECT_EQ(active(), 1u);
}

// Halfway through 200 ms the eased progress is 1 − 0.5² = 0.75, so 0 to 100 shows 75. Going back
// to 0 must start from that 75; starting from the old target would make the number jump to 100
// first.
TEST_F(ValueEffectsTest, ANewTargetMidwayStartsFromTheNumberOnScreen) {
  auto cells = std::make_shared<animation::AmountAnimation>();
  reactive::Signal<core::Decimal> value;
  core::Decimal shown;
  scope.run([&] {
    value = reactive::create_signal(dec("0"));
    animation::animate_amount([&] { return value.get(); }, MotionKind::Quad200, cells);
    reactive::create_effect([&] {
      value.track();
      shown = animation::amount_value(*cells);
    });
  });
  value.set(dec("100"));
  ASSERT_TRUE(tick(100ms));
  EXPECT_EQ(shown, dec("75"));
  value.set(dec("0"));
  ASSERT_TRUE(cells->running);
  EXPECT_EQ(cells->running->tween.from, dec("75"));
  EXPECT_EQ(active(), 1u) << "the replaced tween gave its request back";
}

class VisibilityTest : public testing::UiContextTest {};

// A number is masked only with a currency symbol or a "p" suffix, so 150p goes and a plain 150
// stays. A sign before the symbol is masked too, while brackets around the amount remain. Symbols
// are matched by characters and not by words: "R " is one of them, so it matches inside "FOR
// SALE".
TEST_F(VisibilityTest, HiddenAmountsAreMaskedInsideText) {
  hidden.set(true);
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Total $1,234.56 (+2.3%)", "Total ••••• (+2.3%)"},
      {"-$5.00 today", "••••• today"},
      {"($1,234.56)", "(•••••)"},
      {"€1.2M", "•••••"},
      {"CHF 1,234.50", "•••••"},
      {"1,234.50p", "•••••"},
      {"150p and 150", "••••• and 150"},
      {"12 shares", "12 shares"},
      {"Price in $", "Price in •••••"},
      {"$Total", "•••••otal"},
      {"FOR SALE", "FO•••••SALE"},
      {"R$ 5", "••••• 5"},
      {"+€12 and kr 40", "••••• and •••••"},
      {"zł12 · Kč3", "••••• · •••••"},
      {"12-", "12-"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(visibility::redact_amounts(c.text), c.expected) << c.text;
    EXPECT_EQ(visibility::mask_amounts_in_text(c.text), c.expected) << c.text;
  }
  // mask_amount replaces whatever it is given, even an empty string or text without a currency,
  // whereas the two functions above look for amounts within the text.
  EXPECT_EQ(visibility::mask_amount(""), "•••••");
  EXPECT_EQ(visibility::mask_amount("12 shares"), "•••••");
}

TEST_F(VisibilityTest, ShownAmountsPassUnchangedAndLabelsFollowTheFlag) {
  for (const char* text : {"-$5.00 today", "150p", ""}) {
    EXPECT_EQ(visibility::mask_amount(text), text);
    EXPECT_EQ(visibility::redact_amounts(text), text);
    EXPECT_EQ(visibility::mask_amounts_in_text(text), text);
  }
  std::string label;
  // The text is a constant, so only the hidden flag, read inside the masking call, can make this
  // effect run again.
  scope.run(
      [&] { reactive::create_effect([&] { label = visibility::mask_amounts_in_text("Cash $10.00"); }); });
  EXPECT_EQ(label, "Cash $10.00");
  hidden.set(true);
  EXPECT_EQ(label, "Cash •••••");
  hidden.set(false);
  EXPECT_EQ(label, "Cash $10.00");
}

// Length is counted in characters, not bytes: "zł" takes three bytes in UTF-8 yet sits among the
// two-character symbols. Only neighbouring duplicates collapse, so "kr " stays twice because other
// symbols stand between its two places.
TEST(VisibilitySymbols, LongestFirstWithRunsOfEqualNeighboursOnce) {
  const std::vector<std::string> expected = {
      "CHF ", "AED ", "SAR ", "CLP$", "COL$",                                     //
      "CN¥",  "HK$",  "MX$",  "kr ",  "NZ$",  "NT$", "Ft ", "RM ", "Rp ", "kr ",  //
      "C$",   "A$",   "S$",   "R$",   "R ",   "zł",  "Kč",  "S/",                 //
      "$",    "€",    "£",    "¥",    "₹",    "₩",   "₪",   "₺",   "฿",   "₱",
  };
  EXPECT_EQ(visibility::symbol_list(), expected);
}

}  // namespace
}  // namespace vek::app
