#pragma once

// A simulated PC on which install steps fetch Microsoft and other packages from the common folder
// of the update server and run them: the window with its engine list, a working folder, the
// system folders, and programs whose work the test scripts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SetupMain.h"
#include "model/ControlIds.h"
#include "model/Text.h"
#include "platform/sim/SimPc.h"
#include "tests/host/DownloadTestServer.h"
#include "tests/host/SelectionTestSupport.h"

namespace dovani::testing {

inline const std::wstring kPackageServer = L"http://update.test:8080";
inline const std::wstring kCommonFolder = kPackageServer + L"/FTP/Update/Common/Setup/";

inline const TestKey& PackagePublisherKey() {
    static const TestKey key("test-private.pem");
    return key;
}

// One program start as a test reads it: the bare file name and its parameters.
struct Ran {
    std::wstring file;
    std::wstring parameters;
    bool operator==(const Ran&) const = default;
    friend void PrintTo(const Ran& r, std::ostream* os) {
        *os << std::string(r.file.begin(), r.file.end()) << " "
            << std::string(r.parameters.begin(), r.parameters.end());
    }
};

class PackagePc {
  public:
    explicit PackagePc(sim::WindowsPreset preset = sim::WindowsPreset::Win7x86) : app(preset) {
        auto& s = State();
        s.WindowsFolder = model::IncludeBackslash(app.pc.system.WindowsDirectory());
        s.SystemFolder = model::IncludeBackslash(app.pc.system.SystemDirectory());
        s.ProgramFilesFolder = model::IncludeBackslash(app.pc.system.ProgramFilesDirectory());
        s.SourceFolder = model::IncludeBackslash(app.pc.system.TempDirectory()) + L"7ZipSfx.000\\";
        app.pc.files.AddFolder(s.SourceFolder);
        app.pc.files.AddFolder(s.SystemFolder);
        app.pc.dialogs.RequireCaption(L"DovaniPOS Shop Setup");
    }

    model::SetupState& State() { return app.form.State(); }
    model::WindowModel& Window() { return app.window(); }
    model::SetupContext& Ctx() { return app.ctx(); }

    // Windows as the steps see it.
    void Windows(int major, int minor, bool windows64bit = false, bool embedded = false) {
        auto& s = State();
        s.WindowsMajorVersion = major;
        s.WindowsMinorVersion = minor;
        s.Windows64bit = windows64bit;
        s.WindowsEmbedded = embedded;
    }
    // The engine in `row` of its list, ticked for installation.
    void SelectEngine(int row) {
        Window().SetChecked(model::SQLEngineCheckBox, true);
        Window().SetItemIndex(model::SQLEngineComboBox, row);
    }

    // A package on the update server, and what running it does to the PC.
    void Publish(const std::wstring& name, const std::string& body = "MZ package") {
        common.Publish(name, body, sim::kDefaultClock);
    }
    void Package(const std::wstring& name, std::function<void()> effect = {}) {
        Publish(name);
        sim::SimProgram program;
        program.effect = std::move(effect);
        app.pc.processes.SetProgram(State().SourceFolder + name, std::move(program));
    }
    // The shell refuses to start the program (a path, or a bare name on the search path).
    void FailsToStart(const std::wstring& program, std::uint32_t error) {
        sim::SimProgram refused;
        refused.startError = error;
        app.pc.processes.SetProgram(program, std::move(refused));
    }
    // A package that runs to its end with an exit code and leaves nothing.
    void EndsWith(const std::wstring& name, std::uint32_t exitCode) {
        sim::SimProgram program;
        program.exitCode = exitCode;
        app.pc.processes.SetProgram(State().SourceFolder + name, std::move(program));
    }

    // What running the Microsoft packages leaves, as the detection looks for it.
    void LeaveDotNet35() {
        Key(L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5");
        app.pc.files.AddFile(State().WindowsFolder +
                             L"Microsoft.NET\\Framework\\v3.5\\Microsoft.Build.Tasks.v3.5.dll");
    }
    void LeaveDotNet20() {
        Key(L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727");
        app.pc.files.AddFile(State().WindowsFolder +
                             L"Microsoft.NET\\Framework\\v2.0.50727\\mscorlib.dll");
    }
    void LeaveInstaller(platform::FileVersion version) {
        const std::wstring msi = State().SystemFolder + L"msi.dll";
        if (app.pc.files.FileExists(msi)) app.pc.files.DeleteFile(msi);
        app.pc.files.AddFile(msi, {.version = version});
    }
    void LeavePowerShell() {
        app.pc.registry.WriteDword(platform::RootKey::LocalMachine,
                                   L"SOFTWARE\\Microsoft\\PowerShell\\1", L"Install", 1);
    }
    void Key(const std::wstring& key) {
        app.pc.registry.CreateKey(platform::RootKey::LocalMachine, key);
    }

    // Every program started, by bare name, in order.
    std::vector<Ran> Runs() const {
        std::vector<Ran> runs;
        for (const auto& start : app.pc.processes.Starts()) {
            runs.push_back({model::ExtractFileName(start.file), start.parameters});
        }
        return runs;
    }
    // Every file asked of the common folder, in order.
    std::vector<std::wstring> Fetched() const {
        std::vector<std::wstring> names;
        for (const auto& url : app.pc.http.Urls(L"HEAD")) {
            if (url.starts_with(kCommonFolder)) names.push_back(url.substr(kCommonFolder.size()));
        }
        return names;
    }
    // The message of a component that did not install, with the system's text for `code`.
    std::wstring InstallFailed(const std::wstring& name, std::uint32_t code) {
        return name + L"을(를) 설치하지 못했습니다.\r" + app.pc.system.SystemMessage(code);
    }

    InstallerOnPc app;
    toolkit::UpdateServer server{kPackageServer, {PackagePublisherKey().PublicDer()}};
    SignedFolder common{app.pc.http, kCommonFolder, PackagePublisherKey()};
};

}  // namespace dovani::testing
