#pragma once
// The harness's host objects: note and tag writers that go straight to the repository
// with the agent as actor (no window to tell), and a research source that fetches
// nothing.

#include <atomic>
#include <memory>

#include "agent/research.h"
#include "agent/writers.h"
#include "data/runtime.h"

namespace vek::data {
class SqliteRepository;
}

namespace vek::agent::harness {

std::shared_ptr<NoteWriter> repo_note_writer(vek::data::RuntimeHandle runtime,
                                             std::shared_ptr<vek::data::SqliteRepository> repo);
std::shared_ptr<TagWriter> repo_tag_writer(vek::data::RuntimeHandle runtime,
                                           std::shared_ptr<vek::data::SqliteRepository> repo);

// Refuses every live request while `offline` is set; otherwise answers with nothing found.
std::shared_ptr<ResearchSource> stub_research(std::shared_ptr<const std::atomic<bool>> offline);

}  // namespace vek::agent::harness
