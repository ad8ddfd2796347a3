// The chart inspector's Events tab on fixtures: a held M ticker's notes with their via
// captions and the layers on, the master switch off (dimmed), a pane without subjects,
// Show all, a row asking to delete, the note editor open and a narrow inspector.

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/logic/kit/animation/scheduler.h"
#include "app/logic/kit/theme/colors.h"
#include "app/ui/kit/toolkit/bindings.h"
#include "app/ui/pages/chart/inspector/events_panel_view.h"
#include "app/ui/pages/notes/editor/note_editor_view.h"
#include "bench/support/portfolio.h"
#include "tools/gallery/sheet.h"

namespace vek::app::ui::gallery {

namespace {
namespace inspector_events_parts {

namespace ins = app::inspector;
using K = core::PaneSubject::Kind;

// Stands in wherever the note editor asks for a scheduler; as it keeps no state, one instance can
// serve several editors.
class StillScheduler final : public app::animation::Scheduler {
 public:
  // The callback is discarded, so work the editor puts off through it never runs and can't alter
  // the picture.
  void schedule_once(std::chrono::milliseconds, std::function<void()>) override {}
};

struct Fixture {
  std::vector<core::UserEvent> notes;
  std::vector<core::Tag> tags;
  state::SymbolTagMap symbol_tags;
  std::string ticker;  // the held ticker with the most notes reached through a tag
  // The last day of the generated data and not the clock's date, so the day of rendering doesn't
  // change what the panel treats as today.
  core::Date today{};
};

// Built on the first call and kept until the program ends, so the panels share one generated
// portfolio and the reference stays valid. The notes and tags are copied out because the portfolio
// itself is gone when the lambda returns.
const Fixture& fixture() {
  static const Fixture f = [] {
    const bench::Portfolio gen = bench::generate(bench::Size::M);
    Fixture out;
    out.notes = gen.notes;
    out.tags = gen.tags;
    out.today = gen.last_day;
    // Two passes: the tag lists grow here, then each is frozen into a shared constant vector for
    // the map that the panels take. A security without tags gets no entry.
    std::unordered_map<core::SecurityId, std::vector<core::TagId>> by_symbol;
    for (const auto& m : gen.tag_members) by_symbol[m.security].push_back(m.tag);
    std::unordered_map<core::SecurityId, std::shared_ptr<const std::vector<core::TagId>>> map;
    for (auto& [id, tags] : by_symbol)
      map.emplace(id, std::make_shared<const std::vector<core::TagId>>(tags));
    out.symbol_tags = std::make_shared<const decltype(map)>(std::move(map));
    // Tries each holding as the single subject of a pane and counts the note rows that have a via
    // caption.
    size_t best = 0;
    for (const core::Holding& h : gen.holdings) {
      const std::vector<core::PaneSubject> subjects = {{K::Ticker, h.security_id.str()}};
      size_t via = 0;
      const auto rows = ins::pane_note_rows(out.notes, subjects, out.symbol_tags, false);
      for (const auto& r : rows) via += ins::via_label(r, out.tags) ? 1 : 0;
      // The comparison is strict, so the first of two equals stays, and the empty test lets the
      // first holding in even with no such rows. Counts of 0, 3 and 3 choose the first, then the
      // second, and keep it. Without holdings the ticker stays empty.
      if (via > best || out.ticker.empty()) {
        best = via;
        out.ticker = h.security_id.str();
      }
    }
    return out;
  }();
  return f;
}

// Filled by position in the sheet, so the order of the members is part of how it is used.
struct Panel {
  std::vector<core::PaneSubject> subjects;
  core::EventVisibility layers;
  double width = 320;
  std::function<void(QWidget*)> act;
};

void click(QWidget* root, const QString& name) {
  // When several rows share the name, as the delete buttons may, findChild returns one of them, so
  // a single row is clicked.
  if (auto* v = root->findChild<toolkit::View*>(name)) v->dispatch_click();
}

// Handed to the panel as its editor factory: the panel describes the note in the spec, and this
// turns that into the editor's own properties.
QWidget* editor_view(const ui::inspector::PaneNoteEditorSpec& spec) {
  static const auto still = std::make_shared<StillScheduler>();
  notes::NoteEditorProps p;
  // The same signal feeds the link picker and the editor, so both read one list of tags.
  auto tags = reactive::create_signal(fixture().tags);
  p.link_picker_context =
      notes::LinkPickerSources{{}, tags, reactive::create_signal(state::HoldingRows()), still, {}};
  p.note = spec.note;
  // The spec's links seed a new note; when a note is given, they are left out.
  if (!spec.note) p.initial_links = spec.links;
  // The portfolio has a fixed word as its label, the other targets their entity id.
  for (const auto& target : spec.options)
    p.suggestions.push_back(
        {target, target.is<core::NoteLinkTarget::Portfolio>() ? "Portfolio" : target.entity_id()});
  // Saving, closing and deleting go back to the panel's hooks, so the panel decides what follows.
  p.on_save = spec.hooks.save;
  p.on_close = spec.hooks.cancel;
  p.on_delete = spec.hooks.remove;
  p.accounts = reactive::create_signal(std::vector<core::Account>());
  p.tags = tags;
  p.date = spec.date;
  p.end_date = spec.end_date;
  p.compact = true;
  p.open_attachment = [](bool, const std::string&) {};
  p.scheduler = still;
  return notes::note_editor(std::move(p), app::notes::NoteEditorHost{});
}

// Wraps the subjects and layers in a workspace of one pane, gives it to the tab through signals,
// and returns a picture of the result as a parentless label.
QWidget* panel(const Panel& p) {
  const Fixture& f = fixture();
  core::ChartWorkspace ws;
  ws.id = core::WorkspaceId("ws-gallery");
  core::Pane pane;
  pane.symbols = p.subjects;
  pane.events = p.layers;
  ws.panes.push_back(pane);
  ui::inspector::EventsPanelArgs a;
  // Changes to the layers are ignored, so the picture shows those the case was given.
  a.set_visibility = [](size_t, const core::EventVisibility&) {};
  a.pointer_time = reactive::create_signal(std::optional<double>());
  // Index 0 is the one pane pushed above, so this and the workspace have to change together.
  a.pane = reactive::create_signal(size_t{0});
  // A pane with subjects adds the first one's text after a dash; one without stays "Pane 1".
  std::string label = "Pane 1";
  if (!p.subjects.empty()) label += " \u2014 " + p.subjects.front().text;
  a.pane_label = reactive::create_signal(label);
  a.workspace = reactive::create_signal(std::optional<core::ChartWorkspace>(ws));
  a.notes = reactive::create_signal(f.notes);
  a.tags = reactive::create_signal(f.tags);
  a.symbol_tags = reactive::create_signal(f.symbol_tags);
  a.range_setter = reactive::create_signal(ins::RangeSetter());
  a.time_range = reactive::create_signal(core::TimeRange{});
  a.note_request = reactive::create_signal(std::optional<state::ChartNoteDraft>());
  a.today = [today = f.today] { return today; };
  a.editor_view = editor_view;
  auto* frame = toolkit::box(toolkit::Axis::Column, [w = p.width] {
    app::theme::StyleRecord s;
    s.width = app::theme::Length::px(w);
    s.height = app::theme::Length::px(900);
    s.background = app::theme::color(core::theme::ThemeToken::BgSurface);
    s.set_border(1, app::theme::color(core::theme::ThemeToken::BorderDefault));
    return s;
  });
  QWidget* tab = ui::inspector::events_panel(a);
  frame->add(tab);
  frame->setAttribute(Qt::WA_DontShowOnScreen);
  frame->show();
  QApplication::processEvents();
  // The order is fixed: show and handle events so the rows exist, act, settle the changed layout,
  // grab, and only then delete.
  if (p.act) p.act(tab);
  settle_geometry(*frame);
  const QPixmap picture = frame->grab();
  delete frame;
  auto* shown = new QLabel;
  shown->setPixmap(picture);
  // From device pixels back to logical ones: 480 at a ratio of 2 becomes 240.
  shown->setFixedSize(picture.size() / picture.devicePixelRatio());
  return shown;
}

}  // namespace inspector_events_parts
}  // namespace

void inspector_events_sheet(toolkit::View& page) {
  using namespace inspector_events_parts;
  const Fixture& f = fixture();
  const std::vector<core::PaneSubject> held = {{K::Ticker, f.ticker}};
  // The master switch and one layer are off while the others keep their defaults, so the dimmed
  // list shows both states of a layer.
  core::EventVisibility off;
  off.enabled = false;
  off.dividends = false;

  auto* tabs = section(QStringLiteral("Events tab"));
  auto* row = flow(28, 16, app::theme::AlignItems::Start);
  row->add(captioned(QStringLiteral("layers on, a held M ticker's notes"), panel({held, {}, 320, {}})));
  row->add(captioned(QStringLiteral("master off: hidden, layers dimmed"), panel({held, off, 320, {}})));
  row->add(captioned(QStringLiteral("a pane without subjects"), panel({{}, {}, 320, {}})));
  // Starts without subjects, so the notes in the picture come from the click and not from a match
  // with a ticker.
  row->add(captioned(QStringLiteral("Show all"),
                     panel({{}, {}, 320, [](QWidget* w) { click(w, QStringLiteral("events-show-all")); }})));
  // Needs a ticker that has note rows; with none there is no button to click, and the plain list
  // would be pictured.
  row->add(
      captioned(QStringLiteral("a row asking to delete"),
                panel({held, {}, 320, [](QWidget* w) { click(w, QStringLiteral("note-row-delete")); }})));
  row->add(
      captioned(QStringLiteral("\"Add note\": the editor open"),
                panel({held, {}, 320, [](QWidget* w) { click(w, QStringLiteral("events-add-note")); }})));
  row->add(captioned(QStringLiteral("narrow inspector (240 px)"), panel({held, {}, 240, {}})));
  tabs->add(row);
  page.add(tabs);
}

}  // namespace vek::app::ui::gallery
