#include "app/ui/pages/import_review/review_page_view.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/logic/kit/theme/text_styles.h"
#include "app/logic/pages/import_review/review_frame.h"
#include "app/ui/kit/components/button.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/kit/toolkit/text_label.h"
#include "app/ui/pages/import_review/commit_bar_view.h"
#include "app/ui/pages/import_review/discard_dialog_view.h"
#include "app/ui/pages/import_review/review_body_view.h"
#include "reactive/reactive.h"

namespace vek::app::ui::import_review {

namespace logic = app::import_review;

namespace {
using toolkit::text_of;

std::optional<uint64_t> staged_size(const std::optional<state::StagedImport>& staged) {
  if (!staged) return std::nullopt;
  return staged->file_size;
}

std::optional<uint64_t> committed_size(const std::optional<state::ImportSummary>& committed) {
  if (!committed) return std::nullopt;
  return committed->file_size;
}

// The notice strip: rebuilt whenever the notice changes, empty read-only or without one.
toolkit::View* notice_strip(const logic::ImportReviewState& s, bool read_only) {
  auto* host = new toolkit::View(toolkit::Axis::Column);
  host->setObjectName(QStringLiteral("import-review-notice"));
  host->set_layer(0, [] {
    app::theme::StyleRecord st;
    st.width = app::theme::Length::percent(100);
    st.flex_shrink = 0;
    return st;
  }());
  const logic::ReviewMode mode = read_only ? logic::ReviewMode::LastImport : logic::ReviewMode::Review;
  toolkit::dyn_child(host, [s, mode]() -> QWidget* {
    const std::optional<std::string> notice = logic::shown_notice(mode, s.review_notice.get());
    if (!notice) return new toolkit::View;
    auto* strip = new toolkit::View(toolkit::Axis::Row);
    toolkit::bind(strip, logic::notice_strip_style);
    auto* text = new toolkit::TextLabel(QString::fromStdString(*notice));
    toolkit::bind(text, logic::notice_text_style);
    strip->add(text);
    components::ButtonSpec dismiss;
    dismiss.label = std::string(logic::kDismissLabel);
    dismiss.variant = components::ButtonVariant::Secondary;
    dismiss.size = components::ButtonSize::Small;
    dismiss.on_click = std::make_shared<const std::function<void()>>(
        [notice = s.review_notice] { notice.set(std::nullopt); });
    strip->add(components::button(std::move(dismiss)));
    return strip;
  });
  return host;
}
}  // namespace

toolkit::View* review_header(const logic::ImportReviewState& s, const logic::ReviewPageLocal& local) {
  auto* header = new toolkit::View(toolkit::Axis::Row);
  header->setObjectName(QStringLiteral("import-review-header"));
  toolkit::bind(header, logic::review_header_style);

  auto* titles = new toolkit::View(toolkit::Axis::Column);
  toolkit::bind(titles, logic::header_titles_style);
  auto* title = new toolkit::TextLabel(text_of(logic::kPageTitle));
  toolkit::bind(title, app::theme::page_title_text_style);
  titles->add(title);
  auto* source = new toolkit::TextLabel;
  source->setObjectName(QStringLiteral("import-review-source"));
  toolkit::bind(source, logic::source_line_style);
  toolkit::bind_text(source, [s] {
    const logic::SharedPlan plan = s.plan.get();
    return logic::source_line_text(plan.get(), s.staged_import.with(staged_size),
                                   s.committed_import.with(committed_size));
  });
  titles->add(source);
  auto* checksum = new toolkit::TextLabel;
  checksum->setObjectName(QStringLiteral("import-review-checksum"));
  toolkit::bind(checksum, logic::checksum_line_style);
  toolkit::bind_text(checksum, [plan = s.plan] { return logic::checksum_text(plan.get().get()); });
  titles->add(checksum);
  header->add(titles);

  auto* buttons = new toolkit::View(toolkit::Axis::Row);
  toolkit::bind(buttons, logic::header_buttons_style);
  components::ButtonSpec close;
  close.label = std::string(local.read_only ? logic::kCloseLabel : logic::kCancelLabel);
  close.variant = components::ButtonVariant::Secondary;
  close.on_click =
      std::make_shared<const std::function<void()>>([s, local] { logic::request_close(s, local); });
  auto* close_button = components::button(std::move(close));
  close_button->setObjectName(QStringLiteral("import-review-close"));
  buttons->add(close_button);
  if (!local.read_only) buttons->add(commit_button(s, local));
  header->add(buttons);
  return header;
}

toolkit::View* review_page(const logic::ImportReviewState& s, logic::CommitCallback commit_callback,
                           bool read_only) {
  auto* page = new toolkit::View(toolkit::Axis::Column);
  page->setObjectName(read_only ? QStringLiteral("import-review-last-import")
                                : QStringLiteral("import-review-page"));
  toolkit::bind(page, logic::review_page_style);
  page->scope().run([&] {
    const logic::ReviewPageLocal local = logic::make_page_local(s, read_only, std::move(commit_callback));
    page->add(review_header(s, local));
    page->add(notice_strip(s, read_only));
    page->add(review_body(s, read_only));
    page->add(commit_bar(s, read_only));
    install_discard_dialog(page, s, local);
    logic::install_cancel_request_effect(s, local);
  });
  return page;
}

}  // namespace vek::app::ui::import_review
