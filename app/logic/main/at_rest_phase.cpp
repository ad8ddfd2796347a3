// The third phase: the data directory and the data at rest.
#include <system_error>

#include "app/logic/main/startup.h"
#include "data/log.h"

namespace vek::app::main::steps_impl {

void prepare_at_rest(StartupContext& ctx, const Platform&) {
  std::error_code ec;
  std::filesystem::create_directories(*ctx.data_dir, ec);
  if (ec) vek::log::error(kTarget, "at-rest prepare failed: io error: " + ec.message());
}

}  // namespace vek::app::main::steps_impl
