#include "data/snaptrade/wire.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

namespace vek::data::snaptrade {
namespace {
namespace wire_detail {

constexpr size_t kMaxDepth = 127;

struct Pos {
  size_t line = 1;
  size_t column = 0;
};

// Where the reader stands: the line and column of the last character it took.
struct Tracker {
  Pos pos;
  Pos before_last;  // before the last character was taken
  char last = 0;
  bool at_end = false;

  void take(char c) {
    before_last = pos;
    last = c;
    if (c == '\n') {
      ++pos.line;
      pos.column = 0;
    } else {
      ++pos.column;
    }
  }
};

// Counts the characters the parser takes, so every error can say where reading stopped.
class CountingIter {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIter(const char* p, const char* end, Tracker* t) : p_(p), end_(end), t_(t) {}
  reference operator*() const { return *p_; }
  CountingIter& operator++() {
    t_->take(*p_);
    ++p_;
    if (p_ == end_) t_->at_end = true;
    return *this;
  }
  CountingIter operator++(int) {
    CountingIter old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const CountingIter& a, const CountingIter& b) { return a.p_ == b.p_; }
  friend bool operator!=(const CountingIter& a, const CountingIter& b) { return a.p_ != b.p_; }

 private:
  const char* p_;
  const char* end_;
  Tracker* t_;
};

struct Node {
  enum class Kind : uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  int64_t int_value = 0;
  uint64_t uint_value = 0;
  double float_value = 0;
  std::string text;  // the string, or a number's written form
  std::vector<Node> items;
  std::vector<std::pair<std::string, Node>> members;
  Pos start;  // after the first character (a bracket's own column)
  Pos end;    // after the last character
};

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

std::string at(std::string message, Pos p) {
  return message + " at line " + std::to_string(p.line) + " column " + std::to_string(p.column);
}

class TreeBuilder {
 public:
  using json_t = nlohmann::json;
  using number_integer_t = json_t::number_integer_t;
  using number_unsigned_t = json_t::number_unsigned_t;
  using number_float_t = json_t::number_float_t;
  using string_t = json_t::string_t;
  using binary_t = json_t::binary_t;

  explicit TreeBuilder(Tracker& t) : t_(t) {}

  Node root;
  std::optional<std::string> error;

  bool null() { return add(Node{}, t_.pos); }
  bool boolean(bool b) {
    Node n;
    n.kind = Node::Kind::Bool;
    n.boolean = b;
    return add(std::move(n), t_.pos);
  }
  bool number_integer(number_integer_t v) {
    Node n;
    n.kind = Node::Kind::Int;
    n.int_value = v;
    n.text = std::to_string(v);
    return add(std::move(n), number_end());
  }
  bool number_unsigned(number_unsigned_t v) {
    Node n;
    n.kind = Node::Kind::UInt;
    n.uint_value = v;
    n.text = std::to_string(v);
    return add(std::move(n), number_end());
  }
  bool number_float(number_float_t v, const string_t& raw) {
    if (!std::isfinite(v)) return fail("number out of range", number_end());
    Node n;
    n.kind = Node::Kind::Float;
    n.float_value = v;
    n.text = raw;
    return add(std::move(n), number_end());
  }
  bool string(string_t& s) {
    Node n;
    n.kind = Node::Kind::String;
    n.text = std::move(s);
    return add(std::move(n), t_.pos);
  }
  bool binary(binary_t&) { return fail("invalid value", t_.pos); }
  bool start_object(std::size_t) { return open(Node::Kind::Object); }
  bool start_array(std::size_t) { return open(Node::Kind::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(string_t& k) {
    const Node& top = *stack_.back();
    for (const auto& m : top.members) {
      if (m.first == k) return fail("duplicate field `" + k + "`", t_.pos);
    }
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    if (error) return false;
    if (ex.id == 406) {  // a number beyond a double's range
      error = at("number out of range", number_end());
      return false;
    }
    std::string msg = ex.what();
    if (msg.find("; expected end of input") != std::string::npos) {
      error = at("trailing characters", t_.pos);
    } else if (t_.at_end) {
      error = at("EOF while parsing a value", t_.pos);
    } else {
      error = at("expected value", t_.pos);
    }
    return false;
  }

 private:
  // The parser has taken the character after a number (unless the text ended there).
  Pos number_end() const { return !t_.at_end || !is_number_char(t_.last) ? t_.before_last : t_.pos; }

  bool fail(std::string message, Pos p) {
    if (!error) error = at(std::move(message), p);
    return false;
  }
  Node* place(Node&& n) {
    if (stack_.empty()) {
      root = std::move(n);
      return &root;
    }
    Node* top = stack_.back();
    if (top->kind == Node::Kind::Array) {
      top->items.push_back(std::move(n));
      return &top->items.back();
    }
    top->members.emplace_back(std::move(key_), std::move(n));
    return &top->members.back().second;
  }
  bool add(Node&& n, Pos end) {
    n.start = end;
    n.end = end;
    place(std::move(n));
    return true;
  }
  bool open(Node::Kind kind) {
    if (stack_.size() >= kMaxDepth) return fail("recursion limit exceeded", t_.pos);
    Node n;
    n.kind = kind;
    n.start = t_.pos;
    stack_.push_back(place(std::move(n)));
    return true;
  }
  bool close() {
    stack_.back()->end = t_.pos;
    stack_.pop_back();
    return true;
  }

  Tracker& t_;
  std::vector<Node*> stack_;
  std::string key_;
};

WireResult<Node> parse_tree(std::string_view body) {
  Tracker tracker;
  tracker.at_end = body.empty();
  TreeBuilder b(tracker);
  CountingIter first(body.data(), body.data() + body.size(), &tracker);
  CountingIter last(body.data() + body.size(), body.data() + body.size(), &tracker);
  const bool ok = nlohmann::json::sax_parse(first, last, &b, nlohmann::json::input_format_t::json, true);
  if (b.error) return Err(ReadError{*b.error});
  if (!ok) return Err(ReadError{at("expected value", tracker.pos)});
  return std::move(b.root);
}

// --- binding -------------------------------------------------------------------------

using Kind = Node::Kind;

bool is_container(const Node& n) { return n.kind == Kind::Array || n.kind == Kind::Object; }

std::string describe(const Node& n) {
  switch (n.kind) {
    case Kind::Null: return "null";
    case Kind::Bool: return std::string("boolean `") + (n.boolean ? "true" : "false") + "`";
    case Kind::Int:
    case Kind::UInt: return "integer `" + n.text + "`";
    case Kind::Float: return "floating point `" + n.text + "`";
    case Kind::String: {
      std::string s;
      core::json::append_string(s, n.text);
      return "string " + s;
    }
    case Kind::Array: return "sequence";
    case Kind::Object: return "map";
  }
  return "value";
}

ReadError invalid_type(const Node& n, std::string_view expected) {
  return ReadError{at("invalid type: " + describe(n) + ", expected " + std::string(expected),
                      is_container(n) ? n.start : n.end)};
}

ReadError missing(const Node& object, std::string_view key) {
  return ReadError{at("missing field `" + std::string(key) + "`", object.end)};
}

WireResult<std::string> text(const Node& n) {
  if (n.kind != Kind::String) return Err(invalid_type(n, "a string"));
  return n.text;
}

WireResult<bool> boolean(const Node& n) {
  if (n.kind != Kind::Bool) return Err(invalid_type(n, "a boolean"));
  return n.boolean;
}

WireResult<uint32_t> count(const Node& n) {
  if (n.kind == Kind::Int) {  // negative
    return Err(ReadError{at("invalid value: " + describe(n) + ", expected u32", n.end)});
  }
  if (n.kind != Kind::UInt) return Err(invalid_type(n, "u32"));
  if (n.uint_value > 0xFFFFFFFFu)
    return Err(ReadError{at("invalid value: " + describe(n) + ", expected u32", n.end)});
  return static_cast<uint32_t>(n.uint_value);
}

WireResult<Decimal> decimal(const Node& n) {
  std::string digits;
  if (n.kind == Kind::Int || n.kind == Kind::UInt) {
    digits = n.text;
  } else if (n.kind == Kind::Float) {
    const double x = n.float_value;
    const double mag = std::fabs(x);
    if (mag != 0 && (mag < 1e-5 || mag >= 1e16))
      return Err(ReadError{at("Invalid decimal: unknown character", n.end)});
    std::array<char, 64> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), x, std::chars_format::fixed);
    if (ec != std::errc{}) return Err(ReadError{at("Invalid decimal: unknown character", n.end)});
    digits.assign(buf.data(), end);
    if (digits.find('.') == std::string::npos) digits += ".0";
  } else {
    return Err(invalid_type(n, "a JSON number"));
  }
  auto d = Decimal::parse_plain(digits);
  if (!d) return Err(ReadError{at("Invalid decimal: unknown character", n.end)});
  return *d;
}

core::json::Value raw_value(const Node& n) {
  core::json::Value v;
  switch (n.kind) {
    case Kind::Null: v.kind = core::json::Value::Kind::Null; break;
    case Kind::Bool: v.kind = core::json::Value::Kind::Bool; break;
    case Kind::Int: v.kind = core::json::Value::Kind::Int; break;
    case Kind::UInt: v.kind = core::json::Value::Kind::UInt; break;
    case Kind::Float: v.kind = core::json::Value::Kind::Float; break;
    case Kind::String: v.kind = core::json::Value::Kind::String; break;
    case Kind::Array: v.kind = core::json::Value::Kind::Array; break;
    case Kind::Object: v.kind = core::json::Value::Kind::Object; break;
  }
  v.boolean = n.boolean;
  v.int_value = n.int_value;
  v.uint_value = n.uint_value;
  v.float_value = n.float_value;
  v.text = n.text;
  v.items.reserve(n.items.size());
  for (const Node& item : n.items) v.items.push_back(raw_value(item));
  v.members.reserve(n.members.size());
  for (const auto& [k, m] : n.members) v.members.push_back(core::json::Member{k, raw_value(m)});
  return v;
}

WireResult<core::json::Value> raw(const Node& n) { return raw_value(n); }

// An optional key: null leaves it absent.
template <class T, class F>
std::optional<ReadError> opt(const Node& v, std::optional<T>& out, F&& reader) {
  if (v.kind == Kind::Null) return std::nullopt;
  auto r = reader(v);
  if (!r) return std::move(r).error();
  out = std::move(r).value();
  return std::nullopt;
}

// A required key or a key that refuses null.
template <class T, class F>
std::optional<ReadError> req(const Node& v, T& out, F&& reader) {
  auto r = reader(v);
  if (!r) return std::move(r).error();
  out = std::move(r).value();
  return std::nullopt;
}

template <class F>
auto list_of(const Node& n, F&& element)
    -> WireResult<std::vector<typename decltype(element(n))::value_type>> {
  using T = typename decltype(element(n))::value_type;
  if (n.kind != Kind::Array) return Err(invalid_type(n, "a sequence"));
  std::vector<T> out;
  out.reserve(n.items.size());
  for (const Node& item : n.items) {
    auto r = element(item);
    if (!r) return Err(std::move(r).error());
    out.push_back(std::move(r).value());
  }
  return out;
}

// Reads one object member by member in written order; `field` answers for the keys it
// knows and skips the others.
template <class T, class F>
WireResult<T> record(const Node& n, std::string_view name, F&& field) {
  if (n.kind != Kind::Object) return Err(invalid_type(n, "struct " + std::string(name)));
  T out{};
  for (const auto& [key, value] : n.members) {
    if (auto e = field(out, key, value)) return Err(std::move(*e));
  }
  return out;
}

using Field = std::optional<ReadError>;

WireResult<StCurrency> currency(const Node& n) {
  return record<StCurrency>(n, "StCurrency", [](StCurrency& r, const std::string& k, const Node& v) -> Field {
    if (k == "code") return opt(v, r.code, text);
    return std::nullopt;
  });
}

WireResult<StExchange> exchange(const Node& n) {
  return record<StExchange>(n, "StExchange", [](StExchange& r, const std::string& k, const Node& v) -> Field {
    if (k == "code") return opt(v, r.code, text);
    if (k == "mic_code") return opt(v, r.mic_code, text);
    if (k == "name") return opt(v, r.name, text);
    return std::nullopt;
  });
}

WireResult<StSecurityType> security_type(const Node& n) {
  return record<StSecurityType>(n, "StSecurityType",
                                [](StSecurityType& r, const std::string& k, const Node& v) -> Field {
                                  if (k == "code") return opt(v, r.code, text);
                                  return std::nullopt;
                                });
}

WireResult<UniversalSymbol> universal_symbol(const Node& n) {
  return record<UniversalSymbol>(n, "UniversalSymbol",
                                 [](UniversalSymbol& r, const std::string& k, const Node& v) -> Field {
                                   if (k == "id") return opt(v, r.id, text);
                                   if (k == "symbol") return opt(v, r.symbol, text);
                                   if (k == "description") return opt(v, r.description, text);
                                   if (k == "currency") return opt(v, r.currency, currency);
                                   if (k == "exchange") return opt(v, r.exchange, exchange);
                                   if (k == "type") return opt(v, r.type, security_type);
                                   return std::nullopt;
                                 });
}

WireResult<PositionSymbol> position_symbol(const Node& n) {
  return record<PositionSymbol>(n, "PositionSymbol",
                                [](PositionSymbol& r, const std::string& k, const Node& v) -> Field {
                                  if (k == "symbol") return opt(v, r.symbol, universal_symbol);
                                  if (k == "description") return opt(v, r.description, text);
                                  return std::nullopt;
                                });
}

WireResult<Position> position(const Node& n) {
  return record<Position>(n, "Position", [](Position& r, const std::string& k, const Node& v) -> Field {
    if (k == "symbol") return opt(v, r.symbol, position_symbol);
    if (k == "units") return opt(v, r.units, decimal);
    if (k == "price") return opt(v, r.price, decimal);
    if (k == "open_pnl") return opt(v, r.open_pnl, decimal);
    if (k == "average_purchase_price") return opt(v, r.average_purchase_price, decimal);
    return std::nullopt;
  });
}

WireResult<OptionSymbol> option_symbol(const Node& n) {
  return record<OptionSymbol>(n, "OptionSymbol",
                              [](OptionSymbol& r, const std::string& k, const Node& v) -> Field {
                                if (k == "id") return opt(v, r.id, text);
                                if (k == "ticker") return opt(v, r.ticker, text);
                                if (k == "option_type") return opt(v, r.option_type, text);
                                if (k == "strike_price") return opt(v, r.strike_price, decimal);
                                if (k == "expiration_date") return opt(v, r.expiration_date, text);
                                if (k == "underlying_symbol")
                                  return opt(v, r.underlying_symbol, universal_symbol);
                                return std::nullopt;
                              });
}

WireResult<OptionBrokerageSymbol> option_brokerage_symbol(const Node& n) {
  return record<OptionBrokerageSymbol>(
      n, "OptionBrokerageSymbol", [](OptionBrokerageSymbol& r, const std::string& k, const Node& v) -> Field {
        if (k == "option_symbol") return opt(v, r.option_symbol, option_symbol);
        return std::nullopt;
      });
}

WireResult<OptionsPosition> options_position(const Node& n) {
  return record<OptionsPosition>(n, "OptionsPosition",
                                 [](OptionsPosition& r, const std::string& k, const Node& v) -> Field {
                                   if (k == "symbol") return opt(v, r.symbol, option_brokerage_symbol);
                                   if (k == "units") return opt(v, r.units, decimal);
                                   if (k == "price") return opt(v, r.price, decimal);
                                   if (k == "average_purchase_price")
                                     return opt(v, r.average_purchase_price, decimal);
                                   return std::nullopt;
                                 });
}

WireResult<Balance> balance(const Node& n) {
  return record<Balance>(n, "Balance", [](Balance& r, const std::string& k, const Node& v) -> Field {
    if (k == "currency") return opt(v, r.currency, currency);
    if (k == "cash") return opt(v, r.cash, decimal);
    return std::nullopt;
  });
}

WireResult<Brokerage> brokerage(const Node& n) {
  return record<Brokerage>(n, "Brokerage", [](Brokerage& r, const std::string& k, const Node& v) -> Field {
    if (k == "name") return opt(v, r.name, text);
    if (k == "slug") return opt(v, r.slug, text);
    return std::nullopt;
  });
}

WireResult<BrokerageAuthorization> authorization(const Node& n) {
  bool has_id = false;
  auto r = record<BrokerageAuthorization>(
      n, "BrokerageAuthorization",
      [&](BrokerageAuthorization& a, const std::string& k, const Node& v) -> Field {
        if (k == "id") {
          has_id = true;
          return req(v, a.id, text);
        }
        if (k == "name") return opt(v, a.name, text);
        if (k == "brokerage") return opt(v, a.brokerage, brokerage);
        if (k == "disabled") return opt(v, a.disabled, boolean);
        return std::nullopt;
      });
  if (r && !has_id) return Err(missing(n, "id"));
  return r;
}

WireResult<AccountBalanceTotal> balance_total(const Node& n) {
  return record<AccountBalanceTotal>(
      n, "AccountBalanceTotal", [](AccountBalanceTotal& r, const std::string& k, const Node& v) -> Field {
        if (k == "amount") return opt(v, r.amount, decimal);
        if (k == "currency") return opt(v, r.currency, text);
        return std::nullopt;
      });
}

WireResult<AccountBalance> account_balance(const Node& n) {
  return record<AccountBalance>(n, "AccountBalance",
                                [](AccountBalance& r, const std::string& k, const Node& v) -> Field {
                                  if (k == "total") return opt(v, r.total, balance_total);
                                  return std::nullopt;
                                });
}

WireResult<SyncStatusTransactions> sync_transactions(const Node& n) {
  return record<SyncStatusTransactions>(
      n, "SyncStatusTransactions",
      [](SyncStatusTransactions& r, const std::string& k, const Node& v) -> Field {
        if (k == "initial_sync_completed") return opt(v, r.initial_sync_completed, boolean);
        if (k == "last_successful_sync") return opt(v, r.last_successful_sync, text);
        if (k == "first_transaction_date") return opt(v, r.first_transaction_date, text);
        return std::nullopt;
      });
}

WireResult<SyncStatusHoldings> sync_holdings(const Node& n) {
  return record<SyncStatusHoldings>(n, "SyncStatusHoldings",
                                    [](SyncStatusHoldings& r, const std::string& k, const Node& v) -> Field {
                                      if (k == "initial_sync_completed")
                                        return opt(v, r.initial_sync_completed, boolean);
                                      if (k == "last_successful_sync")
                                        return opt(v, r.last_successful_sync, text);
                                      return std::nullopt;
                                    });
}

WireResult<AccountSyncStatus> sync_status(const Node& n) {
  return record<AccountSyncStatus>(n, "AccountSyncStatus",
                                   [](AccountSyncStatus& r, const std::string& k, const Node& v) -> Field {
                                     if (k == "transactions")
                                       return opt(v, r.transactions, sync_transactions);
                                     if (k == "holdings") return opt(v, r.holdings, sync_holdings);
                                     return std::nullopt;
                                   });
}

WireResult<Account> account(const Node& n) {
  bool has_id = false;
  auto r = record<Account>(n, "Account", [&](Account& a, const std::string& k, const Node& v) -> Field {
    if (k == "id") {
      has_id = true;
      return req(v, a.id, text);
    }
    if (k == "brokerage_authorization") return opt(v, a.brokerage_authorization, text);
    if (k == "name") return opt(v, a.name, text);
    if (k == "number") return opt(v, a.number, text);
    if (k == "institution_name") return opt(v, a.institution_name, text);
    if (k == "raw_type") return opt(v, a.raw_type, text);
    if (k == "account_category") return opt(v, a.account_category, text);
    if (k == "balance") return opt(v, a.balance, account_balance);
    if (k == "sync_status") return opt(v, a.sync_status, sync_status);
    if (k == "meta") return opt(v, a.meta, raw);
    return std::nullopt;
  });
  if (r && !has_id) return Err(missing(n, "id"));
  return r;
}

WireResult<Activity> activity(const Node& n) {
  return record<Activity>(n, "Activity", [](Activity& r, const std::string& k, const Node& v) -> Field {
    if (k == "id") return opt(v, r.id, text);
    if (k == "type") return opt(v, r.type, text);
    if (k == "description") return opt(v, r.description, text);
    if (k == "trade_date") return opt(v, r.trade_date, text);
    if (k == "settlement_date") return opt(v, r.settlement_date, text);
    if (k == "units") return opt(v, r.units, decimal);
    if (k == "price") return opt(v, r.price, decimal);
    if (k == "amount") return opt(v, r.amount, decimal);
    if (k == "fee") return opt(v, r.fee, decimal);
    if (k == "currency") return opt(v, r.currency, currency);
    if (k == "symbol") return opt(v, r.symbol, raw);
    if (k == "option_symbol") return opt(v, r.option_symbol, raw);
    return std::nullopt;
  });
}

WireResult<Pagination> pagination(const Node& n) {
  return record<Pagination>(n, "Pagination", [](Pagination& r, const std::string& k, const Node& v) -> Field {
    if (k == "offset") return req(v, r.offset, count);
    if (k == "limit") return req(v, r.limit, count);
    if (k == "total") return req(v, r.total, count);
    return std::nullopt;
  });
}

WireResult<ActivitiesResponse> activities_page(const Node& n) {
  return record<ActivitiesResponse>(
      n, "ActivitiesResponse", [](ActivitiesResponse& r, const std::string& k, const Node& v) -> Field {
        if (k == "data") {
          return req(v, r.data, [](const Node& x) { return list_of(x, activity); });
        }
        if (k == "pagination") return opt(v, r.pagination, pagination);
        return std::nullopt;
      });
}

template <class F>
auto read_body(std::string_view body, F&& shape) -> decltype(shape(std::declval<const Node&>())) {
  auto tree = parse_tree(body);
  if (!tree) return Err(std::move(tree).error());
  return shape(*tree);
}

}  // namespace wire_detail
}  // namespace

WireResult<ApiError> read_api_error(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node& n) {
    return record<ApiError>(n, "SnapTradeApiError",
                            [](ApiError& r, const std::string& k, const Node& v) -> Field {
                              if (k == "code") return opt(v, r.code, text);
                              if (k == "detail") return opt(v, r.detail, text);
                              if (k == "message") return opt(v, r.message, text);
                              return std::nullopt;
                            });
  });
}

WireResult<std::vector<std::string>> read_user_ids(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node& n) { return list_of(n, text); });
}

WireResult<RegisterUserResponse> read_register_user(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node& n) -> WireResult<RegisterUserResponse> {
    bool has_id = false, has_secret = false;
    auto r = record<RegisterUserResponse>(
        n, "RegisterUserResponse",
        [&](RegisterUserResponse& u, const std::string& k, const Node& v) -> Field {
          if (k == "userId") {
            has_id = true;
            return req(v, u.user_id, text);
          }
          if (k == "userSecret") {
            has_secret = true;
            return req(v, u.user_secret, text);
          }
          return std::nullopt;
        });
    if (r && !has_id) return Err(missing(n, "userId"));
    if (r && !has_secret) return Err(missing(n, "userSecret"));
    return r;
  });
}

WireResult<LoginRedirectResponse> read_login_redirect(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node& n) -> WireResult<LoginRedirectResponse> {
    bool has_uri = false;
    auto r = record<LoginRedirectResponse>(
        n, "LoginRedirectResponse",
        [&](LoginRedirectResponse& l, const std::string& k, const Node& v) -> Field {
          if (k == "redirectURI") {
            has_uri = true;
            return req(v, l.redirect_uri, text);
          }
          return std::nullopt;
        });
    if (r && !has_uri) return Err(missing(n, "redirectURI"));
    return r;
  });
}

WireResult<vek::Unit> read_any(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node&) -> WireResult<vek::Unit> { return vek::Unit{}; });
}

WireResult<std::vector<BrokerageAuthorization>> read_authorizations(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node& n) { return list_of(n, authorization); });
}

WireResult<std::vector<Account>> read_accounts(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node& n) { return list_of(n, account); });
}

WireResult<std::vector<Position>> read_positions(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node& n) { return list_of(n, position); });
}

WireResult<std::vector<OptionsPosition>> read_options_positions(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node& n) { return list_of(n, options_position); });
}

WireResult<std::vector<Balance>> read_balances(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, [](const Node& n) { return list_of(n, balance); });
}

WireResult<ActivitiesResponse> read_activities(std::string_view body) {
  using namespace wire_detail;  // NOLINT: function scope
  return read_body(body, activities_page);
}

}  // namespace vek::data::snaptrade
