#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>

#include "core/lots.h"
#include "log/log.h"
#include "time_helpers.h"

namespace vek::core {
namespace {

using time_testing::day;
using namespace std::chrono_literals;
using std::chrono::sys_days;

Transaction position_txn(std::string id, TransactionKind kind, int d, const char* quantity,
                         const char* amount) {
  Transaction t;
  t.id = TransactionId(std::move(id));
  t.kind = kind;
  t.trade_date = day(d);
  t.quantity = dec(quantity);
  t.amount = Money{dec(amount), Currency::USD};
  return t;
}
Transaction buy(std::string id, int d, const char* q, const char* a) {
  return position_txn(id, TransactionKind::Buy, d, q, a);
}
Transaction sell(std::string id, int d, const char* q, const char* a) {
  return position_txn(id, TransactionKind::Sell, d, q, a);
}
Transaction transfer(std::string id, int d, const char* q, const char* a) {
  return position_txn(id, TransactionKind::Transfer, d, q, a);
}
Transaction split(std::string id, int d, const char* ratio) {
  return position_txn(id, TransactionKind::Split, d, ratio, "0");
}

Lot lot(std::string id, int d, const char* q, const char* cost) {
  return Lot{LotId(std::move(id)), day(d), dec(q), dec(cost)};
}

LotBook run(const std::vector<Transaction>& ts, LotMethod m = LotMethod::Fifo,
            const std::vector<LotDisposal>& disposals = {}) {
  return lots::build_lots(ts, m, disposals);
}

TEST(Lots, FifoAndLifoPaths) {
  EXPECT_EQ(run({}), LotBook{});

  LotBook one = run({sell("s", 5, "4", "600"), buy("b", 1, "10", "1000")});
  EXPECT_EQ(one.lots, std::vector<Lot>{lot("b", 1, "6", "600")});
  EXPECT_EQ(one.realized_gain, dec("200"));

  const std::vector<Transaction> two = {buy("b1", 1, "10", "100"), buy("b2", 2, "10", "200"),
                                        sell("s", 3, "15", "450")};
  LotBook fifo = run(two, LotMethod::Fifo);
  EXPECT_EQ(fifo.lots, std::vector<Lot>{lot("b2", 2, "5", "100")});
  EXPECT_EQ(fifo.realized_gain, dec("250"));
  LotBook lifo = run(two, LotMethod::Lifo);
  EXPECT_EQ(lifo.lots, std::vector<Lot>{lot("b1", 1, "5", "50")});
  EXPECT_EQ(lifo.realized_gain, dec("200"));
}

TEST(Lots, SellsBeyondLotsAndIgnoredTransactions) {
  // Shares sold with no lot behind them have no known cost: no gain figure, counted apart.
  const LotBook none = run({sell("s", 1, "3", "90")});
  EXPECT_EQ(none.realized_gain, dec("0"));
  EXPECT_EQ(none.shares_without_basis, dec("3"));
  // Selling more than is open: the gain of the 2 shares held, 3 shares without basis.
  LotBook over = run({buy("b", 1, "2", "20"), sell("s", 2, "5", "100")});
  EXPECT_TRUE(over.lots.empty());
  EXPECT_EQ(over.realized_gain, dec("20"));
  EXPECT_EQ(over.shares_without_basis, dec("3"));
  // Quantity 0 sells are ignored whatever their amount; other kinds do nothing.
  LotBook ignored = run({buy("b", 1, "10", "100"), sell("s", 2, "0", "500"),
                         position_txn("d", TransactionKind::Dividend, 2, "10", "5"),
                         position_txn("f", TransactionKind::Fee, 2, "-10", "-100")});
  EXPECT_EQ(ignored.lots, std::vector<Lot>{lot("b", 1, "10", "100")});
  EXPECT_EQ(ignored.realized_gain, dec("0"));
  EXPECT_EQ(ignored.shares_without_basis, dec("0"));
  // Signs of quantities and amounts do not matter.
  EXPECT_EQ(run({buy("b", 1, "-10", "-1000"), sell("s", 5, "-4", "-600")}),
            run({buy("b", 1, "10", "1000"), sell("s", 5, "4", "600")}));
}

TEST(Lots, TransfersInAndOut) {
  struct Case {
    const char* name;
    std::vector<Transaction> ts;
    std::vector<Lot> lots;
    const char* gain;
    const char* without_basis;
    const char* held_without_basis = "0";
  };
  const Case cases[] = {
      // Moved in with its cost basis: a lot like a buy's, and the sale's gain is real.
      {"in with cost",
       {transfer("t", 1, "10", "500"), sell("s", 2, "4", "300")},
       {lot("t", 1, "6", "300")},
       "100",
       "0"},
      // Moved in without a cost: no lot, and the sale has no gain figure; the shares still
      // held are counted as held without a basis.
      {"in without cost", {transfer("t", 1, "10", "0"), sell("s", 2, "4", "300")}, {}, "0", "4", "6"},
      {"in without cost, held",
       {buy("b", 1, "0.105", "25"), transfer("t", 2, "20", "0")},
       {lot("b", 1, "0.105", "25")},
       "0",
       "0",
       "20"},
      {"in without cost beside a buy",
       {buy("b", 1, "5", "50"), transfer("t", 2, "10", "0"), sell("s", 3, "8", "160")},
       {},
       "50",
       "3",
       "7"},
      // A split splits them too; shares moved out beyond the lots are theirs.
      {"in without cost, split and moved out",
       {buy("b", 1, "5", "50"), transfer("t", 2, "10", "0"), split("x", 3, "2"),
        transfer("o", 4, "-14", "0")},
       {},
       "0",
       "0",
       "16"},
      // Moved out: the shares leave the lots first in first out, realising nothing.
      {"out",
       {buy("a", 1, "10", "100"), buy("b", 2, "10", "200"), transfer("t", 3, "-12", "0")},
       {lot("b", 2, "8", "160")},
       "0",
       "0"},
      {"out beyond the lots", {buy("a", 1, "10", "100"), transfer("t", 2, "-15", "0")}, {}, "0", "0"},
  };
  for (const Case& c : cases) {
    const LotBook book = run(c.ts);
    EXPECT_EQ(book.lots, c.lots) << c.name;
    EXPECT_EQ(book.realized_gain, dec(c.gain)) << c.name;
    EXPECT_EQ(book.shares_without_basis, dec(c.without_basis)) << c.name;
    EXPECT_EQ(book.held_without_basis, dec(c.held_without_basis)) << c.name;
  }
  // Last in first out takes the newest lot when shares move out.
  EXPECT_EQ(
      run({buy("a", 1, "10", "100"), buy("b", 2, "10", "200"), transfer("t", 3, "-12", "0")}, LotMethod::Lifo)
          .lots,
      std::vector<Lot>{lot("a", 1, "8", "80")});
}

TEST(Lots, SameDayOrderAndSplits) {
  // The Buy is processed before a Sell of the same date, whatever the input order.
  LotBook same = run({sell("s", 1, "4", "60"), buy("b", 1, "10", "100")});
  EXPECT_EQ(same.lots, std::vector<Lot>{lot("b", 1, "6", "60")});
  EXPECT_EQ(same.realized_gain, dec("20"));

  // Every same-day order gives one book, whatever order the rows were read in.
  struct Order {
    const char* name;
    std::vector<Transaction> ts;
    std::vector<Lot> lots;
    const char* gain;
    const char* without_basis;
  };
  const std::vector<Order> orders = {
      // Buys open their lots by id: the sell takes "a" first.
      {"two buys",
       {buy("a", 1, "10", "100"), buy("b", 1, "10", "300"), sell("s", 2, "5", "50")},
       {lot("a", 1, "5", "50"), lot("b", 1, "10", "300")},
       "0",
       "0"},
      // Shares moved in may be sold that day, at the cost they carry.
      {"in, then sold", {transfer("t", 1, "10", "200"), sell("s", 1, "10", "300")}, {}, "100", "0"},
      // Shares arrive before any leave: the move out takes the old lot, then the new one.
      {"out and in",
       {buy("a", 1, "5", "50"), transfer("o", 2, "-10", "0"), transfer("i", 2, "10", "300")},
       {lot("i", 2, "5", "150")},
       "0",
       "0"},
      // A move out comes after the day's buys and sells.
      {"buy, out, sell",
       {buy("a", 1, "10", "100"), buy("b", 2, "10", "200"), transfer("o", 2, "-10", "0"),
        sell("s", 2, "5", "150")},
       {lot("b", 2, "5", "100")},
       "100",
       "0"},
      // Moves on a split day are in the split's new units.
      {"split day",
       {buy("a", 1, "10", "100"), split("x", 2, "2"), transfer("o", 2, "-5", "0"),
        transfer("i", 2, "4", "80")},
       {lot("a", 1, "15", "75"), lot("i", 2, "4", "80")},
       "0",
       "0"},
  };
  for (const Order& o : orders) {
    std::vector<Transaction> rows = o.ts;
    std::sort(rows.begin(), rows.end(),
              [](const Transaction& a, const Transaction& b) { return a.id < b.id; });
    do {
      const LotBook book = run(rows);
      std::string read;
      for (const Transaction& t : rows) read += t.id.str() + " ";
      EXPECT_EQ(book.lots, o.lots) << o.name << ", read " << read;
      EXPECT_EQ(book.realized_gain, dec(o.gain)) << o.name << ", read " << read;
      EXPECT_EQ(book.shares_without_basis, dec(o.without_basis)) << o.name << ", read " << read;
    } while (std::next_permutation(rows.begin(), rows.end(),
                                   [](const Transaction& a, const Transaction& b) { return a.id < b.id; }));
  }

  // A Buy on a split day is split; a Sell on a split day sells post-split units.
  LotBook split_day = run({split("x", 1, "2"), sell("s", 1, "5", "50"), buy("b", 1, "10", "100")});
  EXPECT_EQ(split_day.lots, std::vector<Lot>{lot("b", 1, "15", "75")});
  for (const char* ratio : {"0", "-2"})
    EXPECT_EQ(run({buy("b", 1, "10", "100"), split("x", 2, ratio)}).lots,
              std::vector<Lot>{lot("b", 1, "10", "100")});
}

// The processing order of a ledger read newest first, oldest first or in no order is the
// one a stable sort of the whole gives: days in date order, each by rank then id, rows alike
// in all three in the order they came.
TEST(Lots, TransactionOrderOfALedgerInAnyReadOrder) {
  std::vector<Transaction> rows;
  for (int d = 0; d < 40; ++d)
    for (int k = 0; k < 1 + d % 4; ++k) {
      const std::string id = "t" + std::to_string((d * 7 + k * 13) % 23);
      rows.push_back(k % 3 == 0   ? sell(id, d, "1", "1")
                     : k % 3 == 1 ? buy(id, d, "2", "1")
                                  : transfer(id, d, "-1", "0"));
    }
  auto reference = [](std::vector<const Transaction*> order) {
    std::stable_sort(order.begin(), order.end(), [](const Transaction* a, const Transaction* b) {
      if (a->trade_date != b->trade_date) return a->trade_date < b->trade_date;
      if (lots::day_rank(*a) != lots::day_rank(*b)) return lots::day_rank(*a) < lots::day_rank(*b);
      return a->id.str() < b->id.str();
    });
    return order;
  };
  std::vector<const Transaction*> oldest_first;
  for (const auto& t : rows) oldest_first.push_back(&t);
  std::vector<const Transaction*> newest_first(oldest_first.rbegin(), oldest_first.rend());
  std::vector<const Transaction*> shuffled = oldest_first;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  std::vector<const Transaction*> one_day;
  for (const auto* t : oldest_first)
    if (t->trade_date == day(39)) one_day.push_back(t);
  for (const auto& [name, order] :
       {std::pair{"oldest first", oldest_first}, std::pair{"newest first", newest_first},
        std::pair{"shuffled", shuffled}, std::pair{"one day", one_day},
        std::pair{"none", std::vector<const Transaction*>{}}})
    EXPECT_EQ(lots::transaction_order(order), reference(order)) << name;
}

TEST(Lots, EmptyLotsCarryCostUntilVisited) {
  EXPECT_TRUE(run({buy("b", 1, "0", "0")}).lots.empty());
  // A zero-quantity Buy with an amount opens an empty lot; FIFO closes it on the next
  // Sell and its cost lowers that gain.
  LotBook adj = run({buy("a0", 1, "0", "50"), buy("b", 2, "10", "100"), sell("s", 3, "5", "100")});
  EXPECT_EQ(adj.lots, std::vector<Lot>{lot("b", 2, "5", "50")});
  EXPECT_EQ(adj.realized_gain, dec("100") - dec("50") - dec("50"));
  // Never visited by LIFO before the sell is filled: its cost stays but it is not listed.
  LotBook lifo =
      run({buy("a0", 1, "0", "50"), buy("b", 2, "10", "100"), sell("s", 3, "5", "100")}, LotMethod::Lifo);
  EXPECT_EQ(lifo.lots, std::vector<Lot>{lot("b", 2, "5", "50")});
  EXPECT_EQ(lifo.realized_gain, dec("50"));
}

TEST(Lots, SpecificLots) {
  const std::vector<Transaction> base = {buy("B", 1, "10", "100"), buy("A", 2, "10", "200"),
                                         buy("C", 3, "10", "300")};
  auto with_sell = [&](const char* q, const char* amount) {
    auto ts = base;
    ts.push_back(sell("s", 4, q, amount));
    return ts;
  };
  auto rows = [](std::vector<std::pair<std::string, const char*>> r) {
    std::vector<LotDisposal> out;
    for (auto& [lot_id, q] : r) out.push_back(LotDisposal{TransactionId("s"), LotId(lot_id), dec(q)});
    return out;
  };
  // Rows in lot id order (A before B), then the rest FIFO from the first lot with quantity.
  LotBook two_rows = run(with_sell("6", "60"), LotMethod::SpecificId, rows({{"B", "3"}, {"A", "2"}}));
  EXPECT_EQ(two_rows.lots,
            (std::vector<Lot>{lot("B", 1, "6", "60"), lot("A", 2, "8", "160"), lot("C", 3, "10", "300")}));
  EXPECT_EQ(two_rows.realized_gain, dec("60") - dec("40") - dec("40"));

  // A row naming an unknown lot is skipped; FIFO covers the quantity.
  EXPECT_EQ(run(with_sell("4", "40"), LotMethod::SpecificId, rows({{"Z", "4"}})),
            run(with_sell("4", "40"), LotMethod::Fifo));
  // No rows for the sell (rows of another sell do not count): FIFO.
  std::vector<LotDisposal> other = {LotDisposal{TransactionId("other"), LotId("C"), dec("4")}};
  EXPECT_EQ(run(with_sell("4", "40"), LotMethod::SpecificId, other),
            run(with_sell("4", "40"), LotMethod::Fifo));

  // Rows adding up to more than the sell: taken in lot id order until the sell's quantity
  // is reached (A gives 1, C the last 1), the rest of the rows skipped.
  LotBook more = run(with_sell("2", "40"), LotMethod::SpecificId, rows({{"C", "15"}, {"A", "1"}}));
  EXPECT_EQ(more.lots,
            (std::vector<Lot>{lot("B", 1, "10", "100"), lot("A", 2, "9", "180"), lot("C", 3, "9", "270")}));
  EXPECT_EQ(more.realized_gain, dec("40") - dec("20") - dec("30"));

  // Stale rows for a whole position against a sell of one share: one share leaves.
  const std::vector<Transaction> stale = {buy("A", 1, "10", "100"), buy("B", 1, "10", "100"),
                                          sell("s", 2, "1", "10")};
  LotBook one = run(stale, LotMethod::SpecificId, rows({{"A", "10"}, {"B", "10"}}));
  EXPECT_EQ(one.lots, (std::vector<Lot>{lot("A", 1, "9", "90"), lot("B", 1, "10", "100")}));
  EXPECT_EQ(one.realized_gain, dec("0"));
  EXPECT_EQ(one.shares_without_basis, dec("0"));
}

TEST(Lots, ResultOrderAndOverflow) {
  LotBook book = run({buy("b", 1, "1", "1"), buy("a", 1, "1", "1"), buy("c", 0, "1", "1")});
  EXPECT_EQ(book.lots,
            (std::vector<Lot>{lot("c", 0, "1", "1"), lot("a", 1, "1", "1"), lot("b", 1, "1", "1")}));

  // A split that would leave the decimal range is left out, with a warning; the rest still counts.
  log::Capture logs;
  LotBook big =
      run({buy("b", 1, "1000000000000000000000", "1"), split("x", 2, "1000000000"), sell("s", 3, "1", "5")});
  EXPECT_EQ(big.lots, std::vector<Lot>{lot("b", 1, "999999999999999999999", "0.999999999999999999999")});
  ASSERT_EQ(logs.count("transactions left out of the tax lots"), 1u);
  EXPECT_EQ(logs.records()[0].target, "vek_core::lots");
  EXPECT_EQ(logs.records()[0].fields,
            (std::vector<std::pair<std::string, std::string>>{{"count", "1"}, {"first", "x"}}));
  EXPECT_EQ(logs.records()[0].level, log::Level::Warn);
}

// A runner asked for its open cost and shares held between rows keeps the sums from one row
// to the next; each must be what a runner given the same rows and asked once sums afresh, to
// the last digit and scale, past the decimal range (none) and back within it.
TEST(Lots, KeptSumsAreTheSumsOfTheLotsAsTheyStand) {
  const std::vector<Transaction> rows = {
      buy("b1", 1, "10", "100.5"),
      buy("b2", 1, "3", "7.125"),
      position_txn("d", TransactionKind::Dividend, 2, "0", "4"),
      buy("zero", 2, "0", "2.50"),  // a lot of no shares: its cost is left out of the cost
      sell("s1", 3, "4", "60"),
      transfer("in-cost", 3, "2.5", "30.0001"),
      transfer("in-free", 4, "6", "0"),
      split("x", 5, "2"),
      sell("s2", 6, "30", "500"),  // beyond the lots: some of the shares held without a cost
      transfer("out", 6, "-1", "0"),
      buy("huge1", 7, "50000000000000000000000000000", "1"),
      buy("huge2", 7, "50000000000000000000000000000", "1"),  // shares held past the range
      buy("b3", 8, "1", "1.1"),
      sell("s3", 9, "60000000000000000000000000000", "2"),  // back within it
      buy("b4", 10, "2", "3.333"),
  };
  const std::vector<LotDisposal> chosen = {LotDisposal{TransactionId("s1"), LotId("b2"), dec("2")}};
  auto text = [](const std::optional<Decimal>& d) { return d ? d->to_string() : std::string("none"); };
  for (const LotMethod method : {LotMethod::Fifo, LotMethod::Lifo, LotMethod::SpecificId}) {
    for (const size_t every : {1u, 2u, 3u}) {  // how often the kept runner is asked
      lots::LotRunner kept(method, chosen);
      for (size_t i = 0; i < rows.size(); ++i) {
        kept.apply(rows[i]);
        if ((i + 1) % every != 0 && i + 1 != rows.size()) continue;
        lots::LotRunner fresh(method, chosen);
        for (size_t j = 0; j <= i; ++j) fresh.apply(rows[j]);
        const std::string at = "after " + rows[i].id.str() + ", method " + std::to_string(int(method)) +
                               ", asked every " + std::to_string(every);
        EXPECT_EQ(text(kept.open_cost()), text(fresh.open_cost())) << at;
        EXPECT_EQ(text(kept.held()), text(fresh.held())) << at;
      }
    }
  }
  // The rows reach each case: sums past the range and back.
  lots::LotRunner runner(LotMethod::Fifo, {});
  for (const Transaction& t : rows) {
    runner.apply(t);
    if (t.id.str() == "huge2") {
      EXPECT_FALSE(runner.held());
    }
  }
  EXPECT_TRUE(runner.held());
}

// ---------------------------------------------------------------------------
// Oracle: a queue of single shares, each carrying its lot id and cost per share.
// Whole-share quantities, integer prices and split ratios of 2 and 4 keep every cost
// exact in both models, so the results must agree to the last digit.

struct Share {
  std::string lot;
  Date date;
  Decimal cost;
};

struct OracleResult {
  std::map<std::string, std::pair<int64_t, Decimal>> open;  // lot -> (shares, cost)
  Decimal gain;
  Decimal without_basis;
  Decimal held_without_basis;
};

OracleResult oracle(std::vector<Transaction> ts, LotMethod method,
                    const std::vector<LotDisposal>& disposals) {
  std::vector<size_t> order(ts.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Buys, the split, shares in, sells, shares out.
  auto rank = [](const Transaction& t) {
    if (t.kind == TransactionKind::Transfer) return t.quantity.is_positive() ? 2 : 4;
    return t.kind == TransactionKind::Buy     ? 0
           : t.kind == TransactionKind::Split ? 1
           : t.kind == TransactionKind::Sell  ? 3
                                              : 5;
  };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const auto ka = std::tuple(sys_days(ts[a].trade_date), rank(ts[a]), ts[a].id.str(), a);
    const auto kb = std::tuple(sys_days(ts[b].trade_date), rank(ts[b]), ts[b].id.str(), b);
    return ka < kb;
  });
  std::deque<Share> shares;  // opening order
  Decimal gain, without_basis;
  int64_t unbased = 0;  // shares held that came in without a cost
  for (size_t i : order) {
    const Transaction& t = ts[i];
    const int64_t q = *t.quantity.abs().to_i64();
    const bool moved_in = t.kind == TransactionKind::Transfer && t.quantity.is_positive();
    if (moved_in && t.amount.amount.is_zero()) {
      unbased += q;
      continue;
    }
    if (t.kind == TransactionKind::Buy || moved_in) {
      const Decimal each = t.amount.amount.abs() / t.quantity.abs();
      for (int64_t k = 0; k < q; ++k) shares.push_back({t.id.str(), t.trade_date, each});
    } else if (t.kind == TransactionKind::Split) {
      std::deque<Share> next;
      for (const Share& s : shares)
        for (int64_t k = 0; k < q; ++k) next.push_back({s.lot, s.date, s.cost / t.quantity});
      shares = std::move(next);
      unbased *= q;
    } else if (t.kind == TransactionKind::Sell || t.kind == TransactionKind::Transfer) {
      int64_t left = q;
      Decimal removed;
      auto take_where = [&](auto pred, int64_t n, bool from_back) {
        int64_t taken = 0;
        if (from_back) {
          for (auto it = shares.end(); it != shares.begin() && taken < n;) {
            --it;
            if (!pred(*it)) continue;
            removed += it->cost;
            it = shares.erase(it);
            ++taken;
          }
        } else {
          for (auto it = shares.begin(); it != shares.end() && taken < n;) {
            if (!pred(*it)) {
              ++it;
              continue;
            }
            removed += it->cost;
            it = shares.erase(it);
            ++taken;
          }
        }
        return taken;
      };
      auto any = [](const Share&) { return true; };
      if (method == LotMethod::SpecificId) {
        std::vector<LotDisposal> mine;
        for (const LotDisposal& d : disposals)
          if (d.sell_txn_id == t.id) mine.push_back(d);
        std::stable_sort(mine.begin(), mine.end(), [](const LotDisposal& a, const LotDisposal& b) {
          return a.lot_txn_id.str() < b.lot_txn_id.str();
        });
        for (const LotDisposal& d : mine)
          left -= take_where([&](const Share& s) { return s.lot == d.lot_txn_id.str(); },
                             std::min(*d.quantity.to_i64(), left), false);
        if (left > 0) left -= take_where(any, left, false);
      } else {
        left -= take_where(any, left, method == LotMethod::Lifo);
      }
      if (t.kind == TransactionKind::Sell) {
        gain += (t.amount.amount.abs() / Decimal(q)) * Decimal(q - left) - removed;
        without_basis += Decimal(left);
      }
      unbased -= std::min(left, unbased);
    }
  }
  OracleResult r;
  r.gain = gain;
  r.without_basis = without_basis;
  r.held_without_basis = Decimal(unbased);
  for (const Share& s : shares) {
    auto& [n, cost] = r.open[s.lot];
    ++n;
    cost += s.cost;
  }
  return r;
}

TEST(Lots, AgreeWithShareQueueOracle) {
  std::mt19937 rng(20240601);
  for (int round = 0; round < 300; ++round) {
    std::vector<Transaction> ts;
    std::vector<LotDisposal> disposals;
    std::vector<std::string> buys;
    int64_t held = 0;
    int splits = 0;
    const int n = 2 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
      const int d = 1 + static_cast<int>(rng() % 8);
      const unsigned pick = rng() % 10;
      const std::string id = "t" + std::to_string(rng() % 1000);  // ids collide at times
      if (pick < 5 || held == 0) {
        const int64_t q = 1 + rng() % 20, price = 1 + rng() % 50;
        Transaction t = position_txn(id, TransactionKind::Buy, d, "0", "0");
        t.quantity = Decimal(q);
        t.amount.amount = Decimal(q * price);
        ts.push_back(t);
        buys.push_back(id);
        held += q;
      } else if (pick == 9) {
        // Moved in, with a cost or without; or moved out.
        const int64_t q = 1 + rng() % 15;
        const unsigned how = rng() % 3;
        Transaction t = position_txn(id, TransactionKind::Transfer, d, "0", "0");
        t.quantity = Decimal(how == 2 ? -q : q);
        if (how == 0) t.amount.amount = Decimal(q * static_cast<int64_t>(1 + rng() % 50));
        ts.push_back(t);
        if (how == 0) buys.push_back(id);
      } else if (pick < 6 && splits < 2) {
        ts.push_back(split(id, d, rng() % 2 ? "2" : "4"));
        ++splits;
      } else {
        const int64_t q = 1 + rng() % 25, price = 1 + rng() % 60;
        Transaction t = position_txn(id, TransactionKind::Sell, d, "0", "0");
        t.quantity = Decimal(rng() % 2 ? q : -q);
        t.amount.amount = Decimal(q * price);
        ts.push_back(t);
        for (int r = 0, rows = static_cast<int>(rng() % 3); r < rows && !buys.empty(); ++r)
          disposals.push_back(LotDisposal{TransactionId(id), LotId(buys[rng() % buys.size()]),
                                          Decimal(static_cast<int64_t>(1 + rng() % 8))});
      }
    }
    std::shuffle(ts.begin(), ts.end(), rng);
    // Sells and lots must not share an id with another transaction for the oracle's
    // per-share lot labels to match; skip rounds where they do.
    std::map<std::string, int> seen;
    bool unique = true;
    for (const Transaction& t : ts) unique &= ++seen[t.id.str()] == 1;
    if (!unique) continue;

    for (LotMethod m : {LotMethod::Fifo, LotMethod::Lifo, LotMethod::SpecificId}) {
      const LotBook book = lots::build_lots(ts, m, disposals);
      const OracleResult want = oracle(ts, m, disposals);
      ASSERT_EQ(book.realized_gain, want.gain) << "round " << round << " method " << int(m);
      ASSERT_EQ(book.shares_without_basis, want.without_basis) << "round " << round << " method " << int(m);
      ASSERT_EQ(book.held_without_basis, want.held_without_basis)
          << "round " << round << " method " << int(m);
      std::map<std::string, std::pair<int64_t, Decimal>> got;
      for (const Lot& l : book.lots) got[l.id.str()] = {*l.quantity.to_i64(), l.cost_basis};
      ASSERT_EQ(got, want.open) << "round " << round << " method " << int(m);
    }
  }
}

}  // namespace
}  // namespace vek::core
