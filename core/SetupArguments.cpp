/*
 * Reads the installer's command line into SetupArguments. Switches are matched in any letter case
 * and may each appear once, and every other argument stays in `plain` in its order. Check then
 * records at most one error: the first rule broken, tested in a fixed order.
 */
#include "core/SetupArguments.h"

#include "core/RestartResume.h"
#include "model/Text.h"

namespace dovani::core {

namespace {

const wchar_t* const kSilent = L"/silent";
const wchar_t* const kOption = L"/option=";
const wchar_t* const kFolder = L"/folder=";
const wchar_t* const kLog = L"/log=";

bool StartsWithNoCase(const std::wstring& text, const std::wstring& lowerPrefix) {
    // Only the first characters of the text are lowercased, so the prefix must already be
    // lowercase, as the constants above are.
    return model::LowerCase(text.substr(0, lowerPrefix.size())) == lowerPrefix;
}

bool HasUnsafeCharacter(const std::wstring& path) {
    for (wchar_t c : path) {
        // These are control characters, the double quote, wildcards and redirection characters.
        if (c < 0x20 || c == L'"' || c == L'*' || c == L'?' || c == L'<' || c == L'>' ||
            c == L'|') {
            return true;
        }
    }
    return false;
}

// A full path on a drive ("D:\..."); the installation folder is never relative to wherever the
// deployment tool happened to start the installer.
bool IsDrivePath(const std::wstring& path) {
    const bool letter = !path.empty() && ((path[0] >= L'A' && path[0] <= L'Z') ||
                                          (path[0] >= L'a' && path[0] <= L'z'));
    // "D:\x\..\y" and "D:\x:y" are refused; "D:\Apps\" passes.
    return letter && path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
           !model::Contains(path, L"\\..\\") && !model::Contains(path.substr(2), L":") &&
           !HasUnsafeCharacter(path);
}

// Takes the value of a switch once; a second one is an error.
bool TakeValue(std::optional<std::wstring>& slot, const std::wstring& argument,
               const std::wstring& name, SetupArguments& out) {
    if (slot) {
        out.error = L"'" + name + L"' 인수가 두 번 있습니다.";
        return false;
    }
    // The value keeps its letter case: "/FOLDER=D:\Apps\" stores "D:\Apps\".
    slot = argument.substr(name.size());
    return true;
}

void Check(SetupArguments& out) {
    // A duplicate switch has already set its error and stopped the scan, and that error stands.
    if (!out.error.empty()) return;
    if (!out.silent && (out.option || out.folder)) {
        out.error = L"'/OPTION=' 과 '/FOLDER=' 는 '/SILENT' 와 함께만 쓸 수 있습니다.";
    } else if (out.logFile && (out.logFile->empty() || HasUnsafeCharacter(*out.logFile))) {
        out.error = L"'/LOG=' 뒤의 파일 이름이 올바르지 않습니다: " + *out.logFile;
    } else if (out.option && !IsSetupOptionText(*out.option)) {
        out.error =
            L"'/OPTION=' 뒤의 선택이 올바르지 않습니다 (아홉 글자 형식): \"" + *out.option + L"\"";
    } else if (out.folder && !IsDrivePath(*out.folder)) {
        out.error =
            L"'/FOLDER=' 뒤의 설치 폴더가 올바르지 않습니다 (예: D:\\DovaniPOS\\DovoRAR\\): " +
            *out.folder;
    } else if (out.silent && !out.plain.empty() &&
               model::LowerCase(out.plain[0]) == L"/uninstall") {
        out.error = L"'/SILENT' 는 '/uninstall' 과 함께 쓸 수 없습니다.";
    } else if (out.silent) {
        for (const auto& argument : out.plain) {
            if (!argument.empty() && argument[0] == L'/') {
                out.error = L"알 수 없는 인수입니다: " + argument;
                break;
            }
        }
    }
}

}  // namespace

SetupArguments ReadSetupArguments(const std::vector<std::wstring>& arguments) {
    SetupArguments out;
    for (const auto& argument : arguments) {
        if (model::LowerCase(argument) == kSilent) {
            out.silent = true;
        } else if (StartsWithNoCase(argument, kOption)) {
            // The break ends the scan, so arguments after a duplicate switch are never read.
            if (!TakeValue(out.option, argument, kOption, out)) break;
        } else if (StartsWithNoCase(argument, kFolder)) {
            if (!TakeValue(out.folder, argument, kFolder, out)) break;
        } else if (StartsWithNoCase(argument, kLog)) {
            if (!TakeValue(out.logFile, argument, kLog, out)) break;
        } else {
            out.plain.push_back(argument);
        }
    }
    Check(out);
    return out;
}

}  // namespace dovani::core
