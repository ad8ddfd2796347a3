/*
 * Shows the pinned tags as a column of entries and lets one of them be renamed in place. The list
 * first reads the state it depends on, then builds the column untracked, with an editor where the
 * entry of the renamed tag would stand. Clicks, the menu and the editor's keys are handed to
 * functions of app::tags, through closures that hold their own copies because they run long after
 * the build. Enter, Escape and a loss of focus all lead out of the editor, so more than one of
 * them can arrive for the same rename.
 */
#include "app/ui/pages/tags/sidebar_tags_view.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/ui/kit/components/refusal_line.h"
#include "app/ui/kit/components/sidebar_section.h"
#include "app/ui/kit/components/text_input.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"

namespace vek::app::ui::tags {

namespace {
using app::components::EventFlow;
namespace toolkit = ui::toolkit;

// A focus loss of the editor commits the rename (once: a closed editor ignores it).
class FocusOutCommit final : public QObject {
 public:
  // The editor is the parent of the filter and deletes it, so the caller keeps no pointer to it.
  FocusOutCommit(QWidget* editor, std::function<void()> commit)
      : QObject(editor), commit_(std::move(commit)) {
    editor->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The commit runs before the editor has handled the event. The base call then returns false,
    // so the editor still gets its focus loss.
    if (event->type() == QEvent::FocusOut) commit_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> commit_;
};

QWidget* rename_row(const app::tags::SidebarTagsContext& c, const core::TagId& id) {
  auto* block = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  auto* row = toolkit::box(toolkit::Axis::Row, app::tags::rename_row_style);
  row->setObjectName(QStringLiteral("sidebar-tag-rename"));
  auto* field = ui::components::text_input(c.rename_text);
  toolkit::bind(field, app::theme::inline_input_style, 1);
  // Escape has to cancel before the editor goes away: removing a focused editor can bring a focus
  // loss, whose commit is then ignored because the rename is already closed. Return and Enter are
  // the main and the keypad key. Other keys continue to the field, or nothing could be typed.
  field->set_on_key([c, id](const QKeyEvent& e) {
    if (e.key() == Qt::Key_Escape) {
      app::tags::cancel_rename(c, id);
      return EventFlow::Stop;
    }
    if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) {
      app::tags::commit_rename(c, id);
      return EventFlow::Stop;
    }
    return EventFlow::Continue;
  });
  new FocusOutCommit(field->editor(), [c, id] { app::tags::commit_rename(c, id); });
  QPointer<QLineEdit> editor(field->editor());
  // The row isn't in the list yet, so taking the focus waits for a later turn of the event loop.
  // If the list is rebuilt before that, the editor as the timer's context cancels the call.
  // Selecting the whole name lets the first typed letter replace it.
  QTimer::singleShot(0, editor, [editor] {
    if (!editor) return;
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
  });
  row->add(field);
  block->add(row);
  // Why the name was refused, below the editor.
  auto* refusal =
      ui::components::refusal_line(c.rename_refusal, c.rename_text, app::tags::rename_refusal_style);
  refusal->setObjectName(QStringLiteral("sidebar-tag-rename-refusal"));
  block->add(refusal);
  return block;
}

QWidget* entry(const app::tags::SidebarTagsContext& c, const core::Tag& tag, core::theme::Color dot,
               const std::vector<core::TagId>& shown) {
  ui::components::SidebarRowSpec spec;
  spec.title = tag.name;
  spec.leading = ui::components::SidebarDot{dot};
  spec.kind = app::components::SidebarRowKind::Secondary;
  spec.on_click =
      std::make_shared<const std::function<void()>>([c, id = tag.id] { app::tags::click_pinned_tag(c, id); });
  // Passed as a function and not as a value, so the list itself doesn't depend on which tag is
  // active and needn't be rebuilt when that changes.
  spec.is_active = std::make_shared<const std::function<bool()>>(
      [c, id = tag.id] { return app::tags::pinned_tag_active(c, id); });
  // The menu works on the tag as it stood at the build. That copy stays current because a change
  // to the tags builds the entries again.
  spec.on_context_menu =
      std::make_shared<const std::function<void(double, double)>>([c, tag, shown](double x, double y) {
        auto items = app::tags::pinned_tag_menu(c, tag, shown);
        // Both signals change in one batch, so no effect sees the new items with the old position.
        reactive::batch([&] {
          c.app.overlays.context_menu_items.set(std::move(items));
          c.app.overlays.context_menu_position.set(state::WindowPoint{x, y});
        });
      });
  toolkit::View* row = ui::components::sidebar_section(std::move(spec));
  row->setObjectName(QStringLiteral("sidebar-tag-entry"));
  return row;
}
}  // namespace

QWidget* sidebar_tag_list(const app::tags::SidebarTagsContext& c) {
  auto* host = toolkit::box(toolkit::Axis::Column, [] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::percent(100);
    return s;
  });
  host->setObjectName(QStringLiteral("sidebar-tag-list"));
  toolkit::dyn_child(host, [c]() -> QWidget* {
    // A value the entries need must be read here, before `untrack`; read inside it, its changes
    // wouldn't rebuild the list.
    const std::vector<core::Tag> pinned = app::tags::pinned_tags(c.app.subject.tags.get());
    const state::TagColorMap colors = c.app.subject.tag_colors.get();
    const core::theme::ThemeKind kind = c.app.prefs.theme.get().kind;
    const std::optional<core::TagId> renaming = c.renaming.get();
    return reactive::untrack([&]() -> QWidget* {
      auto* column = toolkit::box(toolkit::Axis::Column, [] {
        app::theme::StyleRecord s;
        s.width = app::theme::Length::percent(100);
        return s;
      });
      if (pinned.empty()) {
        auto* line = toolkit::label(app::tags::kNoPinnedTags, app::tags::no_pinned_tags_style);
        line->setObjectName(QStringLiteral("sidebar-tags-empty"));
        column->add(line);
        return column;
      }
      // The ids are gathered in a pass of their own because each entry's menu gets the whole list,
      // the tag being renamed included.
      std::vector<core::TagId> shown;
      for (const core::Tag& t : pinned) shown.push_back(t.id);
      for (const core::Tag& t : pinned) {
        // An empty `renaming` equals no id, so no editor shows; the same holds for the id of a tag
        // that isn't pinned.
        if (renaming == t.id) {
          column->add(rename_row(c, t.id));
          continue;
        }
        // A theme kind other than Light takes the dark colours.
        const core::theme::Color dot =
            app::theme::tag_color(kind == core::theme::ThemeKind::Light ? core::theme::ThemeKind::Light
                                                                        : core::theme::ThemeKind::Dark,
                                  app::tags::pinned_tag_color(colors, t));
        column->add(entry(c, t, dot, shown));
      }
      return column;
    });
  });
  return host;
}

}  // namespace vek::app::ui::tags
