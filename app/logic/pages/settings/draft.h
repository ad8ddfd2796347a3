#pragma once
// The settings page's draft of edits. Every control of a section is bound to one dotted
// key: binding remembers the value the key had when it was first bound (saved), records
// every later value of the control (edits), and leaves a write-back (committer) that puts a
// value back into the control. Save writes the changed keys to user.toml one by one;
// Discard puts the saved values back into the controls. Live bindings also preview each
// edit in the user layer of the window's configuration, so the rest of the window behaves
// as edited before Save (and a preview wins over what user.toml holds, exactly as Save
// will). Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/kit/components/select.h"
#include "core/config/config.h"
#include "core/config/readers.h"
#include "core/result.h"
#include "reactive/reactive.h"

namespace vek::app::settings {

using core::config::ConfigValue;
using core::config::LayeredConfig;

// Dotted key → configuration value. Sorted, so a save writes in key order.
using ValueMap = std::map<std::string, ConfigValue, std::less<>>;
// Sets a control from a configuration value; a value of another kind is ignored.
using Committer = std::function<void(const ConfigValue&)>;
using CommitterMap = std::map<std::string, std::shared_ptr<const Committer>, std::less<>>;

// The live bindings' keys that follow what the live configuration comes to hold from
// elsewhere, and the one effect of the draft's scope that reads them.
struct OutsideWrites;

// Five handles, copied freely into closures; every copy sees the same state.
struct SettingsDraft {
  std::shared_ptr<CommitterMap> committers;
  reactive::Signal<ValueMap> saved;
  reactive::Signal<ValueMap> edits;
  reactive::Signal<uint64_t> revision;  // grows with every committer registered
  std::shared_ptr<OutsideWrites> outside;
};

// An empty draft whose signals (and the effect that follows outside writes, made with the
// first live binding) belong to the current scope.
SettingsDraft create_draft();

// Replaces the key's edit and notifies.
void record_edit(const SettingsDraft& draft, std::string_view key, ConfigValue value);
// The key's entry in `map` (the draft's saved or edits signal), read without tracking.
std::optional<ConfigValue> edited_value(reactive::Signal<ValueMap> map, std::string_view key);
// Stores the saved value only when the key has none yet (the first binding on the page
// fixes it); notifies only when it stored.
void remember_saved(const SettingsDraft& draft, std::string_view key, ConfigValue value);
// Stores the key's committer, replacing an older one, and bumps the revision.
void register_committer(const SettingsDraft& draft, std::string_view key, Committer committer);

// True when some edited key has no saved value or a different one. The first form reads
// without tracking (handlers, effects that must not re-run on every edit); the tracked one
// makes the running effect or view follow both maps.
bool has_unsaved_changes(const SettingsDraft& draft);
bool has_unsaved_changes_tracked(const SettingsDraft& draft);

// The edited keys whose value differs from the saved one (or has none), in key order.
using Changes = std::vector<std::pair<std::string, ConfigValue>>;
Changes unsaved_changes(const SettingsDraft& draft);

// A key Save could not write, and the reason.
struct SaveFailure {
  std::string key;
  std::string error;
  friend bool operator==(const SaveFailure&, const SaveFailure&) = default;
};
// "key: error".
std::string failure_text(const SaveFailure& failure);

// Writes each change into the folder's user.toml, one write per key, going on after a
// failure, each failure logged. Reads and writes no signal: it runs on any thread.
std::vector<SaveFailure> write_changes(const std::filesystem::path& config_folder, const Changes& changes);

// A value written to user.toml outside Save (the notes move writes its folder) is the key's
// saved value from then on: the page counts it saved, and Discard keeps it.
void mark_saved(const SettingsDraft& draft, std::string_view key, ConfigValue value);

// For every edited key with a saved value: its committer gets the saved value, and the
// saved value goes back into the live configuration's user layer; then the edits become
// the saved values. Keys without a saved value keep their controls as they are, and their
// preview leaves the user layer.
void discard(const SettingsDraft& draft, reactive::Signal<LayeredConfig> live);

// Text conversions of the number fields.
// A whole number: an optional + or -, then decimal digits only, within signed 64 bits.
std::optional<int64_t> parse_whole_number(std::string_view text);
// A decimal number: optional sign, digits with an optional fraction (or a fraction alone),
// an optional exponent; no white space, no hexadecimal. Only finite values count: "inf",
// "nan" and values beyond the double range are not numbers (they would be saved and
// reach the risk and drift computations).
std::optional<double> parse_number(std::string_view text);
// The forms of a typed number setting, for the line under its field.
enum class NumberText : uint8_t { Whole, Decimal, OptionalDecimal };
// Why the field's text is not taken and what Save keeps for the key instead, its saved
// value: "It is not a number; Save keeps 0.0400". None while the text reads; a blank reads
// as the default of the decimal form, and as no value of the optional form while none is
// saved (a blank removes no saved value). Follows the saved values.
std::optional<std::string> number_text_refusal(const SettingsDraft& draft, std::string_view key,
                                               NumberText form, std::string_view text, uint16_t decimals = 0);
// The value with exactly `decimals` digits after the point.
std::string fixed_decimals(double value, uint16_t decimals);
// An unsigned setting as a configuration integer; "u64 value was too large" above the
// largest signed 64-bit integer.
Result<ConfigValue, core::config::ConvError> unsigned_value(uint64_t value);

// The binders: each remembers the control's initial value as the key's saved value,
// registers the committer, puts back a pending edit of the key (the section was rebuilt
// while changes were pending), and records the control's value now and on every change in
// an effect of the current scope. Live binders also preview every value in `live`.
void bind_texts(const SettingsDraft& draft, reactive::Signal<std::vector<std::string>> field,
                const std::vector<std::string>& initial, std::string_view key);
void bind_text(const SettingsDraft& draft, reactive::Signal<std::string> field, const std::string& initial,
               std::string_view key);
void bind_switch(const SettingsDraft& draft, reactive::Signal<bool> field, bool initial,
                 std::string_view key);
// A text holding a whole number, read trimmed. An initial text that is not one leaves the
// key without a saved value; a later one takes the key's edit back.
void bind_integer_text(const SettingsDraft& draft, reactive::Signal<std::string> field,
                       const std::string& initial, std::string_view key);
// An unsigned number; a value that no configuration integer can hold is logged and not
// recorded (nor remembered as saved).
void bind_unsigned(const SettingsDraft& draft, reactive::Signal<uint64_t> field, uint64_t initial,
                   std::string_view key);
void bind_live_texts(const SettingsDraft& draft, reactive::Signal<LayeredConfig> live,
                     reactive::Signal<std::vector<std::string>> field,
                     const std::vector<std::string>& initial, std::string_view key);
void bind_live_text(const SettingsDraft& draft, reactive::Signal<LayeredConfig> live,
                    reactive::Signal<std::string> field, const std::string& initial, std::string_view key);
void bind_live_switch(const SettingsDraft& draft, reactive::Signal<LayeredConfig> live,
                      reactive::Signal<bool> field, bool initial, std::string_view key);
// A text holding a number, shown with `decimals` digits, read trimmed; a blank text counts
// as `fallback` (recorded and previewed). Here and in every text binder, a text that is not
// a number takes the key's edit back: Save keeps the saved value, the preview returns to it.
void bind_live_number(const SettingsDraft& draft, reactive::Signal<LayeredConfig> live,
                      reactive::Signal<std::string> field, const std::string& initial, std::string_view key,
                      uint16_t decimals, double fallback);
// The value of a numeric select over `options` (components::number_choices), recorded as a
// number like bind_live_number; a value written back (a discard) reads as the choices
// write it: the option within 1e-9, else its shortest text ("0.999", never "1.00").
void bind_live_number_choice(const SettingsDraft& draft, reactive::Signal<LayeredConfig> live,
                             reactive::Signal<std::string> field, const std::string& initial,
                             std::string_view key, std::vector<components::SelectOption> options,
                             double fallback);
// A text a rule reads, stored trimmed: a blank is stored as it is (the setting's default), a
// text `reads` refuses takes the key's edit back, as a number that does not read does (an
// initial such text leaves the key without a saved value).
void bind_live_checked_text(const SettingsDraft& draft, reactive::Signal<LayeredConfig> live,
                            reactive::Signal<std::string> field, const std::string& initial,
                            std::string_view key, std::function<bool(std::string_view)> reads);
// The line under a field the rule refused: "{why}; Save keeps {the saved text}", the saved
// blank named by `blank_means` ("the theme accent"), or "{why}; Save leaves this setting as
// it is" while nothing is saved. Follows the saved values.
std::string refusal_keeping_saved(const SettingsDraft& draft, std::string_view key, std::string_view why,
                                  std::string_view blank_means);
// A text holding an optional number, trimmed first: blank or not a number records nothing
// and takes back the key's edit (an initial such text leaves the key without a saved value).
void bind_live_optional_number(const SettingsDraft& draft, reactive::Signal<LayeredConfig> live,
                               reactive::Signal<std::string> field, const std::string& initial,
                               std::string_view key, uint16_t decimals);

}  // namespace vek::app::settings
