/*
 * Holds the table of the main window's commands and the button order of its three toolbars. The
 * rows are constant data: each handler is a plain function pointer that is given the frame and
 * reaches the controls, the history, the preview or the toolbars through it. commandTable() hands
 * out all rows, commandRow() finds one by its id, and toolbarLayout() gives ids that lead back to
 * rows. A command's toolbar is written both in its row and in a layout list, so the two have to be
 * changed together.
 */
#include "ui/action_table.h"

#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cassert>

#include "ui/about_box.h"
#include "ui/control_panel.h"
#include "ui/edit_history.h"
#include "ui/export_commands.h"
#include "ui/file_commands.h"
#include "ui/getting_started.h"
#include "ui/main_window.h"
#include "ui/preview_widget.h"
#include "ui/stack_commands.h"

namespace vorpel {
namespace {

using K = QKeySequence::StandardKey;
// These short names keep the rows of kCommands narrow. The rows are filled by position, so the
// order of the fields in CommandRow matters, and swapping the two neighbouring bools
// (separatorAfter, then checkable) would still compile. kNoKey only says that there is no standard
// key: Undo uses it and lists its shortcuts in the keys field instead.
constexpr K kNoKey = QKeySequence::UnknownKey;
// Object information is the one row with this value: it has a toolbar button but belongs to no
// menu.
constexpr MenuId kNoMenu = MenuId::None;
constexpr ToolbarId kStd = ToolbarId::Standard;
constexpr ToolbarId kOps = ToolbarId::Operations;
// Rows with kNoBar have picture index -1 and appear in none of the layout lists below. The reverse
// does not hold: Fit Object, Undo and Redo also have -1, yet each sits on a toolbar.
constexpr ToolbarId kNoBar = ToolbarId::None;
// The flag belongs to the row before the gap, so a command inserted after such a row starts the
// next group of the menu, and moving the row moves the gap with it.
constexpr bool kSep = true;
// The three checkable rows are the ones whose handlers use their bool: they pass it to
// setVisible() of a toolbar or of the status bar. The other handlers ignore it. Auto Rotate, Auto
// Redraw and Bound Box are not checkable; they call a toggle function of the controls, which takes
// no state from here.
constexpr bool kCheck = true;

using F = CMainFrame;

// exec() returns only once the dialog has closed, so the box can live on the stack. The unnamed
// bool is there to match the type of CommandRow::handler.
void showAbout(F& frame, bool) {
    CAboutBox about(&frame);
    about.exec();
}

// The exports say in the status bar what they wrote.
template <QString (*exportCommand)(QWidget*, const CModelObject&)>
void runExport(F& frame, bool) {
    // The export function is a template argument, not a captured value, because a handler is a
    // plain function pointer and a lambda with a capture does not convert to one. The object is
    // fetched from the controls when the command runs, so the export works on the one they hold at
    // that moment.
    frame.showStatus(exportCommand(&frame, frame.controls().object()));
}

// Undo and Redo have no picture in the toolbar strip, so their rows name one of the style's
// standard icons in the last field. CommandRow keeps it as an int so that -1 can mean none.
constexpr int kUndoIcon = QStyle::SP_ArrowBack;
constexpr int kRedoIcon = QStyle::SP_ArrowForward;
// The shortcuts are the ones the menus show: New, Open, Save and Quit take
// the platform's standard keys.
const CommandRow kCommands[] = {
    {CommandId::NewObject, MenuId::File, "New", K::New,
     "Resets the object library (Mesh, Layers and textures)", "Reset all", kStd, 0, kSep, false,
     [](F& f, bool) { NewObjectCommand(f.controls()); }},
    {CommandId::SaveObject, MenuId::File, "&Save QDO", K::Save, "Saves the QDO object", "Save QDO",
     kStd, 2, false, false, [](F& f, bool) { SaveObjectCommand(f.controls()); }},
    // Named keys: without a desktop's theme, the platform's SaveAs has no key.
    {CommandId::SaveAs, MenuId::File, "Save &As...", kNoKey,
     "Saves the QDO object under another name", "Save As", kNoBar, -1, false, false,
     [](F& f, bool) { SaveObjectCommand(f.controls()); }, nullptr, "Ctrl+Shift+S"},
    {CommandId::TakeScreenshot, MenuId::File, "Save S&creenshot", kNoKey,
     "Perform a screenshot (TGA)", "TGA screenshot", kStd, 3, kSep, false,
     [](F& f, bool) { TakeScreenshotCommand(f.controls()); }},
    {CommandId::LoadObject, MenuId::File, "&Load QDO...", K::Open, "Open a QDO object", "Open QDO",
     kStd, 1, false, false, [](F& f, bool) { LoadObjectCommand(f.controls()); }},
    {CommandId::ImportLibrary, MenuId::File, "Import QD&L (Texture Library)", kNoKey,
     "Import a QDL texture library", "Import QDL", kOps, 0, false, false,
     [](F& f, bool) { ImportTextureLibraryCommand(f.controls()); }},
    {CommandId::ImportRecipe, MenuId::File, "Import Texture Recipe...", kNoKey,
     "Import a texture library written as a recipe (the text of vorpel-cli qdl dump)",
     "Import Texture Recipe", kNoBar, -1, kSep, false,
     [](F& f, bool) { ImportTextureRecipeCommand(f.controls()); }},
    {CommandId::ExportMesh, MenuId::Export, kExportMeshText, kNoKey, "", "", kNoBar, -1, false,
     false, runExport<exportMeshAsObj>, "exportMeshAction"},
    {CommandId::ExportGltf, MenuId::Export, kExportGltfText, kNoKey, "", "", kNoBar, -1, false,
     false, runExport<exportGltfFile>, "exportGltfAction"},
    {CommandId::ExportTextures, MenuId::Export, kExportTexturesText, kNoKey, "", "", kNoBar, -1,
     false, false, runExport<exportTexturesAsPng>, "exportTexturesAction"},
    {CommandId::ExportLibrary, MenuId::Export, kExportLibraryText, kNoKey,
     "The texture library as a QDL file", "", kNoBar, -1, false, false,
     runExport<exportLibraryAsQdl>, "exportLibraryAction"},
    {CommandId::ExportRecipe, MenuId::Export, kExportRecipeText, kNoKey,
     "The texture library as a recipe", "", kNoBar, -1, false, false,
     runExport<exportLibraryAsRecipe>, "exportRecipeAction"},
    {CommandId::ExportCArray, MenuId::Export, kExportCArrayText, kNoKey, "", "", kNoBar, -1, kSep,
     false, runExport<exportCArray>, "exportCArrayAction"},
    {CommandId::RecentFiles, MenuId::File, "", kNoKey, "", "", kNoBar, -1, false, false, nullptr,
     "recentFilesSeparator"},
    {CommandId::Exit, MenuId::File, "&Exit", K::Quit, "Exit the application", "Exit", kNoBar, -1,
     false, false, [](F& f, bool) { f.close(); }},

    {CommandId::Undo, MenuId::Edit, "&Undo", kNoKey, "Undo the last edit of the object", "",
     ToolbarId::Edit, -1, false, false, [](F& f, bool) { f.history().undo(); }, "undoAction",
     "Ctrl+Z; Alt+Backspace", kUndoIcon},
    {CommandId::Redo, MenuId::Edit, "&Redo", kNoKey, "Redo the edit last undone", "",
     ToolbarId::Edit, -1, false, false, [](F& f, bool) { f.history().redo(); }, "redoAction",
     "Ctrl+Shift+Z; Ctrl+Y", kRedoIcon},

    {CommandId::StandardToolbar, MenuId::View, "Standard &Toolbar", kNoKey,
     "Shows or hides the toolbar", "Switch toolbar", kNoBar, -1, false, kCheck,
     [](F& f, bool on) { f.standardToolBar()->setVisible(on); }},
    {CommandId::OperationsToolbar, MenuId::View, "&Basic Operations Toolbar", kNoKey, "", "",
     kNoBar, -1, false, kCheck, [](F& f, bool on) { f.operationsToolBar()->setVisible(on); }},
    {CommandId::StatusBar, MenuId::View, "&Status Bar", kNoKey, "Shows or hides the status bar",
     "Switch status bar", kNoBar, -1, kSep, kCheck,
     [](F& f, bool on) { f.statusBar()->setVisible(on); }},
    {CommandId::AutoRotate, MenuId::View, "Auto &Rotate", kNoKey, "Autorotate the object",
     "Autorotate", kNoBar, -1, false, false, [](F& f, bool) { f.controls().toggleAutoRotate(); }},
    {CommandId::AutoRedraw, MenuId::View, "Auto Re&draw", kNoKey, "Auto redraw the object",
     "Auto Redraw", kNoBar, -1, kSep, false, [](F& f, bool) { f.controls().toggleAutoRedraw(); }},
    {CommandId::ResetViewport, MenuId::View, "Reset Viewport", kNoKey, "Reset the viewport",
     "Reset viewport", kNoBar, -1, false, false, [](F& f, bool) { f.controls().ResetView(); }},
    {CommandId::FitObject, MenuId::View, "&Fit Object", kNoKey,
     "Frame the whole object in the preview", "Fit Object", kOps, -1, false, false,
     [](F& f, bool) { f.preview().fitObject(); }, nullptr, "F"},
    {CommandId::BoundBox, MenuId::View, "&Bound Box", kNoKey, "Draw the bounding box of the object",
     "Bound box", kNoBar, -1, kSep, false, [](F& f, bool) { f.controls().toggleShowBounds(); }},
    {CommandId::TextureLibrary, MenuId::View, "Texture Library", kNoKey,
     "View the loaded Texture library", "Texture library viewer", kOps, 1, false, false,
     [](F& f, bool) { f.controls().showTextureViewer(); }},
    {CommandId::TextureEditor, MenuId::View, "Texture Editor", kNoKey,
     "Make and change the textures of the library", "Texture Editor", kOps, 10, false, false,
     [](F& f, bool) { f.controls().showTextureEditor(); }},
    {CommandId::Lighting, MenuId::View, "Lighting properties", kNoKey, "Change Lighting properties",
     "Change Lights", kOps, 2, false, false, [](F& f, bool) { f.controls().showLightingDialog(); }},
    {CommandId::VertexShader, MenuId::View, "Vertex Shader editor (beta!)", kNoKey,
     "Vertex Shader editor (beta!)", "Vertex Shader editor (beta!)", kOps, 3, false, false,
     [](F& f, bool) { f.controls().runVertexShaderDialog(); }, nullptr, "Ctrl+V"},

    {CommandId::GenerateSphere, MenuId::Meshes, "Generate Sphere", kNoKey, "Generate a sphere",
     "Generate a sphere", kOps, 4, false, false,
     [](F& f, bool) { f.controls().showSphereDialog(); }, nullptr, "Ctrl+G"},
    {CommandId::GenerateQuad, MenuId::Meshes, "Generate Quad", kNoKey, "Generate a Quad",
     "Generate a Quad", kOps, 5, kSep, false, [](F& f, bool) { f.controls().showQuadDialog(); }},
    {CommandId::DisplaceMesh, MenuId::Meshes, "Displace Mesh", kNoKey, "Displace a mesh",
     "Displace", kOps, 7, false, false, [](F& f, bool) { DisplaceMeshCommand(f.controls()); },
     nullptr, "Ctrl+D"},
    {CommandId::CloneMesh, MenuId::Meshes, "Clone last Mesh", kNoKey, "Clone last mesh",
     "Clone last mesh", kOps, 6, kSep, false,
     [](F& f, bool) { CloneLastMeshCommand(f.controls()); }},
    {CommandId::RecalculateNormals, MenuId::Meshes, "Recalculate mesh normals", kNoKey,
     "Recalculate mesh normals", "Recalculate mesh normals", kOps, 9, false, false,
     [](F& f, bool) { NormalRecalculationCommand(f.controls()); }},
    {CommandId::TextureMapping, MenuId::Meshes, "Change texture mapping", kNoKey,
     "Change texture mapping", "Change texture mapping", kOps, 8, false, false,
     [](F& f, bool) { TextureMappingCommand(f.controls()); }, nullptr, "Ctrl+T"},

    {CommandId::GettingStarted, MenuId::Help, "&Getting Started", kNoKey,
     "A short guide: the first object, the stack, layers, textures, the byte budget",
     "Getting Started", kNoBar, -1, kSep, false, [](F& f, bool) { showGettingStartedGuide(&f); },
     nullptr, "F1"},
    {CommandId::About, MenuId::Help, "&About Vorpel...", kNoKey, "Shows the about-box of Vorpel",
     "About", kStd, 5, false, false, showAbout},
    {CommandId::ObjectInfo, kNoMenu, "Object information", kNoKey, "Get Object information",
     "Object information", kStd, 4, false, false,
     [](F& f, bool) { ShowObjectInfoCommand(f.controls()); }},
};

// The layout lists hold plain ints because they mix command ids with kToolbarSeparator. That
// marker is 0 and no CommandId has the value 0, so the two cannot be confused; a new id has to
// keep it that way.
constexpr int id(CommandId command) { return static_cast<int>(command); }

// The order here is that of the buttons and is independent of the table's: Open stands before Save
// here, while the table has Save first.
const int kStandardLayout[] = {
    id(CommandId::NewObject),      kToolbarSeparator,
    id(CommandId::LoadObject),     id(CommandId::SaveObject),
    id(CommandId::TakeScreenshot), kToolbarSeparator,
    id(CommandId::ObjectInfo),     kToolbarSeparator,
    id(CommandId::About),
};

// The picture index does not decide a button's place: Texture Editor has picture 10 but is the
// third button, and Fit Object has no picture index at all. A button can therefore be moved within
// this list without touching its row.
const int kOperationsLayout[] = {
    id(CommandId::ImportLibrary),
    id(CommandId::TextureLibrary),
    id(CommandId::TextureEditor),
    id(CommandId::FitObject),
    kToolbarSeparator,
    id(CommandId::Lighting),
    id(CommandId::VertexShader),
    kToolbarSeparator,
    id(CommandId::GenerateSphere),
    id(CommandId::GenerateQuad),
    id(CommandId::CloneMesh),
    id(CommandId::DisplaceMesh),
    id(CommandId::TextureMapping),
    id(CommandId::RecalculateNormals),
};

const int kEditLayout[] = {id(CommandId::Undo), id(CommandId::Redo)};

}  // namespace

// kCommands has static storage, so this span and the references from commandRow() stay valid while
// the program runs, and no row is copied.
std::span<const CommandRow> commandTable() { return kCommands; }

// Searches from the top, which lets the table stay in menu order instead of being sorted by id. If
// two rows had the same id, the first would be returned.
const CommandRow& commandRow(CommandId command) {
    const auto* row = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [command](const CommandRow& r) { return r.id == command; });
    // The caller must pass an id that has a row. The check is present only in builds without
    // NDEBUG, so a new CommandId should get its row in the same change.
    assert(row != std::end(kCommands) && "every CommandId has a row in kCommands");
    return *row;
}

// A caller has to test an entry for kToolbarSeparator before it casts the entry to CommandId,
// since commandRow() has no row for 0.
std::span<const int> toolbarLayout(ToolbarId toolbar) {
    // There is no default case, so compilers that warn about unhandled enum values can point here
    // when a toolbar is added.
    switch (toolbar) {
        case ToolbarId::Standard:
            return kStandardLayout;
        case ToolbarId::Operations:
            return kOperationsLayout;
        case ToolbarId::Edit:
            return kEditLayout;
        case ToolbarId::None:
            break;
    }
    // ToolbarId::None gives an empty span, so a loop over the layout does nothing.
    return {};
}

}  // namespace vorpel
