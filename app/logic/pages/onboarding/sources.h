#pragma once
// The first setup step's four source cards: their texts, badge words and enabled flags,
// and the status line under them.

#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/pages/onboarding/overlay.h"

namespace vek::app::onboarding {

enum class SourceKind : uint8_t { Brokerage, Statement, Manual, Demo };

struct SourceCardTexts {
  SourceKind kind;
  std::string title;
  std::string body;
  std::string note;
};
// The four cards, top to bottom.
std::vector<SourceCardTexts> source_cards(bool brokerage_configured);

// Badge words, upper-cased with full case mapping: what the card can do now. An idle card
// that can act reads READY, one this window cannot run UNAVAILABLE.
std::string brokerage_badge_text(bool configured, bool linking);
std::string plain_badge_text(bool enabled);
std::string demo_badge_text(bool loaded, bool loading);

// Enabled flags as the page is built: an action is present (and, for the brokerage card,
// linking is configured); the by-hand card always works.
bool source_enabled(const OnboardingContext& c, SourceKind kind);
// A click, checked against the signals now; true when it started something.
bool source_click(const OnboardingContext& c, SourceKind kind, bool enabled);

inline constexpr std::string_view kSourcesEyebrow = "STEP 1 OF 2 \u00B7 ADD DATA";
inline constexpr std::string_view kSourcesTitle = "Bring in your portfolio";
inline constexpr std::string_view kSourcesBody =
    "Pick a way to get data in. Everything stays on this machine, and you can add more sources later from "
    "Accounts.";

app::theme::StyleRecord source_card_style(bool enabled);
app::theme::StyleRecord source_title_style(bool enabled);
app::theme::StyleRecord source_body_style();
app::theme::StyleRecord source_badge_style(bool enabled);
app::theme::StyleRecord source_icon_tile_style();
// The status line. Its line stays when there is nothing to say: "Account added" appearing
// would push Continue down under the pointer that goes for it.
app::theme::StyleRecord status_line_style(bool error);

}  // namespace vek::app::onboarding
