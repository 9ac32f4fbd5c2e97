/*
 * Turns a WindowsPreset into the simulated PC's starting state. EditionOf picks the version
 * record, the kernel32.dll version, the folder style, the architecture, drive D and the language
 * for the preset. ApplyPreset copies the version and language into the system settings.
 * LayOutFolders then derives the Windows, Program Files, profile and temp folders from the edition
 * and creates the drives and files. The settings' folders are filled in before any file is added,
 * because the file paths are built from them.
 */
#include "platform/sim/SimPresets.h"

#include <optional>
#include <string>

#include "platform/sim/SimPc.h"

namespace dovani::sim {

namespace {

using platform::DriveType;
using platform::FileVersion;
using platform::VersionRecord;

constexpr std::uint32_t kPlatformNt = 2;
constexpr std::uint8_t kWorkstation = 1;
constexpr std::uint8_t kServer = 3;
constexpr std::uint16_t kSuiteSingleUserTs = 0x100;
constexpr std::uint16_t kSuiteEmbedded = 0x40;
constexpr std::uint16_t kArchitectureX86 = 0;
constexpr std::uint16_t kArchitectureAmd64 = 9;
constexpr std::uint16_t kLangKorean = 0x0412;
constexpr std::uint16_t kLangEnglishUs = 0x0409;

const FileVersion kInstallerVersion{2026, 12, 16, 1};

// Holds what varies between presets. Fields that EditionOf leaves out keep these defaults: a
// 32-bit Korean system with a fixed D:.
struct Edition {
    VersionRecord record;
    FileVersion kernel32;
    bool xpFolders =
        false;  // C:\WINDOWS and Documents and Settings instead of C:\Windows and Users
    std::uint16_t architecture = kArchitectureX86;
    std::optional<DriveType> driveD = DriveType::Fixed;
    std::uint16_t langId = kLangKorean;
    unsigned codePage = 949;
};

// Every record reports the NT platform. The suite defaults to single-user terminal services and
// the product type to workstation, so only Server2003 and Embedded pass their own values.
VersionRecord Record(std::uint32_t major, std::uint32_t minor, std::uint32_t build,
                     std::uint16_t servicePack, std::uint16_t suite = kSuiteSingleUserTs,
                     std::uint8_t productType = kWorkstation) {
    return VersionRecord{major, minor, build, kPlatformNt, servicePack, suite, productType};
}

Edition EditionOf(WindowsPreset preset) {
    const FileVersion win7Kernel{6, 1, 7601, 17514};
    switch (preset) {
        case WindowsPreset::XpSp1:
            return {
                .record = Record(5, 1, 2600, 1), .kernel32 = {5, 1, 2600, 1106}, .xpFolders = true};
        case WindowsPreset::XpSp2:
            return {
                .record = Record(5, 1, 2600, 2), .kernel32 = {5, 1, 2600, 2180}, .xpFolders = true};
        case WindowsPreset::Server2003:
            return {.record = Record(5, 2, 3790, 0, 0, kServer),
                    .kernel32 = {5, 2, 3790, 0},
                    .xpFolders = true};
        case WindowsPreset::Vista:
            return {.record = Record(6, 0, 6000, 0),
                    .kernel32 = {6, 0, 6000, 16386},
                    .driveD = DriveType::CdRom};
        case WindowsPreset::Win7x86:
            return {.record = Record(6, 1, 7601, 1), .kernel32 = win7Kernel};
        case WindowsPreset::Win7x64:
            return {.record = Record(6, 1, 7601, 1),
                    .kernel32 = win7Kernel,
                    .architecture = kArchitectureAmd64};
        case WindowsPreset::Win7UnderXpCompat:
            return {.record = Record(5, 1, 2600, 2), .kernel32 = win7Kernel};
        case WindowsPreset::Embedded:
            return {.record = Record(5, 1, 2600, 3, kSuiteSingleUserTs | kSuiteEmbedded),
                    .kernel32 = {5, 1, 2600, 5512},
                    .xpFolders = true,
                    .driveD = std::nullopt};
        case WindowsPreset::NonKorean:
            return {.record = Record(6, 1, 7601, 1),
                    .kernel32 = win7Kernel,
                    .langId = kLangEnglishUs,
                    .codePage = 1252};
    }
    // Reached only for a value outside the enum, and then returns a default-built Edition.
    return {};
}

void LayOutFolders(SimPc& pc, const Edition& edition) {
    SimSystemSettings& s = pc.system.Settings();
    const std::wstring windows = edition.xpFolders ? L"C:\\WINDOWS" : L"C:\\Windows";
    s.windowsDirectory = windows;
    s.systemDirectory = windows + L"\\system32";
    // On 64-bit the installer's Program Files folder is the (x86) one. Plain C:\Program Files is
    // still created below, so both folders exist.
    s.programFilesDirectory = edition.architecture == kArchitectureAmd64
                                  ? L"C:\\Program Files (x86)"
                                  : L"C:\\Program Files";
    s.profilesDirectory = edition.xpFolders ? L"C:\\Documents and Settings" : L"C:\\Users";
    s.tempDirectory = edition.xpFolders
                          ? L"C:\\Documents and Settings\\Owner\\Local Settings\\Temp\\"
                          : L"C:\\Users\\Owner\\AppData\\Local\\Temp\\";

    pc.files.AddDrive(L'C', DriveType::Fixed);
    if (edition.driveD) pc.files.AddDrive(L'D', *edition.driveD);
    pc.files.AddFile(s.systemDirectory + L"\\kernel32.dll", {.version = edition.kernel32});
    pc.files.AddFolder(L"C:\\Program Files");
    pc.files.AddFolder(s.programFilesDirectory);
    pc.files.AddFolder(s.tempDirectory);
    // Adds the installer's own module file, carrying kInstallerVersion as its version resource.
    pc.files.AddFile(s.modulePath, {.version = kInstallerVersion});
    pc.files.SetCurrentDirectory(L"C:\\Temp");
}

}  // namespace

void ApplyPreset(SimPc& pc, WindowsPreset preset) {
    const Edition edition = EditionOf(preset);
    SimSystemSettings& s = pc.system.Settings();
    s.versionRecord = edition.record;
    // plainVersion keeps only major and minor, taken from the record rather than kernel32. So
    // Win7x86 gives 6.1, but Win7UnderXpCompat gives 5.1.
    s.plainVersion = {edition.record.major, edition.record.minor};
    s.nativeArchitecture = edition.architecture;
    s.langId = edition.langId;
    s.codePage = edition.codePage;
    LayOutFolders(pc, edition);
}

}  // namespace dovani::sim
