#include "prerequisites/Fonts.h"

#include <string>

#include "model/ControlIds.h"
#include "model/Text.h"
#include "platform/PlatformError.h"
#include "toolkit/FilePlacement.h"
#include "toolkit/RegistryWrites.h"

namespace dovani::prerequisites {

namespace {

using platform::RootKey;

const wchar_t* const kFontListKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
const wchar_t* const kHumanFontName = L"휴먼모음T & 휴먼엑스포 (TrueType)";
const wchar_t* const kHumanFontFile = L"hmfmmuex.ttc";
const wchar_t* const kMalgunFontFile = L"malgun.ttf";
const wchar_t* const kCaption = L"글꼴";
const wchar_t* const kUserDesktopKey = L"Control Panel\\Desktop";
const wchar_t* const kDefaultUserDesktopKey = L".DEFAULT\\Control Panel\\Desktop";
const wchar_t* const kFontsSubfolder = L"Fonts";

bool ProgramTicked(const model::WindowModel& w) {
    return w[model::ProgramBackCheckBox].checked || w[model::ProgramPosCheckBox].checked;
}

struct FontList {
    bool malgun = false;
    bool human = false;
};

// A font list entry that is not text cannot be read as the registry object reads it: like a
// refused write, that ends the step through the driver.
std::wstring ReadText(model::SetupContext& ctx, const std::wstring& name) {
    const auto type = ctx.os.registry.GetValueType(RootKey::LocalMachine, kFontListKey, name);
    const auto text = ctx.os.registry.ReadString(RootKey::LocalMachine, kFontListKey, name);
    if ((type != platform::ValueType::String && type != platform::ValueType::ExpandString) ||
        !text) {
        throw platform::PlatformError(L"Invalid data type for '" + name + L"'");
    }
    return *text;
}

// Only the whole value counts: an entry holding the file's full path is another font's entry.
FontList ScanFontList(model::SetupContext& ctx) {
    FontList found;
    if (!ctx.os.registry.KeyExists(RootKey::LocalMachine, kFontListKey)) return found;
    for (const auto& name : ctx.os.registry.ValueNames(RootKey::LocalMachine, kFontListKey)) {
        const std::wstring file = model::LowerCase(ReadText(ctx, name));
        if (file == kMalgunFontFile) {
            found.malgun = true;
        } else if (file == kHumanFontFile) {
            found.human = true;
        }
        if (found.malgun && found.human) break;
    }
    return found;
}

std::wstring FontsFolder(model::SetupContext& ctx) {
    std::wstring folder = ctx.os.fonts.FontsFolder();
    if (folder.empty()) folder = ctx.state.WindowsFolder + kFontsSubfolder;
    return model::IncludeBackslash(folder);
}

// The system looks a bare name up in its fonts folder. Whatever goes wrong here leaves the
// font out and the installation going.
void AddFontToSystem(model::SetupContext& ctx) {
    ctx.messages.ShowProgress(model::Format(L"%s 설치 중...", {kCaption}));
    try {
        if (ctx.os.fonts.AddFontResource(kHumanFontFile)) ctx.os.fonts.BroadcastFontChange();
    } catch (const platform::PlatformError&) {
    }
}

void InstallHumanFont(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    if (!toolkit::DownloadSetupFiles(ctx, server, kCaption, kHumanFontFile, toolkit::DateCheck::On,
                                     toolkit::CommonPackageAddress(server))) {
        return;
    }
    const std::wstring folder = FontsFolder(ctx);
    if (!ctx.os.files.DirectoryExists(folder)) return;
    ctx.messages.ShowProgress(model::Format(L"%s 복사 중...", {kCaption}));
    // A copy refused by the user still leaves a font the system may already have in its folder.
    toolkit::CopySetupFile(ctx, ctx.state.SourceFolder + kHumanFontFile, folder + kHumanFontFile);
    if (ctx.os.registry.KeyExists(RootKey::LocalMachine, kFontListKey)) {
        toolkit::WriteRegistryString(ctx, RootKey::LocalMachine, kFontListKey, kHumanFontName,
                                     kHumanFontFile);
    }
    AddFontToSystem(ctx);
}

void SwitchOnClearType(model::SetupContext& ctx, RootKey root, const wchar_t* key) {
    if (!ctx.os.registry.KeyExists(root, key)) return;
    toolkit::WriteRegistryString(ctx, root, key, L"FontSmoothing", L"2");
    toolkit::WriteRegistryDword(ctx, root, key, L"FontSmoothingType", 2);
}

}  // namespace

bool InstallFonts(model::SetupContext& ctx, const toolkit::UpdateServer& server) {
    if (!ProgramTicked(ctx.window)) return true;
    const FontList fonts = ScanFontList(ctx);
    if (fonts.malgun && fonts.human) return true;
    if (!fonts.human) InstallHumanFont(ctx, server);
    SwitchOnClearType(ctx, RootKey::CurrentUser, kUserDesktopKey);
    SwitchOnClearType(ctx, RootKey::Users, kDefaultUserDesktopKey);
    return true;
}

}  // namespace dovani::prerequisites
