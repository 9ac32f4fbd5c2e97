/*
 * Installs the suite's database in two parts, driven by the window's check boxes. The attach part
 * downloads the 7-Zip program and DB.7z, creates the Data folder, unpacks the archive into it, and
 * attaches the data and log files as the local administrator. The login part then makes sure the
 * suite's login and user exist with their roles. Each part opens the connection itself, and an
 * OpenConnection closes it again on every way out.
 */
#include "database/DatabaseFiles.h"

#include <optional>
#include <string>
#include <vector>

#include "database/DatabaseNames.h"
#include "database/DatabaseStatements.h"
#include "model/ComponentBoxes.h"
#include "model/Text.h"
#include "toolkit/ArchiveUnpack.h"
#include "toolkit/FilePlacement.h"

namespace dovani::database {

namespace {

using enum model::ControlId;

const wchar_t* const kArchive = L"DB.7z";
const wchar_t* const kDataSubfolder = L"Data";
const wchar_t* const kDataFile = L"DovaniShop_Data.mdf";
const wchar_t* const kLogFile = L"DovaniShop_Log.ldf";
const wchar_t* const kCopyFailed = L"%s(%s) 파일을 복사하지 못했습니다.\r";
const wchar_t* const kRegisterFailed = L"%s을 등록하지 못했습니다.\r";
const wchar_t* const kCopying = L"%s 복사 중...";
const wchar_t* const kInstalling = L"%s 설치 중...";

// The local default instance, as Windows' own user, in "master".
bool ConnectAsAdministrator(model::SetupContext& ctx, DatabaseContext& db) {
    // Empty server, port and database mean Windows authentication on this computer; the
    // administrative flag selects "master", and failures are reported.
    return ConnectDatabase(ctx, db, true, true, L"", L"", L"");
}

// Closes the connection however the statements end.
class OpenConnection {
  public:
    explicit OpenConnection(DatabaseContext& db) : db_(db) {}
    OpenConnection(const OpenConnection&) = delete;
    OpenConnection& operator=(const OpenConnection&) = delete;
    // The result of closing is discarded, since a destructor cannot return it.
    ~OpenConnection() { DisconnectDatabase(db_); }

  private:
    DatabaseContext& db_;
};

// Runs the statements in order; the server's message of the first that fails, or empty.
std::optional<std::wstring> Execute(DatabaseContext& db, const std::vector<std::wstring>& batches) {
    try {
        // Batches run one at a time and stop at the first SQL error; the batches before it stay
        // done.
        for (const auto& batch : batches) db.DBConnection.ExecuteScript(batch);
        return std::nullopt;
    } catch (const platform::SqlError& error) {
        // Only SqlError is caught here; any other exception leaves the function.
        return error.Text();
    }
}

struct Places {
    std::wstring caption;
    std::wstring dataFolder;
};

bool FetchArchive(model::SetupContext& ctx, const toolkit::UpdateServer& server, const Places& at) {
    // The 7-Zip program, taken from the common package address, must arrive first; the && skips
    // the archive download when it fails.
    const bool fetched =
        toolkit::DownloadSetupFiles(ctx, server, at.caption, toolkit::SevenZipProgram,
                                    toolkit::DateCheck::On,
                                    toolkit::CommonPackageAddress(server)) &&
        toolkit::DownloadSetupFiles(ctx, server, at.caption, kArchive, toolkit::DateCheck::On, L"");
    if (!fetched) ctx.messages.ShowError(toolkit::DownloadFailedText(at.caption, kArchive));
    return fetched;
}

bool UnpackArchive(model::SetupContext& ctx, const Places& at) {
    ctx.messages.ShowProgress(model::Format(kCopying, {at.caption}));
    // The archive is unpacked from SourceFolder; on failure, the system's text for the last error
    // is added to the message.
    if (toolkit::UnpackArchive(ctx, at.dataFolder, ctx.state.SourceFolder + kArchive)) return true;
    ctx.messages.ShowError(model::Format(kCopyFailed, {at.caption, kArchive}) +
                           ctx.os.system.SystemMessage(ctx.os.system.LastError()));
    return false;
}

enum class Attach { Done, NoConnection, Failed };

Attach AttachDatabase(model::SetupContext& ctx, DatabaseContext& db, const Places& at) {
    ctx.messages.ShowProgress(model::Format(kInstalling, {at.caption}));
    if (!ConnectAsAdministrator(ctx, db)) return Attach::NoConnection;
    OpenConnection open(db);
    // The Data folder carries no trailing backslash. Example: "C:\DovaniPOS\Data" becomes
    // "C:\DovaniPOS\Data\DovaniShop_Data.mdf".
    const std::wstring folder = at.dataFolder + L"\\";
    if (const auto error = Execute(db, AttachStatements(folder + kDataFile, folder + kLogFile))) {
        ctx.messages.ShowError(model::Format(kRegisterFailed, {at.caption}) + *error);
        return Attach::Failed;
    }
    return Attach::Done;
}

bool PlaceDatabaseFiles(model::SetupContext& ctx, const toolkit::UpdateServer& server,
                        const Places& at) {
    // Short-circuits: no folder is created when the download fails, and nothing is unpacked when
    // the folder could not be made.
    return FetchArchive(ctx, server, at) && toolkit::CreateFolder(ctx, at.dataFolder, at.caption) &&
           UnpackArchive(ctx, at);
}

// False when the database files could not be put in place. The box is cleared whenever the
// database did not get attached, also when no connection could be opened for it.
bool RunAttachPart(model::SetupContext& ctx, DatabaseContext& db,
                   const toolkit::UpdateServer& server, const Places& at) {
    // Failing to place the files counts as Failed, and no attach is then attempted.
    const Attach outcome =
        PlaceDatabaseFiles(ctx, server, at) ? AttachDatabase(ctx, db, at) : Attach::Failed;
    if (outcome == Attach::Done) {
        // A completed attach disables the box but leaves it checked, so the login part still runs
        // afterwards.
        ctx.window.SetEnabled(SQLDBFileCheckBox, false);
        return true;
    }
    // Unchecking the box also stops the login part, which runs only while the box is checked.
    ctx.window.SetChecked(SQLDBFileCheckBox, false);
    // Missing the connection still lets the run go on; only Failed stops it.
    return outcome == Attach::NoConnection;
}

void RunLoginPart(model::SetupContext& ctx, DatabaseContext& db, const Places& at) {
    if (!ConnectAsAdministrator(ctx, db)) return;
    OpenConnection open(db);
    const auto& credentials = db.credentials;
    const auto statements = LoginStatements(ctx.state.SQLVersion, credentials.DatabaseLoginName,
                                            credentials.DatabaseLoginPassword);
    if (const auto error = Execute(db, statements)) {
        ctx.messages.ShowError(model::Format(kRegisterFailed, {at.caption}) + *error);
    }
}

}  // namespace

bool InstallSQLDBFile(model::SetupContext& ctx, DatabaseContext& db,
                      const toolkit::UpdateServer& server) {
    auto& w = ctx.window;
    // Without the SQL engine box nothing happens, and the step counts as successful.
    if (!w[SQLEngineCheckBox].checked) return true;
    const Places at{w[SQLDBFileLabel].caption,
                    model::IncludeBackslash(w[SetupFolderEdit].caption) + kDataSubfolder};
    // The attach depends on IsSelected, while the login part depends on the plain checked state,
    // so a box left disabled but checked still gets its login.
    if (model::IsSelected(w, SQLDBFileCheckBox) && !RunAttachPart(ctx, db, server, at)) {
        return false;
    }
    if (w[SQLDBFileCheckBox].checked) RunLoginPart(ctx, db, at);
    return true;
}

}  // namespace dovani::database
