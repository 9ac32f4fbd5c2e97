// The Win32 adapter tests. The programs are built with -municode, so the entry point is wmain.
#include <gtest/gtest.h>

#include "tests/win32/TestSupport.h"

int wmain(int argc, wchar_t** argv) {
    dovani::win32::test::RememberArguments(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
