#pragma once
// The tag page without widgets: what one build of its body derives from the portfolio, which
// module cards it builds, the no-member hint, the page's own tag that follows the window's
// selection, and the toolbar's actions.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/logic/pages/tags/detail/aggregates.h"
#include "app/logic/window/tags/member_rows.h"
#include "core/config/config.h"
#include "core/ids.h"
#include "core/records.h"
#include "reactive/reactive.h"

namespace vek::app::animation {
class Scheduler;
}
namespace vek::app::platform {
class FileChooser;
}
namespace vek::core::keymap {
struct Keymap;
}

namespace vek::app::tags {

// What a build of the page body reads, in one consistent state.
struct DetailSource {
  const state::TagMemberMap& members;
  const std::vector<state::PositionRow>& positions;
  const QuoteRows& quotes;
  const CompanyOverviews& overviews;
  core::Currency base = core::Currency::USD;
  core::Date today{};
};

// The body's data for one tag, derived once per build; the cards take copies.
struct DetailData {
  core::TagId id;
  std::string name;  // empty when the tag is not in the list
  std::vector<MemberRow> rows;
  MemberSummary summary;
  std::vector<MemberEarnings> earnings;  // within 45 days
  std::vector<DayChangeTileItem> tiles;
  std::vector<ExposureShare> exposure;
  std::set<std::string> member_symbols;  // the rows' tickers, upper-cased
  friend bool operator==(const DetailData&, const DetailData&) = default;
};
DetailData detail_data(const core::TagId& id, const std::vector<core::Tag>& tags, const DetailSource& source);

// A module card of the page: its catalog id, title and width in twelfths.
struct DetailCard {
  std::string_view id;
  std::string_view title;
  uint8_t span = 12;
};
// Every card the page can build, in build order; the catalog's "research" has none.
const std::array<DetailCard, 8>& detail_cards();
// The ids of the cards this data builds, in build order: earnings only with dates ahead,
// the day change with a held member, transactions with members, the exposure with two
// shares.
std::vector<std::string> built_card_ids(const DetailData& data);
// About the height of a card's body as built for this data, in px: what its placeholder
// takes until the body is built, so the cards below keep their places.
double card_body_height(std::string_view id, const DetailData& data);

// "{n} member" and "s" unless n is 1.
std::string member_count_text(uint64_t count);

// The no-member card's hint, naming the tag picker's shortcut when the keymap binds one.
std::string add_security_hint(const core::keymap::Keymap* keymap);

// The loading bars shown while the page moves to another tag.
inline constexpr std::array<double, 4> kSkeletonHeights{34, 72, 140, 260};

// The page's tag: the selection when made, then each different selection, cleared at once
// and taken 1 ms later on the scheduler while it is still selected, so switching tags passes
// through the loading bars. Lives in the running scope.
reactive::Signal<std::optional<core::TagId>> follow_selected_tag(
    const reactive::Signal<std::optional<core::TagId>>& selected,
    std::shared_ptr<animation::Scheduler> scheduler);

// What the body shows for the page's tag and the window's selection.
enum class BodyState : uint8_t { Empty, Loading, Members, NoMembers };

// "Open in Compare": the rows' tickers, in order, empties skipped; nothing without any.
void open_members_in_compare(const std::vector<MemberRow>& rows,
                             const reactive::Signal<std::optional<std::vector<std::string>>>& request);
// "Export CSV": every row through the save dialog; the export reports success and failure.
void export_tag_members(const std::vector<MemberRow>& rows, platform::FileChooser& chooser,
                        const core::config::LayeredConfig& config, core::Date today);

}  // namespace vek::app::tags
