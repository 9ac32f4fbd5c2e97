/*
 * Places and removes the installer's files and folders, logging each outcome. CopySetupFile first
 * clears the destination through DeleteFileOrJunction, asking the user to close a program that
 * holds it, and leaves a locked library under the Windows folder alone as if done. Failures go
 * through LogFailure, which keeps the last-error code for the caller after the log line.
 * RemoveEmptyFolders climbs from a folder toward the root, with public overloads that differ only
 * in logging.
 */
#include "toolkit/FilePlacement.h"

#include "model/Text.h"
#include "platform/ErrorCodes.h"

namespace dovani::toolkit {

namespace {

const wchar_t* const kFileBusyQuestion =
    L"'%s' 파일이 실행 중이거나 열려있어 설치할 수 없습니다.\r설치를 계속 하려면 해당 프로그램을 "
    L"종료하고 "
    L"'예'를 누르십시오.\r'아니요'를 누르면 설치가 중단됩니다.";
const wchar_t* const kCreateFolderError = L"%s 폴더를 만들 수 없습니다.\r";

bool IsLockedWindowsLibrary(const model::SetupState& state, const std::wstring& destFile) {
    const std::wstring lower = model::LowerCase(destFile);
    // Substring tests on the lower-cased path: "c:\windows\system32\x.dll" matches when
    // WindowsFolder is "C:\Windows", as does any path that merely contains ".dll".
    const bool library = model::Contains(lower, L".ocx") || model::Contains(lower, L".dll");
    return library && model::Contains(lower, model::LowerCase(state.WindowsFolder));
}

bool IsJunction(platform::FileSystem& files, const std::wstring& path) {
    const auto attributes = files.Attributes(path);
    const auto junction = platform::attr::ReparsePoint | platform::attr::Directory;
    // Both bits must be set; when no attributes come back the path is not a junction.
    return attributes && (*attributes & junction) == junction;
}

// Logs a failure without disturbing the last-error code the caller may still report.
void LogFailure(model::SetupContext& ctx, const std::wstring& what) {
    const auto code = ctx.os.system.LastError();
    ctx.Log(what + L": " + ctx.os.system.SystemMessage(code));
    // The code read before formatting is set again, so the caller sees the same code after the log
    // line.
    ctx.os.system.SetLastError(code);
}

void RemoveEmptyFolders(platform::Platform& os, const std::wstring& folder,
                        const std::wstring& keep, const model::SetupContext* ctx) {
    std::wstring path = folder;
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    const std::wstring kept = model::IncludeBackslash(keep);
    for (;;) {
        // Example: folder "C:\App\Data\" with keep "C:\App" removes "C:\App\Data", then stops at
        // "C:\App" before touching it.
        if (!kept.empty() && model::EqualsNoCase(path + L"\\", kept)) return;
        const auto slash = path.rfind(L'\\');
        // Reaching "C:", with no separator left, or a name with an empty part ends the climb, so a
        // root is never removed.
        if (slash == std::wstring::npos) return;
        const std::wstring parent = path.substr(0, slash);
        const std::wstring name = path.substr(slash + 1);
        if (name.empty() || parent.empty()) return;
        // A drive's root needs its backslash to be a folder at all.
        const std::wstring parentFolder = parent.back() == L':' ? parent + L"\\" : parent;
        // The climb ends when the parent cannot be entered, or when RemoveDirectory fails, as it
        // does on a folder that still holds something.
        if (!os.files.SetCurrentDirectory(parentFolder)) return;
        if (!os.files.RemoveDirectory(path)) return;
        if (ctx != nullptr) ctx->Log(L"빈 폴더 삭제: " + path);
        path = parent;
    }
}

}  // namespace

bool DeleteFileOrJunction(platform::Platform& os, const std::wstring& path) {
    if (os.files.DeleteFile(path)) return true;
    // DeleteFile fails on a directory junction, so it is tried as a folder only afterwards; when
    // both fail, the first error is the one left for the caller.
    const auto firstError = os.system.LastError();
    if (IsJunction(os.files, path) && os.files.RemoveDirectory(path)) return true;
    os.system.SetLastError(firstError);
    return false;
}

bool DeleteFileOrJunction(model::SetupContext& ctx, const std::wstring& path) {
    if (DeleteFileOrJunction(ctx.os, path)) {
        ctx.Log(L"파일 삭제: " + path);
        return true;
    }
    LogFailure(ctx, L"파일 삭제 실패: " + path);
    return false;
}

bool WriteSetupFile(model::SetupContext& ctx, const std::wstring& path, const std::string& bytes) {
    if (ctx.os.files.WriteBytes(path, bytes)) {
        ctx.Log(L"파일 쓰기: " + path);
        return true;
    }
    LogFailure(ctx, L"파일 쓰기 실패: " + path);
    return false;
}

bool CopySetupFile(model::SetupContext& ctx, const std::wstring& sourceFile,
                   const std::wstring& destFile) {
    bool replaced = false;
    // Loops until the destination is gone or the user declines; each "yes" on the question retries
    // the delete.
    while (ctx.os.files.FileExists(destFile) || IsJunction(ctx.os.files, destFile)) {
        if (DeleteFileOrJunction(ctx.os, destFile)) {
            replaced = true;
            break;
        }
        // A busy library inside the Windows folder counts as success without copying, so the old
        // one stays in place.
        if (IsLockedWindowsLibrary(ctx.state, destFile)) return true;
        const auto question = model::Format(kFileBusyQuestion, {model::ExtractFileName(destFile)});
        if (!ctx.messages.ShowConfirmation(question)) {
            ctx.Log(L"파일을 바꾸지 못함 (사용 중): " + destFile);
            return false;
        }
    }
    const bool copied = ctx.os.files.CopyFile(sourceFile, destFile, false);
    if (copied) {
        ctx.Log(L"파일 복사: " + sourceFile + L" -> " + destFile +
                (replaced ? L" (있던 파일을 바꿈)" : L""));
    } else {
        // The file that was there is gone as well: the log must say so.
        LogFailure(ctx, L"파일 복사 실패: " + sourceFile + L" -> " + destFile +
                            (replaced ? L" (있던 파일은 지워짐)" : L""));
    }
    return copied;
}

bool CreateFolder(model::SetupContext& ctx, const std::wstring& folder,
                  const std::wstring& displayName) {
    if (!folder.empty() && ctx.os.files.DirectoryExists(folder)) return true;
    if (folder.empty() || !ctx.os.files.CreateDirectories(folder)) {
        // An empty name gets a path-not-found code, so both the log and the error box have a
        // reason to show.
        if (folder.empty()) ctx.os.system.SetLastError(platform::err::PathNotFound);
        ctx.Log(L"폴더를 만들지 못함: " + folder + L": " +
                ctx.os.system.SystemMessage(ctx.os.system.LastError()));
        if (!displayName.empty()) {
            const auto code = ctx.os.system.LastError();
            ctx.messages.ShowError(model::Format(kCreateFolderError, {displayName}) +
                                   ctx.os.system.SystemMessage(code));
        }
        return false;
    }
    ctx.Log(L"폴더 만듦: " + folder);
    return true;
}

bool DeleteFolder(model::SetupContext& ctx, const std::wstring& folder, FolderPart part) {
    std::wstring path = model::IncludeBackslash(folder);
    // "C:\Tmp" gives "C:\Tmp\*.*" for the contents, and for the whole folder "C:\Tmp" again once
    // the added backslash is stripped.
    if (part == FolderPart::Contents) path += L"*.*";
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    if (path.empty()) return false;
    const int result = ctx.os.files.ShellDelete(path);
    ctx.Log(L"삭제: " + path +
            (result == 0 ? L"" : L" (실패, 결과 " + std::to_wstring(result) + L")"));
    // ShellDelete reports success as 0; any other value is only logged and turns into false.
    return result == 0;
}

void RemoveEmptyFolders(platform::Platform& os, const std::wstring& folder,
                        const std::wstring& keep) {
    RemoveEmptyFolders(os, folder, keep, nullptr);
}

void RemoveEmptyFolders(model::SetupContext& ctx, const std::wstring& folder,
                        const std::wstring& keep) {
    RemoveEmptyFolders(ctx.os, folder, keep, &ctx);
}

}  // namespace dovani::toolkit
