#include "app/logic/services/jobs/tag_mutation_job.h"

#include <string>
#include <utility>

#include "app/logic/window/effects/notes_refresh.h"
#include "app/logic/window/mailbox/ui_mailbox.h"
#include "core/name_rule.h"
#include "data/repo/tags.h"
#include "log/log.h"

namespace vek::app::jobs {

namespace {

namespace edit = state::tag_edit;
using data::stored::AuditActor;

// A refusal another program's hold on the database ended, kept while the edit is tried again.
struct Held {
  std::string title;
  std::string label;
  data::stored::Error error;
  bool named = false;
};

struct Run {
  const JobEnv& env;
  const std::optional<services::HistoryRequestSender>& history;
  core::Instant requested_at;
  // Set: such a refusal is kept here, not told, as the edit is tried again.
  std::optional<Held>* held = nullptr;

  // Each edit answers whether the stored tags now differ from the window's. A name the
  // database refused (`named`: another process took it since the window looked) is the
  // person's to mend: the toast says which. Another program's hold on the database is theirs
  // to wait out: the toast says so too.
  bool failed(std::string_view title, std::string_view label, const data::stored::Error& error,
              bool named = false) const {
    if (held && error.held_elsewhere()) {
      *held = Held{std::string(title), std::string(label), error, named};
      return true;
    }
    std::optional<std::string> reason;
    if (named && error.kind == data::stored::Error::Kind::Domain &&
        error.error.is<core::CoreError::InvalidInput>())
      reason = error.fmt();
    if (error.held_elsewhere()) reason = data::stored::held_elsewhere_text(error);
    if (error.disk_refused()) reason = data::stored::disk_refused_cause(error);
    if (env.toasts)
      toast::report_tag_change_failure(*env.toasts, title, label, write_failure(error), reason);
    else
      toast::report_tag_change_failure(title, label, write_failure(error), reason);
    return true;
  }

  core::Tag new_tag(std::string name, std::optional<core::TagColor> color, const core::TagId& id) const {
    core::Tag tag;
    tag.id = id.empty() ? core::TagId::mint() : id;
    tag.name = std::move(name);
    tag.color = color;
    tag.created_at = requested_at;
    return tag;
  }

  // The notes as stored now replace the window's: their links and files followed the tags.
  void refresh_notes() const {
    auto notes = window::refresh_notes(*env.repo);
    env.mailbox.write([&](window::UiMailbox& m) { m.notes.put(std::move(notes)); });
  }

  // Adds the membership; with a new member, asks for its history. False when it failed.
  bool add_member(const core::TagId& tag_id, const std::string& security_id, const std::string& ticker,
                  bool* added) const {
    services::ensure_chart_only_security(*env.repo, core::SecurityId(security_id), ticker);
    auto inserted =
        data::repo::add_tag_member(*env.repo, tag_id, core::SecurityId(security_id), AuditActor::User);
    if (!inserted) {
      failed("Couldn't tag this security", "add_member", inserted.error());
      return false;
    }
    *added = *inserted;
    if (*inserted) services::request_member_history(history, security_id, ticker, env.clock_ref());
    return true;
  }

  // An invalid name is never shown by the window, so it has nothing to bring back.
  bool operator()(const edit::Create& e) const {
    auto name = core::tag::normalize_name(e.name);
    if (!name) {
      log::warn(kLogTarget, "tag create invalid name: " + name.error().fmt());
      return false;
    }
    if (auto r =
            data::repo::create_tag(*env.repo, new_tag(std::move(*name), e.color, e.id), AuditActor::User);
        !r)
      return failed("Couldn't create tag", "create", r.error(), true);
    return false;
  }

  bool operator()(const edit::ToggleMember& e) const {
    bool added = false;
    if (!add_member(e.tag_id, e.security_id, e.ticker, &added)) return true;
    if (added) return false;
    auto removed =
        data::repo::remove_tag_member(*env.repo, e.tag_id, core::SecurityId(e.security_id), AuditActor::User);
    return !removed && failed("Couldn't untag this security", "remove_member", removed.error());
  }

  bool operator()(const edit::CreateAndTag& e) const {
    auto name = core::tag::normalize_name(e.name);
    if (!name) {
      log::warn(kLogTarget, "tag create-and-tag invalid name: " + name.error().fmt());
      return false;
    }
    std::optional<core::TagId> tag_id;
    // A failed listing makes a new tag rather than none.
    if (auto tags = data::repo::list_tags(*env.repo)) {
      for (const core::Tag& t : *tags)
        if (core::name_rule::same(t.name, *name)) {
          tag_id = t.id;
          break;
        }
    }
    if (!tag_id) {
      core::Tag tag = new_tag(std::move(*name), std::nullopt, e.id);
      if (auto r = data::repo::create_tag(*env.repo, tag, AuditActor::User); !r)
        return failed("Couldn't create tag", "create", r.error(), true);
      tag_id = tag.id;
    }
    bool added = false;
    return !add_member(*tag_id, e.security_id, e.ticker, &added);
  }

  bool operator()(const edit::Rename& e) const {
    auto r = data::repo::rename_tag(*env.repo, e.tag_id, e.name, AuditActor::User);
    return !r && failed("Couldn't rename tag", "rename", r.error(), true);
  }
  bool operator()(const edit::Recolor& e) const {
    auto r = data::repo::set_tag_color(*env.repo, e.tag_id, e.color, AuditActor::User);
    return !r && failed("Couldn't change tag color", "recolor", r.error());
  }
  bool operator()(const edit::SetPinned& e) const {
    auto r = data::repo::set_tag_pinned(*env.repo, e.tag_id, e.pinned, AuditActor::User);
    return !r && failed("Couldn't pin tag", "set_pinned", r.error());
  }
  bool operator()(const edit::Reorder& e) const {
    auto r = data::repo::reorder_tags(*env.repo, e.tag_ids);
    return !r && failed("Couldn't save tag order", "reorder", r.error());
  }
  bool operator()(const edit::Delete& e) const {
    auto r = data::repo::delete_tag(*env.repo, e.tag_id, AuditActor::User);
    if (!r) return failed("Couldn't delete tag", "delete", r.error());
    refresh_notes();
    return false;
  }
  bool operator()(const edit::Merge& e) const {
    if (auto r = data::repo::merge_tags(*env.repo, e.target, e.source); !r)
      return failed("Couldn't merge tags", "merge", r.error());
    // The window holds no guess for a merge: the stored tags, and the notes now linked to
    // the target, replace what it shows (an open note saved later keeps the target).
    refresh_notes();
    return true;
  }
  bool operator()(const edit::SetDescription& e) const {
    auto r = data::repo::set_tag_description(*env.repo, e.tag_id, e.description, AuditActor::User);
    return !r && failed("Couldn't save tag description", "set_description", r.error());
  }
};

}  // namespace

bool tag_mutation_job(const JobEnv& env, const std::optional<services::HistoryRequestSender>& history,
                      const state::TagMutation& mutation, core::Instant requested_at) {
  // The window shows the edit while another program holds the database: it is tried again
  // until the hold ends, so a new tag's typed name is stored then rather than dropped.
  std::optional<Held> held;
  bool stale = false;
  (void)write_saying_holds(env, "tag-edit:held", "Tag change not saved yet",
                           [&]() -> data::stored::Result<vek::Unit> {
                             held.reset();
                             stale = std::visit(Run{env, history, requested_at, &held}, mutation);
                             if (held) return Err(held->error);
                             return vek::Unit{};
                           });
  if (held) return Run{env, history, requested_at}.failed(held->title, held->label, held->error, held->named);
  return stale;
}

}  // namespace vek::app::jobs
