/*
 * Reads a company-facts JSON document in one streaming pass, keeps the us-gaap and dei facts given
 * in the indexed units, and turns them into dated decimal facts by concept. FactsReader is a state
 * machine driven by the JSON parser: key() decides from the enclosing object what the next value
 * must be, the value events check that and store it, and the end events restore the state for the
 * next sibling. Parts that are not kept are still walked, and facts under other taxonomies or
 * units are still checked for shape. Conversion is a separate, lenient step that drops single
 * facts instead of failing.
 */
#include "data/edgar/company_facts.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace vek::data::edgar {

namespace {
namespace company_facts_detail {

using core::json::Error;
using core::json::Value;

// The most containers that may be open at once: the 128th is accepted and the 129th ends the parse
// with an error.
constexpr size_t kMaxDepth = 128;

// Serves both as the kind of an open container in frames_ and as what next_ demands of the coming
// value. Field occurs only in next_, since a container given as a fact's member is pushed as Any.
enum class Expect : uint8_t {
  Root,        // struct CompanyFacts
  FactsMap,    // taxonomy to concepts
  ConceptMap,  // concept to TagFacts
  Tag,         // struct TagFacts
  UnitsMap,    // unit to facts
  FactList,    // facts of one unit
  Fact,        // struct RawFact
  Field,       // one member of a fact
  Any,         // read and dropped
};

// The order must match kFieldNames: key() casts the index of the name it finds to this enum, and
// the same index picks the bit in Frame::seen. "fy" is at index 4, so its bit is 16.
enum class Field : uint8_t { Val, End, Start, Accn, Fy, Fp, Form, Filed };
constexpr std::string_view kFieldNames[] = {"val", "end", "start", "accn", "fy", "fp", "form", "filed"};

std::string_view expected_text(Expect e) {
  switch (e) {
    case Expect::Root: return "struct CompanyFacts";
    case Expect::Tag: return "struct TagFacts";
    case Expect::Fact: return "struct RawFact";
    case Expect::FactList: return "a sequence";
    default: return "a map";
  }
}

// Builds the kept part of the document from the parser's events, checking the rest.
class FactsReader {
 public:
  using json_t = nlohmann::json;

  CompanyFacts out;
  std::optional<std::string> error;

  bool null() { return scalar(Value{}); }
  bool boolean(bool b) {
    Value v;
    v.kind = Value::Kind::Bool;
    v.boolean = b;
    return scalar(v);
  }
  bool number_integer(json_t::number_integer_t n) {
    Value v;
    v.kind = Value::Kind::Int;
    v.int_value = n;
    v.text = std::to_string(n);
    return scalar(v);
  }
  bool number_unsigned(json_t::number_unsigned_t n) {
    Value v;
    v.kind = Value::Kind::UInt;
    v.uint_value = n;
    v.text = std::to_string(n);
    return scalar(v);
  }
  bool number_float(json_t::number_float_t f, const json_t::string_t& raw) {
    Value v;
    v.kind = Value::Kind::Float;
    v.float_value = f;
    v.text = raw;
    return scalar(v);
  }
  bool string(json_t::string_t& s) {
    Value v;
    v.kind = Value::Kind::String;
    v.text = std::move(s);
    return scalar(v);
  }
  bool binary(json_t::binary_t&) { return fail(Error{"binary values are not JSON"}); }

  bool start_object(std::size_t) {
    if (frames_.size() >= kMaxDepth) return fail(Error{"recursion limit exceeded"});
    const Expect e = take_expectation();
    switch (e) {
      case Expect::Root:
      case Expect::FactsMap:
      case Expect::ConceptMap:
      case Expect::Tag:
      case Expect::UnitsMap: frames_.push_back({e, 0}); return true;
      case Expect::Fact:
        // Clears what the previous fact left behind. Optional members that this one omits, such as
        // start or fy, would otherwise carry over from its neighbour.
        fact_ = RawFact{};
        frames_.push_back({e, 0});
        return true;
      case Expect::Field:
        // Only val tolerates an object or array. It becomes a default FactValue and the contents
        // are skipped as Any; in the other members a container is a type error.
        if (field_ != Field::Val) return type_error(container(Value::Kind::Object), field_expected());
        fact_.val = FactValue{};
        frames_.push_back({Expect::Any, 0});
        return true;
      case Expect::Any: frames_.push_back({Expect::Any, 0}); return true;
      case Expect::FactList: return type_error(container(Value::Kind::Object), expected_text(e));
    }
    return true;
  }

  bool start_array(std::size_t) {
    if (frames_.size() >= kMaxDepth) return fail(Error{"recursion limit exceeded"});
    const Expect e = take_expectation();
    if (e == Expect::FactList) {
      frames_.push_back({e, 0});
      // No key announces an array's elements, so the expectation for the first is set here and for
      // later ones in after_value().
      next_ = Expect::Fact;
      return true;
    }
    if (e == Expect::Any || (e == Expect::Field && field_ == Field::Val)) {
      if (e == Expect::Field) fact_.val = FactValue{};
      frames_.push_back({Expect::Any, 0});
      next_ = Expect::Any;
      return true;
    }
    return type_error(container(Value::Kind::Array),
                      e == Expect::Field ? field_expected() : expected_text(e));
  }

  bool key(json_t::string_t& k) {
    Frame& top = frames_.back();
    switch (top.kind) {
      case Expect::Root:
        if (k != "facts") return expect(Expect::Any);
        if (top.seen) return fail(core::json::duplicate_field("facts"));
        top.seen = 1;
        return expect(Expect::FactsMap);
      case Expect::FactsMap:
        // Any other taxonomy sets a null pointer, which makes concept_ and then list_ null below
        // it. Its facts are still parsed and checked, but end_object() stores none of them.
        taxonomy_ = k == "us-gaap" ? &out.us_gaap : k == "dei" ? &out.dei : nullptr;
        // A taxonomy given twice keeps its last value.
        if (taxonomy_) taxonomy_->clear();
        return expect(Expect::ConceptMap);
      case Expect::ConceptMap:
        concept_ = nullptr;
        if (taxonomy_) {
          // Points into the map owned by out. It is used only inside this concept, and the next
          // concept key replaces it before anything else is inserted beside it.
          concept_ = &(*taxonomy_)[k];
          concept_->clear();
        }
        return expect(Expect::Tag);
      case Expect::Tag:
        if (k != "units") return expect(Expect::Any);
        if (top.seen) return fail(core::json::duplicate_field("units"));
        top.seen = 1;
        return expect(Expect::UnitsMap);
      case Expect::UnitsMap:
        list_ = nullptr;
        if (concept_ &&
            std::find(std::begin(kIndexedUnits), std::end(kIndexedUnits), k) != std::end(kIndexedUnits)) {
          list_ = &(*concept_)[k];
          list_->clear();
        }
        return expect(Expect::FactList);
      case Expect::Fact: {
        auto it = std::find(std::begin(kFieldNames), std::end(kFieldNames), k);
        if (it == std::end(kFieldNames)) return expect(Expect::Any);
        const auto index = static_cast<size_t>(it - std::begin(kFieldNames));
        // One bit per known member: a second "end" in the same fact is an error, while unknown
        // members may repeat because they are dropped.
        if (top.seen & (1u << index)) return fail(core::json::duplicate_field(*it));
        top.seen |= static_cast<uint16_t>(1u << index);
        field_ = static_cast<Field>(index);
        return expect(Expect::Field);
      }
      default: return expect(Expect::Any);
    }
  }

  bool end_object() {
    const Frame top = frames_.back();
    frames_.pop_back();
    if (top.kind == Expect::Fact) {
      // Required members are checked only once the object closes, as they may come in any order. A
      // fact lacking both reports val. This applies to facts that will be dropped as well.
      if (!(top.seen & (1u << static_cast<unsigned>(Field::Val))))
        return fail(core::json::missing_field("val"));
      if (!(top.seen & (1u << static_cast<unsigned>(Field::End))))
        return fail(core::json::missing_field("end"));
      if (list_) list_->push_back(std::move(fact_));
    }
    after_value();
    return true;
  }
  bool end_array() {
    frames_.pop_back();
    after_value();
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
    std::string msg = ex.what();
    if (auto p = msg.find("] "); p != std::string::npos && msg.starts_with("[json.exception"))
      msg = msg.substr(p + 2);
    return fail(Error{std::move(msg)});
  }

 private:
  struct Frame {
    Expect kind;
    uint16_t seen;  // fields met so far
  };

  static Value container(Value::Kind kind) {
    Value v;
    v.kind = kind;
    return v;
  }

  // Returning false stops the parser, so callers return this result directly. The first message is
  // kept if another failure follows.
  bool fail(Error e) {
    if (!error) error = std::move(e.message);
    return false;
  }
  bool type_error(const Value& v, std::string_view expected) {
    return fail(core::json::invalid_type(v, expected));
  }
  bool expect(Expect e) {
    next_ = e;
    return true;
  }
  Expect take_expectation() { return next_; }
  // After a value inside an array, the next value is another element.
  void after_value() {
    // Once a fact closes, next_ still holds what its last member asked for, such as Field. Without
    // this reset the second fact of a list would be read as a member of the first. Objects need no
    // reset, because each member's key sets next_ anew.
    if (!frames_.empty() && frames_.back().kind == Expect::FactList) next_ = Expect::Fact;
    if (!frames_.empty() && frames_.back().kind == Expect::Any) next_ = Expect::Any;
  }
  std::string_view field_expected() const { return field_ == Field::Fy ? "i32" : "a string"; }

  // A scalar fits only a fact's member or a skipped place. Where a container is due it is a type
  // error, null included, so "units": null fails the whole document.
  bool scalar(const Value& v) {
    const Expect e = take_expectation();
    bool ok = true;
    if (e == Expect::Field) {
      ok = field(v);
    } else if (e != Expect::Any) {
      ok = type_error(v, expected_text(e));
    }
    after_value();
    return ok;
  }

  bool field(const Value& v) {
    const bool is_null = v.kind == Value::Kind::Null;
    const bool is_text = v.kind == Value::Kind::String;
    switch (field_) {
      case Field::Val:
        // No kind of value is refused here: a string, boolean or null becomes a default FactValue.
        switch (v.kind) {
          case Value::Kind::Int: fact_.val = {FactValue::Kind::Int, v.int_value, 0, 0}; break;
          case Value::Kind::UInt: fact_.val = {FactValue::Kind::UInt, 0, v.uint_value, 0}; break;
          case Value::Kind::Float: fact_.val = {FactValue::Kind::Float, 0, 0, v.float_value}; break;
          default: fact_.val = FactValue{}; break;
        }
        return true;
      case Field::End:
      case Field::Accn:
      case Field::Form: {
        if (!is_text) return type_error(v, "a string");
        std::string& target = field_ == Field::End    ? fact_.end
                              : field_ == Field::Accn ? fact_.accn
                                                      : fact_.form;
        target = v.text;
        return true;
      }
      case Field::Start:
      case Field::Fp:
      case Field::Filed: {
        if (!is_text && !is_null) return type_error(v, "a string");
        std::optional<std::string>& target = field_ == Field::Start ? fact_.start
                                             : field_ == Field::Fp  ? fact_.fp
                                                                    : fact_.filed;
        // Null leaves the member unset, the same as leaving it out, since fact_ was cleared when
        // the object opened.
        if (is_text) target = v.text;
        return true;
      }
      case Field::Fy:
        if (is_null) return true;
        if (v.kind == Value::Kind::Int || v.kind == Value::Kind::UInt) {
          // The parser reports negative integers as Int and others as UInt, so each is compared in
          // its own type before the cast. 2147483647 is accepted and 2147483648 is an invalid
          // value; a fraction such as 2023.0 is a type error.
          const bool fits = v.kind == Value::Kind::Int
                                ? v.int_value >= std::numeric_limits<int32_t>::min() &&
                                      v.int_value <= std::numeric_limits<int32_t>::max()
                                : v.uint_value <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
          if (!fits) return fail(core::json::invalid_value(v, "i32"));
          fact_.fy = static_cast<int32_t>(v.kind == Value::Kind::Int ? v.int_value
                                                                     : static_cast<int64_t>(v.uint_value));
          return true;
        }
        return type_error(v, "i32");
    }
    return true;
  }

  std::vector<Frame> frames_;
  Expect next_ = Expect::Root;
  // The member last named by a key; it has meaning only while next_ is Field.
  Field field_ = Field::Val;
  // This and the two pointers below mark where facts are stored inside out; null means that the
  // current part is not kept.
  TaxonomyFacts* taxonomy_ = nullptr;
  UnitFacts* concept_ = nullptr;
  std::vector<RawFact>* list_ = nullptr;
  RawFact fact_;
};

std::optional<core::Date> fact_date(const std::string& text) {
  auto d = core::parse_date(text);
  if (!d) return std::nullopt;
  return *d;
}

std::optional<core::Decimal> fact_number(const FactValue& v) {
  switch (v.kind) {
    case FactValue::Kind::Int: return core::Decimal(v.int_value);
    case FactValue::Kind::UInt:
      // From 2^63 up the value passes through a double, which holds 53 significant bits, so low
      // digits can be lost: 9223372036854775809 first becomes 9223372036854775808. Smaller values
      // are handed over as integers.
      if (v.uint_value >= (uint64_t{1} << 63))
        return core::Decimal::from_double_shortest(static_cast<double>(v.uint_value));
      return core::Decimal::from_u64(v.uint_value);
    case FactValue::Kind::Float: return core::Decimal::from_double_shortest(v.float_value);
    case FactValue::Kind::Other: return std::nullopt;
  }
  return std::nullopt;
}

// A fact is dropped when its end date, its value or a start date that is present cannot be read. A
// missing start is kept as none. An absent or unreadable filing date drops nothing: the end date
// stands in, so a fact ending 2023-12-31 then counts as filed that day.
std::optional<core::XbrlFact> convert(const RawFact& raw) {
  auto end = fact_date(raw.end);
  if (!end) return std::nullopt;
  std::optional<core::Date> start;
  if (raw.start) {
    start = fact_date(*raw.start);
    if (!start) return std::nullopt;
  }
  auto value = fact_number(raw.val);
  if (!value) return std::nullopt;
  std::optional<core::Date> filed = raw.filed ? fact_date(*raw.filed) : std::nullopt;
  return core::XbrlFact{raw.accn, raw.fp, raw.fy, *value, start, *end, filed.value_or(*end)};
}

void index_taxonomy(const TaxonomyFacts& taxonomy, core::XbrlFactsMap& index) {
  for (const auto& [concept_name, units] : taxonomy) {
    const std::vector<RawFact>* chosen = nullptr;
    // The order of kIndexedUnits is the priority: the first unit the concept has supplies all its
    // facts from this taxonomy, and the others are ignored, so units are not mixed here.
    for (std::string_view unit : kIndexedUnits) {
      if (auto it = units.find(unit); it != units.end()) {
        chosen = &it->second;
        break;
      }
    }
    if (!chosen) continue;
    std::vector<core::XbrlFact> facts;
    for (const RawFact& raw : *chosen) {
      if (auto fact = convert(raw)) facts.push_back(std::move(*fact));
    }
    // Leaving before the lookup below keeps concepts without usable facts out of the index,
    // because operator[] would create an empty entry.
    if (facts.empty()) continue;
    std::vector<core::XbrlFact>& entry = index[concept_name];
    entry.insert(entry.end(), std::make_move_iterator(facts.begin()), std::make_move_iterator(facts.end()));
  }
}

}  // namespace company_facts_detail
}  // namespace

// The document must be an object, but "facts" and "units" may be absent: "{}" gives empty facts,
// not an error. The final true makes the parser refuse anything but whitespace after the document.
core::json::JResult<CompanyFacts> read_company_facts(std::string_view body) {
  company_facts_detail::FactsReader reader;
  const bool ok = nlohmann::json::sax_parse(body.begin(), body.end(), &reader,
                                            nlohmann::json::input_format_t::json, true);
  // Checked first because the reader's own failures also make sax_parse return false, and they
  // carry the precise message.
  if (reader.error) return Err(core::json::Error{*reader.error});
  if (!ok) return Err(core::json::Error{"malformed JSON"});
  return std::move(reader.out);
}

// None means the service answered 404. A body that cannot be read is an error, so callers can tell
// a company without facts from a broken document.
vek::Result<std::optional<CompanyFacts>, DataError> fetch_company_facts(const EdgarClient& client,
                                                                        uint64_t cik) {
  VEK_TRY(std::optional<std::string> body, client.get("/api/xbrl/companyfacts" + cik_segment(cik) + ".json"));
  if (!body) return std::optional<CompanyFacts>();
  auto facts = read_company_facts(*body);
  if (!facts) return Err(DataError::other("edgar companyfacts parse: " + facts.error().message));
  return std::optional<CompanyFacts>(std::move(*facts));
}

core::XbrlFactsMap index_company_facts(const CompanyFacts& facts) {
  core::XbrlFactsMap index;
  // A concept name found in both taxonomies gets one entry, with the us-gaap facts ahead of the
  // dei ones. Within each, facts keep the document's order; nothing is sorted or merged.
  company_facts_detail::index_taxonomy(facts.us_gaap, index);
  company_facts_detail::index_taxonomy(facts.dei, index);
  return index;
}

}  // namespace vek::data::edgar
