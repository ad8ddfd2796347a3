// The brokerage link as the status bar shows it (nothing, waiting for the portal, the
// import's progress over a connect attempt's activity, a failure, a narrow window, the
// demo loading) and the onboarding keymap tiles (each selected, one under the pointer).
#include <string>
#include <vector>

#include "app/logic/kit/status/connect_progress.h"
#include "app/logic/pages/onboarding/personalize.h"
#include "app/logic/pages/onboarding/sources.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/onboarding/overlay_view.h"
#include "app/ui/window/frame/status_area.h"
#include "core/config/readers.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace brokerage_connect_parts {

using app::activity::ActivityEntry;
using app::activity::ActivityKind;
using app::status::connect_progress_label;

// Takes the arguments in reading order and puts them into the order the entry's fields need.
// kSucceeded goes into each entry, also into those whose state is kStateFailed, so in these
// pictures the state is what tells entries apart.
ActivityEntry entry(uint64_t seq, const char* time, std::string message, uint8_t state) {
  return {std::move(message), time, seq, app::activity::kSucceeded, state, ActivityKind::Sync};
}

// A connect attempt part way through its import.
std::vector<ActivityEntry> attempt() {
  // The second entry is still running although two later ones have finished: the connect attempt
  // as a whole lasts until the import ends, and its steps are logged beside it. Sequence numbers
  // rise with the times.
  return {entry(1, "09:14:02", "Fetched prices for 38 securities", app::activity::kFinished),
          entry(2, "09:14:10", "Connecting brokerage…", app::activity::kRunning),
          entry(3, "09:14:11", "Opened SnapTrade in your browser", app::activity::kFinished),
          entry(4, "09:15:40", "Brokerage connected — importing your data", app::activity::kFinished)};
}

// Fills the status bar's inputs with fixed texts and new signals, so no two pictures influence
// each other and the log starts closed. An absent label means that the bar has nothing to say
// about the link.
notices::StatusAreaInputs inputs(std::optional<app::status::ProgressLabel> label,
                                 std::vector<ActivityEntry> entries) {
  notices::StatusAreaInputs in;
  in.sync_text = "Last sync: 09:02";
  in.entries = std::move(entries);
  in.log_open = reactive::create_signal(false);
  // A fixed day instead of the clock, so that the picture does not change with the day it is made
  // on.
  in.today = std::chrono::year_month_day{std::chrono::year{2026}, std::chrono::January, std::chrono::day{1}};
  in.current_view = reactive::create_signal(app::state::View::Overview);
  in.settings_section = reactive::create_signal(std::optional<std::string>());
  in.save_status = reactive::create_signal(app::status::SaveStatus{});
  in.connect_label = std::move(label);
  return in;
}

toolkit::View* framed(QWidget* view, double width) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  app::theme::StyleRecord s;
  s.width = app::theme::Length::px(width);
  holder->set_layer(0, s);
  holder->add(view);
  return holder;
}

// Puts a label and its activity into a bar of the given width. The label and the entries are
// passed separately and not checked against each other, so a call has to supply a pair that fits.
toolkit::View* row(const char* caption, std::optional<app::status::ProgressLabel> label,
                   std::vector<ActivityEntry> entries = {}, double width = 1280) {
  return captioned(QString::fromUtf8(caption),
                   framed(notices::activity_panel(inputs(std::move(label), std::move(entries))), width));
}

// An absent list leaves the keymap key out of the user layer altogether, while an empty list would
// write an empty array there. The two are different configurations.
reactive::Signal<core::config::LayeredConfig> keymap(std::optional<std::vector<std::string>> layers) {
  core::config::LayeredConfig config;
  if (layers) {
    core::config::ConfigArray list;
    // The names are moved out of the list, which is fine because the function received its own
    // copy.
    for (std::string& name : *layers) list.emplace_back(std::move(name));
    core::config::set_dotted(config.user, "keymap", list);
  }
  return reactive::create_signal(std::move(config));
}

// Both tiles over one configuration; `hover` pins the pointer on the one not chosen.
toolkit::View* tiles(const char* caption, std::optional<std::vector<std::string>> layers,
                     bool hover = false) {
  auto config = keymap(std::move(layers));
  // Read once, from the same configuration the tiles are given, so the choice of the tile to hover
  // agrees with the one drawn as selected.
  const bool vim = app::onboarding::vim_selected(config.get_untracked());
  auto* pair = flow(10, 10, std::nullopt, false);
  // The loop value is the tile's meaning: false is Default, true is Vim mode. It picks the texts
  // and is also passed on to the card.
  for (const bool card : {false, true}) {
    toolkit::View* tile = ui::onboarding::keymap_choice_card(
        config, card ? "Vim mode" : "Default", card ? "j/k navigation (experimental)" : "Standard shortcuts",
        card,
        // Clicks in a still picture write nowhere that matters.
        window::ConfigWriteTarget{});
    // The pointer state is pinned, as no real pointer is over a still picture. If vim is false,
    // the pass with card true matches and the Vim tile is hovered; if vim is true, it is the
    // Default tile.
    if (hover && card != vim) tile->pin_states(toolkit::ViewStates{.hovered = true});
    pair->add(tile);
  }
  return captioned(QString::fromUtf8(caption), pair);
}

}  // namespace brokerage_connect_parts
}  // namespace

void brokerage_connect_sheet(toolkit::View& page) {
  using namespace brokerage_connect_parts;
  const std::string progress;
  auto* bar = section(QStringLiteral("Status bar: the brokerage link"));
  // With no error, nothing loading and the remaining flags off, this is the resting state of the
  // link, against which the next rows change one input or two.
  bar->add(row("empty", app::status::connect_progress_label(std::nullopt, false, progress, std::nullopt,
                                                            false, false, false)));
  bar->add(row(
      "loading",
      app::status::connect_progress_label(std::nullopt, true, progress, std::nullopt, false, false, false),
      {entry(2, "09:14:10", "Connecting brokerage…", app::activity::kRunning)}));
  // Loading stays true as in the row before; the progress text is what is new. The four entries of
  // a whole attempt stand behind it.
  bar->add(row("loaded",
               app::status::connect_progress_label(std::nullopt, true, "Importing accounts…", std::nullopt,
                                                   false, false, false),
               attempt()));
  // The error is passed in its full technical wording, while the activity entry carries a shorter
  // sentence. Loading is off again, since a failed attempt is no longer under way.
  bar->add(row("error",
               app::status::connect_progress_label(
                   "failed to start connection portal: snaptrade error (1012): refused", false, progress,
                   std::nullopt, false, false, false),
               {entry(2, "09:14:12", "Connection failed: failed to start connection portal",
                      app::activity::kStateFailed)}));
  // A message of three sentences in a bar of 880 px instead of the default 1280, so the text has
  // to cope with much less room than in the rows above.
  bar->add(row("narrow",
               app::status::connect_progress_label(
                   "Vek could not authenticate with SnapTrade. This usually means this build is "
                   "outdated. Download the latest version from the website.",
                   false, progress, std::nullopt, false, false, false),
               {entry(2, "09:14:12", "Connection failed: Vek could not authenticate with SnapTrade",
                      app::activity::kStateFailed)},
               880));
  page.add(bar);

  // The status bar has its own demo badge; the first-run step's line shows the whole text.
  auto* demo = section(QStringLiteral("After the demo loads"));
  // No label is passed here: the demo flag alone has to bring up the badge.
  notices::StatusAreaInputs badge = inputs(std::nullopt, {});
  badge.demo = true;
  demo->add(
      captioned(QStringLiteral("demo-loaded: status bar"), framed(notices::activity_panel(badge), 1280)));
  // The same label function as for the bar, now with its last two flags on. Its result may be
  // empty, so the text below is read only after a test and falls back to an empty line.
  const auto line =
      app::status::connect_progress_label(std::nullopt, false, progress, std::nullopt, false, true, true);
  // The maximum width equals the 520 px of the frame around it, so a long line wraps inside the
  // picture. The two numbers have to change together.
  auto* text = toolkit::label(line ? line->text : std::string(), [] {
    app::theme::StyleRecord s = app::onboarding::status_line_style(false);
    s.max_width = app::theme::Length::px(520);
    return s;
  });
  demo->add(captioned(QStringLiteral("demo-loaded: the first-run step's line"), framed(text, 520)));
  page.add(demo);

  auto* cards = section(QStringLiteral("Keymap choice"));
  // The first two pairs name their layers outright. The third passes no list, so its selected tile
  // follows from a configuration without the key, and the other one gets the hover.
  cards->add(tiles("keymap-default", std::vector<std::string>{"default"}));
  cards->add(tiles("keymap-vim", std::vector<std::string>{"default", "vim"}));
  cards->add(tiles("keymap-hover", std::nullopt, true));
  page.add(cards);
}

}  // namespace vek::app::ui::gallery
