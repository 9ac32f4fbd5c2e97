/*
 * Gathers del lines for the files toolkit::QuotedForBatch can quote and keeps the others in
 * leftOut_; Text ends the batch by deleting the batch itself.
 */
#include "deployment/DeletionBatch.h"

#include "toolkit/BatchText.h"

namespace dovani::deployment {

void DeletionBatch::Add(const std::wstring& file) {
    if (const auto quoted = toolkit::QuotedForBatch(system_, file)) {
        lines_.push_back(L"del " + *quoted);
    } else {
        leftOut_.push_back(file);
    }
}

std::optional<std::string> DeletionBatch::Text(const std::wstring& batchFile) const {
    const auto self = toolkit::QuotedForBatch(system_, batchFile);
    // When the batch's own path cannot be quoted, no text is produced at all.
    if (!self) return std::nullopt;
    std::wstring text;
    for (const auto& line : lines_) text += line + L"\r\n";
    text += L"del " + *self + L"\r\n";
    return system_.ToSystemCodePage(text);
}

}  // namespace dovani::deployment
