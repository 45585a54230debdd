/*
 * Turns the current object into files of other formats without changing it. Each export checks
 * that there is something to write, asks for a target, builds the content in memory and hands it
 * whole to writeOrReport. The mesh, glTF and texture exports ask for the target before encoding;
 * the C array and library exports encode first, so an object that cannot be stored never gets as
 * far as a file dialog. The helpers show their own message on failure, which is why the exports
 * then just return an empty string.
 */
#include "ui/export_commands.h"

#include <QDir>
#include <QFileInfo>
#include <string>
#include <vector>

#include "fileio/atomic_file.h"
#include "fileio/c_array_export.h"
#include "fileio/gltf_export.h"
#include "fileio/obj_writer.h"
#include "fileio/object_file.h"
#include "fileio/png_writer.h"
#include "model/model_object.h"
#include "texture/qdl_codec.h"
#include "texture/qdl_text.h"
#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/work_progress.h"

namespace vorpel {
namespace {

// Each title heads both the file dialog and the messages of its export, so the user can tell which
// command a message belongs to.
constexpr const char* kMeshTitle = "Export Mesh as OBJ";
constexpr const char* kTexturesTitle = "Export Textures as PNG";
constexpr const char* kCArrayTitle = "Export C array";
constexpr const char* kLibraryTitle = "Export Texture Library";
constexpr const char* kRecipeTitle = "Export Texture Recipe";

// The library's stream, or empty with a message when it cannot be stored.
bool libraryStream(QWidget* parent, const char* title, const TextureLibrary& library,
                   std::vector<uint8_t>& stream) {
    // On false the message has been shown and `stream` is not to be used; both callers return at
    // once.
    if (WriteLibrary(library, stream)) return true;
    showMessage(parent, MessageIcon::Error, title,
                QString("The texture library does not fit one library stream (%1 bytes at most).\n"
                        "Delete textures or operations and try again.")
                    .arg(kQdlMaxStreamLength));
    return false;
}
constexpr const char* kGltfTitle = "Export glTF";

// Only the last path component counts: "out.d/ship" has no suffix and becomes "out.d/ship.obj",
// while "ship.v2" already has the suffix "v2" and stays as it is. The suffix is not compared with
// the wanted one, so a name such as "ship.txt" is also kept.
QString withDefaultSuffix(const QString& path, const char* suffix) {
    return QFileInfo(path).suffix().isEmpty() ? path + suffix : path;
}

// Takes the complete content of the file. `title` heads the message and `reason` carries the
// writer's explanation into it; a caller that gets false has nothing left to report.
bool writeOrReport(QWidget* parent, const char* title, const QString& path, const uint8_t* bytes,
                   size_t length) {
    std::string reason;
    if (writeFileAtomically(path.toStdString(), bytes, length, &reason)) return true;
    showMessage(parent, MessageIcon::Error, title,
                QString("Could not write %1:\n%2\n\nChoose another place and try again.")
                    .arg(QDir::toNativeSeparators(path), QString::fromStdString(reason)));
    return false;
}

// Text goes out byte for byte with its explicit length, so no terminator is written and no line
// end is converted here.
bool writeOrReport(QWidget* parent, const char* title, const QString& path,
                   const std::string& text) {
    return writeOrReport(parent, title, path, reinterpret_cast<const uint8_t*>(text.data()),
                         text.size());
}

// The mesh exports need an evaluated stack; true (after saying so) when there is none.
bool refuseEmptyStack(QWidget* parent, const char* title, const CModelObject& object) {
    // A false result is what allows exportMeshAsObj to call meshStack.back(), which needs a
    // non-empty stack.
    if (!object.meshStack.empty()) return false;
    showMessage(parent, MessageIcon::Warning, title,
                "The mesh stack is empty: there is no mesh to export.\n"
                "Generate a sphere or a quad first.");
    return true;
}

}  // namespace

QString exportMeshAsObj(QWidget* parent, const CModelObject& object) {
    if (refuseEmptyStack(parent, kMeshTitle, object)) return {};
    const QString chosen =
        chooseFile(parent, FileDialogKind::Save, kMeshTitle, "OBJ files (*.obj);;All files (*)");
    if (chosen.isEmpty()) return {};
    const QString path = withDefaultSuffix(chosen, ".obj");

    // Two steps: building the text and writing it. The second is counted before `written` is
    // tested, so a failed write also completes the count.
    WorkProgress progress(parent, "Writing the OBJ file...", 2, false);
    const Mesh& mesh = object.meshStack.back().mesh;
    size_t nonFinite = 0;
    const std::string text = meshObjText(mesh, nonFinite);
    progress.step();
    const bool written = writeOrReport(parent, kMeshTitle, path, text);
    progress.step();
    if (!written) return {};
    QString status = QString("Mesh written to %1 (%2 vertices, %3 faces)")
                         .arg(QDir::toNativeSeparators(path))
                         .arg(mesh.liveVertexCount())
                         .arg(mesh.liveFaceCount());
    // The count comes from meshObjText. The export still succeeds with such values, so the status
    // line is where the user learns of them.
    if (nonFinite > 0) status += QString("; %1 non-finite values written as 0").arg(nonFinite);
    return status;
}

QString exportGltfFile(QWidget* parent, const CModelObject& object) {
    if (refuseEmptyStack(parent, kGltfTitle, object)) return {};
    const QString chosen = chooseFile(parent, FileDialogKind::Save, kGltfTitle,
                                      "glTF binary (*.glb);;glTF (*.gltf);;All files (*)");
    if (chosen.isEmpty()) return {};
    // The suffix is settled before the container is chosen from it: "ship" becomes "ship.glb" and
    // is binary, "ship.GLTF" is text because case is ignored, and "ship.bin" keeps its name but
    // gets the binary form.
    const QString path = withDefaultSuffix(chosen, ".glb");
    const GltfContainer container =
        QFileInfo(path).suffix().compare("gltf", Qt::CaseInsensitive) == 0 ? GltfContainer::Text
                                                                           : GltfContainer::Binary;

    WorkProgress progress(parent, "Writing the glTF file...", 2, false);
    std::vector<uint8_t> bytes;
    GltfExportReport report;
    std::string reason;
    const bool encoded = exportGltf(bytes, report, object, container, reason);
    progress.step();
    // Encoding can fail after the target was chosen; nothing has been written at that point, so an
    // existing file there is untouched.
    if (!encoded) {
        showMessage(parent, MessageIcon::Error, kGltfTitle,
                    QString("The object cannot be written as glTF: %1.")
                        .arg(QString::fromStdString(reason)));
        return {};
    }
    const bool written = writeOrReport(parent, kGltfTitle, path, bytes.data(), bytes.size());
    progress.step();
    if (!written) return {};
    // Shown only once the file is written, because the text says so. Each note becomes one line of
    // the list.
    if (!report.notes.empty()) {
        QString text = QString("%1 is written. What glTF cannot hold as the preview shows it:\n")
                           .arg(QFileInfo(path).fileName());
        for (const std::string& note : report.notes) text += "\n- " + QString::fromStdString(note);
        showMessage(parent, MessageIcon::Information, kGltfTitle, text);
    }
    return QString("glTF written to %1 (%2 vertices, %3 faces, %4 morph %5)")
        .arg(QDir::toNativeSeparators(path))
        .arg(report.vertexCount)
        .arg(report.faceCount)
        .arg(report.morphTargets)
        .arg(report.morphTargets == 1 ? "target" : "targets");
}

// Writes one file per texture, numbered by its id in the library. The first texture that fails
// ends the export with an empty status, and files written before it stay in the folder.
QString exportTexturesAsPng(QWidget* parent, const CModelObject& object) {
    const TextureLibrary& library = object.textures;
    if (library.count() == 0) {
        showMessage(parent, MessageIcon::Warning, kTexturesTitle,
                    "The texture library is empty: there is no texture to export.\n"
                    "Import a QDL texture library first.");
        return {};
    }
    const QString folder = chooseFile(parent, FileDialogKind::Folder, kTexturesTitle, QString());
    if (folder.isEmpty()) return {};

    // One step per texture, so the bar ends exactly when the last file is written.
    WorkProgress progress(parent, "Writing the textures...", int(library.count()), true);
    uint32_t written = 0;
    for (uint32_t id = 0; id < library.count(); ++id) {
        const TextureImage& image = library.texture(id).image;
        const QString path =
            QDir(folder).filePath(QString::fromStdString(textureExportFileName(id, "png")));
        std::vector<uint8_t> png;
        std::string reason;
        // hasPixels is tested first, so encodePng never sees an image without pixels.
        if (!image.hasPixels() || !encodePng(png, image, reason)) {
            showMessage(
                parent, MessageIcon::Error, kTexturesTitle,
                QString("Texture %1 has no pixels to write (it could not be generated).").arg(id));
            return {};
        }
        if (!writeOrReport(parent, kTexturesTitle, path, png.data(), png.size())) return {};
        ++written;
        // The step comes after the write and the count, so stopping here never leaves a texture
        // half done. A stop is no failure: leaving after the third of ten still gives the status
        // "3 of 10 textures written".
        if (!progress.step()) break;
    }
    return QString("%1 of %2 textures written to %3")
        .arg(written)
        .arg(library.count())
        .arg(QDir::toNativeSeparators(folder));
}

QString exportCArray(QWidget* parent, const CModelObject& object) {
    std::vector<uint8_t> image;
    // Encoding comes before the file dialog, so the user is not asked for a place for an object
    // that cannot be stored. `encoded` lives only in this statement; the bytes stay in `image` for
    // the text and the status.
    if (const QdoEncodeResult encoded = encodeObjectImage(image, object); !encoded) {
        showMessage(parent, MessageIcon::Error, kCArrayTitle,
                    QString("The object cannot be stored: %1.")
                        .arg(QString::fromStdString(encoded.message)));
        return {};
    }
    const QString chosen =
        chooseFile(parent, FileDialogKind::Save, kCArrayTitle, "C files (*.h *.c);;All files (*)");
    if (chosen.isEmpty()) return {};
    const QString path = withDefaultSuffix(chosen, ".h");
    if (!writeOrReport(parent, kCArrayTitle, path, objectCArrayText(image))) return {};
    return QString("C array of %1 bytes written to %2")
        .arg(image.size() - 2)
        .arg(QDir::toNativeSeparators(path));
}

QString exportLibraryAsQdl(QWidget* parent, const CModelObject& object) {
    std::vector<uint8_t> stream;
    // The stream is complete before the dialog opens, and the very same bytes are written and
    // counted in the status.
    if (!libraryStream(parent, kLibraryTitle, object.textures, stream)) return {};
    const QString chosen = chooseFile(parent, FileDialogKind::Save, kLibraryTitle,
                                      "QDL Files (*.QDL *.qdl);;All files (*)");
    if (chosen.isEmpty()) return {};
    const QString path = withDefaultSuffix(chosen, ".QDL");
    if (!writeOrReport(parent, kLibraryTitle, path, stream.data(), stream.size())) return {};
    return QString("Texture library of %1 bytes written to %2")
        .arg(stream.size())
        .arg(QDir::toNativeSeparators(path));
}

QString exportLibraryAsRecipe(QWidget* parent, const CModelObject& object) {
    std::vector<uint8_t> stream;
    if (!libraryStream(parent, kRecipeTitle, object.textures, stream)) return {};
    // What qdl dump prints of the stream that Save QDO and the QDL export write.
    std::string text;
    // The recipe is derived from the encoded stream, not from the library in memory, so it
    // describes what a QDL file of this library would hold. A library too large for a stream
    // therefore has no recipe either.
    DumpQdlText(text, stream.data(), stream.size());
    const QString chosen = chooseFile(parent, FileDialogKind::Save, kRecipeTitle,
                                      "Texture recipes (*.txt);;All files (*)");
    if (chosen.isEmpty()) return {};
    // Only a name without any suffix is extended: "wood" becomes "wood.qdl.txt", but "wood.qdl"
    // stays "wood.qdl" and receives the text.
    const QString path = withDefaultSuffix(chosen, ".qdl.txt");
    if (!writeOrReport(parent, kRecipeTitle, path, text)) return {};
    return QString("Texture recipe of %1 textures written to %2")
        .arg(object.textures.count())
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace vorpel
