#pragma once

// Every item of the application's menu bar (MaskMenuBar) by name, separators and menus
// included, in the order in which a document window declares its accessors for them. The one
// list of those names: X(name) is applied to each in turn.
#define QUILLARY_MASK_MENU_ITEMS(X)                                                                                    \
    X(HelpMenu)                                                                                                        \
    X(AppleAboutQuillary)                                                                                              \
    X(HelpUserGuide)                                                                                                   \
    X(WindowMenu)                                                                                                      \
    X(MaskMenu)                                                                                                        \
    X(ImageResetAllImages)                                                                                             \
    X(ImageResetImage)                                                                                                 \
    X(UntitledSeparator2)                                                                                              \
    X(ImageAutoScale)                                                                                                  \
    X(EditMenu)                                                                                                        \
    X(EditClear)                                                                                                       \
    X(EditPaste)                                                                                                       \
    X(EditCopy)                                                                                                        \
    X(CopyMask)                                                                                                        \
    X(CopyImage)                                                                                                       \
    X(UntitledSeparator1)                                                                                              \
    X(CopyImageandMask)                                                                                                \
    X(EditCut)                                                                                                         \
    X(UntitledMenu1)                                                                                                   \
    X(EditUndo)                                                                                                        \
    X(FileMenu)                                                                                                        \
    X(FileQuit)                                                                                                        \
    X(UntitledMenu2)                                                                                                   \
    X(FilePreferences)                                                                                                 \
    X(UntitledMenu3)                                                                                                   \
    X(FileExport)                                                                                                      \
    X(ExportAllImages)                                                                                                 \
    X(ExportImage)                                                                                                     \
    X(UntitledSeparator0)                                                                                              \
    X(ExportICO)                                                                                                       \
    X(ExportICNS)                                                                                                      \
    X(FileImport)                                                                                                      \
    X(UntitledSeparator)                                                                                               \
    X(FileRevertToSaved)                                                                                               \
    X(FileSaveAs)                                                                                                      \
    X(FileSave)                                                                                                        \
    X(UntitledMenu4)                                                                                                   \
    X(FileCloseAll)                                                                                                    \
    X(FileClose)                                                                                                       \
    X(UntitledMenu5)                                                                                                   \
    X(FileOpen)                                                                                                        \
    X(FileNew)
