// The update's status line, banner and offline line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/logic/kit/status/status_text.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/window/display/display_text.h"
#include "app/logic/window/display/update_status.h"
#include "data/net/environment.h"

namespace vek::app::window {
namespace {

using core::theme::ThemeToken;
using Phase = state::UpdateProgress::Phase;
using state::ReleaseDetails;
using state::UpdateProgress;

// Percentages round down and stay between 0 and 100: 199 of 200 is 99.5 and reads 99%, 250 of 200
// is held at 100%, and a total of 0 reads 0% rather than being divided by. The row near UINT64_MAX
// guards the arithmetic, since multiplying such a count by 100 in 64 bits would wrap. A
// default-built progress has no label at all.
TEST(UpdateStatus, LabelsEachPhase) {
  struct Case {
    UpdateProgress phase;
    std::optional<std::string> want;
  };
  // The failed row works out its own expectation through shown_web_host, because the label names
  // the address only when that call accepts the configured host. The failure's message does not
  // appear in this label.
  for (const Case& c : std::vector<Case>{
           {{}, std::nullopt},
           {{Phase::Preparing}, "Preparing update"},
           {{Phase::Downloading, {}, 37, 100}, "Downloading update 37%"},
           {{Phase::Downloading, {}, 5, 0}, "Downloading update 0%"},
           {{Phase::Downloading, {}, 250, 200}, "Downloading update 100%"},
           {{Phase::Downloading, {}, 199, 200}, "Downloading update 99%"},
           {{Phase::Downloading, {}, UINT64_MAX - 1, UINT64_MAX}, "Downloading update 99%"},
           {{Phase::Verifying}, "Verifying update"},
           {{Phase::Ready, {}, 0, 0, "/opt/vek"}, "Restart to update"},
           {{Phase::Failed, "update digest mismatch"},
            window::shown_web_host(data::net::kWebHost)
                ? "Update failed. Get it from https://" + std::string(data::net::kWebHost)
                : std::string("Update failed.")},
       }) {
    EXPECT_EQ(status_label(c.phase), c.want) << static_cast<int>(c.phase.phase);
  }
}

// A phase under way replaces the release notice and clears the required flag: 0.4.1 is required
// while nothing runs, but at 1 of 2 the banner reads 50% and is not. After a failure the hint
// carries the phase's own message.
TEST(UpdateStatus, TheBannerShowsThePhaseThenTheRelease) {
  const std::optional<ReleaseDetails> none;
  const ReleaseDetails current{"0.3.0", "", false, 0, ""};
  const ReleaseDetails available{"0.4.0", "", false, 1, ""};
  const ReleaseDetails required{"0.4.1", "", false, 2, ""};
  struct Case {
    std::optional<ReleaseDetails> release;
    UpdateProgress phase;
    UpdateBanner want;
  };
  for (const Case& c : std::vector<Case>{
           {none, {}, {"", std::string(kOpenAboutHint), false}},
           {current, {}, {"", std::string(kOpenAboutHint), false}},
           {available, {}, {"● Update available — 0.4.0", std::string(kOpenAboutHint), false}},
           {required, {}, {"● Update required — 0.4.1", std::string(kOpenAboutHint), true}},
           {available, {Phase::Preparing}, {"● Preparing update", std::string(kOpenAboutHint), false}},
           {required,
            {Phase::Downloading, {}, 1, 2},
            {"● Downloading update 50%", std::string(kOpenAboutHint), false}},
           {available,
            {Phase::Ready, {}, 0, 0, "/opt/vek"},
            {"● Restart to update", std::string(kReadyHint), false}},
           {none,
            {Phase::Failed, "update digest mismatch"},
            {"● " + *status_label({Phase::Failed}), "update digest mismatch", false}},
       }) {
    const UpdateBanner got = update_banner(c.release, c.phase);
    EXPECT_EQ(got, c.want) << c.want.text;
    const theme::StyleRecord look = update_banner_style(got);
    // Compares two booleans, so it fails both for an empty banner that takes up room and for a
    // filled one that is hidden.
    EXPECT_EQ(look.display == theme::Display::None, got.text.empty()) << c.want.text;
    EXPECT_EQ(look.color, theme::color(got.required ? ThemeToken::TextNegative : ThemeToken::TextWarning));
    EXPECT_EQ(look.font_size, 11.0F);
  }
}

TEST(UpdateStatus, TheOfflineLineAndTheActivityGlyphs) {
  EXPECT_EQ(kOfflineLine, "● Offline — retrying…");
  EXPECT_EQ(offline_line_style(false).display, theme::Display::None);
  // A visible line leaves display unset instead of naming a value, so the check is for absence.
  EXPECT_FALSE(offline_line_style(true).display.has_value());
  EXPECT_EQ(offline_line_style(true).color, theme::color(ThemeToken::TextWarning));
  // Frames 0 and 10 must look alike while 0 and 1 differ: the glyph moves on the first step and is
  // back at its start by the tenth.
  EXPECT_EQ(status::activity_glyph(activity::kRunning, 0).text,
            status::activity_glyph(activity::kRunning, 10).text);
  EXPECT_NE(status::activity_glyph(activity::kRunning, 0).text,
            status::activity_glyph(activity::kRunning, 1).text);
}

}  // namespace
}  // namespace vek::app::window
