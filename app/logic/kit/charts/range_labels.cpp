/*
 * Turns a time range kind into its fixed short label, and a label into the sentence for a chart
 * with too little data.
 */
#include "app/logic/kit/charts/range_labels.h"

namespace vek::app::charts {

std::string_view range_label(core::TimeRange::Kind kind) {
  using K = core::TimeRange::Kind;
  switch (kind) {
    case K::Day1: return "1D";
    case K::Day5: return "5D";
    case K::Month1: return "1M";
    case K::Month3: return "3M";
    case K::Month6: return "6M";
    case K::Ytd: return "YTD";
    case K::Year1: return "1Y";
    case K::Year3: return "3Y";
    case K::Year5: return "5Y";
    case K::All: return "MAX";
    case K::Custom: return "Custom";
  }
  // Reached only by a value outside the cases above; it reads like All.
  return "MAX";
}

std::string not_enough_data_text(std::string_view range_label) {
  return "Not enough data for " + std::string(range_label) + ". Try a longer range.";
}

}  // namespace vek::app::charts
