// The tag filter of the transaction and account lists, and pinning a security.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/window/display/tag_helpers.h"
#include "app/logic/window/tags/tag_state.h"
#include "reactive/reactive.h"

namespace vek::app::tags {
namespace tag_state_test {

state::SymbolTagMap symbol_map(const std::vector<std::pair<std::string, std::vector<std::string>>>& entries) {
  std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>> map;
  for (const auto& [symbol, ids] : entries) {
    std::vector<core::TagId> list;
    for (const auto& id : ids) list.emplace_back(id);
    map.emplace(core::SecurityId(symbol), std::make_shared<const std::vector<core::TagId>>(std::move(list)));
  }
  return std::make_shared<const decltype(map)>(std::move(map));
}

state::TagColorMap colour_map(const std::vector<std::pair<std::string, std::string>>& names) {
  std::vector<core::Tag> tags;
  for (const auto& [id, name] : names) {
    core::Tag t;
    t.id = core::TagId(id);
    t.name = name;
    tags.push_back(std::move(t));
  }
  return window::resolved_tag_colors(tags);
}

TEST(TagTerms, EveryTermStartsSomeTagName) {
  const auto symbols = symbol_map({{"XOM", {"t1", "t2", "gone"}}, {"ORPHAN", {"gone"}}, {"AAPL", {"t3"}}});
  const auto colors = colour_map({{"t1", "Tech Giants"}, {"t2", "Energy"}, {"t3", "Big\u00a0Tech"}});
  struct Case {
    const char* symbol;
    std::vector<std::string> terms;
    bool want;
  };
  const Case cases[] = {
      {"XOM", {}, true},              // no terms
      {"NOPE", {}, true},             // no terms, even without tags
      {"XOM", {"te"}, true},          // "techgiants"
      {"XOM", {"techg"}, true},       // white space removed
      {"XOM", {"te", "en"}, true},    // each term its own name
      {"XOM", {"te", "oil"}, false},  // one term matches nothing
      {"XOM", {"giants"}, false},     // a prefix, not a substring
      {"NOPE", {"te"}, false},        // symbol absent
      {"xom", {"te"}, false},         // symbols compare exactly
      {"ORPHAN", {"g"}, false},       // no name found for its tags
      {"AAPL", {"bigt"}, true},       // no-break space is white space too
  };
  for (const Case& c : cases)
    EXPECT_EQ(matches_tag_terms(core::SecurityId(c.symbol), c.terms, symbols, colors), c.want)
        << c.symbol << " " << c.terms.size();
  EXPECT_FALSE(matches_tag_terms(core::SecurityId("XOM"), {"te"}, nullptr, colors));
  EXPECT_FALSE(matches_tag_terms(core::SecurityId("XOM"), {"te"}, symbols, nullptr));
}

TEST(SecurityPins, AddsOnceIgnoringAsciiCase) {
  auto scope = reactive::Scope::root().child();
  scope.run([] {
    using Pin = core::config::SidebarPinConfig;
    auto pinned =
        reactive::create_signal(std::vector<Pin>{{Pin::Workspace{"aapl"}}, {Pin::Security{"AAPL", "Apple"}}});
    int notified = 0;
    reactive::create_effect([&] {
      pinned.track();
      ++notified;
    });
    ASSERT_EQ(notified, 1);

    pins::add_security_pin(pinned, "aapl", "Apple Inc.");
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(pinned.get_untracked().size(), 2u);

    pins::add_security_pin(pinned, "msft", "Microsoft");
    EXPECT_EQ(notified, 2);
    ASSERT_EQ(pinned.get_untracked().size(), 3u);
    EXPECT_EQ(pinned.get_untracked()[2], (Pin{Pin::Security{"msft", "Microsoft"}}));

    // A workspace pin of the same text is no security pin.
    auto only_workspace = reactive::create_signal(std::vector<Pin>{{Pin::Workspace{"NVDA"}}});
    pins::add_security_pin(only_workspace, "NVDA", "Nvidia");
    EXPECT_EQ(only_workspace.get_untracked().size(), 2u);
  });
}

}  // namespace tag_state_test
}  // namespace vek::app::tags
