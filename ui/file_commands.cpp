#include "ui/file_commands.h"

#include <QFile>
#include <QFileInfo>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fileio/object_file.h"
#include "fileio/whole_file_reader.h"
#include "model/memory_budget.h"
#include "model/model_object.h"
#include "render/preview_renderer.h"
#include "texture/gpu/texture_upload.h"
#include "texture/qdl_codec.h"
#include "texture/qdl_text.h"
#include "ui/control_panel.h"
#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/object_info_dialog.h"
#include "ui/work_progress.h"

namespace vorpel {
namespace {

// Linux names are case-sensitive: the filters match either case.
const QString kObjectFilter = QStringLiteral("QDO Files (*.QDO *.qdo);;All files (*)");
const QString kLibraryFilter = QStringLiteral("QDL Files (*.QDL *.qdl);;All files (*)");
const QString kSaveTitle = QStringLiteral("Vorpel: QDO Save");
const QString kLoadTitle = QStringLiteral("Vorpel: QDO Read");
const QString kImportTitle = QStringLiteral("Import QDL (Vorpel texture library)");
const QString kRecipeImportTitle = QStringLiteral("Import Texture Recipe");
const QString kRecipeFilter = QStringLiteral("Texture recipes (*.txt);;All files (*)");
// A recipe of the largest library is some 64 KiB of operations written out
// in full; comments may add as much again.
constexpr size_t kMaxRecipeLength = size_t{4} << 20;

const QString kNewQuestion = QStringLiteral("Do you want to delete all info (Layer, Meshes and Texture Library)?");
const QString kEmptyStack = QStringLiteral("It would be better to make something first :)");
const QString kBadLibraryVersion = QStringLiteral("Could not read the file. File version is not valid.");
const QString kNotLibrary = QStringLiteral("Could not read the file. File is not valid.");
const QString kRemapWarning = QStringLiteral(
    "WARNING! This QDL file contain less textures than before!!\n\n"
    "Some layers and meshes were pointing to textures that no longer exist.\n"
    "They have been remapped to texture 0 to avoid crashing the app.");
const QString kScreenshotTitle = QStringLiteral("Screenshot: Save to TGA");
const QString kScreenshotSaved = QStringLiteral("Screenshot saved on \"screens\" folder");

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

void warn(CControls& panel, const QString& title, const QString& text) {
    showMessage(&panel, MessageIcon::Warning, title, text);
}

// Reference of a texture id against the library's last id (-1 when empty):
// a signed comparison, so that an empty library remaps every reference.
bool remapIfMissing(uint8_t& textureId, int lastId) {
    if (static_cast<int>(textureId) <= lastId) return false;
    textureId = 0;
    return true;
}

// The library now holds new textures with their pixels: put them on the GPU.
void uploadLibrary(CControls& panel) {
    panel.setLibraryState(LoadingTextures);
    panel.refreshTextureList();
    panel.MakePreviewCurrent();
    panel.renderer().uploadLibrary(panel.object().textures);
    panel.setLibraryState(LoadedOk);
}

// Parses a QDO image into a scratch object, so that a bad file is refused
// before anything of the live object, its textures or their GPU copies goes.
bool validObjectImage(const std::vector<uint8_t>& bytes, uint8_t& textureFlag, std::string& reason) {
    CModelObject scratch;
    ObjectFile probe(std::string(), scratch);
    probe.countStackEvaluation(false);  // the live object's load weighs the stack
    if (probe.loadImage(bytes.data(), bytes.size(), TexturePixels::Skip) != kQdoRead) {
        reason = probe.errorMessage();
        return false;
    }
    textureFlag = probe.textureFlag();
    return true;
}

void showLoadFailure(CControls& panel, const QString& path, const std::string& reason) {
    warn(panel, kLoadTitle,
         QStringLiteral("Could not load \"%1\": %2.\nThe object was not changed.")
             .arg(fileName(path), QString::fromStdString(reason)));
}

void showLibraryReadFailure(CControls& panel, int code) {
    const QString& text = code == kQdlWrongVersion ? kBadLibraryVersion : kNotLibrary;
    showMessage(&panel, MessageIcon::Error, QStringLiteral("Err: Load QDL"), text);
}

}  // namespace

void NewObjectCommand(CControls& panel) {
    if (!panel.mayDiscardObject()) return;
    if (showMessage(&panel, MessageIcon::Question, QStringLiteral("New Object"), kNewQuestion,
                    MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    CModelObject& object = panel.object();
    object.clear();
    panel.renderer().meshChanged();
    panel.MakePreviewCurrent();
    panel.renderer().releaseLibrary(object.textures);
    object.textures.clear();
    panel.setLibraryState(Empty);
    panel.refreshTextureList();

    // As at start-up: one "Shaded VN" layer, so that a sphere generated next
    // can be seen.
    object.addLayer(Layer());
    panel.RefreshDescriptions();
    panel.RefreshLayerList();
    panel.RefreshMeshList();
    panel.showMeshCounts(0, 0);
    panel.layersReplaced();
    panel.ResetView();
    panel.reportObjectCleared();
    panel.ObjectEdited(QStringLiteral("New"), -1);
}

QString ObjectSavePath(const QString& chosenPath) {
    const qsizetype length = chosenPath.size();
    if (length >= 4 && chosenPath.at(length - 4) == QLatin1Char('.')) return chosenPath;
    return chosenPath + QStringLiteral(".QDO");
}

void SaveObjectCommand(CControls& panel) {
    if (panel.object().entryCount() == 0) return warn(panel, QStringLiteral("QDO Save"), kEmptyStack);
    const QString chosen = chooseFile(&panel, FileDialogKind::Save, kSaveTitle, kObjectFilter);
    if (chosen.isEmpty()) return;
    const QString path = ObjectSavePath(chosen);
    // The dialog asked about the name it returned; ask again for the name
    // that the extension rule made of it.
    if (path != chosen && QFileInfo::exists(path) &&
        showMessage(&panel, MessageIcon::Question, kSaveTitle,
                    QStringLiteral("\"%1\" already exists.\nDo you want to replace it?").arg(fileName(path)),
                    MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    SaveObjectFile(panel, path);
}

bool SaveObjectFile(CControls& panel, const QString& path) {
    ObjectFile file(nativePath(path), panel.object());
    if (!file.saveFile()) {
        warn(panel, kSaveTitle,
             QStringLiteral("Could not save \"%1\": %2.\nThe file on disk was not changed.")
                 .arg(fileName(path), QString::fromStdString(file.errorMessage())));
        return false;
    }
    panel.reportObjectSaved(path);
    return true;
}

void LoadObjectCommand(CControls& panel) {
    if (!panel.mayDiscardObject()) return;
    const QString path = chooseFile(&panel, FileDialogKind::Open, kLoadTitle, kObjectFilter);
    if (path.isEmpty()) return;
    LoadObjectFile(panel, path);
}

bool LoadObjectFile(CControls& panel, const QString& path) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (readWholeFile(bytes, nativePath(path), kQdoMaxFileLength, &reason) != FileReadStatus::Read) {
        showLoadFailure(panel, path, reason);
        return false;
    }
    uint8_t textureFlag = 0;
    if (!validObjectImage(bytes, textureFlag, reason)) {
        showLoadFailure(panel, path, reason);
        return false;
    }

    CModelObject& object = panel.object();
    // Beyond the memory budget the object stays as it is, GPU copies included.
    ObjectFile file(nativePath(path), object);
    if (const std::optional<BudgetError> over = file.checkLoadBudget(bytes.data(), bytes.size())) {
        showLoadFailure(panel, path, over->message);
        return false;
    }
    // A file without a library keeps the current one, pixels and GPU copies
    // included; only a library that is replaced is released first.
    panel.MakePreviewCurrent();
    if (textureFlag != 0) panel.renderer().releaseLibrary(object.textures);
    file.loadImage(bytes.data(), bytes.size(), TexturePixels::Skip);
    if (textureFlag != 0) generateTexturesWithProgress(&panel, object.textures);
    panel.renderer().meshChanged();
    uploadLibrary(panel);

    panel.RefreshDescriptions();
    panel.RefreshLayerList();
    panel.layersReplaced();
    panel.RegenerateAndRedraw();
    // After the evaluation, so that the Info counts are those of the loaded stack.
    panel.RefreshMeshList();
    panel.reportObjectLoaded(path);
    panel.ObjectEdited(QStringLiteral("Load QDO"), -1);
    return true;
}

void ImportTextureLibraryCommand(CControls& panel) {
    const QString path = chooseFile(&panel, FileDialogKind::Open, kImportTitle, kLibraryFilter);
    if (path.isEmpty()) return;
    ImportTextureLibraryFile(panel, path);
}

bool ImportTextureLibraryFile(CControls& panel, const QString& path) {
    // One byte more than a stream may hold tells a long file from a library.
    std::vector<uint8_t> stream;
    if (readWholeFile(stream, nativePath(path), kQdlMaxStreamLength + 1) != FileReadStatus::Read) {
        showLibraryReadFailure(panel, kQdlNotValid);
        return false;
    }
    return ImportTextureLibraryStream(panel, stream, fileName(path), QStringLiteral("Import QDL"), path);
}

bool ImportTextureLibraryStream(CControls& panel, const std::vector<uint8_t>& stream, const QString& name,
                                const QString& what, const QString& path) {
    // Read into a scratch library first: a stream that does not read leaves
    // the current textures, their sizes, pixels and GPU copies untouched.
    CModelObject& object = panel.object();
    if (const std::optional<BudgetError> over =
            checkLibraryImportBudget(object, stream.data(), stream.size())) {
        warn(panel, what,
             QStringLiteral("Could not import \"%1\": %2.\nThe object was not changed.")
                 .arg(name, QString::fromStdString(over->message)));
        return false;
    }
    TextureLibrary incoming;
    const LibraryReadResult read = ReadLibrary(incoming, stream.data(), stream.size());
    if (read.code != kQdlRead) {
        showLibraryReadFailure(panel, read.code);
        return false;
    }

    panel.setLibraryState(UnloadingTextures);
    panel.MakePreviewCurrent();
    panel.renderer().releaseLibrary(object.textures);
    object.textures.textures = std::move(incoming.textures);
    panel.setLibraryState(LoadingLibrary);
    generateTexturesWithProgress(&panel, object.textures);
    const bool remapped = RemapMissingTextures(object);
    uploadLibrary(panel);
    if (remapped) warn(panel, QStringLiteral("Warn: Load QDL"), kRemapWarning);

    panel.RegenerateAndRedraw();
    panel.RefreshDescriptions();
    panel.RefreshMeshList();
    panel.layersReplaced();
    if (!path.isEmpty()) panel.reportLibraryImported(path);
    panel.ObjectEdited(what, -1);
    return true;
}

void ImportTextureRecipeCommand(CControls& panel) {
    const QString path = chooseFile(&panel, FileDialogKind::Open, kRecipeImportTitle, kRecipeFilter);
    if (path.isEmpty()) return;
    ImportTextureRecipeFile(panel, path);
}

bool ImportTextureRecipeFile(CControls& panel, const QString& path) {
    std::vector<uint8_t> bytes;
    std::string reason;
    if (readWholeFile(bytes, nativePath(path), kMaxRecipeLength, &reason) != FileReadStatus::Read) {
        warn(panel, kRecipeImportTitle,
             QStringLiteral("Could not read \"%1\": %2.\nThe object was not changed.")
                 .arg(fileName(path), QString::fromStdString(reason)));
        return false;
    }
    // The recipe becomes the stream vorpel-cli qdl build writes, and that
    // stream is imported as a QDL file is.
    std::vector<uint8_t> stream;
    RecipeError error;
    const std::string_view recipe(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!BuildQdlFromText(stream, recipe, error)) {
        const QString where = error.line > 0 ? QStringLiteral("line %1: ").arg(error.line) : QString();
        warn(panel, kRecipeImportTitle,
             QStringLiteral("\"%1\" is not a texture recipe that can be built:\n%2%3\n\nThe object was not changed.")
                 .arg(fileName(path), where, QString::fromStdString(error.message)));
        return false;
    }
    return ImportTextureLibraryStream(panel, stream, fileName(path), QStringLiteral("Import Texture Recipe"),
                                      QString());
}

bool RemapMissingTextures(CModelObject& object) {
    const int lastId = static_cast<int>(object.textures.count()) - 1;
    bool remapped = false;
    for (Layer& layer : object.layers) {
        remapped |= remapIfMissing(layer.textureId, lastId);
        remapped |= remapIfMissing(layer.envTextureId, lastId);
    }
    for (MeshEntry& entry : object.meshStack) {
        if (entry.kind == Displace) remapped |= remapIfMissing(entry.displace.textureId, lastId);
    }
    return remapped;
}

void TakeScreenshotCommand(CControls& panel) {
    PreviewRenderer& renderer = panel.renderer();
    renderer.settings.screenshotRequest = true;
    panel.RepaintPreview();
    QString text;
    if (renderer.settings.screenshotRequest) {
        // The preview could not draw (hidden, or no GL): nothing was read back.
        renderer.settings.screenshotRequest = false;
        text = QStringLiteral("No screenshot was saved: the preview could not be drawn.");
    } else if (renderer.lastScreenshot().ok) {
        text = kScreenshotSaved + QStringLiteral(":\n") + QString::fromStdString(renderer.lastScreenshot().path);
    } else {
        text = QStringLiteral("No screenshot was saved: ") + QString::fromStdString(renderer.lastScreenshot().error);
    }
    showMessage(&panel, MessageIcon::Information, kScreenshotTitle, text);
}

void ShowObjectInfoCommand(CControls& panel) {
    CObjectInfoDlg dialog(panel.object(), &panel);
    dialog.exec();
}

}  // namespace vorpel
