#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/SystemInfo.h"

namespace dovani::deployment {

// The files the uninstall could not delete, for the batch file that deletes them at the next
// logon. A path cmd cannot be given safely is kept apart, to be reported instead.
class DeletionBatch {
  public:
    explicit DeletionBatch(platform::SystemInfo& system) : system_(system) {}

    void Add(const std::wstring& file);
    bool HasLines() const { return !lines_.empty(); }
    const std::vector<std::wstring>& LeftOut() const { return leftOut_; }

    // The batch in the system code page: a "del" line per file in the order added, then one that
    // deletes the batch itself, each ended by CR LF. Empty when the batch's own path cannot be
    // written safely.
    std::optional<std::string> Text(const std::wstring& batchFile) const;

  private:
    platform::SystemInfo& system_;
    std::vector<std::wstring> lines_;
    std::vector<std::wstring> leftOut_;
};

}  // namespace dovani::deployment
