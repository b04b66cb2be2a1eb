/*
 * The run-time state's one instance.
 */
#include "app/state.h"

namespace app {

namespace {

RunState& instance() {
    static RunState s;
    return s;
}

} // namespace

RunState& state() {
    return instance();
}

void reset_state() {
    // Assigning in place keeps references from state() valid; the output functions become empty,
    // so dprnt and console drop lines until start_up sets them.
    instance() = RunState{};
}

void dprnt(const std::string& line) {
    if (instance().dprnt)
        instance().dprnt(line);
}

void console(const std::string& line) {
    if (instance().print)
        instance().print(line);
}

void reenablePrint() {
    // Only print changes; dprnt keeps its routing.
    instance().print = instance().releaseprint;
}

} // namespace app
