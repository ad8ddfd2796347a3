// The unfiltered holdings and notes lists on the generated medium portfolio: each call
// answers a page within the answer's limit, and the cursors chain to the whole list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "agent/bridge/supervisor.h"
#include "agent/server/envelope.h"
#include "agent/tools/holdings.h"
#include "agent/tools/notes.h"
#include "bench/support/portfolio.h"
#include "bench/support/store.h"
#include "core/datetime.h"

namespace vek::agent {
namespace {

struct MediumBook {
  vek::bench::Portfolio portfolio = vek::bench::generate(vek::bench::Size::M);
  std::unique_ptr<vek::bench::TempDatabase> db;
  std::shared_ptr<vek::data::sql::Pool> pool;
};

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
  for (const bool lots : {false, true}) {
    tools::ListHoldingsParams params;
    if (lots) params.include_lots = true;
    std::set<std::pair<std::string, std::string>> seen;
    size_t pages = 0;
    for (;;) {
      auto got = tools::list_holdings_body(source, params);
      ASSERT_TRUE(got) << got.error().message;
      EXPECT_LE(answer_size(*got), server::kMaxResultBytes) << "page " << pages << (lots ? " with lots" : "");
      ASSERT_FALSE(got->holdings.empty());
      for (const auto& h : got->holdings)
        EXPECT_TRUE(seen.insert({h.account_id, h.security_id}).second) << h.security_id << " twice";
      ++pages;
      if (!got->page.next_cursor) {
        EXPECT_FALSE(got->page.truncated);
        break;
      }
      EXPECT_TRUE(got->page.truncated);
      params.cursor = got->page.next_cursor;
    }
    EXPECT_GT(pages, 1u) << "the whole list is over the answer's limit";
    EXPECT_EQ(seen.size(), m.portfolio.holdings.size());
  }
}

TEST(ListPagingAtM, NotesComeInPagesThatChainToEveryNote) {
  MediumBook& m = medium();
  ASSERT_TRUE(m.pool);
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
  EXPECT_EQ(seen.size(), m.portfolio.notes.size());

  // A cursor of another list is refused, never read as a place in this one.
  params.cursor = "bm90LWEtY3Vyc29y";
  auto stale = tools::list_notes_body(scope, params);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().code, ErrorCode::InvalidParams);
}

}  // namespace
}  // namespace vek::agent
