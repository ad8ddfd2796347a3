#pragma once
// The customising pieces on real widgets: a section heading, a loading bar, and a sortable
// grid of cards over a surface's item list (only the shown items appear; a drop writes the
// new order keeping the hidden ones in place, then tells the list's persist action).

#include <QString>
#include <functional>
#include <string>

#include "app/logic/kit/sortable/card_grid.h"
#include "app/logic/window/customize/helpers.h"
#include "app/ui/kit/sortable/card_strip.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::customize {

// The heading reads its colour from the theme in force, so a theme switch restyles it.
toolkit::TextLabel* section_heading(const QString& text, core::theme::ThemeToken colour);
toolkit::View* skeleton_bar(double height);

// Cards in the list's order of shown items, each built once while it shows; they glide to
// their new slots when the list changes. With `keep`, only the shown ids it accepts take a
// slot (an id the page has no card for leaves no gap).
sortable::CardStrip* sortable_card_grid(app::customize::PrefList list, app::customize::Persist on_change,
                                        std::function<toolkit::View*(const std::string& id)> card,
                                        app::sortable::CardGridLayout layout,
                                        std::function<bool(const std::string& id)> keep = {});

}  // namespace vek::app::ui::customize
