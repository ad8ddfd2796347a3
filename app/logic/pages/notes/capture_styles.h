#pragma once
// The looks of the quick capture dialog that the note editor's styles do not already give.

#include <string_view>

#include "app/logic/kit/theme/style_record.h"

namespace vek::app::notes {

// The body row's icon: lines of text.
std::string_view body_icon_svg();

theme::StyleRecord capture_root_style();
theme::StyleRecord capture_title_style();
theme::StyleRecord capture_links_row_style();
theme::StyleRecord capture_buttons_style();

}  // namespace vek::app::notes
