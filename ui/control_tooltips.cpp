/*
 * Attaches help texts to widgets by object name, so the code that builds a control only has to
 * name it. A constant table pairs names with texts, and applyControlToolTips walks it row by row,
 * searching the widget tree below the given root for each name. The string is the only link
 * between the two sides: a renamed widget stops getting its text without an error at build or run
 * time. Nothing is remembered between calls, so the function has to run after the controls exist,
 * as CDisplaceDlg does at the end of its constructor.
 */
#include "ui/control_tooltips.h"

#include <QWidget>

namespace vorpel {
namespace {

// Both members point at string literals, so the table is built at compile time and owns nothing.
// The strings are later read as Latin-1, one character per byte, so a character stored in the
// source as several UTF-8 bytes would appear as several wrong ones.
struct ControlTip {
    // Has to equal the string given to setObjectName exactly, including case. The Displace dialog,
    // for instance, sets textureCombo, operationCombo, amountSlider and finishButton.
    const char* objectName;
    const char* text;
};

// Object names shared by several dialogs (closeButton, okButton) have one
// text that fits them all.
constexpr ControlTip kControlTips[] = {
    // Control panel: Viewport
    {"resetButton", "Put the camera back: distance 3, no pan, no turn (View > Reset Viewport)"},
    {"autoRotateCheck", "Turn the object a little at every redraw (View > Auto Rotate)"},
    {"lightingButton", "The light's position and colours (View > Lighting properties)"},
    {"screenshotButton", "Save the preview as a TGA file in the \"screens\" folder"},
    {"autoRedrawCheck", "Redraw the preview ten times a second (View > Auto Redraw)"},
    {"redrawNowButton", "Draw the preview once now and show how long it took"},
    {"showBoundsCheck", "Draw the object's bounding box (View > Bound Box)"},
    {"renderTimeEdit", "How long the last draw of the preview took, in milliseconds"},
    // Layers
    {"addLayerButton", "Add a layer of the render mode chosen below"},
    {"deleteLayerButton", "Delete the selected layer"},
    // Texture library
    {"loadQdlButton", "Import a QDL texture library (File > Import QDL)"},
    {"viewTexturesButton", "Look at the textures of the library (View > Texture Library)"},
    // Generate
    {"generateSphereButton", "Open the sphere generator; a new base replaces the stack (Ctrl+G)"},
    {"regenerateAllButton", "Evaluate the whole mesh stack again (Ctrl+R)"},
    {"generateQuadButton", "Open the quad generator; a new base replaces the stack"},
    {"vertexShaderButton", "Edit and compile the vertex program (Ctrl+V)"},
    // Mesh effects and the stack
    {"cloneLastMeshButton", "Add an entry that repeats the last stage of the stack"},
    {"textureMappingButton", "Add a texture mapping modifier to the last entry (Ctrl+T)"},
    {"displaceButton", "Add a displacement of the mesh by a texture (Ctrl+D)"},
    {"normalRecalculationButton", "Add a normal recalculation modifier to the last entry"},
    {"deleteMeshButton", "Delete the selected row of the mesh stack (Delete)"},
    // Lighting
    {"enableCheck", "Light the object with the light"},
    {"xSlider", "The light's position along X"},
    {"ySlider", "The light's position along Y"},
    {"zSlider", "The light's position along Z"},
    {"maxRangeEdit", "How far the position sliders reach from the centre"},
    {"diffuseColorButton", "Choose the light's diffuse colour"},
    {"ambientColorButton", "Choose the light's ambient colour"},
    {"resetColorsButton", "Give the light its default colours again"},
    // Layer Properties
    {"layerTypeList", "How the layer draws the mesh"},
    {"textureIdList", "The texture the layer draws with"},
    {"envTextureIdList", "The environment texture of the layer"},
    {"textureModeList", "How the texture combines with the layer's colour"},
    {"envTextureModeList", "How the environment texture combines with what is drawn"},
    {"blendSrcList", "Blending: the factor of the layer's own pixels"},
    {"blendDstList", "Blending: the factor of what is already drawn"},
    {"cullFaceList", "Which faces the layer does not draw"},
    {"colorButton", "Choose the layer's colour"},
    {"pointSizeList", "Size of the points of a Points layer, in pixels"},
    {"wireSizeList", "Width of the lines of a Wireframe layer, in pixels"},
    {"outlineSizeList",
     "Width of the outline of an Outline layer, in pixels: a preview setting, not saved in the QDO "
     "file"},
    // Texture Library Viewer
    {"textureList", "The texture shown"},
    {"reloadButton", "Show the library's textures again"},
    {"filterCheck", "Draw the texture with linear filtering on the GPU"},
    // Sphere and quad generation
    {"n1Slider", "Shape exponent N1: 50 is round, lower is boxier, higher is starrier"},
    {"n2Slider", "Shape exponent N2: 50 is round, lower is boxier, higher is starrier"},
    {"sinPeriodSlider", "Sinus period of the superellipsoid"},
    {"cosPeriodSlider", "Cosinus period of the superellipsoid"},
    {"sphereGenerateButton",
     "Replace the mesh stack with this sphere (Return); Edit > Undo brings the stack back"},
    {"columnsSlider", "Subdivisions of the quad across"},
    {"rowsSlider", "Subdivisions of the quad down"},
    {"sizeXSlider", "Width of the quad"},
    {"sizeYSlider", "Height of the quad"},
    {"quadGenerateButton",
     "Replace the mesh stack with this quad (Return); Edit > Undo brings the stack back"},
    // Displace texture
    {"textureCombo", "The texture that moves the vertices"},
    {"operationCombo", "Whether the texture pushes the vertices out (Add) or in (Substract)"},
    {"amountSlider", "How far the texture moves the vertices"},
    {"finishButton", "Close the dialog; the changes are already made (Return)"},
    // Mapping Properties
    {"sphereMappingRadio", "Texture coordinates from the normals (sphere mapping)"},
    {"linearXRadio", "Texture coordinates projected along X"},
    {"linearYRadio", "Texture coordinates projected along Y"},
    {"linearZRadio", "Texture coordinates projected along Z"},
    {"uOffsetSlider", "Shift of the texture along U"},
    {"vOffsetSlider", "Shift of the texture along V"},
    // Vertex Shader Editor
    {"compileButton", "Compile the program and draw with it when \"ON\" is ticked"},
    {"saveButton", "Save the program as a .VS file"},
    {"openButton", "Open a .VS file in the editor"},
    {"programEdit", "The vertex program, in ARB assembly"},
    // Object information
    {"byteBreakdown", "Where the bytes of the QDO file go, record by record"},
    // Shared by several dialogs
    {"closeButton", "Close the dialog (Esc)"},
    {"okButton", "Close the dialog (Return)"},
    {"cancelButton", "Close the dialog (Esc)"},
};

}  // namespace

// Costs one search of the whole tree per table row, which suits a window being built rather than
// code that runs often. Calling it again on the same root leaves existing texts alone and fills in
// only controls added since. A name that matches no widget is passed over silently, so one table
// can serve windows that each hold just some of the controls.
void applyControlToolTips(QWidget& root) {
    for (const ControlTip& tip : kControlTips) {
        const QString name = QString::fromLatin1(tip.objectName);
        // The search goes through all descendants, including dialogs whose parent lies under root,
        // but not root itself. It takes every match rather than the first, because a name such as
        // closeButton can occur in several dialogs below the same root.
        for (QWidget* control : root.findChildren<QWidget*>(name)) {
            // A control that needs its own wording sets its tooltip before this call and keeps it.
            // The same test means that if a name stood in two rows, the earlier row would win.
            if (control->toolTip().isEmpty()) control->setToolTip(QString::fromLatin1(tip.text));
        }
    }
}

}  // namespace vorpel
