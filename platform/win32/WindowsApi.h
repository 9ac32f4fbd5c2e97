#pragma once

// The Windows headers for the adapters. They define A/W switch macros whose names are also the
// names of port operations (DeleteFile, MessageBox, GetVersionEx, ...); those are removed here so
// that the port classes keep one spelling in every file, and the adapters call the W functions
// by their full names.
#include <windows.h>
// after windows.h
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#undef AddFontResource
#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef FindWindow
#undef GetDriveType
#undef GetVersionEx
#undef MessageBox
#undef MoveFile
#undef RemoveDirectory
#undef SendMessage
#undef SetCurrentDirectory
