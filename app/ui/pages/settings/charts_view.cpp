/*
 * Builds the Charts page: chart defaults, drawing defaults and the saved workspaces. Most settings
 * follow one path: the starting value is read from the live configuration into a signal, the
 * signal is bound to the draft and the configuration, and a control edits the signal. The
 * benchmark symbol stays out of the draft and is committed when its edit ends, while the workspace
 * buttons act through callbacks in the window's shared handles. Those handles are held weakly and
 * locked at each use, so the page does not keep them alive.
 */
#include <QLineEdit>
#include <string>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/settings/benchmark.h"
#include "app/logic/pages/settings/charts.h"
#include "app/logic/pages/settings/draft.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/support/config/config.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/components/toggle_switch.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/rows_view.h"
#include "app/ui/pages/settings/section_parts.h"
#include "app/ui/pages/settings/sections_view.h"
#include "app/ui/window/customize/helpers_view.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using core::theme::ThemeToken;

QWidget* charts_heading(const char* text) {
  return customize::section_heading(QString::fromUtf8(text), ThemeToken::TextPrimary);
}

// The label is either a fixed string or, as for the export folder, a shared function that gives
// the text.
toolkit::View* secondary_button(components::ButtonLabel label, std::function<void()> run) {
  components::ButtonSpec spec;
  spec.label = std::move(label);
  spec.variant = components::ButtonVariant::Secondary;
  spec.on_click = action(std::move(run));
  return components::button(std::move(spec));
}

// The placeholder goes to the widget alone and is not put into the signal, so it does not count as
// an entered value.
components::TextInput* placeholder_field(reactive::Signal<std::string> text, const char* placeholder) {
  components::TextInput* field = text_field(text);
  field->set_placeholder(QString::fromUtf8(placeholder));
  return field;
}

// What a row shows for one chart text key. The key itself is not here: the page pairs entry i with
// key i, so an entry added or moved in the table needs the same change in chart_text_keys.
struct ChartRow {
  const char* label;
  const char* default_text;
  // Called when the page is built, not when the table is initialised.
  const logic::Options& (*options)();
};

// In the order of the chart text keys.
const ChartRow kChartRows[] = {
    {"Default Chart Type", "line", logic::chart_type_options},
    {"Default Time Range", "1Y", logic::time_range_options},
    {"Default Layout", "Single", logic::layout_options},
    {"Broadcast Range to All Panes", "Shift", logic::broadcast_modifier_options},
    {"Single-Symbol Short Range Default", "Candles", logic::smart_default_options},
    {"Single-Symbol Long Range Default", "Area", logic::smart_default_options},
    {"Multi-Symbol Default", "Line", logic::smart_default_options},
    {"Short-range Cutoff (Smart Defaults)", "6 Months", logic::short_range_cutoff_options},
    {"Default Baseline Anchor", "Range Start", logic::baseline_anchor_options},
    {"Indicator Panel Width", "Default (320px)", logic::indicator_width_options},
    {"Indicator Sub-Pane Height", "Default (140px)", logic::sub_pane_height_options},
};

// The commit's services, read from the window's handles at each commit.
logic::BenchmarkServices benchmark_services(const std::weak_ptr<state::SharedHandles>& shared) {
  // Goes back with its default members when the handles have gone.
  logic::BenchmarkServices services;
  const auto handles = shared.lock();
  if (!handles) return services;
  services.runtime = handles->runtime;
  services.main_thread_waker = handles->main_thread_waker;
  services.cell = handles->benchmark_cell;
  services.changed = handles->background;
  services.config_writes = handles->config_writes;
  // The pointer may be null; net then keeps its default.
  if (handles->market_net) services.net = *handles->market_net;
  return services;
}
}  // namespace

// Starting values come from the configuration in effect, while the source given to each row is
// judged from the disk layers, or from the same configuration when there is no disk reader. Both
// are read once, so the sources stay as they were at the build.
toolkit::View* charts_page(const SettingsContext& ctx) {
  auto* page = toolkit::box(toolkit::Axis::Column, section_column_style);
  page->setObjectName(QStringLiteral("settings-charts"));
  const core::config::LayeredConfig live = ctx.config.get_untracked();
  const core::config::LayeredConfig disk = ctx.disk_layers ? ctx.disk_layers() : live;
  auto source = [&disk](std::string_view key) { return logic::value_source(disk, key); };

  // The export folder first, then the chart keys, then the drawing keys, as the page reads them.
  const std::string folder_now = logic::starting_kept_text(live, logic::kExportFolderKey);
  // Shared by the folder button, Import and each Export below, so a newly chosen folder serves
  // them all without a rebuild of the page.
  auto folder = reactive::create_signal(folder_now);
  logic::bind_live_text(ctx.draft, ctx.config, folder, folder_now, logic::kExportFolderKey);

  // Made in key order but placed further down in page order, with switches in between. Each row is
  // added exactly once, and indexes 0 to 10 are all used, so the key list needs at least eleven
  // entries.
  std::vector<toolkit::View*> rows;
  const auto& keys = logic::chart_text_keys();
  // kChartRows is indexed without a check, so it must have at least as many entries as there are
  // keys. For i = 2 the third key gets the label Default Layout, the shown default Single and the
  // layout options.
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string now = logic::starting_text(live, keys[i]);
    auto value = reactive::create_signal(now);
    // The same text is the signal's first value and the binding's starting value, so the two agree
    // before the first edit.
    logic::bind_live_text(ctx.draft, ctx.config, value, now, keys[i].key);
    toolkit::View* select = choice_select(kChartRows[i].options(), value);
    // The key is passed with its length, so it need not end in a null character.
    select->setObjectName(QString::fromUtf8(keys[i].key.data(), static_cast<int>(keys[i].key.size())));
    rows.push_back(setting_row(kChartRows[i].label, select, kChartRows[i].default_text, source(keys[i].key)));
  }
  // Binds the switch as well as building its row, so a call has an effect even before the row is
  // added. The shown default comes from the key's own fallback. It captures locals by reference
  // and is for use during the build only.
  auto switch_row = [&](const char* label, config::SwitchKey key) {
    const bool now = config::switch_setting(live, key);
    auto value = reactive::create_signal(now);
    logic::bind_live_switch(ctx.draft, ctx.config, value, now, key.key);
    auto* control = components::toggle_switch(value);
    control->setObjectName(QString::fromUtf8(key.key.data(), static_cast<int>(key.key.size())));
    return setting_row(label, control, key.fallback ? "On" : "Off", source(key.key));
  };

  page->add(rows[0]);
  page->add(rows[1]);
  {
    // Not in the draft: a new symbol is checked first and written at once when accepted.
    const logic::BenchmarkField field = logic::create_benchmark_field(ctx.config);
    components::TextInput* input = placeholder_field(field.text, "SPY");
    input->setObjectName(QStringLiteral("settings-benchmark-symbol"));
    // Enter and leaving the field both end an edit. Leaving the section takes the focus from
    // the field after the page's state has gone: that edit ends with nothing to commit to.
    QObject::connect(input->editor(), &QLineEdit::editingFinished, input, [field, shared = ctx.shared] {
      if (!field.text.is_alive()) return;
      logic::commit_benchmark_symbol(field, field.text.get_untracked(), benchmark_services(shared));
    });
    // The refusal here is kept in field, which the commit is also given. The checked drawing
    // fields below work theirs out from the draft and the current text instead.
    auto* column = field_with_held_refusal(input, field.refusal, field.text,
                                           QStringLiteral("settings-benchmark-refusal"));
    page->add(setting_row("Benchmark Symbol", column, "SPY", source(logic::kBenchmarkKey)));
  }
  page->add(switch_row("Show Grid Lines", config::kShowGrid));
  page->add(rows[2]);
  page->add(switch_row("Sync Crosshair Across Panes by Default", config::kCrosshairSync));
  page->add(rows[3]);
  page->add(charts_heading("Defaults"));
  page->add(wrapped(logic::smart_defaults_note(), logic::section_note_style));
  // Adds indexes 4 to 8, from Single-Symbol Short Range Default to Default Baseline Anchor. The
  // two indicator sizes, 9 and 10, wait until after the clip switch.
  for (size_t i = 4; i < 9; ++i) page->add(rows[i]);
  page->add(switch_row("Log-Line: Clip Non-positive Values", config::kClipNonPositive));
  page->add(rows[9]);
  page->add(rows[10]);

  // Drawings.
  const logic::DrawingFields d = logic::starting_drawings(live);
  // The drawing signals already hold their starting values, so each binding is given the signal's
  // own value. Colour and fib levels are free text and may not parse, so their bindings also take
  // a function that tests the text; the settings picked from a list need none.
  logic::bind_live_checked_text(ctx.draft, ctx.config, d.color, d.color.get_untracked(),
                                logic::kDrawingColorKey, logic::drawing_color_reads);
  logic::bind_live_number(ctx.draft, ctx.config, d.width, d.width.get_untracked(), logic::kDrawingWidthKey, 1,
                          logic::kDefaultDrawingWidth);
  logic::bind_live_text(ctx.draft, ctx.config, d.snap, d.snap.get_untracked(), logic::kDrawingSnapKey);
  logic::bind_live_number(ctx.draft, ctx.config, d.text_size, d.text_size.get_untracked(),
                          logic::kDrawingTextSizeKey, 0, logic::kDefaultDrawingTextSize);
  logic::bind_live_checked_text(ctx.draft, ctx.config, d.fib_levels, d.fib_levels.get_untracked(),
                                logic::kFibLevelsKey, logic::fib_levels_read);
  logic::bind_live_switch(ctx.draft, ctx.config, d.extend, d.extend.get_untracked(),
                          config::kFibExtendToEnd.key);

  // A box of its own inside the page, so the drawing rows and their restore button sit under one
  // object name.
  auto* drawings = toolkit::box(toolkit::Axis::Column, section_column_style);
  drawings->setObjectName(QStringLiteral("settings-drawings"));
  drawings->add(charts_heading("Drawings"));
  auto* color = placeholder_field(d.color, "#7AA2F7");
  color->setObjectName(QStringLiteral("settings-drawing-color"));
  // A text that does not read is said under its field; the drawings keep the saved colour.
  auto* color_field = field_with_refusal(
      color, [draft = ctx.draft, text = d.color] { return logic::drawing_color_refusal(draft, text.get()); },
      QStringLiteral("settings-drawing-color-refusal"));
  // The row takes color_field, which holds both the input and its refusal; adding color alone
  // would leave the refusal out.
  drawings->add(
      setting_row("Default Line Color (hex)", color_field, "theme accent", source(logic::kDrawingColorKey)));
  drawings->add(setting_row("Default Line Width", choice_select(logic::drawing_width_options(), d.width),
                            "1.5 px", source(logic::kDrawingWidthKey)));
  auto* snap = choice_select(logic::snap_options(), d.snap);
  snap->setObjectName(QStringLiteral("settings-drawing-snap"));
  drawings->add(setting_row("Snap Mode", snap, "Bar", source(logic::kDrawingSnapKey)));
  drawings->add(setting_row("Text Size", choice_select(logic::drawing_text_size_options(), d.text_size),
                            "12 px", source(logic::kDrawingTextSizeKey)));
  // The placeholder shows the expected form: seven levels split by commas.
  auto* fib = placeholder_field(d.fib_levels, "0.0,0.236,0.382,0.5,0.618,0.786,1.0");
  fib->setObjectName(QStringLiteral("settings-fib-levels"));
  auto* fib_field = field_with_refusal(
      fib, [draft = ctx.draft, text = d.fib_levels] { return logic::fib_levels_refusal(draft, text.get()); },
      QStringLiteral("settings-fib-levels-refusal"));
  drawings->add(setting_row("Fib Levels (comma-separated)", fib_field,
                            "0.0, 0.236, 0.382, 0.5, 0.618, 0.786, 1.0", source(logic::kFibLevelsKey)));
  // The shown default is read from the key's fallback, so it stays in step with the key.
  drawings->add(setting_row("Fib Extend to End", components::toggle_switch(d.extend),
                            config::kFibExtendToEnd.fallback ? "On" : "Off",
                            source(config::kFibExtendToEnd.key)));
  // Gets only the signals, copied into the handler. The defaults reach the draft through the
  // bindings made above, just as an edit in the controls does.
  auto* restore =
      secondary_button(std::string("Restore defaults"), [d] { logic::restore_drawing_defaults(d); });
  restore->setObjectName(QStringLiteral("settings-drawings-restore"));
  drawings->add(leading(restore));
  page->add(drawings);

  // Workspaces.
  page->add(charts_heading("Workspaces"));
  // A function and not a string, so that the tracked read of folder renews the button's text when
  // a folder is chosen.
  auto folder_label = std::make_shared<const std::function<std::string()>>(
      [folder] { return logic::export_folder_text(folder.get()); });
  // The chooser is given the folder signal itself; a new value there goes on to the draft through
  // the binding made at the top of the page.
  auto* folder_box = secondary_button(folder_label, [chooser = ctx.notes.file_chooser, folder] {
    logic::choose_export_folder(chooser.get(), folder);
  });
  folder_box->setObjectName(QStringLiteral("settings-export-folder"));
  page->add(setting_row("Default Export Directory", folder_box, "(system default)",
                        source(logic::kExportFolderKey)));
  // The folder is read at the click, so Import gets the one chosen last and not the one in force
  // when the page was built. Nothing happens once the handles have gone.
  auto* import = secondary_button(std::string("Import\u2026"), [shared = ctx.shared, folder] {
    if (const auto handles = shared.lock())
      logic::import_saved_workspace(handles->callbacks.jobs.workspace_files.import_workspace,
                                    folder.get_untracked());
  });
  import->setObjectName(QStringLiteral("settings-workspace-import"));
  // Import is an action with no key behind it, hence the empty label, the empty default text and
  // the Default source.
  page->add(setting_row("", import, "", ValueSource::Default));

  auto* list = toolkit::box(toolkit::Axis::Column, logic::list_card_style);
  list->setObjectName(QStringLiteral("settings-workspaces"));
  // Runs again when the workspace list changes and returns a whole new column. A try_get without a
  // value counts as an empty list.
  toolkit::dyn_child(list, [list_signal = ctx.workspace_list, shared = ctx.shared, folder]() -> QWidget* {
    const std::vector<data::repo::WorkspaceSummary> saved =
        list_signal.try_get().value_or(std::vector<data::repo::WorkspaceSummary>{});
    auto* column = toolkit::box(toolkit::Axis::Column, section_column_style);
    // Without this row an empty list would leave the card blank.
    if (saved.empty()) {
      auto* empty = toolkit::box(toolkit::Axis::Row, logic::keymap_row_style);
      empty->add(toolkit::label("No saved workspaces", app::theme::caption_secondary_style));
      column->add(empty);
      return column;
    }
    for (const data::repo::WorkspaceSummary& ws : saved) {
      auto* row = toolkit::box(toolkit::Axis::Row, logic::keymap_row_style);
      row->add(toolkit::label(ws.name, logic::keymap_name_style));
      // Copies ws, since saved ends with this call while the button's handler stays. The export is
      // therefore given the summary as it was when the row was built.
      row->add(leading(secondary_button(std::string("Export\u2026"), [shared, ws, folder] {
        if (const auto handles = shared.lock())
          logic::export_saved_workspace(handles->callbacks.jobs.workspace_files.export_workspace, ws,
                                        folder.get_untracked());
      })));
      column->add(row);
    }
    return column;
  });
  page->add(list);
  return page;
}

}  // namespace vek::app::ui::settings
