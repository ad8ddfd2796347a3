// Notes as the real window loads them from the seeded M portfolio (and one note written in
// every construct of the dialect): every line of every body is analysed, previewed and given
// attributes by the editor's styling, none of them outside its line; and the rich note read
// in the reading view's markdown, in a bare host, shows its table, and a click on its link
// reaches the opener once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/logic/kit/components/code_text_attrs.h"
#include "app/logic/kit/platform/opener.h"
#include "app/logic/pages/notes/markdown_styling.h"
#include "app/tests/vek_harness.h"
#include "app/ui/kit/components/markdown/renderer.h"
#include "data/repo/notes.h"
#include "data/repo/repository.h"

namespace vek::app::testing {
namespace {

// One test drives everything inside a single harness run. A rich note is stored before the app
// starts, then each loaded body is wrapped in a line-splitting document that the styling reads,
// and what the styling returns for a line is checked against that line's length in bytes. After
// that the reading view is built from the same text in a scope of its own, and the recording
// opener behind its link handler shows what a click asked for.
class BodyLines : public notes::StylingDocument {
 public:
  explicit BodyLines(std::string_view body) {
    // Each line keeps its line feed, so "a\nb" gives "a\n" and "b", while "a\n" gives one line and
    // no empty one after it.
    while (!body.empty()) {
      const size_t lf = body.find('\n');
      const size_t take = lf == std::string_view::npos ? body.size() : lf + 1;
      lines_.emplace_back(body.substr(0, take));
      body.remove_prefix(take);
    }
    // An empty body still counts as one empty line; without it last_line() would wrap around from
    // zero.
    if (lines_.empty()) lines_.emplace_back();
  }
  uint64_t revision() const override { return 1; }
  std::string line_text(size_t line) const override { return lines_.at(line); }
  size_t last_line() const override { return lines_.size() - 1; }
  bool has_phantom_text(size_t) const override { return false; }
  size_t count() const { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
};

class CountingOpener final : public platform::Opener {
 public:
  Result<Unit, platform::OpenError> open(const platform::OpenTarget& target) override {
    opened.push_back(target.text);
    return Unit{};
  }
  Result<Unit, platform::OpenError> reveal(const std::filesystem::path&) override { return Unit{}; }
  std::vector<std::string> opened;
};

// The euro sign takes three bytes in UTF-8, so byte offsets and character counts differ on its
// line. The space after \xAC also ends the hex escape.
constexpr const char* kEveryConstruct =
    "# Thesis\r\n## Risks *and* `ARR`\n- item **bold** and [link](https://ir.example/q3)\n"
    "- [ ] open task\n  - [x] done ~~struck~~\n12) ordered\n> quoted **words**\n\n"
    "| Year | \xE2\x82\xAC rev |\n|---|---:|\n| 2024 | *12* |\n|-\nplain `code` _it_ ***both***\n";

TEST(NoteMarkdownEndToEnd, EverySeededNoteLineStylesInsideItsLine) {
  Harness harness(Seed::M);
  ASSERT_TRUE(harness.with_repository([](data::SqliteRepository& repo) {
    auto note = core::UserEvent::create(
        core::UserEventId("ue-markdown"), core::NoteScope::portfolio(),
        core::Date{std::chrono::year{2024}, std::chrono::month{3}, std::chrono::day{1}}, std::nullopt,
        "Every construct", std::string(kEveryConstruct), std::nullopt, core::Instant{}, core::Instant{});
    ASSERT_TRUE(note.ok());
    ASSERT_TRUE(data::repo::save_note(repo, *note, data::stored::AuditActor::User, false).ok());
  }));
  // A failed ASSERT inside this lambda leaves only the lambda, so the check on how the run ended
  // is still reached.
  const Ended run = harness.run([&](Running& app) {
    ASSERT_TRUE(app.wait_for_startup());
    const auto& notes_signal = app.state().subject.notes;
    // More than one note means that seeded notes have arrived too, not just the one written above.
    ASSERT_TRUE(app.wait_until([&] { return notes_signal.get_untracked().size() > 1; }));
    size_t lines = 0;
    bool rich = false;
    for (const core::UserEvent& note : notes_signal.get_untracked()) {
      rich = rich || note.id.str() == "ue-markdown";
      auto doc = std::make_shared<BodyLines>(note.body.value_or(""));
      auto styling = notes::make_markdown_styling(doc, components::code_text_attrs());
      for (size_t l = 0; l < doc->count(); ++l, ++lines) {
        // Every other line holds the caret, at a column that walks through the line.
        if (l % 2 == 0) notes::move_caret(*styling, l, l % (doc->line_text(l).size() + 1));
        const std::string text = doc->line_text(l);
        const auto spans = notes::line_spans(*styling, l);
        for (const auto& r : spans->runs) ASSERT_TRUE(r.start < r.end && r.end <= text.size()) << text;
        for (const auto& m : spans->spans) ASSERT_TRUE(m.start < m.end && m.end <= text.size()) << text;
        // Replacements must come in order without overlapping. The shown length follows them: in a
        // 10-byte line, hiding bytes 0 to 2 leaves 8, and putting 3 bytes in their place gives 11.
        size_t shown = text.size(), at = 0;
        for (const auto& r : notes::replacements_for_line(*styling, l)) {
          ASSERT_TRUE(at <= r.start && r.start < r.end && r.end <= text.size()) << text;
          shown = shown - (r.end - r.start) + (r.text ? r.text->size() : 0);
          at = r.end;
        }
        // Attributes are measured in the text after replacement, so their limit is the shown
        // length, not the stored one.
        for (const auto& a : notes::attributes_for_line(*styling, l))
          ASSERT_TRUE(a.start < a.end && a.end <= shown) << text;
        EXPECT_GT(notes::line_font_size(*styling, l), 0u);
      }
    }
    EXPECT_TRUE(rich) << "the note written before the start is among the loaded ones";
    // Every note counts at least one line, so a strictly larger total proves that some body had
    // several.
    EXPECT_GT(lines, notes_signal.get_untracked().size());

    // The reading view's markdown of the same note; its handler opens web addresses only.
    auto opener = std::make_shared<CountingOpener>();
    const ui::markdown::LinkHandler on_link =
        std::make_shared<const std::function<void(const std::string&)>>([opener](const std::string& d) {
          if (d.starts_with("https://") || d.starts_with("http://")) platform::open_url(*opener, d);
        });
    auto host = std::make_unique<QWidget>();
    reactive::Scope scope = reactive::Scope::root().child();
    auto* view = scope.run([&] { return ui::markdown::markdown_view(kEveryConstruct, on_link); });
    // The host now owns the view and deletes it with itself.
    view->setParent(host.get());
    view->resize(600, 800);
    host->resize(600, 800);
    host->show();
    QApplication::processEvents();
    ui::markdown::WordFlow* year = nullptr;
    ui::markdown::WordFlow* linked = nullptr;
    int link_word = -1;
    for (auto* flow : host->findChildren<ui::markdown::WordFlow*>())
      for (size_t i = 0; i < flow->words().size(); ++i) {
        if (flow->words()[i].text == "Year") year = flow;
        // Only the first linked word found is kept; -1 means none yet.
        if (flow->words()[i].link && link_word < 0) {
          linked = flow;
          link_word = static_cast<int>(i);
        }
      }
    EXPECT_NE(year, nullptr) << "the table's head cell";
    ASSERT_NE(linked, nullptr);
    QTest::mouseClick(linked, Qt::LeftButton, {},
                      linked->word_rects()[static_cast<size_t>(link_word)].center().toPoint());
    // Comparing the whole list catches a missing click, a second opening and a wrong address
    // alike.
    EXPECT_EQ(opener->opened, (std::vector<std::string>{"https://ir.example/q3"}));
    // The widgets are destroyed before the scope they were built in is disposed.
    host.reset();
    scope.dispose();
  });
  EXPECT_TRUE(run.clean()) << run.error << " status " << run.status;
}

}  // namespace
}  // namespace vek::app::testing
