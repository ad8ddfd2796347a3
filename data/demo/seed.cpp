/*
 * Writes the whole demo portfolio in one database transaction and, only after the commit,
 * refreshes search documents and note files. Seeder::run takes the steps in a fixed order, because
 * later ones use what earlier ones stored or collected, and the first failure is returned as a
 * SeedError naming its step. Along the way the seeder counts rows for the summary and keeps the
 * records that publish needs. The free functions at the end derive totals, share counts,
 * schedules, links and quotes from the demo data alone.
 */
#include "data/demo/seed.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "core/note.h"
#include "core/unicode.h"
#include "data/demo/research.h"
#include "data/repo/accounts.h"
#include "data/repo/holdings.h"
#include "data/repo/notes.h"
#include "data/repo/quotes.h"
#include "data/repo/search_refresh.h"
#include "data/repo/securities.h"
#include "data/repo/settings.h"
#include "data/repo/tags.h"
#include "data/repo/transactions.h"
#include "data/repo/workspaces.h"
#include "data/views/saved_views.h"

namespace vek::data::demo {

namespace seed_detail {
namespace {

using core::Decimal;
using core::TransactionKind;

// Fixed dates rather than the clock, so these stamps come out the same whenever the seeding runs.
// kHoldingsAsOf also stamps the quotes, which keeps holdings and their prices at one instant.
const core::Date kAccountsCreated = demo_date(2021, 1, 4);
const core::Date kHoldingsAsOf = demo_date(2026, 9, 5);
const core::Date kTagsCreated = demo_date(2026, 1, 5);
const Decimal kPreviousCloseFactor = core::dec("0.994");
const Decimal kInterestRate = core::dec("0.0028");

Decimal cents(const Decimal& value) { return value.round_dp(2); }

core::Money usd(const Decimal& amount) { return core::Money{amount, core::Currency::USD}; }

// YYYYMMDD
std::string compact_date(core::Date d) {
  // The zero padding keeps dates distinct inside ids: without it 11 January and 1 November 2026
  // would both read 2026111. With it they are 20260111 and 20261101.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()));
  return buf;
}

// Lets in_step accept different error types: one with fmt() is formatted through it, and any other
// must have a message member. The choice is made at compile time, so a type with neither does not
// build.
template <class E>
std::string cause_text(const E& e) {
  if constexpr (requires { e.fmt(); })
    return e.fmt();
  else
    return e.message;  // SQLite's own
}

// The failing step's context with the failed operation's own text.
template <class T, class E>
Result<T, SeedError> in_step(Result<T, E> r, std::string context) {
  // The value is moved out on success, so results that can only be moved, not copied, pass through
  // as well.
  if (!r) return Err(SeedError{std::move(context), cause_text(r.error())});
  return std::move(r).value();
}

core::Account account_record(const DemoAccount& a) {
  core::Account out;
  out.id = core::AccountId(std::string(a.id));
  out.institution = std::string(a.institution);
  out.account_type = core::AccountType(a.account_type);
  out.nickname = std::string(a.nickname);
  out.linked_via = core::LinkSource::Manual;
  out.created_at = demo_instant(kAccountsCreated);
  out.cash_balance = a.cash_balance;
  out.cash_currency = core::Currency::USD;
  out.source = std::string(kSource);
  out.display_name = std::string(a.display_name);
  out.color = std::string(a.color);
  out.tracking = core::Tracking::Ledger;
  return out;
}

core::Security security_record(std::string_view ticker, std::string_view name, bool etf,
                               core::SecurityKind kind) {
  core::Security s;
  s.id = core::SecurityId(security_id_of(ticker));
  s.ticker = std::string(ticker);
  s.name = std::string(name);
  s.security_type = etf ? core::SecurityType::Etf : core::SecurityType::Stock;
  s.currency = core::Currency::USD;
  s.source = std::string(kSource);
  s.kind = kind;
  return s;
}

// One shared security stands behind the cash rows. It has no ticker, so its id comes straight from
// kCashSecurityId instead of security_id_of.
core::Security cash_security() {
  core::Security s;
  s.id = core::SecurityId(std::string(kCashSecurityId));
  s.name = "Cash";
  s.security_type = core::SecurityType::Cash;
  s.currency = core::Currency::USD;
  s.source = std::string(kSource);
  s.kind = core::SecurityKind::Held;
  return s;
}

// Price and amount in USD, no fees, source "demo".
core::Transaction transaction(std::string id, std::string_view account, std::string security,
                              TransactionKind kind, Decimal quantity, Decimal price, Decimal amount,
                              core::Date date) {
  // The amount keeps the sign the caller gives it. Throughout the seeding, money leaving an
  // account is positive and money coming in is negative: buys and fees are positive, while sells,
  // deposits, dividends and interest are negative.
  core::Transaction t;
  t.id = core::TransactionId(std::move(id));
  t.account_id = core::AccountId(std::string(account));
  t.security_id = core::SecurityId(std::move(security));
  t.kind = kind;
  t.quantity = std::move(quantity);
  t.price = usd(price);
  t.amount = usd(amount);
  t.trade_date = date;
  t.source = std::string(kSource);
  return t;
}

// A cash row: quantity and price 0, on the cash security.
core::Transaction cash_row(std::string id, std::string_view account, TransactionKind kind, Decimal amount,
                           core::Date date, std::string subtype) {
  core::Transaction t = transaction(std::move(id), account, std::string(kCashSecurityId), kind, Decimal(0),
                                    Decimal(0), std::move(amount), date);
  t.subtype = std::move(subtype);
  return t;
}

// The seeding as one pass over one connection, inside the caller's transaction.
class Seeder {
 public:
  // Holds references to the repository handle, the connection and the clock, so all three must
  // outlive the seeder.
  Seeder(const SqliteRepository& quiet, sql::Connection& tx, core::Date today, const Clock& clock)
      : quiet_(quiet), tx_(tx), today_(today), clock_(clock) {}

  // The order matters. Accounts and securities come before the trades and cash rows that name
  // them, the cash security before the first cash row, and tags before notes, because note_links
  // reads the ids collected in tag_ids_. The two settings go through the same connection, so they
  // are committed together with the data or not at all.
  Result<DemoSeedSummary, SeedError> run() {
    VEK_TRY(write_accounts());
    VEK_TRY(write_security(cash_security(), "upsert cash security"));
    VEK_TRY(write_positions());
    VEK_TRY(write_watchlist());
    VEK_TRY(write_contributions());
    VEK_TRY(write_dividends());
    VEK_TRY(write_interest());
    VEK_TRY(write_fees());
    VEK_TRY(write_tags());
    VEK_TRY(write_notes());
    VEK_TRY(write_workspaces());
    VEK_TRY(write_views());
    VEK_TRY(in_step(repo::set_setting_on(tx_, "onboarding_completed", "true"), "mark onboarding complete"));
    VEK_TRY(in_step(repo::set_setting_on(tx_, "demo_seeded", "true"), "mark demo seeded"));
    totals();
    return summary_;
  }

  // Once committed: the search documents of what was written, then the notes' files.
  void publish(const SqliteRepository& repo) const {
    // Takes the full repository, not the quiet handle the writes used. The data is already
    // committed here, so the result of writing a note file is discarded: a file that cannot be
    // written does not turn a stored seed into an error.
    for (const core::Account& a : accounts_) repo::refresh_account_document(repo, a);
    for (const core::Security& s : securities_) repo::refresh_security_document(repo, s);
    for (const auto& [name, id] : tag_ids_) repo::reindex_tag(repo, id);
    for (const core::UserEvent& note : notes_)
      (void)repo::write_note_file(repo, note, stored::AuditActor::User);
  }

 private:
  Result<vek::Unit, SeedError> write_accounts() {
    for (const DemoAccount& a : accounts()) {
      core::Account account = account_record(a);
      VEK_TRY(in_step(repo::upsert_account(quiet_, tx_, account), "upsert account " + std::string(a.id)));
      accounts_.push_back(std::move(account));
      ++summary_.accounts;
    }
    return vek::Unit{};
  }

  // Stores one security and keeps it for publish. It joins the list only after a successful write,
  // so the list holds no security whose write failed.
  Result<vek::Unit, SeedError> write_security(core::Security s, std::string context) {
    VEK_TRY(in_step(repo::upsert_security_on(quiet_, tx_, s), std::move(context)));
    securities_.push_back(std::move(s));
    return vek::Unit{};
  }

  Result<vek::Unit, SeedError> write_transaction(const core::Transaction& t, std::string context) {
    VEK_TRY(in_step(repo::sign_and_upsert_transaction_on(tx_, t), std::move(context)));
    return vek::Unit{};
  }

  Result<vek::Unit, SeedError> write_quote(std::string_view security_id, const Decimal& price) {
    VEK_TRY(in_step(repo::upsert_quote_on(tx_, demo_quote(security_id, price)),
                    "seed quote " + std::string(security_id)));
    return vek::Unit{};
  }

  // Writes one side of a position, so it is called twice. The ids hold side, account, ticker and
  // the lot's index, ending in NVDA-0 for the first NVDA lot. Reordering the lots therefore
  // changes which id each one gets, and a ticker may appear only once per account or ids would
  // repeat.
  Result<vek::Unit, SeedError> write_trades(const DemoPosition& p, std::string_view account, bool sells) {
    const std::string ticker(p.ticker);
    const std::string_view word = sells ? "sell" : "buy";
    const auto lots = sells ? p.sells : p.buys;
    for (size_t n = 0; n < lots.size(); ++n) {
      const DemoLot& lot = lots[n];
      // Rounded before the sign is applied: 30 shares at 118.50 give 3555.00 for a buy and
      // -3555.00 for a sell.
      const Decimal value = cents(lot.quantity * lot.price);
      core::Transaction t = transaction(
          "demo-" + std::string(word) + "-" + std::string(account) + "-" + ticker + "-" + std::to_string(n),
          account, security_id_of(p.ticker), sells ? TransactionKind::Sell : TransactionKind::Buy,
          lot.quantity, lot.price, sells ? -value : value, lot.date);
      t.settle_date = lot.date;
      VEK_TRY(write_transaction(t, "insert " + std::string(word) + " " + ticker));
      ++summary_.trades;
    }
    return vek::Unit{};
  }

  Result<vek::Unit, SeedError> write_positions() {
    for (const DemoPosition& p : positions()) {
      const std::string ticker(p.ticker);
      // The position stores an index into accounts(), so reordering that list would move positions
      // to other accounts.
      const std::string_view account = accounts()[p.account].id;
      VEK_TRY(write_security(security_record(p.ticker, p.name, p.is_etf, core::SecurityKind::Held),
                             "upsert security " + ticker));
      VEK_TRY(write_trades(p, account, false));
      VEK_TRY(write_trades(p, account, true));
      const PositionTotals totals = position_totals(p);
      // A position sold down to zero keeps its security, trades and quote but gets no holding row.
      // Quantity and cost are derived from the same lots as the trades above.
      if (totals.quantity.is_positive()) {
        core::Holding h;
        h.account_id = core::AccountId(std::string(account));
        h.security_id = core::SecurityId(security_id_of(p.ticker));
        h.id = core::HoldingId(h.account_id.str() + "-" + h.security_id.str());
        h.quantity = totals.quantity;
        h.cost_basis = usd(cents(totals.cost));
        h.as_of = demo_instant(kHoldingsAsOf);
        h.source = std::string(kSource);
        VEK_TRY(in_step(repo::upsert_holding_on(tx_, h), "upsert holding " + ticker));
        ++summary_.holdings;
      }
      VEK_TRY(write_quote(security_id_of(p.ticker), p.price));
    }
    return vek::Unit{};
  }

  // Watch-list names are marked ChartOnly and get a quote but no trades or holding, so they add
  // nothing to the totals.
  Result<vek::Unit, SeedError> write_watchlist() {
    for (const DemoWatch& w : watchlist()) {
      VEK_TRY(write_security(security_record(w.ticker, w.name, w.is_etf, core::SecurityKind::ChartOnly),
                             "upsert watchlist security " + std::string(w.ticker)));
      VEK_TRY(write_quote(security_id_of(w.ticker), w.price));
      ++summary_.watchlist;
    }
    return vek::Unit{};
  }

  // One cash row per record: a deposit arrives (stored negative), a fee leaves (positive).
  Result<uint64_t, SeedError> write_cash_flows(std::span<const DemoCashFlow> flows,
                                               std::string_view id_prefix, TransactionKind kind,
                                               std::string_view step) {
    // The id is made of prefix, account and date, with no counter, so two flows of one kind in one
    // account on one day would share an id. The count goes back to the caller, which stores it in
    // its own summary field.
    uint64_t written = 0;
    for (const DemoCashFlow& c : flows) {
      const std::string_view account = accounts()[c.account].id;
      const Decimal amount = kind == TransactionKind::Fee ? c.amount : -c.amount;
      const core::Transaction t =
          cash_row(std::string(id_prefix) + std::string(account) + "-" + compact_date(c.date), account, kind,
                   amount, c.date, std::string(c.memo));
      VEK_TRY(write_transaction(t, std::string(step) + " " + std::string(account)));
      ++written;
    }
    return written;
  }

  Result<vek::Unit, SeedError> write_contributions() {
    VEK_TRY(summary_.contributions, write_cash_flows(contributions(), "demo-xfer-", TransactionKind::Transfer,
                                                     "insert contribution"));
    return vek::Unit{};
  }

  // Pairs each rate with each position of the same ticker, so a ticker held in two accounts pays
  // into both, and on the same dates, because the schedule is keyed by ticker. A rate without a
  // position writes nothing.
  Result<vek::Unit, SeedError> write_dividends() {
    for (const DemoDividend& rate : dividend_rates()) {
      for (const DemoPosition& p : positions()) {
        if (p.ticker != rate.ticker) continue;
        const std::string_view account = accounts()[p.account].id;
        for (const core::Date& date : quarterly_schedule(p.ticker, today_)) {
          // Trades on the payment date itself count, so payments begin with the first purchase and
          // stop after a full sale. For 120 shares at 0.25 a share the row is -30.00.
          const Decimal shares = shares_held(p, date);
          if (shares.is_zero()) continue;
          core::Transaction t = transaction(
              "demo-div-" + std::string(account) + "-" + std::string(p.ticker) + "-" + compact_date(date),
              account, security_id_of(p.ticker), TransactionKind::Dividend, Decimal(0), Decimal(0),
              -cents(shares * rate.per_share), date);
          t.subtype = "dividend";
          VEK_TRY(write_transaction(t, "insert dividend " + std::string(p.ticker)));
          ++summary_.dividends;
        }
      }
    }
    return vek::Unit{};
  }

  Result<vek::Unit, SeedError> write_interest() {
    for (const DemoAccount& a : accounts()) {
      // Computed once per account from its demo cash balance, so each quarter pays the same
      // amount: 10000.00 times 0.0028 gives 28.00, stored as -28.00.
      const Decimal interest = cents(a.cash_balance * kInterestRate);
      for (const core::Date& date : quarterly_schedule(a.id, today_)) {
        const core::Transaction t = cash_row("demo-int-" + std::string(a.id) + "-" + compact_date(date), a.id,
                                             TransactionKind::Interest, -interest, date, "cash interest");
        VEK_TRY(write_transaction(t, "insert interest " + std::string(a.id)));
        ++summary_.interest;
      }
    }
    return vek::Unit{};
  }

  Result<vek::Unit, SeedError> write_fees() {
    VEK_TRY(summary_.fees, write_cash_flows(fees(), "demo-fee-", TransactionKind::Fee, "insert fee"));
    return vek::Unit{};
  }

  Result<vek::Unit, SeedError> write_tags() {
    using stored::AuditActor;
    VEK_TRY(auto existing, in_step(repo::list_tags_on(tx_), "list existing tags"));
    std::map<std::string, core::TagId> by_lower_name;
    // Matching ignores case, so a tag already stored is reused rather than duplicated. If two
    // stored names differ only by case, emplace keeps the first one listed.
    for (const core::Tag& t : existing) by_lower_name.emplace(core::unicode::to_lower(t.name), t.id);

    for (const DemoTag& tag : tags()) {
      const std::string name(tag.name);
      core::TagId id;
      if (auto found = by_lower_name.find(core::unicode::to_lower(name)); found != by_lower_name.end()) {
        // A reused tag takes the demo color and pin, while its name, description and sort order
        // stay as they were.
        id = found->second;
        VEK_TRY(
            in_step(repo::set_tag_color_on(tx_, id, tag.color, AuditActor::Import), "recolor tag " + name));
        VEK_TRY(
            in_step(repo::set_tag_pinned_on(tx_, id, tag.pinned, AuditActor::Import), "repin tag " + name));
      } else {
        core::Tag created;
        created.id = core::TagId::mint();
        created.name = name;
        created.color = tag.color;
        created.description = std::string(tag.description);
        created.pinned = tag.pinned;
        created.sort_order = tag.sort_order;
        created.created_at = demo_instant(kTagsCreated);
        VEK_TRY(in_step(repo::create_tag_on(quiet_, tx_, created, AuditActor::Import), "create tag " + name));
        id = created.id;
      }
      // Keyed by the demo spelling even when the stored tag is spelled differently, because
      // note_links searches with the demo names. New and reused tags both land here, so publish
      // reindexes both.
      tag_ids_.insert_or_assign(name, id);
      for (std::string_view member : tag.members) {
        VEK_TRY(in_step(repo::add_tag_member_on(quiet_, tx_, id, core::SecurityId(security_id_of(member)),
                                                AuditActor::Import),
                        "tag " + name + " += " + std::string(member)));
      }
      ++summary_.tags;
    }
    return vek::Unit{};
  }

  // The id is minted, so unlike trades and holdings the notes get new ids on each seeding. The
  // demo date serves as the note's date and, as an instant, as both of its timestamps.
  Result<core::UserEvent, SeedError> build_note(const DemoNote& n) {
    const std::string title(n.title);
    const core::Instant at = demo_instant(n.date);
    VEK_TRY(auto note,
            in_step(core::UserEvent::create(core::UserEventId::mint(), note_scope(n), n.date, std::nullopt,
                                            n.title, std::string(n.body), std::string(n.color.key()), at, at),
                    "build note " + title));
    return in_step(core::note::normalize_links(std::move(note), note_links(n, tag_ids_)),
                   "link note " + title);
  }

  Result<vek::Unit, SeedError> write_notes() {
    for (const DemoNote& n : notes()) {
      VEK_TRY(auto note, build_note(n));
      VEK_TRY(in_step(repo::save_note_on(tx_, note, stored::AuditActor::User),
                      "insert note " + std::string(n.title)));
      notes_.push_back(std::move(note));
      ++summary_.notes;
    }
    return vek::Unit{};
  }

  Result<vek::Unit, SeedError> write_workspaces() {
    for (const core::ChartWorkspace& ws : workspaces()) {
      VEK_TRY(in_step(repo::save_workspace_on(tx_, ws, clock_), "save workspace " + ws.name));
      ++summary_.workspaces;
    }
    return vek::Unit{};
  }

  Result<vek::Unit, SeedError> write_views() {
    // The variable shares its name with the views namespace. In front of a :: only namespaces,
    // types and templates are considered, so the qualified calls below still find the namespace.
    const std::vector<DemoView> views = saved_views();
    for (const DemoView& v : views) {
      VEK_TRY(in_step(views::upsert_saved_view_on(tx_, v.view), "save view " + v.view.name));
      ++summary_.views;
    }
    for (const DemoView& v : views)
      if (v.star)
        VEK_TRY(in_step(views::star_saved_view_on(tx_, v.view.scope, v.view.id), "star view " + v.view.name));
    return vek::Unit{};
  }

  // Sums over the demo data, not over stored rows. Cost is added before any rounding to cents, and
  // positions sold out add zero.
  void totals() {
    for (const DemoPosition& p : positions()) {
      const PositionTotals t = position_totals(p);
      summary_.market_value += t.quantity * p.price;
      summary_.cost_basis += t.cost;
    }
    for (const DemoAccount& a : accounts()) summary_.cash += a.cash_balance;
  }

  const SqliteRepository& quiet_;
  sql::Connection& tx_;
  core::Date today_;
  const Clock& clock_;
  DemoSeedSummary summary_;
  std::vector<core::Account> accounts_;
  std::vector<core::Security> securities_;
  std::map<std::string, core::TagId> tag_ids_;  // exact demo name -> id
  std::vector<core::UserEvent> notes_;
};

}  // namespace
}  // namespace seed_detail

Result<DemoSeedSummary, SeedError> seed(const SqliteRepository& repo, core::Date today, const Clock& clock) {
  namespace sd = seed_detail;
  // The writes inside the transaction go through a handle without the search index and the
  // vault, so a rollback leaves no search document or note file of rows that never were.
  const SqliteRepository quiet(repo.pool().shared_from_this());
  VEK_TRY(auto conn, sd::in_step(repo.connection(), "begin the demo write"));
  VEK_TRY(auto tx, sd::in_step(conn->begin(), "begin the demo write"));
  sd::Seeder seeder(quiet, *tx, today, clock);
  VEK_TRY(auto summary, seeder.run());
  VEK_TRY(sd::in_step(tx.commit(), "commit the demo write"));
  seeder.publish(repo);
  return summary;
}

// Replays the lots in date order at average cost. A buy adds its full price; a sale lowers cost in
// proportion to the shares that leave, whatever the sale price was. Buying 10 at 100 and 10 at 200
// gives 20 shares costing 3000; selling 5 leaves 15 shares at 3000 * 15 / 20 = 2250.
PositionTotals position_totals(const DemoPosition& position) {
  struct Step {
    const DemoLot* lot;
    bool sell;
  };
  std::vector<Step> steps;
  for (const DemoLot& b : position.buys) steps.push_back({&b, false});
  for (const DemoLot& s : position.sells) steps.push_back({&s, true});
  // Stable: list order holds within one date; buys sort before sells on the same date.
  std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) {
    if (a.lot->date != b.lot->date) return a.lot->date < b.lot->date;
    return !a.sell && b.sell;
  });
  PositionTotals t{core::Decimal(0), core::Decimal(0)};
  for (const Step& s : steps) {
    if (!s.sell) {
      t.cost = t.cost + s.lot->quantity * s.lot->price;
      t.quantity = t.quantity + s.lot->quantity;
      continue;
    }
    // With nothing held there is nothing to sell, and the check also keeps the division below away
    // from a zero quantity.
    if (!t.quantity.is_positive()) continue;
    const core::Decimal left = t.quantity - s.lot->quantity;
    // A sale of all shares, or of more than are held, resets both values to exactly zero, so no
    // remainder of cost carries into a later buy.
    if (!left.is_positive()) {
      t = PositionTotals{core::Decimal(0), core::Decimal(0)};
    } else {
      // Cost has to be updated before quantity, since the ratio needs the old quantity.
      t.cost = t.cost * left / t.quantity;
      t.quantity = left;
    }
  }
  return t;
}

// A plain sum up to and including the date, so the order of the lots does not matter. A negative
// result is reported as zero.
core::Decimal shares_held(const DemoPosition& position, core::Date date) {
  core::Decimal held(0);
  for (const DemoLot& b : position.buys)
    if (b.date <= date) held += b.quantity;
  for (const DemoLot& s : position.sells)
    if (s.date <= date) held -= s.quantity;
  return held.is_negative() ? core::Decimal(0) : held;
}

// Derives the day of the month from the key, so one key gets the same dates on each run and the
// ids built from them stay stable. For KO the bytes 75 and 79 sum to 154, 154 % 20 is 14, and the
// day is 15. With today at 2022-07-01 the result is 2022-03-15 and 2022-06-15.
std::vector<core::Date> quarterly_schedule(std::string_view key, core::Date today) {
  uint64_t sum = 0;
  for (unsigned char c : key) sum += c;
  // The day lies between 1 and 20, so it exists in every month.
  const auto day = std::chrono::day(static_cast<unsigned>(1 + sum % 20));
  std::vector<core::Date> out;
  for (int year = 2022; year <= static_cast<int>(today.year()); ++year) {
    for (unsigned month : {3u, 6u, 9u, 12u}) {
      const core::Date d{std::chrono::year(year), std::chrono::month(month), day};
      if (d <= today) out.push_back(d);
    }
  }
  return out;
}

core::NoteScope note_scope(const DemoNote& note) {
  if (note.tickers.empty()) return core::NoteScope::portfolio();
  return core::NoteScope::security(core::SecurityId(security_id_of(note.tickers.front())));
}

std::vector<core::NoteLinkTarget> note_links(const DemoNote& note,
                                             const std::map<std::string, core::TagId>& tag_ids) {
  // Ticker links come first, then tags. The portfolio link is a fallback for a note that would
  // otherwise have no link, so the allocation review, which has tags but no tickers, gets tag
  // links only as long as one of its tags is found.
  std::vector<core::NoteLinkTarget> links;
  for (std::string_view t : note.tickers)
    links.push_back(core::NoteLinkTarget::security(core::SecurityId(security_id_of(t))));
  for (std::string_view name : note.tag_names)
    if (auto id = tag_ids.find(std::string(name)); id != tag_ids.end())
      links.push_back(core::NoteLinkTarget::tag(id->second));
  if (links.empty()) links.push_back(core::NoteLinkTarget::portfolio());
  return links;
}

// A price of 100 gives a previous close of 99.40 and a day change of 0.60. The change is taken
// from the rounded close, so close plus change equals the last price exactly.
core::Quote demo_quote(std::string_view security_id, const core::Decimal& price) {
  core::Quote q;
  q.security_id = core::SecurityId(std::string(security_id));
  q.ts = demo_instant(seed_detail::kHoldingsAsOf);
  q.last = price;
  q.previous_close = seed_detail::cents(price * seed_detail::kPreviousCloseFactor);
  q.day_change = price - *q.previous_close;
  q.source = std::string(kSource);
  q.currency = core::Currency::USD;
  return q;
}

}  // namespace vek::data::demo
