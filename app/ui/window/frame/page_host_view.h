#pragma once
// The page area: one container per page, all in the same place, only the current page's
// displayed. A page's content is built the first time it shows or is built ahead, and kept;
// pages that show portfolio data hold the loading or failure panel until it is read.

#include <QWidget>
#include <functional>
#include <map>

#include "app/logic/kit/state/view.h"
#include "app/logic/window/frame/page_host.h"
#include "app/ui/kit/toolkit/view.h"

namespace vek::app::ui::frame {

// Builds a page's content; called once per build of the content.
using PageBuilder = std::function<QWidget*()>;

// When a page switched to shows.
enum class PageShow : uint8_t {
  // At once; the changes that waited while it was hidden run on screen after.
  AtOnce,
  // Once those changes have run, so the old content is not shown, taken down and each rebuilt
  // part laid out on screen: for a page whose parts take their sizes from what they hold,
  // not from the room they are given (a virtual table builds the lines its room shows).
  UpToDate,
};

// The builder of each page. Until a page's own issue registers its builder, the page shows
// a placeholder that names it.
class PageBuilders {
 public:
  void set(state::View page, PageBuilder builder, PageShow show = PageShow::AtOnce) {
    builders_[page] = std::move(builder);
    shows_[page] = show;
  }
  bool has(state::View page) const { return builders_.count(page) != 0; }
  PageBuilder get(state::View page) const;
  PageShow show(state::View page) const;

 private:
  std::map<state::View, PageBuilder> builders_;
  std::map<state::View, PageShow> shows_;
};

// The placeholder content of a page without a builder.
QWidget* placeholder_page(state::View page);

// Writes the log's "nav -> <label>" line once, timed from the recorded page switch to the
// end of the window's first paint after this call (the paint that shows the switched-to
// page); nothing with the log off or no switch recorded. Deleting the returned watcher (a
// child of `host`) cancels it.
QObject* log_first_paint(QWidget* host, state::View page, window::PerfLog log);

// The container of one page.
toolkit::View* page_host(const window::PageHostInputs& in, state::View page, PageBuilder builder,
                         PageShow show = PageShow::AtOnce);

// The thirteen containers, created in start-up order and stacked in the order the area
// keeps (the import review last), inside one full-size column.
toolkit::View* page_area(const window::PageHostInputs& in, const PageBuilders& builders);

}  // namespace vek::app::ui::frame
