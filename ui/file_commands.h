#pragma once
// The commands of the whole object: New, Save QDO, Load QDO, Import QDL,
// Screenshot and Object information. They run on the control panel, which
// the menus and toolbar buttons share, and end with its refreshes.

#include <QString>
#include <cstdint>
#include <vector>

namespace vorpel {

class CControls;

// "New": after the "New Object" question, empties the object and its library
// and leaves it as at start-up, with one "Shaded VN" layer.
void NewObjectCommand(CControls& panel);

// "Save QDO" and "Save As...": ask for a name, in the folder of the current
// file, and save there (none with an empty stack: a warning instead). Says in
// the status bar what it wrote.
void SaveObjectCommand(CControls& panel);
// Writes the object as a QDO file at path, through a temporary file that
// replaces the old one only when complete. On failure warns with the file's
// name and the reason; the file on disk is then unchanged. Returns success.
bool SaveObjectFile(CControls& panel, const QString& path);
// The name a chosen path is saved under: ".QDO" is appended unless the file
// name's fourth character from the end is a full stop ("rock" and "rock.qd"
// gain it, "rock.qdo" and "a.bcd" keep their name; a dot in a folder's name
// does not count).
QString ObjectSavePath(const QString& chosenPath);

// "Load QDO": asks for a file and loads it.
void LoadObjectCommand(CControls& panel);
// Reads the QDO file at path into the object, generates and uploads its
// textures and evaluates the stack. A file that cannot be read or is not a
// valid object gives a warning with the file's name and the reason, and
// leaves the object, its textures and the views as they were. Returns success.
bool LoadObjectFile(CControls& panel, const QString& path);

// "Import QDL": asks for a library file and imports it.
void ImportTextureLibraryCommand(CControls& panel);
// Reads the QDL file at path into the library (a file that does not read
// leaves the library's recipes as they were, with an error message), generates
// and uploads every texture, and sets texture references that no longer name
// a texture to 0 with a warning. Returns whether the file was read.
bool ImportTextureLibraryFile(CControls& panel, const QString& path);
// The one way a library stream replaces the object's library (Import QDL,
// Import Texture Recipe): checked against the memory budget, read into a
// scratch library (a stream that does not read changes nothing, with the
// error message), then released, generated, remapped and uploaded. name is
// the file's name for messages, what the undo step's name; a non-empty path
// is reported as an imported library file.
bool ImportTextureLibraryStream(CControls& panel, const std::vector<uint8_t>& stream,
                                const QString& name, const QString& what, const QString& path);

// "Import Texture Recipe...": asks for a recipe file and imports it.
void ImportTextureRecipeCommand(CControls& panel);
// Builds the recipe at path into a library stream (as vorpel-cli qdl build)
// and imports it as Import QDL does. A recipe that does not build gives a
// warning naming the line at fault and changes nothing. Returns success.
bool ImportTextureRecipeFile(CControls& panel, const QString& path);

// "Screenshot": draws the preview once more with a screenshot request and
// says where the TGA file went, or why none was written.
void TakeScreenshotCommand(CControls& panel);

// "Object information": the modal dialog with the QDO size and the C array.
void ShowObjectInfoCommand(CControls& panel);

}  // namespace vorpel
