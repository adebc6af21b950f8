#pragma once
// Work cut into parts that run at once: part 0 on the calling thread, each other part on a thread
// of its own. Where no more threads can be made, the calling thread runs the parts left over, so
// the work is always done. The encoders use it to spread one picture over the processor's cores.
#include <functional>

namespace vellum {

// Runs work(0) .. work(parts - 1) and returns when all have ended. `work` must not throw.
void RunSideBySide(int parts, const std::function<void(int part)>& work);

}  // namespace vellum
