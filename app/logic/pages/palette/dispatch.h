#pragma once
// The palette's commands and the dispatcher that runs one against the window state. Palette
// entries, the answer that completes a palette flow and the items of the window's menu all
// end here; key chords do not (the key handler runs those). Main thread only.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/logic/kit/platform/clipboard.h"
#include "app/logic/kit/state/view.h"
#include "app/logic/window/state/page_slots.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/signals.h"
#include "core/chart/workspace.h"
#include "core/currency.h"
#include "core/datetime.h"
#include "core/ids.h"
#include "core/keymap/keymap.h"
#include "core/note.h"
#include "core/records.h"
#include "data/clock.h"

namespace vek::app::state {
struct AppState;
}  // namespace vek::app::state

namespace vek::app::palette {

// What the palette was opened over.
struct PaletteSubject {
  struct Security {
    std::string symbol;
    std::string name;
    std::optional<std::string> security_id;
    friend bool operator==(const Security&, const Security&) = default;
  };
  struct Tag {
    core::TagId id;
    std::string name;
    friend bool operator==(const Tag&, const Tag&) = default;
  };
  struct Note {
    core::UserEventId id;
    std::string title;
    friend bool operator==(const Note&, const Note&) = default;
  };
  std::variant<Security, Tag, Note> v;
  friend bool operator==(const PaletteSubject&, const PaletteSubject&) = default;
};

struct PaletteContext {
  state::View view = state::View::Overview;
  std::optional<PaletteSubject> subject;
  std::vector<std::pair<core::TagId, std::string>> subject_tags;
  std::optional<core::WorkspaceId> workspace_id;
  std::optional<size_t> pane_index;
  std::vector<core::PaneSubject> pane_symbols;
  std::vector<core::IndicatorInstance> pane_indicators;
  std::vector<core::Drawing> pane_drawings;
  core::EventVisibility pane_events;
  std::optional<core::Date> crosshair_date;
  std::optional<core::UserEventId> selected_note;
  bool import_review_available = false;
  friend bool operator==(const PaletteContext&, const PaletteContext&) = default;
};

// The palette window's own state the commands read; the menu hands over a fresh, empty one.
// Opening and closing the palette and its query are the window's (`nav.palette_open`,
// `nav.palette_query`).
struct PaletteState {
  state::Signal<PaletteContext> context;
};
// In the current reactive scope: no subject, no workspace or pane, empty lists.
PaletteState make_palette_state();

// A series for the chart: a security (its id), an account, the portfolio or a tag.
using ChartTarget = core::PaneSubject;

enum class CycleDirection : uint8_t { Next, Previous };
// The chart's event markers.
enum class MarkerKind : uint8_t { Trades, Dividends, Earnings, Splits, MyNotes, Filings };

namespace command {
struct OpenView {
  state::View view;
};
struct SyncNow {};
struct ImportStatement {};
struct OpenImportReview {};
struct AddAccount {};
struct TogglePrivacy {};
struct ChartSetType {
  core::ChartType type;
};
struct ChartToggleIndicatorPanel {};
struct ChartCycleNormalize {};
struct ChartCycleTab {
  CycleDirection direction = CycleDirection::Next;
};
struct OpenWorkspace {};
struct NewWorkspace {};
struct SaveWorkspace {};
struct ReplayOnboarding {};
struct NavigateBack {};
struct NavigateForward {};
struct SwitchWorkspace {
  core::WorkspaceId id;
};
struct RecallSavedView {
  std::string id;
};
struct OpenTag {
  core::TagId id;
};
struct OpenTagPicker {};
struct OpenTagSettings {};
// The settings page on the section of that label.
struct OpenSettingsSection {
  std::string section;
};
struct OpenThemePicker {};
struct SetBaseCurrency {
  core::Currency currency = core::Currency::USD;
};
struct RefreshFxRates {};
struct ChartToggleMarker {
  MarkerKind kind = MarkerKind::Trades;
};
struct ChartOpenInspectorTab {
  state::InspectorTab tab = state::InspectorTab::Indicators;
};
struct ChartToggleFocusMode {};
struct ChartPinNoteOnDate {};
struct OpenNote {
  core::UserEventId id;
};
struct ToggleUiPref {
  std::string surface;
  std::string item;
};
struct CustomizeOverview {};
struct OverviewAddWidget {};
struct OverviewChooseMetrics {};
struct OverviewResetLayout {};
struct ResetUiPrefs {
  std::string surface;
};
struct OpenSecurity {
  std::string symbol;
  std::string name;
  std::optional<std::string> security_id;
};
// `tag` is the tag's id, or the new tag's name when `new_tag` is set.
struct AddSecurityToTag {
  bool new_tag = false;
  std::string tag;
  std::string security_id;
  std::string symbol;
};
struct RemoveSecurityFromTag {
  std::string security_id;
  std::string symbol;
  core::TagId tag_id;
};
struct CreateTag {
  std::string name;
};
struct RenameTag {
  core::TagId id;
  std::string name;
};
struct SetTagColor {
  core::TagId id;
  core::TagColor color;
};
struct DeleteTag {
  core::TagId id;
  std::string name;
};
struct ChartAddIndicator {
  core::IndicatorKind kind = core::IndicatorKind::Sma;
};
struct ChartRemoveIndicator {
  size_t index = 0;
};
struct ChartOpenIndicators {};
struct ChartDrawTool {
  core::keymap::DrawTool tool;
};
struct ChartRemoveDrawing {
  core::DrawingId id;
};
struct ChartSelectDrawing {
  core::DrawingId id;
};
struct ChartClearDrawings {};
struct ChartAddSymbol {
  ChartTarget target;
};
struct ChartOpenInNewTab {
  ChartTarget target;
};
struct ChartAddNoteOnDate {
  core::Date date{};
};
struct QuickNote {
  std::vector<core::NoteLink> links;
};
struct NewNote {};
struct EditNote {
  core::UserEventId id;
};
struct LinkNote {
  core::UserEventId id;
  core::NoteLink link;
};
struct DeleteNote {
  core::UserEventId id;
};
struct Cancel {};
struct NotAvailable {
  std::string_view label;
};
struct CopyText {
  std::string text;
};
struct ConfigurePaneIndicator {
  size_t index = 0;
};
// The menu bar's own items, for the palette to reach them too.
struct SaveHoldingsView {};
struct ToggleSidebar {};
struct ToggleActivityLog {};
struct OpenSymbolSearch {};
struct CheckForUpdates {};
struct ExportTransactionsCsv {};
struct RunWindowAction {
  state::WindowAction action = state::WindowAction::Quit;
};
struct OpenAddress {
  std::string address;
};
// A page's own key offered on that page: it runs the key handler's arm for the action.
struct PageKey {
  core::keymap::KeymapAction action;
};
}  // namespace command

using PaletteCommand = std::variant<
    command::OpenView, command::SyncNow, command::ImportStatement, command::OpenImportReview,
    command::AddAccount, command::TogglePrivacy, command::ChartSetType, command::ChartToggleIndicatorPanel,
    command::ChartCycleNormalize, command::ChartCycleTab, command::OpenWorkspace, command::NewWorkspace,
    command::SaveWorkspace, command::ReplayOnboarding, command::NavigateBack, command::NavigateForward,
    command::SwitchWorkspace, command::RecallSavedView, command::OpenTag, command::OpenTagPicker,
    command::OpenTagSettings, command::OpenSettingsSection, command::OpenThemePicker,
    command::SetBaseCurrency, command::RefreshFxRates, command::ChartToggleMarker,
    command::ChartOpenInspectorTab, command::ChartToggleFocusMode, command::ChartPinNoteOnDate,
    command::OpenNote, command::ToggleUiPref, command::CustomizeOverview, command::OverviewAddWidget,
    command::OverviewChooseMetrics, command::OverviewResetLayout, command::ResetUiPrefs,
    command::OpenSecurity, command::AddSecurityToTag, command::RemoveSecurityFromTag, command::CreateTag,
    command::RenameTag, command::SetTagColor, command::DeleteTag, command::ChartAddIndicator,
    command::ChartRemoveIndicator, command::ChartOpenIndicators, command::ChartDrawTool,
    command::ChartRemoveDrawing, command::ChartSelectDrawing, command::ChartClearDrawings,
    command::ChartAddSymbol, command::ChartOpenInNewTab, command::ChartAddNoteOnDate, command::QuickNote,
    command::NewNote, command::EditNote, command::LinkNote, command::DeleteNote, command::Cancel,
    command::NotAvailable, command::CopyText, command::ConfigurePaneIndicator, command::SaveHoldingsView,
    command::ToggleSidebar, command::ToggleActivityLog, command::OpenSymbolSearch, command::CheckForUpdates,
    command::ExportTransactionsCsv, command::RunWindowAction, command::OpenAddress, command::PageKey>;

// Inside a palette flow these keep the flow open for the next item.
bool is_repeatable(const PaletteCommand& command);

struct DispatchContext {
  const state::AppState& app;
  const PaletteState& palette;
  // Where the configuration is written (user.toml); none: this run only.
  std::optional<std::filesystem::path> config_folder;
  std::shared_ptr<const data::Clock> clock = data::SystemClock::shared();
  platform::Clipboard* clipboard = nullptr;  // none: copying fails with its warning
};

// Runs one command; never fails. A command whose hook or callback is missing does nothing
// or goes to the page that installs it.
void dispatch(const DispatchContext& context, const PaletteCommand& command);

// Its one link: the palette's subject, else what the page shows, else the portfolio.
core::NoteLink new_note_link(const DispatchContext& context);

}  // namespace vek::app::palette
