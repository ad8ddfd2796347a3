#include "app/logic/kit/components/table/display_rows.h"

namespace vek::app::components::table {

std::string rows_count_text(size_t count) { return std::to_string(count) + " rows"; }

}  // namespace vek::app::components::table
