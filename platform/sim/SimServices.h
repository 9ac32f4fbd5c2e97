#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "platform/Services.h"

namespace dovani::sim {

// The service table of the simulated PC. A service may also follow a script of states, one per
// query, as a starting or stopping service does; its last scripted state stays.
class SimServices final : public platform::Services {
  public:
    void SetState(const std::wstring& name, std::uint32_t state);
    // The next queries see these states in turn; the last one stays.
    void Script(const std::wstring& name, std::deque<std::uint32_t> states);
    void Remove(const std::wstring& name);

    // The state as it stands, without counting as a query.
    std::uint32_t StateOf(const std::wstring& name) const;
    int Queries() const { return queries_; }

    std::uint32_t QueryState(const std::wstring& name) override;

  private:
    struct Entry {
        std::uint32_t state = platform::ServiceUnknown;
        std::deque<std::uint32_t> script;
    };
    std::map<std::wstring, Entry> services_;  // keys in lower case, as the manager ignores case
    int queries_ = 0;
};

}  // namespace dovani::sim
