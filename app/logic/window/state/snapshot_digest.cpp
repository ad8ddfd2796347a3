/*
 * Reduces a portfolio snapshot to three nested 64-bit digests: one of the positions, one that
 * takes in the first and adds the other holdings and market figures, and one that takes in the
 * second and adds notes, records and transaction rows. Every value goes through an overload of
 * `feed`, chosen by its type, which breaks records and containers down until only 64-bit words and
 * text bytes reach the SipHash state. The hash depends on order, so the order of members and of
 * steps is part of the result. Only the transaction rows' digest is remembered between calls,
 * behind a mutex; the rest is worked out afresh each time.
 */
#include "app/logic/window/state/snapshot_digest.h"

#include <bit>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "core/siphash.h"

namespace vek::app::state {

namespace {
namespace digest_detail {

using core::SipHash13;

// Records: every member, in declaration order.
void feed(SipHash13& h, const core::Decimal& d);
// These declarations must stand above the templates. An unqualified `feed` inside a template finds
// overloads visible where the template is written, or in the namespaces of its arguments, and this
// namespace is not one of those. A record declared only further down would not be found when it
// sits in a vector or an optional.
void feed(SipHash13& h, const core::Date& d);
void feed(SipHash13& h, const core::Instant& t);
void feed(SipHash13& h, const core::OptionalText& t);
void feed(SipHash13& h, const core::TagColor& c);
void feed(SipHash13& h, const core::AccountType& t);
void feed(SipHash13& h, const core::Tag& t);
void feed(SipHash13& h, const core::Account& a);
void feed(SipHash13& h, const core::Security& s);
void feed(SipHash13& h, const core::NoteLinkTarget& l);
void feed(SipHash13& h, const core::NoteScope& s);
void feed(SipHash13& h, const core::NoteAttachment& a);
void feed(SipHash13& h, const core::UserEvent& e);
void feed(SipHash13& h, const core::Sector& s);
void feed(SipHash13& h, const core::Coverage& c);
void feed(SipHash13& h, const core::SectorEntry& e);
void feed(SipHash13& h, const core::SectorProfile& p);
void feed(SipHash13& h, const core::RegionWeight& w);
void feed(SipHash13& h, const core::FxCoverage& c);
void feed(SipHash13& h, const core::DatedPoint& p);
void feed(SipHash13& h, const core::ledger_cash::OutsideMoney& m);
void feed(SipHash13& h, const core::ledger_cash::Arrival& a);
void feed(SipHash13& h, const core::ledger_cash::Appearance& a);
void feed(SipHash13& h, const data::repo::SecurityTagMembership& m);
void feed(SipHash13& h, const data::repo::AgentNoteOrigin& o);
void feed(SipHash13& h, const data::repo::HoldingSnapshot& s);
void feed(SipHash13& h, const PositionRow& r);
void feed(SipHash13& h, const AccountSummary& a);
void feed(SipHash13& h, const SnapshotTotals& t);
void feed(SipHash13& h, const SummaryTexts& t);
void feed(SipHash13& h, const RealizedAndIncome& r);
void feed(SipHash13& h, const CustomGroupRef& g);
void feed(SipHash13& h, const AllocationInput& a);
void feed(SipHash13& h, const QuoteRow& q);
void feed(SipHash13& h, const TransactionRow& r);

// The containers, declared before any is defined so that each finds the others.
template <class T>
void feed(SipHash13& h, const std::optional<T>& v);
template <class A, class B>
void feed(SipHash13& h, const std::pair<A, B>& p);
template <class T>
void feed(SipHash13& h, const std::vector<T>& list);
template <class T>
void feed(SipHash13& h, const std::set<T>& set);
template <class K, class V>
void feed(SipHash13& h, const std::map<K, V>& map);
template <class K, class V>
void feed(SipHash13& h, const std::unordered_map<K, V>& map);

// Each number, bool or enum takes exactly one word, whatever its own width, so a member's size
// never shifts the words after it. The constraint keeps strings, ids and records out of this
// overload.
template <class T>
requires std::is_arithmetic_v<T> || std::is_enum_v<T>
void feed(SipHash13& h, T v) {
  if constexpr (std::is_enum_v<T>) {
    h.feed_u64(static_cast<uint64_t>(v));
  } else if constexpr (std::is_floating_point_v<T>) {
    // Fed by bit pattern, not by value: 0.0 and -0.0 compare equal yet feed different words, while
    // a NaN with the same bits feeds the same word each time. The widening to double comes first
    // because bit_cast needs both sides to have the same size.
    h.feed_u64(std::bit_cast<uint64_t>(static_cast<double>(v)));
  } else {
    // A negative signed value wraps modulo 2^64, so -1 feeds the word with all bits set whether it
    // was held in 32 or 64 bits.
    h.feed_u64(static_cast<uint64_t>(v));
  }
}
// Its length first, so that two texts side by side never read as another two; then its
// bytes, padded to whole words so that every figure after it is fed a word at once.
void feed(SipHash13& h, const std::string& s) {
  h.feed_u64(s.size());
  h.feed(s);
  // For 5 bytes this adds 3 zeros, for 13 also 3. The outer remainder turns 8 into 0, so a text of
  // 8 bytes, or an empty one, gets no padding. The zeros cannot be confused with text that ends in
  // zero bytes, because the length fed before tells them apart.
  for (size_t pad = (8 - s.size() % 8) % 8; pad > 0; --pad) h.feed_byte(0);
}
template <class Tag>
void feed(SipHash13& h, const core::Id<Tag>& id) {
  feed(h, id.str());
}
template <class T>
void feed(SipHash13& h, const std::optional<T>& v) {
  // The flag keeps an absent value apart from a present zero: an empty optional number feeds 0
  // alone, one that holds 0 feeds 1 and then 0.
  h.feed_u64(v ? 1 : 0);
  if (v) feed(h, *v);
}
// Also serves the entries of both map kinds, which are pairs of key and value.
template <class A, class B>
void feed(SipHash13& h, const std::pair<A, B>& p) {
  feed(h, p.first);
  feed(h, p.second);
}
template <class T>
void feed(SipHash13& h, const std::vector<T>& list) {
  // The count marks where one list ends and the next begins. Without it, [a] followed by [b, c]
  // would feed the same words as [a, b] followed by [c]; with it they feed 1, a, 2, b, c and 2, a,
  // b, 1, c.
  h.feed_u64(list.size());
  for (const T& v : list) feed(h, v);
}
template <class T>
void feed(SipHash13& h, const std::set<T>& set) {
  // A set is walked in sorted order, so equal sets feed the same words however they were filled,
  // and no summing is needed as for the unordered map.
  h.feed_u64(set.size());
  for (const T& v : set) feed(h, v);
}
template <class K, class V>
void feed(SipHash13& h, const std::map<K, V>& map) {
  h.feed_u64(map.size());
  for (const auto& entry : map) feed(h, entry);
}
// In no order: each entry hashed alone and the hashes summed, so two equal maps filled in
// another order give one digest.
template <class K, class V>
void feed(SipHash13& h, const std::unordered_map<K, V>& map) {
  uint64_t sum = 0;
  for (const auto& entry : map) {
    // Each entry needs a hasher of its own: fed straight into `h`, the entries would make the
    // digest depend on the bucket order.
    SipHash13 one;
    feed(one, entry);
    // Unsigned addition wraps modulo 2^64 and gives the same total in any order.
    sum += one.finish();
  }
  h.feed_u64(map.size());
  h.feed_u64(sum);
}
// The comma fold runs left to right, so members are fed in the order of the arguments. Swapping
// two arguments changes the digest even when the data is the same.
template <class... T>
void feed_all(SipHash13& h, const T&... members) {
  (feed(h, members), ...);
}

// Always four words: the low and high halves of the 128-bit coefficient, the scale and the sign.
// The representation counts, not just the number: coefficient 15 at scale 1 and 150 at scale 2
// both mean 1.5 but feed different words.
void feed(SipHash13& h, const core::Decimal& d) {
  const core::Decimal::u128 c = d.coefficient();
  h.feed_u64(static_cast<uint64_t>(c));
  h.feed_u64(static_cast<uint64_t>(c >> 64));
  h.feed_u64(d.scale());
  h.feed_u64(d.is_negative() ? 1 : 0);
}
void feed(SipHash13& h, const core::Date& d) {
  feed_all(h, static_cast<int>(d.year()), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
}
void feed(SipHash13& h, const core::Instant& t) { feed(h, t.time_since_epoch().count()); }
void feed(SipHash13& h, const core::OptionalText& t) { feed(h, t.optional()); }
void feed(SipHash13& h, const core::TagColor& c) {
  // A structured binding must name exactly as many members as the record has, here and in the
  // overloads below. A member added to a record therefore stops the build until it is named.
  // Naming it is only half the work: it must also be passed on to `feed`, since a name that is
  // bound but not fed leaves the digest blind to that member. Names bind by position, so their
  // order must follow the record's declaration.
  const auto& [value] = c;
  feed(h, value);
}
void feed(SipHash13& h, const core::AccountType& t) {
  const auto& [kind, label] = t;
  feed_all(h, kind, label);
}
void feed(SipHash13& h, const core::Tag& t) {
  const auto& [id, name, color, description, pinned, sort_order, created_at] = t;
  feed_all(h, id, name, color, description, pinned, sort_order, created_at);
}
void feed(SipHash13& h, const core::Account& a) {
  const auto& [id, institution, account_type, nickname, linked_via, created_at, cash_balance, cash_currency,
               source, display_name, color, tracking, account_number] = a;
  feed_all(h, id, institution, account_type, nickname, linked_via, created_at, cash_balance, cash_currency,
           source, display_name, color, tracking, account_number);
}
void feed(SipHash13& h, const core::Security& s) {
  const auto& [id, ticker, cusip, name, security_type, currency, source, kind, region] = s;
  feed_all(h, id, ticker, cusip, name, security_type, currency, source, kind, region);
}
// Which alternative, then its id (none for the portfolio).
template <class... Alternatives>
void feed_target(SipHash13& h, const std::variant<Alternatives...>& v) {
  // The index keeps alternatives apart when their ids have the same text: id "7" under alternative
  // 1 and under alternative 2 feed different first words.
  h.feed_u64(v.index());
  std::visit(
      [&](const auto& target) {
        // Checked for each alternative at compile time, by the member name `id`. An alternative
        // whose member had another name would feed only its index.
        if constexpr (requires { target.id; }) {
          // Binds one name, so an alternative that has an `id` and gains a second member stops the
          // build here.
          const auto& [id] = target;
          feed(h, id);
        }
      },
      v);
}
void feed(SipHash13& h, const core::NoteLinkTarget& l) {
  const auto& [v] = l;
  feed_target(h, v);
}
void feed(SipHash13& h, const core::NoteScope& s) {
  const auto& [v] = s;
  feed_target(h, v);
}
void feed(SipHash13& h, const core::NoteAttachment& a) {
  const auto& [id, kind, target, title, added_at] = a;
  feed_all(h, id, kind, target, title, added_at);
}
void feed(SipHash13& h, const core::UserEvent& e) {
  const auto& [id, kind, scope, event_date, end_date, title, body, color, created_at, updated_at, links,
               attachments] = e;
  feed_all(h, id, kind, scope, event_date, end_date, title, body, color, created_at, updated_at, links,
           attachments);
}
void feed(SipHash13& h, const core::Sector& s) {
  const auto& [kind] = s;
  feed(h, kind);
}
void feed(SipHash13& h, const core::Coverage& c) {
  const auto& [kind] = c;
  feed(h, kind);
}
void feed(SipHash13& h, const core::SectorEntry& e) {
  const auto& [sector, industry, weight] = e;
  feed_all(h, sector, industry, weight);
}
void feed(SipHash13& h, const core::SectorProfile& p) {
  const auto& [entries, coverage] = p;
  feed_all(h, entries, coverage);
}
void feed(SipHash13& h, const core::RegionWeight& w) {
  const auto& [name, weight] = w;
  feed_all(h, name, weight);
}
void feed(SipHash13& h, const core::FxCoverage& c) {
  const auto& [missing, as_of] = c;
  feed_all(h, missing, as_of);
}
void feed(SipHash13& h, const core::DatedPoint& p) {
  const auto& [time, value] = p;
  feed_all(h, time, value);
}
void feed(SipHash13& h, const core::ledger_cash::OutsideMoney& m) {
  const auto& [accounts, rows, arrivals, appeared] = m;
  feed_all(h, accounts, rows, arrivals, appeared);
}
void feed(SipHash13& h, const core::ledger_cash::Arrival& a) {
  const auto& [account_id, security_id, quantity, day, value_in_base] = a;
  feed_all(h, account_id, security_id, quantity, day, value_in_base);
}
void feed(SipHash13& h, const core::ledger_cash::Appearance& a) {
  const auto& [account_id, day, value_in_base] = a;
  feed_all(h, account_id, day, value_in_base);
}
void feed(SipHash13& h, const data::repo::SecurityTagMembership& m) {
  const auto& [tag_id, security_id, added_at] = m;
  feed_all(h, tag_id, security_id, added_at);
}
void feed(SipHash13& h, const data::repo::AgentNoteOrigin& o) {
  const auto& [agent, created_at] = o;
  feed_all(h, agent, created_at);
}
void feed(SipHash13& h, const data::repo::HoldingSnapshot& s) {
  const auto& [account_id, security_id, as_of, quantity, cost_basis, currency, value, source] = s;
  feed_all(h, account_id, security_id, as_of, quantity, cost_basis, currency, value, source);
}
// Both the raw figures and their display texts are fed, so a change in formatting alone moves the
// digest even where the numbers stay the same.
void feed(SipHash13& h, const PositionRow& r) {
  const auto& [security_id, account_id, symbol, name, account_name, account_color, source, price_currency,
               security_type, asset_class_code, value, priced, not_converted, gain_non_negative,
               day_change_non_negative, gain_direction, day_direction, day_change_pct, cost, cost_rate,
               day_change, gain_pct, gain, shares_without_basis, basis_value, quantity, price, local_value,
               quantity_text, price_text, value_text, local_value_text, cost_text, day_change_text,
               day_change_pct_text, gain_text, gain_pct_text, weight_text, weight_pct] = r;
  feed_all(h, security_id, account_id, symbol, name, account_name, account_color, source, price_currency,
           security_type, asset_class_code, value, priced, not_converted, gain_non_negative,
           day_change_non_negative, gain_direction, day_direction, day_change_pct, cost, cost_rate,
           day_change, gain_pct, gain, shares_without_basis, basis_value, quantity, price, local_value,
           quantity_text, price_text, value_text, local_value_text, cost_text, day_change_text,
           day_change_pct_text, gain_text, gain_pct_text, weight_text, weight_pct);
}
void feed(SipHash13& h, const AccountSummary& a) {
  const auto& [account_id, display_name, kind_label, color, value, cash, value_text, cash_text,
               unconverted_in, valued] = a;
  feed_all(h, account_id, display_name, kind_label, color, value, cash, value_text, cash_text, unconverted_in,
           valued);
}
void feed(SipHash13& h, const SnapshotTotals& t) {
  const auto& [value, cash, day_change, cost_basis, unrealized_gain, value_without_basis,
               positions_without_basis, day_change_pct, day_change_non_negative, gain_non_negative,
               unpriced_positions, unconverted_in, known] = t;
  feed_all(h, value, cash, day_change, cost_basis, unrealized_gain, value_without_basis,
           positions_without_basis, day_change_pct, day_change_non_negative, gain_non_negative,
           unpriced_positions, unconverted_in, known);
}
void feed(SipHash13& h, const SummaryTexts& t) {
  const auto& [total_value, day_change, day_change_pct, cash, cost, unrealized_gain, gain_pct, totals_wait] =
      t;
  feed_all(h, total_value, day_change, day_change_pct, cash, cost, unrealized_gain, gain_pct, totals_wait);
}
void feed(SipHash13& h, const RealizedAndIncome& r) {
  const auto& [realized_gain, realized_gain_text, realized_gain_non_negative, total_gain, total_gain_text,
               total_gain_non_negative, annual_income, annual_income_text, annual_income_window,
               income_excluded_ids, income_excluded_count] = r;
  feed_all(h, realized_gain, realized_gain_text, realized_gain_non_negative, total_gain, total_gain_text,
           total_gain_non_negative, annual_income, annual_income_text, annual_income_window,
           income_excluded_ids, income_excluded_count);
}
void feed(SipHash13& h, const CustomGroupRef& g) {
  const auto& [id, label] = g;
  feed_all(h, id, label);
}
void feed(SipHash13& h, const AllocationInput& a) {
  const auto& [id, symbol, name, account_id, account_type_key, account_type_label, currency, value, converted,
               asset_class_code, region_label, region_weights, custom_group] = a;
  feed_all(h, id, symbol, name, account_id, account_type_key, account_type_label, currency, value, converted,
           asset_class_code, region_label, region_weights, custom_group);
}
void feed(SipHash13& h, const QuoteRow& q) {
  const auto& [security_id, symbol, name, price_text, change_text, change_pct_text, change_non_negative,
               day_change_fraction] = q;
  feed_all(h, security_id, symbol, name, price_text, change_text, change_pct_text, change_non_negative,
           day_change_fraction);
}
// Reached once per transaction through `rows_digest`, which is the work its remembered result
// saves.
void feed(SipHash13& h, const TransactionRow& r) {
  const auto& [id, account_id, account_label, date_text, kind_label, security_id, symbol, security_name, memo,
               quantity_text, price_text, amount_text, source, subtype, quantity, price, amount,
               amount_in_base, moved_value_in_base, trade_date, kind, currency, direction, moves_shares] = r;
  feed_all(h, id, account_id, account_label, date_text, kind_label, security_id, symbol, security_name, memo,
           quantity_text, price_text, amount_text, source, subtype, quantity, price, amount, amount_in_base,
           moved_value_in_base, trade_date, kind, currency, direction, moves_shares);
}

// The rows' digest by their shared list: a build that took over the rows of the one before
// hands on the same list, whose digest is then not worked out again. Held weakly, so a list
// gone and another made at its address is never taken for it.
uint64_t rows_digest(const TransactionRows& rows) {
  // One remembered list for the whole process, with the mutex guarding the pointer and its digest
  // as a pair. Only the latest list is kept: calls with lists A, B, A hash the rows three times.
  // Equal rows held in another list are hashed again and give the same digest.
  static std::mutex mu;
  static std::weak_ptr<const std::vector<TransactionRow>> last;
  static uint64_t last_digest = 0;
  const TransactionRows::List& list = rows.list();
  {
    std::lock_guard lock(mu);
    // `list()` is never null, so the null that `lock()` gives before the first call, or once the
    // list is gone, cannot match.
    if (last.lock() == list) return last_digest;
  }
  // Hashed without the lock, so a long list does not hold up other threads. Two threads may hash
  // the same list at once; each returns its own result, and the one that finishes last is
  // remembered.
  SipHash13 h;
  feed(h, rows.rows());
  const uint64_t out = h.finish();
  std::lock_guard lock(mu);
  last = list;
  last_digest = out;
  return out;
}

}  // namespace digest_detail
}  // namespace

// The nesting decides what a change moves: a changed position moves all three digests, a changed
// quote row moves `held` and `whole`, and a changed note moves `whole` alone. The three must be
// made in that order, because each is fed into the next.
SnapshotDigests snapshot_digests(const PortfolioSnapshot& snapshot) {
  using namespace digest_detail;
  // Names every member, so one added to the snapshot stops the build until someone decides which
  // digest it belongs to, or that it is left out as the last three are.
  const auto& [base_currency, benchmark_symbol, tags, tag_memberships, notes, agent_note_ids, note_provenance,
               sector_profiles, holding_snapshots, account_records, security_records, positions, accounts,
               totals, texts, realized, currencies_in_use, fx_coverage, allocation, series, series_accounts,
               outside_money, benchmark_series, series_fingerprint, history_start, sparklines, split_days,
               transaction_rows, quote_rows, quotes_as_of, tag_writes_stored, notes_read_at, digests] =
      snapshot;
  // When the build began, not what it holds; the digests are made from the rest.
  (void)tag_writes_stored;
  (void)notes_read_at;
  (void)digests;
  // Moves a hash of 0 to 1, so 0 never comes out of here as a digest.
  auto nonzero = [](uint64_t v) { return v == 0 ? uint64_t{1} : v; };
  SnapshotDigests out;
  {
    SipHash13 h;
    feed(h, positions);
    out.positions = nonzero(h.finish());
  }
  {
    SipHash13 h;
    feed_all(h, base_currency, benchmark_symbol, tags, tag_memberships, sector_profiles, holding_snapshots);
    // The digest stands in for the rows, which are thus hashed only once.
    h.feed_u64(out.positions);
    feed_all(h, accounts, totals, texts, realized, currencies_in_use, fx_coverage, allocation);
    // The series by the fingerprint their builder worked out over every point of them.
    feed_all(h, series_fingerprint, series.size(), series_accounts.size(), benchmark_series.size());
    // A null pointer feeds the same words as a default-made value, so the two give one digest; the
    // same goes for null and empty sparklines below.
    feed_all(h, outside_money ? *outside_money : core::ledger_cash::OutsideMoney(), history_start);
    feed(h, sparklines ? *sparklines : SparklineMap());
    feed(h, split_days);
    // The time of the quotes counts too: a new one moves `held` and `whole` even if no price
    // changed.
    feed_all(h, quote_rows, quotes_as_of);
    out.held = nonzero(h.finish());
  }
  SipHash13 h;
  h.feed_u64(out.held);
  feed_all(h, notes, agent_note_ids, note_provenance, account_records, security_records);
  // Fed as a single word, so rows carried over from the build before cost a pointer comparison
  // instead of a walk over every transaction.
  h.feed_u64(rows_digest(transaction_rows));
  out.whole = nonzero(h.finish());
  return out;
}

}  // namespace vek::app::state
