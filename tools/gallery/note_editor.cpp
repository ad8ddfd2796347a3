// The note editor panel on fixtures: the full layout with its properties closed and open
// (the link picker's card under "+ Link"), a new empty note, the error line, the compact
// layout at 360 px with its footer and delete control, and the readable width off; and the
// notice of text kept beside a note that no save took.
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/pages/notes/editor/note_editor_view.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {
namespace {
namespace note_editor_sheet_parts {

using namespace std::chrono;
using app::theme::Length;
using app::theme::StyleRecord;
using core::NoteLinkTarget;

// Holds what it is given and never runs it: no field takes the focus, no status turns.
class StillScheduler final : public app::animation::Scheduler {
 public:
  void schedule_once(milliseconds, std::function<void()>) override {}
};

core::UserEvent fixture_note() {
  using K = core::NoteAttachmentKind;
  core::UserEvent n = *core::UserEvent::create(
      core::UserEventId("ue-gallery"), core::NoteScope::portfolio(), core::Date{year{2024}, month{3}, day{1}},
      core::Date{year{2024}, month{3}, day{5}}, "Q1 review: margins and the services mix",
      std::string("# Margins\n\nGross margin held at **46 %** while services grew.\n\n"
                  "- Services up 14 %\n- Hardware flat\n\n> Watch the April guidance.\n"),
      std::string("teal"), {}, {});
  n.links = {NoteLinkTarget::security(core::SecurityId("AAPL")), NoteLinkTarget::tag(core::TagId("t-growth")),
             NoteLinkTarget::portfolio()};
  n.attachments = {
      {core::AttachmentId("att-1"), K::File, "attachments/ue-gallery/q1-deck.pdf", std::nullopt, {}},
      {core::AttachmentId("att-2"), K::Url, "https://ir.example.com/q1", std::string("ir.example.com"), {}},
  };
  return n;
}

struct Fixtures {
  reactive::Signal<std::vector<core::Tag>> tags;
  reactive::Signal<std::vector<core::Account>> accounts;
  reactive::Signal<state::HoldingRows> holdings;
};

notes::NoteEditorProps props(const Fixtures& f, bool compact, std::optional<core::UserEvent> note) {
  static const auto still = std::make_shared<StillScheduler>();
  notes::NoteEditorProps p;
  p.link_picker_context = notes::LinkPickerSources{{}, f.tags, f.holdings, still, {}};
  p.note = std::move(note);
  p.suggestions = {{NoteLinkTarget::security(core::SecurityId("MSFT")), "MSFT"},
                   {NoteLinkTarget::portfolio(), "Portfolio"}};
  p.on_save = [](core::UserEvent) {};
  p.on_close = [] {};
  p.on_delete = std::make_shared<const std::function<void(const std::string&)>>([](const std::string&) {});
  p.accounts = f.accounts;
  p.tags = f.tags;
  p.date = core::Date{year{2024}, month{3}, day{5}};
  p.compact = compact;
  p.open_attachment = [](bool, const std::string&) {};
  p.scheduler = still;
  return p;
}

struct Host {
  bool readable = true;
  bool properties_open = false;
  bool picker_open = false;
};

app::notes::NoteEditorHost host(const Host& h) {
  app::notes::NoteEditorHost out;
  out.readable_width = reactive::create_signal(h.readable);
  out.properties_open = reactive::create_signal(h.properties_open);
  out.link_picker_open = reactive::create_signal(h.picker_open);
  out.autosave = true;
  return out;
}

// The same, with texts kept beside the note that no save took.
app::notes::NoteEditorHost host_keeping(std::vector<app::notes::KeptCopy> copies) {
  app::notes::NoteEditorHost out = host({});
  out.read_kept = [copies = std::move(copies)](const core::UserEvent&) { return copies; };
  return out;
}

// `height` none: as tall as the editor asks (the dialog's and the side panel's way).
toolkit::View* framed(QWidget* view, double width, std::optional<double> height) {
  auto* holder = new toolkit::View(toolkit::Axis::Column);
  StyleRecord s;
  s.width = Length::px(width);
  s.min_width = Length::px(width);
  if (height) {
    s.height = Length::px(*height);
    s.min_height = Length::px(*height);
  }
  s.background = app::theme::color(core::theme::ThemeToken::BgPrimary);
  s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderSubtle));
  holder->set_layer(0, s);
  holder->add(view);
  return holder;
}

core::Tag tag(const char* id, const char* name, std::optional<core::TagColor> color) {
  core::Tag t;
  t.id = core::TagId(id);
  t.name = name;
  t.color = color;
  return t;
}

}  // namespace note_editor_sheet_parts
}  // namespace

void note_editor_sheet(toolkit::View& page) {
  using namespace note_editor_sheet_parts;
  page.scope().run([&] {
    const Fixtures f{
        reactive::create_signal(std::vector<core::Tag>{tag("t-growth", "Growth", std::nullopt),
                                                       tag("t-income", "Income", core::TagColor::Green)}),
        reactive::create_signal(std::vector<core::Account>()), reactive::create_signal(state::HoldingRows())};
    constexpr double kW = 1000;
    constexpr double kH = 470;

    auto* panels =
        section(QStringLiteral("Note editor panel: full layout (notes page, autosave) and compact"));
    auto* states = flow(32, 24, app::theme::AlignItems::Start);
    // Room on the right for the picker's card, which is wider than what is left of the row.
    auto* open_cell = new toolkit::View(toolkit::Axis::Column);
    StyleRecord room;
    room.width = Length::px(kW + 340);
    open_cell->set_layer(0, room);
    open_cell->add(captioned(
        QStringLiteral("full-open (link picker under + Link)"),
        framed(notes::note_editor(props(f, false, fixture_note()), host({true, true, true})), kW, 620)));
    states->add(open_cell);
    states->add(captioned(QStringLiteral("full-closed"),
                          framed(notes::note_editor(props(f, false, fixture_note()), host({})), kW, kH)));
    states->add(captioned(QStringLiteral("new-empty"),
                          framed(notes::note_editor(props(f, false, std::nullopt), host({})), kW, 300)));

    // A save asked for by the page's command with an end date before the date.
    notes::NoteEditorProps with_error = props(f, false, std::nullopt);
    with_error.initial_title = "Trip notes";
    with_error.end_date = core::Date{year{2024}, month{3}, day{1}};
    app::notes::NoteEditorHost error_host = host({});
    const auto command = reactive::create_signal(std::optional<app::notes::NoteEditorCommand>());
    error_host.command = command;
    auto* error_view = notes::note_editor(std::move(with_error), error_host);
    command.set(app::notes::NoteEditorCommand{1, app::notes::NoteEditorCommand::Save});
    states->add(captioned(QStringLiteral("error-line"), framed(error_view, kW, 300)));
    states->add(
        captioned(QStringLiteral("readable-off"),
                  framed(notes::note_editor(props(f, false, fixture_note()), host({false})), kW, kH)));
    states->add(
        captioned(QStringLiteral("compact (360 px, footer and delete)"),
                  framed(notes::note_editor(props(f, true, fixture_note()), host({true, true, false})), 360,
                         std::nullopt)));
    panels->add(states);
    page.add(panels);
  });
}

// The notice of a kept copy over the note it belongs to: one copy, two (the count after the
// name), a file name that takes the line's width, and the compact layout at 360 px.
void note_kept_copy_sheet(toolkit::View& page) {
  using namespace note_editor_sheet_parts;
  page.scope().run([&] {
    const Fixtures f{reactive::create_signal(std::vector<core::Tag>{tag("t-growth", "Growth", std::nullopt)}),
                     reactive::create_signal(std::vector<core::Account>()),
                     reactive::create_signal(state::HoldingRows())};
    using app::notes::KeptCopy;
    const KeptCopy first{"Portfolio/Q1 review (unsaved in Vek).txt", "Services grew faster than hardware."};
    const KeptCopy second{"Portfolio/Q1 review (unsaved in Vek) 2.txt", "Watch the April guidance."};
    const KeptCopy long_name{
        "Portfolio/Q1 review: margins, the services mix and the April guidance call (unsaved in Vek).txt",
        "Margins held."};
    auto* section_view = section(QStringLiteral("Note editor: text kept beside the note that no save took"));
    auto* states = flow(32, 24, app::theme::AlignItems::Start);
    states->add(captioned(
        QStringLiteral("one kept copy"),
        framed(notes::note_editor(props(f, false, fixture_note()), host_keeping({first})), 1000, 520)));
    states->add(
        captioned(QStringLiteral("two kept copies (the oldest shown)"),
                  framed(notes::note_editor(props(f, false, fixture_note()), host_keeping({first, second})),
                         1000, 520)));
    states->add(captioned(
        QStringLiteral("a long file name"),
        framed(notes::note_editor(props(f, false, fixture_note()), host_keeping({long_name})), 1000, 520)));
    states->add(
        captioned(QStringLiteral("compact (360 px)"),
                  framed(notes::note_editor(props(f, true, fixture_note()), host_keeping({first, second})),
                         360, std::nullopt)));
    section_view->add(states);
    page.add(section_view);
  });
}

}  // namespace vek::app::ui::gallery
