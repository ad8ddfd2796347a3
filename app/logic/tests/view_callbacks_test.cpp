// The small callbacks views hand to the toolkit: keyed statistic texts, the "#" field, the
// module card's menu press, the generic signal callbacks and the import review look-up.
#include <gtest/gtest.h>

#include "app/logic/kit/components/view_callbacks.h"
#include "app/logic/window/keymap/view_lookups.h"

namespace vek::app::components {
namespace {

struct ViewCallbacks : ::testing::Test {
  void SetUp() override { scope = reactive::Scope::root().child(); }
  void TearDown() override { scope.dispose(); }
  template <class F>
  void run(F&& f) {
    scope.run(std::forward<F>(f));
  }
  reactive::Scope scope;
};

TEST_F(ViewCallbacks, KeyedTextsShowADashOnlyForAMissingKey) {
  run([] {
    auto texts = reactive::create_signal(KeyedTexts{});
    auto label = reactive::create_signal(std::string("stale"));
    bind_keyed_text(texts, "pe", label);
    EXPECT_EQ(label.get_untracked(), "—");
    texts.set({{"pe", ""}});
    EXPECT_EQ(label.get_untracked(), "");
    texts.set({{"pe", "21.4"}, {"pb", "3.1"}});
    EXPECT_EQ(label.get_untracked(), "21.4");
    EXPECT_EQ(keyed_text(texts, "dy"), "—");
  });
}

TEST(HashPrefixed, DropsEveryKindOfWhiteSpace) {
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

TEST_F(ViewCallbacks, GenericCallbacksSetClearAndForward) {
  run([] {
    auto open = reactive::create_signal(true);
    auto choice = reactive::create_signal(std::optional<int>(3));
    auto result = reactive::create_signal(0);
    std::vector<int> handled;
    const std::function<void(const int&)> handler = [&](const int& e) { handled.push_back(e); };

    select_and_close<int, int>(handler, open, choice)(7);
    EXPECT_FALSE(open.get_untracked());
    EXPECT_EQ(choice.get_untracked(), std::nullopt);

    open.set(true);
    handle_and_close<int>(handler, open)(8);
    EXPECT_FALSE(open.get_untracked());
    EXPECT_EQ(handled, (std::vector<int>{7, 8}));

    open.set(true);
    close_on_event<int>(open)(0);
    EXPECT_FALSE(open.get_untracked());

    store_handler_result<int, int>([](const int& e) { return e * 2; }, result)(21);
    EXPECT_EQ(result.get_untracked(), 42);

    choice.set(5);
    // entry.h has a setter of the same name and parameters; take the one that returns a callback.
    std::function<void()> (*const clear_later)(reactive::Signal<std::optional<int>>) = &clear_optional<int>;
    clear_later(choice)();
    EXPECT_EQ(choice.get_untracked(), std::nullopt);

    std::pair<std::string, std::string> forwarded;
    forward_two_texts([&](std::string a, std::string b) { forwarded = {a, b}; }, "tag-1", "AAPL")();
    EXPECT_EQ(forwarded, (std::pair<std::string, std::string>{"tag-1", "AAPL"}));

    struct Record {
      TextPairs pairs;
      TextPairs others;
    };
    auto record = reactive::create_signal(Record{{{"a", "1"}}, {{"b", "2"}}});
    EXPECT_EQ(first_list_of(record, &Record::pairs)(), (TextPairs{{"a", "1"}}));
  });
}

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
  EXPECT_EQ(app::keymap::lookup_import_review(keymap, enter),
            KeymapAction::plain(KeymapAction::Kind::ImportCommit));
  EXPECT_EQ(app::keymap::lookup_import_review(keymap, escape), std::nullopt);  // Global does not count

  std::optional<std::pair<std::string, std::string>> slot = std::pair<std::string, std::string>{"a", "b"};
  EXPECT_EQ(app::keymap::take_text_pair(slot), (std::pair<std::string, std::string>{"a", "b"}));
  EXPECT_EQ(slot, std::nullopt);
  EXPECT_EQ(app::keymap::take_text_pair(slot), std::nullopt);

  run([] {
    auto map = reactive::create_signal(std::map<std::string, int>{{"x", 1}});
    EXPECT_EQ(app::keymap::lookup_entry(map, "x"), 1);
    EXPECT_EQ(app::keymap::lookup_entry(map, "y"), std::nullopt);
  });
}

}  // namespace
}  // namespace vek::app::components
