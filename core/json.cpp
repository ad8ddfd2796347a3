/*
 * Turns JSON text into a tree of Value nodes, reads typed fields out of that tree, and writes
 * compact JSON. parse feeds nlohmann's SAX events to a builder; Fields::bind then points one slot
 * per declared field into the tree, and the read functions convert a value or refuse it with a
 * worded Error. Bound slots own nothing, so the tree has to outlive them. Writer goes the other
 * way, appending to one string while a stack decides where commas go.
 */
#include "core/json.h"

#include <nlohmann/json.hpp>

#include "core/unicode.h"

namespace vek::core::json {

namespace {

// Counts open containers: 128 nested levels pass and the opening bracket of the 129th is refused.
// Value destroys its children recursively, so this also bounds the call depth when a tree is torn
// down.
constexpr size_t kJsonMaxDepth = 128;

// Builds a Value from nlohmann's SAX events, keeping repeated keys.
class JsonDomBuilder {
 public:
  using json_t = nlohmann::json;
  using number_integer_t = json_t::number_integer_t;
  using number_unsigned_t = json_t::number_unsigned_t;
  using number_float_t = json_t::number_float_t;
  using string_t = json_t::string_t;
  using binary_t = json_t::binary_t;

  Value root;
  std::optional<std::string> error;

  bool null() { return add(Value{}); }
  bool boolean(bool b) {
    Value v;
    v.kind = Value::Kind::Bool;
    v.boolean = b;
    return add(std::move(v));
  }
  // nlohmann sends integers here only when they carry a minus sign; the others arrive through
  // number_unsigned. The integer readers rely on that split between Int and UInt.
  bool number_integer(number_integer_t n) {
    Value v;
    v.kind = Value::Kind::Int;
    v.int_value = n;
    v.text = std::to_string(n);
    return add(std::move(v));
  }
  bool number_unsigned(number_unsigned_t n) {
    Value v;
    v.kind = Value::Kind::UInt;
    v.uint_value = n;
    v.text = std::to_string(n);
    return add(std::move(v));
  }
  // An integer too big for 64 bits also lands here: 18446744073709551616 gets a double, but its
  // digits survive in text, where read_decimal picks them up.
  bool number_float(number_float_t f, const string_t& raw) {
    Value v;
    v.kind = Value::Kind::Float;
    v.float_value = f;
    v.text = raw;
    return add(std::move(v));
  }
  bool string(string_t& s) {
    Value v;
    v.kind = Value::Kind::String;
    v.text = std::move(s);
    return add(std::move(v));
  }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) { return open(Value::Kind::Object); }
  bool start_array(std::size_t) { return open(Value::Kind::Array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  // One pending key is enough at any depth, because place moves it into its member when the value
  // starts, before a nested object can send a key of its own.
  bool key(string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string msg = ex.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (auto p = msg.find("] "); p != std::string::npos && msg.starts_with("[json.exception"))
      msg = msg.substr(p + 2);
    if (msg.find("; expected end of input") != std::string::npos) {
      auto at = msg.find(" at line ");
      auto colon = msg.find(':', at == std::string::npos ? 0 : at);
      msg = "trailing characters" +
            (at != std::string::npos && colon != std::string::npos ? msg.substr(at, colon - at) : "");
    }
    if (!error) error = msg;
    return false;
  }

 private:
  // Returns the address of the stored value, which open keeps on the stack. Only the container on
  // top ever grows, and the elements it may move while growing are already closed, so the
  // addresses of open containers stay valid. Appending to any container below the top would break
  // that.
  Value* place(Value&& v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Value* top = stack_.back();
    if (top->kind == Value::Kind::Array) {
      top->items.push_back(std::move(v));
      return &top->items.back();
    }
    top->members.push_back(Member{std::move(key_), std::move(v)});
    return &top->members.back().value;
  }
  bool add(Value&& v) {
    place(std::move(v));
    return true;
  }
  bool open(Value::Kind kind) {
    if (stack_.size() >= kJsonMaxDepth) {
      error = "recursion limit exceeded";
      return false;
    }
    Value v;
    v.kind = kind;
    // The empty container goes into its parent first and the stack gets its address there, so
    // later events fill the tree itself and not the local v.
    stack_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }

  std::vector<Value*> stack_;
  std::string key_;
};

std::string json_backticked(std::string_view s) { return "`" + std::string(s) + "`"; }

}  // namespace

const Value* Value::find(std::string_view key) const {
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

JResult<Value> parse(std::string_view text) {
  JsonDomBuilder b;
  // The final true makes the parser refuse anything but white space after the value. The depth
  // refusal in open ends the parse without a parse_error call, so b.error has to be checked before
  // the general message is used.
  bool ok =
      nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json, true);
  if (b.error) return Err(Error{*b.error});
  if (!ok) return Err(Error{"malformed JSON"});
  // root is a member, not a local variable, so without std::move the whole tree would be copied.
  return std::move(b.root);
}

std::string describe(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return std::string("boolean `") + (v.boolean ? "true" : "false") + "`";
    case Value::Kind::Int:
    case Value::Kind::UInt: return "integer " + json_backticked(v.text);
    case Value::Kind::Float: return "floating point " + json_backticked(v.text);
    case Value::Kind::String: {
      std::string s;
      append_string(s, v.text);
      return "string " + s;
    }
    case Value::Kind::Array: return "sequence";
    case Value::Kind::Object: return "map";
  }
  return "value";
}

Error invalid_type(const Value& v, std::string_view expected) {
  return Error{"invalid type: " + describe(v) + ", expected " + std::string(expected)};
}

Error invalid_value(const Value& v, std::string_view expected) {
  return Error{"invalid value: " + describe(v) + ", expected " + std::string(expected)};
}

Error missing_field(std::string_view key) { return Error{"missing field " + json_backticked(key)}; }
Error duplicate_field(std::string_view key) { return Error{"duplicate field " + json_backticked(key)}; }

// The wording follows the count: "expected nothing", "expected `a`", "expected `a` or `b`", and
// from three names on "expected one of `a`, `b`, `c`".
Error unknown_variant(std::string_view found, std::span<const std::string_view> allowed) {
  std::string msg = "unknown variant " + json_backticked(found) + ", expected ";
  if (allowed.empty()) return Error{msg + "nothing"};
  if (allowed.size() == 1) return Error{msg + json_backticked(allowed[0])};
  if (allowed.size() == 2)
    return Error{msg + json_backticked(allowed[0]) + " or " + json_backticked(allowed[1])};
  msg += "one of ";
  for (size_t i = 0; i < allowed.size(); ++i) {
    if (i) msg += ", ";
    msg += json_backticked(allowed[i]);
  }
  return Error{msg};
}

JResult<std::string> read_string(const Value& v) {
  if (v.kind != Value::Kind::String) return Err(invalid_type(v, "a string"));
  return v.text;
}

JResult<bool> read_bool(const Value& v) {
  if (v.kind != Value::Kind::Bool) return Err(invalid_type(v, "a boolean"));
  return v.boolean;
}

// A negative number has the right type but a wrong value: -5 gives "invalid value: integer `-5`,
// expected u64". 1.0 is a Float and so fails as an invalid type.
JResult<uint64_t> read_u64(const Value& v) {
  if (v.kind == Value::Kind::UInt) return v.uint_value;
  if (v.kind == Value::Kind::Int) return Err(invalid_value(v, "u64"));
  return Err(invalid_type(v, "u64"));
}

JResult<uint32_t> read_u32(const Value& v) {
  if (v.kind == Value::Kind::UInt && v.uint_value <= UINT32_MAX) return static_cast<uint32_t>(v.uint_value);
  if (v.kind == Value::Kind::UInt || v.kind == Value::Kind::Int) return Err(invalid_value(v, "u32"));
  return Err(invalid_type(v, "u32"));
}

JResult<int64_t> read_i64(const Value& v) {
  if (v.kind == Value::Kind::Int) return v.int_value;
  if (v.kind == Value::Kind::UInt) {
    // The range test precedes the cast: 9223372036854775807 passes, while one more is refused
    // instead of turning negative.
    if (v.uint_value <= static_cast<uint64_t>(INT64_MAX)) return static_cast<int64_t>(v.uint_value);
    return Err(invalid_value(v, "i64"));
  }
  return Err(invalid_type(v, "i64"));
}

// Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
JResult<double> read_f64(const Value& v) {
  switch (v.kind) {
    case Value::Kind::Int: return static_cast<double>(v.int_value);
    case Value::Kind::UInt: return static_cast<double>(v.uint_value);
    case Value::Kind::Float: return v.float_value;
    default: return Err(invalid_type(v, "f64"));
  }
}

JResult<Decimal> read_decimal(const Value& v) {
  switch (v.kind) {
    case Value::Kind::String: {
      auto d = Decimal::parse(v.text);
      if (!d) return Err(invalid_value(v, "a decimal"));
      return *d;
    }
    case Value::Kind::Int: return Decimal(v.int_value);
    case Value::Kind::UInt: return Decimal::from_u64(v.uint_value);
    case Value::Kind::Float: {
      // An integer beyond 64 bits arrives as a floating-point number: read its text
      // exactly, or refuse it when it is beyond the decimal range.
      if (v.text.find_first_of(".eE") == std::string::npos) {
        auto exact = Decimal::parse(v.text);
        if (!exact) return Err(invalid_value(v, "a decimal"));
        return *exact;
      }
      // Works from the double and not from the text, so 0.10 and 1e-1 give the same decimal.
      auto d = Decimal::from_double_shortest(v.float_value);
      if (!d) return Err(invalid_value(v, "a decimal"));
      return *d;
    }
    default: return Err(invalid_type(v, "a decimal"));
  }
}

JResult<Instant> read_timestamp(const Value& v) {
  if (v.kind != Value::Kind::String) return Err(invalid_type(v, "an RFC 3339 timestamp"));
  auto t = parse_rfc3339(v.text);
  if (!t) return Err(Error{t.error().message});
  return *t;
}

JResult<Date> read_date(const Value& v) {
  if (v.kind != Value::Kind::String) return Err(invalid_type(v, "a date"));
  auto d = parse_date(v.text);
  if (!d) return Err(Error{d.error().message});
  return *d;
}

// The index is a position in allowed, so a caller that maps it to an enum must keep both in the
// same order.
JResult<size_t> read_variant(const Value& v, std::span<const std::string_view> allowed) {
  if (v.kind != Value::Kind::String) return Err(invalid_type(v, "variant identifier"));
  for (size_t i = 0; i < allowed.size(); ++i)
    if (allowed[i] == v.text) return i;
  return Err(unknown_variant(v.text, allowed));
}

JResult<Fields> Fields::bind(const Value& v, std::string_view record,
                             std::span<const std::string_view> names) {
  Fields f;
  f.names_ = names;
  f.slots_.assign(names.size(), nullptr);
  if (v.kind == Value::Kind::Object) {
    for (const auto& [key, value] : v.members) {
      for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != key) continue;
        // A slot counts as taken even when its value is null, so {"a":null,"a":1} is refused. A
        // repeated unknown key matches no name and passes.
        if (f.slots_[i]) return Err(duplicate_field(key));
        f.slots_[i] = &value;
        break;
      }
    }
    return f;
  }
  if (v.kind == Value::Kind::Array) {
    // In array form position alone picks the field, so reordering names changes what an array
    // means. Two items for three names give "invalid length 2, expected struct ... with 3
    // elements".
    if (v.items.size() < names.size()) {
      return Err(Error{"invalid length " + std::to_string(v.items.size()) + ", expected struct " +
                       std::string(record) + " with " + std::to_string(names.size()) +
                       (names.size() == 1 ? " element" : " elements")});
    }
    if (v.items.size() > names.size()) return Err(Error{"trailing characters"});
    for (size_t i = 0; i < names.size(); ++i) f.slots_[i] = &v.items[i];
    return f;
  }
  return Err(invalid_type(v, "struct " + std::string(record)));
}

void append_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  // The reader takes UTF-8 only: ill-formed bytes are written as U+FFFD.
  const std::string s = unicode::to_valid_utf8(text);
  out.push_back('"');
  for (char ch : s) {
    // Where char is signed, bytes from 0x80 up would be negative and pass the control character
    // test below; the cast keeps UTF-8 sequences intact.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out.push_back(hex[c >> 4]);
          out.push_back(hex[c & 15]);
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

// first_ has one flag per open container, true until something is written in it. For
// {"a":1,"b":2}, key a clears the flag, the value 1 only clears after_key_, and key b finds the
// flag false and writes the comma. At the top level no comma is written.
void Writer::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
  }
}

Writer& Writer::begin_object() {
  separate();
  out_.push_back('{');
  first_.push_back(true);
  return *this;
}
// Needs a matching begin, since it pops that container's flag. The parent's flag was already
// cleared when the container began, so the next sibling gets its comma.
Writer& Writer::end_object() {
  out_.push_back('}');
  first_.pop_back();
  return *this;
}
Writer& Writer::begin_array() {
  separate();
  out_.push_back('[');
  first_.push_back(true);
  return *this;
}
Writer& Writer::end_array() {
  out_.push_back(']');
  first_.pop_back();
  return *this;
}
Writer& Writer::key(std::string_view k) {
  separate();
  append_string(out_, k);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}
Writer& Writer::string(std::string_view s) {
  separate();
  append_string(out_, s);
  return *this;
}
// Goes through string, which already calls separate; a second call here would add a stray comma.
Writer& Writer::decimal(const Decimal& d) { return string(d.to_string()); }
Writer& Writer::u64(uint64_t v) {
  separate();
  out_ += std::to_string(v);
  return *this;
}
Writer& Writer::i64(int64_t v) {
  separate();
  out_ += std::to_string(v);
  return *this;
}
Writer& Writer::boolean(bool b) {
  separate();
  out_ += b ? "true" : "false";
  return *this;
}
Writer& Writer::null() {
  separate();
  out_ += "null";
  return *this;
}
// The text is appended unchecked and unescaped, so it must be exactly one complete JSON value.
Writer& Writer::raw(std::string_view json) {
  separate();
  out_ += json;
  return *this;
}
Writer& Writer::date(Date d) { return string(format_date(d)); }
Writer& Writer::timestamp_z(Instant t) { return string(format_rfc3339_z(t)); }

}  // namespace vek::core::json
