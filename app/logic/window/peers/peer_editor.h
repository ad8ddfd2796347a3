#pragma once
// The hand-made peer list of the security page's peer comparison without its widgets: adding
// and removing tickers, the suggestions offered for a typed query, the module's width and
// layout flag, and keeping the list as a tag.

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/state/typed_at_quit.h"
#include "app/logic/window/state/records.h"
#include "app/logic/window/state/tag_maps.h"
#include "app/logic/window/state/tag_mutation.h"
#include "core/records.h"
#include "core/search_hit.h"
#include "reactive/reactive.h"

namespace vek::app::peers {

using PeerSets = std::map<std::string, state::PeerSetChoice>;  // by upper-cased symbol

inline constexpr size_t kSuggestionLimit = 8;
// The most tickers a hand-made list holds.
inline constexpr size_t kMaxAdhocPeers = 12;
inline constexpr std::string_view kPeerListFull =
    "The list holds 12 tickers, the most it can; remove one to add another";
inline constexpr double kWideWidth = 1000;
inline constexpr double kWidthStep = 1;

// Upper-cased and appended to the subject's hand-made list (made empty when the subject has
// no entry) unless the list holds twelve or the ticker in any ASCII case; Related and Tag
// entries are left alone. The query is emptied in every case.
void add_adhoc_ticker(const reactive::Signal<PeerSets>& sets, const reactive::Signal<std::string>& query,
                      const std::string& subject, const std::string& ticker);
// Every exact repeat of the ticker leaves the subject's hand-made list; the rest keep order.
void remove_adhoc_ticker(const reactive::Signal<PeerSets>& sets, const std::string& subject,
                         const std::string& ticker);

// One offered ticker: the symbol as stored and its display name.
struct Suggestion {
  std::string symbol;
  std::string name;
  friend bool operator==(const Suggestion&, const Suggestion&) = default;
};
using SymbolSearch = std::function<std::vector<core::SearchHit>(std::string_view, size_t)>;
// Said in place of the suggestions while a ticker is typed into a full list, where a pick
// would add nothing; none otherwise.
std::optional<std::string> peer_list_full_reason(std::string_view query, size_t listed);
// None for a blank query or without a search; else the security hits of the trimmed query
// (eight at most, in ranking order) that are neither the subject nor listed.
std::optional<std::vector<Suggestion>> ticker_suggestions(std::string_view query, const SymbolSearch& search,
                                                          std::string_view subject,
                                                          std::span<const std::string> listed);
// What Return in the ticker field takes from the rows shown for the query: the one naming the
// typed ticker (ASCII case ignored), else the first; none while no row shows.
std::optional<std::string> entered_ticker(std::string_view query,
                                          const std::optional<std::vector<Suggestion>>& shown);
// Return in the ticker field: adds the entered row's ticker as a click on that row would;
// with no row (a blank query, no match, a full list) the text and what the box says stay,
// and the answer is false.
bool enter_adhoc_ticker(const reactive::Signal<PeerSets>& sets, const reactive::Signal<std::string>& query,
                        const SymbolSearch& search, const std::string& subject,
                        std::span<const std::string> listed);

// The width is stored only when it moved by more than a pixel; the flag only when it flips.
void track_width(const reactive::Signal<double>& width, double left, double right);
bool is_wide(double width);
void update_wide_flag(const reactive::Signal<bool>& wide, double width);

// What "Create" needs from the window.
struct SaveContext {
  reactive::Signal<PeerSets> sets;
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<state::SymbolTagMap> symbol_tags;      // read after each edit
  std::function<void(const state::TagMutation&)> mutate;  // empty: tags cannot be edited
};

// Sends the create edit with the first peer, finds the tag by its trimmed name (letter case
// ignored), adds every peer not yet in it and makes it the subject's peer set; nothing is
// ever taken out of a tag. Closes the form in every case.
void save_peer_set_as_tag(const std::string& subject, std::span<const std::string> peers,
                          const reactive::Signal<std::string>& name, const SaveContext& ctx,
                          const reactive::Signal<bool>& naming);
// The naming form at a quit: a name typed over the subject's ticker is made into the tag
// as "Create" makes it; a name "Create" refuses holds the quit, and a toast says so.
state::TypedAtQuit save_as_tag_at_quit(std::string subject, std::vector<std::string> peers,
                                       reactive::Signal<std::string> name, SaveContext ctx,
                                       reactive::Signal<bool> naming);
// "Save as tag": the field starts as the subject's ticker, then the form opens.
void start_save_as_tag(const reactive::Signal<std::string>& name, const reactive::Signal<bool>& naming,
                       const std::string& subject);

}  // namespace vek::app::peers
