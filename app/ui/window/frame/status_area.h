#pragma once
// The status area at the bottom of the window: collapsed, one row with the sync state, the
// notices and the newest activity; expanded, the activity log with every entry, newest
// first. The area is rebuilt whole from its inputs; only the note-saving indicator follows
// its signals between rebuilds.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/activity/activity.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/kit/status/connect_progress.h"
#include "app/logic/kit/status/status_text.h"
#include "app/logic/window/state/release_status.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::notices {

struct StatusAreaInputs {
  std::string sync_text;                         // from status::sync_label
  std::vector<activity::ActivityEntry> entries;  // oldest first
  reactive::Signal<bool> log_open;               // the toggles write it
  // Picks the spinner frame; read by the running entries' glyphs alone, so a turn of the
  // spinner redraws one label rather than building the area again (none: the first frame).
  reactive::Signal<uint32_t> tick{};
  bool demo = false;  // the sample portfolio is loaded
  status::FxStatus fx;
  std::chrono::year_month_day today;  // local, for the rates' age
  reactive::Signal<state::View> current_view;
  reactive::Signal<std::optional<std::string>> settings_section;
  reactive::Signal<status::SaveStatus> save_status;
  // The update banner's inputs: what the last release check found and the update's phase;
  // its click runs `update_action` (none: the click does nothing).
  std::optional<state::ReleaseDetails> release;
  state::UpdateProgress update;
  std::function<void()> update_action;
  bool offline = false;
  // The brokerage link's progress or failure, after the sync text (none: no room).
  std::optional<app::status::ProgressLabel> connect_label;
  // The entry of the last committed import carries a link that runs `open_review`, so the
  // review stays reachable after its toast has gone (0: no committed import).
  uint64_t review_entry = 0;
  std::function<void()> open_review;
};

// The entries, oldest first, read with tracking.
using EntriesSource = std::function<std::vector<activity::ActivityEntry>()>;

// The row: given `entries`, its summary reads them apart from `in` (a new entry rebuilds the
// summary alone); without, it shows the newest of `in.entries`.
toolkit::View* activity_panel(const StatusAreaInputs& in, const EntriesSource& entries = {});
toolkit::View* activity_panel_expanded(const StatusAreaInputs& in);

// The area, built by `inputs` and rebuilt after any signal it read changes: expanded while
// the log-open flag is set. Given `entries`, the row reads them apart from `inputs` (whose
// list it then ignores): a new entry rebuilds the row's summary alone; the log, whole.
toolkit::View* status_bar(std::function<StatusAreaInputs()> inputs, EntriesSource entries = {});

// The notices of the rows; each takes no room while it has nothing to say. A click on the
// first two opens the settings on the matching section.
toolkit::View* fx_notice(const status::FxStatus& fx, std::chrono::year_month_day today,
                         reactive::Signal<state::View> current_view,
                         reactive::Signal<std::optional<std::string>> settings_section);
toolkit::View* demo_data_notice(bool demo, reactive::Signal<state::View> current_view,
                                reactive::Signal<std::optional<std::string>> settings_section);
toolkit::View* saving_indicator(reactive::Signal<state::View> current_view,
                                reactive::Signal<status::SaveStatus> save_status);
// The update banner (no room while it has nothing to say) and the offline line.
toolkit::View* update_banner(const std::optional<state::ReleaseDetails>& release,
                             const state::UpdateProgress& update, std::function<void()> action);
toolkit::View* offline_line(bool offline);

}  // namespace vek::app::ui::notices
