/*
 * Turns TOML keymap text into bindings, finds the action for a chord or a run of chords, and lays
 * keymaps over one another. Reading has two stages: read_document checks shapes and types into
 * plain records, then parse_toml gives them meaning through make_chord, parse_context and
 * make_action, stopping at the first error. The name tables near the top serve both reading and
 * writing, and several are indexed by enum value, so their order must follow the enums. The
 * lookups scan bindings in stored order and return pointers into the keymap, which last until its
 * bindings change or it is destroyed.
 */
#include "core/keymap/keymap.h"

#include <array>
#include <map>

#include "core/config/readers.h"
#include "core/json.h"
#include "core/unicode.h"

namespace vek::core::keymap {

namespace keymap_detail {
namespace {

// The enumerators must be spelled like the second argument of each VEK_KEYMAP_ACTIONS entry,
// because the macro below pastes that word after Payload::.
enum class Payload : uint8_t { None, Text, Cycle, Pane, Chart, Tool };

struct KindInfo {
  std::string_view name;
  Payload payload;
};

// Built from the same macro list as KeymapAction::Kind, so the index of an entry is the value of
// its kind. resolve_name turns an index into a kind and action_kind_name goes the other way.
constexpr std::array<KindInfo, KeymapAction::kCount> kKinds{{
#define VEK_KEYMAP_ACTION_INFO(name, payload) {#name, Payload::payload},
    VEK_KEYMAP_ACTIONS(VEK_KEYMAP_ACTION_INFO)
#undef VEK_KEYMAP_ACTION_INFO
}};

// Indexed by NamedKey in named_key_name, so a key added to the enum needs its name at the same
// position here.
constexpr std::array<std::string_view, 27> kNamedKeys{
    "Escape", "Enter", "Tab",    "Backspace", "Delete", "Up",  "Down", "Left", "Right",
    "Home",   "End",   "PageUp", "PageDown",  "Space",  "F1",  "F2",   "F3",   "F4",
    "F5",     "F6",    "F7",     "F8",        "F9",     "F10", "F11",  "F12",  "Menu"};

// The position of a word is the value of its CycleDirection: Forward is 0 and Backward is 1.
// kPaneWords relates to PaneDirection in the same way.
constexpr std::array<std::string_view, 2> kCycleWords{"Forward", "Backward"};
constexpr std::array<std::string_view, 4> kPaneWords{"Up", "Down", "Left", "Right"};

struct ChartId {
  std::string_view id;
  ChartType::Kind kind;
};
// Canonical id first for each type.
constexpr std::array<ChartId, 12> kChartIds{{
    {"line", ChartType::Kind::Line},
    {"candles", ChartType::Kind::Candlestick},
    {"candle", ChartType::Kind::Candlestick},
    {"candlestick", ChartType::Kind::Candlestick},
    {"area", ChartType::Kind::Area},
    {"bar", ChartType::Kind::Bar},
    {"ohlc", ChartType::Kind::Ohlc},
    {"hollow_candles", ChartType::Kind::HollowCandlestick},
    {"hollow_candle", ChartType::Kind::HollowCandlestick},
    {"baseline", ChartType::Kind::Baseline},
    {"log_line", ChartType::Kind::LogLine},
    {"log", ChartType::Kind::LogLine},
}};

struct ToolId {
  std::string_view id;
  DrawTool tool;
};
// Where a tool has two ids the first is the one written: "parallel_channel" is read as
// ParallelChannel but goes out as "channel".
constexpr std::array<ToolId, 10> kToolIds{{
    {"cursor", DrawTool::Cursor},
    {"trendline", DrawTool::TrendLine},
    {"horizontal", DrawTool::Horizontal},
    {"vertical", DrawTool::Vertical},
    {"rect", DrawTool::Rect},
    {"channel", DrawTool::ParallelChannel},
    {"parallel_channel", DrawTool::ParallelChannel},
    {"fib", DrawTool::Fib},
    {"text", DrawTool::Text},
    {"measurement", DrawTool::Measurement},
}};

// Names accepted on input only.
struct Alias {
  std::string_view name;
  KeymapAction::Kind kind;
};
constexpr std::array<Alias, 4> kAliases{{
    {"HoldingsRowUp", KeymapAction::Kind::ListRowUp},
    {"HoldingsRowDown", KeymapAction::Kind::ListRowDown},
    {"HoldingsRowOpen", KeymapAction::Kind::ListRowOpen},
    {"HoldingsRowOpenChart", KeymapAction::Kind::ListRowOpenChart},
}};

// A TOML name resolved: the variant, and the direction its name carries.
struct ResolvedName {
  KeymapAction::Kind kind;
  Payload payload;
  // Index into kCycleWords or kPaneWords, later cast to the direction enum; -1 for payloads that
  // take no direction from the name.
  int direction = -1;
};

// Matches are case-sensitive. For cycle and pane kinds the direction is part of the name:
// "ChartSelectPaneLeft" starts with "ChartSelectPane", the rest "Left" is word 2, and 2 is
// PaneDirection::Left. The bare "ChartSelectPane" resolves to nothing, since an empty rest equals
// no direction word.
std::optional<ResolvedName> resolve_name(std::string_view name) {
  // An alias resolves with no payload, so it suits plain actions; one for an action that takes an
  // argument would drop that argument.
  for (const Alias& a : kAliases)
    if (a.name == name) return ResolvedName{a.kind, Payload::None};
  for (size_t i = 0; i < kKinds.size(); ++i) {
    const KindInfo& info = kKinds[i];
    auto kind = static_cast<KeymapAction::Kind>(i);
    if (info.payload == Payload::Cycle || info.payload == Payload::Pane) {
      if (!name.starts_with(info.name)) continue;
      std::string_view rest = name.substr(info.name.size());
      if (info.payload == Payload::Cycle) {
        for (size_t d = 0; d < kCycleWords.size(); ++d)
          if (rest == kCycleWords[d]) return ResolvedName{kind, info.payload, static_cast<int>(d)};
      } else {
        for (size_t d = 0; d < kPaneWords.size(); ++d)
          if (rest == kPaneWords[d]) return ResolvedName{kind, info.payload, static_cast<int>(d)};
      }
    } else if (info.name == name) {
      return ResolvedName{kind, info.payload};
    }
  }
  return std::nullopt;
}

// Decodes the text when it is exactly one well-formed UTF-8 scalar.
std::optional<char32_t> single_scalar(std::string_view s) {
  // Anything that is not exactly one scalar gives none, which parse_key takes as the sign to try
  // the named keys: "up" begins with a one-byte character but is two bytes long.
  if (s.empty()) return std::nullopt;
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c0 = b(0);
  // The lead byte tells the length; 0 marks a byte that cannot start a scalar, such as a
  // continuation byte.
  size_t len = c0 < 0x80 ? 1 : (c0 >> 5) == 0x6 ? 2 : (c0 >> 4) == 0xE ? 3 : (c0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || s.size() != len) return std::nullopt;
  char32_t cp = len == 1 ? c0 : len == 2 ? (c0 & 0x1F) : len == 3 ? (c0 & 0x0F) : (c0 & 0x07);
  for (size_t i = 1; i < len; ++i) {
    if ((b(i) & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits. For the bytes C3 A9 the lead leaves 3, and 3 shifted
    // by six plus 0x29 gives U+00E9.
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  // The smallest scalar that needs each length, indexed by length. It rejects overlong forms: C0
  // 80 decodes to 0, below the 0x80 that two bytes require.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

// The reverse of single_scalar, without its checks: the caller passes a valid scalar. U+20AC takes
// the three-byte branch and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The file records, before their meaning is checked.
struct TomlChord {
  std::string key;
  std::vector<std::string> mods;
};
// The optional fields keep "absent" apart from "empty", which parse_toml relies on: an absent
// `keys` falls back to `key`, while an empty `keys` is an error.
struct TomlBinding {
  std::optional<std::string> key;
  std::vector<std::string> mods;
  std::optional<std::vector<TomlChord>> keys;
  std::optional<std::string> context;
  std::string action;
  std::optional<std::string> action_arg;
};

using config::ConfigTable;
using config::ConfigValue;
using config::Conv;

Conv<std::vector<TomlChord>> read_chords(const ConfigValue& v) {
  const config::ConfigArray* a = v.as_array();
  if (!a) return Err(config::invalid_type(v, "a sequence"));
  std::vector<TomlChord> out;
  for (const ConfigValue& item : *a) {
    VEK_TRY(const ConfigTable* t, config::to_record(item, "TomlChord"));
    config::RecordReader r(*t);
    TomlChord c;
    r.field("key", c.key, config::to_text);
    r.field("mods", c.mods, config::to_text_list);
    // Field errors are checked before the missing key, so a value of the wrong type is reported
    // first.
    if (r.error()) return Err(*r.error());
    // The key is a plain string, so its absence has to be asked for; otherwise it would pass as an
    // empty key.
    if (!r.has("key")) return Err(config::ConvError{json::missing_field("key").message});
    out.push_back(std::move(c));
  }
  return out;
}

Conv<TomlBinding> read_binding(const ConfigValue& v) {
  VEK_TRY(const ConfigTable* t, config::to_record(v, "TomlBinding"));
  config::RecordReader r(*t);
  TomlBinding b;
  r.field("key", b.key, config::to_text);
  r.field("mods", b.mods, config::to_text_list);
  r.field("keys", b.keys, read_chords);
  r.field("context", b.context, config::to_text);
  r.field("action", b.action, config::to_text);
  r.field("action_arg", b.action_arg, config::to_text);
  if (r.error()) return Err(*r.error());
  if (!r.has("action")) return Err(config::ConvError{json::missing_field("action").message});
  return b;
}

// Failures here, in syntax or in shape, come out as TomlParse. A document without `bind` is an
// error, while an empty `bind` array gives a keymap with no bindings.
Result<std::vector<TomlBinding>, KeymapError> read_document(std::string_view text) {
  auto doc = config::parse_toml(text);
  if (!doc) return Err(KeymapError::toml_parse(std::move(doc).error().message));
  auto it = doc->find("bind");
  if (it == doc->end()) return Err(KeymapError::toml_parse(json::missing_field("bind").message));
  const config::ConfigArray* a = it->second.as_array();
  if (!a) return Err(KeymapError::toml_parse(config::invalid_type(it->second, "a sequence").message));
  std::vector<TomlBinding> out;
  out.reserve(a->size());
  for (const ConfigValue& item : *a) {
    auto b = read_binding(item);
    if (!b) return Err(KeymapError::toml_parse(std::move(b).error().message));
    out.push_back(std::move(b).value());
  }
  return out;
}

// Fails on the key alone; unknown modifiers are dropped by parse_mods.
Result<KeyChord, KeymapError> make_chord(const std::string& key, const std::vector<std::string>& mods) {
  VEK_TRY(const Key k, parse_key(key));
  ChordFlags f = parse_mods(mods);
  return KeyChord{k, f.ctrl, f.alt, f.shift, f.meta};
}

// Joins the resolved name with `action_arg`. Actions without a payload, and those whose direction
// is in the name, ignore a given `action_arg`. An unknown action, chart type or tool is reported
// as MissingField, like an absent argument.
Result<KeymapAction, KeymapError> make_action(const TomlBinding& b) {
  auto resolved = resolve_name(b.action);
  if (!resolved) return Err(KeymapError::missing_field("unknown action: " + b.action));
  KeymapAction action{resolved->kind, {}};
  std::string_view kind_name = kKinds[static_cast<size_t>(resolved->kind)].name;
  // Tests presence and not content, so an empty `action_arg` is accepted for a text action.
  auto require_arg = [&]() -> Result<std::string, KeymapError> {
    if (!b.action_arg)
      return Err(KeymapError::missing_field("action_arg required for " + std::string(kind_name)));
    return *b.action_arg;
  };
  switch (resolved->payload) {
    case Payload::None: break;
    case Payload::Text: {
      VEK_TRY(std::string arg, require_arg());
      action.arg = std::move(arg);
      break;
    }
    case Payload::Cycle: action.arg = static_cast<CycleDirection>(resolved->direction); break;
    case Payload::Pane: action.arg = static_cast<PaneDirection>(resolved->direction); break;
    case Payload::Chart: {
      VEK_TRY(const std::string arg, require_arg());
      auto type = parse_chart_type_id(arg);
      if (!type) return Err(KeymapError::missing_field("unknown chart type id: " + arg));
      action.arg = *type;
      break;
    }
    case Payload::Tool: {
      VEK_TRY(const std::string arg, require_arg());
      auto tool = parse_tool_id(arg);
      if (!tool) return Err(KeymapError::missing_field("unknown tool id: " + arg));
      action.arg = *tool;
      break;
    }
  }
  return action;
}

// The caller must ensure that `binding` is at least as long as `typed`, because the loop indexes
// both by the length of `typed`.
bool chords_equal_prefix(const std::vector<KeyChord>& binding, const std::vector<KeyChord>& typed) {
  for (size_t i = 0; i < typed.size(); ++i)
    if (!(binding[i] == typed[i])) return false;
  return true;
}

}  // namespace
}  // namespace keymap_detail

std::string_view named_key_name(NamedKey k) { return keymap_detail::kNamedKeys[static_cast<size_t>(k)]; }

std::string key_name(const Key& key) {
  if (const NamedKey* n = std::get_if<NamedKey>(&key.v)) return std::string(named_key_name(*n));
  std::string out;
  keymap_detail::append_utf8(out, std::get<char32_t>(key.v));
  return out;
}

std::string context_name(const KeyContext& c) {
  switch (c.kind) {
    case KeyContext::Kind::Global: return "Global";
    case KeyContext::Kind::InList: return "InList";
    case KeyContext::Kind::InChart: return "InChart";
    case KeyContext::Kind::InTextInput: return "InTextInput";
    case KeyContext::Kind::InView: return "InView:" + c.view;
  }
  return "Global";
}

std::string_view action_kind_name(KeymapAction::Kind kind) {
  return keymap_detail::kKinds[static_cast<size_t>(kind)].name;
}

// The type held in `arg` decides the form, not the kind. ChartSelectPane with Left becomes the
// name "ChartSelectPaneLeft" and no argument; ChartDrawTool with Fib keeps its name and has the
// argument "fib". An empty payload matches no branch and leaves the bare name.
ActionTomlName action_toml_name(const KeymapAction& action) {
  ActionTomlName out{std::string(action_kind_name(action.kind)), std::nullopt};
  if (const auto* s = std::get_if<std::string>(&action.arg)) {
    out.arg = *s;
  } else if (const auto* c = std::get_if<CycleDirection>(&action.arg)) {
    out.name += keymap_detail::kCycleWords[static_cast<size_t>(*c)];
  } else if (const auto* p = std::get_if<PaneDirection>(&action.arg)) {
    out.name += keymap_detail::kPaneWords[static_cast<size_t>(*p)];
  } else if (const auto* t = std::get_if<ChartType>(&action.arg)) {
    out.arg = std::string(chart_type_id(*t));
  } else if (const auto* d = std::get_if<DrawTool>(&action.arg)) {
    out.arg = std::string(tool_id(*d));
  }
  return out;
}

std::string KeymapError::fmt() const {
  switch (kind) {
    case Kind::TomlParse: return "toml parse error: " + text;
    case Kind::MissingField: return "missing field in binding: " + text;
    case Kind::UnrecognizedKey: return "unrecognized key: " + text;
    case Kind::TomlSerialize: return "toml serialization error: " + text;
  }
  return text;
}

Result<Key, KeymapError> parse_key(std::string_view text) {
  // A single character is settled before the names, so " " is the character U+0020 while "space"
  // is NamedKey::Space, and the two do not compare equal.
  if (auto cp = keymap_detail::single_scalar(text)) {
    char32_t c = *cp;
    // Lowering a capital does not imply Shift: "Q" gives the same key as "q", and Shift has to be
    // listed in the modifiers.
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    return Key::character(c);
  }
  std::string lower = unicode::to_lower(text);
  struct Named {
    std::string_view name;
    NamedKey key;
  };
  static constexpr Named kNames[] = {
      {"esc", NamedKey::Escape},    {"escape", NamedKey::Escape},
      {"enter", NamedKey::Enter},   {"return", NamedKey::Enter},
      {"tab", NamedKey::Tab},       {"backspace", NamedKey::Backspace},
      {"del", NamedKey::Delete},    {"delete", NamedKey::Delete},
      {"up", NamedKey::Up},         {"down", NamedKey::Down},
      {"left", NamedKey::Left},     {"right", NamedKey::Right},
      {"home", NamedKey::Home},     {"end", NamedKey::End},
      {"pageup", NamedKey::PageUp}, {"pagedown", NamedKey::PageDown},
      {"space", NamedKey::Space},   {"f1", NamedKey::F1},
      {"f2", NamedKey::F2},         {"f3", NamedKey::F3},
      {"f4", NamedKey::F4},         {"f5", NamedKey::F5},
      {"f6", NamedKey::F6},         {"f7", NamedKey::F7},
      {"f8", NamedKey::F8},         {"f9", NamedKey::F9},
      {"f10", NamedKey::F10},       {"f11", NamedKey::F11},
      {"f12", NamedKey::F12},       {"menu", NamedKey::Menu},
  };
  for (const Named& n : kNames)
    if (n.name == lower) return Key::named(n.key);
  return Err(KeymapError::unrecognized_key(std::string(text)));
}

// Case is ignored and repeats change nothing. "Ctrl" with "Shift" sets meta and shift, the same
// flags as "cmd" with "shift", so those two spellings make equal chords.
ChordFlags parse_mods(const std::vector<std::string>& mods) {
  ChordFlags f;
  for (const std::string& m : mods) {
    std::string lower = unicode::to_lower(m);
    if (lower == "meta" || lower == "cmd" || lower == "command" || lower == "ctrl" || lower == "control" ||
        lower == "super" || lower == "win") {
      f.meta = true;
    } else if (lower == "alt" || lower == "option") {
      f.alt = true;
    } else if (lower == "shift") {
      f.shift = true;
    }
  }
  return f;
}

// Context names are case-sensitive, unlike keys and modifiers: "inlist" becomes a view called
// "inlist". "InView:Foo" and plain "Foo" give the same context; the prefix lets a view share a
// name with a built-in context.
KeyContext parse_context(const std::optional<std::string>& text) {
  if (!text) return KeyContext::global();
  const std::string& t = *text;
  if (t == "Global") return KeyContext::global();
  if (t == "InList") return KeyContext::in_list();
  if (t == "InChart") return KeyContext::in_chart();
  if (t == "InTextInput") return KeyContext::in_text_input();
  constexpr std::string_view kPrefix = "InView:";
  if (t.starts_with(kPrefix)) return KeyContext::in_view(t.substr(kPrefix.size()));
  return KeyContext::in_view(t);
}

std::optional<ChartType> parse_chart_type_id(std::string_view id) {
  for (const auto& c : keymap_detail::kChartIds)
    if (c.id == id) return ChartType{c.kind, BaselineAnchor{}};
  return std::nullopt;
}

std::optional<DrawTool> parse_tool_id(std::string_view id) {
  for (const auto& t : keymap_detail::kToolIds)
    if (t.id == id) return t.tool;
  return std::nullopt;
}

std::string_view chart_type_id(const ChartType& t) {
  for (const auto& c : keymap_detail::kChartIds)
    if (c.kind == t.kind) return c.id;
  // A kind without a row in kChartIds is written as "line", so a new chart kind needs a row there
  // to be read back as itself.
  return "line";
}

std::string_view tool_id(DrawTool t) {
  for (const auto& c : keymap_detail::kToolIds)
    if (c.tool == t) return c.id;
  return "cursor";
}

// Bindings that repeat the same chords and context are all kept here; the lookups then take the
// first, whereas merge_layers lets the last one's action win.
Result<Keymap, KeymapError> parse_toml(std::string_view text) {
  using namespace keymap_detail;
  VEK_TRY(const std::vector<TomlBinding> doc, read_document(text));
  Keymap out;
  out.bindings.reserve(doc.size());
  for (const TomlBinding& b : doc) {
    KeyBinding binding;
    // `keys` takes precedence: when it is present, the binding's own `key` and `mods` are ignored.
    if (b.keys) {
      // Keeps the rule that a binding has at least one chord.
      if (b.keys->empty()) return Err(KeymapError::missing_field("binding `keys` sequence is empty"));
      for (const TomlChord& c : *b.keys) {
        VEK_TRY(KeyChord chord, make_chord(c.key, c.mods));
        binding.keys.push_back(chord);
      }
    } else if (b.key) {
      VEK_TRY(KeyChord chord, make_chord(*b.key, b.mods));
      binding.keys.push_back(chord);
    } else {
      return Err(KeymapError::missing_field("binding needs `key` or `keys`"));
    }
    binding.context = parse_context(b.context);
    VEK_TRY(KeymapAction action, make_action(b));
    binding.action = std::move(action);
    out.bindings.push_back(std::move(binding));
  }
  return out;
}

// Bindings with longer sequences are skipped, so their first chord alone finds nothing here.
const KeymapAction* Keymap::lookup(const KeyChord& chord, const KeyContext& context) const {
  for (const KeyBinding& b : bindings)
    if (b.keys.size() == 1 && b.keys[0] == chord && b.context == context) return &b.action;
  return nullptr;
}

const KeymapAction* Keymap::lookup_or_global(const KeyChord& chord, const KeyContext& context) const {
  const KeymapAction* global = nullptr;
  for (const KeyBinding& b : bindings) {
    if (b.keys.size() != 1 || !(b.keys[0] == chord)) continue;
    if (b.context == context) return &b.action;
    // A Global hit is remembered and the scan goes on, because a binding for the exact context may
    // come later and takes precedence.
    if (!global && b.context.kind == KeyContext::Kind::Global) global = &b.action;
  }
  return global;
}

// With "g g" bound, typing g gives Pending, g g gives Match and g x gives NoMatch. If g alone is
// also bound in the context or in Global, the first g is already a Match, so the longer sequence
// is not waited for.
Keymap::SequenceMatch Keymap::match_sequence(const std::vector<KeyChord>& typed,
                                             const KeyContext& context) const {
  if (typed.empty() || bindings.empty()) return {};
  const KeymapAction* global = nullptr;
  bool prefix_seen = false;
  for (const KeyBinding& b : bindings) {
    bool in_context = b.context == context;
    // Bindings of other contexts must be passed over before the length test, or their prefixes
    // would leave the caller waiting for a sequence that cannot complete here.
    if (!in_context && b.context.kind != KeyContext::Kind::Global) continue;
    if (b.keys.size() == typed.size()) {
      if (!keymap_detail::chords_equal_prefix(b.keys, typed)) continue;
      if (in_context) return {SequenceMatch::Kind::Match, &b.action};
      if (!global) global = &b.action;
    } else if (b.keys.size() > typed.size()) {
      if (keymap_detail::chords_equal_prefix(b.keys, typed)) prefix_seen = true;
    }
  }
  if (global) return {SequenceMatch::Kind::Match, global};
  if (prefix_seen) return {SequenceMatch::Kind::Pending, nullptr};
  return {};
}

// A replaced binding keeps its original position. If the first layer binds a and b and the second
// binds b and c, the result is a, b with the second layer's action, then c. Repeats inside one
// layer are folded too, since the search covers what has been merged so far.
Keymap merge_layers(const std::vector<Keymap>& layers) {
  Keymap out;
  for (const Keymap& layer : layers) {
    for (const KeyBinding& b : layer.bindings) {
      bool replaced = false;
      // Keymaps hold about a hundred bindings; a linear search keeps the key simple.
      for (KeyBinding& existing : out.bindings) {
        // The whole chord sequence is compared, so "g" and "g g" are separate bindings and neither
        // replaces the other.
        if (existing.keys == b.keys && existing.context == b.context) {
          existing.action = b.action;
          replaced = true;
          break;
        }
      }
      if (!replaced) out.bindings.push_back(b);
    }
  }
  return out;
}

}  // namespace vek::core::keymap
