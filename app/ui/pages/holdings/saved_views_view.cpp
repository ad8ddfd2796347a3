/*
 * Builds the Views section so that it follows the shared holdings signals without being built
 * again as a whole. One name form is made per section and copied into the pills, the save button
 * and the name field, so that all of them work on the same form state. A pill keeps its view's id
 * and looks the row up in the shared list when it needs it. The button and the field sit in slots
 * that read their conditions tracked and build their content untracked, so only the conditions
 * decide when that content is replaced.
 */
#include "app/ui/pages/holdings/saved_views_view.h"

#include <QByteArray>
#include <QMouseEvent>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/components/small_views.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/svg_icon.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::holdings {

namespace {
namespace toolkit = ui::toolkit;
using core::theme::ThemeToken;

// Raised in saved_view_pill and not reset here, so a check compares the count before and after a
// change.
thread_local uint64_t pills_built = 0;

// A pill that hands its right press to the menu, at the pointer in window coordinates.
class Pill final : public toolkit::View {
 public:
  // `on_menu` must hold a callable: a right press calls it without testing it first.
  explicit Pill(std::function<void(QPoint)> on_menu)
      : toolkit::View(toolkit::Axis::Row), on_menu_(std::move(on_menu)) {}

 protected:
  // A right press ends here and does not reach the base class, which gets the presses of the other
  // buttons.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::RightButton) {
      // The event's position counts from the pill's own corner. In a pill whose corner is at (200,
      // 60) in the window, a press at (5, 4) is handed on as (205, 64).
      on_menu_(mapTo(window(), event->position().toPoint()));
      event->accept();
      return;
    }
    toolkit::View::mousePressEvent(event);
  }

 private:
  std::function<void(QPoint)> on_menu_;
};

// Finds the row as it stands now. It returns a copy, since a reference into the signal's list
// could dangle once the list changes, and an empty optional when the id is no longer there.
std::optional<state::SavedViewRow> listed(const state::AppState& s, const std::string& id) {
  return s.holdings.saved_views.with([&](const std::vector<state::SavedViewRow>& rows) {
    for (const state::SavedViewRow& r : rows)
      if (r.id == id) return std::optional(r);
    // Spelled out because both returns must have one type for the lambda's result to be deduced; a
    // bare std::nullopt would not compile.
    return std::optional<state::SavedViewRow>();
  });
}

// Two crossing rounded bars, 11 px, in the text colour.
constexpr const char* kPlusSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 11 11" fill="currentColor">)"
    R"(<rect x="4.75" y="0" width="1.5" height="11" rx="0.75"/><rect x="0" y="4.75" width="11" height="1.5" rx="0.75"/></svg>)";
}  // namespace

uint64_t saved_view_pills_built() { return pills_built; }

QWidget* saved_view_pill(const state::AppState& s, const app::holdings::ViewNameForm& form,
                         const state::SavedViewRow& view) {
  ++pills_built;
  // Copied out because `view` is only a reference, while the handlers below run long after this
  // call.
  const std::string id = view.id;
  auto* pill = new Pill([s, form, id](QPoint at) {
    // Looked up at the press, so the menu gets the current row after a rename or a star, and does
    // not open for a view that has left the list.
    if (auto now = listed(s, id))
      app::holdings::saved_view_menu(s.prefs, s.overlays, s.holdings, s.shared, form, *now,
                                     {double(at.x()), double(at.y())});
  });
  pill->setObjectName(QStringLiteral("saved-view-pill"));
  pill->setProperty("view_id", QString::fromStdString(id));
  // When the active id goes from "a" to "b", pill "a" now compares false and pill "b" true, so
  // both restyle in place.
  toolkit::bind(pill, [active = s.holdings.active_saved_view, id] {
    return app::holdings::saved_view_pill_style(active.get() == id);
  });
  auto* name = new toolkit::TextLabel(toolkit::text_of(app::holdings::saved_view_pill_text(view)));
  // Lets presses fall through to the pill, which holds the click and menu handlers.
  name->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The text from build time stands in if the row leaves the list while the pill is still there.
  toolkit::bind_text(name, [s, id, fallback = app::holdings::saved_view_pill_text(view)] {
    const auto now = listed(s, id);
    return now ? app::holdings::saved_view_pill_text(*now) : fallback;
  });
  pill->add(name);
  pill->set_on_click([s, id] {
    app::holdings::toggle_saved_view(s.prefs, s.holdings, id);
    return toolkit::EventFlow::Stop;
  });
  return pill;
}

QWidget* save_view_button(const state::AppState& s, const app::holdings::ViewNameForm& form) {
  auto* button = new toolkit::View(toolkit::Axis::Row);
  button->setObjectName(QStringLiteral("save-view-button"));
  // This can be false while the button is on show, since the section also keeps it while the name
  // form is open.
  toolkit::bind(button, [dirty = s.holdings.filters_active] {
    return app::holdings::save_view_button_style(dirty.get());
  });
  auto* plus = new toolkit::SvgIcon(QByteArray(kPlusSvg));
  plus->setAttribute(Qt::WA_TransparentForMouseEvents);
  toolkit::bind(plus, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::px(11);
    st.height = app::theme::Length::px(11);
    st.flex_shrink = 0;
    return st;
  });
  button->add(plus);
  auto* text = toolkit::label("Save view", app::holdings::save_view_label_style);
  text->setAttribute(Qt::WA_TransparentForMouseEvents);
  button->add(text);
  button->set_on_click([s, form] {
    app::holdings::open_save_view_form(s.holdings, form);
    return toolkit::EventFlow::Stop;
  });
  return button;
}

QWidget* view_name_field(const state::AppState& s, const app::holdings::ViewNameForm& form) {
  auto* field = ui::components::form_field(
      form.name, QStringLiteral("View name"), [s, form](const keymap::KeyPress& key) {
        // The time is read at the key press, not when the field is built.
        return app::holdings::on_view_name_key(s.prefs, s.holdings, s.shared, form, key, core::now_utc());
      });
  field->setObjectName(QStringLiteral("view-name-field"));
  ui::toolkit::bind(field, app::holdings::view_name_field_style, 2);
  // Focus goes to the inner editor, which takes the typing, and not to the field around it.
  ui::toolkit::request_focus(field->editor());
  return field;
}

QWidget* saved_views_section(const state::AppState& s) {
  auto* section = toolkit::box(toolkit::Axis::Row, app::holdings::saved_views_section_style);
  section->setObjectName(QStringLiteral("saved-views"));
  section->scope().run([&] {
    const app::holdings::ViewNameForm form = app::holdings::make_view_name_form(s.holdings);
    auto* caption = ui::components::caption_label("Views");
    caption->setObjectName(QStringLiteral("saved-views-caption"));
    // After adding it: adding shows a child.
    section->add(caption);
    toolkit::show_when(caption, [views = s.holdings.saved_views] {
      return views.with([](const std::vector<state::SavedViewRow>& rows) {
        return app::holdings::has_holdings_views(rows);
      });
    });

    auto* pills = toolkit::box(toolkit::Axis::Row, app::holdings::saved_views_section_style);
    pills->setObjectName(QStringLiteral("saved-view-pills"));
    // A pill kept for its id is not built again when its row changes, which is why saved_view_pill
    // binds its text to a fresh lookup instead of using `v` alone.
    toolkit::keyed_list<state::SavedViewRow, std::string>(
        pills, [views = s.holdings.saved_views] { return app::holdings::holdings_saved_views(views.get()); },
        [](const state::SavedViewRow& v) { return v.id; },
        [s, form](const state::SavedViewRow& v) { return saved_view_pill(s, form, v); });
    section->add(pills);

    auto* button_slot = new toolkit::View(toolkit::Axis::Row);
    // Active filters are enough to show the button, and form.open is then not even read. With no
    // active filters the button stays only while the form is open.
    toolkit::dyn_child(button_slot, [s, form]() -> QWidget* {
      if (!s.holdings.filters_active.get() && !form.open.get()) return nullptr;
      return reactive::untrack([&] { return save_view_button(s, form); });
    });
    section->add(button_slot);

    auto* form_slot = new toolkit::View(toolkit::Axis::Row);
    // Closing the form drops the field, so opening it again builds a new one that asks for focus
    // anew.
    toolkit::dyn_child(form_slot, [s, form]() -> QWidget* {
      if (!form.open.get()) return nullptr;
      return reactive::untrack([&] { return view_name_field(s, form); });
    });
    section->add(form_slot);
  });
  return section;
}

QWidget* saved_view_notice(const state::AppState& s) {
  auto* slot = toolkit::box(toolkit::Axis::Row, app::holdings::saved_view_notice_slot_style);
  slot->setObjectName(QStringLiteral("saved-view-notice-slot"));
  // The slot stays in place with its style; only the line inside comes and goes, and a new message
  // gets a new line.
  toolkit::dyn_child(slot, [notice = s.holdings.saved_view_notice]() -> QWidget* {
    const std::optional<std::string> text = notice.get();
    if (!text) return nullptr;
    return reactive::untrack([&] {
      auto* line = toolkit::label(*text, app::holdings::saved_view_notice_style);
      line->setObjectName(QStringLiteral("saved-view-notice"));
      return line;
    });
  });
  return slot;
}

}  // namespace vek::app::ui::holdings
