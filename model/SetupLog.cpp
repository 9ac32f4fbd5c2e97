/*
 * Writes the support log through a sink. Start picks or builds the file path and prunes old logs,
 * AddSecret collects passwords, and Write masks them, flattens line breaks and puts the time in
 * front. Write writes nothing until Start succeeds, and both save and restore the system's
 * last-error code around their work.
 */
#include "model/SetupLog.h"

#include <algorithm>
#include <cstdio>

#include "model/Text.h"

namespace dovani::model {

namespace {

const wchar_t* const kLogSubfolder = L"DovaniPOS\\SetupLog\\";

std::wstring TwoDigits(int value) {
    wchar_t text[8];
    std::swprintf(text, 8, L"%02d", value);
    return text;
}

std::wstring FileStamp(const platform::LocalTime& t) {
    // The stamp reads year, month, day, a dash, then hour, minute and second; every part after the
    // year is padded to two digits, so file names sort by time.
    return std::to_wstring(t.year) + TwoDigits(t.month) + TwoDigits(t.day) + L"-" +
           TwoDigits(t.hour) + TwoDigits(t.minute) + TwoDigits(t.second);
}

std::wstring LineStamp(const platform::LocalTime& t) {
    return TwoDigits(t.hour) + L":" + TwoDigits(t.minute) + L":" + TwoDigits(t.second);
}

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    for (auto at = text.find(what); at != std::wstring::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

}  // namespace

std::wstring SetupLog::Folder() {
    if (sink_ == nullptr) return {};
    const std::wstring common = sink_->CommonDataFolder();
    return common.empty() ? std::wstring{} : IncludeBackslash(common) + kLogSubfolder;
}

bool SetupLog::Start(const std::wstring& path) {
    if (sink_ == nullptr) return false;
    const auto lastError = system_.LastError();
    std::wstring target = path;
    const std::wstring folder = Folder();
    if (target.empty() && !folder.empty()) {
        // Folder already ends in a backslash, so the prefix and the stamp join it directly.
        target = folder + FilePrefix + FileStamp(sink_->Now()) + L".log";
    }
    const bool opened = !target.empty() && sink_->Open(target);
    if (opened) path_ = target;
    // The newest logs stay, this one among them; a log the caller placed is none of them.
    if (opened && path.empty()) sink_->RemoveOldLogs(folder, FilePrefix, KeptLogs);
    system_.SetLastError(lastError);
    return opened;
}

void SetupLog::AddSecret(const std::wstring& secret) {
    // Empty and repeated secrets are skipped.
    if (secret.empty() || std::find(secrets_.begin(), secrets_.end(), secret) != secrets_.end()) {
        return;
    }
    secrets_.push_back(secret);
    // A longer secret that holds a shorter one is masked whole before the shorter one is.
    std::sort(secrets_.begin(), secrets_.end(),
              [](const auto& a, const auto& b) { return a.size() > b.size(); });
}

std::wstring SetupLog::Masked(std::wstring text) const {
    for (const auto& secret : secrets_) ReplaceAll(text, secret, Mask);
    return text;
}

void SetupLog::Write(const std::wstring& line) {
    if (!Started()) return;
    const auto lastError = system_.LastError();
    std::wstring text = Masked(line);
    // A Windows line break becomes a single \r first, so it turns into one " | " rather than two.
    // Masking has already run, so secrets are matched in the text as written.
    ReplaceAll(text, L"\r\n", L"\r");
    ReplaceAll(text, L"\r", L" | ");
    ReplaceAll(text, L"\n", L" | ");
    sink_->WriteLine(LineStamp(sink_->Now()) + L"  " + text);
    system_.SetLastError(lastError);
}

}  // namespace dovani::model
