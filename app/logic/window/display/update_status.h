#pragma once
// The update's signs outside the settings: the phase as a short line, and the activity
// panel's update banner (what the last release check found while no update runs) with its
// hint and look, and the panel's offline line.

#include <optional>
#include <string>
#include <string_view>

#include "app/logic/kit/theme/style_record.h"
#include "app/logic/window/state/release_status.h"

namespace vek::app::window {

inline constexpr std::string_view kOfflineLine = "● Offline — retrying…";
inline constexpr std::string_view kReadyHint = "Restart Vek to finish updating";
inline constexpr std::string_view kOpenAboutHint = "Open Settings > About to update";

// "Downloading update 37%"; none while idle. A total of 0 reads as 0 %, more bytes than
// announced as 100 %.
std::optional<std::string> status_label(const state::UpdateProgress& phase);

struct UpdateBanner {
  std::string text;  // empty: the banner takes no room
  std::string hint;
  bool required = false;  // the negative colour
  friend bool operator==(const UpdateBanner&, const UpdateBanner&) = default;
};

// The phase's label wins; otherwise an available or required release; otherwise nothing.
UpdateBanner update_banner(const std::optional<state::ReleaseDetails>& release,
                           const state::UpdateProgress& phase);

theme::StyleRecord update_banner_style(const UpdateBanner& banner);
theme::StyleRecord offline_line_style(bool offline);

}  // namespace vek::app::window
