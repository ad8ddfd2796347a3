#pragma once
// The security picker's search: in tag-choice mode the tags whose names hold the query; for a
// tag, the local index asked on every keystroke and the remote service after a pause, the
// two merged into rows marked when the security is already in the tag.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/window/effects/remote_search.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/tag_maps.h"
#include "core/records.h"
#include "core/search_hit.h"
#include "reactive/reactive.h"

namespace vek::app::member_picker {

inline constexpr size_t kLocalHits = 30;
inline constexpr std::string_view kLogTarget = "vek::views::tags::member_picker";
inline constexpr std::string_view kFailureLog = "tag member yahoo search failed; showing local matches only";

using Target = std::optional<state::SecurityPickerTarget>;  // none: closed

// One row of the security list: `id` is what membership goes by (the local hit's security
// id, or the remote symbol trimmed and upper-cased), `symbol` what the row shows.
struct SecurityPickRow {
  std::string id;
  std::string symbol;
  std::string name;
  bool in_tag = false;
  friend bool operator==(const SecurityPickRow&, const SecurityPickRow&) = default;
};

// The tags whose lower-cased names hold the trimmed, lower-cased query, in list order; a
// blank query takes every tag.
std::vector<core::Tag> matching_tags(const std::vector<core::Tag>& tags, std::string_view query);
// Whether the security's tag list (exact id) holds the tag.
bool is_in_tag(const state::SymbolTagMap& memberships, std::string_view tag_id, std::string_view security_id);
// Local security hits first (one per security id), then remote hits whose normalised symbol
// is new among both ids and symbols; hits of other kinds and blank symbols are skipped.
std::vector<SecurityPickRow> security_rows(const std::vector<core::SearchHit>& local,
                                           const std::vector<state::RemoteQuote>& remote,
                                           std::string_view tag_id, const state::SymbolTagMap& memberships);

// The overlay's own signals, made once with it.
struct PickerState {
  reactive::Signal<Target> target;  // the window's
  reactive::Signal<std::string> query;
  reactive::Signal<size_t> selected;
  reactive::Signal<size_t> row_count;
  reactive::Signal<double> height;  // the backdrop's laid-out height
  reactive::Signal<std::vector<core::SearchHit>> local;
  reactive::Signal<std::vector<state::RemoteQuote>> remote;
  reactive::Signal<bool> searching;
  reactive::Signal<bool> failed;
  reactive::Trigger arrival;  // fired on the main thread when an answer waits in the slot
  std::shared_ptr<window::RemoteSearchSlot> slot;
};
// In the current scope.
PickerState make_picker_state(reactive::Signal<Target> target);

// The search effect (on the query and the target) and the delivery effect (on the arrival
// trigger), in the current scope. A blank query, tag-choice mode or a closed picker stop
// before any search; a cached query answers at once; otherwise the remote job starts when
// both a remote service and a runtime exist.
void install_search_effects(const PickerState& p, window::SymbolSearchServices services);

}  // namespace vek::app::member_picker
