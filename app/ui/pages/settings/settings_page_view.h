#pragma once
// The Settings page: its title, the navigation column (the "Search settings" field and the
// grouped section list) beside the page column (the chosen section above the Discard /
// Save changes footer), one column below 720 px, and the unsaved-changes dialog on the
// window's modal layer. The page host builds it once and keeps it, so one draft serves the
// run.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/logic/pages/settings/frame.h"
#include "app/ui/kit/toolkit/view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::settings {

using app::settings::SaveActions;
using app::settings::SettingsContext;
using app::settings::SettingsFrameSignals;
using app::settings::SettingsSection;

// What the navigation list reads besides the frame's signals: the sync alert, the release
// status and the update flow, for the Sync and About dots.
struct NavStatus {
  reactive::Signal<std::optional<std::string>> sync_alert;
  reactive::Signal<std::optional<state::ReleaseStatus>> release;
  reactive::Signal<uint8_t> update_flow;
};

struct FrameInputs {
  SettingsFrameSignals frame;
  SettingsContext context;
  SaveActions save;
  NavStatus status;
};

// The page's root; it keeps the frame's signals for the views and checks that drive it.
class SettingsPageView final : public toolkit::View {
  Q_OBJECT

 public:
  explicit SettingsPageView(FrameInputs inputs);
  const FrameInputs& inputs() const { return inputs_; }

 private:
  FrameInputs inputs_;
};

// The page from the window's state, with the run's save and keymap.
QWidget* settings_page(const state::AppState& s);
// The same from prepared inputs (tests and the gallery pass their own save).
toolkit::View* settings_page(const FrameInputs& in);

// The frame for one layout: the two columns, or the one column keyed by `page_open`.
toolkit::View* frame_body(const FrameInputs& in, bool narrow);
// The one column: the list, or the page under "‹ Settings" and the section's title.
toolkit::View* nav_column(const FrameInputs& in, bool open);
// The search field over the list it filters.
toolkit::View* search_field(const FrameInputs& in);
// The groups the search text keeps, or "No matching settings".
toolkit::View* section_nav_list(const std::string& search_text, const FrameInputs& in);
// The chosen section's page in its scroll area above the footer.
toolkit::View* page_column(const FrameInputs& in);
// "You have unsaved changes" with Keep editing, Discard and Save.
toolkit::View* unsaved_changes_dialog(const FrameInputs& in);

// The page of one section inside the page frame (at most 860 px).
toolkit::View* section_pages(const SettingsContext& ctx, SettingsSection section);
toolkit::View* notifications_page(const SettingsContext& ctx);
toolkit::View* search_page(const SettingsContext& ctx);

}  // namespace vek::app::ui::settings
