// The Performance page's chart card: its labels and chip looks follow the page's signals
// through their own effects; the chart, ribbon and brush redraw from the page's models.
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/charts/data_end.h"
#include "app/logic/kit/components/tooltips.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/performance/chart_card.h"
#include "app/logic/pages/performance/range_effects.h"
#include "app/logic/pages/performance/selection.h"
#include "app/ui/kit/charts/chart_area_view.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/platform/desktop.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/tooltip.h"
#include "app/ui/pages/performance/page_view.h"
#include "app/ui/window/charts/brush_view.h"
#include "app/ui/window/charts/ribbon_view.h"

namespace vek::app::ui::performance {

namespace {
// Builds one chip per entry of kRangeLabels, in table order. The index i is both the label's place
// and the preset number handed to the logic, so reordering the labels changes what each chip
// selects.
toolkit::View* range_chips(const logic::PerformancePageState& page) {
  std::vector<QWidget*> chips;
  for (size_t i = 0; i < logic::kRangeLabels.size(); ++i) {
    auto* chip = new toolkit::TextLabel(toolkit::text_of(logic::kRangeLabels[i]));
    // Uses data and length together, so the conversion does not rely on a terminating zero. The
    // name ends in the label's own text and changes with it.
    chip->setObjectName(
        QStringLiteral("performance-range-%1")
            .arg(QString::fromUtf8(logic::kRangeLabels[i].data(), logic::kRangeLabels[i].size())));
    // Reruns when the activity start, the preset or the time range changes. The clock is no
    // signal, so the passing of time alone does not refresh a chip's disabled look.
    toolkit::bind(chip, [page, i] {
      const bool disabled = logic::range_chip_disabled(i, page.activity_start.get(), core::now_utc());
      return logic::range_chip_style(
          disabled, logic::range_chip_selected(i, page.range_preset.get(), page.time_range.get()));
    });
    // Takes the time and the activity start at the click rather than at build, so a card left open
    // for hours still selects a range ending around now. The click stops here whatever the
    // selection did.
    chip->set_on_click([page, i] {
      logic::select_range_preset(i, page.range_preset, page.activity_start.get_untracked(), core::now_utc());
      return toolkit::EventFlow::Stop;
    });
    chips.push_back(chip);
  }
  return components::tight_row(std::move(chips));
}

// Starts with an empty label and lets the binding fill it in. Both callbacks are kept and run
// again after this call returns, so callers capture signals by value and not references to their
// locals.
toolkit::TextLabel* text_label(const char* name, std::function<app::theme::StyleRecord()> style,
                               std::function<std::string()> text) {
  auto* label = toolkit::label("", std::move(style));
  label->setObjectName(QString::fromUtf8(name));
  toolkit::bind_text(label, std::move(text));
  return label;
}

// A tracked read: an effect or style calling this follows the accounts. It counts the same list
// that snapshot_accounts_tooltip names, so the note's number and the tooltip's lines agree.
size_t snapshot_count(const reactive::Signal<std::vector<core::Account>>& accounts) {
  return accounts.with(
      [](const std::vector<core::Account>& all) { return logic::snapshot_accounts(all).size(); });
}

// The names of the lines while more than one shows; rebuilt only when they change.
QWidget* legend_lines(const logic::PerformancePageState& page) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  holder->setObjectName(QStringLiteral("performance-chart-legend"));
  // Declared out here so the child builder below can capture it, but created inside the holder's
  // scope so the signal lives as long as the holder does.
  reactive::Signal<std::vector<logic::LegendEntry>> entries;
  holder->scope().run([&] {
    entries = reactive::create_signal(std::vector<logic::LegendEntry>());
    // Goes through a signal of its own so that a new chart spec with the same legend does not
    // rebuild the rows. A null spec counts as no entries.
    toolkit::derive<std::vector<logic::LegendEntry>>(holder, entries, [spec = page.chart_spec] {
      return spec.with(
          [](const auto& s) { return s ? logic::legend_entries(*s) : std::vector<logic::LegendEntry>{}; });
    });
  });
  toolkit::dyn_child(holder, [entries]() -> QWidget* {
    const std::vector<logic::LegendEntry> shown = entries.get();
    if (shown.empty()) return nullptr;
    // Only entries should trigger a rebuild. Without the untrack, a signal read while the row is
    // being built would become a dependency too.
    return reactive::untrack([&]() -> QWidget* {
      auto* row = toolkit::box(toolkit::Axis::Flow, logic::legend_row_style);
      for (const logic::LegendEntry& e : shown) {
        auto* entry = toolkit::box(toolkit::Axis::Row, logic::legend_entry_style);
        entry->setObjectName(QStringLiteral("performance-legend-entry"));
        // Colour and dash are copied into the closure because e refers into the local list, which
        // is gone by the time the style runs again.
        entry->add(toolkit::box(toolkit::Axis::Row,
                                [c = e.color, d = e.dashed] { return logic::legend_swatch_style(c, d); }));
        entry->add(toolkit::label(e.label, app::theme::caption_secondary_style));
        row->add(entry);
      }
      return row;
    });
  });
  return holder;
}

// The legend, and under it the picked accounts a compare draws no line for.
QWidget* legend_row(const logic::PerformancePageState& page) {
  auto* block = new toolkit::View(toolkit::Axis::Column);
  block->add(legend_lines(page));
  // A picked account without a line is named, with why, rather than left out without a word.
  block->scope().run([&] {
    // One memo feeds both the style and the text below, so the note is worked out once per change
    // of snapshot, selection or compare flag. The inner lambdas may capture by reference because
    // they run before the memo's function returns.
    const auto note = reactive::create_memo<std::string>([page] {
      return page.snapshot.with([&](const state::PortfolioSnapshot& snap) {
        return page.selected_accounts.with([&](const std::vector<std::string>& selected) {
          return logic::compare_left_out_note(snap, selected, page.compare.get());
        });
      });
    });
    // The label stays in the block even with nothing to say; its style receives the note itself,
    // so it can depend on whether the text is empty.
    auto* left_out = toolkit::label("", [note] { return logic::left_out_note_style(note.get()); });
    left_out->setObjectName(QStringLiteral("performance-legend-left-out"));
    toolkit::bind_text(left_out, [note] { return note.get(); });
    block->add(left_out);
  });
  return block;
}

// Stacks three parts from top to bottom: the title row with the range chips, the headline with its
// snapshot note, and the legend. Labels are made inside a scope run so that their effects belong
// to the block that holds them.
toolkit::View* header_block(const logic::PerformancePageState& page, const state::AppState& s) {
  auto* block = toolkit::box(toolkit::Axis::Column, logic::header_block_style);
  block->setObjectName(QStringLiteral("performance-chart-header"));
  auto* row = toolkit::box(toolkit::Axis::Row, logic::header_row_style);
  block->scope().run([&] {
    row->add(text_label("performance-chart-title", app::theme::label_12_secondary_style, [page] {
      const std::string symbol =
          page.snapshot.with([](const state::PortfolioSnapshot& snap) { return snap.benchmark_symbol; });
      return logic::chart_title(page.chart_mode.get(), page.benchmark_shown.get(), symbol);
    }));
    row->add(text_label("performance-chart-subtitle", app::theme::label_10_5_secondary_style, [page] {
      // Reads the snapshot, selection, compare flag, time range and preset as tracked values, so a
      // change to any of them rewrites the subtitle.
      std::string subtitle = page.snapshot.with([&](const state::PortfolioSnapshot& snap) {
        return page.selected_accounts.with([&](const std::vector<std::string>& selected) {
          return logic::chart_subtitle(logic::scope_accounts(snap), selected, page.compare.get(),
                                       page.time_range.get(), page.range_preset.get());
        });
      });
      // The axis covers the range asked for; this says where the stored points end in it.
      const std::shared_ptr<const app::charts::ChartSpec> shown = page.chart_spec.get();
      // With no spec yet the caption is empty and the separator is left off as well. For a
      // subtitle "S" and a caption "D" the result is "S · D"; with an empty caption it stays "S".
      const std::string data_end =
          shown ? app::charts::data_end_caption(*shown, core::now_utc()) : std::string();
      if (!data_end.empty()) subtitle += " \u00b7 " + data_end;
      return subtitle;
    }));
  });
  // Takes up the free width, which pushes the range chips to the far end of the row.
  row->add(toolkit::grow_spacer());
  row->add(range_chips(page));
  block->add(row);

  auto* headline = toolkit::box(toolkit::Axis::Column, logic::headline_block_style);
  headline->scope().run([&] {
    headline->add(text_label("performance-headline-caption", app::theme::caption_secondary_style,
                             [page] { return page.headline.with(logic::headline_caption); }));
    // Style and text both come from the one headline signal, so the look and the figure describe
    // the same value.
    auto* value = toolkit::label("", [page] { return page.headline.with(logic::headline_value_style); });
    value->setObjectName(QStringLiteral("performance-headline-value"));
    toolkit::bind_text(value, [page] {
      return page.headline.with([](const logic::PerformanceHeadline& h) { return h.text; });
    });
    headline->add(value);
  });
  // A copy of the signal handle, since the closures below outlive this call and must not hold on
  // to s.
  const auto accounts = s.portfolio.accounts;
  // The holder is added in every chart mode; its style decides from the mode and the account count
  // how it appears, so no rebuild is needed when either changes.
  auto* note_holder = toolkit::box(toolkit::Axis::Row, [page, accounts] {
    return logic::snapshot_note_style(page.chart_mode.get(), snapshot_count(accounts));
  });
  note_holder->setObjectName(QStringLiteral("performance-snapshot-note"));
  note_holder->scope().run([&] {
    auto* note = text_label("performance-snapshot-note-text", app::theme::caption_secondary_style,
                            [accounts] { return logic::snapshot_note(snapshot_count(accounts)); });
    // Lets the pointer through to the holder, which carries the tooltip; otherwise the text would
    // take the hover itself.
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    note_holder->add(note);
  });
  // The tooltip's content is built later, when it is wanted, long after this function has
  // returned. Running it in the holder's scope ties whatever it creates to the holder's lifetime.
  const reactive::Scope scope = note_holder->scope();
  new toolkit::TooltipController(
      note_holder,
      [scope, accounts] { return scope.run([&] { return snapshot_accounts_tooltip(accounts); }); },
      app::components::kHintTooltipDelay, true);
  headline->add(note_holder);
  block->add(headline);
  block->add(legend_row(page));
  return block;
}
}  // namespace

// Reads the accounts untracked: the list is the one at the moment of building, and a later change
// shows the next time the content is built.
toolkit::View* snapshot_accounts_tooltip(reactive::Signal<std::vector<core::Account>> accounts) {
  auto* column = toolkit::box(toolkit::Axis::Column, logic::snapshot_tooltip_style);
  column->setObjectName(QStringLiteral("performance-snapshot-tooltip"));
  const logic::AccountPairs listed = accounts.with_untracked(
      [](const std::vector<core::Account>& all) { return logic::snapshot_accounts(all); });
  for (const auto& [id, name] : listed)
    column->add(toolkit::label(name, logic::snapshot_tooltip_label_style));
  return column;
}

// Stacks the header, the chart, and the ribbon with the brush. The header and the ribbon block
// report their heights into layout, while the chart box takes its height from layout, so a new
// section must be either measured or placed inside a measured block.
toolkit::View* chart_card(const logic::PerformancePageState& page, const logic::PageLayout& layout,
                          const state::AppState& s) {
  auto* card = toolkit::box(toolkit::Axis::Column, logic::chart_card_style);
  card->setObjectName(QStringLiteral("performance-chart-card"));
  auto* header = header_block(page, s);
  section_height_tracker(header, layout.chart_header);
  card->add(header);

  auto* chart_box = toolkit::box(
      toolkit::Axis::Column, [height = layout.chart_height] { return logic::chart_box_style(height.get()); });
  chart_box->setObjectName(QStringLiteral("performance-chart-box"));
  charts::ChartAreaSignals signals;
  signals.size_out = page.chart_width;
  auto* chart = new charts::ChartArea(page.chart_spec, signals);
  chart->setObjectName(QStringLiteral("performance-chart"));
  // The box's style fixes the height, and the chart expands to fill it in both directions.
  chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  chart_box->add(chart);
  card->add(chart_box);

  auto* ribbon_block = toolkit::box(toolkit::Axis::Column, logic::ribbon_block_style);
  ribbon_block->setObjectName(QStringLiteral("performance-ribbon-block"));
  auto* ribbon_box = toolkit::box(toolkit::Axis::Column, logic::ribbon_style);
  auto* ribbon =
      new chart::RibbonView(page.ribbon, std::nullopt, std::make_shared<platform::DesktopOpener>(), [] {
        // Asked afresh on each call, so the ribbon's idea of now moves on. The cast drops
        // fractions: 1500 ms after the epoch gives 1.0, not 1.5.
        return static_cast<double>(
            std::chrono::duration_cast<std::chrono::seconds>(core::now_utc().time_since_epoch()).count());
      });
  ribbon->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  ribbon_box->add(ribbon);
  ribbon_block->add(ribbon_box);
  auto* brush_box = toolkit::box(toolkit::Axis::Column, logic::brush_style);
  // Shares the time_range signal that the range chips and the subtitle read, so a range set
  // through it reaches them without further wiring.
  auto* brush = new chart::BrushStripView(page.brush, page.time_range);
  brush->setObjectName(QStringLiteral("performance-brush"));
  brush->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  brush_box->add(brush);
  ribbon_block->add(brush_box);
  // Measures ribbon and brush as one section; the brush must stay inside this block for its height
  // to be counted.
  section_height_tracker(ribbon_block, layout.ribbon);
  card->add(ribbon_block);
  return card;
}

}  // namespace vek::app::ui::performance
