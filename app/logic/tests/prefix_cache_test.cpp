/*
 * Exercises a bounded cache of search results keyed by query text: how keys are normalised, which
 * entry goes when it is full, when an entry expires, and how its limits are read from settings.
 * Stored quotes carry a telling symbol, so a lookup shows which insertion it returned. The expiry
 * test moves a manual clock instead of waiting. The last test runs the shared wrapper from several
 * threads, then checks from one thread that entries and eviction queue still match.
 */
#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "app/logic/window/state/prefix_cache.h"

namespace vek::app::state {
namespace {

using namespace std::chrono_literals;

std::vector<RemoteQuote> quotes(std::string symbol) {
  return {RemoteQuote{std::move(symbol), "n", "NMS", "EQUITY"}};
}

TEST(PrefixCacheKeys, TrimsAndFoldsOnlyAsciiLetters) {
  PrefixCache cache(10, 300);
  cache.insert("AAPL", quotes("AAPL"));
  EXPECT_EQ(cache.get(" aapl "), quotes("AAPL"));
  EXPECT_EQ(cache.get("Aapl"), quotes("AAPL"));
  cache.insert("\u00C4", quotes("UPPER"));  // Ä
  cache.insert("\u00E4", quotes("LOWER"));  // ä
  // AAPL and the two umlauts make three keys: folding stops at ASCII, so the upper and lower case
  // umlauts stay apart.
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.get("\u00C4"), quotes("UPPER"));
  EXPECT_EQ(cache.get("\u00E4"), quotes("LOWER"));
  // A blank query is never stored and never found.
  cache.insert(" \t", quotes("X"));
  cache.insert("", quotes("X"));
  EXPECT_EQ(cache.size(), 3u);
  EXPECT_EQ(cache.get(""), std::nullopt);
  EXPECT_EQ(cache.get("\u3000"), std::nullopt);  // ideographic space
}

TEST(PrefixCacheEviction, OldestFirstInsertionGoesAndARefreshKeepsItsTurn) {
  struct Case {
    const char* what;
    uint64_t capacity;
    std::vector<const char*> inserted;
    std::vector<const char*> kept;
    std::vector<const char*> gone;
  };
  // First case, capacity 2: a and b fill the queue, the second a renews its value but stays in
  // front, and c therefore pushes a out. In the last case "A" and " a" are one key, so the same
  // happens. A capacity of 0 acts as 1, which is why b is still held.
  const Case cases[] = {
      {"refresh does not move a", 2, {"a", "b", "a", "c"}, {"b", "c"}, {"a"}},
      {"capacity zero holds one", 0, {"a", "b"}, {"b"}, {"a"}},
      {"within capacity nothing goes", 3, {"a", "b", "c"}, {"a", "b", "c"}, {}},
      {"one key per query however written", 2, {"A", " a", "b", "c"}, {"b", "c"}, {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PrefixCache cache(c.capacity, 300);
    for (const char* q : c.inserted) cache.insert(q, quotes(q));
    for (const char* q : c.kept) EXPECT_TRUE(cache.get(q).has_value()) << q;
    for (const char* q : c.gone) EXPECT_FALSE(cache.get(q).has_value()) << q;
  }
  PrefixCache refreshed(2, 300);
  refreshed.insert("a", quotes("old"));
  refreshed.insert("a", quotes("new"));
  EXPECT_EQ(refreshed.get("a"), quotes("new"));
}

TEST(PrefixCacheLifetime, AnEntryExactlyTtlOldIsServedAndLaterDropped) {
  auto clock = std::make_shared<data::ManualClock>();
  PrefixCache cache(2, 300, clock);
  cache.insert("msft", quotes("MSFT"));
  // An age equal to the lifetime still counts as valid; the nanosecond below takes it past the
  // limit.
  clock->advance(300s);
  EXPECT_EQ(cache.get("msft"), quotes("MSFT"));
  clock->advance(1ns);
  EXPECT_EQ(cache.get("msft"), std::nullopt);
  // The failed lookup itself removed the expired entry, as nothing else touched the cache in
  // between.
  EXPECT_EQ(cache.size(), 0u);
  // The expired key left the eviction queue too: two new keys both fit.
  cache.insert("x", quotes("X"));
  cache.insert("y", quotes("Y"));
  EXPECT_TRUE(cache.get("x").has_value());
  EXPECT_TRUE(cache.get("y").has_value());
  // A refresh restarts the lifetime.
  clock->advance(200s);
  cache.insert("x", quotes("X2"));
  clock->advance(200s);
  // x was renewed 200 s ago and y was stored 400 s ago, so with a lifetime of 300 s just x is
  // left.
  EXPECT_EQ(cache.get("x"), quotes("X2"));
  EXPECT_EQ(cache.get("y"), std::nullopt);
  // A lifetime too long for a duration does not wrap round into an instant expiry.
  PrefixCache lasting(2, std::numeric_limits<uint64_t>::max(), clock);
  lasting.insert("ibm", quotes("IBM"));
  clock->advance(std::chrono::hours(24 * 365 * 100));
  EXPECT_EQ(lasting.get("ibm"), quotes("IBM"));
}

TEST(PrefixCacheFromConfig, ZeroMissingOrInvalidValuesTakeTheDefaults) {
  struct Case {
    const char* what;
    core::config::ConfigTable search;
    uint64_t capacity;
    int64_t ttl;
  };
  using core::config::ConfigTable;
  // The two numbers are the capacity and the lifetime in seconds. Zero is a readable number but
  // takes the default like an invalid one, while 1 is kept as a capacity.
  const Case cases[] = {
      {"missing", {}, 200, 300},
      {"zero", {{"prefix_cache_size", 0}, {"prefix_cache_ttl_sec", 0}}, 200, 300},
      {"one", {{"prefix_cache_size", 1}, {"prefix_cache_ttl_sec", 5}}, 1, 5},
      {"negative and fractional", {{"prefix_cache_size", -1}, {"prefix_cache_ttl_sec", 1.5}}, 200, 300},
      {"text", {{"prefix_cache_size", "50"}}, 200, 300},
  };
  for (const auto& c : cases) {
    core::config::LayeredConfig layers;
    layers.user["search"] = c.search;
    PrefixCache cache = prefix_cache_from_config(layers);
    EXPECT_EQ(cache.capacity(), c.capacity) << c.what;
    EXPECT_EQ(cache.ttl().count(), c.ttl) << c.what;
  }
}

TEST(SharedPrefixCache, EightThreadsInsertingAtOnceKeepTheCacheWhole) {
  // The 1600 keys used below are all different and far more than the 64 places, so the threads
  // keep evicting each other's entries while they insert.
  SharedPrefixCache cache(PrefixCache(64, 300));
  constexpr int kThreads = 8, kPerThread = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&cache, t] {
      for (int i = 0; i < kPerThread; ++i) {
        std::string q = "q" + std::to_string(t) + "-" + std::to_string(i);
        // Another thread may push this key out at once, so the result of the lookup that follows
        // is not checked.
        cache.insert(q, quotes(q));
        (void)cache.get(q);
      }
    });
  }
  // Joining first makes the counts below stable; a std::thread destroyed while still joinable
  // would also end the program.
  for (auto& th : threads) th.join();
  int found = 0;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kPerThread; ++i)
      if (cache.get("q" + std::to_string(t) + "-" + std::to_string(i))) ++found;
  // Which keys survive depends on how the threads interleave, but their number does not: each
  // insertion beyond the 64th evicts one. The lifetime of 300 s has to outlast the test.
  EXPECT_EQ(found, 64);
  // Queue and entries still agree: 64 fresh keys replace exactly the 64 held ones.
  for (int i = 0; i < 64; ++i) cache.insert("fresh" + std::to_string(i), quotes("F"));
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(cache.get("fresh" + std::to_string(i)).has_value()) << i;
  // A key still found here would be an entry that the eviction queue had lost track of.
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kPerThread; ++i)
      EXPECT_FALSE(cache.get("q" + std::to_string(t) + "-" + std::to_string(i)));
}

}  // namespace
}  // namespace vek::app::state
