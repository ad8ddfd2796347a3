#pragma once
// The market card's rows: one per chosen symbol, its ticker, a sparkline or its name, the
// last price and the change, or a dash for a symbol without data; the card's options; and
// the looks of the rows.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logic/kit/components/sparkline.h"
#include "app/logic/pages/overview_grid/styles.h"
#include "app/logic/pages/overview_grid/values.h"
#include "app/logic/window/state/market_data.h"

namespace vek::app::overview_grid {

inline constexpr std::string_view kNoSymbolsChosen = "No symbols chosen. Widget options add some.";

struct MarketOptions {
  std::vector<std::string> symbols;  // as stored; other elements skipped
  bool spark = true;                 // anything but a JSON boolean counts as on
  friend bool operator==(const MarketOptions&, const MarketOptions&) = default;
};
MarketOptions market_options(const WidgetOptions& options);

// What one symbol's row shows.
struct MarketRowView {
  bool found = false;      // the snapshot has the symbol (exact key)
  bool sparkline = false;  // drawn in place of the name
  Token spark_tone = Token::TextPositive;
  std::string name;  // also what a click hands the security page
  std::string price;
  std::optional<double> change_pct;
  TonedText change;  // "+1.25%", "0.00%" neutral, "—" without one
  friend bool operator==(const MarketRowView&, const MarketRowView&) = default;
};
// A sparkline needs the switch on and at least two values; it is drawn in the loss tone
// when the change is present and not at least 0.
MarketRowView market_row_view(const state::MarketSnapshotMap& rows, std::string_view ticker, bool sparklines);
// The entry's series as the sparkline draws it; null below two values.
std::shared_ptr<const components::SparkSeries> market_spark_series(const state::MarketSnapshotMap& rows,
                                                                   std::string_view ticker);

// --- styles ---------------------------------------------------------------------------

// The middle part: grows, may shrink to nothing, centres the sparkline.
StyleRecord market_middle_style();
StyleRecord market_spark_box_style();
StyleRecord market_price_style();
StyleRecord market_missing_style();

}  // namespace vek::app::overview_grid
