#pragma once

#include <array>

// The fixed tables that name the suite's parts. Row positions are stored in the saved selection
// and tested by index, so their order never changes.
namespace dovani::core {

inline constexpr std::array<const wchar_t*, 3> SQLEngineNames = {
    L"Microsoft SQL Server 2008 R2 Express Edition",
    L"Microsoft SQL Server 2005 Express Edition SP4",
    L"Microsoft SQL Server 2000 MSDE SP4",
};

inline constexpr std::array<const wchar_t*, 12> VANNames = {
    L"FDIK (구 KMPS)",           L"JTNET (제이티넷)",    L"KCP (한국사이버결제)",
    L"KFTC (금융결제원)",        L"KICC (한국정보통신)", L"KIS (KIS정보통신)",
    L"KOCES (한국신용카드결제)", L"KOVAN (코밴)",        L"KSNET (케이에스넷)",
    L"NICE (나이스정보통신)",    L"Smartro (스마트로)",  L"StarVAN (스타밴)",
};

inline constexpr std::array<const wchar_t*, 4> VANSecurityModuleNames = {
    L"보안모듈 설치 안 함",
    L"소프트포럼 보안모듈",
    L"소프트캠프 보안모듈",
    L"소프트캠프 보안모듈(PS/2 MSR용)",
};

struct ProgramEntry {
    const wchar_t* fileName;
    const wchar_t* displayName;
};

inline constexpr std::array<ProgramEntry, 1> BackOfficePrograms = {{
    {L"DovaniShop.exe", L"도바니 전문점 관리"},
}};

inline constexpr std::array<ProgramEntry, 2> PosPrograms = {{
    {L"DovoRAR.exe", L"도바니 전문점 POS"},
    {L"Demon.exe", L"도바니 전문점 POS Demon"},
}};

struct PostInstallRun {
    const wchar_t* program;
    const wchar_t* parameters;
};

// Run from the installation folder after installation when the group was selected: either
// program, back-office program, POS program, database engine.
inline constexpr std::array<PostInstallRun, 4> PostInstallRuns = {{
    {L"Updater.exe", L""},
    {L"", L""},
    {L"", L""},
    {L"", L""},
}};

}  // namespace dovani::core
