#pragma once

// Stable control IDs of the main window, shared by the window model, the Win32 view and the UI
// driver of the end-to-end tests.
namespace dovani::model {

enum ControlId : int {
    TitleImage = 1001,
    VersionLabel = 1002,
    SetupButton = 1003,
    CloseButton = 1004,
    MainPanel = 1005,
    ProgramBackCheckBox = 1010,
    ProgramBackLabel = 1011,
    ProgramPosCheckBox = 1012,
    ProgramPosLabel = 1013,
    VANModuleCheckBox = 1014,
    VANModuleLabel = 1015,
    VANModuleComboBox = 1016,
    VANSecurityModuleComboBox = 1017,
    ProgramBevel = 1018,
    SQLEngineCheckBox = 1020,
    SQLEngineLabel = 1021,
    SQLEngineComboBox = 1022,
    SQLDBFileCheckBox = 1023,
    SQLDBFileLabel = 1024,
    SQLBevel = 1025,
    SetupFolderLabel = 1030,
    SetupFolderEdit = 1031,
    SetupFolderButton = 1032,
    ProgressPanel = 1040,
    ProgressShape = 1041,
    ProgressTitleLabel = 1042,
    ProgressLabel = 1043,
    ProgressBar = 1044,

    // The database settings dialog.
    BackShape = 2001,
    DBIPLabel = 2002,
    DBNameLabel = 2003,
    DBIPEdit = 2004,
    DBNameEdit = 2005,
    OKButton = 2006,
    CancelButton = 2007,
};

}  // namespace dovani::model
