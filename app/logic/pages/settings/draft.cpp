#include "app/logic/pages/settings/draft.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <utility>

#include "core/unicode.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::settings {

// A key's follower reads the user layer's value for it and, when it moved, hands it on.
struct OutsideWrites {
  struct Follower {
    reactive::Signal<LayeredConfig> live;
    std::optional<ConfigValue> seen;  // the user layer's value for the key when last read
    std::function<void(const ConfigValue&)> take;
  };
  reactive::Scope scope;  // the draft's: the effects live as long as the draft
  // The live configurations an effect reads (one, on the page).
  std::vector<reactive::Signal<LayeredConfig>> lives;
  // By key; a binding's scope going takes its follower with it, unless a later binding of
  // the key replaced it.
  std::map<std::string, std::shared_ptr<Follower>, std::less<>> keys;
};

namespace {

constexpr std::string_view kDraftLogTarget = "vek::views::settings::draft";

using reactive::Signal;

// What a control's value gives: a configuration value, or nothing with the text to log
// (none: the value is skipped without a message, as an unfinished number is).
struct Converted {
  std::optional<ConfigValue> value;
  std::optional<std::string> error;
};

Converted skipped() { return {}; }
Converted converted(ConfigValue v) { return {std::move(v), std::nullopt}; }

void preview(Signal<LayeredConfig> live, std::string_view key, const ConfigValue& value) {
  live.try_update([&](LayeredConfig& c) { core::config::set_dotted(c.user, key, value); });
}

// Removes the key's preview from the user layer; the tables on the way stay.
void unpreview(Signal<LayeredConfig> live, std::string_view key) {
  live.try_update([&](LayeredConfig& c) { (void)core::config::remove_dotted(c.user, key); });
}

// A text that does not read (or not yet) is no value: the key's edit goes, so Save keeps
// what is saved and never a part of what was typed ("4" of "4,5"), and the preview goes
// back to the saved value with it.
void take_back_edit(const SettingsDraft& draft, const std::string& key,
                    std::optional<Signal<LayeredConfig>> live) {
  if (!draft.edits.is_alive()) return;
  const bool edited = draft.edits.with_untracked([&](const ValueMap& m) { return m.find(key) != m.end(); });
  if (!edited) return;
  draft.edits.update([&](ValueMap& m) { m.erase(m.find(key)); });
  if (!live) return;
  if (const std::optional<ConfigValue> saved = edited_value(draft.saved, key)) {
    preview(*live, key, *saved);
  } else {
    unpreview(*live, key);
  }
}

// The change effect every binder ends with: records the control's value now and after
// every change, previews it when the binding is live, logs a value that cannot be stored.
// A control still showing the value it was bound with previews nothing: the key may be
// missing from every layer, and writing the shown fallback into the live configuration
// would change what the rest of the window reads by merely opening the page.
template <class T, class To>
void install_change_effect(const SettingsDraft& draft, std::string key, Signal<T> field,
                           std::optional<Signal<LayeredConfig>> live, std::optional<ConfigValue> initial,
                           To to) {
  auto first = std::make_shared<bool>(true);
  reactive::create_effect(
      [draft, key = std::move(key), field, live, initial = std::move(initial), first, to = std::move(to)] {
        const std::optional<T> current = field.try_get();
        const bool first_run = std::exchange(*first, false);
        if (!current) return;
        Converted c = to(*current);
        if (!c.value) {
          if (c.error) {
            log::warn(kDraftLogTarget, "failed to serialize setting", {{"path", key}, {"error", *c.error}});
          } else {
            reactive::untrack([&] { take_back_edit(draft, key, live); });
          }
          return;
        }
        record_edit(draft, key, *c.value);
        if (live && !(first_run && initial == c.value)) preview(*live, key, *c.value);
      });
}

std::optional<ConfigValue> user_value_of(const LayeredConfig& c, std::string_view key) {
  const ConfigValue* v = core::config::get_dotted(c.user, key);
  return v ? std::optional<ConfigValue>(*v) : std::nullopt;
}

using Moved = std::vector<std::pair<std::shared_ptr<OutsideWrites::Follower>, ConfigValue>>;

// Every followed key whose user value moved since it was last read, with its new value; the
// seen values are brought up to date, so a follower that previews into the live
// configuration finds nothing more on the next read.
Moved moved_keys(const OutsideWrites& outside, Signal<LayeredConfig> live, const LayeredConfig& c) {
  Moved moved;
  for (const auto& [key, follower] : outside.keys) {
    if (follower->live != live) continue;
    std::optional<ConfigValue> now = user_value_of(c, key);
    if (now == follower->seen) continue;
    follower->seen = now;
    if (now) moved.emplace_back(follower, std::move(*now));
  }
  return moved;
}

// A value the key comes to hold in the live configuration's user layer that this page did not
// put there (the palette's base currency or its Undo, written to user.toml at once) is what
// the file holds: it becomes the key's saved value and its edit, and the control shows it, so
// a Discard keeps it instead of putting back the value the page was opened with while the
// file holds the other. One effect of the draft reads every followed key.
template <class T, class From>
void follow_outside_writes(const SettingsDraft& draft, const std::string& key, Signal<LayeredConfig> live,
                           Signal<T> field, From from) {
  const std::shared_ptr<OutsideWrites>& outside = draft.outside;
  if (!outside || !live.is_alive()) return;
  auto follower = std::make_shared<OutsideWrites::Follower>();
  follower->live = live;
  follower->seen = live.with_untracked([&](const LayeredConfig& c) { return user_value_of(c, key); });
  follower->take = [draft, key, field, from](const ConfigValue& now) {
    reactive::untrack([&] {
      // The page's own: its edit previewed, or its saved value put back.
      if (edited_value(draft.edits, key) == now || edited_value(draft.saved, key) == now) return;
      mark_saved(draft, key, now);
      record_edit(draft, key, now);
      if (std::optional<T> shown = from(now))
        if (field.is_alive() && !(field.get_untracked() == *shown)) field.set(std::move(*shown));
    });
  };
  outside->keys.insert_or_assign(key, follower);
  reactive::on_cleanup([weak = std::weak_ptr<OutsideWrites>(outside), key, mine = std::weak_ptr(follower)] {
    const auto o = weak.lock();
    if (!o) return;
    const auto it = o->keys.find(key);
    if (it != o->keys.end() && it->second == mine.lock()) o->keys.erase(it);
  });
  if (std::find(outside->lives.begin(), outside->lives.end(), live) != outside->lives.end()) return;
  outside->lives.push_back(live);
  outside->scope.run([&] {
    reactive::create_effect([weak = std::weak_ptr<OutsideWrites>(outside), live] {
      const auto o = weak.lock();
      if (!o || !live.is_alive()) return;
      const Moved moved = live.with([&](const LayeredConfig& c) { return moved_keys(*o, live, c); });
      for (const auto& [follower, value] : moved) follower->take(value);
    });
  });
}

// The binding steps shared by every form: `to` turns the control's value into a
// configuration value, `from` a configuration value of the form's kind back into the
// control's value (none for another kind).
template <class T, class To, class From>
void bind_form(const SettingsDraft& draft, Signal<T> field, const T& initial, std::string_view key,
               std::optional<Signal<LayeredConfig>> live, To to, From from) {
  const std::string k(key);
  Converted first = to(initial);
  if (first.value) {
    remember_saved(draft, k, *first.value);
  } else if (first.error) {
    log::warn(kDraftLogTarget, "failed to serialize initial setting", {{"path", k}, {"error", *first.error}});
  }

  register_committer(draft, k, [field, from, k, live](const ConfigValue& value) {
    if (std::optional<T> shown = from(value)) field.try_set(std::move(*shown));
    if (live) preview(*live, k, value);
  });

  if (const std::optional<ConfigValue> pending = edited_value(draft.edits, k)) {
    if (std::optional<T> shown = from(*pending)) {
      if (field.is_alive() && !(field.get_untracked() == *shown)) field.set(std::move(*shown));
    }
  }

  install_change_effect(draft, k, field, live, std::move(first.value), std::move(to));
  if (live) follow_outside_writes(draft, k, *live, field, from);
}

// Conversions of the forms.

Converted texts_to(const std::vector<std::string>& list) {
  core::config::ConfigArray array;
  array.reserve(list.size());
  for (const std::string& s : list) array.emplace_back(s);
  return converted(std::move(array));
}
std::optional<std::vector<std::string>> texts_from(const ConfigValue& v) {
  const auto* array = v.as_array();
  if (!array) return std::nullopt;
  std::vector<std::string> list;
  list.reserve(array->size());
  for (const ConfigValue& e : *array) {
    const auto* s = e.as_string();
    if (!s) return std::nullopt;
    list.push_back(*s);
  }
  return list;
}

Converted text_to(const std::string& s) { return converted(s); }
std::optional<std::string> text_from(const ConfigValue& v) {
  if (const auto* s = v.as_string()) return *s;
  return std::nullopt;
}

Converted switch_to(bool b) { return converted(b); }
std::optional<bool> switch_from(const ConfigValue& v) {
  if (const auto* b = std::get_if<bool>(&v.v)) return *b;
  return std::nullopt;
}

Converted integer_text_to(const std::string& text) {
  if (std::optional<int64_t> n = parse_whole_number(core::unicode::trim(text))) return converted(*n);
  return skipped();
}
std::optional<std::string> integer_text_from(const ConfigValue& v) {
  if (const auto* n = std::get_if<int64_t>(&v.v)) return std::to_string(*n);
  return std::nullopt;
}

Converted unsigned_to(uint64_t n) {
  Result<ConfigValue, core::config::ConvError> r = unsigned_value(n);
  if (!r) return {std::nullopt, std::move(r).error().message};
  return converted(std::move(r).value());
}
std::optional<uint64_t> unsigned_from(const ConfigValue& v) {
  const auto* n = std::get_if<int64_t>(&v.v);
  if (!n || *n < 0) return std::nullopt;
  return static_cast<uint64_t>(*n);
}

// A blank field is the default; a text that does not read is no value at all, not the
// default ("1,5" or "abc" would save the fallback in its place).
auto number_to(double fallback) {
  return [fallback](const std::string& text) {
    const std::string_view trimmed = core::unicode::trim(text);
    if (trimmed.empty()) return converted(fallback);
    if (std::optional<double> n = parse_number(trimmed)) return converted(*n);
    return skipped();
  };
}
Converted optional_number_to(const std::string& text) {
  const std::string_view trimmed = core::unicode::trim(text);
  if (trimmed.empty()) return skipped();
  if (std::optional<double> n = parse_number(trimmed)) return converted(*n);
  return skipped();
}
auto number_from(uint16_t decimals) {
  return [decimals](const ConfigValue& v) -> std::optional<std::string> {
    if (const auto* d = std::get_if<double>(&v.v)) return fixed_decimals(*d, decimals);
    return std::nullopt;
  };
}

bool any_changed(const ValueMap& saved, const ValueMap& edits) {
  for (const auto& [key, value] : edits) {
    const auto it = saved.find(key);
    if (it == saved.end() || !(it->second == value)) return true;
  }
  return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The power of ten of a written value's first non-zero digit, the written exponent
// (saturated) included: negative for a value below one.
int64_t magnitude(std::string_view mantissa, int64_t exponent) {
  const size_t point = mantissa.find('.');
  const int64_t int_digits = static_cast<int64_t>(point == std::string_view::npos ? mantissa.size() : point);
  int64_t index = 0;  // among the digits only
  for (char c : mantissa) {
    if (c == '.') continue;
    if (c != '0') return exponent + int_digits - 1 - index;
    ++index;
  }
  return 0;
}

}  // namespace

SettingsDraft create_draft() {
  auto outside = std::make_shared<OutsideWrites>();
  outside->scope = reactive::Scope::current();
  return SettingsDraft{std::make_shared<CommitterMap>(), reactive::create_signal(ValueMap{}),
                       reactive::create_signal(ValueMap{}), reactive::create_signal(uint64_t{0}),
                       std::move(outside)};
}

void record_edit(const SettingsDraft& draft, std::string_view key, ConfigValue value) {
  draft.edits.try_update([&](ValueMap& edits) {
    auto it = edits.find(key);
    if (it == edits.end()) {
      edits.emplace(std::string(key), std::move(value));
    } else {
      it->second = std::move(value);
    }
  });
}

std::optional<ConfigValue> edited_value(Signal<ValueMap> map, std::string_view key) {
  if (!map.is_alive()) return std::nullopt;
  return map.with_untracked([&](const ValueMap& m) -> std::optional<ConfigValue> {
    const auto it = m.find(key);
    if (it == m.end()) return std::nullopt;
    return it->second;
  });
}

void remember_saved(const SettingsDraft& draft, std::string_view key, ConfigValue value) {
  if (!draft.saved.is_alive()) return;
  const bool known = draft.saved.with_untracked([&](const ValueMap& m) { return m.find(key) != m.end(); });
  if (known) return;
  draft.saved.update([&](ValueMap& m) { m.emplace(std::string(key), std::move(value)); });
}

void mark_saved(const SettingsDraft& draft, std::string_view key, ConfigValue value) {
  if (!draft.saved.is_alive()) return;
  draft.saved.update([&](ValueMap& m) { m.insert_or_assign(std::string(key), std::move(value)); });
}

void register_committer(const SettingsDraft& draft, std::string_view key, Committer committer) {
  auto shared = std::make_shared<const Committer>(std::move(committer));
  if (auto it = draft.committers->find(key); it != draft.committers->end()) {
    it->second = std::move(shared);
  } else {
    draft.committers->emplace(std::string(key), std::move(shared));
  }
  draft.revision.try_update([](uint64_t& r) { ++r; });
}

bool has_unsaved_changes(const SettingsDraft& draft) {
  if (!draft.saved.is_alive() || !draft.edits.is_alive()) return false;
  return draft.saved.with_untracked([&](const ValueMap& saved) {
    return draft.edits.with_untracked([&](const ValueMap& e) { return any_changed(saved, e); });
  });
}

bool has_unsaved_changes_tracked(const SettingsDraft& draft) {
  if (!draft.saved.is_alive() || !draft.edits.is_alive()) return false;
  return draft.saved.with([&](const ValueMap& saved) {
    return draft.edits.with([&](const ValueMap& e) { return any_changed(saved, e); });
  });
}

Changes unsaved_changes(const SettingsDraft& draft) {
  Changes out;
  if (!draft.saved.is_alive() || !draft.edits.is_alive()) return out;
  draft.saved.with_untracked([&](const ValueMap& saved) {
    draft.edits.with_untracked([&](const ValueMap& edits) {
      for (const auto& [key, value] : edits) {
        if (const auto it = saved.find(key); it != saved.end() && it->second == value) continue;
        out.emplace_back(key, value);
      }
    });
  });
  return out;
}

std::string failure_text(const SaveFailure& failure) { return failure.key + ": " + failure.error; }

std::vector<SaveFailure> write_changes(const std::filesystem::path& config_folder, const Changes& changes) {
  std::vector<SaveFailure> failures;
  for (const auto& [key, value] : changes) {
    Result<Unit, data::DataError> r = data::config::set_user_value(config_folder, key, value);
    if (r) continue;
    const std::string error = r.error().fmt();
    log::warn(kDraftLogTarget, "failed to persist setting", {{"path", key}, {"error", error}});
    failures.push_back({key, error});
  }
  return failures;
}

void discard(const SettingsDraft& draft, Signal<LayeredConfig> live) {
  if (!draft.saved.is_alive() || !draft.edits.is_alive()) return;
  const ValueMap saved = draft.saved.get_untracked();
  const ValueMap edits = draft.edits.get_untracked();
  for (const auto& [key, edit] : edits) {
    const auto it = saved.find(key);
    // An unchanged control has nothing to put back, and no preview to undo.
    if (it != saved.end() && it->second == edit) continue;
    if (it == saved.end()) {
      // Nothing to go back to: the control keeps its text, but its preview goes, so a
      // discarded edit does not stay in force until the next reload.
      unpreview(live, key);
      continue;
    }
    if (const auto c = draft.committers->find(key); c != draft.committers->end()) {
      const std::shared_ptr<const Committer> committer = c->second;  // it may re-register
      (*committer)(ConfigValue(it->second));
    }
    preview(live, key, it->second);
  }
  draft.edits.set(saved);
}

std::optional<int64_t> parse_whole_number(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits) {
    if (!is_digit(c)) return std::nullopt;
  }
  // The sign stays with the digits so the most negative value parses too.
  const std::string_view signed_digits = negative ? text.substr(text.size() - digits.size() - 1) : digits;
  int64_t value = 0;
  const auto [end, ec] =
      std::from_chars(signed_digits.data(), signed_digits.data() + signed_digits.size(), value);
  if (ec != std::errc{} || end != signed_digits.data() + signed_digits.size()) return std::nullopt;
  return value;
}

std::optional<double> parse_number(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const size_t mantissa_start = i;
  size_t digits = 0;
  while (i < n && is_digit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  const std::string_view mantissa = text.substr(mantissa_start, i - mantissa_start);
  int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exp_negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      exp_negative = text[i] == '-';
      ++i;
    }
    size_t exp_digits = 0;
    while (i < n && is_digit(text[i])) {
      exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000);
      ++i, ++exp_digits;
    }
    if (exp_digits == 0) return std::nullopt;
    if (exp_negative) exponent = -exponent;
  }
  if (i != n) return std::nullopt;

  // The checked text without a plus sign, which the standard reader does not take.
  const std::string_view body = text.substr(text[0] == '+' ? 1 : 0);
  double value = 0;
  const auto [end, ec] =
      std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Below the smallest double the nearest value is zero; above the largest, nothing finite.
    if (magnitude(mantissa, exponent) < 0) return negative ? -0.0 : 0.0;
    return std::nullopt;
  }
  if (ec != std::errc{} || end != body.data() + body.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::string> number_text_refusal(const SettingsDraft& draft, std::string_view key,
                                               NumberText form, std::string_view text, uint16_t decimals) {
  const std::string_view trimmed = core::unicode::trim(text);
  const bool blank = trimmed.empty();
  if (!blank && (form == NumberText::Whole ? parse_whole_number(trimmed).has_value()
                                           : parse_number(trimmed).has_value()))
    return std::nullopt;
  if (blank && form == NumberText::Decimal) return std::nullopt;  // the default
  std::optional<std::string> shown;
  if (draft.saved.is_alive()) {
    draft.saved.with([&](const ValueMap& m) {
      const auto it = m.find(key);
      if (it == m.end()) return;
      if (const auto* n = std::get_if<int64_t>(&it->second.v)) shown = std::to_string(*n);
      if (const auto* d = std::get_if<double>(&it->second.v)) shown = fixed_decimals(*d, decimals);
    });
  }
  // A blank optional field with nothing saved means no value, as asked.
  if (blank && form == NumberText::OptionalDecimal && !shown) return std::nullopt;
  const std::string why =
      !blank ? (form == NumberText::Whole ? "It is not a whole number" : "It is not a number")
      : form == NumberText::Whole ? "It needs a whole number"
                                  : "A blank does not clear it";
  if (!shown) return why + "; Save leaves this setting as it is";
  return why + "; Save keeps " + *shown;
}

std::string fixed_decimals(double value, uint16_t decimals) {
  if (value == 0) value = 0;  // no "-0.00"
  std::string out(std::numeric_limits<double>::max_exponent10 + 8 + decimals, '\0');
  const auto [end, ec] =
      std::to_chars(out.data(), out.data() + out.size(), value, std::chars_format::fixed, decimals);
  if (ec != std::errc{}) return {};
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

Result<ConfigValue, core::config::ConvError> unsigned_value(uint64_t value) {
  if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return Err(core::config::ConvError{"u64 value was too large"});
  }
  return ConfigValue(static_cast<int64_t>(value));
}

void bind_texts(const SettingsDraft& draft, Signal<std::vector<std::string>> field,
                const std::vector<std::string>& initial, std::string_view key) {
  bind_form(draft, field, initial, key, std::nullopt, texts_to, texts_from);
}
void bind_text(const SettingsDraft& draft, Signal<std::string> field, const std::string& initial,
               std::string_view key) {
  bind_form(draft, field, initial, key, std::nullopt, text_to, text_from);
}
void bind_switch(const SettingsDraft& draft, Signal<bool> field, bool initial, std::string_view key) {
  bind_form(draft, field, initial, key, std::nullopt, switch_to, switch_from);
}
void bind_integer_text(const SettingsDraft& draft, Signal<std::string> field, const std::string& initial,
                       std::string_view key) {
  bind_form(draft, field, initial, key, std::nullopt, integer_text_to, integer_text_from);
}
void bind_unsigned(const SettingsDraft& draft, Signal<uint64_t> field, uint64_t initial,
                   std::string_view key) {
  bind_form(draft, field, initial, key, std::nullopt, unsigned_to, unsigned_from);
}
void bind_live_texts(const SettingsDraft& draft, Signal<LayeredConfig> live,
                     Signal<std::vector<std::string>> field, const std::vector<std::string>& initial,
                     std::string_view key) {
  bind_form(draft, field, initial, key, live, texts_to, texts_from);
}
void bind_live_text(const SettingsDraft& draft, Signal<LayeredConfig> live, Signal<std::string> field,
                    const std::string& initial, std::string_view key) {
  bind_form(draft, field, initial, key, live, text_to, text_from);
}
void bind_live_switch(const SettingsDraft& draft, Signal<LayeredConfig> live, Signal<bool> field,
                      bool initial, std::string_view key) {
  bind_form(draft, field, initial, key, live, switch_to, switch_from);
}
void bind_live_number(const SettingsDraft& draft, Signal<LayeredConfig> live, Signal<std::string> field,
                      const std::string& initial, std::string_view key, uint16_t decimals, double fallback) {
  bind_form(draft, field, initial, key, live, number_to(fallback), number_from(decimals));
}
void bind_live_number_choice(const SettingsDraft& draft, Signal<LayeredConfig> live,
                             Signal<std::string> field, const std::string& initial, std::string_view key,
                             std::vector<components::SelectOption> options, double fallback) {
  auto from = [options = std::move(options)](const ConfigValue& v) -> std::optional<std::string> {
    if (const auto* d = std::get_if<double>(&v.v)) return components::number_choices(options, *d, {}).value;
    return std::nullopt;
  };
  bind_form(draft, field, initial, key, live, number_to(fallback), std::move(from));
}
void bind_live_checked_text(const SettingsDraft& draft, Signal<LayeredConfig> live, Signal<std::string> field,
                            const std::string& initial, std::string_view key,
                            std::function<bool(std::string_view)> reads) {
  auto to = [reads = std::move(reads)](const std::string& text) {
    const std::string_view trimmed = core::unicode::trim(text);
    if (!trimmed.empty() && !(reads && reads(trimmed))) return skipped();
    return converted(std::string(trimmed));
  };
  bind_form(draft, field, initial, key, live, std::move(to), text_from);
}

std::string refusal_keeping_saved(const SettingsDraft& draft, std::string_view key, std::string_view why,
                                  std::string_view blank_means) {
  std::optional<std::string> shown;
  if (draft.saved.is_alive()) {
    draft.saved.with([&](const ValueMap& m) {
      const auto it = m.find(key);
      if (it == m.end()) return;
      if (const auto* text = it->second.as_string()) shown = text->empty() ? std::string(blank_means) : *text;
    });
  }
  if (!shown) return std::string(why) + "; Save leaves this setting as it is";
  return std::string(why) + "; Save keeps " + *shown;
}

void bind_live_optional_number(const SettingsDraft& draft, Signal<LayeredConfig> live,
                               Signal<std::string> field, const std::string& initial, std::string_view key,
                               uint16_t decimals) {
  bind_form(draft, field, initial, key, live, optional_number_to, number_from(decimals));
}

}  // namespace vek::app::settings
