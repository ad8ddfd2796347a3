#pragma once
// The palette's command entries: what an entry is, the action catalog built afresh from a
// small input each time the palette ranks, and the multi-step flows some entries carry
// (their steps, what a step takes from the palette context, and how the collected values
// become one command).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/logic/pages/palette/dispatch.h"
#include "core/chart/indicator.h"
#include "core/keymap/keymap.h"
#include "core/note.h"
#include "core/records.h"
#include "data/clock.h"
#include "data/config/pref_lists.h"

namespace vek::app::palette {

// The list's sections, in their default order.
enum class PaletteGroup : uint8_t {
  Recent,
  Context,
  Favorites,
  GoTo,
  Securities,
  Tags,
  Notes,
  Chart,
  Data,
  Workspaces,
  Preferences,
  App,
};
// "Recent", "Context", "Favorites", "Go to" … "App".
std::string_view group_header(PaletteGroup group);

// The glyph drawn before an entry's title.
enum class PaletteIcon : uint8_t {
  Grid,
  Chevron,
  Trash,
  Tag,
  Document,
  Eye,
  Trend,
  Sliders,
  Pen,
  Gear,
  Layers
};

// A value one step of a flow collects.
struct StepValue {
  struct Tag {
    core::TagId id;
    std::string name;
    friend bool operator==(const Tag&, const Tag&) = default;
  };
  struct NewTag {
    std::string name;
    friend bool operator==(const NewTag&, const NewTag&) = default;
  };
  // A search hit not stored yet has no identifier.
  struct Security {
    std::optional<std::string> identifier;
    std::string symbol;
    friend bool operator==(const Security&, const Security&) = default;
  };
  struct Note {
    core::UserEventId id;
    friend bool operator==(const Note&, const Note&) = default;
  };
  struct Indicator {
    core::IndicatorKind kind = core::IndicatorKind::Sma;
    friend bool operator==(const Indicator&, const Indicator&) = default;
  };
  struct PaneIndicator {
    size_t index = 0;
    friend bool operator==(const PaneIndicator&, const PaneIndicator&) = default;
  };
  struct DrawingTool {
    core::keymap::DrawTool tool = core::keymap::DrawTool::TrendLine;
    friend bool operator==(const DrawingTool&, const DrawingTool&) = default;
  };
  struct Drawing {
    core::DrawingId id;
    friend bool operator==(const Drawing&, const Drawing&) = default;
  };
  // 0 trade markers, 1 dividend markers, 2 earnings badges, 3 split badges, 4 my notes,
  // 5 filing badges.
  struct EventCategory {
    uint8_t category = 0;
    friend bool operator==(const EventCategory&, const EventCategory&) = default;
  };
  struct LinkTarget {
    core::NoteLink target;
    friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
  };
  struct Workspace {
    core::WorkspaceId id;
    friend bool operator==(const Workspace&, const Workspace&) = default;
  };
  struct Color {
    core::TagColor color;
    friend bool operator==(const Color&, const Color&) = default;
  };
  struct Date {
    core::Date date{};
    friend bool operator==(const Date&, const Date&) = default;
  };
  struct Text {
    std::string text;
    friend bool operator==(const Text&, const Text&) = default;
  };
  // 0 add, 1 configure, 2 remove.
  struct IndicatorAction {
    uint8_t action = 0;
    friend bool operator==(const IndicatorAction&, const IndicatorAction&) = default;
  };
  // 0 use a drawing tool, 1 remove a drawing (a drawing's colour is the chart's own menu's).
  struct ObjectAction {
    uint8_t action = 0;
    friend bool operator==(const ObjectAction&, const ObjectAction&) = default;
  };
  struct Confirm {
    bool yes = false;
    friend bool operator==(const Confirm&, const Confirm&) = default;
  };
  std::variant<Tag, NewTag, Security, Note, Indicator, PaneIndicator, DrawingTool, Drawing, EventCategory,
               LinkTarget, Workspace, Color, Date, Text, IndicatorAction, ObjectAction, Confirm>
      v;
  friend bool operator==(const StepValue&, const StepValue&) = default;
};

struct StepKind;
using StepBuilder = std::function<StepKind(std::span<const StepValue>, const PaletteContext&)>;
// What a typed text is checked against: the values chosen before it and the tags there are.
struct TextCheck {
  std::span<const StepValue> choices;
  std::span<const core::Tag> tags;
};
using TextValidator = std::optional<std::string> (*)(std::string_view, const TextCheck&);

// What one step asks for.
struct StepKind {
  struct PickTag {
    enum class Mode : uint8_t { All, Without, With };
    Mode mode = Mode::All;
    std::string security;  // Without and With: the security's identifier
    bool allow_new = false;
  };
  struct PickSecurity {
    bool include_search_results = false;
  };
  struct PickNote {};
  struct PickIndicator {};
  struct PickPaneIndicator {};
  struct PickDrawingTool {};
  struct PickDrawing {};
  struct PickEventCategory {};
  struct PickLinkTarget {};
  struct PickColor {};
  struct PickDate {
    core::Date offered{};
  };
  struct EnterText {
    TextValidator validator = nullptr;
  };
  struct ChooseAction {
    enum class Set : uint8_t { Indicator, Object };
    Set set = Set::Indicator;
  };
  struct ConfirmDelete {};
  // Kinds no catalog flow uses; they show that they are not available yet.
  struct ChooseMode {};
  struct ChooseActionByName {
    std::string text;
  };
  struct PickWorkspace {};
  // A kind that depends on the values collected so far.
  struct Computed {
    StepBuilder build;
  };
  std::variant<PickTag, PickSecurity, PickNote, PickIndicator, PickPaneIndicator, PickDrawingTool,
               PickDrawing, PickEventCategory, PickLinkTarget, PickColor, PickDate, EnterText, ChooseAction,
               ConfirmDelete, ChooseMode, ChooseActionByName, PickWorkspace, Computed>
      v;
};

using Prefill = std::optional<StepValue> (*)(const PaletteContext&);
using Resolver = std::optional<PaletteCommand> (*)(std::span<const StepValue>);

struct StepSpec {
  StepKind kind;
  Prefill prefill = nullptr;  // the value the step has when the palette opened on its subject
};

// Steps that collect values before the command is known; `resolve` takes them in step order
// and gives no command for any other number or kind of values.
struct FlowSpec {
  std::vector<StepSpec> steps;
  Resolver resolve = nullptr;
};

// One command entry of the palette.
struct PaletteEntry {
  PaletteCommand command;
  std::string id;  // unique within one build; favourites and recents store it
  std::string title;
  std::optional<std::string> subtitle;
  std::optional<FlowSpec> flow;
  std::optional<core::keymap::KeymapAction> shortcut_action;
  std::string_view keywords;  // space-separated
  int64_t rank_bias = 0;
  PaletteIcon icon = PaletteIcon::Chevron;
  PaletteGroup group = PaletteGroup::App;
};

// A saved view as the catalog names it.
struct CatalogSavedView {
  std::string_view id;
  std::string_view scope;
  std::string_view name;
};

// What one build reads; borrowed for the build.
struct CatalogInput {
  std::span<const CatalogSavedView> saved_views;
  std::span<const core::Tag> tags;
  std::span<const core::UserEvent> notes;
  std::span<const data::config::MetricPref> overview_metrics;
  std::span<const data::config::MetricPref> performance_metrics;
  std::span<const data::config::MetricPref> security_modules;
  std::span<const data::config::MetricPref> tag_detail_modules;
  bool import_review_available = false;
  // The page the palette opened over: a menu item that acts on that page only is offered there.
  std::optional<state::View> view;
  // Today's date for the note-on-date flow; null: the system's.
  std::shared_ptr<const data::Clock> clock;
};

namespace catalog {

// The catalog in its order: pages, data and app commands, base currencies, chart
// commands, saved views, tags, notes, preference toggles, navigation, the flows, then the
// menu bar's own items (About to Quit, the window's, the web site's), and last the keys the
// page it opened over answers (Focus Filter on Holdings …).
std::vector<PaletteEntry> build_entries(const CatalogInput& input);

// The flow of a catalog entry id (`action.tag.rename`, `action.note.link` …); none for an
// id without one. `clock` dates the note-on-date flow (null: the system's).
std::optional<FlowSpec> flow_for(std::string_view id, std::shared_ptr<const data::Clock> clock = nullptr);

// Prefills.
std::optional<StepValue> prefill_security(const PaletteContext& context);
// The same off the chart; on it the pick asks rather than offer the focused pane's own series.
std::optional<StepValue> prefill_security_off_pane(const PaletteContext& context);
std::optional<StepValue> prefill_tag(const PaletteContext& context);
std::optional<StepValue> prefill_note(const PaletteContext& context);
std::optional<StepValue> prefill_none(const PaletteContext& context);

// Builders of computed steps.
StepKind tag_step_for_add(std::span<const StepValue> values, const PaletteContext& context);
StepKind tag_step_for_remove(std::span<const StepValue> values, const PaletteContext& context);
StepKind indicator_target_step(std::span<const StepValue> values, const PaletteContext& context);
StepKind object_target_step(std::span<const StepValue> values, const PaletteContext& context);
StepKind date_step(std::span<const StepValue> values, const PaletteContext& context,
                   const data::Clock& clock);

// Why the text is no tag name, in the name rule's words ("tag name must not be empty", "tag
// name contains text direction characters (U+202E)"), or "a tag named 'Theme 1' already
// exists" for a name another of the tags has (the one a rename chose before is no other);
// none when it is one.
std::optional<std::string> validate_tag_name(std::string_view text, const TextCheck& check = {});

// The identifier, else the symbol with a to z upper-cased.
std::string security_text(const StepValue::Security& security);

// "Mar 14, 2025".
std::string note_date_text(core::Date date);

}  // namespace catalog
}  // namespace vek::app::palette
