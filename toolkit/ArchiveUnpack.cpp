/*
 * Runs the unpacker from SourceFolder with a command line built from kUnpackInto, hidden, and
 * passes on ExecuteAndWait's answer once the process has ended.
 */
#include "toolkit/ArchiveUnpack.h"

#include "model/Text.h"
#include "toolkit/ExecuteAndWait.h"

namespace dovani::toolkit {

namespace {

// The first %s after -o takes the destination folder and the second the archive; each sits in
// quotes, so a path with spaces stays one argument.
const wchar_t* const kUnpackInto = L"x -y -o\"%s\" \"%s\"";

}  // namespace

bool UnpackArchive(model::SetupContext& ctx, const std::wstring& destFolder,
                   const std::wstring& archive) {
    return ExecuteAndWait(ctx, ctx.state.SourceFolder + SevenZipProgram,
                          model::Format(kUnpackInto, {destFolder, archive}), L"",
                          ProgramWindow::Hidden, WaitFor::End);
}

}  // namespace dovani::toolkit
