#pragma once

#include <string>
#include <vector>

namespace dovani::database {

// The batches that attach the suite's database from its data and log file, run one by one.
std::vector<std::wstring> AttachStatements(const std::wstring& dataFile,
                                           const std::wstring& logFile);

// The batches that make sure the login exists, is a user of the suite's database with its roles
// and a member of "sysadmin". SQL Server 2000 (version 8) has its own procedures for the login
// and the user; every later engine its statements. Nothing that exists already is created again.
std::vector<std::wstring> LoginStatements(double sqlVersion, const std::wstring& login,
                                          const std::wstring& password);

}  // namespace dovani::database
