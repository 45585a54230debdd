/*
 * Ties the edit history, autosave, recent files, byte budget field and unsaved-changes question to
 * one main window. Signals from the control panel come in here: an edit is recorded in the
 * history, whose own signals then refresh the budget field, the autosave and the title. Loading,
 * saving and New also go through setDocument, which changes the path, the saved mark and the title
 * together. Restores travel the other way: this object is the hook receiver that takes the texture
 * library off the GPU and puts the new one back.
 */
#include "ui/history_features.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <vector>

#include "fileio/object_file.h"
#include "fileio/whole_file_reader.h"
#include "render/preview_renderer.h"
#include "texture/gpu/texture_upload.h"
#include "ui/autosave.h"
#include "ui/byte_budget_field.h"
#include "ui/control_panel.h"
#include "ui/edit_history.h"
#include "ui/export_commands.h"
#include "ui/main_window.h"
#include "ui/message_presenter.h"
#include "ui/recent_files.h"
#include "ui/work_progress.h"

namespace vorpel {
namespace {

constexpr int kStatusMessageMs = 6000;

// suffix() is the part after the last dot, so "rock.v2.qdo" counts as an object file.
bool isObjectFile(const QString& path) {
    return QFileInfo(path).suffix().compare("QDO", Qt::CaseInsensitive) == 0;
}

// The first local file of a drag that Vorpel opens, or an empty string.
QString droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && RecentFiles::isListedKind(url.toLocalFile())) {
            return url.toLocalFile();
        }
    }
    return {};
}

}  // namespace

HistoryFeatures::HistoryFeatures(CMainFrame& frame, const HistoryOptions& options)
    : QObject(&frame), frame_(frame), baseTitle_(frame.windowTitle()) {
    setObjectName("historyFeatures");
    CModelObject& object = frame_.controls().object();
    history_ = new EditHistory(object, *this, this);
    const QString folder =
        options.stateFolder.isEmpty() ? Autosave::defaultFolder() : options.stateFolder;
    // The autosave pulls its bytes from the history's current image when it needs them, so it
    // holds no reference to the object itself.
    autosave_ = new Autosave(
        folder, [this] { return history_->currentImage().qdo; }, this);
    recentFiles_ = new RecentFiles(this);
    budgetField_ = new ByteBudgetField(&frame_);
    frame_.statusBar()->addPermanentWidget(budgetField_);
    // No change has been signalled yet, so the first figure is set directly.
    budgetField_->showObject(object);

    createEditActions();
    createFileMenuItems();
    connectControlPanel();
    connect(history_, &EditHistory::objectChanged, this, &HistoryFeatures::objectChanged);
    connect(history_, &EditHistory::modifiedChanged, this, [this] { updateTitle(); });
    connect(autosave_, &Autosave::writeFailed, this,
            [this](const QString& reason) { showStatus("Autosave failed: " + reason); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { autosave_->finishCleanly(); });

    frame_.setAcceptDrops(true);
    frame_.installEventFilter(this);
    autosave_->begin();
    updateTitle();
    if (options.offerRestoreAtStart) QTimer::singleShot(0, this, [this] { offerRestore(); });
}

// The autosave is a child of this object and is deleted only after this body has run, so the
// pointer is still valid here.
HistoryFeatures::~HistoryFeatures() { autosave_->finishCleanly(); }

// ---- Edit menu ------------------------------------------------------------------

void HistoryFeatures::createEditActions() {
    QStyle* style = frame_.style();
    // The undo stack keeps the text and enabled state of both actions up to date, putting the name
    // of the next step after the prefix given here.
    undoAction_ = history_->undoStack().createUndoAction(&frame_, "&Undo");
    undoAction_->setObjectName("undoAction");
    undoAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)});
    undoAction_->setIcon(style->standardIcon(QStyle::SP_ArrowBack));
    undoAction_->setStatusTip("Undo the last edit of the object");
    redoAction_ = history_->undoStack().createRedoAction(&frame_, "&Redo");
    redoAction_->setObjectName("redoAction");
    redoAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redoAction_->setIcon(style->standardIcon(QStyle::SP_ArrowForward));
    redoAction_->setStatusTip("Redo the edit last undone");
    for (QAction* action : {undoAction_, redoAction_}) {
        frame_.editMenu()->addAction(action);
        if (frame_.editToolBar()) frame_.editToolBar()->addAction(action);
    }
}

// ---- File menu: exports and recent files -------------------------------------

void HistoryFeatures::createFileMenuItems() {
    QMenu* file = frame_.fileMenu();
    QAction* exit = frame_.action(CommandId::Exit);
    exportMenu_ = new QMenu("&Export", file);
    exportMenu_->setObjectName("exportMenu");
    struct ExportRow {
        const char* text;
        const char* objectName;
        QString (*command)(QWidget*, const CModelObject&);
    };
    const ExportRow rows[] = {
        {kExportMeshText, "exportMeshAction", exportMeshAsObj},
        {kExportTexturesText, "exportTexturesAction", exportTexturesAsPng},
        {kExportCArrayText, "exportCArrayAction", exportCArray},
        {kExportLibraryText, "exportLibraryAction", exportLibraryAsQdl},
        {kExportRecipeText, "exportRecipeAction", exportLibraryAsRecipe},
    };
    for (const ExportRow& row : rows) {
        QAction* action = exportMenu_->addAction(row.text);
        action->setObjectName(row.objectName);
        // Copied out of the row because the table is gone when this function returns, long before
        // the action is triggered.
        const auto command = row.command;
        connect(action, &QAction::triggered, this,
                [this, command] { showStatus(command(&frame_, frame_.controls().object())); });
    }
    // Each item goes in just before Exit, which gives the order Export, separator, recent files,
    // recentSeparator_, Exit. The recent files are inserted before recentSeparator_, so it must
    // exist before the first rebuild.
    file->insertMenu(exit, exportMenu_);
    file->insertSeparator(exit);
    recentSeparator_ = file->insertSeparator(exit);
    connect(recentFiles_, &RecentFiles::changed, this, &HistoryFeatures::rebuildRecentMenu);
    rebuildRecentMenu();
}

void HistoryFeatures::rebuildRecentMenu() {
    QMenu* file = frame_.fileMenu();
    for (QAction* action : recentActions_) {
        file->removeAction(action);
        // Deleted later, not at once: choosing a recent file that no longer exists removes it from
        // the list, which can lead back here while that action is still emitting triggered.
        action->deleteLater();
    }
    recentActions_.clear();
    const QStringList files = recentFiles_->files();
    for (int i = 0; i < files.size(); ++i) {
        // The ampersand makes the number the menu's access key, so the first file opens with 1.
        auto* action =
            new QAction(QString("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])), file);
        action->setObjectName(QString("recentFileAction%1").arg(i + 1));
        action->setStatusTip("Open " + QDir::toNativeSeparators(files[i]));
        const QString path = files[i];
        connect(action, &QAction::triggered, this, [this, path] { openFile(path); });
        file->insertAction(recentSeparator_, action);
        recentActions_.append(action);
    }
    recentSeparator_->setVisible(!files.isEmpty());
}

// ---- Following the control panel ------------------------------------------------

void HistoryFeatures::connectControlPanel() {
    CControls& controls = frame_.controls();
    connect(&controls, &CControls::objectEdited, this, &HistoryFeatures::objectEdited);
    connect(&controls, &CControls::objectLoaded, this, [this](const QString& path) {
        // The step is recorded first, so that markSaved in setDocument applies to the loaded
        // object and not to the state before it. A save changes nothing in the object and records
        // no step.
        history_->recordEdit("Load QDO");
        setDocument(path);
    });
    connect(&controls, &CControls::objectSaved, this,
            [this](const QString& path) { setDocument(path); });
    connect(&controls, &CControls::libraryImported, this, [this](const QString& path) {
        // An import changes the library but not which file the object belongs to, so setDocument
        // is not called and the object is not marked as saved.
        history_->recordEdit("Import QDL");
        recentFiles_->add(path);
    });
    // "New" is a step of its own, and what it leaves is a new, unsaved object.
    connect(&controls, &CControls::objectCleared, this, [this] {
        history_->recordEdit("New");
        setDocument(QString());
    });
    controls.setDiscardGuard([this] { return maySaveOrDiscard("before replacing the object"); });
    // Takes a refused change back by restoring the image the history holds as current. Passing
    // this object as the hooks keeps the GPU textures in step if the library differs.
    controls.setBudgetRefusal([this] {
        restoreHistoryImage(frame_.controls().object(), history_->currentImage(), *this);
    });
    frame_.setCloseGuard([this] { return maySaveOrDiscard("before closing"); });
}

// A recorded edit reaches the budget field through the history's objectChanged signal, so the
// field is set here only when nothing was recorded.
void HistoryFeatures::objectEdited(const QString& what, int mergeKey) {
    const bool recorded = history_->recordEdit(what, mergeKey);
    // An object too large to store changes nothing recordable, but the field
    // must still say that it cannot be saved.
    if (!recorded) budgetField_->showObject(frame_.controls().object());
}

void HistoryFeatures::objectChanged() {
    budgetField_->showObject(frame_.controls().object());
    autosave_->objectChanged();
}

void HistoryFeatures::setDocument(const QString& path) {
    // Stored as an absolute path, so a later change of the working directory does not alter which
    // file is meant.
    documentPath_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    history_->markSaved();
    recentFiles_->add(documentPath_);
    updateTitle();
}

void HistoryFeatures::updateTitle() {
    const QString name =
        documentPath_.isEmpty() ? QString("Untitled") : QFileInfo(documentPath_).fileName();
    // Qt shows "[*]" as the modified mark while setWindowModified is true and hides it otherwise.
    // The two-argument arg() fills both places in one pass, so a file name containing "%2" is left
    // alone. baseTitle_ was taken before the first change of title, so names do not pile up.
    frame_.setWindowTitle(QString("%1[*] - %2").arg(name, baseTitle_));
    frame_.setWindowModified(history_->isModified());
}

void HistoryFeatures::showStatus(const QString& text) {
    if (!text.isEmpty()) frame_.statusBar()->showMessage(text, kStatusMessageMs);
}

// ---- Never losing work ------------------------------------------------------------

bool HistoryFeatures::maySaveOrDiscard(const QString& action) {
    if (!history_->isModified()) return true;
    const QString name =
        documentPath_.isEmpty() ? QString("The new object") : QFileInfo(documentPath_).fileName();
    const MessageAnswer answer =
        showMessage(&frame_, MessageIcon::Warning, kUnsavedTitle,
                    QString("%1 has unsaved changes.\n\nSave them %2?").arg(name, action),
                    MessageButtons::SaveDiscardCancel);
    switch (answer) {
        case MessageAnswer::Discard:
            return true;
        case MessageAnswer::Save:
            // A completed save comes back through objectSaved and setDocument to markSaved, so
            // isModified afterwards tells whether it took place.
            frame_.controls().SaveObject();
            return !history_->isModified();  // a cancelled or refused save keeps the object
        default:
            return false;
    }
}

bool HistoryFeatures::offerRestore() {
    const QString path = autosave_->crashedSessionAutosave();
    if (path.isEmpty()) return false;
    const QString when = QFileInfo(path).lastModified().toString("yyyy-MM-dd hh:mm:ss");
    const MessageAnswer answer =
        showMessage(&frame_, MessageIcon::Question, kRestoreTitle,
                    QString("Vorpel did not exit cleanly last time. The object it was editing was "
                            "autosaved at %1.\n\nRestore it? (No deletes the autosaved copy.)")
                        .arg(when),
                    MessageButtons::YesNo);
    bool restored = false;
    if (answer == MessageAnswer::Yes) {
        std::vector<uint8_t> bytes;
        HistoryImage image;
        // The read is bounded by the largest QDO length. Only the QDO bytes were autosaved, so
        // layerExtras stays empty; with 3 layers the restore expects 30 bytes, finds 0 and keeps
        // the layer fields as the QDO image gave them.
        if (readWholeFile(bytes, path.toStdString(), kQdoMaxFileLength) == FileReadStatus::Read) {
            image.qdo =
                QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
            restored = restoreHistoryImage(frame_.controls().object(), image, *this);
        }
        if (restored) {
            history_->recordEdit("Restore autosave");
            // setDocument is not used here because it would mark the restored object as saved.
            // Clearing the path titles it "Untitled".
            documentPath_.clear();
            updateTitle();
        } else {
            showMessage(&frame_, MessageIcon::Error, kRestoreTitle,
                        "The autosaved object could not be read, so it was not restored.");
        }
    }
    // Runs after either answer, and only once the copy has been read, since it is meant to delete
    // it.
    autosave_->discardCrashedSessions();
    return restored;
}

void HistoryFeatures::openFile(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        showMessage(&frame_, MessageIcon::Warning, "Open file",
                    QString("%1 cannot be opened: the file does not exist any more.")
                        .arg(QDir::toNativeSeparators(path)));
        recentFiles_->remove(path);
        return;
    }
    // Only a QDO file replaces the document, so a QDL import goes ahead without the question.
    if (isObjectFile(path) && !maySaveOrDiscard("before loading " + QFileInfo(path).fileName())) {
        return;
    }
    frame_.openFile(path);
}

// Returning true ends the handling of an event here, while false passes it on to the frame. A drag
// must be accepted on entry, or Qt delivers no drop for it.
bool HistoryFeatures::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &frame_) return false;
    switch (event->type()) {
        case QEvent::DragEnter: {
            auto* drag = static_cast<QDragEnterEvent*>(event);
            if (droppedFile(drag->mimeData()).isEmpty()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString path = droppedFile(drop->mimeData());
            if (path.isEmpty()) return false;
            drop->acceptProposedAction();
            // Opened once the drag has finished, so that questions and
            // progress never run inside the platform's drag loop.
            QTimer::singleShot(0, this, [this, path] { openFile(path); });
            return true;
        }
        default:
            return false;
    }
}

// ---- Restoring around the GPU ---------------------------------------------------

void HistoryFeatures::releaseLibrary(TextureLibrary& library) {
    // The first of three hooks that restoreHistoryImage runs when the library differs: release,
    // generate, replaced. The preview's context must be current before the renderer frees or
    // uploads textures.
    CControls& controls = frame_.controls();
    controls.setLibraryState(UnloadingTextures);
    controls.MakePreviewCurrent();
    controls.renderer().releaseLibrary(library);
}

void HistoryFeatures::generateLibrary(TextureLibrary& library) {
    // Stands in for the plain GenerateAll of the base class, so a long generation shows its
    // progress over the main window.
    generateTexturesWithProgress(&frame_, library);
}

void HistoryFeatures::libraryReplaced(TextureLibrary& library) {
    CControls& controls = frame_.controls();
    controls.setLibraryState(LoadingTextures);
    controls.refreshTextureList();
    controls.MakePreviewCurrent();
    controls.renderer().uploadLibrary(library);
    // An image without textures leaves a count of 0, which ends in Empty instead of LoadedOk.
    controls.setLibraryState(library.count() > 0 ? LoadedOk : Empty);
}

void HistoryFeatures::objectRestored() { frame_.controls().objectReplaced(); }

HistoryFeatures& installHistoryFeatures(CMainFrame& frame, const HistoryOptions& options) {
    // A second call returns the existing features and ignores its options. A new object is owned
    // by the frame, its QObject parent, so nobody else deletes it.
    if (HistoryFeatures* installed = historyFeaturesOf(frame)) return *installed;
    return *new HistoryFeatures(frame, options);
}

HistoryFeatures* historyFeaturesOf(CMainFrame& frame) {
    // The name must match the one set in the constructor; otherwise installHistoryFeatures would
    // create a second set.
    return frame.findChild<HistoryFeatures*>("historyFeatures", Qt::FindDirectChildrenOnly);
}

}  // namespace vorpel
