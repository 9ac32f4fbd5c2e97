/*
 * Implements the simulated service table, keyed by folded name. A query takes the next state from
 * the service's script while one remains, then keeps returning the stored state, which Script sets
 * to the last scripted one; StateOf reads that stored state without consuming the script.
 */
#include "platform/sim/SimServices.h"

#include "platform/sim/SimNames.h"

namespace dovani::sim {

void SimServices::SetState(const std::wstring& name, std::uint32_t state) {
    // Replaces any pending script, so later queries see this state only.
    services_[FoldCase(name)] = Entry{state, {}};
}

void SimServices::Script(const std::wstring& name, std::deque<std::uint32_t> states) {
    auto& entry = services_[FoldCase(name)];
    // An empty deque leaves the state alone and clears the script; naming an unknown service then
    // creates it with the unknown state.
    if (!states.empty()) entry.state = states.back();
    entry.script = std::move(states);
}

void SimServices::Remove(const std::wstring& name) {
    services_.erase(FoldCase(name));
}

std::uint32_t SimServices::StateOf(const std::wstring& name) const {
    const auto it = services_.find(FoldCase(name));
    return it == services_.end() ? platform::ServiceUnknown : it->second.state;
}

std::uint32_t SimServices::QueryState(const std::wstring& name) {
    // Counted before the lookup, so queries of unknown services count too.
    ++queries_;
    const auto it = services_.find(FoldCase(name));
    if (it == services_.end()) return platform::ServiceUnknown;
    auto& script = it->second.script;
    if (script.empty()) return it->second.state;
    const std::uint32_t state = script.front();
    script.pop_front();
    return state;
}

}  // namespace dovani::sim
