/*
 * Draws one gallery page of text styles, with each sample a live label carrying its style. A
 * caption and a style function go into named, which binds the function to a new label; labels
 * gather in a flow, the flow in a section, and the section on the page. The first section is
 * driven by shared_text_styles, so a style added to that list appears here without an edit. The
 * other two sections call style functions that take arguments or live elsewhere, and a new one of
 * those needs its own line.
 */
#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/components/small_views.h"
#include "app/logic/kit/status/status_styles.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/flow_layout.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace text_styles_parts {

using app::theme::StyleRecord;
using core::theme::ThemeToken;

// A label that shows its own style's name in that style.
toolkit::TextLabel* named(const char* name, std::function<StyleRecord()> style) {
  // Captions are read as UTF-8 because some hold characters outside ASCII, such as the marker
  // glyph and the long dash.
  auto* label = new toolkit::TextLabel(QString::fromUtf8(name));
  toolkit::bind(label, std::move(style));
  return label;
}

}  // namespace text_styles_parts
}  // namespace

void text_styles_sheet(toolkit::View& page) {
  using namespace text_styles_parts;
  namespace th = app::theme;
  namespace lc = app::components;
  auto* shared = section(QStringLiteral("Shared text styles"));
  auto* all = flow(22, 8);
  for (const th::NamedStyle& n : th::shared_text_styles()) {
    // This entry is picked out by its exact name. If the list renames it, the test no longer
    // matches and the whole name is drawn in the marker style. The continue keeps it from being
    // added a second time below.
    if (n.name == "caption_accent_marker_style") {
      // An 8 px marker column: the marker glyph, its name beside it.
      auto* marked = new toolkit::View(toolkit::Axis::Row);
      marked->add(named("›", n.style));
      marked->add(named("caption_accent_marker_style", th::caption_secondary_style));
      all->add(marked);
      continue;
    }
    // The temporary string gives named a null-terminated text. It lives to the end of this
    // statement, and by then the label has its own QString copy.
    all->add(named(std::string(n.name).c_str(), n.style));
  }
  // This style takes a colour, so a lambda supplies one; the colour is looked up whenever the
  // lambda runs, not once while the page is built.
  all->add(named("body_strong_style (accent)",
                 [] { return th::body_strong_style(th::color(core::theme::ThemeToken::TextAccent)); }));
  shared->add(all);
  page.add(shared);

  auto* days = section(QStringLiteral("Calendar days: selected_caption_text_style"));
  auto* dr = flow(22, 8);
  // The first flag is "in month", the second "selected"; the four labels cover every pair, from
  // (true, false) here to (false, true) at the end.
  dr->add(named("in month", [] { return th::selected_caption_text_style(true, false); }));
  dr->add(named("in month, selected (inverse)", [] {
    StyleRecord s = th::selected_caption_text_style(true, true);
    // The accent background and the padding are put on this local record, so the other three day
    // labels show what the style function returns, unchanged.
    s.background = th::color(core::theme::ThemeToken::TextAccent);
    s.set_padding(4, 1);
    return s;
  }));
  dr->add(named("outside month", [] { return th::selected_caption_text_style(false, false); }));
  dr->add(named("outside month, selected", [] { return th::selected_caption_text_style(false, true); }));
  days->add(dr);
  page.add(days);

  auto* views = section(QStringLiteral("Text styles of one view"));
  auto* vr = flow(22, 8);
  vr->add(named("notice_text_style", [] { return th::notice_text_style(true, true); }));
  vr->add(named("entry_time_style", app::status::entry_time_style));
  vr->add(named("entry_message_style (failed)", [] { return app::status::entry_message_style(true); }));
  vr->add(named("entry_glyph_style",
                [] { return app::status::entry_glyph_style(ThemeToken::EventEarnings, 14); }));
  // The sign is given twice, in the text and in the last flag, and the two must agree: "+4.2%"
  // goes with true, "-1.3%" with false.
  vr->add(named("metric_value_style +4.2%", [] { return th::metric_value_style("+4.2%", true, true); }));
  vr->add(named("metric_value_style -1.3%", [] { return th::metric_value_style("-1.3%", true, false); }));
  vr->add(named("note_group_header_style", th::note_group_header_style));
  vr->add(named("key_stat_value_style", [] { return th::key_stat_value_style("24.1"); }));
  vr->add(named("key_stat_value_style —", [] { return th::key_stat_value_style("—"); }));
  vr->add(named("filter_chip_label_style", [] { return lc::filter_chip_label_style(std::string("2")); }));
  // The value text leaves its colour to the chip around it.
  auto* chip = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(chip, [] { return lc::chip_style({}, true); });
  chip->add(named("chip_value_text_style", lc::chip_value_text_style));
  vr->add(chip);
  vr->add(named("caption_label_style", lc::caption_label_style));
  views->add(vr);
  page.add(views);
}

}  // namespace vek::app::ui::gallery
