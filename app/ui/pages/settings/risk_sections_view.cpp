/*
 * Builds two settings pages, one for the risk figures and one for allocation. Most rows follow the
 * same steps: read a starting text or flag from the live config, make a signal from it, bind that
 * to the draft and the live config under a key, then add a row with a control over the signal and
 * a source mark from the disk layers. Numbers are edited as text, so the digits and the option
 * list given to a binder must match those given to its control. The cash switch and the
 * classifications button stand outside this pattern.
 */
#include <memory>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/risk_inputs.h"
#include "app/logic/pages/settings/rows.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/window/customize/helpers_view.h"
#include "data/dirs.h"
#include "log/log.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

// Makes the bare input and checks nothing itself; the callers wrap it with
// number_field_with_refusal, which also gets the draft and the key. The style comes as a function
// so it can be evaluated again.
components::TextInput* number_input(reactive::Signal<std::string> text, std::string_view placeholder,
                                    std::function<StyleRecord()> style) {
  auto* input = components::text_input(text);
  input->set_placeholder(toolkit::text_of(placeholder));
  toolkit::bind(input, std::move(style), 1);
  return input;
}

QWidget* risk_heading(std::string_view text) {
  return customize::section_heading(toolkit::text_of(text), T::TextPrimary);
}

// Falls back to the live layers, read untracked, when the context has no disk reader; the source
// marks then describe the live config.
core::config::LayeredConfig disk_of(const SettingsContext& ctx) {
  return ctx.disk_layers ? ctx.disk_layers() : ctx.config.get_untracked();
}
}  // namespace

toolkit::View* performance_page(const SettingsContext& ctx) {
  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-performance"));
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  const core::config::LayeredConfig disk = disk_of(ctx);

  page->add(risk_heading("Risk"));
  const std::string rate_text = logic::risk_free_rate_text(live);
  auto rate = reactive::create_signal(rate_text);
  // The 4 appears again in the wrapped field below and the two must change together. The closing 0
  // is the same value as the default "0.0000" shown in the row.
  logic::bind_live_number(ctx.draft, ctx.config, rate, rate_text, logic::kRiskFreeRateKey, 4, 0);
  auto* rate_input = number_input(rate, "e.g. 0.04", logic::small_input_style);
  rate_input->setObjectName(QStringLiteral("settings-risk-free-rate"));
  page->add(
      setting_row("Risk-free rate",
                  number_field_with_refusal(rate_input, rate, ctx.draft, std::string(logic::kRiskFreeRateKey),
                                            logic::NumberText::Decimal, 4),
                  "0.0000", logic::value_source(disk, logic::kRiskFreeRateKey)));
  page->add(wrapped(logic::kRiskFreeNote, logic::section_note_spaced_style));

  const std::string confidence_text = logic::var_confidence_text(live);
  auto confidence = reactive::create_signal(confidence_text);
  // Built once and handed to both the binder and the select, so the choices offered are the ones
  // the binder knows.
  const std::vector<logic::SelectOption> confidence_options = logic::confidence_options(live);
  // The 0.95 here and the "95%" in the row below state the same default in two forms; change both
  // or the row will misreport it.
  logic::bind_live_number_choice(ctx.draft, ctx.config, confidence, confidence_text, logic::kVarConfidenceKey,
                                 confidence_options, 0.95);
  toolkit::View* confidence_select = choice_select(confidence_options, confidence);
  confidence_select->setObjectName(QStringLiteral("settings-var-confidence"));
  page->add(setting_row("VaR confidence", confidence_select, "95%",
                        logic::value_source(disk, logic::kVarConfidenceKey)));
  page->add(wrapped(logic::kConfidenceNote, logic::section_note_spaced_style));

  const std::string target_text = logic::sortino_target_text(live);
  auto target = reactive::create_signal(target_text);
  // Here a blank is a value in its own right: the placeholder says it stands for the risk-free
  // rate. So the binder takes no default number, the field is checked as OptionalDecimal, and the
  // row shows a dash as its default.
  logic::bind_live_optional_number(ctx.draft, ctx.config, target, target_text, logic::kSortinoTargetKey, 4);
  auto* target_input = number_input(target, "blank = risk-free rate", logic::medium_input_style);
  target_input->setObjectName(QStringLiteral("settings-sortino-target"));
  page->add(setting_row(
      "Sortino target return",
      number_field_with_refusal(target_input, target, ctx.draft, std::string(logic::kSortinoTargetKey),
                                logic::NumberText::OptionalDecimal, 4),
      "\u2014", logic::value_source(disk, logic::kSortinoTargetKey)));
  page->add(wrapped(logic::kSortinoNote, logic::section_note_tight_style));
  return page;
}

toolkit::View* allocation_page(const SettingsContext& ctx) {
  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-allocation"));
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  const core::config::LayeredConfig disk = disk_of(ctx);
  // Holds the disk layers by reference, which is fine for calls made while the page is built. It
  // must not be captured by a click handler or another closure that outlives this function.
  auto source = [&disk](std::string_view key) { return logic::value_source(disk, key); };

  auto* rows = toolkit::box(toolkit::Axis::Column, section_column_style);
  const std::string scheme_text = logic::scheme_text(live);
  auto scheme = reactive::create_signal(scheme_text);
  logic::bind_live_text(ctx.draft, ctx.config, scheme, scheme_text, logic::kDefaultSchemeKey);
  toolkit::View* scheme_select = choice_select(logic::scheme_options(), scheme);
  scheme_select->setObjectName(QStringLiteral("settings-default-scheme"));
  rows->add(setting_row("Default Scheme", scheme_select, "Asset Class", source(logic::kDefaultSchemeKey)));

  // Edits a preference signal shared through the context, with no signal or draft binding made
  // here, so a flip is seen at once by whoever else reads that signal. The source mark is still
  // looked up by key in the disk layers.
  auto* exclude = components::toggle_switch(ctx.prefs.allocation_exclude_cash);
  exclude->setObjectName(QStringLiteral("settings-switch-ui.allocation_exclude_cash"));
  rows->add(setting_row("Exclude Cash", exclude, "Off", source(logic::kExcludeCashKey)));

  const std::string center_text = logic::center_summary_text(live);
  auto center = reactive::create_signal(center_text);
  logic::bind_live_text(ctx.draft, ctx.config, center, center_text, logic::kCenterSummaryKey);
  toolkit::View* center_select = choice_select(logic::center_summary_options(), center);
  center_select->setObjectName(QStringLiteral("settings-center-summary"));
  rows->add(
      setting_row("Donut Center Summary", center_select, "Value / Change", source(logic::kCenterSummaryKey)));

  const std::string drift_text = logic::drift_threshold_text(live);
  auto drift = reactive::create_signal(drift_text);
  const std::vector<logic::SelectOption> drift_options = logic::drift_threshold_options(live);
  // As with the confidence, one option list serves binder and select, and 0.02 is the "2%" default
  // shown in the row.
  logic::bind_live_number_choice(ctx.draft, ctx.config, drift, drift_text, logic::kDriftThresholdKey,
                                 drift_options, 0.02);
  toolkit::View* drift_select = choice_select(drift_options, drift);
  drift_select->setObjectName(QStringLiteral("settings-drift-threshold"));
  rows->add(setting_row("Drift Banner Threshold", drift_select, "2%", source(logic::kDriftThresholdKey)));
  page->add(rows);

  page->add(risk_heading("Target Weights"));
  auto* targets = toolkit::box(toolkit::Axis::Column, section_column_style);
  // One row per target class, each with its own signal and config key, so a class added to the
  // table gets a row without a change here.
  for (const logic::TargetClass& c : logic::target_classes()) {
    // Kept as an owned string, since the binder, the refusing field and the source mark below must
    // all use the same key.
    const std::string key = c.key();
    const std::string text = logic::target_text(live, c);
    auto value = reactive::create_signal(text);
    // A weight may be left blank, which is why the optional binder is paired with OptionalDecimal
    // and a dash for the default. The 2 is repeated in the wrapped field below and has to stay
    // equal to it.
    logic::bind_live_optional_number(ctx.draft, ctx.config, value, text, key, 2);
    auto* input = number_input(value, logic::kTargetHint, logic::small_input_style);
    // Named after the class's id, not its label, so rewording a label leaves the object name
    // alone.
    input->setObjectName(QStringLiteral("settings-target-") + toolkit::text_of(c.id));
    targets->add(setting_row(
        c.label,
        number_field_with_refusal(input, value, ctx.draft, key, logic::NumberText::OptionalDecimal, 2),
        "\u2014", source(key)));
  }
  page->add(targets);

  page->add(risk_heading("Session Filter"));
  auto* filters = toolkit::box(toolkit::Axis::Column, section_column_style);
  const bool persist_on = logic::filter_persist_on(live);
  auto persist = reactive::create_signal(persist_on);
  // Remembering the filter and clearing it are two separate keys with a signal each; flipping one
  // switch does not move the other here.
  logic::bind_live_switch(ctx.draft, ctx.config, persist, persist_on, logic::kFilterPersistKey);
  auto* persist_switch = components::toggle_switch(persist);
  persist_switch->setObjectName(QStringLiteral("settings-switch-allocation.session_filter_persist"));
  filters->add(
      setting_row("Remember Filter Across Restarts", persist_switch, "On", source(logic::kFilterPersistKey)));
  const bool clear_on = logic::filter_clear_on(live);
  auto clear = reactive::create_signal(clear_on);
  logic::bind_live_switch(ctx.draft, ctx.config, clear, clear_on, logic::kFilterClearKey);
  auto* clear_switch = components::toggle_switch(clear);
  clear_switch->setObjectName(
      QStringLiteral("settings-switch-allocation.session_filter_clear_on_view_switch"));
  filters->add(
      setting_row("Clear Filter on Leaving Holdings", clear_switch, "Off", source(logic::kFilterClearKey)));
  page->add(filters);

  page->add(risk_heading("Custom Classifications"));
  // There may be no path at all. The text for the label is derived from this same optional, so the
  // line under the button and the file passed to the opener come from one value.
  const std::optional<std::filesystem::path> path =
      logic::classifications_path(vek::data::paths::config_dir());
  const std::string shown = logic::classifications_path_text(path);
  // The handler copies the path and its text because the click comes after these locals are gone.
  // Both go to the open call, which must cope with an empty path; the button is not disabled in
  // that case.
  auto* open = labelled_button(
      "Open classifications.toml", components::ButtonVariant::Secondary, action([path, shown] {
        // A new opener is made for each click and shared by pointer, so the page itself holds none
        // between clicks.
        logic::open_classifications_file(std::make_shared<platform::DesktopOpener>(), path, shown);
      }));
  open->setObjectName(QStringLiteral("settings-open-classifications"));
  page->add(leading(open));
  // The style starts from the theme's caption style and adds a small gap on top; as a function, it
  // can be evaluated again later.
  auto* path_line = toolkit::label(shown, [] {
    app::theme::StyleRecord s = app::theme::caption_secondary_style();
    s.padding.top = 4;
    return s;
  });
  path_line->setObjectName(QStringLiteral("settings-classifications-path"));
  page->add(path_line);
  return page;
}

}  // namespace vek::app::ui::settings
