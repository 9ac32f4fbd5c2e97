/*
 * Answers the system text and code page queries from the current settings, so changes a test makes
 * take effect on the next call.
 */
#include "platform/sim/SimSystemInfo.h"

#include "platform/sim/SimCodePage.h"
#include "platform/sim/SimSystemMessages.h"

namespace dovani::sim {

std::wstring SimSystemInfo::SystemMessage(std::uint32_t code) {
    const auto it = messageOverrides_.find(code);
    if (it != messageOverrides_.end()) return it->second;
    // A text set by SetMessageText wins over the message table for the configured language.
    return SystemMessageText(settings_.langId, code);
}

std::string SimSystemInfo::ToSystemCodePage(const std::wstring& text) {
    return EncodeCodePage(settings_.codePage, text);
}

std::wstring SimSystemInfo::FromSystemCodePage(const std::string& bytes) {
    return DecodeCodePage(settings_.codePage, bytes);
}

bool SimSystemInfo::IsDbcsLeadByte(unsigned char byte) {
    return IsCodePageLeadByte(settings_.codePage, byte);
}

}  // namespace dovani::sim
