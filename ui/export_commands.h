#pragma once
// File > Export: the evaluated mesh as OBJ, every texture as PNG and the C
// array as a text file, written by the same code as vorpel-cli's, so that a
// file exported here equals the one the tool writes from the saved QDO.
// Each command asks for its target through the file chooser, reports
// failures through the message presenter and returns the status-bar text of
// what it wrote (empty when it was cancelled or failed).

#include <QString>

class QWidget;

namespace vorpel {

class CModelObject;

inline constexpr const char* kExportMeshText = "Mesh as OBJ...";
inline constexpr const char* kExportTexturesText = "Textures as PNG...";
inline constexpr const char* kExportCArrayText = "C array to file...";
inline constexpr const char* kExportLibraryText = "Texture Library (QDL)...";
inline constexpr const char* kExportRecipeText = "Texture Recipe (text)...";
inline constexpr const char* kExportGltfText = "glTF...";

// The last stage of the evaluated stack (as "vorpel-cli mesh --format obj"
// writes it, whatever the slider pane blends) to a chosen .obj file. A name
// without a suffix gets ".obj".
QString exportMeshAsObj(QWidget* parent, const CModelObject& object);

// The evaluated stack as glTF 2.0 (as "vorpel-cli mesh --format glb|gltf"
// writes it): the last stage with the others as morph targets, a material
// per textured layer. A name ending in .gltf gets the JSON form, any other
// the binary one; a name without a suffix gets ".glb". What the file leaves
// out or approximates is listed in a message after the write.
QString exportGltfFile(QWidget* parent, const CModelObject& object);

// Every generated texture as texture-NNN.png into a chosen folder (as
// "vorpel-cli textures" names them).
QString exportTexturesAsPng(QWidget* parent, const CModelObject& object);

// The Object information C text (as "vorpel-cli carray" prints it) to a
// chosen file. A name without a suffix gets ".h".
QString exportCArray(QWidget* parent, const CModelObject& object);

// The texture library as a QDL file (the bytes "vorpel-cli qdl build" makes
// of its recipe). A name without a suffix gets ".QDL".
QString exportLibraryAsQdl(QWidget* parent, const CModelObject& object);

// The texture library as a recipe (the text "vorpel-cli qdl dump" prints of
// it). A name without a suffix gets ".qdl.txt".
QString exportLibraryAsRecipe(QWidget* parent, const CModelObject& object);

}  // namespace vorpel
