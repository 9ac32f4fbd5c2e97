/*
 * Builds the T-SQL batches that attach the suite's database and that create its login, user and
 * roles. Each value is first doubled for the quote or bracket around it, then placed into its
 * format through model::Format. The batches come back in the order they must run: each list starts
 * in master, and the user and role batches follow a switch to the suite's database.
 */
#include "database/DatabaseStatements.h"

#include <array>

#include "database/DatabaseNames.h"
#include "model/Text.h"

namespace dovani::database {

namespace {

// Example: with mark '\'' the value a'b becomes a''b; with ']' the value x]y becomes x]]y. Other
// characters pass unchanged.
std::wstring Doubled(const std::wstring& value, wchar_t mark) {
    std::wstring text;
    for (const wchar_t c : value) {
        text += c;
        if (c == mark) text += c;
    }
    return text;
}

// Each "%s" below sits inside the quotes or brackets of its format: the values are filled in
// already doubled, so that none of them ends its literal early.
std::wstring Use(const std::wstring& database) {
    return model::Format(L"use [%s]", {Doubled(database, L']')});
}

const std::array<const wchar_t*, 6> kDatabaseRoles = {L"db_accessadmin", L"db_backupoperator",
                                                      L"db_datareader",  L"db_datawriter",
                                                      L"db_ddladmin",    L"db_owner"};

}  // namespace

std::vector<std::wstring> AttachStatements(const std::wstring& dataFile,
                                           const std::wstring& logFile) {
    return {
        Use(SystemDatabase),
        model::Format(
            L"exec sp_attach_db '%s', '%s', '%s'",
            {Doubled(SuiteDatabase, L'\''), Doubled(dataFile, L'\''), Doubled(logFile, L'\'')}),
    };
}

std::vector<std::wstring> LoginStatements(double sqlVersion, const std::wstring& login,
                                          const std::wstring& password) {
    // q goes into quoted literals and b into bracketed names, so the same login is needed in both
    // forms.
    const std::wstring q = Doubled(login, L'\'');
    const std::wstring b = Doubled(login, L']');
    const std::wstring pw = Doubled(password, L'\'');
    const std::wstring db = SuiteDatabase;
    std::vector<std::wstring> statements{Use(SystemDatabase)};
    // Version 8 uses sp_addlogin and sp_adduser over syslogins and sysusers; any other value uses
    // the sys catalog views with CREATE LOGIN and CREATE USER.
    if (sqlVersion == 8) {
        statements.push_back(model::Format(
            L"if not exists (select * from master.dbo.syslogins where name = '%s')   exec "
            L"sp_addlogin '%s', '%s', '%s'",
            {q, q, pw, Doubled(db, L'\'')}));
        // The user has to be created inside the suite's database, so the batch switches there
        // after the login exists in master.
        statements.push_back(Use(db));
        statements.push_back(model::Format(
            L"if not exists (select * from dbo.sysusers where name = '%s')   exec sp_adduser '%s', "
            L"'%s'",
            {q, q, q}));
    } else {
        statements.push_back(model::Format(
            L"if not exists (select * from sys.server_principals where name = N'%s')   create "
            L"LOGIN [%s] with PASSWORD=N'%s', DEFAULT_DATABASE=[%s], DEFAULT_LANGUAGE=[한국어], "
            L"CHECK_EXPIRATION=OFF, CHECK_POLICY=OFF",
            {q, b, pw, Doubled(db, L']')}));
        statements.push_back(Use(db));
        statements.push_back(model::Format(
            L"if not exists (select * from sys.database_principals where name = N'%s')   create "
            L"USER [%s] for LOGIN [%s] with DEFAULT_SCHEMA=[dbo]",
            {q, b, b}));
    }
    // The role batches run in the suite's database, which is the one the last use selected. Only
    // the login is doubled, because the role names are fixed.
    for (const wchar_t* role : kDatabaseRoles) {
        statements.push_back(model::Format(L"exec sp_addrolemember N'%s', N'%s'", {role, q}));
    }
    statements.push_back(model::Format(L"exec sp_addsrvrolemember '%s','sysadmin'", {q}));
    return statements;
}

}  // namespace dovani::database
