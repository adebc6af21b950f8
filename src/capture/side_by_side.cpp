#include "capture/side_by_side.h"

#include <system_error>
#include <thread>
#include <vector>

namespace vellum {

void RunSideBySide(int parts, const std::function<void(int part)>& work) {
    std::vector<std::thread> helpers;
    int started = 1;
    try {
        helpers.reserve(parts > 1 ? static_cast<size_t>(parts - 1) : 0);
        for (; started < parts; ++started) helpers.emplace_back(work, started);
    } catch (const std::exception&) {
        // No more threads (std::system_error) or no memory for them: run the rest here.
    }
    work(0);
    for (int part = started; part < parts; ++part) work(part);
    for (std::thread& helper : helpers) helper.join();
}

}  // namespace vellum
