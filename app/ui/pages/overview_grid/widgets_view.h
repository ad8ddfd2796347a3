#pragma once
// The small views the overview widgets build their bodies and option panels from: the
// clickable security row and its cells, empty and secondary labels, chips (a row of them
// is the shared tight row), the stat tile, bars and swatches, and the market session dot
// and line. Each binds its look (and a live text) with one binding per element, so a
// theme change or a signal change restyles the elements that read it and rebuilds nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/widgets.h"
#include "app/logic/window/performance/metric_cards.h"
#include "app/logic/window/state/app_state.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "core/chart/time_range.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "reactive/reactive.h"

namespace vek::app::ui::overview_grid {

namespace logic = app::overview_grid;

// --- cells and labels -----------------------------------------------------------------

// A bold symbol in a fixed width.
toolkit::TextLabel* symbol_cell(const std::string& symbol, double width);
// A signed percent change, right-aligned in a fixed width, in its sign's tone; "—" absent.
toolkit::TextLabel* change_cell(std::optional<double> value, double width);
// The same following a source that reads signals: text and tone move together.
toolkit::TextLabel* change_cell(std::function<std::optional<double>()> value, double width);
// The message of an empty widget body.
toolkit::TextLabel* widget_empty_label(const std::string& message);
// A row's secondary text, cut with an ellipsis.
toolkit::TextLabel* widget_secondary_label(const std::string& text);
// The caption above an option control.
toolkit::TextLabel* option_caption(const std::string& label);

// A metric's figure in its own look and what it leaves out beside it (" · 1 without cost
// basis") in the note's plain look, each label by its own bindings.
toolkit::View* figure_with_note(std::function<app::performance::FigureAndNote()> parts,
                                std::function<app::theme::StyleRecord()> figure_style);

// --- the security row -----------------------------------------------------------------

struct SecurityRowData {
  std::string symbol;
  std::string name;
  double amount = 0;                    // in `currency`
  std::optional<double> first_change;   // percent
  std::optional<double> second_change;  // percent
  core::Currency currency = core::Currency::USD;
};

// Symbol, name, amount (masked while amounts are hidden, without a rebuild) and two change
// cells; a click opens the security page with the row's name as the fallback.
toolkit::View* security_row(const state::AppState& s, const SecurityRowData& row);

// --- tiles and chips ------------------------------------------------------------------

// A caption over a value whose text and tone come from the source, each by its own
// binding.
toolkit::View* stat_tile(std::function<std::string()> caption,
                         std::function<logic::widgets::StatTileValue()> value);

// A chip selected while `current` holds `value`; a click runs `on_click`.
toolkit::TextLabel* toggle_chip(const std::string& label, reactive::Signal<bool> current, bool value,
                                std::function<void()> on_click);
// A range chip selected while `current` is its range (a custom one by its dates too).
toolkit::TextLabel* range_chip(const std::string& label, reactive::Signal<core::TimeRange> current,
                               core::TimeRange range, std::function<void()> on_click);

// --- bars, swatches and the session ---------------------------------------------------

using ColourSource = std::function<core::theme::Color()>;
// A track `height` high whose fill covers the span; the colour is re-read with the theme.
toolkit::View* bar_track(logic::BarSpan span, ColourSource colour, double height);
// A colour square of that side.
toolkit::View* swatch(double side, ColourSource colour);
// The session dot and line, re-read whenever what `now` reads changes (the caller's clock
// signal); `now` answers the current instant.
toolkit::View* market_session_dot(std::function<core::Instant()> now);
toolkit::TextLabel* market_session_label(std::function<core::Instant()> now);

}  // namespace vek::app::ui::overview_grid
