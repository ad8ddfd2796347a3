#include "app/logic/window/display/update_status.h"

#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/display/display_text.h"
#include "data/net/environment.h"

namespace vek::app::window {
namespace {
using core::theme::ThemeToken;
using Phase = state::UpdateProgress::Phase;

constexpr uint8_t kAvailable = 1;
constexpr uint8_t kRequired = 2;

uint64_t percent(uint64_t downloaded, uint64_t total) {
  if (total == 0) return 0;
  if (downloaded >= total) return 100;
  // Wide, so counts near the 64-bit limit do not overflow the product.
  return static_cast<uint64_t>(static_cast<unsigned __int128>(downloaded) * 100 / total);
}

theme::StyleRecord small(ThemeToken token) {
  theme::StyleRecord s;
  s.font_size = 11.0F;
  s.color = theme::color(token);
  return s;
}
}  // namespace

std::optional<std::string> status_label(const state::UpdateProgress& phase) {
  switch (phase.phase) {
    case Phase::Idle: return std::nullopt;
    case Phase::Preparing: return "Preparing update";
    case Phase::Downloading:
      return "Downloading update " + std::to_string(percent(phase.downloaded, phase.total)) + "%";
    case Phase::Verifying: return "Verifying update";
    case Phase::Ready: return "Restart to update";
    case Phase::Failed: {
      const std::optional<std::string> host = window::shown_web_host(data::net::kWebHost);
      return host ? "Update failed. Get it from https://" + *host : std::string("Update failed.");
    }
  }
  return std::nullopt;
}

UpdateBanner update_banner(const std::optional<state::ReleaseDetails>& release,
                           const state::UpdateProgress& phase) {
  UpdateBanner b;
  if (auto label = status_label(phase)) {
    b.text = "● " + *label;
  } else if (release && release->outcome == kAvailable) {
    b.text = "● Update available — " + release->version;
  } else if (release && release->outcome == kRequired) {
    b.text = "● Update required — " + release->version;
    b.required = true;
  }
  if (phase.phase == Phase::Ready)
    b.hint = kReadyHint;
  else if (phase.phase == Phase::Failed)
    b.hint = phase.message;
  else
    b.hint = kOpenAboutHint;
  return b;
}

theme::StyleRecord update_banner_style(const UpdateBanner& banner) {
  theme::StyleRecord s = small(banner.required ? ThemeToken::TextNegative : ThemeToken::TextWarning);
  s.cursor = theme::Cursor::Pointer;
  if (banner.text.empty()) s.display = theme::Display::None;
  return s;
}

theme::StyleRecord offline_line_style(bool offline) {
  theme::StyleRecord s = small(ThemeToken::TextWarning);
  if (!offline) s.display = theme::Display::None;
  return s;
}

}  // namespace vek::app::window
