#pragma once
// An environment of the test's own, so tests never change the process environment.

#include <map>
#include <optional>
#include <string>

#include "data/env.h"

namespace vek::data::testing {

inline Env fake_env(std::map<std::string, std::string> vars,
                    std::optional<std::string> user_db_home = std::nullopt) {
  return Env{[vars = std::move(vars)](std::string_view name) -> std::optional<std::string> {
               auto it = vars.find(std::string(name));
               if (it == vars.end()) return std::nullopt;
               return it->second;
             },
             [user_db_home] { return user_db_home; }};
}

}  // namespace vek::data::testing
