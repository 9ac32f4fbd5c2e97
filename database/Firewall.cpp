/*
 * Adds or removes the Windows firewall rules the suite needs by running netsh. ConfigureFirewall
 * picks the command set by the Windows major version, readies XP first, and opens the SQL Server
 * port only when adding with the engine ticked. It then walks kRuledPrograms, skipping programs
 * not on disk and, when adding, those whose box is unticked. Each helper builds one XP "firewall"
 * command or, on later systems, one "advfirewall" command per direction, and every command goes
 * through Netsh.
 */
#include "database/Firewall.h"

#include <array>

#include "database/SqlNetwork.h"
#include "model/ComponentBoxes.h"
#include "model/SetupCommonConst.h"
#include "model/Text.h"
#include "toolkit/ExecuteAndWait.h"
#include "toolkit/FilePlacement.h"

namespace dovani::database {

using enum model::ControlId;

namespace {

struct RuledProgram {
    model::ProgramEntry program;  // its display name names its rule
    model::ControlId box;         // the program box that asks for the rule when rules are added
};

// The two POS entries share ProgramPosCheckBox, so that one box governs the rules of both
// programs.
constexpr std::array<RuledProgram, 3> kRuledPrograms = {{
    {model::BackOfficePrograms[0], ProgramBackCheckBox},
    {model::PosPrograms[0], ProgramPosCheckBox},
    {model::PosPrograms[1], ProgramPosCheckBox},
}};

const wchar_t* const kEnvironmentKey =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const wchar_t* const kFrameDyn = L"framedyn.dll";
const wchar_t* const kFirewallBroken =
    L"Microsoft Windows 방화벽 환경이 잘못되어 방화벽 해제를 할 수 없습니다.\r"
    L"프로그램과 데이터베이스가 한 PC에서 돌아가는 경우가 아니라면 Windows 방화벽을 해제하여 "
    L"주십시오.";

// Format fills the %s markers in order, so each argument list must follow its pattern: the XP port
// form takes the port and then the rule name, while the advfirewall forms take the rule name, the
// direction, and then the port or the program.
const wchar_t* const kXpOpenPort = L"firewall add portopening TCP %s \"%s\"";
const wchar_t* const kOpenPort =
    L"advfirewall firewall add rule name=\"%s\" dir=%s action=allow protocol=TCP localport=%s";
const wchar_t* const kXpAllowProgram = L"firewall add allowedprogram \"%s\" \"%s\" ENABLE";
const wchar_t* const kAllowProgram =
    L"advfirewall firewall add rule name=\"%s\" dir=%s action=allow program=\"%s\" enable=yes";
const wchar_t* const kXpRemoveProgram = L"firewall delete allowedprogram \"%s\" %s";
const wchar_t* const kRemoveProgram =
    L"advfirewall firewall delete rule name=\"%s\" %s program=\"%s\"";

void Netsh(model::SetupContext& ctx, const std::wstring& parameters) {
    toolkit::ExecuteAndWait(ctx, L"netsh", parameters, L"", toolkit::ProgramWindow::Hidden,
                            toolkit::WaitFor::End);
}

// The firewall commands of Windows XP need the WMI folder on the search path and its
// framedyn.dll; the system's file cache holds a copy that can stand in for it.
void PrepareXpFirewall(model::SetupContext& ctx) {
    auto& os = ctx.os;
    const std::wstring& system = ctx.state.SystemFolder;
    bool problem = false;
    if (os.registry.KeyExists(platform::RootKey::LocalMachine, kEnvironmentKey)) {
        const auto path =
            os.registry.ReadString(platform::RootKey::LocalMachine, kEnvironmentKey, L"Path");
        // Path is lowercased first, so C:\WINDOWS\System32\Wbem counts as present; without the
        // Environment key only the file test below decides.
        problem = !model::Contains(model::LowerCase(path.value_or(L"")), L"\\system32\\wbem");
    }
    if (!problem) problem = !os.files.FileExists(system + L"Wbem\\" + kFrameDyn);
    const std::wstring cached = system + L"dllcache\\" + kFrameDyn;
    // The cached copy goes into the system folder itself, and problem clears only when that copy
    // succeeds. Otherwise, or when there is no cached file, the user is told to switch the
    // firewall off.
    if (problem && os.files.FileExists(cached)) {
        problem = !toolkit::CopySetupFile(ctx, cached, system + kFrameDyn);
    }
    if (problem) ctx.messages.ShowError(kFirewallBroken);
}

void OpenPort(model::SetupContext& ctx, bool xp) {
    const std::wstring engine = model::SelectedText(ctx.window, SQLEngineComboBox);
    if (xp) return Netsh(ctx, model::Format(kXpOpenPort, {SqlServerPort, engine}));
    for (const wchar_t* direction : {L"in", L"out"}) {
        Netsh(ctx, model::Format(kOpenPort, {engine, direction, SqlServerPort}));
    }
}

void AllowProgram(model::SetupContext& ctx, bool xp, const std::wstring& rule,
                  const std::wstring& program) {
    if (xp) return Netsh(ctx, model::Format(kXpAllowProgram, {program, rule}));
    for (const wchar_t* direction : {L"in", L"out"}) {
        Netsh(ctx, model::Format(kAllowProgram, {rule, direction, program}));
    }
}

// The Vista form removes the inbound and the outbound rule of the name one at a time.
void RemoveProgram(model::SetupContext& ctx, bool xp, const std::wstring& rule,
                   const std::wstring& program) {
    if (xp) return Netsh(ctx, model::Format(kXpRemoveProgram, {program, L""}));
    const std::wstring command = model::Format(kRemoveProgram, {rule, L"", program});
    Netsh(ctx, command);
    Netsh(ctx, command);
}

}  // namespace

void ConfigureFirewall(model::SetupContext& ctx, const std::wstring& folder, FirewallRules rules) {
    const auto& w = ctx.window;
    // An empty folder falls back to the installation folder's edit; either way the base is joined
    // straight to each file name, so it needs a trailing backslash.
    const std::wstring base = folder.empty() ? w[SetupFolderEdit].caption : folder;
    // Only major version 5 uses the XP command forms and the XP preparation; every other version
    // takes the advfirewall forms.
    const bool xp = ctx.state.WindowsMajorVersion == 5;
    const bool add = rules == FirewallRules::Add;
    if (xp) PrepareXpFirewall(ctx);
    if (add && w[SQLEngineCheckBox].checked) OpenPort(ctx, xp);
    for (const auto& entry : kRuledPrograms) {
        // In delete mode the boxes are not read, so every program found on disk loses its rules.
        if (add && !w[entry.box].checked) continue;
        const std::wstring program = base + entry.program.fileName;
        if (!ctx.os.files.FileExists(program)) continue;
        if (add) {
            AllowProgram(ctx, xp, entry.program.displayName, program);
        } else {
            RemoveProgram(ctx, xp, entry.program.displayName, program);
        }
    }
}

}  // namespace dovani::database
