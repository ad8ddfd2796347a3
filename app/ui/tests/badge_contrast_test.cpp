// Every badge of the window, rendered in each built-in theme on the ground it sits on, reads
// at 4.5:1 on the pixels drawn: small bold text never reaches its colour in full, so the
// glyph's strongest pixel is measured against the badge's own background, not the colours
// the style names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/logic/kit/components/table/styles.h"
#include "app/logic/kit/security/shared_views.h"
#include "app/logic/kit/security/shared_widgets.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/store.h"
#include "app/logic/pages/holdings/holdings_cells.h"
#include "app/logic/pages/notes/attachment_styles.h"
#include "app/logic/pages/notes/attachments.h"
#include "app/logic/pages/onboarding/sources.h"
#include "app/logic/pages/overview_grid/activity_rows.h"
#include "app/logic/pages/overview_grid/gallery.h"
#include "app/logic/pages/settings/rows.h"
#include "app/logic/pages/tags/modules/module_styles.h"
#include "app/logic/pages/tags/tag_picker.h"
#include "app/logic/window/accounts/account_list.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"
#include "app/ui/tests/widget_suite.h"
#include "core/decimal.h"
#include "data/themes/load.h"

namespace vek::app::ui {
namespace {

using core::theme::Color;
using core::theme::ThemeToken;
using Style = std::function<app::theme::StyleRecord()>;

// The grounds a badge is laid on.
enum class Ground { Page, Surface, Raised };

// Reads the theme that is current at the call, so the theme must be set first; the test calls it
// anew for each theme and ground.
Color ground_color(Ground g) {
  switch (g) {
    case Ground::Page: return app::theme::color(ThemeToken::BgPrimary);
    case Ground::Surface: return app::theme::color(ThemeToken::BgSurface);
    case Ground::Raised: return app::theme::elevated_background();
  }
  return {};
}

// The style is kept as a function, not as a finished record: the list is built once, before the
// first theme is set, and each style has to give its colours under whichever theme is current when
// its label is built.
struct Badge {
  std::string what;
  std::string text;
  Style style;
  Ground ground;
};

// Pairs each text with the style function the pages use for it, taking both from the app's own
// helpers where they exist. A badge laid on more than one ground needs one entry for each, since
// the test shows an entry only on its own ground.
std::vector<Badge> every_badge() {
  namespace ov = app::overview_grid;
  std::vector<Badge> out;
  // The style captures the tone by value because it runs long after this function has returned.
  const auto activity = [&](std::string_view text, ThemeToken tone) {
    out.push_back({"activity " + std::string(text), std::string(text),
                   [tone] { return ov::activity_badge_style(tone); }, Ground::Surface});
  };
  state::TransactionRow row;
  for (const core::TransactionKind kind :
       {core::TransactionKind::Buy, core::TransactionKind::Sell, core::TransactionKind::Dividend,
        core::TransactionKind::Interest, core::TransactionKind::Fee, core::TransactionKind::Split,
        core::TransactionKind::Transfer, core::TransactionKind::Other}) {
    row.kind = kind;
    const ov::ActivityBadge badge = ov::activity_badge(row);
    activity(badge.text, badge.tone);
  }
  // The row still has the kind Other from the loop's last turn, so this entry differs from that
  // one only in the moved shares.
  row.moves_shares = true;
  const ov::ActivityBadge moved = ov::activity_badge(row);
  activity(moved.text, moved.tone);

  for (const bool snapshot : {false, true}) {
    // Both entries share the name "tracking"; the text, printed beside it when the check fails,
    // tells them apart.
    out.push_back({"tracking",
                   std::string(snapshot ? app::accounts::kSnapshotBadge : app::accounts::kLedgerBadge),
                   [snapshot] { return app::accounts::tracking_badge_style(snapshot); }, Ground::Surface});
  }
  out.push_back({"holdings FX", "FX",
                 [] {
                   return app::holdings::fx_badge_style(
                       app::holdings::holdings_column_spec(config::HoldingsColumn::MarketValue));
                 },
                 Ground::Page});
  out.push_back(
      {"table group", "Brokerage", [] { return app::components::table::group_badge_style(); }, Ground::Page});
  out.push_back({"tag member held", "HELD", [] { return app::tags::held_badge_style(); }, Ground::Surface});
  out.push_back({"tag picker new", "new", [] { return app::tags::new_badge_style(); }, Ground::Raised});
  for (const bool added : {false, true}) {
    out.push_back({"widget gallery", std::string(ov::gallery_badge_text(added)),
                   [added] { return ov::gallery_badge_style(added); }, Ground::Surface});
  }
  for (const auto source : {app::settings::ValueSource::User, app::settings::ValueSource::Local}) {
    out.push_back({"settings value source", std::string(app::settings::value_source_badge_text(source)),
                   [source] { return app::settings::value_source_badge_style(source); }, Ground::Page});
  }
  for (const bool enabled : {true, false}) {
    out.push_back({"onboarding source", app::onboarding::plain_badge_text(enabled),
                   [enabled] { return app::onboarding::source_badge_style(enabled); }, Ground::Surface});
  }
  // A gain, a loss and a change close to zero. The string is drawn as written; the decimal parsed
  // from it only picks the style.
  for (const char* change : {"0.0312", "-0.0208", "0.00001"}) {
    const core::Decimal c = core::dec(change);
    out.push_back(
        {"security change", change, [c] { return app::security::change_badge_style(c); }, Ground::Page});
  }
  // The same chip goes on all three grounds, which makes three entries with one style.
  for (const Ground g : {Ground::Page, Ground::Surface, Ground::Raised}) {
    out.push_back({"sector chip", "Technology",
                   [] { return app::security::sector_chip_style(app::theme::current(), "technology"); }, g});
  }
  out.push_back({"note attachment", std::string(app::notes::attachment_badge(core::NoteAttachmentKind::File)),
                 [] { return app::notes::attachment_row_badge_style(); }, Ground::Surface});
  return out;
}

// Takes only red, green and blue from the pixels and passes both colours on as opaque.
double luminance_contrast(QRgb a, QRgb b) {
  return app::theme::contrast_ratio(Color{static_cast<uint8_t>(qRed(a)), static_cast<uint8_t>(qGreen(a)),
                                          static_cast<uint8_t>(qBlue(a)), 255},
                                    Color{static_cast<uint8_t>(qRed(b)), static_cast<uint8_t>(qGreen(b)),
                                          static_cast<uint8_t>(qBlue(b)), 255});
}

// The badge's background is the colour most of its pixels have; its glyph pixels are those
// that stand apart from it (1.3:1 and more). Text reads as well as the strongest tenth of
// them, the strokes' cores: one lucky pixel at full colour is no legible letter. The outer
// pixel ring (a border, the rounded corners' blend with the ground) is left out.
double drawn_contrast(const QImage& image, const QRect& badge) {
  std::map<QRgb, int> counts;
  // Two pixels go from each side: a badge of 60 by 20 is measured on its inner 56 by 16.
  const QRect inner = badge.adjusted(2, 2, -2, -2);
  // Alpha is forced to opaque, so pixels that differ in alpha alone count as one colour.
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) ++counts[image.pixel(x, y) | 0xff000000];
  QRgb background = 0;
  int most = 0;
  // The strict comparison settles a tie for the lowest colour value, as the map is walked in
  // ascending order.
  for (const auto& [colour, n] : counts)
    if (n > most) std::tie(background, most) = std::pair(colour, n);
  std::vector<double> glyph;
  for (const auto& [colour, n] : counts) {
    const double c = luminance_contrast(colour, background);
    // Each colour goes in once for every pixel that has it, so the rank taken below is one among
    // pixels, not among distinct colours.
    if (c >= 1.3) glyph.insert(glyph.end(), static_cast<size_t>(n), c);
  }
  // With no glyph pixel found the answer is 1, the ratio of a colour to itself, so a badge whose
  // text is missing or blends into its background fails the check instead of passing unmeasured.
  if (glyph.empty()) return 1;
  std::sort(glyph.begin(), glyph.end());
  // With 50 glyph pixels this is index 45 of the ascending list, which leaves four at or above it;
  // with one pixel it is index 0. The index stays below the size for any list that isn't empty.
  return glyph[glyph.size() * 9 / 10];
}

class BadgeContrast : public test_support::WidgetSuite {};

TEST_F(BadgeContrast, EveryBadgeReadsOnItsPixelsInEveryTheme) {
  const std::vector<core::theme::Theme> themes = data::themes::load_all(std::nullopt);
  // Pins the number of themes, so one that fails to load stops the test here rather than going
  // unmeasured.
  ASSERT_EQ(themes.size(), 15u);
  const std::vector<Badge> badges = every_badge();
  for (const core::theme::Theme& theme : themes) {
    // Set before anything is built, since the ground's record below is computed just once, from
    // the current theme.
    theme_signal().set(theme);
    for (const Ground ground : {Ground::Page, Ground::Surface, Ground::Raised}) {
      // A fresh window for each theme and ground; once the column is parented to it, it deletes
      // the column at the end of the turn.
      QWidget window;
      auto* column = scope.run([&] {
        auto* page = new toolkit::View(toolkit::Axis::Column);
        page->set_layer(0, [ground] {
          app::theme::StyleRecord s;
          s.background = ground_color(ground);
          s.padding = app::theme::Edges{8, 8, 8, 8};
          s.row_gap = 6;
          // Labels keep their own width instead of stretching across the column, so a label's
          // rectangle is that of its badge.
          s.align_items = app::theme::AlignItems::Start;
          return s;
        }());
        return page;
      });
      // Points into the badge list, which must not change while these pairs are in use.
      std::vector<std::pair<const Badge*, toolkit::TextLabel*>> shown;
      for (const Badge& b : badges) {
        if (b.ground != ground) continue;
        toolkit::TextLabel* label = scope.run([&] { return toolkit::label(b.text, b.style); });
        column->add(label);
        shown.emplace_back(&b, label);
      }
      if (shown.empty()) continue;
      column->setParent(&window);
      // Leaves 40 pixels of height for each label plus the 8 of padding above and below: three
      // labels give 136.
      window.resize(320, 40 * static_cast<int>(shown.size()) + 16);
      column->resize(window.size());
      window.show();
      // Layout has to be finished before the grab, as the labels' positions and sizes are read
      // afterwards to find them in the image.
      test_support::settle_views();
      const QImage image = column->grab().toImage();
      for (const auto& [badge, label] : shown) {
        // The image is of the column, so the label's corner is mapped into the column's
        // coordinates, not the window's.
        const QRect at(label->mapTo(column, QPoint(0, 0)), label->size());
        const double contrast = drawn_contrast(image, at);
        // An expectation, not an assertion, so one run reports every badge that falls short in
        // every theme.
        EXPECT_GE(contrast, app::theme::kTextContrast)
            << theme.name << ": " << badge->what << " \"" << badge->text << "\" reads " << contrast << ":1";
      }
    }
  }
  // The theme signal outlives this test, so the default goes back for whatever runs next.
  theme_signal().set(core::theme::built_in_default());
}

}  // namespace
}  // namespace vek::app::ui
