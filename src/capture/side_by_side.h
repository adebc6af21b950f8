#pragma once
// Work cut into parts that run at once: part 0 on the calling thread, the others on helper
// threads that the process keeps for this, since a thread started afresh costs more than a
// millisecond under Wine. A part no helper has taken yet is run by the calling thread, so the
// work is always done, also where no helper could be made or all are busy with another caller's.
// The encoders use it to spread one picture over the processor's cores.
#include <functional>

namespace vellum {

// Runs work(0) .. work(parts - 1) and returns when all have ended. `work` must not throw.
void RunSideBySide(int parts, const std::function<void(int part)>& work);

}  // namespace vellum
