#pragma once

#include <string>

#include "model/SetupContext.h"

namespace dovani::toolkit {

// Copies a downloaded file over its destination; asks the user to close a program that holds the
// destination. A locked library or control inside the Windows folder is left in place.
bool CopySetupFile(model::SetupContext& ctx, const std::wstring& sourceFile,
                   const std::wstring& destFile);

// Creates a folder with its parents; on failure names the component in an error box unless
// displayName is empty.
bool CreateFolder(model::SetupContext& ctx, const std::wstring& folder,
                  const std::wstring& displayName);

// What DeleteFolder removes: the folder with everything in it, or only everything in it.
enum class FolderPart : bool { Contents = false, Whole = true };

// Deletes the folder or its contents through the shell.
bool DeleteFolder(model::SetupContext& ctx, const std::wstring& folder, FolderPart part);

// Deletes a file; a directory junction at the path is removed as a folder. On failure the first
// error code stays the last error. The overload with the context logs what went or why not.
bool DeleteFileOrJunction(platform::Platform& os, const std::wstring& path);
bool DeleteFileOrJunction(model::SetupContext& ctx, const std::wstring& path);

// Writes a file the installer makes itself (a batch file), logged.
bool WriteSetupFile(model::SetupContext& ctx, const std::wstring& path, const std::string& bytes);

// Removes a folder and then each folder above it while they are empty, stepping into the parent
// first so that the current folder never holds one of them. Stops at the first that stays (not
// empty, in use, a root), and never removes `keep` (a folder path, compared without case). The
// overload with the context logs each folder removed.
void RemoveEmptyFolders(platform::Platform& os, const std::wstring& folder,
                        const std::wstring& keep = {});
void RemoveEmptyFolders(model::SetupContext& ctx, const std::wstring& folder,
                        const std::wstring& keep = {});

}  // namespace dovani::toolkit
