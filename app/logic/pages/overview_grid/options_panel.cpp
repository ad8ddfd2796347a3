/*
 * Works out what a widget's options popover shows and where: its position, the choices and current
 * values of its selects, the symbol search, and the styles of its parts. The popover's content is
 * looked up from the target's widget id in the layout list and then from the widget's kind in the
 * catalog. Selects read the layered configuration, and a choice goes back into its user layer
 * before the settings file is written. The symbol search gathers known symbols from positions and
 * securities, ranks them against the typed query and keeps the result in a signal that follows all
 * three. The remaining functions are mostly pure, so they can be called on every redraw.
 */
#include "app/logic/pages/overview_grid/options_panel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/fonts.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/toast/toast.h"
#include "app/logic/pages/overview_grid/options.h"
#include "app/logic/window/display/account_labels.h"
#include "app/logic/window/performance/settings.h"
#include "app/logic/window/state/shared_handles.h"
#include "core/config/readers.h"
#include "core/money_fmt.h"
#include "core/theme/theme.h"
#include "core/unicode.h"
#include "data/config/config_store.h"
#include "log/log.h"

namespace vek::app::overview_grid {

namespace {
using Token = core::theme::ThemeToken;
using theme::AlignItems;
using theme::Cursor;
using theme::Length;

// The distance in pixels that the popover keeps from the edges of the area it is placed in.
constexpr double kEdge = 10;
constexpr std::string_view kOptionsLogTarget = "vek::views::overview_grid::options";

// A colour read straight from the theme's map, without the fallback chain.
core::theme::Color direct_color(Token token) {
  return core::theme::token_color(theme::current(), token).value_or(theme::kFallbackGrey);
}

StyleRecord options_plain(float size, Token tone) {
  StyleRecord s;
  s.font_size = size;
  s.color = theme::color(tone);
  return s;
}

void widen_to_full(StyleRecord& s) { s.width = Length::percent(100); }

void gaps(StyleRecord& s, double gap) {
  s.row_gap = gap;
  s.column_gap = gap;
}

// The zero minimum width is what lets the text be cut: a flex item otherwise refuses to shrink
// below its content, and a long name would push its neighbours out of the row.
void ellipsis(StyleRecord& s) {
  s.flex_grow = 1;
  s.min_width = Length::px(0);
  s.text_overflow = theme::TextOverflow::Ellipsis;
}

// A field of the panel: BgSurface, 1 px BorderDefault, radius 5; BorderFocus and no
// outline while focused.
StyleRecord field(float size) {
  StyleRecord s = options_plain(size, Token::TextPrimary);
  widen_to_full(s);
  s.set_padding(8, 5);
  s.background = theme::color(Token::BgSurface);
  s.set_border(1, theme::color(Token::BorderDefault));
  s.radius = 5;
  s.hover.edit().background = theme::color(Token::BgSurface);
  StyleRecord& focus = s.focus.edit();
  focus.background = theme::color(Token::BgSurface);
  focus.set_border(1, theme::color(Token::BorderFocus));
  focus.outline_width = 0;
  return s;
}

// The text as a finite number; unlike the options' own reading, a leading "+" is refused.
std::optional<double> finite_number_no_plus(std::string_view text) {
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The number a numeric configuration select computes with: the VaR confidence as the risk
// figures hold it, any other the stored number; the option's own `in_effect` while it is unset. None for
// a select that is not numeric or has nothing in effect.
std::optional<components::NumberChoices> number_in_effect(const core::config::LayeredConfig& config,
                                                          const catalog::CardOptionSpec& spec) {
  if (!spec.numeric || spec.choices.empty()) return std::nullopt;
  // The sources are tried in order and the first that applies wins. The confidence is taken from
  // the risk settings and not from the raw key, so the select shows the figure the calculations
  // use.
  std::optional<double> in_effect;
  if (spec.config_key == "performance.var_confidence") {
    in_effect = performance::risk_settings(config).var_confidence;
  } else if (const auto read = core::config::get_f64(config, spec.config_key);
             const double* stored = read.get()) {
    in_effect = *stored;
  } else {
    in_effect = finite_number_no_plus(spec.in_effect);
  }
  // A stored number may still be infinite or not a number, which no choice could stand for.
  if (!in_effect || !std::isfinite(*in_effect)) return std::nullopt;
  std::vector<components::SelectOption> options;
  // Stays true only if every label ends in "%". One plain label is enough to have the number in
  // effect written as a plain decimal too.
  bool percent = true;
  for (const catalog::CardOptionChoice& c : spec.choices) {
    options.push_back({std::string(c.value), std::string(c.label)});
    percent = percent && c.label.ends_with('%');
  }
  std::string label;
  // Goes through the shortest decimal that stands for the double, so 0.95 is not written with a
  // tail of binary digits. A number without such a decimal leaves the label empty.
  if (const auto exact = core::Decimal::from_double_shortest(*in_effect))
    label = percent ? core::money_fmt::pct_2dp(*exact) : exact->to_string();
  return components::number_choices(std::move(options), *in_effect, std::move(label));
}

// The length is tested first, so the two compared pieces have the same number of bytes. Only ASCII
// letters are folded: "sp" matches "SPY", while accented letters must match exactly.
bool starts_with_ascii_folded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         core::unicode::ascii_upper(text.substr(0, prefix.size())) == core::unicode::ascii_upper(prefix);
}

// Offered while the symbol entry is blank, in this order, less the ones already chosen.
constexpr std::array<options::SymbolSuggestion, 8> kSuggestions = {{
    {"SPY", "SPY \u2014 S&P 500"},
    {"QQQ", "QQQ \u2014 Nasdaq 100"},
    {"IWM", "IWM \u2014 Russell 2000"},
    {"DIA", "DIA \u2014 Dow 30"},
    {"^VIX", "^VIX \u2014 Volatility"},
    {"^TNX", "^TNX \u2014 US 10-Yr Yield"},
    {"BTC-USD", "BTC-USD \u2014 Bitcoin"},
    {"GLD", "GLD \u2014 Gold"},
}};
}  // namespace

OptionsPlacement options_popover_placement(state::WindowPoint at, Point origin, Point size, double measured) {
  // Never below the edge distance, so in an area narrower than the panel the left side stays in
  // view and the right side runs over.
  const double max_left = std::max(size.x - kOptionsPanelWidth - kEdge, kEdge);
  // The panel opens to the left of the point, its right side at the point's x, unless clamping
  // moves it. The point is in window coordinates and the result is relative to the origin.
  const double left = std::min(std::max(at.x - origin.x - kOptionsPanelWidth, kEdge), max_left);
  // Leaves the edge distance above and below, but at least 120 pixels even in a very low area.
  const double max_height = std::max(size.y - 20, 120.0);
  // The lowest top that still shows the whole panel. In an area 600 high, a panel measured at 300
  // gives 600 - 300 - 10 = 290, so a click at 450 opens it at 290 and it ends at 590. A panel
  // measured taller than the maximum counts with the maximum, because its style caps it there.
  const double max_top = std::max(size.y - std::min(measured, max_height) - kEdge, kEdge);
  const double top = std::min(std::max(at.y - origin.y, kEdge), max_top);
  return {left, top, max_height};
}

// Stores the measured height and tells whether it changed. A difference of up to half a pixel is
// ignored, so going from 300 to 300.4 sets nothing and small layout rounding can't keep placement
// and measuring chasing each other.
bool track_popover_height(reactive::Signal<double> height, double top, double bottom) {
  if (!height.is_alive()) return false;
  const double next = bottom - top;
  // Written as a negated "greater than" so that a height that is not a number is refused as well;
  // "<= 0.5" would let it through.
  if (!(std::abs(height.get_untracked() - next) > 0.5)) return false;
  height.set(next);
  return true;
}

// None when nothing is targeted, when the widget has left the layout since the popover was opened,
// or when the catalog has no card of its kind. The caller can treat all three as no popover.
std::optional<OptionsPopoverContent> options_popover_content(
    const state::AppState& s, const std::optional<state::WidgetOptionsTarget>& target) {
  if (!target) return std::nullopt;
  std::optional<data::config::WidgetPref> widget;
  // Read untracked, so calling this does not subscribe the caller to the layout. The widget is
  // copied because the reference ends with the read.
  s.layout.overview_layout.with_untracked([&](const std::vector<data::config::WidgetPref>& list) {
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const data::config::WidgetPref& w) { return w.id == target->widget_id; });
    if (found != list.end()) widget = *found;
  });
  if (!widget) return std::nullopt;
  const catalog::CardSpec* card = catalog::card_by_id(widget->kind);
  if (!card) return std::nullopt;
  return OptionsPopoverContent{std::move(*widget), card};
}

std::string options_popover_title(const catalog::CardSpec& card) {
  return std::string(card.title) + " options";
}

// Takes the height limit from the same placement as the position: the top was chosen on the
// assumption that the panel never grows past it.
StyleRecord options_popover_style(const OptionsPlacement& placement) {
  StyleRecord s;
  s.position = theme::Position::Absolute;
  s.inset.left = placement.left;
  s.inset.top = placement.top;
  s.width = theme::Length::px(kOptionsPanelWidth);
  s.max_height = theme::Length::px(placement.max_height);
  s.z_index = kOptionsPanelZ;
  s.set_border(1, direct_color(core::theme::ThemeToken::BorderDefault));
  s.radius = 9;
  s.background = theme::color(core::theme::ThemeToken::BgElevated);
  return s;
}

StyleRecord options_title_style() {
  StyleRecord s = options_plain(11, core::theme::ThemeToken::TextSecondary);
  s.font_weight = theme::current().fonts.weight_strong;
  s.width = theme::Length::percent(100);
  // Keeps the title at its full height when the options below fill the panel to its maximum.
  s.flex_shrink = 0;
  s.set_padding(13, 7);
  s.border_bottom = {1, theme::color(core::theme::ThemeToken::BorderSubtle)};
  return s;
}

StyleRecord options_column_style() {
  StyleRecord s;
  s.width = theme::Length::percent(100);
  gaps(s, 2);
  s.padding.top = 5;
  s.padding.bottom = 5;
  return s;
}

}  // namespace vek::app::overview_grid

namespace vek::app::overview_grid::options {

using components::SelectOption;

// A missing key and a value of another kind both read as off. The kind is checked before the
// boolean is read, so the text "true" does not switch it on.
bool toggle_value(const WidgetOptions& options, std::string_view key) {
  auto found = options.find(std::string(key));
  return found != options.end() && found->second.kind == core::json::Value::Kind::Bool &&
         found->second.boolean;
}

std::vector<SelectOption> select_choices(const catalog::CardOptionSpec& spec) {
  std::vector<SelectOption> out;
  out.reserve(spec.choices.size());
  for (const catalog::CardOptionChoice& c : spec.choices)
    out.push_back({std::string(c.value), std::string(c.label)});
  return out;
}

// The numeric list comes from the same number_in_effect call that config_choice_value makes. Call
// both with the same configuration, so that the selected value belongs to the list shown.
std::vector<SelectOption> config_select_choices(const core::config::LayeredConfig& config,
                                                const catalog::CardOptionSpec& spec) {
  if (const std::optional<components::NumberChoices> number = number_in_effect(config, spec))
    return number->options;
  return select_choices(spec);
}

std::string config_choice_value(const core::config::LayeredConfig& config,
                                const catalog::CardOptionSpec& spec) {
  // The last line takes the first choice, which must not be tried on an empty list.
  if (spec.choices.empty()) return {};
  if (spec.numeric) {
    if (const std::optional<components::NumberChoices> number = number_in_effect(config, spec))
      return number->value;
  } else {
    const auto read = core::config::get_string(config, spec.config_key);
    // A stored text is returned as it is, even when it matches none of the choices. Only an unset
    // or unreadable one falls through to the first choice.
    if (const std::string* stored = read.get()) return *stored;
  }
  return std::string(spec.choices.front().value);
}

void write_config_choice(const ConfigChoiceField& field, const std::string& chosen) {
  if (field.value.is_alive()) field.value.set(chosen);
  core::config::ConfigValue value;
  if (field.numeric) {
    // Numeric choices arrive as text and are stored as numbers, so that readers asking for a
    // number find one. Surrounding blanks are dropped first.
    const std::optional<double> number = finite_number_no_plus(core::unicode::trim(chosen));
    if (!number) return;
    value = core::config::ConfigValue(*number);
  } else {
    value = core::config::ConfigValue(chosen);
  }
  // Has to come before the write is built, since the value is moved into that closure.
  field.config.try_update(
      [&](core::config::LayeredConfig& layers) { core::config::set_dotted(layers.user, field.key, value); });
  // The closure owns the folder, key and value, because it may run after this call and the field
  // are gone. The folder is settled now, not when the write runs.
  auto write = [folder = field.folder.empty() ? data::config::config_folder() : field.folder, key = field.key,
                value = std::move(value)] {
    if (auto written = data::config::set_user_value(folder, key, value); !written) {
      vek::log::warn(kOptionsLogTarget, "failed to write " + key + ": " + written.error().fmt());
      toast::push(toast::ToastKind::Error, "Couldn't save setting",
                  std::string_view("The change couldn't be written to your settings file."));
    }
  };
  state::post_or_run(field.post, std::move(write));
}

std::vector<SelectOption> metric_chooser_options() {
  std::vector<SelectOption> out;
  for (catalog::CatalogOption& o : catalog::holdings_metric_options().items)
    out.push_back({std::move(o.id), std::move(o.label)});
  return out;
}

// Built from the same list as the chooser, so the trigger and its menu show the same label. A
// metric that is not in the list shows its own id.
std::string metric_trigger_text(std::string_view metric) {
  ChoiceLabels labels;
  for (SelectOption& o : metric_chooser_options()) labels.emplace(std::move(o.value), std::move(o.label));
  return display_name_for(labels, metric);
}

// The snapshot's accounts and their display names come first. The plain account list serves only
// while the snapshot has none, with names made distinct so that two accounts called alike can be
// told apart.
std::vector<SelectOption> account_choices(const state::PortfolioSnapshot& snapshot,
                                          const std::vector<core::Account>& accounts) {
  std::vector<SelectOption> out;
  if (!snapshot.accounts.empty()) {
    for (const state::AccountSummary& a : snapshot.accounts) out.push_back({a.account_id, a.display_name});
    return out;
  }
  out.reserve(accounts.size());
  const auto names = window::distinct_account_names(accounts);
  // Looking up with at throws for an id without a name, so the names must come from this same list
  // of accounts.
  for (const core::Account& a : accounts) out.push_back({a.id.str(), names.at(a.id.str())});
  return out;
}

// Positions go before securities and duplicates are kept. The order matters: known_symbol_hits and
// symbol_names both let the first entry of a symbol win, so a held position's name is preferred.
std::vector<SymbolHit> known_symbols(const state::PortfolioSnapshot& snapshot,
                                     const std::vector<core::Security>& securities) {
  std::vector<SymbolHit> out;
  for (const state::PositionRow& p : snapshot.positions)
    if (!p.symbol.empty()) out.push_back({p.symbol, p.name, std::nullopt});
  for (const core::Security& sec : securities) {
    // The id stands in only when there is no ticker at all. A ticker that is present but empty
    // stays empty, and the security is left out.
    std::string symbol = sec.ticker.value_or(sec.id.str());
    if (!symbol.empty()) out.push_back({std::move(symbol), sec.name, std::nullopt});
  }
  return out;
}

// Both reads are tracked, so an effect or view that calls this runs again when the snapshot or the
// securities change.
std::vector<SymbolHit> known_symbols(const state::AppState& s) {
  return s.portfolio.portfolio_snapshot.with([&](const state::PortfolioSnapshot& snapshot) {
    return s.portfolio.securities.with(
        [&](const std::vector<core::Security>& securities) { return known_symbols(snapshot, securities); });
  });
}

// Ranks in two groups, each in the order of the known symbols: first those whose symbol starts
// with the query, then those whose name contains it. For "go", GOOG comes before GLD named "Gold",
// even when GLD is listed first.
std::vector<SymbolHit> known_symbol_hits(const std::vector<SymbolHit>& known, std::string_view query) {
  const std::string_view text = core::unicode::trim(query);
  if (text.empty()) return {};
  const std::string lower = core::unicode::to_lower(text);
  // The groups point into the known list, which must not change until the hits are copied out.
  std::vector<const SymbolHit*> prefix;
  std::vector<const SymbolHit*> named;
  for (const SymbolHit& k : known) {
    if (core::unicode::trim(k.symbol).empty()) continue;
    if (starts_with_ascii_folded(k.symbol, text)) {
      prefix.push_back(&k);
    } else if (core::unicode::to_lower(k.name).find(lower) != std::string::npos) {
      named.push_back(&k);
    }
  }
  std::vector<SymbolHit> out;
  std::vector<std::string> seen;
  for (const auto* group : {&prefix, &named}) {
    for (const SymbolHit* h : *group) {
      // Checked before each addition, so the limit holds across both groups together and symbol
      // matches use up the places first.
      if (out.size() == kMaxSymbolHits) return out;
      // Duplicates are found by upper-cased symbol, so "spy" and "SPY" give one hit, the one met
      // first.
      std::string key = core::unicode::ascii_upper(h->symbol);
      if (std::find(seen.begin(), seen.end(), key) != seen.end()) continue;
      seen.push_back(std::move(key));
      out.push_back(*h);
    }
  }
  return out;
}

reactive::Signal<std::vector<SymbolHit>> symbol_hits(const state::AppState& s,
                                                     reactive::Signal<std::string> query) {
  auto hits = reactive::create_signal(std::vector<SymbolHit>{});
  // Depends on the query, the snapshot and the securities, so the hits also refresh when data
  // arrives while the text stays the same.
  reactive::create_effect([hits, query, s] {
    const std::string text = query.get();
    std::vector<SymbolHit> next = known_symbol_hits(known_symbols(s), text);
    // The old hits are read untracked, or the effect would depend on the signal it sets. Equal
    // results are not set again, which spares the views a needless redraw.
    if (hits.is_alive() && hits.get_untracked() != next) hits.set(std::move(next));
  });
  return hits;
}

// Keeps the order of the hits, so an index into these symbols, such as the highlight, means the
// same row on screen.
std::vector<std::string> hit_symbols(const std::vector<SymbolHit>& hits) {
  std::vector<std::string> out;
  out.reserve(hits.size());
  for (const SymbolHit& h : hits) out.push_back(h.symbol);
  return out;
}

SymbolResults symbol_results(std::string_view query, size_t hit_count) {
  // A blank query is tested before the count, so an untouched entry shows nothing instead of a
  // message that nothing matches.
  if (core::unicode::trim(query).empty()) return SymbolResults::Nothing;
  return hit_count == 0 ? SymbolResults::NoMatches : SymbolResults::Rows;
}

// The counterpart of the search: suggestions appear only while the query is blank. With SPY
// chosen, the list starts at QQQ. Symbols are compared exactly, which suits the chosen list
// because added symbols are upper-cased.
std::vector<SymbolSuggestion> symbol_suggestions(std::string_view query,
                                                 const std::vector<std::string>& chosen) {
  if (!core::unicode::trim(query).empty()) return {};
  std::vector<SymbolSuggestion> out;
  for (const SymbolSuggestion& s : kSuggestions)
    if (std::find(chosen.begin(), chosen.end(), s.symbol) == chosen.end()) out.push_back(s);
  return out;
}

// The first name met for a symbol stays, since emplace does not overwrite. Entries without a name
// are skipped, so a later entry of the same symbol can still supply one.
SymbolNames symbol_names(const std::vector<SymbolHit>& known) {
  SymbolNames out;
  for (const SymbolHit& k : known)
    if (!k.name.empty()) out.emplace(k.symbol, k.name);
  return out;
}

// An unknown symbol gives empty text and not the symbol itself, which would otherwise stand twice
// in a row that already shows it.
std::string symbol_name_text(const SymbolNames& names, std::string_view symbol) {
  auto found = names.find(symbol);
  return found == names.end() ? std::string() : found->second;
}

// --- looks ------------------------------------------------------------------------------

StyleRecord option_block_style(double gap) {
  StyleRecord s;
  widen_to_full(s);
  gaps(s, gap);
  s.set_padding(13, 6);
  return s;
}

StyleRecord toggle_row_style() {
  StyleRecord s;
  widen_to_full(s);
  s.align_items = AlignItems::Center;
  s.set_padding(13, 6);
  return s;
}

StyleRecord full_width_style() {
  StyleRecord s;
  widen_to_full(s);
  return s;
}

StyleRecord multi_select_row_style() {
  StyleRecord s;
  widen_to_full(s);
  s.align_items = AlignItems::Center;
  gaps(s, 6);
  s.padding.top = 3;
  s.padding.bottom = 3;
  s.radius = 5;
  s.cursor = Cursor::Pointer;
  s.hover.edit().background = theme::color(Token::BgSelected);
  return s;
}

// The fixed width that does not shrink keeps the labels aligned whether or not a row is ticked.
StyleRecord check_mark_style() {
  StyleRecord s = options_plain(10, Token::TextAccent);
  s.width = Length::px(14);
  s.flex_shrink = 0;
  return s;
}

StyleRecord choice_label_style() { return options_plain(12, Token::TextPrimary); }

StyleRecord heading_style() {
  StyleRecord s = options_plain(10, Token::TextSecondary);
  s.font_weight = theme::current().fonts.weight_strong;
  s.padding = theme::Edges{10, 13, 2, 13};
  widen_to_full(s);
  return s;
}

StyleRecord number_input_style() { return field(12); }
StyleRecord symbol_input_style() { return field(11.5F); }

StyleRecord metric_trigger_style() { return theme::outline_button_style(kSelectMinWidth); }

// The highlight uses the same background as hovering, so rows reached by key and by pointer look
// alike.
StyleRecord hit_row_style(bool highlighted) {
  StyleRecord s;
  widen_to_full(s);
  s.align_items = AlignItems::Center;
  gaps(s, 6);
  s.set_padding(4, 3);
  s.radius = 5;
  s.cursor = Cursor::Pointer;
  if (highlighted) s.background = theme::color(Token::BgSelected);
  s.hover.edit().background = theme::color(Token::BgSelected);
  return s;
}

// A column of fixed width, so the names beside it start at the same place whatever the symbol's
// length.
StyleRecord hit_symbol_style() {
  StyleRecord s = options_plain(11, Token::TextPrimary);
  s.font_family = theme::mono_family();
  s.width = Length::px(64);
  s.flex_shrink = 0;
  return s;
}

StyleRecord hit_name_style() {
  StyleRecord s = options_plain(11, Token::TextSecondary);
  ellipsis(s);
  return s;
}

// Does not shrink, so when space is short the name gives way through its ellipsis and this text
// stays whole.
StyleRecord hit_subtext_style() {
  StyleRecord s = options_plain(9, Token::TextSecondary);
  s.flex_shrink = 0;
  s.padding.left = 4;
  return s;
}

StyleRecord no_matches_style() {
  StyleRecord s = options_plain(10.5F, Token::TextSecondary);
  s.padding.top = 4;
  s.padding.bottom = 4;
  return s;
}

StyleRecord chosen_row_style() {
  StyleRecord s;
  widen_to_full(s);
  s.align_items = AlignItems::Center;
  gaps(s, 6);
  s.padding = theme::Edges{2, 2, 2, 2};
  return s;
}

// Has no fixed width, unlike a hit's symbol, so each name follows directly on its own symbol. The
// colour is read straight from the theme's map.
StyleRecord chosen_symbol_style() {
  StyleRecord s;
  s.font_size = 11.5F;
  s.font_family = theme::mono_family();
  s.color = direct_color(Token::TextPrimary);
  s.flex_shrink = 0;
  return s;
}

StyleRecord chosen_name_style() {
  StyleRecord s = options_plain(10, Token::TextSecondary);
  ellipsis(s);
  return s;
}

// Quiet until hovered, when only the colour changes, so the row does not shift under the pointer.
StyleRecord remove_symbol_style() {
  StyleRecord s = options_plain(11, Token::TextTertiary);
  s.flex_shrink = 0;
  s.cursor = Cursor::Pointer;
  s.hover.edit().color = theme::color(Token::TextNegative);
  return s;
}

}  // namespace vek::app::overview_grid::options
