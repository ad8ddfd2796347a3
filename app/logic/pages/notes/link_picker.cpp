/*
 * Ties the picker's query, highlight and results together and turns the field's keys into a move
 * of the highlight, a pick or a close. A memo computes the results from the search and the
 * opener's lists; the key handler reads them by the highlighted index and hands the chosen target
 * to the opener, without touching the links itself. The remaining functions serve the rows and the
 * field: keys, marks, dot colours and the delayed focus.
 */
#include "app/logic/pages/notes/link_picker.h"

#include <utility>

#include "app/logic/kit/accounts/account_accent.h"
#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/ui_context/ui_context.h"
#include "app/logic/window/display/tag_helpers.h"
#include "core/tag_colors.h"

namespace vek::app::notes {

LinkPicker make_link_picker(const LinkPickerInputs& inputs) {
  LinkPicker picker{make_link_search(), reactive::create_signal(size_t{0}),
                    reactive::create_signal(std::vector<LinkCandidate>())};
  // Depends on the query alone, since the write is untracked. Without the reset, a highlight on
  // the sixth row would stay there when a new query finds only two. The signals are captured by
  // value, and the check covers a highlight that is already gone.
  reactive::create_effect([query = picker.search.query, selected = picker.selected] {
    query.track();
    if (selected.is_alive()) reactive::untrack([&] { selected.set(0); });
  });
  install_link_search(picker.search, inputs.services);
  install_results_memo(picker.results, picker.search, inputs.tags, inputs.holding_rows, inputs.securities,
                       inputs.links);
  return picker;
}

components::EventFlow link_picker_key_down(const LinkPicker& picker, const LinkPickerInputs& inputs,
                                           const keymap::KeyPress& press) {
  using components::EventFlow;
  using keymap::ToolkitKey;
  if (press.kind != keymap::KeyEventKind::Down) return EventFlow::Continue;
  const auto* key = std::get_if<ToolkitKey>(&press.key);
  if (!key) return EventFlow::Continue;
  switch (*key) {
    case ToolkitKey::Enter: {
      const size_t at = picker.selected.get_untracked();
      // The target is copied out so that the callbacks run after the read of the results has
      // ended; a pick may change the links, and with them this list. The bounds check covers an
      // empty list and one that shrank under the highlight.
      std::optional<core::NoteLinkTarget> chosen = picker.results.with_untracked(
          [&](const std::vector<LinkCandidate>& list) -> std::optional<core::NoteLinkTarget> {
            if (at < list.size()) return list[at].target;
            return std::nullopt;
          });
      if (chosen) {
        if (inputs.on_pick) inputs.on_pick(std::move(*chosen));
        if (inputs.on_close) inputs.on_close();
      }
      // Stopped even when there was nothing to pick, so Enter does not go on to the field.
      return EventFlow::Stop;
    }
    case ToolkitKey::ArrowDown:
    case ToolkitKey::ArrowUp: {
      const size_t n = picker.results.with_untracked([](const auto& list) { return list.size(); });
      // An empty list would make the modulo below divide by zero and n - 1 wrap round.
      if (n == 0) return EventFlow::Stop;
      const size_t at = picker.selected.get_untracked();
      // With three rows, down from 2 gives 0 and up from 0 gives 2. The test for 0 keeps the
      // unsigned index from going below zero.
      if (*key == ToolkitKey::ArrowDown) {
        picker.selected.set((at + 1) % n);
      } else {
        picker.selected.set(at == 0 ? n - 1 : at - 1);
      }
      return EventFlow::Stop;
    }
    case ToolkitKey::Escape:
      if (inputs.on_close) inputs.on_close();
      return EventFlow::Stop;
    default: return EventFlow::Continue;
  }
}

// The key copies the label but holds the kind label as a view, so that text must outlive the key.
LinkRowKey link_row_key(size_t position, const LinkCandidate& candidate) {
  return {position, candidate.label, candidate.kind_label};
}

void schedule_field_focus(std::shared_ptr<animation::Scheduler> scheduler, std::function<void()> focus) {
  // The window's context is looked up at the time of the call, so a caller that passes no
  // scheduler must call while that context is current.
  if (!scheduler)
    if (const ui_context::UiContext* context = ui_context::current()) scheduler = context->scheduler;
  if (scheduler && focus) scheduler->schedule_once(kFieldFocusDelay, std::move(focus));
}

std::string_view security_mark_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
         R"(<path d="M3 17l6-6 4 4 7-7"/><path d="M14 8h6v6"/></svg>)";
}

std::string_view portfolio_mark_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="currentColor">)"
         R"(<path d="M9 4a1 1 0 0 0-1 1v2H4a2 2 0 0 0-2 2v10a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2V9a2 2 0 0 0-2-2h-4V5)"
         R"(a1 1 0 0 0-1-1H9zm5 3h-4V6h4v1z"/></svg>)";
}

core::theme::Color tag_dot_color(std::span<const core::Tag> tags, const core::TagId& id) {
  for (const core::Tag& t : tags)
    if (t.id == id) return theme::tag_color(core::shown_tag_color(t));
  return theme::color(core::theme::ThemeToken::TextAccent);
}

// The account's first row decides even when it carries no colour; later rows are not consulted.
core::theme::Color account_dot_color(std::span<const state::HoldingRow> rows, std::string_view account_id) {
  for (const state::HoldingRow& row : rows)
    if (row.account_id == account_id) return accounts::account_accent_color(account_id, row.account_color);
  return accounts::account_accent_color(account_id, std::nullopt);
}

}  // namespace vek::app::notes
