#pragma once
// What the palette window decides without a toolkit: moving the highlight, the keys of the
// search field, hovering and clicking rows, opening a symbol hit, the footer's hints, the
// panel's geometry while it appears, the trigger's shortcut text and the header texts.
// Main thread only.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/keymap/shortcuts.h"
#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/palette/rows.h"
#include "app/logic/pages/palette/runtime.h"
#include "app/logic/window/state/records.h"
#include "core/theme/token.h"

namespace vek::app::palette {

// The key of the selectable row with that ordinal: an item's entry id, a symbol's symbol;
// a choice and every other row give none.
std::optional<std::string> entry_key_at(const PaletteResults& results, size_t ordinal);

// The key under which the window keeps a row's widget from one list to the next: it stays
// while the row shows the same entry, symbol, answer, section header or message, and is
// unique within one list (a repeated one gets a count appended).
std::vector<std::string> row_keys(const PaletteResults& results);

// What a kept row takes from each new list: its ordinal, its title's matched characters
// and, for a header or a more row, its count.
struct RowLive {
  std::optional<size_t> ordinal;
  std::vector<size_t> positions;
  size_t count = 0;
  bool at_least = false;  // the count is a floor: "12+"
  friend bool operator==(const RowLive&, const RowLive&) = default;
};
RowLive row_live(const PaletteRow& row);
// A header's count as shown: "12", or "12+" when more may match than were counted.
std::string count_text(const RowLive& live);

// The window builds the rows the results area shows (420 high, a row at least 26): this
// many at first, and as many more each time it is scrolled to within the margin of the end.
inline constexpr size_t kRowsAhead = 20;
inline constexpr int kRevealMargin = 64;
// How many leading rows hold the selectable row with that ordinal; 0 when none has it.
size_t rows_through(const PaletteResults& results, size_t ordinal);

// Highlight moves over the published rows; nothing without selectable rows. Each pins the
// new row's key and asks for it to be scrolled into view.
void select_wrapping(const PaletteSession& session, int64_t distance);
void select_clamped(const PaletteSession& session, int64_t distance);
void select_index(const PaletteSession& session, size_t target);

// The pointer entered a selectable row: it is highlighted and nothing scrolls.
void select_on_hover(const PaletteSession& session, size_t ordinal);

// Enter, the arrows, Page Up and Down, Home and End, Backspace on an empty query inside a
// flow, and Escape; true when the key was the palette's (the field does not edit).
bool on_key(const PaletteRuntime& rt, const keymap::KeyPress& press);

// Acts on the selectable row with that ordinal as Enter and a click do.
void activate_row(const PaletteRuntime& rt, size_t ordinal);

// Opens the hit's security page and closes the palette.
void open_symbol(const PaletteRuntime& rt, const SymbolRow& symbol);

struct KeyHint {
  std::string key;
  std::string label;
  friend bool operator==(const KeyHint&, const KeyHint&) = default;
};
// The hints before the gap, then the scope prefixes after it (none inside a flow).
struct FooterHints {
  std::vector<KeyHint> keys;
  std::vector<KeyHint> prefixes;
  friend bool operator==(const FooterHints&, const FooterHints&) = default;
};
FooterHints footer_hints(bool step_open);

inline constexpr double kPanelWidth = 520;
inline constexpr double kPanelSettled = 0.999;
// max(0.18 × window height, 48).
double panel_top_margin(double window_height);
// While the panel appears: its vertical shift and scale; none once settled.
struct PanelTransform {
  double translate_y = 0;
  double scale = 1;
};
std::optional<PanelTransform> panel_transform(double progress);

// The bound shortcut of the palette's toggle, else the fixed chord's text ("Ctrl+K").
std::string trigger_shortcut(std::span<const core::keymap::KeyBinding> bindings);

// A section header as shown: upper-cased with the full mapping, a context's as written.
std::string header_text(const row::Header& header);

// What an entry row shows: the privacy toggle's title names its state, the tag picker's
// the selected security; every other entry its own title.
std::string entry_title(const PaletteEntry& entry, bool amounts_hidden,
                        const std::optional<state::SecurityTarget>& selected);
// The page an entry opens, if its command opens one.
std::optional<state::View> opened_view(const PaletteEntry& entry);
// The entry's bound shortcut ("Ctrl+Shift+P"); empty when unbound. Given the page under the
// palette, only a key that runs the entry's action there.
std::string shortcut_hint(const PaletteEntry& entry, std::span<const core::keymap::KeyBinding> bindings,
                          std::optional<state::View> view = std::nullopt);

// Runs of a title, split where the matched characters begin and end.
struct TitleRun {
  std::string text;
  bool matched = false;
  friend bool operator==(const TitleRun&, const TitleRun&) = default;
};
std::vector<TitleRun> title_runs(std::string_view title, std::span<const size_t> positions);

// Icons: a 24-unit view box drawn in the current colour, and the tone that colours it (0
// accent, 1 secondary, 2 tertiary, 3 positive, 4 warning, 5 negative).
struct Glyph {
  // A tag icon takes its tag's swatch; the dots are circles.
  enum class Kind : uint8_t { Icon, TagIcon, TagDot, NameDot };
  Kind kind = Kind::Icon;
  std::string_view svg;
  uint8_t tone = 0;
  core::TagColor color{};  // TagDot
  std::string text;        // TagIcon: the tag's name; NameDot: what colours it
};
core::theme::ThemeToken tone_token(uint8_t tone);
// An entry's leading icon: the opened page's, a tag's swatch, else its icon field's.
Glyph entry_glyph(const PaletteEntry& entry);
// A step row's leading element, by the kind of value it answers with.
Glyph choice_glyph(const row::Choice& choice);
std::string_view section_icon_svg(PaletteGroup group);
core::theme::ThemeToken section_tone(PaletteGroup group);
std::string_view symbol_icon_svg();
std::string_view star_svg();
std::string_view magnifier_svg();
std::string_view clear_svg();

// A tag's swatch: its stored colour, else the automatic colour of the name it was found
// under or, not found, of the name the row carries; none without either (the accent).
std::optional<core::TagColor> tag_swatch(const std::optional<core::TagId>& id, std::string_view name,
                                         std::span<const core::Tag> tags);

// The colour token of a dot derived from a text (the account colour rule).
core::theme::ThemeToken name_dot_token(std::string_view text);

// Styles. The panel's open progress runs from 0 (hidden) to 1 (shown).
theme::StyleRecord panel_style(double window_height, double progress);
theme::StyleRecord field_row_style();
theme::StyleRecord input_style();
theme::StyleRecord results_style();
theme::StyleRecord list_style();
theme::StyleRecord loading_style();
theme::StyleRecord row_style(bool selected);
theme::StyleRecord icon_style(uint8_t tone);
theme::StyleRecord item_title_style(bool accent);
theme::StyleRecord matched_title_style(bool accent);
theme::StyleRecord secondary_text_style(bool selected);
theme::StyleRecord shortcut_chip_style();
theme::StyleRecord star_style();
theme::StyleRecord header_row_style();
theme::StyleRecord header_icon_style(PaletteGroup group);
theme::StyleRecord header_title_style(PaletteGroup group);
theme::StyleRecord count_chip_style();
theme::StyleRecord more_row_style();
theme::StyleRecord message_row_style();
theme::StyleRecord answer_label_style();
theme::StyleRecord tag_dot_style(core::TagColor color);
theme::StyleRecord name_dot_style(std::string_view text);
theme::StyleRecord symbol_label_style();
theme::StyleRecord symbol_chip_style();
theme::StyleRecord symbol_second_chip_style();
theme::StyleRecord breadcrumb_style();
theme::StyleRecord crumb_chip_style();
theme::StyleRecord crumb_last_style();
theme::StyleRecord crumb_separator_style();
theme::StyleRecord footer_style();
theme::StyleRecord footer_group_style();
theme::StyleRecord hint_chip_style();
theme::StyleRecord hint_label_style();
theme::StyleRecord trigger_style();
theme::StyleRecord trigger_label_style();
theme::StyleRecord trigger_icon_style();

inline constexpr std::string_view kTriggerLabel = "Search or type a command\u2026";
inline constexpr double kTriggerWidth = 420;
inline constexpr double kTriggerLeastWidth = 160;
inline constexpr std::string_view kClearTooltip = "Clear";
inline constexpr uint32_t kTriggerTourAnchor = 1;
inline constexpr double kResultsMaxHeight = 420;
inline constexpr double kLoadingBarHeight = 120;
inline constexpr double kStartHeight = 800;

}  // namespace vek::app::palette
