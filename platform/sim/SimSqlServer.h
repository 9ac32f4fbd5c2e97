#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/SqlClient.h"

namespace dovani::sim {

// The SQL Server of the simulated PC and the client that reaches it. It knows which databases
// exist, records every open and every batch in order, and answers with the errors a test
// scripts. Batches are recorded, never executed.
class SimSqlServer final : public platform::SqlClient {
  public:
    SimSqlServer();

    void AddDatabase(const std::wstring& name);
    // Every later open fails with this text (a refused login, an unreachable server); empty
    // lets opens through again.
    void RefuseOpens(std::optional<std::wstring> text) { refusal_ = std::move(text); }
    // A batch that contains `part` fails with the server's message `text`.
    void FailBatchesContaining(std::wstring part, std::wstring text);
    // Closing a session fails with this text (it is gone all the same).
    void FailCloses(std::optional<std::wstring> text) { closeFailure_ = std::move(text); }

    // Every open asked for, also the refused ones, and every batch run, in order.
    const std::vector<platform::SqlConnectionSettings>& Opens() const { return opens_; }
    const std::vector<std::wstring>& Batches() const { return batches_; }
    int OpenSessions() const { return *openSessions_; }

    std::unique_ptr<platform::SqlSession> Open(const platform::SqlConnectionSettings&) override;

  private:
    class Session;

    std::set<std::wstring> databases_;  // lower case: SQL Server's default collation ignores case
    std::optional<std::wstring> refusal_;
    std::optional<std::wstring> closeFailure_;
    std::vector<std::pair<std::wstring, std::wstring>> batchFailures_;
    std::vector<platform::SqlConnectionSettings> opens_;
    std::vector<std::wstring> batches_;
    // Shared with the sessions, which may outlive a test's look at the server.
    std::shared_ptr<int> openSessions_ = std::make_shared<int>(0);
};

}  // namespace dovani::sim
