#pragma once

namespace dovani::sim {

class SimPc;

// Windows editions the installer meets. Every preset has a fixed disk C: with the Windows folder,
// system32 holding a kernel32.dll whose version resource fits the edition, Program Files, a
// temporary folder, and the installer itself at C:\Temp\DovaniShopSetup.exe (version
// 2026.12.16.1). D: is a fixed disk except on Vista (a CD-ROM drive) and Embedded (no D:).
enum class WindowsPreset {
    XpSp1,              // 5.1 SP1, refused by the installer
    XpSp2,              // 5.1 SP2
    Server2003,         // 5.2 SP0, server
    Vista,              // 6.0
    Win7x86,            // 6.1 SP1, 32-bit
    Win7x64,            // 6.1 SP1, 64-bit: Program Files (x86)
    Win7UnderXpCompat,  // the version query says 5.1 SP2, kernel32.dll says 6.1
    Embedded,           // POSReady 2009: 5.1 SP3 with the embedded suite bit
    NonKorean,          // Windows 7 32-bit, English (0x0409, code page 1252)
};

void ApplyPreset(SimPc& pc, WindowsPreset preset);

}  // namespace dovani::sim
