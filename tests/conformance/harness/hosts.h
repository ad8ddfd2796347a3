#pragma once
// The harness's host objects: note and tag writers that go straight to the repository
// with the agent as actor (no window to tell), and a research source of canned answers.

#include <atomic>
#include <chrono>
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

// Refuses every live request while `offline` is set; otherwise answers from a small canned
// market: a quote and 1,200 daily bars of NVDA, local hits (one of them an account),
// remote hits, and company overviews of AAPL, VOD.L, VXUS and NVDA fetched when the source
// is made, each answered `overview_delay` after it is asked for.
std::shared_ptr<ResearchSource> canned_research(std::shared_ptr<const std::atomic<bool>> offline,
                                                std::chrono::milliseconds overview_delay);

}  // namespace vek::agent::harness
