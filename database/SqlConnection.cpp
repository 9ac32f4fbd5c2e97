/*
 * Keeps at most one session: Open does nothing while one exists, and Close releases it before the
 * session's own close can throw.
 */
#include "database/SqlConnection.h"

namespace dovani::database {

void SqlConnection::Open() {
    if (session_) return;
    session_ = client_.Open(settings_);
}

void SqlConnection::Close() {
    auto session = std::move(session_);
    if (session) session->Close();
}

void SqlConnection::ExecuteScript(const std::wstring& sql) {
    if (!session_) throw platform::SqlError(L"The connection to the database is not open.");
    session_->Execute(sql);
}

}  // namespace dovani::database
