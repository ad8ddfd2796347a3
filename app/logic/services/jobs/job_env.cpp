#include "app/logic/services/jobs/job_env.h"

namespace vek::app::jobs {

std::string error_text(const data::DataError& error) {
  if (auto cause = error.cause()) return cause->message;
  return error.fmt();
}

std::string write_failure(const data::stored::Error& error) {
  if (!error.held_elsewhere()) return error.fmt();
  return "another program held the database (" + error.fmt() +
         "), so nothing was saved; try again once it lets go";
}

void JobEnv::toast(toast::ToastKind kind, std::string_view title,
                   std::optional<std::string_view> body) const {
  if (toasts)
    toasts->push(kind, title, body);
  else
    toast::push(kind, title, body);
}

void JobEnv::toast_throttled(std::string_view key, uint64_t min_seconds, toast::ToastKind kind,
                             std::string_view title, std::optional<std::string_view> body) const {
  if (toasts)
    toasts->push_throttled(key, min_seconds, kind, title, body);
  else
    toast::push_throttled(key, min_seconds, kind, title, body);
}

}  // namespace vek::app::jobs
