/*
 * Turns each of three computed results into a byte string and back. An encoder writes a format
 * number, then each collection as a count followed by its items, through Writer; its decoder reads
 * the same fields in the same order through Reader. The bytes carry no field names, so an encoder
 * and its decoder must change together, and the format number with them. A decoder gives a result
 * only when the format number matches, no read failed, no map key came twice and no byte is left
 * over.
 */
#include "agent/tools/kept_codec.h"

#include <bit>
#include <cstring>
#include <string>
#include <string_view>

namespace vek::agent::tools {

namespace {
namespace kept_codec_detail {

using vek::core::Decimal;

// Bumped whenever the layout or what a history holds changes.
constexpr uint32_t kFormat = 1;
// The window's history's own: 1 was the replay of the holdings alone, 2 flows without a
// snapshot account's first value as money put in, 3 each dividend rounded to the cent, 4 no
// values for an account of cash alone, 5 no first day for an account kept by snapshots.
constexpr uint32_t kHistoryFormat = 6;
// The cost basis's own: 1 was an average cost over each security's rows of every account, 2
// each lot at the latest rate without the positions.
constexpr uint32_t kLotsFormat = 3;

// Appends to one growing buffer. Integers go low byte first whatever the machine's own order: 258
// becomes 02 01 and six zero bytes.
struct Writer {
  std::vector<uint8_t> out;

  void u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void u8(uint8_t v) { out.push_back(v); }
  void number(double v) { u64(std::bit_cast<uint64_t>(v)); }
  // Takes 18 bytes whatever the value: two 8-byte halves of the coefficient, low half first, then
  // scale and sign. The least sizes the decoders pass to `count` rely on this.
  void decimal(const Decimal& d) {
    u64(static_cast<uint64_t>(d.coefficient()));
    u64(static_cast<uint64_t>(d.coefficient() >> 64));
    u8(static_cast<uint8_t>(d.scale()));
    u8(d.is_negative() ? 1 : 0);
  }
  // Takes 10 bytes. The year is widened through a signed type, so a negative one comes back
  // negative.
  void date(vek::core::Date d) {
    u64(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int>(d.year()))));
    u8(static_cast<uint8_t>(static_cast<unsigned>(d.month())));
    u8(static_cast<uint8_t>(static_cast<unsigned>(d.day())));
  }
  void text(std::string_view t) {
    u64(t.size());
    out.insert(out.end(), t.begin(), t.end());
  }
};

// Failure is sticky: once `ok` is false, further reads give zero or empty values and leave `at`
// where it is. Decoders can therefore read on through several fields and test `ok` later.
struct Reader {
  std::span<const uint8_t> in;
  size_t at = 0;
  bool ok = true;

  bool has(size_t n) {
    // Compares with the bytes left instead of adding `n` to `at`, a sum that could wrap for a huge
    // length. `at` never passes the end, so the subtraction cannot wrap.
    if (ok && in.size() - at >= n) return true;
    ok = false;
    return false;
  }
  uint64_t u64() {
    if (!has(8)) return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(in[at + i]) << (8 * i);
    at += 8;
    return v;
  }
  uint8_t u8() { return has(1) ? in[at++] : 0; }
  double number() { return std::bit_cast<double>(u64()); }
  // A count of items of at least `least` bytes each, never more than the bytes left hold.
  size_t count(size_t least) {
    const uint64_t n = u64();
    // Checked before a caller allocates by the count. With 40 bytes left and items of at least 16,
    // a count of 3 fails, since 40 / 16 gives 2. Dividing avoids the overflow that `n * least`
    // could have; `least` must not be 0.
    if (ok && n > (in.size() - at) / least) ok = false;
    return ok ? static_cast<size_t>(n) : 0;
  }
  Decimal decimal() {
    const Decimal::u128 low = u64();
    const Decimal::u128 high = u64();
    const uint8_t scale = u8();
    const uint8_t negative = u8();
    if (!ok || negative > 1) {
      ok = false;
      return {};
    }
    // The parts may be refused as a decimal; that fails the whole read just as missing bytes do.
    auto d = Decimal::from_parts((high << 64) | low, scale, negative == 1);
    if (!d) ok = false;
    return d.value_or(Decimal());
  }
  vek::core::Date date() {
    const auto y = static_cast<int64_t>(u64());
    const unsigned m = u8();
    const unsigned d = u8();
    // Tested before the narrowing to int, as std::chrono::year holds only -32767 to 32767.
    if (y < -32767 || y > 32767) ok = false;
    return vek::core::Date(std::chrono::year(ok ? static_cast<int>(y) : 0), std::chrono::month(m),
                           std::chrono::day(d));
  }
  std::string text() {
    const size_t n = count(1);
    // `count` returns 0 after a failure, so this test is what tells a failed read from a text that
    // is really empty.
    if (!has(n)) return {};
    std::string t(reinterpret_cast<const char*>(in.data() + at), n);
    at += n;
    return t;
  }
};

}  // namespace kept_codec_detail
}  // namespace

std::vector<uint8_t> encode_history(const PerformanceHistory& history) {
  using namespace kept_codec_detail;
  Writer w;
  w.u64(kHistoryFormat);
  w.u64(history.series.size());
  for (const auto& [name, points] : history.series) {
    w.text(name);
    w.u64(points.size());
    for (const auto& p : points) {
      w.u64(static_cast<uint64_t>(p.time));
      w.number(p.value);
    }
  }
  w.u64(history.accounts.size());
  for (const auto& [id, name] : history.accounts) {
    w.text(id);
    w.text(name);
  }
  w.u64(history.first.size());
  for (const auto& [id, day] : history.first) {
    w.text(id);
    w.date(day);
  }
  w.u64(history.flow_rows.size());
  for (const auto& row : history.flow_rows) {
    w.text(row.account_id);
    w.u8(static_cast<uint8_t>(row.kind));
    w.date(row.trade_date);
    w.u8(row.amount_in_base ? 1 : 0);
    if (row.amount_in_base) w.decimal(*row.amount_in_base);
  }
  // A member of a local is not moved implicitly on return; without std::move the whole buffer
  // would be copied.
  return std::move(w.out);
}

std::optional<PerformanceHistory> decode_history(std::span<const uint8_t> bytes) {
  using namespace kept_codec_detail;
  Reader r{bytes};
  // Input shorter than 8 bytes reads as 0, which is no format number, so empty input ends here
  // too.
  if (r.u64() != kHistoryFormat) return std::nullopt;
  PerformanceHistory out;
  // An empty series with an empty name still takes 16 bytes: 8 for the name's length and 8 for the
  // number of points.
  const size_t series = r.count(16);
  for (size_t i = 0; i < series && r.ok; ++i) {
    std::string name = r.text();
    vek::core::DatedSeries points(r.count(16));
    for (auto& p : points) {
      p.time = static_cast<int64_t>(r.u64());
      p.value = r.number();
    }
    // A repeated name refuses the payload; the encoder walks a map and cannot write one twice.
    if (!out.series.emplace(std::move(name), std::move(points)).second) return std::nullopt;
  }
  // The resize is bounded by `count`. The loop needs no test of `ok`, because after a failure each
  // remaining read only gives an empty text.
  out.accounts.resize(r.count(16));
  for (auto& [id, name] : out.accounts) {
    id = r.text();
    name = r.text();
  }
  const size_t first = r.count(8 + 10);
  for (size_t i = 0; i < first && r.ok; ++i) {
    std::string id = r.text();
    const vek::core::Date day = r.date();
    if (!out.first.emplace(std::move(id), day).second) return std::nullopt;
  }
  // The least row has an empty account id and no amount: 8 + 1 + 10 + 1 = 20 bytes. An amount adds
  // 18.
  out.flow_rows.resize(r.count(8 + 1 + 10 + 1));
  for (auto& row : out.flow_rows) {
    row.account_id = r.text();
    const uint8_t kind = r.u8();
    // Relies on Other having the highest value of the enumeration: a kind placed after it would be
    // written but refused here.
    if (kind > static_cast<uint8_t>(vek::core::TransactionKind::Other)) return std::nullopt;
    row.kind = static_cast<vek::core::TransactionKind>(kind);
    row.trade_date = r.date();
    if (const uint8_t has = r.u8(); has == 1)
      row.amount_in_base = r.decimal();
    else if (has != 0)
      return std::nullopt;
  }
  // Bytes left over are as much a mismatch as bytes that ran out.
  if (!r.ok || r.at != bytes.size()) return std::nullopt;
  return out;
}

std::vector<uint8_t> encode_lots(const vek::core::cost_basis::LedgerBasis& lots) {
  using namespace kept_codec_detail;
  Writer w;
  w.u64(kLotsFormat);
  w.u64(lots.history.size());
  for (const auto& [id, points] : lots.history) {
    w.text(id.str());
    w.u64(points.size());
    for (const auto& p : points) {
      w.date(p.trade_date);
      w.decimal(p.cost_basis);
      w.decimal(p.quantity);
    }
  }
  w.u64(lots.positions.size());
  for (const auto& [key, p] : lots.positions) {
    w.text(key.first.str());
    w.text(key.second.str());
    w.text(vek::core::code(p.currency));
    w.decimal(p.own);
    w.decimal(p.base);
    w.u8(p.before_rates ? 1 : 0);
  }
  return std::move(w.out);
}

std::optional<vek::core::cost_basis::LedgerBasis> decode_lots(std::span<const uint8_t> bytes) {
  using namespace kept_codec_detail;
  Reader r{bytes};
  if (r.u64() != kLotsFormat) return std::nullopt;
  vek::core::cost_basis::LedgerBasis out;
  const size_t securities = r.count(16);
  out.history.reserve(securities);
  for (size_t i = 0; i < securities && r.ok; ++i) {
    vek::core::SecurityId id(r.text());
    // A point has a fixed size: a 10-byte date and two 18-byte decimals, 46 bytes in all.
    std::vector<vek::core::BasisPoint> points(r.count(10 + 2 * 18));
    for (auto& p : points) {
      p.trade_date = r.date();
      p.cost_basis = r.decimal();
      p.quantity = r.decimal();
    }
    if (!out.history.emplace(std::move(id), std::move(points)).second) return std::nullopt;
  }
  // Three texts of at least 8 bytes each, two decimals and one flag: at least 61 bytes a position.
  const size_t positions = r.count(3 * 8 + 2 * 18 + 1);
  for (size_t i = 0; i < positions && r.ok; ++i) {
    vek::core::AccountId account(r.text());
    vek::core::SecurityId security(r.text());
    const auto currency = vek::core::parse_currency(r.text());
    vek::core::PositionCost p;
    p.own = r.decimal();
    p.base = r.decimal();
    const uint8_t before = r.u8();
    // Must come before `*currency` is read, since an unknown code leaves it empty.
    if (!currency || before > 1) return std::nullopt;
    p.currency = *currency;
    p.before_rates = before == 1;
    if (!out.positions.emplace(std::pair{std::move(account), std::move(security)}, p).second)
      return std::nullopt;
  }
  if (!r.ok || r.at != bytes.size()) return std::nullopt;
  return out;
}

std::vector<uint8_t> encode_account_cash(const std::map<std::string, vek::core::Decimal>& cash) {
  using namespace kept_codec_detail;
  Writer w;
  // kFormat marks this payload alone; the history and the lots each have their own number, so one
  // can change without discarding the others.
  w.u64(kFormat);
  w.u64(cash.size());
  for (const auto& [id, amount] : cash) {
    w.text(id);
    w.decimal(amount);
  }
  return std::move(w.out);
}

std::optional<std::map<std::string, vek::core::Decimal>> decode_account_cash(std::span<const uint8_t> bytes) {
  using namespace kept_codec_detail;
  Reader r{bytes};
  if (r.u64() != kFormat) return std::nullopt;
  std::map<std::string, vek::core::Decimal> out;
  const size_t accounts = r.count(8 + 18);
  for (size_t i = 0; i < accounts && r.ok; ++i) {
    std::string id = r.text();
    const Decimal amount = r.decimal();
    if (!out.emplace(std::move(id), amount).second) return std::nullopt;
  }
  if (!r.ok || r.at != bytes.size()) return std::nullopt;
  return out;
}

}  // namespace vek::agent::tools
