/*
 * Builds the rail's securities and skipped-lines sections. In the editable review a memo of the
 * unmatched securities' keys decides when the rows and the folded list are rebuilt, while each
 * row's effect and bound texts follow newer plans in place. A choice made in a row goes through
 * choose_security with the page's shared decisions, and the row's effect then takes the decided
 * value from the plan. Read-only, the securities come once from the plan passed in, with no
 * selects. The skipped lines are likewise built once, from the plan's statement.
 */
#include "app/ui/pages/import_review/securities_section_view.h"
#include "app/logic/kit/components/popovers.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/choices.h"
#include "app/logic/pages/import_review/review_cards.h"
#include "app/logic/pages/import_review/review_rail.h"
#include "app/logic/pages/import_review/securities_section.h"
#include "app/logic/pages/import_review/skipped_section.h"
#include "app/ui/kit/components/select.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/import_review/review_cards_view.h"
#include "app/ui/pages/import_review/review_rail_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
using app::theme::StyleRecord;
using toolkit::box;
using toolkit::label;

// Closed, it returns an empty view rather than null, and no row is made until the list is opened,
// so a long matched list costs little while folded.
QWidget* pair_rows(const std::vector<std::pair<std::string, std::string>>& pairs, bool open) {
  if (!open) return new toolkit::View;
  auto* column = box(toolkit::Axis::Column, [] {
    StyleRecord s = logic::full_width_style();
    s.row_gap = 2;
    return s;
  });
  column->setObjectName(QStringLiteral("matched-list"));
  for (const auto& [key, detail] : pairs) {
    auto* row = box(toolkit::Axis::Row, [] {
      StyleRecord s = logic::full_width_style();
      s.column_gap = 8;
      return s;
    });
    auto* k = label(key, logic::pair_key_style);
    k->set_max_lines(1);
    row->add(k);
    auto* d = label(detail, logic::pair_detail_style);
    d->set_max_lines(1);
    row->add(d);
    column->add(row);
  }
  return column;
}

// The open flag lives in the group's own scope and starts false, so a group that is rebuilt comes
// back folded, whatever the person had opened before.
QWidget* matched_group(const logic::SecurityGroups& groups) {
  if (groups.matched.empty()) return new toolkit::View;
  auto* group = box(toolkit::Axis::Column, logic::matched_group_style);
  const auto open = group->scope().run([] { return reactive::create_signal(false); });
  auto* toggle = new toolkit::TextLabel;
  toggle->setObjectName(QStringLiteral("matched-toggle"));
  const size_t count = groups.matched.size();
  // Run in the group's scope so that the binding belongs to the group. The count is a captured
  // number; only opening and closing changes this text.
  group->scope().run(
      [&] { toolkit::bind_text(toggle, [open, count] { return logic::matched_label(open.get(), count); }); });
  toolkit::bind(toggle, app::theme::caption_link_style);
  toggle->set_on_click([open] {
    // Each click flips the flag: false to true, then back to false. It is read untracked because a
    // click handler has nothing to subscribe.
    open.set(!open.get_untracked());
    return toolkit::EventFlow::Stop;
  });
  group->add(toggle);
  auto* area = box(toolkit::Axis::Column, logic::full_width_style);
  // The pairs are worked out once and kept in the closure, so reopening the list needs neither the
  // groups nor the plan.
  toolkit::dyn_child(area, [open, pairs = logic::matched_pairs(groups)]() -> QWidget* {
    const bool shown = open.get();
    // Only `open` may rebuild the list; signals read while the rows are made are not followed.
    return reactive::untrack([&] { return pair_rows(pairs, shown); });
  });
  group->add(area);
  return group;
}
}  // namespace

// `plan` is read only during this call, so it need not outlive it. The closures that run later
// read s.plan instead and keep their own copy of the security or its key, which is why that comes
// by value.
toolkit::View* security_row(const logic::ImportReviewState& s, const core::import::ImportPlan& plan,
                            core::import::PlannedSecurity security) {
  auto* column = box(toolkit::Axis::Column, logic::security_row_style);
  toolkit::View* card = review_card(column);
  card->setObjectName(QStringLiteral("security-row"));
  auto* title = box(toolkit::Axis::Row, logic::security_title_line_style);
  auto* symbol = label(security.key, logic::security_symbol_style);
  symbol->set_max_lines(1);
  title->add(symbol);
  title->add(label(logic::security_row_count_text(security.row_count), logic::security_count_style));
  column->add(title);
  auto* ident = label(logic::security_identification(security), logic::security_identification_style);
  ident->set_max_lines(1);
  column->add(ident);
  // Worked out once from the plan the row is built with; unlike the status below, this line does
  // not follow later plans.
  if (std::string changed = logic::security_name_change_text(&plan, security.key); !changed.empty()) {
    auto* line = label(changed, logic::security_name_change_style);
    line->setObjectName(QStringLiteral("security-name-change"));
    column->add(line);
  }

  // Empty when the plan holds no decision for this key; the security's default choice then stands
  // in, here and in the effect below.
  const std::optional<core::import::SecurityChoice> choice = plan.security_choice(security.key);
  const std::string initial = logic::security_choice_value(choice.value_or(security.default_choice));
  const auto value = card->scope().run([&] { return reactive::create_signal(initial); });
  // The choice shows the decision the commit will make, also one made elsewhere (a row's
  // "Map to existing…"); while this row's picker is open, its "Map to existing…" stays.
  card->scope().run([&] {
    reactive::create_effect([value, plan = s.plan, picker = s.map_target, key = security.key,
                             proposed = security.default_choice] {
      const logic::SharedPlan now = plan.get();
      // Reading the picker also tracks it, so closing it runs the effect again: a "Map to
      // existing…" left without a pick gives way to the decision in the plan. Without a plan the
      // value stays as it was.
      if (!now || picker.get() == key) return;
      const std::string decided = logic::security_choice_value(now->security_choice(key).value_or(proposed));
      // The untracked read keeps the effect from depending on the value it writes, and the
      // comparison spares the select an update when nothing changed.
      if (value.get_untracked() != decided) value.set(decided);
    });
  });
  const logic::RowContext row{security.key, security.description, plan.currency, s.decisions, s.map_target};
  components::SelectSpec select;
  select.options = logic::security_choice_options();
  select.value = value;
  // A function rather than a fixed text, so the trigger follows the value whether the person or
  // the effect above set it.
  select.trigger_text = [value] {
    return app::components::matching_label(logic::security_choice_options(), value.get());
  };
  select.on_change = [value, row](const std::string& chosen) { logic::choose_security(value, row, chosen); };
  select.min_width = 120;
  select.full_width = true;
  toolkit::View* dropdown = components::select(std::move(select));
  dropdown->setObjectName(QStringLiteral("security-choice"));
  column->add(dropdown);

  auto* status = new toolkit::TextLabel;
  status->setObjectName(QStringLiteral("security-status"));
  card->scope().run([&] {
    // The first get() reads the signal, the second takes the raw pointer, which is null without a
    // plan. The temporary shared pointer lives until the end of the full expression, so the plan
    // can't go away during the call.
    toolkit::bind_text(status, [plan = s.plan, security] {
      return logic::security_status_text(plan.get().get(), security);
    });
  });
  // Derives the same text again, so the style switches together with the words when a plan gives
  // or clears a status.
  toolkit::bind(status, [plan = s.plan, security] {
    return logic::security_status_style(!logic::security_status_text(plan.get().get(), security).empty());
  });
  column->add(status);
  return card;
}

QWidget* securities_section(const logic::ImportReviewState& s, const core::import::ImportPlan& plan,
                            bool read_only) {
  auto* body = box(toolkit::Axis::Column, logic::full_width_style);
  if (read_only) {
    const logic::SecurityGroups groups = logic::split_securities(plan);
    if (!groups.fresh.empty()) body->add(text_lines(logic::read_only_security_lines(plan)));
    body->add(matched_group(groups));
  } else {
    // A matched symbol the person maps elsewhere leaves the folded list for a row of its own:
    // the rows follow the grouping of the newest plan, and only its changes rebuild them.
    const auto fresh = body->scope().run([&] {
      // The memo's value is the list of keys, so a new plan with the same keys in the same order
      // leaves the rows alone. If {A, B} becomes {A, B, C} because C was mapped elsewhere, the
      // rows are rebuilt.
      return reactive::create_memo<std::vector<std::string>>([plan = s.plan] {
        return plan.with([](const logic::SharedPlan& p) {
          std::vector<std::string> keys;
          if (p)
            for (const core::import::PlannedSecurity& f : logic::split_securities(*p).fresh)
              keys.push_back(f.key);
          return keys;
        });
      });
    });
    auto* groups_host = box(toolkit::Axis::Column, logic::full_width_style);
    // The keys themselves are not used; reading them is what subscribes this child to their
    // changes.
    toolkit::dyn_child(groups_host, [s, fresh]() -> QWidget* {
      (void)fresh.get();
      // Untracked, since following the plan directly would rebuild the rows at each decision and
      // take away a select in use.
      return reactive::untrack([&]() -> QWidget* {
        auto* column = box(toolkit::Axis::Column, logic::full_width_style);
        const logic::SharedPlan now = s.plan.get_untracked();
        if (!now) return column;
        const logic::SecurityGroups groups = logic::split_securities(*now);
        if (!groups.fresh.empty()) {
          auto* rows = box(toolkit::Axis::Column, logic::rail_rows_style);
          // `now` holds the plan alive while the rows read it.
          for (const core::import::PlannedSecurity& p : groups.fresh) rows->add(security_row(s, *now, p));
          column->add(rows);
        }
        column->add(matched_group(groups));
        return column;
      });
    });
    body->add(groups_host);
  }
  // Read-only passes a finished count, the editable review a function that is bound in the current
  // scope. That is why the call runs in the body's scope: the binding then ends with the body.
  toolkit::View* section =
      read_only ? rail_section(logic::kSecuritiesSection, logic::securities_count_text(plan), body)
                : body->scope().run([&] {
                    return rail_section(
                        logic::kSecuritiesSection,
                        [plan = s.plan]() -> std::string {
                          const logic::SharedPlan now = plan.get();
                          return now ? logic::securities_count_text(*now) : std::string();
                        },
                        body);
                  });
  // Replaces the general "rail-section" name that rail_section has set, so lookups must use this
  // one.
  section->setObjectName(QStringLiteral("securities-section"));
  return section;
}

// Nothing here is bound: warnings belong to the statement, and the rail is rebuilt when a re-read
// brings another one.
QWidget* skipped_section(const logic::ImportReviewState& s, const core::import::ImportPlan& plan,
                         bool read_only) {
  if (!plan.statement) return new toolkit::View;
  // True only in the editable review while the staged import still holds its raw text. The
  // untracked read keeps whoever builds the section from following the staged import.
  const bool raw_kept = !read_only && s.staged_import.with_untracked(
                                          [](const auto& st) { return st && st->raw_text != nullptr; });
  const std::optional<logic::SkippedLines> lines = logic::skipped_lines(*plan.statement, raw_kept);
  if (!lines) {
    // Display none takes this placeholder out of the layout altogether, where a plain empty view
    // would still count as a child.
    auto* none = new toolkit::View;
    StyleRecord hidden;
    hidden.display = app::theme::Display::None;
    none->set_layer(0, hidden);
    return none;
  }
  auto* column = box(toolkit::Axis::Column, logic::skipped_lines_style);
  for (const logic::SkippedLine& l : lines->lines) {
    // The optional line number decides the style, the object name and the click handler alike, so
    // a warning without one neither looks nor acts like a link.
    auto* line = label(l.text, [link = l.line.has_value()] { return logic::warning_line_style(link); });
    line->setObjectName(l.line ? QStringLiteral("skipped-link") : QStringLiteral("skipped-line"));
    if (l.line) {
      // The number is copied out because `lines` is local and gone by the time of a click.
      line->set_on_click([s, n = *l.line] {
        logic::reveal_warning_line(s, n);
        return toolkit::EventFlow::Stop;
      });
    }
    column->add(line);
  }
  if (!lines->more.empty()) column->add(label(lines->more, app::theme::caption_secondary_style));
  toolkit::View* section = rail_section(logic::kSkippedSection, lines->count, review_card(column));
  section->setObjectName(QStringLiteral("skipped-section"));
  return section;
}

}  // namespace vek::app::ui::import_review
