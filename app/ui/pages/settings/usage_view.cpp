/*
 * Turns one usage measurement into four stacked panels, under a header with the folder's size and
 * a button that measures again. The page body follows the report signal: until a report exists it
 * shows a measuring line, and every new report replaces all the panels. The panels can therefore
 * copy plain values out of the report, while the busy flag, the last outcome and the last startup
 * stay bound to their signals. The folder scan and the database figures can fail separately, and
 * each then shows its own failure sentence. Rescan and the two database actions share one busy
 * signal.
 */
#include "app/ui/pages/settings/usage_view.h"

#include <QBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/components/mini_table.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/ui/kit/components/mini_table_view.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/settings/section_parts.h"
#include "core/unicode.h"

namespace vek::app::ui::settings {

namespace {
namespace logic = app::settings;
using app::components::CellTone;
// The whole track in stretch units. Layout stretches are integers, so a fraction has to be scaled
// up before it can be used as one.
constexpr int kBarParts = 10'000;

// `name` becomes the object name by which the panel can be found; it is not shown to the user.
toolkit::View* column(const char* name, bool padded_below) {
  auto* c =
      toolkit::box(toolkit::Axis::Column, [padded_below] { return logic::usage_panel_style(padded_below); });
  c->setObjectName(QString::fromUtf8(name));
  return c;
}

QWidget* subheading(std::string_view text) { return toolkit::label(text, logic::usage_subheading_style); }
QWidget* footnote(std::string_view text) { return wrapped(text, logic::usage_footnote_style); }

// Both texts are fixed when the row is built; new figures arrive as new rows, not as changes to
// these.
toolkit::View* usage_row(const logic::UsageValueRow& row) {
  auto* r = toolkit::box(toolkit::Axis::Flow, logic::usage_value_row_style);
  r->setObjectName(QStringLiteral("settings-usage-value"));
  r->add(toolkit::label(row.label, logic::usage_value_label_style));
  r->add(toolkit::label(row.value, logic::usage_value_text_style));
  return r;
}

void add_rows(toolkit::View* host, const std::vector<logic::UsageValueRow>& rows) {
  for (const auto& row : rows) host->add(usage_row(row));
}

// Lays out a label column followed by value columns that all get the same width. Cells are placed
// by position alone, so each row must list them in the order of `columns`, and `min_widths`, when
// given, needs one entry per column: the backups table passes 108, 64 and 84 for Kind, Size and
// Modified.
QWidget* table(std::string header, std::vector<std::string> columns, float label_width, float width,
               const std::vector<logic::UsageTableRow>& rows,
               std::optional<std::vector<float>> min_widths = {}) {
  app::components::MiniTable t;
  t.label_header = std::move(header);
  // This has to come before `columns` is moved from below, since it needs their count: three
  // columns at 110 give {110, 110, 110}.
  t.widths = std::vector<float>(columns.size(), width);
  t.min_widths = std::move(min_widths);
  t.columns = std::move(columns);
  t.label_width = label_width;
  for (const auto& row : rows) {
    app::components::MiniTableRow r;
    r.label = row.label;
    for (const auto& cell : row.cells) {
      app::components::MiniTableCell c;
      c.text = cell.text;
      c.tone = cell.muted ? CellTone::Muted : CellTone::Primary;
      r.cells.push_back(std::move(c));
    }
    t.rows.push_back(std::move(r));
  }
  return components::mini_table(std::move(t));
}

// A label, a bar and a size on one line. The bar is two boxes side by side, the fill and a spacer,
// whose stretches divide the track.
toolkit::View* kind_row(const logic::KindRow& row) {
  auto* r = toolkit::box(toolkit::Axis::Row, logic::usage_value_row_style);
  r->setObjectName(QStringLiteral("settings-usage-kind"));
  r->add(toolkit::label(row.label, logic::usage_value_label_style));
  auto* track = toolkit::box(toolkit::Axis::Row, logic::storage_bar_track_style);
  track->add(
      toolkit::box(toolkit::Axis::Row, [f = row.fraction] { return logic::storage_bar_fill_style(f); }));
  track->add(toolkit::grow_spacer());
  // The fill's share of the track: its percent width as the two boxes' stretch, in
  // hundredths of a percent so a third of the total is a third of the track.
  if (auto* l = qobject_cast<QBoxLayout*>(track->layout())) {
    // A fraction of one third gives 3333 for the fill and leaves 6667 for the spacer. The clamp
    // keeps both from going negative: 1.2 is drawn as a full bar, and anything below zero as an
    // empty one.
    const int fill = static_cast<int>(std::lround(std::clamp(row.fraction, 0.0, 1.0) * kBarParts));
    // Index 0 is the fill and index 1 the spacer, in the order they were added above; adding a box
    // before them would shift the shares.
    l->setStretch(0, fill);
    l->setStretch(1, kBarParts - fill);
  }
  r->add(track);
  r->add(toolkit::label(row.size, logic::fixed_value_text_style));
  return r;
}

toolkit::View* storage_panel(const logic::UsageInputs& in, const services::UsageSnapshot& report) {
  // The scan holds either a result or an error. The failed case returns here, so the code below
  // may use the result without asking again.
  if (!report.data_dir) {
    auto* panel = column("settings-usage-storage", false);
    panel->add(group_heading("Storage"));
    panel->add(footnote(logic::scan_failure_text(report.data_dir.error().message)));
    return panel;
  }
  const app::settings::DataDirScan& scan = *report.data_dir;
  auto* panel = column("settings-usage-storage", true);
  panel->add(group_heading("Storage"));
  auto* folder = toolkit::box(toolkit::Axis::Row, logic::folder_row_style);
  // A path can hold bytes that are not valid UTF-8, so it is cleaned before it is shown as text.
  const std::string path = core::unicode::to_valid_utf8(scan.root.string());
  auto* shown = wrapped(path, logic::folder_path_style);
  shown->setObjectName(QStringLiteral("settings-usage-folder"));
  folder->add(shown);
  auto* open = labelled_button("Show data folder", components::ButtonVariant::Secondary,
                               action([opener = in.opener, path] {
                                 // The opener may be unset; the button is still there, but
                                 // pressing it then does nothing.
                                 if (opener) app::platform::open_external(opener, path);
                               }));
  open->setObjectName(QStringLiteral("settings-usage-show-folder"));
  folder->add(open);
  panel->add(folder);
  for (const auto& row : logic::storage_kind_rows(scan)) panel->add(kind_row(row));
  // No block means no backups heading, table or note, so the panel ends after the storage kinds.
  if (auto block = logic::backups_block(scan)) {
    auto* backups = toolkit::box(toolkit::Axis::Column, logic::backups_block_style);
    backups->setObjectName(QStringLiteral("settings-usage-backups"));
    backups->add(subheading(block->title));
    // A narrow page narrows the file names before the kind and the date.
    backups->add(
        table("File", {"Kind", "Size", "Modified"}, 260, 110, block->rows, std::vector<float>{108, 64, 84}));
    backups->add(
        footnote("Vek keeps the previous encrypted blob as a rolling backup and preserves any database it "
                 "replaced during "
                 "recovery. Older recovery artifacts can be removed from the data folder once the current "
                 "database is known "
                 "good."));
    panel->add(backups);
  }
  return panel;
}

toolkit::View* database_panel(const logic::UsageInputs& in, const services::UsageSnapshot& report) {
  // This is independent of the folder scan: the database figures can be missing while the storage
  // panel is complete, and the other way round.
  if (!report.storage) {
    auto* panel = column("settings-usage-database", true);
    panel->add(group_heading("Database"));
    panel->add(footnote(logic::stats_failure_text(report.storage.error().message)));
    return panel;
  }
  auto* panel = column("settings-usage-database", true);
  panel->add(group_heading("Database"));
  // The figures take the folder scan as an optional extra, and a failed scan is passed as null.
  // The pointer leads into `report`, so it is only good for as long as the report is.
  const auto figures =
      logic::database_figures(*report.storage, report.data_dir ? &*report.data_dir : nullptr);
  add_rows(panel, figures.values);
  panel->add(subheading("Largest tables"));
  panel->add(table("Table", {"Rows", "Size", "Share"}, 220, 100, figures.tables));

  auto* actions = toolkit::box(toolkit::Axis::Flow, logic::usage_actions_row_style);
  // The helper captures by reference because it is only called within this function. The handlers
  // it creates live as long as the button, so they copy the signal and the action instead.
  const auto button = [&](std::string_view text, const logic::UsageAction& run, const char* name) {
    // An action that was not supplied disables its button for good, and the busy signal is then
    // not even read. With an action present the button follows the signal, so it is disabled while
    // any of the shared work runs.
    auto disabled = std::make_shared<const std::function<bool()>>(
        [busy = in.busy, present = static_cast<bool>(run)] { return !present || busy.get(); });
    // The action is tested again before it is dereferenced, and the busy signal itself is handed
    // over so that idleness is judged at the click.
    auto* b = labelled_button(text, components::ButtonVariant::Secondary, action([busy = in.busy, run] {
                                if (run) logic::start_if_idle(busy, *run);
                              }),
                              std::move(disabled));
    b->setObjectName(QString::fromUtf8(name));
    actions->add(b);
  };
  button("Compact database", in.actions.compact, "settings-usage-compact");
  button("Prune orphaned market data", in.actions.prune, "settings-usage-prune");
  panel->add(actions);

  // The colour here and the sentence below come from the same function over the same two signals,
  // so a failure changes both together.
  auto* status = toolkit::label("", [in] {
    return logic::database_status_style(logic::database_status(in.busy.get(), in.outcome.get()).failed);
  });
  status->setObjectName(QStringLiteral("settings-usage-status"));
  toolkit::bind_text(status, [in] { return logic::database_status(in.busy.get(), in.outcome.get()).text; });
  panel->add(status);
  panel->add(
      footnote("Compacting checkpoints the write-ahead log and rebuilds the file without its free pages. "
               "Pruning deletes "
               "cached prices, quotes, and intraday bars for securities that are no longer held, pinned, "
               "tagged, or charted; "
               "that data is re-fetched on demand. Both actions are recorded in the audit log."));
  return panel;
}

// The memory figures come from the report, but the cache counts are asked for once while the panel
// is built. They stay as they were until the next report builds a new panel.
toolkit::View* memory_panel(const logic::UsageInputs& in, const services::UsageSnapshot& report) {
  auto* panel = column("settings-usage-memory", true);
  panel->add(group_heading("Memory"));
  add_rows(panel, logic::memory_rows(report.memory));
  panel->add(subheading("In-memory caches"));
  // With no cache callback the rows are made from default counts, so the panel keeps its shape.
  add_rows(panel, logic::cache_rows(in.caches ? in.caches() : logic::CacheCounts{}));
  panel->add(
      footnote("Caches merge and never evict within a session; the fundamentals map grows with every "
               "security, peer set, and "
               "holdings prewarm the session touches."));
  return panel;
}

toolkit::View* session_panel(const logic::UsageInputs& in, const services::UsageSnapshot& report) {
  auto* panel = column("settings-usage-session", true);
  panel->add(group_heading("Session performance"));
  auto* startup = toolkit::label("", logic::startup_line_style);
  startup->setObjectName(QStringLiteral("settings-usage-startup"));
  // This line is bound, so a startup figure that arrives later appears without a new measurement;
  // the tables below are read once.
  toolkit::bind_text(startup, [s = in.last_startup] { return logic::last_startup_label(s.get()); });
  panel->add(startup);
  panel->add(
      table("Stage", {"Runs", "Last", "Avg", "Max"}, 240, 84, in.stages ? in.stages() : logic::stage_rows()));
  panel->add(subheading("Network round trips this session"));
  // As with the stages above, a callback in the inputs takes the place of the built-in source of
  // rows when there is one.
  add_rows(panel, in.round_trips ? in.round_trips() : logic::round_trip_rows());
  panel->add(footnote(logic::counters_footnote(report.measured_at, report.duration)));
  return panel;
}
}  // namespace

// Every panel is built even when parts of the report failed, so the order and number of panels
// stay the same from one report to the next.
toolkit::View* usage_section(const app::settings::UsageInputs& in, const services::UsageSnapshot& report) {
  auto* content = column("settings-usage-content", false);
  content->add(storage_panel(in, report));
  content->add(database_panel(in, report));
  content->add(memory_panel(in, report));
  content->add(session_panel(in, report));
  return content;
}

toolkit::View* usage_page(const app::settings::UsageInputs& in) {
  auto* page = column("settings-usage", false);
  auto* header = toolkit::box(toolkit::Axis::Flow, logic::folder_row_style);
  auto* size = toolkit::label("", app::theme::subtitle_title_primary_style);
  size->setObjectName(QStringLiteral("settings-usage-size"));
  // The first `get` reads the signal and subscribes the text to it; the second takes the bare
  // pointer, which is null until the first report, so the label function has to accept null.
  toolkit::bind_text(size, [r = in.report] { return logic::data_dir_size_label(r.get().get()); });
  header->add(size);
  header->add(toolkit::grow_spacer());
  // The same rule as for the database buttons: disabled for good without an action, otherwise for
  // as long as the shared busy signal is set.
  auto disabled = std::make_shared<const std::function<bool()>>(
      [busy = in.busy, present = static_cast<bool>(in.actions.rescan)] { return !present || busy.get(); });
  auto* rescan = labelled_button("Rescan", components::ButtonVariant::Secondary, action([in] {
                                   if (in.actions.rescan) logic::start_if_idle(in.busy, *in.actions.rescan);
                                 }),
                                 std::move(disabled));
  rescan->setObjectName(QStringLiteral("settings-usage-rescan"));
  header->add(rescan);
  page->add(header);

  auto* body = column("settings-usage-body", false);
  toolkit::dyn_child(body, [in]() -> QWidget* {
    // This tracked read is what rebuilds the body for each report. The local copy also keeps the
    // report alive while the panels are built from a reference to it. The header is outside this
    // child and is not rebuilt.
    const auto report = in.report.get();
    if (!report) {
      auto* placeholder = toolkit::label(logic::kUsageMeasuring, app::theme::body_secondary_roomy_style);
      placeholder->setObjectName(QStringLiteral("settings-usage-measuring"));
      return placeholder;
    }
    return usage_section(in, *report);
  });
  page->add(body);
  return page;
}

}  // namespace vek::app::ui::settings
