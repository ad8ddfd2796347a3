#include "app/logic/kit/components/table/display_rows.h"

#include "core/money_fmt.h"

namespace vek::app::components::table {

std::string rows_count_text(size_t count) {
  // Grouped as every count a person reads, and one row is one.
  return core::money_fmt::group_thousands_whole(core::Decimal(static_cast<int64_t>(count))) +
         (count == 1 ? " row" : " rows");
}

}  // namespace vek::app::components::table
