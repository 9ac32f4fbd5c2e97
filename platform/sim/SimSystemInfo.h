/*
 * Declares the simulated system: a settings struct that tests edit through Settings(), and a
 * SystemInfo whose getters return those fields on every call. The last-error slot is the shared
 * place where the other simulated services, such as the registry, report failures.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/SystemInfo.h"

namespace dovani::sim {

// What the simulated Windows says about itself. Tests change it freely before running the logic.
struct SimSystemSettings {
    // Directory settings carry no trailing backslash, unlike tempDirectory.
    std::wstring windowsDirectory = L"C:\\Windows";
    std::wstring systemDirectory = L"C:\\Windows\\system32";
    std::wstring programFilesDirectory = L"C:\\Program Files";
    std::wstring tempDirectory = L"C:\\Temp\\";  // GetTempPathW ends it with a backslash
    std::wstring profilesDirectory = L"C:\\Users";
    platform::PlainVersion plainVersion{6, 1};
    std::optional<platform::VersionRecord> versionRecord;  // empty: the extended query fails
    std::optional<std::uint16_t> nativeArchitecture;       // empty: no GetNativeSystemInfo
    // Chooses the message language used by SystemMessage.
    std::uint16_t langId = 0x0412;
    // The code page for text conversion and lead-byte checks.
    unsigned codePage = 949;
    std::wstring computerName = L"POS-PC";
    std::wstring userName = L"Owner";
    std::wstring modulePath = L"C:\\Temp\\DovaniShopSetup.exe";
    std::vector<std::wstring> arguments;
};

// Every getter returns a copy of its settings field, so callers cannot change the settings through
// a result.
class SimSystemInfo final : public platform::SystemInfo {
  public:
    // Gives mutable access; edits apply to every later query.
    SimSystemSettings& Settings() { return settings_; }
    // Replaces or adds the system's text for an error code.
    void SetMessageText(std::uint32_t code, std::wstring text) {
        messageOverrides_[code] = std::move(text);
    }

    std::wstring WindowsDirectory() override { return settings_.windowsDirectory; }
    std::wstring SystemDirectory() override { return settings_.systemDirectory; }
    std::wstring ProgramFilesDirectory() override { return settings_.programFilesDirectory; }
    std::wstring TempDirectory() override { return settings_.tempDirectory; }
    std::wstring ProfilesDirectory() override { return settings_.profilesDirectory; }
    platform::PlainVersion GetVersion() override { return settings_.plainVersion; }
    std::optional<platform::VersionRecord> GetVersionEx() override {
        return settings_.versionRecord;
    }
    std::optional<std::uint16_t> NativeProcessorArchitecture() override {
        return settings_.nativeArchitecture;
    }
    std::uint16_t SystemDefaultLangId() override { return settings_.langId; }
    std::wstring ComputerName() override { return settings_.computerName; }
    std::wstring UserName() override { return settings_.userName; }
    std::wstring ModulePath() override { return settings_.modulePath; }
    std::vector<std::wstring> Arguments() override { return settings_.arguments; }
    std::uint32_t LastError() override { return lastError_; }
    void SetLastError(std::uint32_t code) override { lastError_ = code; }
    std::wstring SystemMessage(std::uint32_t code) override;
    std::string ToSystemCodePage(const std::wstring& text) override;
    std::wstring FromSystemCodePage(const std::string& bytes) override;
    bool IsDbcsLeadByte(unsigned char byte) override;

  private:
    SimSystemSettings settings_;
    // Starts at zero and changes only through SetLastError.
    std::uint32_t lastError_ = 0;
    // Checked before the language table on each SystemMessage call.
    std::map<std::uint32_t, std::wstring> messageOverrides_;
};

}  // namespace dovani::sim
