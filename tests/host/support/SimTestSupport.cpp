/*
 * Turns the simulated dialogs' problems and unused expectations into failures of the running test,
 * with wide text encoded as UTF-8 for gtest.
 */
#include "tests/host/support/SimTestSupport.h"

namespace dovani::test {

namespace {

// Each wchar_t becomes one to three bytes depending on its range; for example, 0xE9 gives 0xC3
// 0xA9.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t ch : text) {
        const auto c = static_cast<char32_t>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

void ExpectScriptDone(const sim::SimDialogs& dialogs) {
    for (const auto& problem : dialogs.Problems()) ADD_FAILURE() << Narrow(problem);
    EXPECT_EQ(dialogs.Pending(), 0u) << "expected boxes were never shown";
}

}  // namespace dovani::test
