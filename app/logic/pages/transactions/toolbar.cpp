/*
 * Provides the wording and the actions behind the transactions toolbar's sort and export buttons,
 * along with their styles. The sort functions work on an optional table sort and agree on what an
 * unset one means. The export takes its service and dialog from the window's shared handles when
 * it runs, asks for a path, then passes on the page's query and sort.
 */
#include "app/logic/pages/transactions/toolbar.h"

#include <chrono>
#include <ctime>
#include <utility>

#include "app/logic/kit/components/chips.h"
#include "app/logic/kit/theme/colors.h"
#include "app/logic/kit/theme/surface_styles.h"
#include "app/logic/kit/theme/text_styles.h"

namespace vek::app::transactions {

using core::theme::ThemeToken;

std::string sort_label(const std::optional<components::table::TableSort>& sort) {
  const size_t column = sort ? sort->column : 0;
  // These fallbacks must match the {0, true} in flip_sort, or the first click on an unset sort
  // would not reverse what the label shows.
  const bool descending = sort ? sort->descending : true;
  std::string_view words;
  if (column == 0) {
    words = descending ? "Newest first" : "Oldest first";
  } else if (column == 7) {
    words = descending ? "Largest first" : "Smallest first";
  } else {
    words = descending ? "Descending" : "Ascending";
  }
  return std::string(descending ? "\u25bc " : "\u25b2 ") + std::string(words);
}

void flip_sort(reactive::Signal<std::optional<components::table::TableSort>> sort) {
  if (!sort.is_alive()) return;
  // An unset sort becomes {0, true} and is then flipped to {0, false}, so the label goes from
  // "Newest first" to "Oldest first".
  components::table::TableSort next = sort.get_untracked().value_or(components::table::TableSort{0, true});
  next.descending = !next.descending;
  sort.set(next);
}

std::string export_file_name(core::Date today) { return "transactions-" + core::format_date(today) + ".csv"; }

std::optional<std::filesystem::path> ask_export_path(platform::FileChooser& chooser, core::Date today) {
  return chooser.save_file(export_file_name(today));
}

void export_matching(const ExportEnv& env, reactive::Signal<TransactionQuery> query,
                     reactive::Signal<PageSort> sort) {
  // The lock keeps the handles alive until the export returns, even if the window lets go of them
  // while the dialog is open.
  const std::shared_ptr<state::SharedHandles> shared = env.shared.lock();
  if (!shared) return;
  const auto service = shared->callbacks.reads.transactions_export_service;
  const std::shared_ptr<platform::FileChooser> chooser = shared->file_chooser;
  if (!service || !*service || !chooser) return;
  if (!query.is_alive() || !sort.is_alive()) return;
  const std::optional<std::filesystem::path> path = ask_export_path(*chooser, env.today());
  if (!path) return;
  // The dialog ran the event loop: the page may have gone meanwhile.
  if (!query.is_alive() || !sort.is_alive()) return;
  // The query and sort are read after the dialog closes, so the export uses their values at that
  // moment. Only the listing's filter, sort and direction go to the service.
  const TransactionsPageRequest request{query.get_untracked(), sort.get_untracked(), 0, 0};
  const data::repo::TransactionQuery listing = listing_query(request);
  (*service)(listing.filter, listing.sort, listing.sort_desc, path->string());
}

std::string_view download_icon_svg() {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke="currentColor" )"
         R"(stroke-width="2" stroke-linecap="round" stroke-linejoin="round">)"
         R"(<path d="M12 3v12"/><path d="M8 11l4 4 4-4"/><path d="M4 19h16"/></svg>)";
}

theme::StyleRecord toolbar_button_style() {
  theme::StyleRecord s = theme::ghost_pill_button_style();
  s.align_items = theme::AlignItems::Center;
  return s;
}

theme::StyleRecord toolbar_button_text_style() { return theme::caption_secondary_style(); }

theme::StyleRecord export_icon_style() {
  theme::StyleRecord s;
  s.width = theme::Length::px(12);
  s.height = theme::Length::px(12);
  s.flex_shrink = 0;
  s.color = theme::color(ThemeToken::TextSecondary);
  return s;
}

}  // namespace vek::app::transactions
