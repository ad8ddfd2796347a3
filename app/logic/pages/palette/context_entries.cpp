/*
 * Turns the captured subject into the palette's contextual rows. contextual_entries picks one
 * builder by the subject's type, and the builders append through add_context, which puts the row
 * in the Context group and attaches a flow where asked. The order of the calls is the order of the
 * entries returned. A row with a flow carries NotAvailable as its command, since the real one is
 * known once the flow's steps have been answered.
 */
#include "app/logic/pages/palette/context_entries.h"

#include <string>
#include <utility>

#include "core/unicode.h"

namespace vek::app::palette {

namespace {
namespace k = command;
using core::keymap::KeymapAction;
using Kind = core::keymap::KeymapAction::Kind;

// The flow is found by entry id, so an id passed with with_flow must be one flow_for knows; for
// another the row has no flow and its own command is what remains.
void add_context(std::vector<PaletteEntry>& out, PaletteCommand command, std::string id, std::string title,
                 std::string_view keywords, PaletteIcon icon,
                 std::optional<KeymapAction> shortcut = std::nullopt, bool with_flow = false) {
  std::optional<FlowSpec> flow;
  // Looked up before the push below moves id away.
  if (with_flow) flow = catalog::flow_for(id);
  out.push_back(PaletteEntry{std::move(command), std::move(id), std::move(title), std::nullopt,
                             std::move(flow), std::move(shortcut), keywords, 0, icon, PaletteGroup::Context});
}

void tag_entries(std::vector<PaletteEntry>& out, const PaletteSubject::Tag& tag) {
  add_context(out, k::NotAvailable{"Add Member"}, "action.tag.add_member",
              "Add member to #" + tag.name + "\u2026", "tag add member security", PaletteIcon::Chevron);
  // The flow collects the new name, and its resolver then gives the command to run.
  add_context(out, k::NotAvailable{"Rename Tag"}, "action.tag.rename", "Rename #" + tag.name + "\u2026",
              "tag rename edit name", PaletteIcon::Chevron, std::nullopt, true);
}

void note_entries(std::vector<PaletteEntry>& out, const PaletteSubject::Note& note) {
  // Editing needs nothing but the note's id, so this row has a complete command; linking and
  // deleting go through flows.
  add_context(out, k::EditNote{note.id}, "action.note.edit", "Edit Note", "note edit open full editor",
              PaletteIcon::Chevron);
  add_context(out, k::NotAvailable{"Link Note"}, "action.note.link", "Link Note to\u2026",
              "note link attach connect security tag account", PaletteIcon::Chevron, std::nullopt, true);
  add_context(out, k::NotAvailable{"Delete Note"}, "action.note.delete", "Delete Note",
              "note delete remove destroy", PaletteIcon::Trash, std::nullopt, true);
}

// On the chart the subject is the focused pane's own series: adding it again or opening it
// once more leads nowhere, so those two rows are left out there.
void security_entries(std::vector<PaletteEntry>& out, const PaletteSubject::Security& sec,
                      const std::vector<std::pair<core::TagId, std::string>>& tags, bool on_chart) {
  // Quick Note and the remove rows need an id even for a security that is not stored: without one,
  // "abc" is addressed as "ABC". OpenSecurity gets the optional id unchanged.
  const std::string id = sec.security_id.value_or(core::unicode::ascii_upper(sec.symbol));
  const std::string& symbol = sec.symbol;
  add_context(out, k::OpenSecurity{symbol, sec.name, sec.security_id}, "action.security.open",
              "Open " + symbol, "security open details view", PaletteIcon::Chevron);
  add_context(out, k::CopyText{symbol}, "action.security.copy_ticker", "Copy Ticker: " + symbol,
              "security copy ticker clipboard symbol", PaletteIcon::Chevron);
  add_context(out, k::NotAvailable{"Add Security to Tag"}, "action.tag.add_security",
              "Add " + symbol + " to tag\u2026", "tag add security holding", PaletteIcon::Chevron,
              std::nullopt, true);
  add_context(out, k::QuickNote{{core::NoteLink::security(core::SecurityId(id))}}, "action.note.quick",
              "Quick Note on " + symbol, "note quick add create", PaletteIcon::Chevron);
  // With these two rows the security has six entries before its tags, on the chart four.
  if (!on_chart) {
    add_context(out, k::NotAvailable{"Add to Chart"}, "action.chart.add_symbol",
                "Add " + symbol + " to Chart", "chart add symbol pane", PaletteIcon::Chevron,
                KeymapAction::plain(Kind::ChartAddSymbol), true);
    add_context(out, k::NotAvailable{"Open in New Tab"}, "action.chart.open_in_new_tab",
                "Open " + symbol + " in New Tab", "chart open new tab workspace", PaletteIcon::Chevron,
                std::nullopt, true);
  }
  // Opening first: a tag's name matches both alike, and Enter on "#name" goes to the tag
  // rather than taking the security out of it.
  for (const auto& [tag_id, tag_name] : tags) {
    // The tag's id is part of the entry id, which keeps the rows of several tags apart: a tag with
    // id "t1" gives "action.open_tag.t1" and "action.tag.remove_security.t1".
    add_context(out, k::OpenTag{tag_id}, "action.open_tag." + tag_id.str(), "Open #" + tag_name,
                "tag open filter", PaletteIcon::Tag, KeymapAction::with_text(Kind::OpenTag, tag_id.str()));
    add_context(out, k::RemoveSecurityFromTag{id, symbol, tag_id},
                "action.tag.remove_security." + tag_id.str(), "Remove " + symbol + " from #" + tag_name,
                "tag remove untag security", PaletteIcon::Chevron);
  }
}
}  // namespace

std::vector<PaletteEntry> contextual_entries(const PaletteContext& context) {
  std::vector<PaletteEntry> out;
  // A context without a subject gives an empty list, not an error.
  if (!context.subject) return out;
  std::visit(
      [&]<class S>(const S& subject) {
        if constexpr (std::is_same_v<S, PaletteSubject::Tag>)
          tag_entries(out, subject);
        else if constexpr (std::is_same_v<S, PaletteSubject::Note>)
          note_entries(out, subject);
        else
          security_entries(out, subject, context.subject_tags, context.view == state::View::Chart);
      },
      context.subject->v);
  return out;
}

}  // namespace vek::app::palette
