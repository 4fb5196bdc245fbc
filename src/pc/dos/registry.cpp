/*
 * Maps image tags to the callables that run programs and driver interrupts. Registration and
 * lookup share one table and hold its mutex; a lookup returns a copy, so the caller runs it after
 * the lock is released.
 */
#include "pc/dos/registry.h"

#include <map>
#include <mutex>

namespace pc {

namespace {
// Filled once at start-up (tests may register more); read by every run.
struct Registry {
    std::mutex lock;
    std::map<std::string, ProgramMain> programs;
    std::map<std::string, DriverInterrupt> drivers;
};

Registry& registry() {
    // Built on first use, so a registration made during static initialisation still finds a
    // constructed table.
    static Registry r;
    return r;
}
}  // namespace

void register_program(const std::string& tag, ProgramMain main) {
    std::lock_guard<std::mutex> g(registry().lock);
    // Registering a tag again replaces its earlier entry.
    registry().programs[tag] = std::move(main);
}

void register_driver(const std::string& tag, DriverInterrupt interrupt) {
    std::lock_guard<std::mutex> g(registry().lock);
    registry().drivers[tag] = std::move(interrupt);
}

std::optional<ProgramMain> find_program(const std::string& tag) {
    std::lock_guard<std::mutex> g(registry().lock);
    auto it = registry().programs.find(tag);
    if (it == registry().programs.end()) return std::nullopt;
    return it->second;
}

std::optional<DriverInterrupt> find_driver(const std::string& tag) {
    std::lock_guard<std::mutex> g(registry().lock);
    auto it = registry().drivers.find(tag);
    if (it == registry().drivers.end()) return std::nullopt;
    return it->second;
}

}  // namespace pc
