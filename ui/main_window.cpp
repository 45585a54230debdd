/*
 * Builds the modeler's main window around one ObjectSession and connects the panes, menus,
 * toolbars, undo history, byte budget, autosave and recent files. The constructor makes widgets
 * and actions; create() then sets up GL, the control panel and the history; keepWork() may follow
 * once to add autosave, recent files and the questions about unsaved work. Edits arrive as control
 * panel signals and are recorded in the history, whose own signals update the budget field, the
 * autosave and the title. Before keepWork() autosave_ and recentFiles_ are null, so handlers that
 * can run earlier test them.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <algorithm>
#include <cassert>
#include <vector>

#include "fileio/object_file.h"
#include "fileio/whole_file_reader.h"
#include "session/object_session.h"
#include "ui/autosave.h"
#include "ui/autosave_offer.h"
#include "ui/byte_budget_field.h"
#include "ui/control_panel.h"
#include "ui/edit_history.h"
#include "ui/file_commands.h"
#include "ui/file_drops.h"
#include "ui/message_presenter.h"
#include "ui/preview_widget.h"
#include "ui/recent_files.h"
#include "ui/slider_pane.h"
#include "ui/toolbar_images.h"
#include "ui/unsaved_changes.h"
#include "ui/window_title.h"

namespace vorpel {
namespace {

const QString kCaption =
    QStringLiteral("Vorpel - procedural objects for size-limited demos, by the Vorpel developers");
// closeEvent writes under these two keys and rememberLayout reads them; a renamed key loses the
// layout stored under the old one.
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kStateKey = QStringLiteral("window/state");
constexpr QSize kDefaultSize(1120, 880);
// Small enough that the window can be narrower than the panel: the panel then
// keeps its width, clipped, and the preview keeps 1 pixel.
constexpr QSize kMinimumSize(120, 120);
constexpr int kStatusMessageMs = 6000;

// The suffix is the part after the last dot, compared without case: "box.qdo" and "box.old.QDO"
// both match.
bool isObjectFile(const QString& path) {
    return QFileInfo(path).suffix().compare(QStringLiteral("QDO"), Qt::CaseInsensitive) == 0;
}

// "&Undo Displace amount", or "&Undo" with nothing to undo.
QString prefixedText(const char* prefix, const QString& text) {
    const QString start = QString::fromLatin1(prefix);
    return text.isEmpty() ? start : start + QLatin1Char(' ') + text;
}

// A toolbar button's status tip leaves the status bar with the pointer,
// also when the pointer leaves the whole toolbar at once.
class StatusTipCleaner : public QObject {
  public:
    // As a child of the toolbar the filter is deleted with it, so nobody else has to own it.
    StatusTipCleaner(QToolBar& bar, QStatusBar& status)
        : QObject(&bar), bar_(bar), status_(status) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Leave) return false;
        // The shown text is compared with the buttons' own tips, so another message, such as one
        // from showStatus, stays until its time is up.
        const QString shown = status_.currentMessage();
        for (const QAction* action : bar_.actions()) {
            if (!shown.isEmpty() && action->statusTip() == shown) status_.clearMessage();
        }
        // False passes the event on, so the toolbar still handles the leave itself.
        return false;
    }

  private:
    QToolBar& bar_;
    QStatusBar& status_;
};

// Number of images the toolbar's strip has to supply. The separator test comes first so that
// commandRow is not asked for a separator. Five entries with one separator and one command of
// image index -1 give 3.
int imageCount(ToolbarId toolbar) {
    const std::span<const int> layout = toolbarLayout(toolbar);
    return static_cast<int>(std::count_if(layout.begin(), layout.end(), [](int id) {
        return id != kToolbarSeparator && commandRow(static_cast<CommandId>(id)).imageIndex >= 0;
    }));
}

}  // namespace

CMainFrame::CMainFrame(ObjectSession& session, QWidget* parent)
    : QMainWindow(parent), session_(session), title_(std::make_unique<DocumentTitle>(kCaption)) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(kCaption);
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);
    setDockOptions(dockOptions() | QMainWindow::AnimatedDocks);

    // The order matters: the menus and toolbars look up the actions made here, and
    // followVisibility needs both the toolbars and their menu items.
    createPanes();
    createActions();
    createMenus();
    standardToolBar_ =
        createToolBar(ToolbarId::Standard, QStringLiteral("Standard Toolbar"),
                      QStringLiteral("standardToolBar"), QStringLiteral(":/toolbar_standard.png"));
    operationsToolBar_ = createToolBar(
        ToolbarId::Operations, QStringLiteral("Basic Operations Toolbar"),
        QStringLiteral("operationsToolBar"), QStringLiteral(":/toolbar_operations.png"));
    editToolBar_ = createToolBar(ToolbarId::Edit, QStringLiteral("Edit Toolbar"),
                                 QStringLiteral("editToolBar"), QString());
    // Takes the Edit toolbar out of the toolbar list in the window's context menu.
    editToolBar_->toggleViewAction()->setVisible(false);
    createStatusBar();
    followVisibility();
}

CMainFrame::~CMainFrame() {
    // autosave_ is a child of the window and still alive here, since children are deleted after
    // this body. aboutToQuit calls finishCleanly too, so it has to bear a second call.
    if (autosave_ != nullptr) autosave_->finishCleanly();
}

void CMainFrame::createPanes() {
    outerSplitter_ = new QSplitter(Qt::Horizontal, this);
    outerSplitter_->setObjectName(QStringLiteral("outerSplitter"));
    // Dragging a handle can shrink a pane to its minimum but not hide it.
    outerSplitter_->setChildrenCollapsible(false);
    nestedSplitter_ = new QSplitter(Qt::Vertical);
    nestedSplitter_->setObjectName(QStringLiteral("nestedSplitter"));
    nestedSplitter_->setChildrenCollapsible(false);
    nestedSplitter_->setMinimumWidth(1);

    // In the order the panes are made: control panel, preview, slider pane.
    controls_ = new CControls(session_, nullptr);
    preview_ = new CPerspective(session_.object(), nullptr);
    sliderPane_ = new CDlgAnim(session_.object(), nullptr);
    // An explicit minimum overrides the larger one the pane's own layout may ask for, so the
    // splitter can squeeze it when the window is small.
    sliderPane_->setMinimumSize(1, 1);

    // The panes were made without a parent; adding them to a splitter or scroll area gives them
    // their owner.
    nestedSplitter_->addWidget(preview_);
    nestedSplitter_->addWidget(sliderPane_);
    nestedSplitter_->setStretchFactor(0, 1);
    nestedSplitter_->setStretchFactor(1, 0);
    // As a form, the panel scrolls when the window is shorter (or narrower)
    // than its controls.
    auto* panelScroll = new QScrollArea;
    panelScroll->setObjectName(QStringLiteral("controlPanelScroll"));
    panelScroll->setFrameShape(QFrame::NoFrame);
    panelScroll->setWidgetResizable(true);
    panelScroll->setMinimumWidth(kControlPanelWidth);
    panelScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panelScroll->setWidget(controls_);
    // Room for the vertical scroll bar within the 350 pixels.
    controls_->setMinimumWidth(kControlPanelWidth -
                               panelScroll->verticalScrollBar()->sizeHint().width());
    outerSplitter_->addWidget(nestedSplitter_);
    outerSplitter_->addWidget(panelScroll);
    outerSplitter_->setStretchFactor(0, 1);
    outerSplitter_->setStretchFactor(1, 0);
    setCentralWidget(outerSplitter_);

    // Linked last, when the three panes exist and the nested splitter holds both its children.
    sliderPane_->linkPreview(*preview_);
    controls_->linkPreview(*nestedSplitter_);
}

// Makes one action per row of commandTable and files it by command id. Menus, toolbars and the
// undo history all fetch the same action, so its text, enabled and checked state agree wherever it
// appears.
void CMainFrame::createActions() {
    for (const CommandRow& row : commandTable()) {
        auto* action = new QAction(QString::fromLatin1(row.menuText), this);
        action->setObjectName(QStringLiteral("action%1").arg(static_cast<int>(row.id)));
        action->setStatusTip(QString::fromLatin1(row.statusTip));
        // With an empty tool tip Qt keeps its default, which it derives from the action's text.
        if (row.toolTip[0] != '\0') action->setToolTip(QString::fromLatin1(row.toolTip));
        // Replaces the numbered name set above, for rows that bring their own.
        if (row.objectName != nullptr) action->setObjectName(QLatin1String(row.objectName));
        if (row.keys != nullptr) {
            // An explicit key list wins over the standard key and may hold several shortcuts,
            // written like "Ctrl+Y; Ctrl+Shift+Z".
            action->setShortcuts(QKeySequence::listFromString(QLatin1String(row.keys)));
        } else if (row.shortcut != QKeySequence::UnknownKey) {
            // A standard key brings the platform's own bindings, which can be more than one.
            action->setShortcuts(row.shortcut);
        }
        action->setCheckable(row.checkable);
        if (row.styleIcon >= 0) {
            action->setIcon(
                style()->standardIcon(static_cast<QStyle::StandardPixmap>(row.styleIcon)));
        } else {
            // createToolBar later puts strip images on these same actions; this keeps them out of
            // the menus.
            action->setIconVisibleInMenu(false);
        }
        // On macOS this role moves the item to the application menu, whatever its text says.
        if (row.id == CommandId::Exit) action->setMenuRole(QAction::QuitRole);
        if (row.handler != nullptr) {
            // The pointer is copied for the lambda, which runs long after the loop's row reference
            // has ended.
            auto* handler = row.handler;
            // The status tip of the button or item that started the command
            // goes: a dialog it opens takes the pointer's leave away.
            connect(action, &QAction::triggered, this, [this, handler](bool checked) {
                statusBar()->clearMessage();
                handler(*this, checked);
            });
        } else {
            // A row without a handler only marks a place in its menu.
            action->setSeparator(true);
        }
        actions_[row.id] = action;
    }
}

// Index 1 is the scroll area around the control panel, the second widget added to the outer
// splitter, not controls_ itself.
QWidget& CMainFrame::controlPanelPane() const { return *outerSplitter_->widget(1); }

// Returns null for a command without a row. Undo, Redo, StatusBar and others are used without a
// test, so their rows must stay in commandTable.
QAction* CMainFrame::action(CommandId command) const {
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::createMenus() {
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    // Having fileMenu_ as parent gives the submenu an owner but does not show it; the loop below
    // adds it to the File menu.
    exportMenu_ = new QMenu(QStringLiteral("&Export"), fileMenu_);
    exportMenu_->setObjectName(QStringLiteral("exportMenu"));
    editMenu_ = menuBar()->addMenu(QStringLiteral("&Edit"));
    editMenu_->setObjectName(QStringLiteral("editMenu"));
    viewMenu_ = menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu_->setObjectName(QStringLiteral("viewMenu"));
    meshesMenu_ = menuBar()->addMenu(QStringLiteral("&Meshes"));
    meshesMenu_->setObjectName(QStringLiteral("meshesMenu"));
    helpMenu_ = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu_->setObjectName(QStringLiteral("helpMenu"));

    const std::pair<MenuId, QMenu*> menus[] = {
        {MenuId::File, fileMenu_}, {MenuId::Export, exportMenu_}, {MenuId::Edit, editMenu_},
        {MenuId::View, viewMenu_}, {MenuId::Meshes, meshesMenu_}, {MenuId::Help, helpMenu_}};
    // Items are appended in table order, so the order of the rows is the order within each menu.
    for (const CommandRow& row : commandTable()) {
        const auto* menu =
            std::find_if(std::begin(menus), std::end(menus),
                         [&row](const auto& entry) { return entry.first == row.menu; });
        // A row whose menu is not among the six gets no menu item; a toolbar can still show its
        // action.
        if (menu == std::end(menus)) continue;
        // The Export submenu takes its place in the File menu with its first row.
        if (row.menu == MenuId::Export && exportMenu_->isEmpty()) fileMenu_->addMenu(exportMenu_);
        if (QAction* item = action(row.id)) menu->second->addAction(item);
        // After an Export row the separator goes into the File menu, below the submenu, and not
        // inside it.
        if (row.separatorAfter)
            (row.menu == MenuId::Export ? fileMenu_ : menu->second)->addSeparator();
    }
    // Listed once the window keeps the user's work.
    action(CommandId::RecentFiles)->setVisible(false);
}

// Fills a toolbar from toolbarLayout with the actions the menus already hold, so a command enabled
// or checked in one place follows in the other.
QToolBar* CMainFrame::createToolBar(ToolbarId toolbar, const QString& title,
                                    const QString& objectName, const QString& imagePath) {
    auto* bar = new QToolBar(title, this);
    // saveState and restoreState recognise a toolbar by this name, so it must be unique and stay
    // the same between runs.
    bar->setObjectName(objectName);
    bar->setIconSize(QSize(kToolbarButtonSize, kToolbarButtonSize));
    // Without its strip the toolbar keeps buttons that show their text.
    // The Edit toolbar has no strip of its own: its buttons take the style's icons.
    const std::vector<QIcon> images = imagePath.isEmpty()
                                          ? std::vector<QIcon>()
                                          : LoadToolbarImages(imagePath, imageCount(toolbar));
    // A separator waits until another button follows, so none stands first, last or doubled. The
    // layout separator, A, separator, separator, B, separator gives A, separator, B.
    bool separatorPending = false;
    for (const int id : toolbarLayout(toolbar)) {
        if (id == kToolbarSeparator) {
            separatorPending = !bar->actions().isEmpty();
            continue;
        }
        QAction* button = action(static_cast<CommandId>(id));
        // A pending separator survives a skipped command and goes before the next button that
        // exists.
        if (button == nullptr) continue;
        if (separatorPending) bar->addSeparator();
        separatorPending = false;
        const int image = commandRow(static_cast<CommandId>(id)).imageIndex;
        // The upper bound matters when the image list is empty or shorter than the index.
        if (image >= 0 && image < static_cast<int>(images.size())) button->setIcon(images[image]);
        // Set after the strip image, so the drawn icon wins for this command.
        if (static_cast<CommandId>(id) == CommandId::FitObject) button->setIcon(FitObjectImage());
        bar->addAction(button);
    }
    addToolBar(Qt::TopToolBarArea, bar);
    bar->installEventFilter(new StatusTipCleaner(*bar, *statusBar()));
    return bar;
}

void CMainFrame::createStatusBar() {
    readyLabel_ = new QLabel(QStringLiteral("Ready"));
    readyLabel_->setObjectName(QStringLiteral("readyLabel"));
    // A normal widget: status tips cover it while they show.
    statusBar()->addWidget(readyLabel_, 1);
    budgetField_ = new ByteBudgetField(this);
    // A permanent widget stays visible while temporary messages and status tips show.
    statusBar()->addPermanentWidget(budgetField_);
}

void CMainFrame::followVisibility() {
    const std::pair<CommandId, QToolBar*> bars[] = {
        {CommandId::StandardToolbar, standardToolBar_},
        {CommandId::OperationsToolbar, operationsToolBar_}};
    for (const auto& [command, bar] : bars) {
        QAction* item = action(command);
        // The bars start out shown, so the items start checked; from then on visibilityChanged
        // keeps them in step, also when a bar is hidden through the context menu.
        item->setChecked(true);
        connect(bar, &QToolBar::visibilityChanged, item, &QAction::setChecked);
    }
    action(CommandId::StatusBar)->setChecked(true);
}

// Second stage of construction, which can fail. After false the history does not exist, so
// keepWork must not follow; main ends the program with 1.
bool CMainFrame::create() {
    // The preview's context must share with the window's own: the native
    // window exists before GL is set up.
    winId();
    if (!preview_->setUpGl()) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Init Error!"),
                    QStringLiteral("Error setting up splitter frames!"));
        return false;
    }
    // The panel's signals are connected in startHistory, so nothing the start-up does to the
    // object becomes an undo step.
    controls_->startUp();
    startHistory();
    // Until now resizeEvent has left the splitters alone; from here each resize lays the panes
    // out.
    ready_ = true;
    layOutPanes();
    return true;
}

// ---- Edit history and the byte budget ------------------------------------------

void CMainFrame::startHistory() {
    history_ = new EditHistory(
        session_, [this](const SessionChange& change) { controls_->applySessionChange(change); },
        this);
    QUndoStack& stack = history_->undoStack();
    // Pairs each command with the matching members of QUndoStack, so one loop serves both Undo and
    // Redo.
    const struct {
        CommandId command;
        const char* prefix;
        bool (QUndoStack::*available)() const;
        void (QUndoStack::*availableChanged)(bool);
        QString (QUndoStack::*text)() const;
        void (QUndoStack::*textChanged)(const QString&);
    } kSteps[] = {
        {CommandId::Undo, "&Undo", &QUndoStack::canUndo, &QUndoStack::canUndoChanged,
         &QUndoStack::undoText, &QUndoStack::undoTextChanged},
        {CommandId::Redo, "&Redo", &QUndoStack::canRedo, &QUndoStack::canRedoChanged,
         &QUndoStack::redoText, &QUndoStack::redoTextChanged},
    };
    for (const auto& step : kSteps) {
        QAction* item = action(step.command);
        // Set by hand once, because the stack's signals report only later changes.
        item->setEnabled((stack.*step.available)());
        item->setText(prefixedText(step.prefix, (stack.*step.text)()));
        connect(&stack, step.availableChanged, item, &QAction::setEnabled);
        // Copied out of the table, which is local to this function; the string literal it points
        // to lives on.
        const char* prefix = step.prefix;
        connect(&stack, step.textChanged, item,
                [item, prefix](const QString& text) { item->setText(prefixedText(prefix, text)); });
    }
    connect(history_, &EditHistory::objectChanged, this, [this] {
        budgetField_->showObject(session_.object());
        if (autosave_ != nullptr) autosave_->objectChanged();
    });
    connect(history_, &EditHistory::modifiedChanged, this, [this] { updateTitle(); });
    budgetField_->showObject(session_.object());
    // The state at start is what an object without a file is compared with, so an untouched new
    // object does not count as unsaved.
    untitledSaved_ = history_->currentImage().qdo();
    followControlPanel();
}

void CMainFrame::followControlPanel() {
    connect(controls_, &CControls::objectEdited, this, &CMainFrame::objectEdited);
    connect(controls_, &CControls::objectLoaded, this,
            [this](const QString& path, const QByteArray& fileBytes) {
                // The step records the absolute path, so undo and redo can bring the file's name
                // back together with the object.
                const QString document = QFileInfo(path).absoluteFilePath();
                // Recorded before setDocument, which marks the then current state; in the other
                // order the mark would fall on the state before the load.
                history_->recordEdit(QStringLiteral("Load QDO"), -1, &document);
                const std::vector<uint8_t> onDisk(fileBytes.begin(), fileBytes.end());
                setDocument(path, &onDisk);
            });
    // No file bytes are passed, so setDocument marks the current state itself as saved.
    connect(controls_, &CControls::objectSaved, this,
            [this](const QString& path) { setDocument(path); });
    connect(controls_, &CControls::libraryImported, this, [this](const QString& path) {
        // An import is an ordinary edit: the document keeps its name and the object counts as
        // changed.
        history_->recordEdit(QStringLiteral("Import QDL"));
        if (recentFiles_ != nullptr) recentFiles_->add(path);
    });
    // "New" is a step of its own, and what it leaves is a new, unsaved object.
    connect(controls_, &CControls::objectCleared, this, [this] {
        // An empty path passed by pointer says the step has no file, which differs from passing no
        // path at all.
        const QString none;
        history_->recordEdit(QStringLiteral("New"), -1, &none);
        setDocument(QString());
    });
    connect(history_, &EditHistory::documentChanged, this, &CMainFrame::followHistoryDocument);
}

// Edits with the same merge key can share an undo step: the layer dialog sends a control id such
// as 1100 for its colour, while adding or moving a layer sends -1.
void CMainFrame::objectEdited(const QString& what, int mergeKey) {
    const bool recorded = history_->recordEdit(what, mergeKey);
    // An object too large to store changes nothing recordable, but the field
    // must still say that it cannot be saved.
    if (!recorded) budgetField_->showObject(session_.object());
}

// Makes path the current document and tells the title, history, panel and autosave. They receive
// title_'s form of the path, so all of them hold the same string.
void CMainFrame::setDocument(const QString& path, const std::vector<uint8_t>* onDisk) {
    title_->setDocument(path);
    history_->setDocument(title_->documentPath());
    controls_->setDocumentPath(title_->documentPath());
    if (autosave_ != nullptr) autosave_->setDocument(title_->documentPath());
    if (onDisk != nullptr) {
        // With onDisk, saved means equal to those bytes; offerRestore passes an empty vector so
        // that the restored object shows as unsaved.
        history_->markSavedAs(*onDisk);
    } else {
        history_->markSaved();
    }
    // What a new object counts as unsaved against, when an undo brings it back.
    if (title_->documentPath().isEmpty()) untitledSaved_ = history_->currentImage().qdo();
    if (recentFiles_ != nullptr) recentFiles_->add(title_->documentPath());
    // Last, because the title shows isModified, which the marks above decide.
    updateTitle();
}

// The name comes back with the state; unsaved is whatever differs from the
// file as it is on disk now (a file that is gone: everything).
void CMainFrame::followHistoryDocument(const QString& path) {
    // The history already knows this document, so it is not told again, and stepping through undo
    // adds nothing to the recent files.
    title_->setDocument(path);
    controls_->setDocumentPath(title_->documentPath());
    if (autosave_ != nullptr) autosave_->setDocument(title_->documentPath());
    std::vector<uint8_t> onDisk = untitledSaved_;
    if (!path.isEmpty()) {
        onDisk.clear();
        readWholeFile(onDisk, QFile::encodeName(path).toStdString(), kQdoMaxFileLength);
    }
    history_->markSavedAs(std::move(onDisk));
    updateTitle();
}

const QString& CMainFrame::documentPath() const { return title_->documentPath(); }

void CMainFrame::updateTitle() {
    // Before keepWork the window keeps the plain caption from the constructor.
    if (keepingWork_) title_->show(*this, history_->isModified());
}

void CMainFrame::showStatus(const QString& text) {
    // An empty text leaves the current message alone; others vanish after 6000 ms.
    if (!text.isEmpty()) statusBar()->showMessage(text, kStatusMessageMs);
}

// ---- Keeping the user's work -----------------------------------------------------

void CMainFrame::keepWork(const WorkOptions& options) {
    assert(history_ != nullptr && !keepingWork_ && "keepWork once, after create()");
    // Set before the updateTitle below, which does nothing without it.
    keepingWork_ = true;
    const QString folder =
        options.stateFolder.isEmpty() ? Autosave::defaultFolder() : options.stateFolder;
    autosave_ = new Autosave(
        folder,
        [this] {
            // The constructor used here copies the bytes, so the autosave's data does not change
            // with later edits.
            const std::vector<uint8_t>& qdo = history_->currentImage().qdo();
            return QByteArray(reinterpret_cast<const char*>(qdo.data()), qsizetype(qdo.size()));
        },
        this);
    connect(autosave_, &Autosave::writeFailed, this, [this](const QString& reason) {
        showStatus(QStringLiteral("Autosave failed: ") + reason);
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { autosave_->finishCleanly(); });
    recentFiles_ = new RecentFiles(this);
    connect(recentFiles_, &RecentFiles::changed, this, &CMainFrame::rebuildRecentMenu);
    rebuildRecentMenu();
    // The guard may ask the user and save; the unsaved check below only answers whether there are
    // changes.
    controls_->setDiscardGuard(
        [this] { return maySaveOrDiscard(QStringLiteral("before replacing the object")); });
    controls_->setUnsavedCheck([this] { return history_->isModified(); });
    setAcceptDrops(true);
    // Begun after writeFailed is connected, so that an early failure reaches the status bar.
    autosave_->begin();
    updateTitle();
    // Waits for the event loop, because main shows the window only after keepWork has returned.
    if (options.offerRestoreAtStart) QTimer::singleShot(0, this, [this] { offerRestore(); });
}

void CMainFrame::rebuildRecentMenu() {
    QAction* separator = action(CommandId::RecentFiles);
    for (QAction* item : recentActions_) {
        fileMenu_->removeAction(item);
        // Deleted later, not at once: this can run inside the item's own triggered signal, when
        // opening a recent file changes the list.
        item->deleteLater();
    }
    recentActions_.clear();
    const QStringList files = recentFiles_->files();
    for (int i = 0; i < files.size(); ++i) {
        const QString shown = QDir::toNativeSeparators(files[i]);
        // Entries count from 1 and the digit is the mnemonic, as in "&1 " before the first path.
        auto* item = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown), fileMenu_);
        item->setObjectName(QStringLiteral("recentFileAction%1").arg(i + 1));
        item->setStatusTip(QStringLiteral("Open ") + shown);
        const QString path = files[i];
        connect(item, &QAction::triggered, this, [this, path] { openDocument(path); });
        // Each goes directly before the separator, so the items keep the order of files().
        fileMenu_->insertAction(separator, item);
        recentActions_.append(item);
    }
    separator->setVisible(!files.isEmpty());
}

bool CMainFrame::maySaveOrDiscard(const QString& action) {
    // With nothing to lose, or before keepWork, the caller may go on without a question.
    if (!keepingWork_ || !history_->isModified()) return true;
    return vorpel::maySaveOrDiscard(this, documentPath(), action, [this] {
        // Success is read from the history: a save that completes leads through objectSaved to
        // setDocument, which clears the modified state. A cancelled or failed save leaves it set,
        // and the caller's action is stopped.
        SaveObjectCommand(*controls_);
        return !history_->isModified();
    });
}

bool CMainFrame::offerRestore() {
    if (autosave_ == nullptr) return false;
    return offerAutosavedObject(
        this, *autosave_, [this](std::vector<uint8_t> bytes, const QString& document) {
            // On failure the function returns before the panel, the history or the document name
            // is touched.
            const SessionResult restored = session_.restore(ObjectImage(std::move(bytes), {}));
            if (!restored) return false;
            controls_->applySessionChange(restored.changed);
            // The object keeps the name of its file, and shows unsaved: what was
            // restored is not what the file holds until it is saved again.
            history_->recordEdit(QStringLiteral("Restore autosave"), -1, &document);
            const std::vector<uint8_t> nothingSaved;
            setDocument(document, &nothingSaved);
            return true;
        });
}

// The way in for recent files and drops, which checks the file and the unsaved work first; main
// calls openFile directly for the command line.
void CMainFrame::openDocument(const QString& path) {
    // False for a folder as well as for a missing path.
    if (!QFileInfo(path).isFile()) {
        showMessage(this, MessageIcon::Warning, QStringLiteral("Open file"),
                    QStringLiteral("%1 cannot be opened: the file does not exist any more.")
                        .arg(QDir::toNativeSeparators(path)));
        if (recentFiles_ != nullptr) recentFiles_->remove(path);
        return;
    }
    if (isObjectFile(path) &&
        !maySaveOrDiscard(QStringLiteral("before loading ") + QFileInfo(path).fileName())) {
        return;
    }
    openFile(path);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that carries no usable file is left to the base class.
    if (droppedFile(event->mimeData()).isEmpty()) return QMainWindow::dragEnterEvent(event);
    event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // Taken out now, since the drag's data cannot be relied on once this handler has returned.
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) return QMainWindow::dropEvent(event);
    event->acceptProposedAction();
    // Opened once the drag has finished, so that questions and progress
    // never run inside the platform's drag loop.
    QTimer::singleShot(0, this, [this, path] { openDocument(path); });
}

// Restores the stored layout and makes closeEvent store it again; without this call neither
// happens. The toolbars must exist already for restoreState to place them.
void CMainFrame::rememberLayout() {
    rememberLayout_ = true;
    QSettings settings(kSettingsOrganization, kSettingsApplication);
    // On a first start the value is an empty array, which restores nothing, so the default size
    // stays.
    restoreGeometry(settings.value(kGeometryKey).toByteArray());
    restoreState(settings.value(kStateKey).toByteArray());
    // A toolbar hidden before the window shows sends no visibility change.
    action(CommandId::StandardToolbar)->setChecked(!standardToolBar_->isHidden());
    action(CommandId::OperationsToolbar)->setChecked(!operationsToolBar_->isHidden());
}

void CMainFrame::openFile(const QString& path) {
    if (QFileInfo(path).suffix().compare(QStringLiteral("qdl"), Qt::CaseInsensitive) == 0) {
        ImportTextureLibraryFile(*controls_, path);
    } else {
        LoadObjectFile(*controls_, path);
    }
}

// Gives the control panel and slider pane their fixed sizes and the preview the rest, at least 1
// pixel. With a panel of 350 and a handle of 5, a width of 1120 leaves 765 on the left; a width of
// 300 would give -55 and becomes 1.
void CMainFrame::layOutPanes() {
    const int width = outerSplitter_->width();
    const int left = std::max(width - kControlPanelWidth - outerSplitter_->handleWidth(), 1);
    outerSplitter_->setSizes({left, kControlPanelWidth});
    const int height = nestedSplitter_->height();
    const int top = std::max(height - kSliderPaneHeight - nestedSplitter_->handleWidth(), 1);
    nestedSplitter_->setSizes({top, kSliderPaneHeight});
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Each resize restores the fixed sizes, so a handle dragged by the user holds only until the
    // next one.
    if (ready_ && !isMinimized()) layOutPanes();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Asked before anything is stored: a refused close leaves the window open and the stored
    // layout as it was.
    if (!maySaveOrDiscard(QStringLiteral("before closing"))) {
        event->ignore();
        return;
    }
    if (rememberLayout_) {
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue(kGeometryKey, saveGeometry());
        // Holds the toolbars' places and visibility; the splitter sizes are not in it, as
        // layOutPanes computes them.
        settings.setValue(kStateKey, saveState());
    }
    QMainWindow::closeEvent(event);
}

}  // namespace vorpel
