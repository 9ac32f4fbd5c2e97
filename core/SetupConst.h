#pragma once

#include <array>

#include "model/SetupCommonConst.h"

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

// The suite's programs and what runs after their installation live with the names every layer
// shares.
using model::BackOfficePrograms;
using model::PosPrograms;
using model::PostInstallRun;
using model::PostInstallRuns;
using model::ProgramEntry;

}  // namespace dovani::core
