// The small callbacks views hand to the toolkit: the "#" field, the module card's menu press
// and the import review look-up.
#include <gtest/gtest.h>

#include "app/logic/kit/components/view_callbacks.h"
#include "app/logic/window/keymap/view_lookups.h"

namespace vek::app::components {
namespace {

// Gives each test a reactive scope of its own, so signals created through run() are released when
// the test ends.
struct ViewCallbacks : ::testing::Test {
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  template <class F>
  void run(F&& f) {
    scope.run(std::forward<F>(f));
  }
  reactive::Scope scope;
};

// White space is removed anywhere in the text, not just at the ends, and a "#" is always put in
// front, so "#7" becomes "##7".
TEST(HashPrefixed, DropsEveryKindOfWhiteSpace) {
  // The literals are split after each hex escape because a following a, b or c would be read as
  // more hex digits of that escape.
  const struct {
    std::string entered, stored;
  } cases[] = {
      {"", "#"},
      {"  12 34\t56 ", "#123456"},
      {"\xc2\xa0"
       "ab\xe2\x80\x83"
       "c\xe3\x80\x80",
       "#abc"},  // no-break, em and ideographic spaces
      {"\xe2\x80\x8b"
       "x",
       "#\xe2\x80\x8bx"},  // a zero-width space is not white space
      {"#7", "##7"},
  };
  for (const auto& c : cases) EXPECT_EQ(hash_prefixed(c.entered), c.stored) << c.entered;
}

// Both the phase and the button must match; any other press is passed on with Continue and opens
// nothing. The menu point is the card's origin plus the position inside it: 100 + 5 and 40 + 6
// give 105, 46.
TEST(ModuleMenuPress, OnlyASecondaryPressOpensTheMenuWhereItWas) {
  std::vector<state::WindowPoint> opened;
  const auto show = [&](state::WindowPoint p) { opened.push_back(p); };
  const state::WindowPoint origin{100, 40};
  EXPECT_EQ(module_menu_on_press({PointerPhase::Down, PointerButton::Primary, 5, 6}, origin, show),
            EventFlow::Continue);
  EXPECT_EQ(module_menu_on_press({PointerPhase::Up, PointerButton::Secondary, 5, 6}, origin, show),
            EventFlow::Continue);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(module_menu_on_press({PointerPhase::Down, PointerButton::Secondary, 5, 6}, origin, show),
            EventFlow::Stop);
  EXPECT_EQ(opened, (std::vector<state::WindowPoint>{{105, 46}}));
}

// Enter is bound twice, with the global binding listed first, so finding ImportCommit shows that
// the lookup goes by context and not by order. On Settings the same key finds nothing, even though
// the global binding exists.
TEST_F(ViewCallbacks, KeyLookups) {
  using namespace core::keymap;
  Keymap keymap;
  const KeyChord enter{Key::named(NamedKey::Enter)};
  keymap.bindings.push_back(
      {{enter}, KeyContext::global(), KeymapAction::plain(KeymapAction::Kind::SyncNow)});
  keymap.bindings.push_back(
      {{enter}, KeyContext::in_view("import_review"), KeymapAction::plain(KeymapAction::Kind::ImportCommit)});
  const KeyChord escape{Key::named(NamedKey::Escape)};
  keymap.bindings.push_back(
      {{escape}, KeyContext::global(), KeymapAction::plain(KeymapAction::Kind::ImportCancel)});
  EXPECT_EQ(app::keymap::lookup_page_own(keymap, state::View::ImportReview, enter),
            KeymapAction::plain(KeymapAction::Kind::ImportCommit));
  // Global does not count, nor another page's own context.
  EXPECT_EQ(app::keymap::lookup_page_own(keymap, state::View::ImportReview, escape), std::nullopt);
  EXPECT_EQ(app::keymap::lookup_page_own(keymap, state::View::Settings, enter), std::nullopt);

  // The signal is created inside the scope so that it has an owner; a key not in the map gives no
  // value rather than a default.
  run([] {
    auto map = reactive::create_signal(std::map<std::string, int>{{"x", 1}});
    EXPECT_EQ(app::keymap::lookup_entry(map, "x"), 1);
    EXPECT_EQ(app::keymap::lookup_entry(map, "y"), std::nullopt);
  });
}

}  // namespace
}  // namespace vek::app::components
