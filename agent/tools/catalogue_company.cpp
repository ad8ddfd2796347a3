/*
 * Binds the company, note and tag tools to their bodies, with a different calling pattern for each
 * kind of work. The two company reads go straight to live_read, the note list returns its result
 * at once through stored_read, and the four writes go through host_write and answer by reply. The
 * scope helpers cut the session context down to what a note or tag body needs: the read-only pool,
 * the host object and the time.
 */
#include "agent/tools/catalogue_routes.h"

#include "agent/tools/company.h"
#include "agent/tools/notes.h"
#include "agent/tools/tags.h"

namespace vek::agent::tools::catalogue_detail {
namespace {

// The time callback captures the shared pointer by value, so the scope keeps the context alive by
// itself. A write may be answered on another thread after the adapter has returned, when a
// captured reference could already dangle.
NotesScope notes_scope(const std::shared_ptr<const AgentContext>& c) {
  return {c->read_only, c->notes, [c] { return wall_now(*c); }};
}
// Capturing the context by reference is enough here, unlike in notes_scope: the body returns its
// result before this call ends, and stored_read holds the context meanwhile.
AgentResult<dto::NoteListDto> list_notes_call(const AgentContext& c, const ListNotesParams& p) {
  return list_notes_body({c.read_only, c.notes, [&c] { return wall_now(c); }}, p);
}
// The token and the reply are moved on because the body takes them over; after this line the
// adapter can neither cancel nor answer.
void save_note_call(const std::shared_ptr<const AgentContext>& c, const SaveNoteParams& p, CancelToken cancel,
                    AgentReply<dto::NoteDto> reply) {
  save_note_body(notes_scope(c), p, std::move(cancel), std::move(reply));
}
void delete_note_call(const std::shared_ptr<const AgentContext>& c, const DeleteNoteParams& p,
                      CancelToken cancel, AgentReply<dto::DeleteNoteDto> reply) {
  delete_note_body(notes_scope(c), p, std::move(cancel), std::move(reply));
}

// Holds the context by value for the same reason as notes_scope, with the tags host in place of
// the notes host.
TagsScope tags_scope(const std::shared_ptr<const AgentContext>& c) {
  return {c->read_only, c->tags, [c] { return wall_now(*c); }};
}
void save_tag_call(const std::shared_ptr<const AgentContext>& c, const SaveTagParams& p, CancelToken cancel,
                   AgentReply<SaveTagDto> reply) {
  save_tag_body(tags_scope(c), p, std::move(cancel), std::move(reply));
}
void delete_tag_call(const std::shared_ptr<const AgentContext>& c, const DeleteTagParams& p,
                     CancelToken cancel, AgentReply<DeleteTagDto> reply) {
  delete_tag_body(tags_scope(c), p, std::move(cancel), std::move(reply));
}

// A row has room for one capability, so the extra read_portfolio check sits in the company bodies.
// Without it get_company marks just its in_portfolio section as failed, while get_earnings with
// portfolio set refuses the whole call. Both bodies already have the signature live_read expects
// and need no adapter.
constexpr RouteDef kCompanyTable[] = {
    // company
    {"get_company", "Company Overview", Capability::Research, Profile::OutsideRead,
     &input_of<GetCompanyParams>, &schema::output_schema<dto::CompanyDto>,
     &live_read<GetCompanyParams, dto::CompanyDto, &get_company_body>,
     "One company, assembled: profile and key stats, analyst estimates, ownership and short interest, "
     "related "
     "tickers, and \u2014 with the read_portfolio capability \u2014 your own position in it. Pick sections "
     "with the "
     "`sections` parameter; each resolves independently"},
    {"get_earnings", "Earnings", Capability::Research, Profile::OutsideRead, &input_of<GetEarningsParams>,
     &schema::output_schema<dto::EarningsDto>,
     &live_read<GetEarningsParams, dto::EarningsDto, &get_earnings_body>,
     "Recent and upcoming earnings for an explicit ticker list, or for every holding in the portfolio (which "
     "also "
     "requires the read_portfolio capability and sorts the result into upcoming and recently reported)"},
    // notes
    {"list_notes", "List Notes", Capability::Notes, Profile::LocalRead, &input_of<ListNotesParams>,
     &schema::output_schema<dto::NoteListDto>,
     &stored_read<ListNotesParams, dto::NoteListDto, &list_notes_call>,
     "List user notes, optionally filtered by scope, ticker, account, or date range"},
    {"save_note", "Save Note", Capability::Notes, Profile::StoredWrite, &input_of<SaveNoteParams>,
     &schema::output_schema<dto::NoteDto>, &host_write<SaveNoteParams, dto::NoteDto, &save_note_call>,
     "Create or update a note. Omit note_id to create, pass it to update. A note is a markdown document, up "
     "to "
     "65536 characters, that renders in the Notes module on every entity it is linked to; `links` attaches "
     "the note "
     "to any mix of securities, accounts, tags, and the portfolio, and every link must resolve"},
    {"delete_note", "Delete Note", Capability::Notes, Profile::StoredWrite, &input_of<DeleteNoteParams>,
     &schema::output_schema<dto::DeleteNoteDto>,
     &host_write<DeleteNoteParams, dto::DeleteNoteDto, &delete_note_call>, "Delete a note by id"},
    // tags
    {"save_tag", "Save Tag", Capability::Tags, Profile::StoredWrite, &input_of<SaveTagParams>,
     &schema::output_schema<SaveTagDto>, &host_write<SaveTagParams, SaveTagDto, &save_tag_call>,
     "Create or update a tag and change its members in one call. Omit tag_id to create, pass it to update. "
     "add_members creates a chart-only security entry for any ticker Vek does not already track"},
    {"delete_tag", "Delete Tag", Capability::Tags, Profile::StoredWrite, &input_of<DeleteTagParams>,
     &schema::output_schema<DeleteTagDto>, &host_write<DeleteTagParams, DeleteTagDto, &delete_tag_call>,
     "Delete a tag and its memberships; tagged securities are never deleted"},
};
// Seven rows: two company, three note and two tag tools. Adding or removing one means changing
// kCompanyRoutes too.
static_assert(std::size(kCompanyTable) == kCompanyRoutes);

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run and callers
// need not copy the rows.
std::span<const RouteDef> company_routes() { return kCompanyTable; }

}  // namespace vek::agent::tools::catalogue_detail
