/*
 * Opens the local service control manager with connect rights, then the named service with
 * query-status rights, and returns its current state, or ServiceUnknown if any of the three steps
 * fails.
 */
#include "platform/win32/Win32Services.h"

#include "platform/win32/Handles.h"
#include "platform/win32/WindowsApi.h"

namespace dovani::win32 {

std::uint32_t Win32Services::QueryState(const std::wstring& name) {
    ServiceHandle manager(::OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager) return platform::ServiceUnknown;
    ServiceHandle service(::OpenServiceW(manager.Get(), name.c_str(), SERVICE_QUERY_STATUS));
    if (!service) return platform::ServiceUnknown;
    SERVICE_STATUS status{};
    if (!::QueryServiceStatus(service.Get(), &status)) return platform::ServiceUnknown;
    return status.dwCurrentState;
}

}  // namespace dovani::win32
