/*
 * Implements the simulated SQL server and its sessions. Open records the settings, then fails on a
 * scripted refusal or an unknown database, else hands out a Session. Sessions record every batch
 * on the server and throw the first scripted failure whose part the batch contains. The
 * open-session count sits in a shared int that each session holds.
 */
#include "platform/sim/SimSqlServer.h"

#include "platform/sim/SimNames.h"

namespace dovani::sim {

class SimSqlServer::Session final : public platform::SqlSession {
  public:
    // Holding the shared counter lets the session decrement it even after the test has stopped
    // looking at the server.
    explicit Session(SimSqlServer& server) : server_(server), count_(server.openSessions_) {
        ++*count_;
    }
    ~Session() override { End(); }

    // The batch is recorded before the failure check, so failed batches also appear in Batches().
    void Execute(const std::wstring& batch) override {
        if (!open_) throw platform::SqlError(L"The connection is closed.");
        server_.batches_.push_back(batch);
        for (const auto& [part, text] : server_.batchFailures_) {
            if (batch.find(part) != std::wstring::npos) throw platform::SqlError(text);
        }
    }

    void Close() override {
        End();
        // The session is already ended and counted off when the scripted close failure is thrown.
        if (server_.closeFailure_) throw platform::SqlError(*server_.closeFailure_);
    }

  private:
    // Safe to repeat: after Close, the destructor finds open_ false and does not decrement a
    // second time.
    void End() {
        if (open_) --*count_;
        open_ = false;
    }

    SimSqlServer& server_;
    std::shared_ptr<int> count_;
    bool open_ = true;
};

SimSqlServer::SimSqlServer() {
    // The server always knows master, so connections to it succeed without setup.
    AddDatabase(L"master");
}

void SimSqlServer::AddDatabase(const std::wstring& name) {
    databases_.insert(FoldCase(name));
}

void SimSqlServer::FailBatchesContaining(std::wstring part, std::wstring text) {
    batchFailures_.emplace_back(std::move(part), std::move(text));
}

std::unique_ptr<platform::SqlSession> SimSqlServer::Open(
    const platform::SqlConnectionSettings& settings) {
    // Recorded first, so refused and failed opens also appear in Opens().
    opens_.push_back(settings);
    if (refusal_) throw platform::SqlError(*refusal_);
    // An empty database name skips the check; names compare folded, so "Master" finds master.
    if (!settings.database.empty() && !databases_.contains(FoldCase(settings.database))) {
        throw platform::SqlError(L"Cannot open database \"" + settings.database +
                                 L"\" requested by the login. The login failed.");
    }
    return std::make_unique<Session>(*this);
}

}  // namespace dovani::sim
