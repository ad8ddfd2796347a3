// Plain texts from note markdown: stripped lines, body previews, hosts and attachment labels.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/kit/notes/note_text.h"

namespace vek::app::notes {
namespace note_text_helpers_test {

using Text = std::optional<std::string>;

TEST(NoteTextHelpers, StripPreviewHostAndLabel) {
  // Markers go but the text between them keeps its own spacing: "| a | b |" loses its pipes and
  // outer blanks, yet the blanks on both sides of the middle pipe stay, so "a" and "b" end up two
  // spaces apart.
  const std::vector<std::pair<std::string, std::string>> strips = {
      {"## Quarterly *review*", "Quarterly review"},
      {"- [x] call the broker", "call the broker"},
      {"Bought **more** today", "Bought more today"},
      {"see [the filing](https://sec.example/x) here", "see the filing here"},
      {"run `make test` now", "run make test now"},
      {"|---|:--:|", ""},
      {"| a | b |", "a  b"},
      {"  12. twelve\r\n", "twelve"},
  };
  for (const auto& [line, stripped] : strips) EXPECT_EQ(strip_inline_markup(line), stripped) << line;

  // Headings, quotes, rules, "-" and "*" items, tasks and table rows are passed over, while "1."
  // and "+" items count as prose. The first line that counts ends the search even if stripping
  // leaves nothing: the link with an empty label gives no preview, and "later text" is not tried.
  // A dash with no text after it is not a bullet, so it is the preview itself.
  const std::vector<std::pair<Text, Text>> previews = {
      {std::nullopt, std::nullopt},
      {"# Title\r\n\nThe **prose** line\nlater", "The prose line"},
      {"# A\n> q\n---\n- b\n* c\n- [ ] t\n| x |\n", std::nullopt},
      {"# A\n[](https://x.example)\nlater text", std::nullopt},
      {"1. first item", "first item"},
      {"+ plus bullet", "plus bullet"},
      {"  -\nnext", "-"},
  };
  for (const auto& [body, preview] : previews)
    EXPECT_EQ(body_preview_line(body), preview) << body.value_or("(none)");

  const std::vector<std::pair<std::string, Text>> hosts = {
      {"https://user:pw@data.example.com:8443/a/b?q=1#frag", "data.example.com"},
      {"http://host.example", "host.example"},
      {"HTTPS://host.example", std::nullopt},
      {"mailto:a@b.example", std::nullopt},
      {"host.example", std::nullopt},
      {"https:///path", std::nullopt},
  };
  for (const auto& [target, host] : hosts) EXPECT_EQ(url_host(target), host) << target;

  using core::NoteAttachmentKind;
  EXPECT_EQ(attachment_label(NoteAttachmentKind::File, "attachments/n1/reports/"), "reports");
  EXPECT_EQ(attachment_label(NoteAttachmentKind::File, "attachments/n1/q3.pdf"), "q3.pdf");
  // With no name between the slashes, the whole target serves as the label, so it is never blank
  // here.
  EXPECT_EQ(attachment_label(NoteAttachmentKind::File, "//"), "//");
  EXPECT_EQ(attachment_label(NoteAttachmentKind::Url, "https://ir.example.com/deck"), "ir.example.com");
  // No web host can be taken from an ftp address, so the label falls back to the full target.
  EXPECT_EQ(attachment_label(NoteAttachmentKind::Url, "ftp://files.example/x"), "ftp://files.example/x");
}

}  // namespace note_text_helpers_test
}  // namespace vek::app::notes
