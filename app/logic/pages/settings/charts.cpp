#include "app/logic/pages/settings/charts.h"

#include "app/logic/kit/charts/drawing_defaults.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/window/charts/workspace_list.h"
#include "core/config/readers.h"
#include "core/unicode.h"

namespace vek::app::settings {

namespace {

Options with_auto(const Options& types) {
  Options out{{"auto", "Auto (use Default Chart Type)"}};
  out.insert(out.end(), types.begin(), types.end());
  return out;
}

std::string number_text(const core::config::LayeredConfig& layers, std::string_view key, double fallback,
                        uint16_t decimals) {
  return fixed_decimals(core::config::get_f64(layers, key).value_or(fallback), decimals);
}

}  // namespace

const Options& chart_type_options() {
  static const Options options = {{"line", "Line"},         {"candles", "Candles"},
                                  {"area", "Area"},         {"bar", "Bar"},
                                  {"ohlc", "OHLC"},         {"hollow_candles", "Hollow Candles"},
                                  {"baseline", "Baseline"}, {"log_line", "Log Line"}};
  return options;
}

const Options& smart_default_options() {
  static const Options options = with_auto(chart_type_options());
  return options;
}

const Options& time_range_options() {
  static const Options options = {{"1D", "1 Day"},    {"5D", "5 Days"},   {"1M", "1 Month"},
                                  {"3M", "3 Months"}, {"6M", "6 Months"}, {"YTD", "Year to date"},
                                  {"1Y", "1 Year"},   {"5Y", "5 Years"},  {"MAX", "Max"}};
  return options;
}

const Options& layout_options() {
  static const Options options = {{"single", "Single"},
                                  {"two_h", "Two (horizontal)"},
                                  {"two_v", "Two (vertical)"},
                                  {"three", "Three (1+2)"},
                                  {"two_by_two", "Four (2x2)"}};
  return options;
}

const Options& broadcast_modifier_options() {
  static const Options options = {{"shift", "Shift"}, {"alt", "Alt / Option"}, {"ctrl", "Ctrl / Cmd"}};
  return options;
}

const Options& short_range_cutoff_options() {
  static const Options options = {
      {"1M", "1 Month"}, {"3M", "3 Months"}, {"6M", "6 Months"}, {"1Y", "1 Year"}};
  return options;
}

const Options& baseline_anchor_options() {
  static const Options options = {{"range_start", "Range Start"}, {"first_bar", "First Bar"}};
  return options;
}

const Options& indicator_width_options() {
  static const Options options = {
      {"280", "Compact (280px)"}, {"320", "Default (320px)"}, {"400", "Wide (400px)"}};
  return options;
}

const Options& sub_pane_height_options() {
  static const Options options = {{"100", "Slim (100px)"},
                                  {"140", "Default (140px)"},
                                  {"180", "Tall (180px)"},
                                  {"220", "Extra tall (220px)"}};
  return options;
}

const Options& drawing_width_options() {
  static const Options options = {{"1.0", "1.0 px"}, {"1.5", "1.5 px"}, {"2.0", "2.0 px"}, {"3.0", "3.0 px"}};
  return options;
}

const Options& snap_options() {
  static const Options options = {{"bar", "Bar"}, {"price", "Price"}, {"off", "Off"}};
  return options;
}

const Options& drawing_text_size_options() {
  static const Options options = {{"10", "10 px"}, {"12", "12 px"}, {"14", "14 px"}, {"16", "16 px"}};
  return options;
}

const std::vector<TextKey>& chart_text_keys() {
  static const std::vector<TextKey> keys = {
      {"charts.default_type", "line"},
      {"charts.default_range", "1Y"},
      {"charts.default_layout", "single"},
      {"charts.broadcast_modifier", "shift"},
      {"charts.defaults.single_symbol_short_range", "candles"},
      {"charts.defaults.single_symbol_long_range", "area"},
      {"charts.defaults.multi_symbol", "line"},
      {"charts.defaults.short_range_cutoff", "6M"},
      {"charts.types.baseline.default_anchor", "range_start"},
      {"charts.indicator_panel.default_width_px", "320"},
      {"charts.indicator_panel.sub_pane_height_pct", "140"},
  };
  return keys;
}

std::string starting_text(const core::config::LayeredConfig& layers, const TextKey& key) {
  std::string text = core::config::get_string(layers, key.key).value_or("");
  return text.empty() ? std::string(key.fallback) : text;
}

std::string starting_kept_text(const core::config::LayeredConfig& layers, std::string_view key) {
  return core::config::get_string(layers, key).value_or("");
}

bool drawing_color_reads(std::string_view text) {
  return core::unicode::trim(text).empty() || theme::parse_hex_color(text).has_value();
}

bool fib_levels_read(std::string_view text) { return !charts::unread_fib_level(text); }

std::optional<std::string> drawing_color_refusal(const SettingsDraft& draft, std::string_view text) {
  if (drawing_color_reads(text)) return std::nullopt;
  return refusal_keeping_saved(draft, kDrawingColorKey,
                               "It is not a colour: type six hex digits such as #7AA2F7", "the theme accent");
}

std::optional<std::string> fib_levels_refusal(const SettingsDraft& draft, std::string_view text) {
  const std::optional<std::string> item = charts::unread_fib_level(text);
  if (!item) return std::nullopt;
  return refusal_keeping_saved(draft, kFibLevelsKey,
                               "\u201c" + *item + "\u201d is not a level: type numbers such as 0.236, 0.5, 1",
                               kDefaultFibLevels);
}

DrawingFields starting_drawings(const core::config::LayeredConfig& layers) {
  std::string snap = core::config::get_string(layers, kDrawingSnapKey).value_or("");
  std::string fib = core::config::get_string(layers, kFibLevelsKey).value_or("");
  return DrawingFields{
      reactive::create_signal(starting_kept_text(layers, kDrawingColorKey)),
      reactive::create_signal(number_text(layers, kDrawingWidthKey, kDefaultDrawingWidth, 1)),
      reactive::create_signal(snap.empty() ? std::string("bar") : snap),
      reactive::create_signal(number_text(layers, kDrawingTextSizeKey, kDefaultDrawingTextSize, 0)),
      reactive::create_signal(fib.empty() ? std::string(kDefaultFibLevels) : fib),
      reactive::create_signal(config::switch_setting(layers, config::kFibExtendToEnd)),
  };
}

void restore_drawing_defaults(const DrawingFields& fields) {
  fields.color.set(std::string());
  fields.width.set(fixed_decimals(kDefaultDrawingWidth, 1));
  fields.snap.set("bar");
  fields.text_size.set(fixed_decimals(kDefaultDrawingTextSize, 0));
  fields.fib_levels.set(std::string(kDefaultFibLevels));
  fields.extend.set(config::kFibExtendToEnd.fallback);
}

std::string export_folder_text(const std::string& folder) {
  return folder.empty() ? std::string("Choose folder\u2026 (system default)") : folder;
}

void choose_export_folder(platform::FileChooser* chooser, reactive::Signal<std::string> folder) {
  if (!chooser) return;
  platform::FilePanel panel;
  panel.title = "Choose Export Directory";
  const std::optional<std::filesystem::path> picked = chooser->folder_panel(panel);
  if (picked) folder.set(picked->string());
}

void export_saved_workspace(
    const state::Launcher<void(const core::WorkspaceId&, const std::string&, const std::string&)>& job,
    const data::repo::WorkspaceSummary& workspace, const std::string& folder) {
  if (!job || !*job) return;
  (*job)(workspace.id, workspace::slugify_name(workspace.name, workspace.id.str()) + ".toml", folder);
}

void import_saved_workspace(const state::Launcher<void(const std::string&)>& job, const std::string& folder) {
  if (job && *job) (*job)(folder);
}

std::string_view smart_defaults_note() {
  return "Smart defaults pick a new chart's type once its symbols are known: one symbol within the "
         "short-range cutoff, one symbol beyond it, or several symbols. Default Chart Type above is the "
         "base \u2014 it applies to panes that carry no symbols yet, and to any bucket set to Auto.";
}

}  // namespace vek::app::settings
