#pragma once
// The steps of a palette flow: one record per open step on the step stack, the rows each
// kind of step lists for the typed text, and the item lists those rows are made of. Pure;
// UI thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/logic/pages/palette/catalog.h"
#include "app/logic/pages/palette/rows.h"
#include "app/logic/window/tags/tag_match.h"
#include "core/note.h"
#include "core/records.h"

namespace vek::app::palette {

// One open step. `kind` is never Computed: the runtime builds it from the values so far.
struct PaletteStep {
  StepKind kind;
  std::string crumb;               // its entry in the breadcrumb
  std::vector<StepValue> choices;  // the values chosen before this step
  std::string saved_query;         // put back into the field when the step is left
  std::string prompt;              // the field's placeholder while it is on top
};

// "Pick a tag", "Enter text" …: the title of a step kind.
std::string_view step_title(const StepKind& kind);
// The placeholder a step of the kind shows.
std::string step_prompt(const StepKind& kind);

// A security the security and link-target steps can list.
struct StepSecurity {
  std::string id;
  std::string symbol;
  std::string name;
};

// The chart's indicators as the pick-an-indicator step lists them.
struct IndicatorChoice {
  core::IndicatorKind kind;
  std::string_view abbreviation;  // "SMA"
  std::string_view full_name;     // "Simple Moving Average"
};
// "SMA (20)": how a pane's indicator reads in a list.
std::string indicator_text(const core::IndicatorInstance& instance);

// What the rows of a step read; borrowed for one call.
struct StepContext {
  std::span<const core::Tag> tags;
  const std::unordered_map<std::string, std::vector<core::TagId>>* tags_of_security = nullptr;
  std::span<const core::UserEvent> notes;
  std::span<const StepSecurity> securities;  // only for the security and link-target steps
  std::span<const SymbolRow> search_hits;
  std::span<const core::IndicatorInstance> pane_indicators;
  std::span<const core::Drawing> pane_drawings;
  core::EventVisibility pane_events;
};

// The rows of the step for the trimmed query, numbered.
PaletteResults step_entries(const PaletteStep& step, std::string_view query, const StepContext& context);

// Item lists: candidates whose label matches the query (label as title, no keywords), in
// candidate order.
std::vector<PaletteRow> event_category_items(const core::EventVisibility& events, std::string_view query);
std::vector<PaletteRow> tag_color_items(std::span<const core::TagColor> colors, std::string_view query);
std::vector<PaletteRow> drawing_items(std::span<const core::Drawing> drawings, std::string_view query);
std::vector<PaletteRow> drawing_tool_items(std::string_view query);
// Tag candidates are not matched again. Mode All keeps every tag, Without leaves out the
// set, With keeps only the set and never offers a new tag; a new tag is offered only when
// allowed.
std::vector<PaletteRow> tag_items(std::span<const tags::TagPickerRow> candidates,
                                  StepKind::PickTag::Mode mode, const std::unordered_set<core::TagId>& set,
                                  bool allow_create);

// The stored key of a drawing kind: "trendline", "parallel_channel" …
std::string_view drawing_key(core::Drawing::Kind kind);

}  // namespace vek::app::palette
