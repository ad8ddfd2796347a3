/*
 * Turns the layered configuration into the texts and choices that the risk and allocation controls
 * start from, and finds and opens the classifications file. Plain settings go through small
 * helpers that read one key and format it or fall back to a default. The two numeric selects
 * instead take the value from the record that the calculations use, and build options and selected
 * text in one step so the two agree. Nothing here writes configuration or keeps state between
 * calls, apart from constant option tables built on first use. A result therefore reflects the
 * layers passed in that call.
 */
#include "app/logic/pages/settings/risk_inputs.h"

#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/services/workers/window_threads.h"
#include "app/logic/window/performance/settings.h"
#include "core/config/readers.h"
#include "core/config/sections.h"
#include "core/money_fmt.h"
#include "data/held_folder.h"
#include "log/log.h"

namespace vek::app::settings {

namespace {
// For fields that must show a number: a missing or unreadable key is formatted from the fallback,
// so a fallback of 0 with 4 decimals shows as "0.0000", not as a blank.
std::string fixed_or(const core::config::LayeredConfig& layers, std::string_view key, double fallback,
                     uint16_t decimals) {
  return fixed_decimals(core::config::get_f64(layers, key).value_or(fallback), decimals);
}

// For fields where blank has a meaning of its own. A stored 0 gives "0.0000" with 4 decimals,
// while a missing key gives an empty text, so the two stay distinguishable.
std::string optional_fixed(const core::config::LayeredConfig& layers, std::string_view key,
                           uint16_t decimals) {
  const auto read = core::config::get_f64(layers, key);
  // This test has to come before the formatting: the 0 in value_or below would otherwise turn a
  // missing key into a real-looking zero.
  if (!read.found()) return {};
  return fixed_decimals(read.value_or(0), decimals);
}

// The read falls back to an empty string first, so a missing key, an unreadable one and a stored
// "" all take the same path to the fallback.
std::string text_or(const core::config::LayeredConfig& layers, std::string_view key,
                    std::string_view fallback) {
  std::string text = core::config::get_string(layers, key).value_or(std::string());
  return text.empty() ? std::string(fallback) : text;
}

// A fraction as the choices label it: 0.975 gives "97.5%".
std::string percent_label(double fraction) {
  // The shortest decimal that stands for the double is used, so 0.975 is labelled from 0.975 and
  // not from its long binary expansion. Where no decimal comes back, a dash is the label.
  const std::optional<core::Decimal> exact = core::Decimal::from_double_shortest(fraction);
  return exact ? core::money_fmt::pct_2dp(*exact) : std::string("\u2014");
}

// The choices with the value the figures compute with: the performance record as the risk
// figures read it, the allocation record as the drift banner does.
components::NumberChoices confidence_choices(const core::config::LayeredConfig& layers) {
  // The value comes from the risk settings and not from the raw key, so the select shows what the
  // figures really use even where the stored number was adjusted. With 0.975 in effect, none of
  // the three choices fits and the label passed along is "97.5%".
  const double in_effect = performance::risk_settings(layers).var_confidence;
  return components::number_choices({{"0.90", "90%"}, {"0.95", "95%"}, {"0.99", "99%"}}, in_effect,
                                    percent_label(in_effect));
}

// Works like confidence_choices: 0.03 in effect is none of the four choices and brings its own
// label, "3%".
components::NumberChoices drift_choices(const core::config::LayeredConfig& layers) {
  // When the allocation record can't be read, a default-constructed one stands in, so the default
  // threshold is the one that record declares and is not repeated here.
  const double in_effect = core::config::get_allocation(layers).value_or({}).target_drift_threshold;
  return components::number_choices({{"0.01", "1%"}, {"0.02", "2%"}, {"0.05", "5%"}, {"0.10", "10%"}},
                                    in_effect, percent_label(in_effect));
}
}  // namespace

std::string risk_free_rate_text(const core::config::LayeredConfig& layers) {
  return fixed_or(layers, kRiskFreeRateKey, 0, 4);
}
// Takes the value from the same NumberChoices that confidence_options takes its list from. Pass
// both the same layers, or the selected value may be absent from the options.
std::string var_confidence_text(const core::config::LayeredConfig& layers) {
  return confidence_choices(layers).value;
}
std::string sortino_target_text(const core::config::LayeredConfig& layers) {
  return optional_fixed(layers, kSortinoTargetKey, 4);
}

// Returned by value because the list depends on the configuration; it can gain an entry for a
// stored value outside the fixed choices.
std::vector<SelectOption> confidence_options(const core::config::LayeredConfig& layers) {
  return confidence_choices(layers).options;
}

// The first string of each pair is the value kept in the configuration, the second is its label.
// scheme_text falls back to "asset_class", so that value has to stay in this list. The table is
// built once and the reference stays valid until the program exits.
const std::vector<SelectOption>& scheme_options() {
  static const std::vector<SelectOption> options = {{"asset_class", "Asset Class"},
                                                    {"sector", "Sector"},
                                                    {"region", "Region"},
                                                    {"account_type", "Account Type"},
                                                    {"custom", "Custom"}};
  return options;
}
// "value_change" is the fallback of center_summary_text and must remain one of these values.
const std::vector<SelectOption>& center_summary_options() {
  static const std::vector<SelectOption> options = {
      {"value_change", "Value / Change"}, {"weight", "Weight"}, {"name", "Name"}};
  return options;
}
std::vector<SelectOption> drift_threshold_options(const core::config::LayeredConfig& layers) {
  return drift_choices(layers).options;
}

// A stored text is passed through as it is, without being compared with scheme_options.
std::string scheme_text(const core::config::LayeredConfig& layers) {
  return text_or(layers, kDefaultSchemeKey, "asset_class");
}
std::string center_summary_text(const core::config::LayeredConfig& layers) {
  return text_or(layers, kCenterSummaryKey, "value_change");
}
std::string drift_threshold_text(const core::config::LayeredConfig& layers) {
  return drift_choices(layers).value;
}
// Filters persist unless the key is readable and false; the clearing switch below has the opposite
// default and needs an explicit true.
bool filter_persist_on(const core::config::LayeredConfig& layers) {
  return core::config::get_bool(layers, kFilterPersistKey).value_or(true);
}
bool filter_clear_on(const core::config::LayeredConfig& layers) {
  return core::config::get_bool(layers, kFilterClearKey).value_or(false);
}

// The ids become the last part of configuration keys through TargetClass::key, for example
// "allocation.targets.fixed_income". Changing an id means targets stored under the old one are no
// longer read; labels can change freely.
const std::array<TargetClass, 5>& target_classes() {
  static const std::array<TargetClass, 5> classes = {{{"equity", "Equity"},
                                                      {"etf", "ETF"},
                                                      {"fixed_income", "Fixed Income"},
                                                      {"cash", "Cash"},
                                                      {"other", "Other"}}};
  return classes;
}

// A stored 0.6 gives "0.60". The key is a temporary string, which lives until the call that views
// it has returned.
std::string target_text(const core::config::LayeredConfig& layers, const TargetClass& c) {
  return optional_fixed(layers, c.key(), 2);
}

// Only joins the path; whether the file exists is not checked here.
std::optional<std::filesystem::path> classifications_path(
    const std::optional<std::filesystem::path>& config_dir) {
  if (!config_dir) return std::nullopt;
  return *config_dir / "classifications.toml";
}

std::string classifications_path_text(const std::optional<std::filesystem::path>& path) {
  // The run names its files through the folder it holds; a person reads where it is.
  return path ? data::held_folder::shown(*path) : std::string("(config dir unavailable)");
}

// Takes the opener by value so that ownership can move on to the service, which keeps it alive
// after this call returns. The shown text is used for messages, while the path itself is what gets
// opened.
void open_classifications_file(std::shared_ptr<platform::Opener> opener,
                               const std::optional<std::filesystem::path>& path, const std::string& shown) {
  // Both are checked before the path is dereferenced and the opener handed over. Either one
  // missing ends in a log entry and an error toast, so the click never goes unanswered.
  if (!path || !opener) {
    vek::log::warn("vek::views::settings::allocation", "could not open classifications.toml: " + shown);
    toast::push(toast::ToastKind::Error, "Couldn't open classifications.toml", shown);
    return;
  }
  services::reveal_classifications(std::move(opener), *path, shown);
}

}  // namespace vek::app::settings
