// The unfiltered holdings and notes lists on the generated medium portfolio: each call
// answers a page within the answer's limit, and the cursors chain to the whole list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "agent/alias/alias.h"
#include "agent/bridge/supervisor.h"
#include "agent/readonly/access.h"
#include "agent/server/envelope.h"
#include "agent/tools/holdings.h"
#include "agent/tools/notes.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/datetime.h"
#include "data/repo/read_cache.h"
#include "data/sql.h"

namespace vek::agent {
namespace {

// Holds the portfolio the database is meant to match, its temporary database and a read-only pool
// over the file. The generated copy is the expected answer: the paging tests collect ids through
// the pool and compare their number with the sizes of these lists. A null pool or db means that
// the setup stopped early, so each test asserts the one it needs before use.
struct MediumBook {
  vek::bench::Portfolio portfolio = vek::bench::generate(vek::bench::Size::M);
  std::unique_ptr<vek::bench::TempDatabase> db;
  std::shared_ptr<vek::data::sql::Pool> pool;
};

// Builds the book once, on first use, and keeps it until the process ends, so the tests here share
// one database. A failed step returns the book half filled instead of throwing. The pool is stored
// only after the database was built, so a non-null pool implies a non-null db.
MediumBook& medium() {
  static MediumBook* book = [] {
    auto* b = new MediumBook;
    auto db = vek::bench::TempDatabase::built(vek::bench::Size::M);
    if (!db) return b;
    auto pool = bridge::open_read_only_pool((*db)->folder() / "vek.db");
    if (pool) b->pool = *pool;
    b->db = std::move(*db);
    return b;
  }();
  return *book;
}

// Measures the serialized record, since the limit is on the bytes of the written answer and not on
// the number of rows.
template <class Dto>
size_t answer_size(const Dto& dto) {
  std::string text;
  EXPECT_TRUE(record::record_write(dto, text));
  return text.size();
}

TEST(ListPagingAtM, HoldingsWithAndWithoutLotsComeInPagesThatChainToEveryHolding) {
  MediumBook& m = medium();
  ASSERT_TRUE(m.pool);
  const tools::PortfolioSource source{m.pool, m.db->folder(), [] { return vek::core::now_utc(); }, {}};
  // The first round leaves include_lots unset and the second sets it. Params and the seen set
  // start fresh, so no cursor crosses from one round to the other.
  for (const bool lots : {false, true}) {
    tools::ListHoldingsParams params;
    if (lots) params.include_lots = true;
    std::set<std::pair<std::string, std::string>> seen;
    size_t pages = 0;
    for (;;) {
      auto got = tools::list_holdings_body(source, params);
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_LE(answer_size(*got), server::kMaxResultBytes) << "page " << pages << (lots ? " with lots" : "");
      // Every page must bring at least one row, or following the cursor would make no progress.
      ASSERT_FALSE(got->holdings.empty());
      // A holding is identified by account and security together, as one security may be held in
      // several accounts. The insert reports false when a pair was already on an earlier page.
      for (const auto& h : got->holdings)
        EXPECT_TRUE(seen.insert({h.account_id, h.security_id}).second) << h.security_id << " twice";
      ++pages;
      // The cursor and the truncated flag must agree: a page without a cursor is the last and is
      // not truncated, and any other page is.
      if (!got->page.next_cursor) {
        EXPECT_FALSE(got->page.truncated);
        break;
      }
      EXPECT_TRUE(got->page.truncated);
      params.cursor = got->page.next_cursor;
    }
    // With a single page the chaining would not be exercised at all.
    EXPECT_GT(pages, 1u) << "the whole list is over the answer's limit";
    EXPECT_EQ(seen.size(), m.portfolio.holdings.size());
  }
}

// Each page of a long list with every lot takes its rows from the whole list worked out once
// for the file's version; a commit between two pages makes the next one work it out again.
TEST(ListPagingAtM, TheWholeListWithLotsIsWorkedOutOncePerVersionOfTheFile) {
  MediumBook& m = medium();
  ASSERT_TRUE(m.db);
  // This test commits an update, so it works on its own copy and leaves the shared book as the
  // other tests expect it.
  auto own = m.db->copy();
  ASSERT_TRUE(own) << own.error().fmt();
  auto pool = bridge::open_read_only_pool((*own)->folder() / "vek.db");
  ASSERT_TRUE(pool);
  const tools::PortfolioSource source{*pool, (*own)->folder(), [] { return vek::core::now_utc(); }, {}};
  const auto& cache = readonly::repository_over(*pool).read_cache();

  tools::ListHoldingsParams params;
  params.include_lots = true;
  auto first = tools::list_holdings_body(source, params);
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_TRUE(first->page.next_cursor);
  // A copy of the counters after the first page, to be compared with their state after the last
  // one.
  const auto worked_out = cache.reads();
  params.cursor = first->page.next_cursor;
  size_t later_pages = 0;
  for (;;) {
    auto got = tools::list_holdings_body(source, params);
    ASSERT_TRUE(got) << got.error().message;
    ++later_pages;
    if (!got->page.next_cursor) break;
    params.cursor = got->page.next_cursor;
  }
  EXPECT_GE(later_pages, 1u);
  EXPECT_EQ(cache.reads(), worked_out) << "the later pages read and worked out nothing";
  // Sums the counts of the keys that begin with the whole list's prefix. It asks the cache again
  // on each call, so the same lambda serves before and after the commit.
  auto lists_built = [&] {
    uint64_t n = 0;
    for (const auto& [key, count] : cache.reads().values_by_key)
      if (key.starts_with(tools::kWholeListKey)) n += count;
    return n;
  };
  EXPECT_EQ(lists_built(), 1u) << "one whole list for every page of it";

  // A commit: the second page is worked out again and shows the stored quantity.
  const auto& moved = first->holdings.front();
  // The answer carries an alias for the account, while the UPDATE needs the stored id.
  const auto account = alias::resolve_account(*pool, moved.account_id);
  ASSERT_TRUE(account);
  {
    // The block ends the connection's life before the list is asked for again.
    auto conn = (*own)->repo().connection();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(
        (*conn)->execute("UPDATE holdings SET quantity = '123456' WHERE account_id = ? AND security_id = ?",
                         {account->str(), moved.security_id}));
  }
  // Without a cursor the first page is asked for again, where the changed holding is expected
  // still at the front.
  params.cursor.reset();
  auto again = tools::list_holdings_body(source, params);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(lists_built(), 2u);
  EXPECT_EQ(again->holdings.front().quantity.to_string(), "123456");
}

TEST(ListPagingAtM, NotesComeInPagesThatChainToEveryNote) {
  MediumBook& m = medium();
  ASSERT_TRUE(m.pool);
  // Listing gets no note writer here, so the null one must be accepted.
  const tools::NotesScope scope{m.pool, nullptr, [] { return vek::core::now_utc(); }};
  tools::ListNotesParams params;
  std::set<std::string> seen;
  size_t pages = 0;
  for (;;) {
    auto got = tools::list_notes_body(scope, params);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_LE(answer_size(*got), server::kMaxResultBytes) << "page " << pages;
    ASSERT_FALSE(got->notes.empty());
    for (const auto& n : got->notes) EXPECT_TRUE(seen.insert(n.id).second) << n.id << " twice";
    ++pages;
    if (!got->page.next_cursor) break;
    params.cursor = got->page.next_cursor;
  }
  EXPECT_GT(pages, 1u);
  // The set holds each id once, so equal sizes mean that no generated note was left out.
  EXPECT_EQ(seen.size(), m.portfolio.notes.size());

  // A cursor of another list is refused, never read as a place in this one.
  params.cursor = "bm90LWEtY3Vyc29y";
  auto stale = tools::list_notes_body(scope, params);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().code, ErrorCode::InvalidParams);
}

}  // namespace
}  // namespace vek::agent
