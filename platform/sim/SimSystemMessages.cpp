/*
 * Looks up the simulated system's text for an error code. A constexpr table pairs each code with a
 * Korean and an English sentence, and SystemMessageText walks it from the top. It picks the Korean
 * sentence only when the language id is exactly 0x0412, and the English one for any other id. A
 * code the table lacks gives an empty string rather than a placeholder text.
 */
#include "platform/sim/SimSystemMessages.h"

#include <array>

#include "platform/ErrorCodes.h"

namespace dovani::sim {

namespace err = platform::err;

namespace {

struct MessageText {
    std::uint32_t code;
    const wchar_t* korean;
    const wchar_t* english;
};

// The lookup is a linear scan that stops at the first matching code, so a code listed twice would
// only ever show its first entry's text; keep each code once.
constexpr std::array kMessages = {
    MessageText{err::Success, L"작업을 완료했습니다.", L"The operation completed successfully."},
    MessageText{err::FileNotFound, L"지정된 파일을 찾을 수 없습니다.",
                L"The system cannot find the file specified."},
    MessageText{err::PathNotFound, L"지정된 경로를 찾을 수 없습니다.",
                L"The system cannot find the path specified."},
    MessageText{err::AccessDenied, L"액세스가 거부되었습니다.", L"Access is denied."},
    MessageText{err::SharingViolation,
                L"다른 프로세스가 파일을 사용 중이기 때문에 프로세스가 액세스 할 수 없습니다.",
                L"The process cannot access the file because it is being used by another process."},
    MessageText{err::UnexpectedNetworkError, L"예기치 않은 네트워크 오류가 발생했습니다.",
                L"An unexpected network error occurred."},
    MessageText{err::FileExists, L"파일이 있습니다.", L"The file exists."},
    MessageText{err::InvalidParameter, L"매개 변수가 틀립니다.", L"The parameter is incorrect."},
    MessageText{err::InvalidName,
                L"파일 이름, 디렉터리 이름 또는 볼륨 레이블 구문이 잘못되었습니다.",
                L"The filename, directory name, or volume label syntax is incorrect."},
    MessageText{err::DirNotEmpty, L"디렉터리가 비어 있지 않습니다.",
                L"The directory is not empty."},
    MessageText{err::AlreadyExists, L"파일이 이미 있으므로 만들 수 없습니다.",
                L"Cannot create a file when that file already exists."},
    MessageText{err::Directory, L"디렉터리 이름이 올바르지 않습니다.",
                L"The directory name is invalid."},
    MessageText{err::ResourceTypeNotFound,
                L"이미지 파일에서 지정된 리소스 형식을 찾을 수 없습니다.",
                L"The specified resource type cannot be found in the image file."},
};

// Compared for equality against the whole language id, so any value other than this one falls back
// to the English text.
constexpr std::uint16_t kLangKorean = 0x0412;

}  // namespace

std::wstring SystemMessageText(std::uint16_t langId, std::uint32_t code) {
    for (const auto& message : kMessages) {
        // For example, (0x0412, err::AccessDenied) yields the Korean sentence of the fourth entry,
        // while (0x0409, err::AccessDenied) yields "Access is denied."; the literal is copied into
        // the returned std::wstring.
        if (message.code == code) return langId == kLangKorean ? message.korean : message.english;
    }
    return {};
}

}  // namespace dovani::sim
