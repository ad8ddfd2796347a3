/*
 * Exercises the search index on real folders: how it is opened, rebuilt and locked, what queries
 * return and in which order, and when changes become visible. Most cases follow one path: open the
 * index, add or upsert documents, commit, then compare the hits, since a search sees committed
 * documents only. Where the stored state itself matters, helpers open the same folder a second
 * time through Xapian and look documents up by their unique term. The query cases share a fixture
 * that fills a fresh index for each test, so no test sees another's changes. The last two cases
 * cover the timed commit loop and searches running beside a writer.
 */
#include <gtest/gtest.h>
#include <xapian.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/search_hit.h"
#include "data/clock.h"
#include "data/runtime.h"
#include "data/search/document.h"
#include "data/search/index.h"
#include "temp_dir.h"

namespace vek::data::search {
namespace {

using core::HitKind;
using core::SearchHit;

// Opens the index and checks whether it was newly made or reused. A failure is recorded with
// EXPECT and answered with null, because ASSERT cannot return from a function with a result;
// callers test the pointer before they use it.
std::shared_ptr<Index> open_ok(const std::filesystem::path& data_dir, bool expect_created) {
  auto opened = Index::open(data_dir);
  EXPECT_TRUE(opened.ok()) << (opened.ok() ? "" : opened.error().fmt());
  if (!opened.ok()) return nullptr;
  EXPECT_EQ(opened->created, expect_created);
  return opened->index;
}

// The documents of the folder's committed state whose unique term is `key`.
size_t committed_docs_with_key(const std::filesystem::path& data_dir, const std::string& key) {
  // A separate read-only view of the last commit. Xapian lets readers open a database while a
  // writer holds it, so this works with the index under test still open.
  Xapian::Database db(Index::folder(data_dir).string());
  // The term frequency is the number of documents carrying the term: 0 when the key is absent, 1
  // when upserts replaced correctly, 2 or more if a duplicate got in.
  return db.get_termfreq(document::unique_term(key));
}

std::string ref_id_of_marker(const std::filesystem::path& data_dir) {
  Xapian::Database db(Index::folder(data_dir).string());
  const std::string term = document::unique_term(document::marker_key());
  auto it = db.postlist_begin(term);
  return it == db.postlist_end(term) ? "<none>" : db.get_document(*it).get_value(document::kRefId);
}

// A glass index written by another build: an optional marker with the given ref_id and
// one security document.
void write_foreign_index(const std::filesystem::path& data_dir, const std::string* marker_ref_id) {
  std::filesystem::create_directories(Index::folder(data_dir));
  // The writable handle holds the folder's lock until this function returns, so a test can open
  // the index right afterwards.
  Xapian::WritableDatabase db(Index::folder(data_dir).string(), Xapian::DB_CREATE_OR_OVERWRITE);
  if (marker_ref_id) {
    document::Fields marker = document::marker_fields();
    // Changes the ref_id alone; the marker's other fields stay as they are built, so only the
    // version text makes the index stale.
    marker.ref_id = *marker_ref_id;
    db.add_document(document::build(marker));
  }
  // The document that must be gone after a rebuild: the stale cases search for "old" and expect
  // nothing.
  db.add_document(document::build(document::entry_fields("OLD", "Old Corp", "held", "ticker", "OLD")));
  db.commit();
}

// Keeps the result order, so comparing the lists also checks ranking. Accounts and tags appear by
// what they put in the ticker field, such as "Apple Savings" or "AAPL MSFT".
std::vector<std::string> tickers_of(const std::vector<SearchHit>& hits) {
  std::vector<std::string> out;
  for (const SearchHit& h : hits) out.push_back(h.ticker);
  return out;
}

TEST(SearchIndexOpen, ANewFolderGetsAnIndexWithItsMarkerAndACurrentOneIsReused) {
  testing::TempDir dir;
  {
    auto index = open_ok(dir.path(), true);
    ASSERT_TRUE(index);
    // Read from disk before the test has committed anything, so opening a new index must itself
    // commit the marker.
    EXPECT_EQ(ref_id_of_marker(dir.path()), "__schema_version__:3");
    ASSERT_TRUE(
        index->add_security_doc(core::SecurityId("AAPL"), "AAPL", "Apple Inc.", core::SecurityKind::Held));
    ASSERT_TRUE(index->commit());
  }
  // Released with the last handle: the folder's lock goes with it.
  auto again = open_ok(dir.path(), false);
  ASSERT_TRUE(again);
  // Nothing was added through this second handle; the hit can come only from what the first one
  // committed.
  EXPECT_EQ(tickers_of(again->search("apple", 10)), std::vector<std::string>{"AAPL"});
  // The marker never shows: it has no ticker or name words.
  EXPECT_TRUE(again->search("schema version", 10).empty());
}

TEST(SearchIndexOpen, AStaleOrUnreadableIndexIsEmptiedAndRebuilt) {
  // The cases below hold pointers to these two strings, so they must outlive the list.
  const std::string v2 = "__schema_version__:2";
  const std::string v3_trailing = "__schema_version__:3 ";
  struct Case {
    const char* what;
    const std::string* marker;  // null: no marker
    bool garbage = false;       // the engine's version file overwritten
  };
  const std::vector<Case> cases = {
      {"marker of version 2", &v2},
      {"no marker", nullptr},
      {"a marker text that differs by one byte", &v3_trailing},
      {"an index that cannot be read", &v2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    write_foreign_index(dir.path(), c.marker);
    const auto stray = Index::folder(dir.path()) / "stray.txt";
    // The stream is a temporary and closes at the end of the statement, so the text is on disk
    // before the index is opened. The next write relies on this too.
    std::ofstream(stray) << "left by hand";
    if (c.garbage) std::ofstream(Index::folder(dir.path()) / "iamglass", std::ios::trunc) << "not an index";
    auto index = open_ok(dir.path(), true);
    ASSERT_TRUE(index);
    EXPECT_EQ(ref_id_of_marker(dir.path()), "__schema_version__:3");
    EXPECT_TRUE(index->search("old", 10).empty());
    // Emptied, not merely replaced: what else the folder held went too. A damaged one
    // goes aside whole, for a look at what damaged it.
    const auto aside = Index::damaged_folder(dir.path());
    EXPECT_FALSE(std::filesystem::exists(stray));
    // Only the unreadable case leaves a copy aside; for a merely stale index the file is gone from
    // both places.
    EXPECT_EQ(std::filesystem::exists(aside / "stray.txt"), c.garbage);
    EXPECT_EQ(std::filesystem::exists(aside / "iamglass"), c.garbage);
  }
}

// One damaged copy is kept, the latest: damage that comes back does not fill the disk.
TEST(SearchIndexOpen, ADamagedIndexAgainReplacesTheCopyKeptAside) {
  testing::TempDir dir;
  for (const char* damage : {"first", "second"}) {
    SCOPED_TRACE(damage);
    // The first round makes the index, so created is true. The second finds the one rebuilt at the
    // end of the first round, so it is false. The handle is dropped at once, which frees the lock
    // before the file is damaged.
    ASSERT_TRUE(open_ok(dir.path(), std::string(damage) == "first"));
    std::ofstream(Index::folder(dir.path()) / "iamglass", std::ios::trunc) << damage;
    ASSERT_TRUE(open_ok(dir.path(), true));
    std::ifstream kept(Index::damaged_folder(dir.path()) / "iamglass");
    std::string text;
    // Reads one word, which is enough as each damage text is a single word. Had the older copy
    // stayed, the second round would read "first".
    kept >> text;
    EXPECT_EQ(text, damage);
  }
}

// The counterpart of the stale case: created is true in both, but with no index present there is
// nothing to empty, so the other contents stay.
TEST(SearchIndexOpen, UnrelatedFilesInAFolderWithoutAnIndexAreKept) {
  testing::TempDir dir;
  std::filesystem::create_directories(Index::folder(dir.path()) / "sub");
  std::ofstream(Index::folder(dir.path()) / "readme.txt") << "mine";
  auto index = open_ok(dir.path(), true);
  ASSERT_TRUE(index);
  EXPECT_TRUE(std::filesystem::exists(Index::folder(dir.path()) / "readme.txt"));
  EXPECT_TRUE(std::filesystem::exists(Index::folder(dir.path()) / "sub"));
}

TEST(SearchIndexOpen, ASecondWriterFailsWithTheSearchErrorAndTheFirstKeepsWorking) {
  testing::TempDir dir;
  auto first = open_ok(dir.path(), true);
  ASSERT_TRUE(first);
  // The first handle is still alive and holds the write lock, which is what makes this open fail.
  auto second = Index::open(dir.path());
  ASSERT_FALSE(second.ok());
  EXPECT_TRUE(second.error().is<DataError::Search>()) << second.error().debug();
  // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
  // rest of the message open.
  EXPECT_EQ(second.error().fmt().rfind("search index error: ", 0), 0u) << second.error().fmt();
  ASSERT_TRUE(first->add_account_doc(core::AccountId("acc-1"), "Main"));
  ASSERT_TRUE(first->commit());
  EXPECT_EQ(first->search("main", 5).size(), 1u);
}

TEST(SearchIndexOpen, AFolderPathTakenByAFileIsAnIoError) {
  testing::TempDir dir;
  // A plain file blocks the path. This is reported as an Io error, unlike a damaged index, which
  // is replaced.
  std::ofstream(Index::folder(dir.path())) << "a file where the folder goes";
  auto opened = Index::open(dir.path());
  ASSERT_FALSE(opened.ok());
  EXPECT_TRUE(opened.error().is<DataError::Io>()) << opened.error().debug();
}

// A committed index of securities, accounts and tags for the query cases.
struct SearchIndexQuery : ::testing::Test {
  // Declared before the index so that it is destroyed after it: members go in reverse order, and
  // the handle should be closed before its folder goes away.
  testing::TempDir dir;
  std::shared_ptr<Index> index;

  void SetUp() override {
    index = open_ok(dir.path(), true);
    ASSERT_TRUE(index);
    held("AAPL", "Apple Inc.");
    held("MSFT", "Microsoft Corp");
    held("BRK.B", "Berkshire Hathaway Inc. Class B");
    held("APLS", "Apples Farm Holdings");
    held("SBER", "Сбербанк России");
    held("NESN", "Nestlé SA");
    // Scores above the held Apple for "apple", yet sorts after it.
    chart_only("APPLE", "Apple Apple Apple");
    ASSERT_TRUE(index->add_account_doc(core::AccountId("acc-apple"), "Apple Savings"));
    // The member tickers are searchable words of the tag, so "msft" finds both the security and
    // this tag.
    ASSERT_TRUE(index->upsert_tag(core::TagId("tag-1"), "Apple watch", {"AAPL", "MSFT"}));
    ASSERT_TRUE(index->commit());
  }
  // A failed ASSERT leaves this helper, not SetUp, but GoogleTest then skips the test body.
  void held(const std::string& ticker, const std::string& name) {
    ASSERT_TRUE(index->add_security_doc(core::SecurityId(ticker), ticker, name, core::SecurityKind::Held));
  }
  void chart_only(const std::string& ticker, const std::string& name) {
    ASSERT_TRUE(
        index->add_security_doc(core::SecurityId(ticker), ticker, name, core::SecurityKind::ChartOnly));
  }
};

TEST_F(SearchIndexQuery, QueriesFindWhatTheirWordsAndLastPrefixMatch) {
  struct Case {
    std::string query;
    size_t limit;
    std::vector<std::string> tickers;  // in result order
  };
  // Words are joined by "or": Berkshire matches "apple inc" through "Inc." alone. Case is folded
  // for Cyrillic and accented letters too, but accents are kept, so "nestl" finds Nestlé as a
  // prefix while "nestle" does not. A dot does not split a query the way a blank does: "BRK B"
  // finds the share and "BRK.B" finds nothing.
  const std::vector<Case> cases = {
      {"aap", 10, {"AAPL", "AAPL MSFT"}},
      {"AAPL", 10, {"AAPL", "AAPL MSFT"}},
      // Whole "apple" or a word beginning with "inc"; "apples" is not "apple".
      {"apple inc", 10, {"AAPL", "BRK.B", "APPLE", "Apple Savings", "AAPL MSFT"}},
      {"BRK.B", 10, {}},
      {"BRK B", 10, {"BRK.B"}},
      {"brk", 10, {"BRK.B"}},
      {"СБЕР", 10, {"SBER"}},
      {"россии", 10, {"SBER"}},
      {"NESTLÉ", 10, {"NESN"}},
      {"nestl", 10, {"NESN"}},
      {"nestle", 10, {}},
      {"apple", 0, {}},
      {"   ", 10, {}},
      {"!!!", 10, {}},
      {"", 10, {}},
      // A dropped character after a blank leaves the last word the prefix, not everything.
      {"apples -", 10, {"APLS"}},
      {"msft", 10, {"MSFT", "AAPL MSFT"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(tickers_of(index->search(c.query, c.limit)), c.tickers) << "'" << c.query << "'";
}

TEST_F(SearchIndexQuery, HeldComeBeforeChartOnlyThenAccountsThenTagsWithTheirTargets) {
  auto hits = index->search("apple", 10);
  // Five hits: AAPL, APLS, APPLE, the account and the tag. The fixed positions used below need
  // this count, hence ASSERT.
  ASSERT_EQ(hits.size(), 5u);
  // "apple" is the last word, so a prefix: the held "Apples Farm" matches too.
  EXPECT_EQ(hits[0].kind, HitKind::Held);
  EXPECT_EQ(hits[1].kind, HitKind::Held);
  // The order of the two held hits is left open; the swap puts AAPL first either way.
  if (hits[1].ticker == "AAPL") std::swap(hits[0], hits[1]);
  EXPECT_EQ(hits[1].ticker, "APLS");
  // With APLS removed, positions 0 to 3 are the held share, the chart-only one, the account and
  // the tag.
  hits.erase(hits.begin() + 1);
  EXPECT_EQ(hits[0].target, core::SearchTarget(core::SecurityId("AAPL")));
  EXPECT_EQ(hits[0].kind, HitKind::Held);
  EXPECT_EQ(hits[0].rank, 0);
  EXPECT_EQ(hits[1].target, core::SearchTarget(core::SecurityId("APPLE")));
  EXPECT_EQ(hits[1].kind, HitKind::ChartOnly);
  EXPECT_EQ(hits[1].rank, 15);
  EXPECT_EQ(hits[2].target, core::SearchTarget(core::AccountId("acc-apple")));
  EXPECT_EQ(hits[2].kind, HitKind::Account);
  EXPECT_EQ(hits[2].ticker, "Apple Savings");
  EXPECT_EQ(hits[2].name, "Apple Savings");
  EXPECT_EQ(hits[3].target, core::SearchTarget(core::TagId("tag-1")));
  // A tag carries the kind Remote, so its target is what tells it apart; its members, joined by a
  // blank, stand in the ticker field.
  EXPECT_EQ(hits[3].kind, HitKind::Remote);
  EXPECT_EQ(hits[3].rank, 50);
  EXPECT_EQ(hits[3].ticker, "AAPL MSFT");
  EXPECT_EQ(hits[3].name, "Apple watch");
  for (const SearchHit& h : hits) {
    EXPECT_FALSE(h.type_label);
    EXPECT_FALSE(h.detail);
  }
}

TEST_F(SearchIndexQuery, ALimitKeepsTheBestOfTheFirstGroupOnly) {
  for (int i = 0; i < 20; ++i) {
    // Scores differ: more "fund" words in a shorter name score higher.
    std::string name = "Fund";
    // i % 4 and i % 5 together differ for each i below 20, so all names differ. i = 15 gives "Fund
    // Fund Fund Fund", while i = 7 gives the same four followed by "Growth Value" twice.
    for (int k = 0; k < i % 4; ++k) name += " Fund";
    for (int k = 0; k < i % 5; ++k) name += " Growth Value";
    held("F" + std::to_string(i), name);
  }
  // As dense in "fund" as the best held name, so a cut by score alone could let the account or the
  // tag into the top three.
  ASSERT_TRUE(index->add_account_doc(core::AccountId("acc-fund"), "Fund Fund Fund Fund"));
  ASSERT_TRUE(index->upsert_tag(core::TagId("tag-fund"), "Fund Fund Fund Fund", {}));
  ASSERT_TRUE(index->commit());
  const auto all = index->search("fund", 50);
  // Twenty securities, one account and one tag; no fixture document has a word beginning with
  // "fund".
  ASSERT_EQ(all.size(), 22u);
  const auto three = index->search("fund", 3);
  ASSERT_EQ(three.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(three[i], all[i]);
    EXPECT_EQ(three[i].kind, HitKind::Held);
  }
}

TEST_F(SearchIndexQuery, ChangesShowOnlyAfterACommit) {
  ASSERT_TRUE(index->upsert_security("ZZZ", "ZZZ", "Sleepy Co", "held"));
  EXPECT_TRUE(index->dirty());
  EXPECT_TRUE(index->search("sleepy", 5).empty());
  ASSERT_TRUE(index->commit());
  EXPECT_FALSE(index->dirty());
  EXPECT_EQ(tickers_of(index->search("sleepy", 5)), std::vector<std::string>{"ZZZ"});
}

TEST_F(SearchIndexQuery, UpsertsReplaceByKeyAndTwoBeforeACommitLeaveOneDocument) {
  ASSERT_TRUE(index->upsert_security("AAPL", "AAPL", "Apple Computer", "chart_only"));
  // Replaces both the fixture's committed AAPL and the pending version above, so "computer" must
  // never be found.
  ASSERT_TRUE(index->upsert_security("AAPL", "AAPL", "Apple Incorporated", "held"));
  ASSERT_TRUE(index->commit());
  EXPECT_EQ(committed_docs_with_key(dir.path(), "ticker:AAPL"), 1u);
  EXPECT_TRUE(index->search("computer", 5).empty());
  EXPECT_EQ(tickers_of(index->search("incorporated", 5)), std::vector<std::string>{"AAPL"});

  // A new tag is found by its name; its members arrive with the next upsert.
  ASSERT_TRUE(index->upsert_tag(core::TagId("tag-2"), "Dividend kings", {}));
  ASSERT_TRUE(index->commit());
  auto hits = index->search("kings", 5);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].ticker, "");
  ASSERT_TRUE(index->upsert_tag(core::TagId("tag-2"), "Dividend kings", {"KO", "PG"}));
  ASSERT_TRUE(index->commit());
  EXPECT_EQ(tickers_of(index->search("ko", 5)), std::vector<std::string>{"KO PG"});
  EXPECT_EQ(committed_docs_with_key(dir.path(), "tag:tag-2"), 1u);

  // An account without a nickname goes under its id, in both texts.
  core::Account account;
  account.id = core::AccountId("ACC-77");
  ASSERT_TRUE(index->upsert_account(account));
  ASSERT_TRUE(index->commit());
  // The id ACC-77 is found by two separate words, so the hyphen splits it when it is indexed.
  hits = index->search("acc 77", 5);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].ticker, "ACC-77");
  EXPECT_EQ(hits[0].name, "ACC-77");
}

TEST_F(SearchIndexQuery, DeletingATagRemovesItsDocumentAndAnUnknownTagStillMarksDirty) {
  // Nothing matches this id: the index turns dirty all the same, and the commit leaves the
  // existing tag in place.
  index->delete_tag(core::TagId("tag-unknown"));
  EXPECT_TRUE(index->dirty());
  ASSERT_TRUE(index->commit());
  EXPECT_EQ(index->search("watch", 5).size(), 1u);
  index->delete_tag(core::TagId("tag-1"));
  ASSERT_TRUE(index->commit());
  EXPECT_TRUE(index->search("watch", 5).empty());
  EXPECT_EQ(committed_docs_with_key(dir.path(), "tag:tag-1"), 0u);
}

TEST_F(SearchIndexQuery, ClearDropsCommittedAndPendingDocumentsAtTheNextCommit) {
  ASSERT_TRUE(index->upsert_security("NEW", "NEW", "Pending Co", "held"));
  // Drops the marker together with the other documents. It has to be written again before the
  // commit, or the next open would meet an index without a marker and rebuild it.
  index->clear();
  // Searches keep the old snapshot until the commit.
  EXPECT_EQ(index->search("msft", 5).size(), 2u);
  ASSERT_TRUE(index->write_schema_version());
  ASSERT_TRUE(index->commit());
  EXPECT_TRUE(index->search("msft", 5).empty());
  EXPECT_TRUE(index->search("pending", 5).empty());
  EXPECT_EQ(ref_id_of_marker(dir.path()), "__schema_version__:3");
  // A rebuild adds securities and accounts again; tags wait for their next upsert.
  ASSERT_TRUE(
      index->add_security_doc(core::SecurityId("MSFT"), "MSFT", "Microsoft Corp", core::SecurityKind::Held));
  ASSERT_TRUE(index->commit());
  EXPECT_EQ(tickers_of(index->search("msft", 5)), std::vector<std::string>{"MSFT"});
}

TEST_F(SearchIndexQuery, OverlongWordsAreLeftOutAndTheRestOfTheDocumentIsKept) {
  // Xapian refuses terms above 245 bytes, so a word of 400 has to be skipped or the whole document
  // would fail.
  const std::string long_word(400, 'x');
  ASSERT_TRUE(index->upsert_security("LONG", "LONG", long_word + " Trust", "held"));
  ASSERT_TRUE(index->commit());
  EXPECT_EQ(tickers_of(index->search("trust", 5)), std::vector<std::string>{"LONG"});
  EXPECT_TRUE(index->search(long_word, 5).empty());
}

TEST(SearchCommitLoop, AChangeIsFoundOnlyFromTheLoopsNextTick) {
  testing::TempDir dir;
  auto clock = std::make_shared<ManualClock>();
  RuntimeOptions opts;
  opts.workers = 1;
  opts.clock = clock;
  auto rt = Runtime::create(opts);
  ASSERT_TRUE(rt.ok());
  auto index = open_ok(dir.path(), true);
  ASSERT_TRUE(index);
  run_commit_loop((*rt)->handle(), index);
  // Until the loop sleeps on the manual clock its next tick has no fixed time; from here on it is
  // due exactly 200 ms ahead.
  ASSERT_TRUE(clock->wait_for_sleepers(1));  // the first tick is behind us

  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(index->upsert_security("B" + std::to_string(i), "B" + std::to_string(i), "Burst Co", "held"));
  EXPECT_TRUE(index->dirty());
  // One millisecond short of the tick, so the burst must still be invisible.
  clock->advance(std::chrono::milliseconds(199));
  EXPECT_TRUE(index->search("burst", 100).empty());
  // The tick runs as the clock reaches it: one commit for the whole burst.
  clock->advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(index->dirty());
  EXPECT_EQ(index->search("burst", 100).size(), 50u);

  // A clean index is left alone; the loop goes on.
  clock->advance(std::chrono::milliseconds(200));
  // Added after the clean tick at 400 ms, so it waits for the one at 600 ms.
  ASSERT_TRUE(index->upsert_security("LATE", "LATE", "Late Co", "held"));
  EXPECT_TRUE(index->search("late", 5).empty());
  clock->advance(std::chrono::milliseconds(200));
  EXPECT_EQ(index->search("late", 5).size(), 1u);
  (*rt)->shutdown();
}

// In memory where the machine has it: each commit waits for the disk, and this test
// is about threads, not disks.
std::filesystem::path fast_temp_base() {
  // With an error code, a missing /dev/shm gives false instead of an exception, and the usual
  // temporary folder is used.
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                       : std::filesystem::temp_directory_path();
}

TEST(SearchIndexThreads, FourSearchersRunWhileAWriterUpsertsAndCommitsAThousandTimes) {
  testing::TempDir dir(fast_temp_base());
  auto index = open_ok(dir.path(), true);
  ASSERT_TRUE(index);
  for (int i = 0; i < 200; ++i)
    ASSERT_TRUE(index->add_security_doc(core::SecurityId("S" + std::to_string(i)), "S" + std::to_string(i),
                                        "Stock number " + std::to_string(i), core::SecurityKind::Held));
  ASSERT_TRUE(index->commit());
  std::atomic<bool> done{false};
  std::atomic<size_t> searches{0}, empty{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop variable changes while the thread runs; the rest is taken by
    // reference and outlives the threads, which are joined below.
    readers.emplace_back([&, t] {
      // Both words have matches in every snapshot: "stock" is in all 200 names, and the prefix
      // "s1" covers S1, S10 to S19 and S100 to S199, 111 in all.
      const std::string q = t % 2 ? "stock" : "s1";
      while (!done.load()) {
        if (index->search(q, 12).empty()) ++empty;
        ++searches;
      }
    });
  }
  for (int i = 0; i < 1000; ++i) {
    // A thousand rounds over 200 ids replace each security five times, and the new name keeps the
    // word "Stock".
    const std::string id = "S" + std::to_string(i % 200);
    ASSERT_TRUE(index->upsert_security(id, id, "Stock number " + std::to_string(i), "held"));
    ASSERT_TRUE(index->commit());
  }
  // Must come before the joins, as the readers loop until they see it.
  done = true;
  for (auto& r : readers) r.join();
  // Guards the check below: with no search run at all, a count of zero empty results would prove
  // nothing.
  EXPECT_GT(searches.load(), 0u);
  // Every snapshot holds every security: no search may come back empty.
  EXPECT_EQ(empty.load(), 0u);
}

}  // namespace
}  // namespace vek::data::search
