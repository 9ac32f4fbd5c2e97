#pragma once

#include "platform/SystemInfo.h"

namespace dovani::win32 {

// The system queries of the running Windows. The installer is a 32-bit program; the 64-bit test
// build reports the folders that Windows shows a 32-bit program, so both builds see the same PC.
class Win32SystemInfo final : public platform::SystemInfo {
  public:
    std::wstring WindowsDirectory() override;
    std::wstring SystemDirectory() override;
    std::wstring ProgramFilesDirectory() override;
    std::wstring TempDirectory() override;
    std::wstring ProfilesDirectory() override;

    platform::PlainVersion GetVersion() override;
    std::optional<platform::VersionRecord> GetVersionEx() override;
    std::optional<std::uint16_t> NativeProcessorArchitecture() override;
    std::uint16_t SystemDefaultLangId() override;

    std::wstring ComputerName() override;
    std::wstring UserName() override;

    std::wstring ModulePath() override;
    std::vector<std::wstring> Arguments() override;

    std::uint32_t LastError() override;
    void SetLastError(std::uint32_t code) override;
    std::wstring SystemMessage(std::uint32_t code) override;

    std::string ToSystemCodePage(const std::wstring& text) override;
    std::wstring FromSystemCodePage(const std::string& bytes) override;
    bool IsDbcsLeadByte(unsigned char byte) override;
};

}  // namespace dovani::win32
