// The link picker on the seeded M portfolio's tags and holdings rows (the empty query, "ms"
// with a remote hit, no match, a search still waiting on the remote service, the highlight
// moved, the 340 px card), the link chips plain and in the accent look, and the suggestion
// row beside "+ File".
#include <QString>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/components/popovers.h"
#include "app/logic/services/workers/snapshot/valuation.h"
#include "app/logic/window/mailbox/snapshot_apply.h"
#include "app/ui/pages/notes/link_chips_view.h"
#include "app/ui/pages/notes/link_picker_view.h"
#include "bench/support/portfolio.h"
#include "data/runtime.h"
#include "data/yahoo/search.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace link_picker_sheet_parts {

using app::theme::Length;
using app::theme::StyleRecord;
using core::NoteLinkTarget;

// Holds what it is given and never runs it: no field takes the focus, so no caret blinks.
class StillScheduler final : public app::animation::Scheduler {
 public:
  // The function is let go when the call returns, so nothing it captured stays alive through this
  // scheduler and no later step of an animation comes.
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

// A remote service that is never reached: its job waits on a clock that does not move.
class SilentRemote final : public data::yahoo::SymbolSearchSource {
 public:
  vek::Result<std::vector<data::yahoo::SymbolHit>, data::DataError> search(std::string_view,
                                                                           size_t) override {
    return std::vector<data::yahoo::SymbolHit>{};
  }
};

struct MLists {
  std::vector<core::Tag> tags;
  std::vector<state::HoldingRow> rows;
  std::vector<core::Account> accounts;
};

// Generates and values the seeded portfolio on the first call and hands out the same lists
// afterwards, so the pickers and chips agree on ids and the cost is paid once.
const MLists& m_lists() {
  static const MLists lists = [] {
    const bench::Portfolio p = bench::generate(bench::Size::M);
    window::AccountsById accounts;
    // The maps hold addresses of elements inside p. The loops must bind by reference, since a copy
    // would leave each pointer aimed at a loop variable that is gone, and p must outlive the
    // valuation.
    for (const auto& a : p.accounts) accounts[a.id.str()] = &a;
    window::SecuritiesById securities;
    for (const auto& s : p.securities) securities[s.id.str()] = &s;
    services::snapshot::QuotesById quotes;
    for (const auto& q : p.quotes) quotes[q.security_id.str()] = &q;
    const auto valued = services::snapshot::value_portfolio(accounts, p.holdings, securities, quotes,
                                                            p.fx_rates(), core::Currency::USD);
    return MLists{p.tags, window::holding_rows(valued.positions), p.accounts};
  }();
  return lists;
}

// A services bundle whose remote job is started and never answered.
window::SymbolSearchServices pending_services() {
  // Clock and runtime are static so that they outlive the function: the bundle carries a handle to
  // the runtime, not the runtime itself. Each call shares the same two.
  static const auto clock = std::make_shared<data::ManualClock>();
  static const std::unique_ptr<data::Runtime> runtime =
      std::move(data::Runtime::create({1, clock, nullptr}).value());
  window::SymbolSearchServices s;
  s.remote = std::make_shared<SilentRemote>();
  s.runtime = std::make_shared<data::RuntimeHandle>(runtime->handle());
  return s;
}

toolkit::View* popover_card(QWidget* content, double width) {
  auto* card = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s = app::components::popover_box_style({0, 0}, width);
  // A popover floats over its window; without position, inset and z-index the card takes its place
  // in the page's flow instead. These have to be cleared before set_layer() is given the record.
  s.position.reset();
  s.inset = {};
  s.z_index.reset();
  s.padding = {};
  s.width = Length::px(width);
  card->set_layer(0, s);
  card->add(content);
  return card;
}

// The card goes on the page, and the state is the handle by which the sheet sets a query or moves
// the highlight after the view is built.
struct Picker {
  QWidget* card;
  app::notes::LinkPicker state;
};

// Builds one picker with signals of its own, so that a query set on one sample leaves the others
// as they were. With the default services no remote source is given, and the local lists are what
// the search has to work on.
Picker picker(const MLists& m, window::SymbolSearchServices services = {}, double width = 280) {
  static const auto still = std::make_shared<StillScheduler>();
  app::notes::LinkPickerInputs in;
  in.services = std::move(services);
  in.on_pick = [](NoteLinkTarget) {};
  in.on_close = [] {};
  in.tags = reactive::create_signal(m.tags);
  in.holding_rows = reactive::create_signal(state::HoldingRows(m.rows));
  in.links = reactive::create_signal(std::vector<NoteLinkTarget>());
  in.scheduler = still;
  const notes::LinkPickerView v = notes::link_picker_view(std::move(in));
  return {popover_card(v.view, width), v.state};
}

// Gives the chips a set width to lay themselves out in, whatever room the flow around them has.
toolkit::View* fixed_width(QWidget* view, double width) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  holder->set_layer(0, s);
  holder->add(view);
  return holder;
}

}  // namespace link_picker_sheet_parts
}  // namespace

void link_picker_sheet(toolkit::View& page) {
  using namespace link_picker_sheet_parts;
  page.scope().run([&] {
    const MLists& m = m_lists();

    auto* pickers = section(QStringLiteral("Link picker (280 px popover, seeded M)"));
    auto* states = flow(32, 24, app::theme::AlignItems::Start);
    states->add(captioned(QStringLiteral("empty query"), picker(m).card));

    Picker narrowed = picker(m);
    narrowed.state.search.query.set("ms");
    // This picker was given no remote source, so the hit a search would bring is put in by hand.
    narrowed.state.search.remote_hits.set({{"MSTR", "MicroStrategy Inc.", "NMS", "EQUITY"}});
    states->add(captioned(QStringLiteral("narrowed: \"ms\" with a remote hit"), narrowed.card));

    Picker none = picker(m);
    none.state.search.query.set("zqxv");
    states->add(captioned(QStringLiteral("no match"), none.card));

    Picker loading = picker(m, pending_services());
    loading.state.search.query.set("gr");
    states->add(captioned(QStringLiteral("loading: remote pending, local matches"), loading.card));

    Picker moved = picker(m);
    moved.state.search.query.set("a");
    // The index counts from 0, so 2 is the third row, two steps below the first.
    moved.state.selected.set(2);
    states->add(captioned(QStringLiteral("\"a\", highlight moved down twice"), moved.card));

    Picker card = picker(m, {}, 340);
    states->add(captioned(QStringLiteral("properties panel card (340 px)"), card.card));
    pickers->add(states);
    page.add(pickers);

    const auto tags = reactive::create_signal(m.tags);
    // The seeded accounts carry no nicknames; the first is named as its holdings rows label it.
    std::vector<core::Account> named = m.accounts;
    // The change goes to a copy, as the shared lists are const. Rows of other accounts are passed
    // over; if several rows match, the last one's label stays. With no accounts the loop changes
    // nothing.
    for (const state::HoldingRow& r : m.rows)
      if (!named.empty() && r.account_id == named.front().id.str()) named.front().nickname = r.account_label;
    const auto accounts = reactive::create_signal(named);
    std::vector<NoteLinkTarget> list{NoteLinkTarget::portfolio()};
    // The seeded tag and account go in when there are any, since front() on an empty vector is
    // undefined. With both, the list has six targets; the last two use ids written out here
    // instead of ids from the seeded lists, to show chips whose name is not found.
    if (!m.tags.empty()) list.push_back(NoteLinkTarget::tag(m.tags.front().id));
    if (!named.empty()) list.push_back(NoteLinkTarget::account(named.front().id));
    list.push_back(NoteLinkTarget::security(core::SecurityId("MSFT")));
    list.push_back(NoteLinkTarget::account(core::AccountId("acct-without-a-name-in-the-collection")));
    list.push_back(NoteLinkTarget::tag(core::TagId("t-unknown")));
    const auto links = reactive::create_signal(list);

    auto* chips = section(QStringLiteral("Link chips"));
    auto* chip_states = flow(40, 16, app::theme::AlignItems::Start);
    chip_states->add(captioned(QStringLiteral("plain: a note's links (360 px)"),
                               fixed_width(notes::link_chips(links, tags, accounts), 360)));
    chip_states->add(
        captioned(QStringLiteral("accent: the note list's filters (360 px)"),
                  fixed_width(notes::link_chips(links, tags, accounts, notes::LinkChipLook::Accent), 360)));
    chips->add(chip_states);
    page.add(chips);

    auto* suggestions = section(QStringLiteral("Suggestions beside + File"));
    auto* suggestion_states = flow(40, 16, app::theme::AlignItems::Start);
    std::vector<app::notes::LinkSuggestion> offered{
        {NoteLinkTarget::portfolio(), "Portfolio"},
        {NoteLinkTarget::security(core::SecurityId("MSFT")), "MSFT"},
        {NoteLinkTarget::security(core::SecurityId("NVDA")), "NVDA"},
        {NoteLinkTarget::tag(core::TagId("growth")), "Growth"}};
    // One of the four offered targets is already linked, so the row is left with MSFT, NVDA and
    // Growth.
    const auto some = reactive::create_signal(std::vector<NoteLinkTarget>{NoteLinkTarget::portfolio()});
    auto* row = new toolkit::View(toolkit::Axis::Row);
    StyleRecord gap;
    gap.column_gap = 6;
    gap.align_items = app::theme::AlignItems::Center;
    row->set_layer(0, gap);
    row->add(notes::link_suggestion_chips(some, offered));
    app::notes::AttachmentEdit edit;
    edit.attachments = reactive::create_signal(std::vector<core::NoteAttachment>());
    edit.error = reactive::create_signal(std::optional<std::string>());
    row->add(notes::add_file_button(edit, nullptr, {}));
    suggestion_states->add(captioned(QStringLiteral("the portfolio linked: three left, then + File"), row));
    // These must name the same targets as the offered list; one added there and not here would
    // leave a chip in a sample meant to be empty.
    const auto all_linked = reactive::create_signal(std::vector<NoteLinkTarget>{
        NoteLinkTarget::portfolio(), NoteLinkTarget::security(core::SecurityId("MSFT")),
        NoteLinkTarget::security(core::SecurityId("NVDA")), NoteLinkTarget::tag(core::TagId("growth"))});
    // The set width keeps room on the page for a row that has nothing in it.
    auto* empty_row = fixed_width(notes::link_suggestion_chips(all_linked, offered), 200);
    suggestion_states->add(captioned(QStringLiteral("every suggestion linked: empty"), empty_row));
    suggestions->add(suggestion_states);
    page.add(suggestions);
  });
}

}  // namespace vek::app::ui::gallery
