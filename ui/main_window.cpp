#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>
#include <vector>

#include "ui/about_box.h"
#include "ui/control_panel.h"
#include "ui/file_commands.h"
#include "ui/getting_started.h"
#include "ui/message_presenter.h"
#include "ui/preview_widget.h"
#include "ui/recent_files.h"
#include "ui/slider_pane.h"
#include "ui/stack_commands.h"
#include "ui/toolbar_images.h"

namespace vorpel {
namespace {

const QString kCaption = QStringLiteral("Vorpel - procedural objects for size-limited demos, by the Vorpel developers");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kStateKey = QStringLiteral("window/state");
constexpr QSize kDefaultSize(1120, 880);
// Small enough that the window can be narrower than the panel: the panel then
// keeps its width, clipped, and the preview keeps 1 pixel.
constexpr QSize kMinimumSize(120, 120);

int imageCount(ToolbarId toolbar) {
    const std::span<const int> layout = toolbarLayout(toolbar);
    return static_cast<int>(std::count_if(layout.begin(), layout.end(), [](int id) {
        return id != kToolbarSeparator && commandRow(static_cast<CommandId>(id)).imageIndex >= 0;
    }));
}

}  // namespace

CMainFrame::CMainFrame(CModelObject& object, QWidget* parent) : QMainWindow(parent), object_(object) {
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(kCaption);
    setMinimumSize(kMinimumSize);
    resize(kDefaultSize);
    setDockOptions(dockOptions() | QMainWindow::AnimatedDocks);

    createPanes();
    createActions();
    createMenus();
    standardToolBar_ = createToolBar(ToolbarId::Standard, QStringLiteral("Standard Toolbar"),
                                     QStringLiteral("standardToolBar"), QStringLiteral(":/toolbar_standard.png"));
    operationsToolBar_ =
        createToolBar(ToolbarId::Operations, QStringLiteral("Basic Operations Toolbar"),
                      QStringLiteral("operationsToolBar"), QStringLiteral(":/toolbar_operations.png"));
    createEditPlaces();
    createStatusBar();
    followVisibility();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::createPanes() {
    outerSplitter_ = new QSplitter(Qt::Horizontal, this);
    outerSplitter_->setObjectName(QStringLiteral("outerSplitter"));
    outerSplitter_->setChildrenCollapsible(false);
    nestedSplitter_ = new QSplitter(Qt::Vertical);
    nestedSplitter_->setObjectName(QStringLiteral("nestedSplitter"));
    nestedSplitter_->setChildrenCollapsible(false);
    nestedSplitter_->setMinimumWidth(1);

    // In the order the panes are made: control panel, preview, slider pane.
    controls_ = new CControls(object_, nullptr);
    preview_ = new CPerspective(object_, nullptr);
    sliderPane_ = new CDlgAnim(object_, nullptr);
    sliderPane_->setMinimumSize(1, 1);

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
    controls_->setMinimumWidth(kControlPanelWidth - panelScroll->verticalScrollBar()->sizeHint().width());
    outerSplitter_->addWidget(nestedSplitter_);
    outerSplitter_->addWidget(panelScroll);
    outerSplitter_->setStretchFactor(0, 1);
    outerSplitter_->setStretchFactor(1, 0);
    setCentralWidget(outerSplitter_);

    sliderPane_->linkPreview(*preview_);
    controls_->linkPreview(*nestedSplitter_);
}

void CMainFrame::createActions() {
    for (const CommandRow& row : commandTable()) {
        auto* action = new QAction(QString::fromLatin1(row.menuText), this);
        action->setObjectName(QStringLiteral("action%1").arg(static_cast<int>(row.id)));
        action->setStatusTip(QString::fromLatin1(row.statusTip));
        if (row.toolTip[0] != '\0') action->setToolTip(QString::fromLatin1(row.toolTip));
        QList<QKeySequence> keys;
        if (row.shortcut != QKeySequence::UnknownKey) keys = QKeySequence::keyBindings(row.shortcut);
        if (row.keys[0] != '\0') keys.append(QKeySequence(QString::fromLatin1(row.keys)));
        action->setShortcuts(keys);
        action->setCheckable(row.checkable);
        action->setIconVisibleInMenu(false);
        if (row.id == CommandId::Exit) action->setMenuRole(QAction::QuitRole);
        auto handler = row.handler;
        connect(action, &QAction::triggered, this, [this, handler](bool checked) { (this->*handler)(checked); });
        actions_[row.id] = action;
    }
}

QWidget& CMainFrame::controlPanelPane() const { return *outerSplitter_->widget(1); }

QAction* CMainFrame::action(CommandId command) const {
    const auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::createMenus() {
    fileMenu_ = menuBar()->addMenu(QStringLiteral("&File"));
    fileMenu_->setObjectName(QStringLiteral("fileMenu"));
    editMenu_ = menuBar()->addMenu(QStringLiteral("&Edit"));
    editMenu_->setObjectName(QStringLiteral("editMenu"));
    viewMenu_ = menuBar()->addMenu(QStringLiteral("&View"));
    viewMenu_->setObjectName(QStringLiteral("viewMenu"));
    meshesMenu_ = menuBar()->addMenu(QStringLiteral("&Meshes"));
    meshesMenu_->setObjectName(QStringLiteral("meshesMenu"));
    helpMenu_ = menuBar()->addMenu(QStringLiteral("&Help"));
    helpMenu_->setObjectName(QStringLiteral("helpMenu"));

    const std::pair<MenuId, QMenu*> menus[] = {
        {MenuId::File, fileMenu_}, {MenuId::View, viewMenu_}, {MenuId::Meshes, meshesMenu_}, {MenuId::Help, helpMenu_}};
    for (const CommandRow& row : commandTable()) {
        const auto* menu = std::find_if(std::begin(menus), std::end(menus),
                                        [&row](const auto& entry) { return entry.first == row.menu; });
        if (menu == std::end(menus)) continue;
        if (QAction* item = action(row.id)) menu->second->addAction(item);
        if (row.separatorAfter) menu->second->addSeparator();
    }
}

QToolBar* CMainFrame::createToolBar(ToolbarId toolbar, const QString& title, const QString& objectName,
                                    const QString& imagePath) {
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(objectName);
    bar->setIconSize(QSize(kToolbarButtonSize, kToolbarButtonSize));
    // Without its strip the toolbar keeps buttons that show their text.
    const std::vector<QIcon> images = LoadToolbarImages(imagePath, imageCount(toolbar));
    bool separatorPending = false;
    for (const int id : toolbarLayout(toolbar)) {
        if (id == kToolbarSeparator) {
            separatorPending = !bar->actions().isEmpty();
            continue;
        }
        QAction* button = action(static_cast<CommandId>(id));
        if (button == nullptr) continue;
        if (separatorPending) bar->addSeparator();
        separatorPending = false;
        const int image = commandRow(static_cast<CommandId>(id)).imageIndex;
        if (image >= 0 && image < static_cast<int>(images.size())) button->setIcon(images[image]);
        if (static_cast<CommandId>(id) == CommandId::FitObject) button->setIcon(FitObjectImage());
        bar->addAction(button);
    }
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// The Edit menu and toolbar are places for commands added later (undo and
// redo); until an action arrives they stay out of sight.
void CMainFrame::createEditPlaces() {
    editMenu_->menuAction()->setVisible(false);
    editMenu_->installEventFilter(this);
    editToolBar_ = new QToolBar(QStringLiteral("Edit Toolbar"), this);
    editToolBar_->setObjectName(QStringLiteral("editToolBar"));
    editToolBar_->setIconSize(QSize(kToolbarButtonSize, kToolbarButtonSize));
    addToolBar(Qt::TopToolBarArea, editToolBar_);
    editToolBar_->hide();
    editToolBar_->toggleViewAction()->setVisible(false);
    editToolBar_->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ActionAdded) {
        if (watched == editMenu_) editMenu_->menuAction()->setVisible(true);
        if (watched == editToolBar_ && editToolBar_->isHidden()) editToolBar_->show();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::createStatusBar() {
    readyLabel_ = new QLabel(QStringLiteral("Ready"));
    readyLabel_->setObjectName(QStringLiteral("readyLabel"));
    // A normal widget: status tips cover it while they show.
    statusBar()->addWidget(readyLabel_, 1);
}

void CMainFrame::followVisibility() {
    const std::pair<CommandId, QToolBar*> bars[] = {{CommandId::StandardToolbar, standardToolBar_},
                                                    {CommandId::OperationsToolbar, operationsToolBar_}};
    for (const auto& [command, bar] : bars) {
        QAction* item = action(command);
        item->setChecked(true);
        connect(bar, &QToolBar::visibilityChanged, item, &QAction::setChecked);
    }
    action(CommandId::StatusBar)->setChecked(true);
}

bool CMainFrame::create() {
    // The preview's context must share with the window's own: the native
    // window exists before GL is set up.
    winId();
    if (!preview_->setUpGl()) {
        showMessage(this, MessageIcon::Error, QStringLiteral("Init Error!"),
                    QStringLiteral("Error setting up splitter frames!"));
        return false;
    }
    controls_->startUp();
    ready_ = true;
    layOutPanes();
    return true;
}

void CMainFrame::rememberLayout() {
    rememberLayout_ = true;
    QSettings settings(kSettingsOrganization, kSettingsApplication);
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
    if (ready_ && !isMinimized()) layOutPanes();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (closeGuard_ && !closeGuard_()) {
        event->ignore();
        return;
    }
    if (rememberLayout_) {
        QSettings settings(kSettingsOrganization, kSettingsApplication);
        settings.setValue(kGeometryKey, saveGeometry());
        settings.setValue(kStateKey, saveState());
    }
    QMainWindow::closeEvent(event);
}

// ---- Commands ----------------------------------------------------------------

void CMainFrame::newObject(bool) { controls_->NewObject(); }
void CMainFrame::saveObject(bool) { controls_->SaveObject(); }
void CMainFrame::takeScreenshot(bool) { controls_->TakeScreenshot(); }
void CMainFrame::loadObject(bool) { controls_->LoadObject(); }
void CMainFrame::importLibrary(bool) { controls_->ImportTextureLibrary(); }
void CMainFrame::exitProgram(bool) { close(); }
void CMainFrame::showStandardToolbar(bool checked) { standardToolBar_->setVisible(checked); }
void CMainFrame::showOperationsToolbar(bool checked) { operationsToolBar_->setVisible(checked); }
void CMainFrame::showStatusBar(bool checked) { statusBar()->setVisible(checked); }
void CMainFrame::toggleAutoRotate(bool) { controls_->toggleAutoRotate(); }
void CMainFrame::toggleAutoRedraw(bool) { controls_->toggleAutoRedraw(); }
void CMainFrame::resetViewport(bool) { controls_->ResetView(); }
void CMainFrame::toggleBoundBox(bool) { controls_->toggleShowBounds(); }
void CMainFrame::showTextureLibrary(bool) { controls_->showTextureViewer(); }
void CMainFrame::showLighting(bool) { controls_->showLightingDialog(); }
void CMainFrame::editVertexShader(bool) { controls_->runVertexShaderDialog(); }
void CMainFrame::generateSphere(bool) { controls_->showSphereDialog(); }
void CMainFrame::generateQuad(bool) { controls_->showQuadDialog(); }
void CMainFrame::displaceMesh(bool) { DisplaceMeshCommand(*controls_); }
void CMainFrame::cloneMesh(bool) { CloneLastMeshCommand(*controls_); }
void CMainFrame::recalculateNormals(bool) { NormalRecalculationCommand(*controls_); }
void CMainFrame::changeTextureMapping(bool) { TextureMappingCommand(*controls_); }
void CMainFrame::showObjectInfo(bool) { controls_->ShowObjectInfo(); }

void CMainFrame::fitObject(bool) { preview_->fitObject(); }

void CMainFrame::showGettingStarted(bool) { showGettingStartedGuide(this); }

void CMainFrame::showAbout(bool) {
    CAboutBox about(this);
    about.exec();
}

}  // namespace vorpel
