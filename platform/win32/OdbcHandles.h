#pragma once

#include "platform/win32/Handles.h"
// after the Windows headers
#include <sql.h>
#include <sqlext.h>

namespace dovani::win32 {

// An ODBC handle of one type, freed once. A connection handle is disconnected by its owner
// before it goes (OdbcSession).
template <SQLSMALLINT Type>
struct OdbcHandleTraits {
    using Value = SQLHANDLE;
    static Value Invalid() noexcept { return SQL_NULL_HANDLE; }
    static bool Valid(Value v) noexcept { return v != SQL_NULL_HANDLE; }
    static void Close(Value v) noexcept { ::SQLFreeHandle(Type, v); }
};

using OdbcEnvironment = UniqueResource<OdbcHandleTraits<SQL_HANDLE_ENV>>;
using OdbcConnection = UniqueResource<OdbcHandleTraits<SQL_HANDLE_DBC>>;
using OdbcStatement = UniqueResource<OdbcHandleTraits<SQL_HANDLE_STMT>>;

}  // namespace dovani::win32
