/*
 * Counts each message pass and totals the requested sleep time, then calls the test's hook if one
 * is set.
 */
#include "platform/sim/SimMessagePump.h"

namespace dovani::sim {

void SimMessagePump::ProcessMessages() {
    ++processCount_;
    if (onProcess_) onProcess_();
}

void SimMessagePump::Sleep(unsigned milliseconds) {
    slept_ += milliseconds;
    if (onSleep_) onSleep_(milliseconds);
}

}  // namespace dovani::sim
