/*
 * Supplies the source cards' texts, badges and styles, and routes a click on a card to its action.
 * A card's enabled flag comes from source_enabled when the page is built and is passed back into
 * source_click, which adds the live linking, loaded and loading signals before it lets the action
 * run. The flag also drives the styles, so a card that ignores clicks shows no pointer cursor or
 * hover change.
 */
#include "app/logic/pages/onboarding/sources.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/scaled_text.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/onboarding/source_cards.h"
#include "core/unicode.h"

namespace vek::app::onboarding {

namespace {
using app::theme::Length;
using app::theme::StyleRecord;
using T = core::theme::ThemeToken;

}  // namespace

// Only the brokerage card's body depends on the flag; its title and note stay the same, and the
// card is listed even when sync is unavailable.
std::vector<SourceCardTexts> source_cards(bool brokerage_configured) {
  return {{SourceKind::Brokerage, "Connect a brokerage",
           brokerage_configured ? "Holdings and transactions sync automatically through SnapTrade."
                                : "Automatic sync is not available in this build.",
           "Note: syncs holdings and transactions daily."},
          {SourceKind::Statement, "Import a statement", "A CSV or OFX export from any broker.",
           "Limit: history starts at the file's first row. Note: OFX carries holdings too."},
          {SourceKind::Manual, "Add an account by hand",
           "A 401k, HSA, pension, or private holding you update yourself.",
           "Limit: no time-weighted return without transactions."},
          {SourceKind::Demo, "Explore a demo portfolio",
           "A five-year sample portfolio to take the tour with. Remove it anytime from Settings > Privacy.",
           "Note: Reset All Data clears it."}};
}

// A missing configuration wins over linking: (false, true) gives UNAVAILABLE, (true, true) gives
// LINKING with its ellipsis.
std::string brokerage_badge_text(bool configured, bool linking) {
  if (!configured) return core::unicode::to_upper("Unavailable");
  return core::unicode::to_upper(linking ? "Linking\u2026" : "Ready");
}

std::string plain_badge_text(bool enabled) {
  return core::unicode::to_upper(enabled ? "Ready" : "Unavailable");
}

// Loaded is tested first, so a loading flag still up after the data has arrived does not hide it:
// (true, true) gives LOADED.
std::string demo_badge_text(bool loaded, bool loading) {
  if (loaded) return core::unicode::to_upper("Loaded");
  return core::unicode::to_upper(loading ? "Loading\u2026" : "Ready");
}

bool source_enabled(const OnboardingContext& c, SourceKind kind) {
  switch (kind) {
    case SourceKind::Brokerage: return c.connect_brokerage && c.brokerage_configured;
    case SourceKind::Statement: return c.import_statement != nullptr;
    case SourceKind::Manual: return true;
    case SourceKind::Demo: return c.load_demo != nullptr;
  }
  // Reached only by a value outside the enumerators; such a card counts as disabled.
  return false;
}

// The card handlers return Stop in every case, so their result cannot tell whether an action ran.
// The local flag does: it is set inside the callback the handler may or may not invoke.
bool source_click(const OnboardingContext& c, SourceKind kind, bool enabled) {
  bool ran = false;
  auto counted = [&ran](const components::Action& action) -> components::Action {
    // A null action must stay null. Wrapped, it would pass the handlers' presence check and then
    // be dereferenced.
    if (!action) return nullptr;
    // The flag is captured by reference, which holds only because the handlers call the wrapper
    // before source_click returns; the wrapper must not be stored. The action is captured by
    // value, so it stays alive for the call.
    return std::make_shared<const std::function<void()>>([&ran, action] {
      ran = true;
      (*action)();
    });
  };
  switch (kind) {
    case SourceKind::Brokerage:
      card_click({counted(c.connect_brokerage), enabled, c.brokerage_linking, std::nullopt});
      break;
    case SourceKind::Statement:
      import_card_click({counted(c.import_statement), enabled, std::nullopt, std::nullopt});
      break;
    case SourceKind::Manual:
      // No busy flag guards this card: each enabled click sets the form request again and counts
      // as started.
      manual_card_click(enabled, [&] {
        ran = true;
        c.account_form.set(state::AccountFormRequest::Onboarding);
      });
      break;
    case SourceKind::Demo:
      // The loaded signal goes in as the busy flag, so once the demo is in, a click is refused and
      // the result is false. The handler itself raises the loading signal before the action.
      demo_card_click({counted(c.load_demo), enabled, c.demo_loaded, c.demo_loading});
      break;
  }
  return ran;
}

app::theme::StyleRecord source_card_style(bool enabled) {
  StyleRecord s;
  s.width = Length::percent(100);
  s.align_items = app::theme::AlignItems::Center;
  s.row_gap = 12;
  s.column_gap = 12;
  s.padding = app::theme::Edges{10, 12, 10, 12};
  s.set_border(1, app::theme::color(T::BorderSubtle));
  s.radius = 8;
  s.background = app::theme::color(T::BgSurface);
  // The border is 1 px at rest and on hover, so only its colour changes and the card does not
  // shift.
  if (enabled) {
    s.cursor = app::theme::Cursor::Pointer;
    auto& hover = s.hover.edit();
    hover.background = app::theme::color(T::BgHover);
    hover.set_border(1, app::theme::color(T::BorderDefault));
  }
  return s;
}

app::theme::StyleRecord source_title_style(bool enabled) {
  const auto t = app::theme::current();
  StyleRecord s = app::theme::scaled_text(t.fonts.size_body, T::TextPrimary);
  // Fades the colour that scaled_text has just set, so it must come after that call; the optional
  // would otherwise be empty when dereferenced.
  if (!enabled) s.color = app::theme::disabled_color(*s.color);
  s.font_weight = t.fonts.weight_emphasis;
  return s;
}

app::theme::StyleRecord source_body_style() {
  StyleRecord s = app::theme::scaled_text(app::theme::current().fonts.size_caption, T::TextSecondary);
  s.margin.top = 2;
  s.line_height = 1.35;
  s.text_overflow = app::theme::TextOverflow::Wrap;
  return s;
}

app::theme::StyleRecord source_badge_style(bool enabled) {
  const auto t = app::theme::current();
  StyleRecord s = app::theme::scaled_text(t.fonts.size_small, T::TextAccent);
  // Small text: its faded colour keeps the margin its strokes need to read.
  if (!enabled) s.color = app::theme::disabled_color(*s.color, app::theme::kSmallTextContrast);
  s.font_weight = t.fonts.weight_strong;
  // The badge keeps its full width when the row is tight, leaving the other items to give way.
  s.flex_shrink = 0;
  return s;
}

app::theme::StyleRecord source_icon_tile_style() {
  StyleRecord s;
  s.width = Length::px(32);
  s.height = Length::px(32);
  // Without this a long text beside the tile could squeeze it below its 32 px square.
  s.flex_shrink = 0;
  s.align_items = app::theme::AlignItems::Center;
  s.justify_content = app::theme::JustifyContent::Center;
  s.radius = 8;
  s.background = app::theme::color(T::BgElevated);
  return s;
}

app::theme::StyleRecord status_line_style(bool error) {
  // The error flag changes the colour alone; size, margin and width limit are shared, so switching
  // between a notice and an error of equal length moves nothing.
  StyleRecord s = app::theme::scaled_text(app::theme::current().fonts.size_caption,
                                          error ? T::TextNegative : T::TextSecondary);
  s.margin.top = 10;
  s.max_width = Length::px(420);
  s.text_overflow = app::theme::TextOverflow::Wrap;
  return s;
}

}  // namespace vek::app::onboarding
