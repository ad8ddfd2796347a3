/*
 * Creates, edits and deletes tags for agent calls: reads use a read-only pool, writes go through
 * the scope's writer, and results come back through a reply callback. save_tag_body checks the
 * request, loads or builds the tag and queues the writes as steps on a shared SaveTagRun, which
 * starts a step once the one before has answered. The run's tag is updated after each successful
 * write and becomes the reply. Member steps must come after the step that creates the tag.
 * delete_tag_body needs a single write and uses no run.
 */
#include "agent/tools/tags.h"

#include <utility>

#include "agent/log_text.h"
#include "agent/readonly/reference.h"
#include "agent/tools/member_symbols.h"
#include "core/name_rule.h"
#include "core/unicode.h"

namespace vek::agent::tools {

namespace {
namespace tags_detail {

namespace core = vek::core;
namespace unicode = vek::core::unicode;

// Applies to each list separately, so one call may add 20 and remove 20.
constexpr size_t kMostMembers = 20;

AgentError writer_missing() {
  return AgentError{"tags cannot be changed in this app", false, ErrorCode::UpstreamError};
}

AgentResult<std::vector<std::string>> parse_member_list(const std::optional<std::vector<std::string>>& list) {
  if (!list) return std::vector<std::string>{};
  // Counts the entries as sent, before normalize_member sees them, so repeated symbols count too.
  if (list->size() > kMostMembers)
    return Err(
        AgentError::invalid_params("at most " + std::to_string(kMostMembers) + " member symbols per call"));
  return normalize_member(*list);
}

AgentResult<std::string> normalize_tag_name(const std::string& name) {
  auto normalized = core::tag::normalize_name(name);
  if (!normalized) return Err(AgentError::from_core(std::move(normalized).error()));
  return std::move(normalized).value();
}

// Another tag (not `own_id`) whose name reads like this one (in any letter case) is a conflict.
AgentResult<Unit> ensure_unique_name(const readonly::ReadOnlyPool& pool, const std::string& name,
                                     const std::optional<core::TagId>& own_id) {
  VEK_TRY(const auto tags, readonly::list_tags(pool));
  const std::string wanted = core::name_rule::key(name);
  for (const auto& tag : tags) {
    // A tag does not clash with itself, so "Theme 1" can be renamed to "THEME 1". On creation
    // there is no own id and nothing is skipped.
    if (own_id && tag.id == *own_id) continue;
    // Named as stored: "THEME 1" is refused because "Theme 1" is there.
    if (core::name_rule::key(tag.name) == wanted)
      return Err(AgentError{"a tag named '" + tag.name + "' already exists", false, ErrorCode::Conflict});
  }
  return Unit{};
}

// None: the automatic colour.
AgentResult<std::optional<core::TagColor>> parse_color(const std::string& text) {
  // The result has two levels: failure means bad text, success with an empty optional means
  // automatic. "AUTO" passes here, but " auto" does not, since the text is not trimmed.
  if (text.size() == 4 && unicode::ascii_lower(text) == "auto") return std::optional<core::TagColor>{};
  if (auto color = core::TagColor::parse(text)) return std::optional<core::TagColor>(*color);
  std::string keys;
  for (std::string_view k : dto::kTagColorWords) keys += (keys.empty() ? "" : ",") + std::string(k);
  return Err(AgentError::invalid_params("invalid color '" + log_text(text) + "', expected one of " + keys +
                                        " or auto"));
}

// A blank description clears it; any other is kept exactly as sent.
std::optional<std::string> clean_description(const std::string& text) {
  if (unicode::trim(text).empty()) return std::nullopt;
  return text;
}

using Done = std::function<void(AgentResult<Unit>)>;
using Step = std::function<void(Done)>;

// One call's writes in their order, each awaited before the next starts; the first error
// ends the call and leaves the earlier writes stored.
struct SaveTagRun : std::enable_shared_from_this<SaveTagRun> {
  // The run keeps its own scope because a write may answer after save_tag_body has returned and
  // its reference parameters are gone.
  TagsScope scope;
  CancelToken cancel;
  AgentReply<SaveTagDto> reply;
  core::Tag tag;
  SaveTagDto out;
  std::vector<core::Security> securities;
  // Steps capture a plain pointer to the run: a shared_ptr stored in the run's own member would
  // keep it alive for good.
  std::vector<Step> steps;
  size_t next = 0;

  void run() {
    // After cancellation no further step starts and `reply` is not called from here; writes
    // already made stay.
    if (cancel.cancelled()) return;
    if (next == steps.size()) {
      out.tag = dto::TagDto::from_tag(tag);
      return reply(std::move(out));
    }
    // `next` moves on before the step runs, because a step may answer at once and re-enter run().
    // The shared_ptr in the callback keeps the run alive while a write is pending; without it the
    // steps' plain pointers would dangle.
    steps[next++]([self = shared_from_this()](AgentResult<Unit> r) {
      if (!r) return self->reply(Err(std::move(r).error()));
      self->run();
    });
  }

  // A write whose answer is nothing; `apply` records it in the call's tag.
  template <class Write, class Apply>
  void unit_write(Done done, Write write, Apply apply) {
    // `apply` runs before `done`, since `done` may finish the call and build the reply from the
    // tag. On an error it is skipped, so the tag does not show a change that failed.
    write(cancel, [done = std::move(done), apply = std::move(apply)](AgentResult<Unit> r) {
      if (r) apply();
      done(std::move(r));
    });
  }

  // Queues a step for each field present, in the order name, colour, description, pinned. Name and
  // colour are checked inside their steps, so with a good name and a bad colour the rename is
  // stored before the error is returned.
  void add_updates(const SaveTagParams& p) {
    auto self = this;
    if (p.name)
      steps.push_back([self, name = *p.name](Done done) {
        auto normalized = normalize_tag_name(name);
        if (!normalized) return done(Err(std::move(normalized).error()));
        if (auto unique = ensure_unique_name(self->scope.pool, *normalized, self->tag.id); !unique)
          return done(Err(std::move(unique).error()));
        // `done` is moved away here, so the early error returns have to come first.
        self->unit_write(
            std::move(done),
            [self, n = *normalized](CancelToken c, AgentReply<Unit> r) {
              self->scope.writer->rename_tag(self->tag.id.str(), n, std::move(c), std::move(r));
            },
            [self, n = *normalized] { self->tag.name = n; });
      });
    // An absent colour queues nothing, while "auto" queues a write with an empty colour.
    if (p.color)
      steps.push_back([self, text = *p.color](Done done) {
        auto color = parse_color(text);
        if (!color) return done(Err(std::move(color).error()));
        self->unit_write(
            std::move(done),
            [self, c = *color](CancelToken cancel, AgentReply<Unit> r) {
              self->scope.writer->recolor_tag(self->tag.id.str(), c, std::move(cancel), std::move(r));
            },
            [self, c = *color] { self->tag.color = c; });
      });
    if (p.description)
      steps.push_back([self, d = clean_description(*p.description)](Done done) {
        self->unit_write(
            std::move(done),
            [self, d](CancelToken c, AgentReply<Unit> r) {
              self->scope.writer->describe_tag(self->tag.id.str(), d, std::move(c), std::move(r));
            },
            [self, d] { self->tag.description = d; });
      });
    // Tests presence, not the value: a given `false` still queues a write that unpins.
    if (p.pinned)
      steps.push_back([self, pinned = *p.pinned](Done done) {
        self->unit_write(
            std::move(done),
            [self, pinned](CancelToken c, AgentReply<Unit> r) {
              self->scope.writer->set_tag_pinned(self->tag.id.str(), pinned, std::move(c), std::move(r));
            },
            [self, pinned] { self->tag.pinned = pinned; });
      });
  }

  // Both loops match against the securities read before the first addition.
  void add_members(std::vector<std::string> adds, std::vector<std::string> removes) {
    auto self = this;
    // Queued even when both lists are empty, so a failed read ends the call after the earlier
    // writes are stored.
    steps.push_back([self](Done done) {
      auto read = readonly::list_securities(self->scope.pool);
      if (!read) return done(Err(std::move(read).error()));
      self->securities = std::move(read).value();
      done(Unit{});
    });
    for (auto& symbol : adds)
      steps.push_back([self, symbol = std::move(symbol)](Done done) {
        auto found = readonly::find_security_by_ticker(self->securities, symbol);
        // A symbol with no known security stands in as its own entity id, so the add still goes to
        // the writer.
        std::string entity = found ? found->id.str() : symbol;
        self->scope.writer->add_tag_member(
            self->tag.id.str(), std::move(entity), symbol, self->cancel,
            [self, symbol, done = std::move(done)](AgentResult<bool> r) {
              // A false answer is not an error: the symbol was a member already and is listed as
              // such.
              if (!r) return done(Err(std::move(r).error()));
              (*r ? self->out.added : self->out.already_members).push_back(symbol);
              done(Unit{});
            });
      });
    for (auto& symbol : removes)
      steps.push_back([self, symbol = std::move(symbol)](Done done) {
        auto found = readonly::find_security_by_ticker(self->securities, symbol);
        // Without a security there is no id to hand to the writer, so the symbol is reported as
        // not a member and the run goes on.
        if (!found) {
          self->out.not_members.push_back(symbol);
          return done(Unit{});
        }
        self->scope.writer->remove_tag_member(
            self->tag.id.str(), found->id.str(), self->cancel,
            [self, symbol, done = std::move(done)](AgentResult<bool> r) {
              if (!r) return done(Err(std::move(r).error()));
              (*r ? self->out.removed : self->out.not_members).push_back(symbol);
              done(Unit{});
            });
      });
  }
};

}  // namespace tags_detail
}  // namespace

// Reads the whole tag list on each call and compares ids as exact text. The match is moved out of
// the local list, which is discarded anyway.
AgentResult<vek::core::Tag> find_tag(const readonly::ReadOnlyPool& pool, const std::string& id) {
  VEK_TRY(auto tags, readonly::list_tags(pool));
  for (auto& tag : tags)
    if (tag.id.str() == id) return std::move(tag);
  return Err(AgentError::not_found("no tag with id '" + log_text(id) + "'"));
}

void save_tag_body(const TagsScope& scope, const SaveTagParams& params, CancelToken cancel,
                   AgentReply<SaveTagDto> reply) {
  using namespace tags_detail;
  // Both lists are checked before anything is read or written, so a rejected list leaves the tag
  // untouched.
  auto adds = parse_member_list(params.add_members);
  if (!adds) return reply(Err(std::move(adds).error()));
  auto removes = parse_member_list(params.remove_members);
  if (!removes) return reply(Err(std::move(removes).error()));

  auto run = std::make_shared<SaveTagRun>();
  run->scope = scope;
  run->cancel = std::move(cancel);
  // After this move, errors have to go through run->reply, because the parameter no longer holds
  // the callback.
  run->reply = std::move(reply);
  if (!params.tag_id) {
    if (!params.name)
      return run->reply(Err(AgentError::invalid_params("name is required when creating a tag")));
    auto name = normalize_tag_name(*params.name);
    if (!name) return run->reply(Err(std::move(name).error()));
    if (auto unique = ensure_unique_name(scope.pool, *name, std::nullopt); !unique)
      return run->reply(Err(std::move(unique).error()));
    std::optional<core::TagColor> color;
    if (params.color) {
      auto parsed = parse_color(*params.color);
      if (!parsed) return run->reply(Err(std::move(parsed).error()));
      color = *parsed;
    }
    core::Tag& tag = run->tag;
    // The id is made here, not by the writer, so later member steps have their target.
    tag.id = core::TagId::mint();
    tag.name = std::move(name).value();
    tag.color = color;
    tag.description = params.description ? clean_description(*params.description) : std::nullopt;
    tag.pinned = params.pinned.value_or(false);
    tag.sort_order = 0;
    tag.created_at = scope.now();
    // Comes after the parameter checks, so a bad name is reported even when there is no writer.
    if (!scope.writer) return run->reply(Err(writer_missing()));
    run->steps.push_back([self = run.get()](Done done) {
      self->scope.writer->create_tag(self->tag, self->cancel,
                                     [self, done = std::move(done)](AgentResult<Unit> r) {
                                       if (r) self->out.created = true;
                                       done(std::move(r));
                                     });
    });
  } else {
    auto stored = find_tag(scope.pool, *params.tag_id);
    if (!stored) return run->reply(Err(std::move(stored).error()));
    run->tag = std::move(stored).value();
    if (!scope.writer) return run->reply(Err(writer_missing()));
    run->add_updates(params);
  }
  // Shared by both branches and queued after their steps, so members change last.
  run->add_members(std::move(adds).value(), std::move(removes).value());
  run->run();
}

void delete_tag_body(const TagsScope& scope, const DeleteTagParams& params, CancelToken cancel,
                     AgentReply<DeleteTagDto> reply) {
  auto tag = find_tag(scope.pool, params.tag_id);
  if (!tag) return reply(Err(std::move(tag).error()));
  if (!scope.writer) return reply(Err(tags_detail::writer_missing()));
  // The id is copied into the callback because `params` is a reference that may be gone when the
  // writer answers.
  scope.writer->delete_tag(tag->id.str(), std::move(cancel),
                           [reply = std::move(reply), id = params.tag_id](AgentResult<Unit> r) {
                             if (!r) return reply(Err(std::move(r).error()));
                             reply(DeleteTagDto{id, true});
                           });
}

}  // namespace vek::agent::tools
