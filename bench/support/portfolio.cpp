/*
 * Makes repeatable portfolios, lot histories, symbol lists and statement files from a seed.
 * `generate` builds the weekday calendar, accounts, prices and exchange rates, then walks the
 * trade days in order, keeping a running share count for each position. Holdings are worked out
 * from the resulting transactions, and notes, tags and quotes are added last from a generator of
 * their own. Random draws are taken in a fixed sequence, so adding, removing or moving one changes
 * what is drawn after it for the same seed. The other generators stand alone, each seeded by its
 * caller.
 */
#include "bench/support/portfolio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "bench/support/rng.h"
#include "core/lots.h"

namespace vek::bench {

namespace {

using namespace std::chrono;
using core::Currency;
using core::Decimal;
using core::Money;
using core::TransactionKind;

// `scale` is the number of decimal places: 11,000 at scale 4 is 1.1000.
Decimal fixed(int64_t v, uint32_t scale) {
  return *Decimal::from_parts(static_cast<Decimal::u128>(v), scale, false);
}
Decimal cents(int64_t c) { return fixed(c, 2); }

// Holidays are not left out, so they get prices and trades like other weekdays.
bool is_weekday(sys_days d) {
  const weekday w{d};
  return w != Saturday && w != Sunday;
}

// Bars close at 21:00 UTC, after the New York close.
core::Instant close_of(sys_days d) { return core::Instant(d) + hours(21); }

// The generator's fixed end, so a portfolio never depends on the day it is made.
constexpr year_month_day kLastDay{year{2026}, month{6}, day{30}};

}  // namespace

core::Date last_price_day() { return kLastDay; }

namespace {

// Seven of every ten securities are in dollars; indexes ending in 7, 8 and 9 take the other three
// currencies.
Currency currency_of(int index) {
  switch (index % 10) {
    case 7: return Currency::EUR;
    case 8: return Currency::GBP;
    case 9: return Currency::CAD;
    default: return Currency::USD;
  }
}

// Writes the index as three base-26 letters after an X: 28 gives XABC. Names stay distinct up to
// 17,576 securities and repeat after that.
std::string ticker_of(int index) {
  std::string t;
  int v = index;
  for (int i = 0; i < 3; ++i) {
    t.insert(t.begin(), static_cast<char>('A' + v % 26));
    v /= 26;
  }
  return "X" + t;
}

// A security's weekday prices in cents from its first day on, with splits applied.
struct PricePath {
  // A weekday index `d` has its price at `cents[d - first_day_index]`. The keys of `splits` count
  // from the start of the period, not from this day.
  size_t first_day_index = 0;    // into the period's weekdays
  std::vector<int64_t> cents;    // one per weekday from the first on
  std::map<size_t, int> splits;  // weekday index -> ratio
};

PricePath price_path(Rng& rng, size_t weekdays) {
  PricePath p;
  // Most securities trade over the whole period; some list later.
  if (rng.per_mille() < 300)
    p.first_day_index = static_cast<size_t>(rng.between(0, static_cast<int64_t>(weekdays * 2 / 3)));
  // Starts between 10.00 and 300.00.
  int64_t price = rng.between(1'000, 30'000);
  // About one split in eight years.
  for (size_t i = p.first_day_index + 1; i < weekdays; ++i)
    if (rng.next() % 2080 == 0) p.splits[i] = rng.per_mille() < 700 ? 2 : 3;
  p.cents.reserve(weekdays - p.first_day_index);
  for (size_t i = p.first_day_index; i < weekdays; ++i) {
    // The split divides the price before the day's move, so the stored price is already the one
    // after the split: 9,000 cents at 2 for 1 starts the day at 4,500. The price does not fall
    // below 1.00.
    if (auto s = p.splits.find(i); s != p.splits.end()) price = std::max<int64_t>(price / s->second, 100);
    // A daily move within ±2 %, a slight upward drift.
    const int64_t move = price * (rng.between(-200, 203)) / 10'000;
    price = std::clamp<int64_t>(price + move, 100, 5'000'000);
    p.cents.push_back(price);
  }
  return p;
}

// Ordered by account, then security, so walking a map of positions gives the same order on every
// run.
struct PositionKey {
  int account;
  int security;
  friend auto operator<=>(const PositionKey&, const PositionKey&) = default;
};

core::Transaction make_txn(int64_t n, const core::Account& a, const core::Security& s, TransactionKind kind,
                           Decimal quantity, Money price, Money amount, sys_days day) {
  core::Transaction t;
  char id[24];
  // Number 42 becomes t00000042. The buffer also has room for the longest 64-bit number.
  std::snprintf(id, sizeof id, "t%08lld", static_cast<long long>(n));
  t.id = core::TransactionId(id);
  t.account_id = a.id;
  t.security_id = s.id;
  t.kind = kind;
  t.quantity = std::move(quantity);
  t.price = std::move(price);
  t.amount = std::move(amount);
  t.trade_date = year_month_day{day};
  t.source = "manual";
  return t;
}

// An L note's body: a heading, a bullet, then prose until about `length` bytes, with a small
// table in every seventh; so searching reads words as in a used vault.
std::string long_used_body(size_t n, size_t length) {
  static constexpr const char* kSentences[]{
      "Earnings beat on services while hardware slipped. ",
      "Guidance raised for the second half. ",
      "Margins held despite freight costs. ",
      "Management bought back shares again. ",
      "The dividend was cut to fund the expansion. ",
      "Watch the debt maturities next year. ",
      "Revenue grew faster than the sector. ",
      "Trimmed the position after the run-up. ",
  };
  std::string body = "## Thesis\n- position " + std::to_string(n % 40) + "\n";
  if (n % 7 == 0) body += "| Quarter | EPS |\n|---|---|\n| Q1 | 1.10 |\n";
  // The starting sentence shifts with `n`, so neighbouring notes differ. Sentences are added
  // whole, so a body can run past `length` by part of one.
  for (size_t i = n % 8; body.size() < length; ++i) body += kSentences[i % 8];
  return body;
}

// What the user adds by hand: tags over the securities, notes on securities,
// accounts and the portfolio with their links and an occasional attachment, and the live
// quote of every security from its last bar. A generator of its own, so the ledger and
// the bars stay what they were for a given seed.
void add_user_data(Portfolio& p, uint64_t seed) {
  Rng rng(seed ^ 0x6e6f7465735f7467ULL);
  const core::Instant stamp = close_of(sys_days{kLastDay});
  // S, M and L: 3, 15 and 100 tags, three of them pinned.
  const size_t universe = p.securities.size();
  // The generator's sizes of 20, 200 and 500 securities fall in the three bands. The count also
  // serves below as the sign of the size, for notes and saved views, so changing it here changes
  // those tests too.
  const int tag_count = universe < 100 ? 3 : universe < 400 ? 15 : 100;
  for (int i = 0; i < tag_count; ++i) {
    core::Tag t;
    t.id = core::TagId("tag-bench-" + std::to_string(i + 1));
    t.name = "Theme " + std::to_string(i + 1);
    // Two tags in three get a colour, taken in turn from the list; the third is left without one.
    if (i % 3 != 2) t.color = core::TagColor::all()[static_cast<size_t>(i) % core::TagColor::kCount];
    t.pinned = i < 3;
    t.sort_order = static_cast<uint32_t>(i);
    t.created_at = stamp;
    p.tags.push_back(std::move(t));
  }
  // One draw for each pair of security and tag, about 12 in 100 kept. With 500 securities and 100
  // tags that is some 6,000 members.
  for (size_t s = 0; s < p.securities.size(); ++s)
    for (const auto& t : p.tags)
      if (rng.per_mille() < 120) p.tag_members.push_back({t.id, p.securities[s].id});

  // Two a security; L keeps the 2,000 notes of a long-used vault.
  const size_t notes = tag_count == 100 ? 2'000 : p.securities.size() * 2;
  const auto first = sys_days{p.first_day}, last = sys_days{p.last_day};
  for (size_t n = 0; n < notes; ++n) {
    // The index range needs at least one security, and the next one at least one account.
    const auto& sec =
        p.securities[static_cast<size_t>(rng.between(0, static_cast<int64_t>(p.securities.size() - 1)))];
    const auto& acct =
        p.accounts[static_cast<size_t>(rng.between(0, static_cast<int64_t>(p.accounts.size() - 1)))];
    const sys_days day = first + std::chrono::days{rng.between(0, (last - first).count())};
    // About 70 % of notes are on a security, 20 % on an account and 10 % on the whole portfolio.
    const int kind = rng.per_mille();
    core::NoteScope scope = kind < 700   ? core::NoteScope::security(sec.id)
                            : kind < 900 ? core::NoteScope::account(acct.id)
                                         : core::NoteScope::portfolio();
    const auto length = static_cast<size_t>(rng.between(40, 600));
    // S and M keep their bodies of filler, which their tests and pictures read; in L one note
    // is dated ahead of the last day.
    const bool long_used = tag_count == 100;
    // `day` has been drawn in either case, so dating this note ahead does not shift the later
    // draws. The date comes out as 30 July 2026.
    const sys_days dated = long_used && n == 0 ? last + std::chrono::days{30} : day;
    auto note = core::UserEvent::create(core::UserEventId("ue-bench-" + std::to_string(n + 1)), scope,
                                        year_month_day{dated}, std::nullopt, "Note " + std::to_string(n + 1),
                                        long_used ? long_used_body(n, length) : std::string(length, 'x'),
                                        std::nullopt, stamp, stamp);
    // A note that does not validate is left out, so the portfolio may hold fewer than `notes`.
    if (!note) continue;
    // The note links to the security or account it is scoped to; a security note also gets a tag
    // in about 40 % of cases. Portfolio notes get no link.
    if (auto sec_scope = scope.as<core::NoteScope::Security>()) {
      note->links.push_back(core::NoteLinkTarget::security(sec_scope->id));
      if (rng.per_mille() < 400 && !p.tags.empty())
        note->links.push_back(core::NoteLinkTarget::tag(p.tags[n % p.tags.size()].id));
    } else if (auto acct_scope = scope.as<core::NoteScope::Account>()) {
      note->links.push_back(core::NoteLinkTarget::account(acct_scope->id));
    }
    if (rng.per_mille() < 150) {
      core::NoteAttachment a;
      a.id = core::AttachmentId("att-bench-" + std::to_string(n + 1));
      a.kind = core::NoteAttachmentKind::Url;
      a.target = "https://example.org/" + std::to_string(n + 1);
      a.added_at = stamp;
      note->attachments.push_back(std::move(a));
    }
    p.notes.push_back(std::move(*note));
  }

  // Follows the tag count: 2, 6 or 20 views. Every fifth one shows transactions, the others
  // holdings.
  const int views = tag_count == 3 ? 2 : tag_count == 15 ? 6 : 20;
  for (int i = 0; i < views; ++i)
    p.saved_views.push_back({"sv-bench-" + std::to_string(i + 1), i % 5 == 4 ? "transactions" : "holdings",
                             "View " + std::to_string(i + 1)});

  for (const auto& s : p.securities) {
    auto it = p.bars.find(s.id);
    // The previous close comes from the bar before the last, so a security with fewer than two
    // bars gets no quote.
    if (it == p.bars.end() || it->second.size() < 2) continue;
    const auto& bars = it->second;
    core::Quote q;
    q.security_id = s.id;
    q.ts = bars.back().ts;
    q.last = bars.back().close;
    q.previous_close = bars[bars.size() - 2].close;
    q.day_change = bars.back().close - bars[bars.size() - 2].close;
    q.source = "yahoo";
    p.quotes.push_back(std::move(q));
  }
}

}  // namespace

// XL differs from L only in its third figure, a million transactions instead of 100,000.
Shape shape_of(Size size) {
  switch (size) {
    case Size::S: return {1, 20, 2'000, 5};
    case Size::M: return {10, 200, 20'000, 10};
    case Size::L: return {20, 500, 100'000, 20};
    case Size::XL: return {20, 500, 1'000'000, 20};
  }
  return {};
}

const char* size_name(Size size) {
  switch (size) {
    case Size::S: return "S";
    case Size::M: return "M";
    case Size::L: return "L";
    case Size::XL: return "XL";
  }
  return "?";
}

// The map holds its own copies, so it can outlive the portfolio. If two securities shared an id,
// the first would be kept.
core::valuation::SecurityMap Portfolio::security_map() const {
  core::valuation::SecurityMap m;
  for (const auto& s : securities) m.emplace(s.id, s);
  return m;
}

core::FxRates Portfolio::fx_rates() const { return core::FxRates::from_rows(fx); }

size_t Portfolio::bar_count() const {
  size_t n = 0;
  for (const auto& [id, list] : bars) n += list.size();
  return n;
}

// The order of the steps matters: trades need the price paths, holdings need the finished
// transactions, and the user data needs the bars, accounts and period.
Portfolio generate(const Shape& shape, uint64_t seed) {
  Rng rng(seed);
  Portfolio p;
  const sys_days last{kLastDay};
  const sys_days first{
      year_month_day{kLastDay.year() - years{shape.years}, kLastDay.month(), kLastDay.day()}};
  // The position in this list is the day number used by the price paths, the splits and the
  // trades.
  std::vector<sys_days> open_days;
  for (sys_days d = first; d <= last; d += std::chrono::days{1})
    if (is_weekday(d)) open_days.push_back(d);
  p.first_day = year_month_day{open_days.front()};
  p.last_day = year_month_day{open_days.back()};

  for (int i = 0; i < shape.accounts; ++i) {
    core::Account a;
    a.id = core::AccountId("acct" + std::to_string(i + 1));
    a.institution = "Broker " + std::to_string(i % 4 + 1);
    // Of every five accounts the second is a Roth IRA: acct2, acct7 and so on.
    a.account_type = i % 5 == 1 ? core::AccountType(core::AccountType::RothIra)
                                : core::AccountType(core::AccountType::Brokerage);
    a.created_at = core::Instant(open_days.front());
    a.source = "manual";
    p.accounts.push_back(std::move(a));
  }

  // Kept in step with `p.securities`: the same index gives a security and its prices.
  std::vector<PricePath> paths;
  for (int i = 0; i < shape.securities; ++i) {
    core::Security s;
    const std::string ticker = ticker_of(i);
    s.id = core::SecurityId(ticker);
    s.ticker = ticker;
    s.name = "Company " + std::to_string(i + 1);
    s.currency = currency_of(i);
    s.source = "manual";
    PricePath path = price_path(rng, open_days.size());
    std::vector<core::PriceBar>& bars = p.bars[s.id];
    bars.reserve(path.cents.size());
    for (size_t k = 0; k < path.cents.size(); ++k) {
      const int64_t c = path.cents[k];
      core::PriceBar b;
      b.security_id = s.id;
      b.ts = close_of(open_days[path.first_day_index + k]);
      // The other three prices are derived from the close: at 10,000 cents the open is 9,950, the
      // high 10,100 and the low 9,900. Low, open, close and high stay in that order at small
      // prices too.
      b.open = cents(c - c / 200);
      b.high = cents(c + c / 100);
      b.low = cents(c - c / 100);
      b.close = cents(c);
      b.volume = rng.between(10'000, 5'000'000);
      b.source = "yahoo";
      bars.push_back(std::move(b));
    }
    p.securities.push_back(std::move(s));
    paths.push_back(std::move(path));
  }

  // Three currencies besides the dollar, a rate every weekday.
  const std::pair<Currency, int64_t> fx_start[] = {
      {Currency::CAD, 7'400}, {Currency::EUR, 11'000}, {Currency::GBP, 12'700}};
  for (const auto& [currency, start] : fx_start) {
    int64_t rate = start;
    for (sys_days d : open_days) {
      // Moves by at most half a percent a day and stays between 0.30 and 3.00 dollars.
      rate = std::clamp<int64_t>(rate + rate * rng.between(-50, 50) / 10'000, 3'000, 30'000);
      p.fx.push_back({currency, year_month_day{d}, fixed(rate, 4), core::Instant(d) + hours(22)});
    }
  }

  // Trade days spread over the period, in order; the splits come in on their own open_days.
  std::vector<size_t> trade_days(static_cast<size_t>(shape.transactions));
  for (auto& d : trade_days)
    d = static_cast<size_t>(rng.between(0, static_cast<int64_t>(open_days.size() - 1)));
  // Sorting puts the trades in date order, which the running share counts and the splits rely on.
  // A day may appear several times.
  std::sort(trade_days.begin(), trade_days.end());
  std::map<size_t, std::vector<std::pair<int, int>>> splits_by_day;  // day -> (security, ratio)
  for (int s = 0; s < shape.securities; ++s)
    for (const auto& [d, ratio] : paths[static_cast<size_t>(s)].splits)
      splits_by_day[d].push_back({s, ratio});

  std::map<PositionKey, int64_t> positions;  // whole shares
  // The day and ratio of each position's latest split: the ledger takes a buy on that day
  // before the split, so the buy's shares are split too.
  std::map<PositionKey, std::pair<size_t, int>> last_split;
  int64_t n = 0;
  // Only valid from the security's first listed day on; an earlier day would index before the
  // start of the prices.
  auto price_on = [&](int s, size_t d) {
    const PricePath& path = paths[static_cast<size_t>(s)];
    return path.cents[d - path.first_day_index];
  };
  // Applies the splits due up to and including `day`, oldest first, to the positions that hold
  // shares at that point. Each day is erased once done, so it is applied only once however often
  // this is called.
  auto split_through = [&](size_t day) {
    for (auto it = splits_by_day.begin(); it != splits_by_day.end() && it->first <= day;) {
      for (const auto& [s, ratio] : it->second)
        for (auto& [key, qty] : positions)
          if (key.security == s && qty > 0) {
            const auto& a = p.accounts[static_cast<size_t>(key.account)];
            const auto& sec = p.securities[static_cast<size_t>(s)];
            p.transactions.push_back(make_txn(++n, a, sec, TransactionKind::Split, Decimal(ratio),
                                              Money{Decimal(0), sec.currency},
                                              Money{Decimal(0), sec.currency}, open_days[it->first]));
            // 30 shares at a ratio of 3 become 90; the transaction carries the ratio as its
            // quantity, not the added shares.
            qty *= ratio;
            last_split[key] = {it->first, ratio};
          }
      it = splits_by_day.erase(it);
    }
  };

  for (size_t day : trade_days) {
    // Has to come before the trade, whose price is already the one after that day's split.
    split_through(day);
    const int acct = static_cast<int>(rng.between(0, shape.accounts - 1));
    int sec = static_cast<int>(rng.between(0, shape.securities - 1));
    // A security not yet listed that day: the first listed one after it in the list.
    for (int tries = 0; paths[static_cast<size_t>(sec)].first_day_index > day && tries < shape.securities;
         ++tries)
      sec = (sec + 1) % shape.securities;
    // Reached when no security is listed yet on this day. The trade is dropped, so there may be
    // fewer trades than the shape asks for.
    if (paths[static_cast<size_t>(sec)].first_day_index > day) continue;
    const core::Account& a = p.accounts[static_cast<size_t>(acct)];
    const core::Security& s = p.securities[static_cast<size_t>(sec)];
    // A new position starts at zero. The reference stays good through the branches below, as a map
    // does not move its entries.
    int64_t& held = positions[{acct, sec}];
    const int64_t px = price_on(sec, day);
    const Money price{cents(px), s.currency};
    const int r = rng.per_mille();
    // One draw picks the action: below 400 a buy, up to 619 a sale, up to 939 a dividend, the rest
    // a transfer out. An empty position has nothing to sell or pay on, so it takes a buy, or a
    // transfer in from 850 up.
    if (held == 0 || r < 400) {
      if (held == 0 && r >= 850) {
        // Shares moved in from elsewhere, with the cost they carry.
        const int64_t q = rng.between(5, 80);
        held += q;
        p.transactions.push_back(make_txn(++n, a, s, TransactionKind::Transfer, Decimal(q), price,
                                          Money{cents(px * q), s.currency}, open_days[day]));
        continue;
      }
      const int64_t q = rng.between(1, 100);
      const auto split = last_split.find({acct, sec});
      // Ten shares bought on the day of a 2 for 1 split add 20 to the count, while the transaction
      // still says ten. Without this the count would part from what the lots come to.
      held += split != last_split.end() && split->second.first == day ? q * split->second.second : q;
      // The amount includes the fee of 4.95: ten shares at 20.00 cost 204.95. Amounts paid are
      // positive here, amounts received negative.
      auto t = make_txn(++n, a, s, TransactionKind::Buy, Decimal(q), price,
                        Money{cents(px * q + 495), s.currency}, open_days[day]);
      t.fees = Money{cents(495), s.currency};
      p.transactions.push_back(std::move(t));
    } else if (r < 620) {
      // Draws from 400 to 449 close the whole position; the others sell between one share and all
      // of them.
      const int64_t q = r < 450 ? held : rng.between(1, held);
      held -= q;
      auto t = make_txn(++n, a, s, TransactionKind::Sell, Decimal(q), price,
                        Money{-cents(px * q - 495), s.currency}, open_days[day]);
      t.fees = Money{cents(495), s.currency};
      p.transactions.push_back(std::move(t));
    } else if (r < 940) {
      // About 0.4 % of the position's value.
      const int64_t amount = std::max<int64_t>(held * px / 250, 1);
      p.transactions.push_back(make_txn(++n, a, s, TransactionKind::Dividend, Decimal(0),
                                        Money{Decimal(0), s.currency}, Money{-cents(amount), s.currency},
                                        open_days[day]));
    } else {
      // Shares moved out, valued at the day's price by whoever reads them.
      const int64_t q = rng.between(1, held);
      held -= q;
      p.transactions.push_back(make_txn(++n, a, s, TransactionKind::Transfer, -Decimal(q), price,
                                        Money{Decimal(0), s.currency}, open_days[day]));
    }
  }
  // The size is one past the last day number, so this applies the splits that fall after the last
  // trade.
  split_through(open_days.size());

  // Each holding is what its own transactions leave: the shares, and the cost of the lots
  // still open, first in first out, as the ledger derives it.
  std::map<PositionKey, std::vector<core::Transaction>> position_rows;
  std::map<std::string, int> account_index, security_index;
  for (size_t i = 0; i < p.accounts.size(); ++i) account_index[p.accounts[i].id.str()] = static_cast<int>(i);
  for (size_t i = 0; i < p.securities.size(); ++i)
    security_index[p.securities[i].id.str()] = static_cast<int>(i);
  // Rows are appended in the order they were made, so each position's list keeps its trades in
  // date order.
  for (const core::Transaction& t : p.transactions)
    position_rows[{account_index.at(t.account_id.str()), security_index.at(t.security_id.str())}].push_back(
        t);
  for (const auto& [key, qty] : positions) {
    // A position sold or moved out in full stays in the map at zero and gets no holding.
    if (qty <= 0) continue;
    const core::Account& a = p.accounts[static_cast<size_t>(key.account)];
    const core::Security& s = p.securities[static_cast<size_t>(key.security)];
    Decimal cost;
    // The cost comes from the lots, while the quantity below comes from the running count, so the
    // two have to follow the same split rules.
    for (const core::Lot& lot : core::lots::build_lots(position_rows[key], core::LotMethod::Fifo, {}).lots)
      cost += lot.cost_basis;
    core::Holding h;
    h.id = core::holding_id(a.id, s.id);
    h.account_id = a.id;
    h.security_id = s.id;
    h.quantity = Decimal(qty);
    h.cost_basis = Money{cost, s.currency};
    h.as_of = close_of(open_days.back());
    h.source = "manual";
    p.holdings.push_back(std::move(h));
  }
  // Reads the securities, accounts, bars and period filled in above, so it cannot run earlier.
  add_user_data(p, seed);
  p.research = research_for(p, seed);
  return p;
}

// Makes exactly `n` transactions for one dollar position, one each weekday from 2 January 1990, to
// give lot matching a long history.
std::vector<core::Transaction> lot_position(int n, uint64_t seed) {
  Rng rng(seed);
  core::Account a;
  a.id = core::AccountId("acct1");
  core::Security s;
  s.id = core::SecurityId("XLOT");
  std::vector<core::Transaction> out;
  out.reserve(static_cast<size_t>(n));
  sys_days d{year_month_day{year{1990}, month{1}, day{2}}};
  int64_t held = 0;
  int64_t px = 5'000;
  for (int64_t i = 1; i <= n; ++i) {
    while (!is_weekday(d)) d += std::chrono::days{1};
    px = std::clamp<int64_t>(px + px * rng.between(-200, 203) / 10'000, 100, 5'000'000);
    const Money price{cents(px), Currency::USD};
    // For 9,000 transactions the splits are numbers 3,000 and 6,000. Each doubles the shares and
    // halves the price, so the position's value barely changes.
    if (i == n / 3 || i == 2 * n / 3) {
      out.push_back(make_txn(i, a, s, TransactionKind::Split, Decimal(2), Money{}, Money{}, d));
      held *= 2;
      px /= 2;
    } else if (held == 0 || rng.per_mille() < 560) {
      const int64_t q = rng.between(1, 100);
      held += q;
      out.push_back(
          make_txn(i, a, s, TransactionKind::Buy, Decimal(q), price, Money{cents(px * q), Currency::USD}, d));
    } else {
      // Takes a little more than a buy on average, so older lots close part by part.
      const int64_t q = std::min<int64_t>(held, rng.between(1, 130));
      held -= q;
      out.push_back(make_txn(i, a, s, TransactionKind::Sell, Decimal(q), price,
                             Money{-cents(px * q), Currency::USD}, d));
    }
    d += std::chrono::days{1};
  }
  return out;
}

// Makes securities and accounts without prices or trades, with varied names to search through.
SymbolUniverse symbol_universe(int securities, int accounts, uint64_t seed) {
  // The last words carry accents or Cyrillic letters, so the names are not all plain ASCII and a
  // letter may take more than one byte.
  static constexpr const char* kWords[] = {
      "Apple",       "Global",   "Energy",    "American",  "Pacific",  "Capital",  "Bank",     "Health",
      "Systems",     "Tech",     "Software",  "Micro",     "Power",    "Royal",    "Mining",   "Gold",
      "Silver",      "Water",    "Motors",    "Air",       "Lines",    "Foods",    "Pharma",   "Bio",
      "Digital",     "Networks", "Semi",      "Realty",    "Trust",    "Income",   "Growth",   "Value",
      "Dividend",    "Nordic",   "Alpine",    "Atlantic",  "Union",    "National", "First",    "United",
      "Steel",       "Chemical", "Retail",    "Brands",    "Media",    "Gaming",   "Solar",    "Wind",
      "Ocean",       "Rail",     "Logistics", "Insurance", "Partners", "Holdings", "Ventures", "Labs",
      "Électricité", "Société",  "Générale",  "Nestlé",    "Zürich",   "Deutsche", "Сбербанк", "Газпром"};
  static constexpr const char* kForms[] = {"Inc.", "Corp", "plc", "AG", "SA", "ETF", "Fund", "Ltd"};
  // Counted from the array, so words can be added without touching the draws below.
  constexpr size_t kWordCount = sizeof kWords / sizeof kWords[0];
  constexpr size_t kFormCount = sizeof kForms / sizeof kForms[0];

  Rng rng(seed);
  SymbolUniverse u;
  std::set<std::string> taken;
  u.securities.reserve(static_cast<size_t>(securities));
  while (static_cast<int>(u.securities.size()) < securities) {
    std::string ticker;
    const int letters = static_cast<int>(rng.between(1, 5));
    for (int i = 0; i < letters; ++i) ticker += static_cast<char>('A' + rng.between(0, 25));
    // About 3 % get a share-class ending. The second draw is made only for those.
    if (rng.per_mille() < 30) ticker += rng.per_mille() < 500 ? ".B" : ".A";
    // Short tickers clash often: a fifth of the draws have one letter, with only 26 to choose
    // from. A repeat is thrown away before a name is drawn, and the loop goes on until the full
    // number is reached.
    if (!taken.insert(ticker).second) continue;
    core::Security s;
    s.id = core::SecurityId(ticker);
    s.ticker = ticker;
    const int words = static_cast<int>(rng.between(2, 3));
    for (int i = 0; i < words; ++i) {
      if (i) s.name += ' ';
      s.name += kWords[rng.next() % kWordCount];
    }
    s.name += ' ';
    s.name += kForms[rng.next() % kFormCount];
    // The list's size before the push is this security's index.
    s.currency = currency_of(static_cast<int>(u.securities.size()));
    s.source = "manual";
    // About one security in ten is ChartOnly.
    s.kind = rng.per_mille() < 100 ? core::SecurityKind::ChartOnly : core::SecurityKind::Held;
    u.securities.push_back(std::move(s));
  }
  for (int i = 0; i < accounts; ++i) {
    core::Account a;
    a.id = core::AccountId("acct" + std::to_string(i + 1));
    a.institution = "Broker " + std::to_string(i % 4 + 1);
    a.account_type = core::AccountType::Brokerage;
    // Around a fifth of the accounts keep no nickname, so code that shows a name meets both cases.
    if (rng.per_mille() < 800)
      a.nickname = std::string(kWords[rng.next() % kWordCount]) + " " + std::to_string(i + 1);
    a.source = "manual";
    u.accounts.push_back(std::move(a));
  }
  return u;
}

std::string statement_export_csv(const Portfolio& p, size_t rows, uint64_t seed) {
  std::vector<std::string> tickers;
  for (const auto& s : p.securities)
    if (s.ticker) tickers.push_back(*s.ticker);
  // With an empty list, size() - 1 below would wrap round to a huge index.
  if (tickers.empty() || p.accounts.empty()) return {};
  // Only the low 32 bits of the seed count for this engine.
  std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
  std::uniform_int_distribution<size_t> account(0, p.accounts.size() - 1), ticker(0, tickers.size() - 1);
  // Days stop at 28, so any month drawn gives a real date. `cents` runs from 1.00 to 999.99.
  std::uniform_int_distribution<int> qty(1, 500), cents(100, 99'999), day(1, 28), month(1, 12), pick(0, 19);
  std::string text = "Date,Action,Symbol,Quantity,Price,Amount,Account\n";
  char line[256];
  for (size_t i = 0; i < rows; ++i) {
    const int q = qty(rng), c = cents(rng);
    // Four of twenty outcomes are sales, so about one row in five.
    const bool sell = pick(rng) < 4;
    // About one row in twenty names a symbol from NEW0 to NEW39. `generate` starts its tickers
    // with X, so these match none of its securities.
    const std::string symbol = pick(rng) == 0 ? "NEW" + std::to_string(i % 40) : tickers[ticker(rng)];
    // The amount is worked out in whole cents and split for printing: 3 at 19.99 is 5,997 cents,
    // written 59.97. Buys get the minus sign here, the reverse of the signs `generate` gives its
    // transactions.
    std::snprintf(line, sizeof line, "2023-%02d-%02d,%s,%s,%d,%d.%02d,%s%lld.%02d,%s\n", month(rng), day(rng),
                  sell ? "Sell" : "Buy", symbol.c_str(), q, c / 100, c % 100, sell ? "" : "-",
                  static_cast<long long>(q) * c / 100, static_cast<int>(static_cast<long long>(q) * c % 100),
                  p.accounts[account(rng)].id.str().c_str());
    text += line;
  }
  return text;
}

}  // namespace vek::bench
