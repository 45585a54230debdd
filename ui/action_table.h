#pragma once
// The main window's commands, described once: each row makes one QAction,
// and the menus and the three toolbars are built from these rows, so a menu
// item and its toolbar button cannot drift apart. Each row names what its
// command runs, so that a command reaches its handler in one step.

#include <QKeySequence>
#include <span>

namespace vorpel {

class CMainFrame;

// Command ids of the menus and toolbars.
enum class CommandId : int {
    NewObject = 32776,
    SaveObject = 32771,
    TakeScreenshot = 32777,
    LoadObject = 32772,
    ImportLibrary = 32798,
    ImportRecipe = 32821,
    Exit = 57665,
    StandardToolbar = 59392,
    OperationsToolbar = 32793,
    StatusBar = 59393,
    AutoRotate = 32802,
    AutoRedraw = 32803,
    ResetViewport = 32801,
    BoundBox = 32800,
    TextureLibrary = 32790,
    TextureEditor = 32820,
    Lighting = 32791,
    VertexShader = 32792,
    GenerateSphere = 32788,
    GenerateQuad = 32789,
    DisplaceMesh = 32795,
    CloneMesh = 32794,
    RecalculateNormals = 32797,
    TextureMapping = 32796,
    ObjectInfo = 32808,
    About = 57664,
    ExportMesh = 32810,
    ExportTextures = 32811,
    ExportCArray = 32812,
    ExportGltf = 32813,
    ExportLibrary = 32822,
    ExportRecipe = 32823,
    // The recent files of the File menu: the window lists them before this
    // row's action, a separator shown while the list is not empty.
    RecentFiles = 57616,
    Undo = 57643,
    Redo = 57644,
    SaveAs = 32852,
    FitObject = 32850,
    GettingStarted = 32851,
};

// Export is the File menu's submenu; its rows' separatorAfter separates the
// submenu in the File menu.
enum class MenuId { None, File, Export, Edit, View, Meshes, Help };
enum class ToolbarId { None, Standard, Operations, Edit };

struct CommandRow {
    CommandId id;
    MenuId menu;
    const char* menuText;                // with its mnemonic ampersand
    QKeySequence::StandardKey shortcut;  // UnknownKey: none
    const char* statusTip;               // shown in the status bar while the item is highlighted
    const char* toolTip;                 // empty: none
    ToolbarId toolbar;
    int imageIndex;       // picture of the toolbar strip, -1 without a button
    bool separatorAfter;  // in its menu
    bool checkable;       // shows a check mark that follows the state
    // What the command runs; checked is the new check state of a checkable one.
    void (*handler)(CMainFrame& frame, bool checked);
    const char* objectName = nullptr;  // nullptr: "action<id>"
    const char* keys = nullptr;  // several shortcuts, e.g. "Ctrl+Z; Alt+Backspace"; over `shortcut`
    int styleIcon = -1;          // a QStyle::StandardPixmap for a button without a strip picture
};

// Every command in menu order (File with its Export submenu, Edit, View,
// Meshes, Help; then the toolbar-only ones).
std::span<const CommandRow> commandTable();

// The row of one command; every CommandId has one.
const CommandRow& commandRow(CommandId id);

// A toolbar's buttons in order; kToolbarSeparator marks a separator bar.
inline constexpr int kToolbarSeparator = 0;
std::span<const int> toolbarLayout(ToolbarId toolbar);

}  // namespace vorpel
