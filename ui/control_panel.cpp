/*
 * Turns clicks, keys and timer ticks into commands on one session's object, and copies the
 * object's state back into lists and labels. The constructor builds the controls but does not
 * touch the renderer; linkPreview must come next and startUp after it, since startUp writes the
 * renderer's settings and creates the dialogs. From then on the settings struct is the shared
 * state: check boxes and the timer write it, and the labels read it. Changes made by the session
 * return through applySessionChange, which refreshes what the change flags and repaints.
 */
#include "ui/control_panel.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

#include "model/labels.h"
#include "model/model_object.h"
#include "session/object_session.h"
#include "texture/gpu/texture_upload.h"
#include "ui/control_tooltips.h"
#include "ui/file_commands.h"
#include "ui/layer_commands.h"
#include "ui/layer_properties_dialog.h"
#include "ui/lighting_dialog.h"
#include "ui/message_presenter.h"
#include "ui/preview_widget.h"
#include "ui/quad_dialog.h"
#include "ui/sphere_dialog.h"
#include "ui/texture_editor_dialog.h"
#include "ui/texture_viewer_dialog.h"
#include "ui/vertex_shader_dialog.h"
#include "ui/work_progress.h"

namespace vorpel {
namespace {

// The status bar drops a message after this many milliseconds, here 8 seconds.
constexpr int kStatusMessageMs = 8000;

// The button has no parent yet; the layout it is added to gives it one, and with that an owner.
// The same holds for makeCheck and makeGroup.
QPushButton* makeButton(const QString& text, const char* objectName) {
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    // Inside a dialog Qt makes push buttons auto-default, and Enter would then press one. Turning
    // it off rules that out wherever the panel is placed.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* makeCheck(const QString& text, const char* objectName) {
    auto* check = new QCheckBox(text);
    check->setObjectName(QLatin1String(objectName));
    return check;
}

QGroupBox* makeGroup(const QString& title, const char* objectName) {
    auto* group = new QGroupBox(title);
    group->setObjectName(QLatin1String(objectName));
    return group;
}

QGridLayout* gridOf(QGroupBox* group) {
    // Passing the group as parent installs the grid as its layout, so every widget added to the
    // grid becomes a child of the group and is deleted with it.
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    return grid;
}

// The narrow "UP" and "DN" buttons beside a list.
QPushButton* makeArrowButton(const QString& text, const char* objectName, const QString& toolTip) {
    QPushButton* button = makeButton(text, objectName);
    button->setToolTip(toolTip);
    button->setFixedWidth(34);
    // Fixed across but expanding downwards, so that the pair of arrows shares the height of the
    // list beside it.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}

QString qtext(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

// Lengthens the redraw period when a frame takes longer than the period allows, leaving about half
// of the new period free for input. With a period of 40 ms, a 55 ms frame gives 110 ms, while a 40
// ms frame leaves 40. Faster frames do not shorten it again; autoRedrawClicked does that by going
// back to the start value.
int NextRedrawPeriod(int periodMs, int renderTimeMs) {
    return renderTimeMs > periodMs ? 2 * renderTimeMs : periodMs;
}

// The session is handed this panel's address here and is called again in the destructor, so it
// must outlive the panel. The preview is not linked yet, so nothing run from here may call
// renderer(). The timer is connected but stays stopped until startUp, and the tooltips come last
// because they need the finished controls.
CControls::CControls(ObjectSession& session, QWidget* parent)
    : QWidget(parent), session_(session), object_(session.object()) {
    session_.setLibraryGpu(this);
    setObjectName(QStringLiteral("controlPanel"));
    setAccessibleName(QStringLiteral("Control panel"));
    setMinimumWidth(kControlPanelWidth);
    buildControls();
    installAccelerators();
    // Qt's default coarse timer may drift by about 5 percent of the interval; the precise type
    // aims at the millisecond, which matters at frame-length periods.
    redrawTimer_.setTimerType(Qt::PreciseTimer);
    connect(&redrawTimer_, &QTimer::timeout, this, [this] { redrawTick(); });
    applyControlToolTips(*this);
}

CControls::~CControls() {
    // Destroying the controls moves the focus: the panel no longer follows it.
    disconnect(focusFollower_);
    // The session got a plain pointer to this panel in the constructor, so it is taken back before
    // the panel is gone.
    session_.setLibraryGpu(nullptr);
}

// ---- Controls -----------------------------------------------------------------

void CControls::buildControls() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(buildViewportGroup());
    column->addWidget(buildLayersGroup());
    column->addWidget(buildTextureLibraryGroup());
    column->addWidget(buildGenerateGroup());
    column->addWidget(buildMeshEffectGroup());
    // The stretch factor makes the mesh stack take the spare height; the other groups are added
    // without one.
    column->addWidget(buildMeshStackGroup(), 1);
    column->addWidget(buildInfoGroup());
}

QWidget* CControls::buildViewportGroup() {
    QGroupBox* group = makeGroup(QStringLiteral("Viewport"), "viewportGroup");
    QGridLayout* grid = gridOf(group);

    QPushButton* reset = makeButton(QStringLiteral("Reset"), "resetButton");
    connect(reset, &QPushButton::clicked, this, [this] { ResetView(); });
    autoRotateCheck_ = makeCheck(QStringLiteral("AutoRot"), "autoRotateCheck");
    // toggled fires for changes made in code as well as for clicks, so toggleAutoRotate reaches
    // the setting by the same path as the user.
    connect(autoRotateCheck_, &QCheckBox::toggled, this, [this](bool on) {
        renderer().settings.autoRotate = on;
        RepaintPreview();
    });
    QPushButton* screenshot = makeButton(QStringLiteral("Screenshot"), "screenshotButton");
    connect(screenshot, &QPushButton::clicked, this, [this] { TakeScreenshotCommand(*this); });
    grid->addWidget(reset, 0, 0);
    grid->addWidget(autoRotateCheck_, 0, 1);
    QPushButton* lighting = makeButton(QStringLiteral("Lighting"), "lightingButton");
    connect(lighting, &QPushButton::clicked, this, [this] { showLightingDialog(); });
    grid->addWidget(lighting, 0, 2);
    grid->addWidget(screenshot, 0, 3);

    autoRedrawCheck_ = makeCheck(QStringLiteral("Auto Redraw"), "autoRedrawCheck");
    connect(autoRedrawCheck_, &QCheckBox::toggled, this,
            [this](bool on) { autoRedrawClicked(on); });
    QPushButton* redrawNow = makeButton(QStringLiteral("Redraw Now"), "redrawNowButton");
    // Works whether or not the timer runs. The time is shown after the repaint, so that it belongs
    // to the frame just drawn.
    connect(redrawNow, &QPushButton::clicked, this, [this] {
        RepaintPreview();
        showRenderTime();
    });
    grid->addWidget(autoRedrawCheck_, 1, 0, 1, 2);
    grid->addWidget(redrawNow, 1, 3);

    showBoundsCheck_ = makeCheck(QStringLiteral("Show Bounds"), "showBoundsCheck");
    connect(showBoundsCheck_, &QCheckBox::toggled, this,
            [this](bool on) { renderer().settings.showBounds = on; });
    auto* renderTimeLabel = new QLabel(QStringLiteral("Render Time (ms):"));
    renderTimeEdit_ = new QLineEdit;
    renderTimeEdit_->setObjectName(QStringLiteral("renderTimeEdit"));
    renderTimeEdit_->setAccessibleName(QStringLiteral("Render Time (ms):"));
    renderTimeEdit_->setReadOnly(true);
    renderTimeEdit_->setValidator(new QIntValidator(0, 1 << 30, renderTimeEdit_));
    renderTimeLabel->setBuddy(renderTimeEdit_);
    grid->addWidget(showBoundsCheck_, 2, 0, 1, 2);
    grid->addWidget(renderTimeLabel, 2, 1, 1, 2, Qt::AlignRight);
    grid->addWidget(renderTimeEdit_, 2, 3);
    return group;
}

QWidget* CControls::buildLayersGroup() {
    QGroupBox* group = makeGroup(QStringLiteral("Layers"), "layersGroup");
    QGridLayout* grid = gridOf(group);

    QPushButton* add = makeButton(QStringLiteral("Add"), "addLayerButton");
    connect(add, &QPushButton::clicked, this, [this] { AddLayerCommand(*this); });
    QPushButton* remove = makeButton(QStringLiteral("Delete"), "deleteLayerButton");
    connect(remove, &QPushButton::clicked, this, [this] { DeleteLayerCommand(*this); });
    renderModeCombo_ = new QComboBox;
    renderModeCombo_->setObjectName(QStringLiteral("renderModeCombo"));
    renderModeCombo_->setAccessibleName(QStringLiteral("Layers: render mode to add"));
    renderModeCombo_->setToolTip(QStringLiteral("Render mode of the next layer added"));

    layerList_ = new QListWidget;
    layerList_->setObjectName(QStringLiteral("layerList"));
    layerList_->setAccessibleName(QStringLiteral("Layers"));
    layerList_->setSelectionMode(QAbstractItemView::SingleSelection);
    layerList_->setToolTip(QStringLiteral("Double-click a layer to edit it"));
    layerList_->setFixedHeight(100);
    // The clicked item is ignored here: the command gets the panel alone and can ask it for the
    // selection.
    connect(layerList_, &QListWidget::itemDoubleClicked, this, [this] { EditLayerCommand(*this); });

    QPushButton* up =
        makeArrowButton(QStringLiteral("UP"), "layerUpButton", QStringLiteral("Move the layer up"));
    connect(up, &QPushButton::clicked, this, [this] { MoveLayerUpCommand(*this); });
    QPushButton* down = makeArrowButton(QStringLiteral("DN"), "layerDownButton",
                                        QStringLiteral("Move the layer down"));
    connect(down, &QPushButton::clicked, this, [this] { MoveLayerDownCommand(*this); });

    grid->addWidget(add, 0, 0);
    grid->addWidget(remove, 0, 1);
    grid->addWidget(renderModeCombo_, 1, 0, 1, 2);
    // The list spans all four rows beside the buttons. Row 2 takes the spare height, so Add,
    // Delete and the mode box stay together at the top, while UP covers rows 0 and 1 and DN rows 2
    // and 3.
    grid->setRowStretch(2, 1);
    grid->addWidget(layerList_, 0, 2, 4, 1);
    grid->addWidget(up, 0, 3, 2, 1);
    grid->addWidget(down, 2, 3, 2, 1);
    grid->setColumnStretch(2, 1);
    return group;
}

QWidget* CControls::buildTextureLibraryGroup() {
    QGroupBox* group = makeGroup(QStringLiteral("Texture Library"), "textureLibraryGroup");
    QGridLayout* grid = gridOf(group);
    QPushButton* load = makeButton(QStringLiteral("Load QDL file"), "loadQdlButton");
    connect(load, &QPushButton::clicked, this, [this] { ImportTextureLibraryCommand(*this); });
    grid->addWidget(load, 0, 0);
    QPushButton* view = makeButton(QStringLiteral("View Textures"), "viewTexturesButton");
    connect(view, &QPushButton::clicked, this, [this] { showTextureViewer(); });
    grid->addWidget(view, 0, 1);
    QPushButton* edit = makeButton(QStringLiteral("Edit Textures"), "editTexturesButton");
    edit->setToolTip(QStringLiteral("Make and change textures in the Texture Editor"));
    connect(edit, &QPushButton::clicked, this, [this] { showTextureEditor(); });
    grid->addWidget(edit, 1, 0, 1, 2);
    return group;
}

QWidget* CControls::buildGenerateGroup() {
    QGroupBox* group = makeGroup(QStringLiteral("Generate"), "generateGroup");
    QGridLayout* grid = gridOf(group);
    QPushButton* sphere = makeButton(QStringLiteral("&Generate Sphere"), "generateSphereButton");
    connect(sphere, &QPushButton::clicked, this, [this] { showSphereDialog(); });
    QPushButton* regenerate = makeButton(QStringLiteral("&Regenerate all"), "regenerateAllButton");
    connect(regenerate, &QPushButton::clicked, this, [this] { RegenerateAndRedraw(); });
    QPushButton* quad = makeButton(QStringLiteral("&Generate Quad"), "generateQuadButton");
    connect(quad, &QPushButton::clicked, this, [this] { showQuadDialog(); });
    vertexProgramCheck_ = makeCheck(QStringLiteral("ON"), "vertexProgramCheck");
    vertexProgramCheck_->setToolTip(QStringLiteral("Draw the layers through the vertex program"));
    connect(vertexProgramCheck_, &QCheckBox::toggled, this,
            [this](bool on) { renderer().settings.vertexProgramOn = on; });

    grid->addWidget(sphere, 0, 0);
    grid->addWidget(regenerate, 0, 1, 1, 2);
    grid->addWidget(quad, 1, 0);
    grid->addWidget(vertexProgramCheck_, 1, 1);
    QPushButton* shader = makeButton(QStringLiteral("&Vertex shader"), "vertexShaderButton");
    connect(shader, &QPushButton::clicked, this, [this] { runVertexShaderDialog(); });
    grid->addWidget(shader, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    return group;
}

QWidget* CControls::buildMeshEffectGroup() {
    QGroupBox* group = makeGroup(QStringLiteral("Apply mesh effect"), "meshEffectGroup");
    QGridLayout* grid = gridOf(group);
    QPushButton* clone = makeButton(QStringLiteral("&Clone Last Mesh"), "cloneLastMeshButton");
    connect(clone, &QPushButton::clicked, this, [this] { CloneLastMeshCommand(*this); });
    QPushButton* mapping = makeButton(QStringLiteral("&Texture Mapping"), "textureMappingButton");
    connect(mapping, &QPushButton::clicked, this, [this] { TextureMappingCommand(*this); });
    QPushButton* displace = makeButton(QStringLiteral("QDT &displace"), "displaceButton");
    connect(displace, &QPushButton::clicked, this, [this] { DisplaceMeshCommand(*this); });
    QPushButton* normals =
        makeButton(QStringLiteral("Normal Recalculation"), "normalRecalculationButton");
    connect(normals, &QPushButton::clicked, this, [this] { NormalRecalculationCommand(*this); });
    grid->addWidget(clone, 0, 0);
    grid->addWidget(mapping, 0, 1);
    grid->addWidget(displace, 1, 0);
    grid->addWidget(normals, 1, 1);
    return group;
}

QWidget* CControls::buildMeshStackGroup() {
    QGroupBox* group = makeGroup(QStringLiteral("Mesh Stack"), "meshStackGroup");
    QGridLayout* grid = gridOf(group);
    // This text is a starting value; showMeshOperation rewrites it from the displaceSubtract
    // setting.
    meshOperationButton_ = makeButton(QStringLiteral("Mesh operation: ADD"), "meshOperationButton");
    meshOperationButton_->setToolTip(
        QStringLiteral("Whether the next displacement adds or subtracts"));
    connect(meshOperationButton_, &QPushButton::clicked, this,
            [this] { ToggleMeshOperationCommand(*this); });
    QPushButton* remove = makeButton(QStringLiteral("Delete Mesh"), "deleteMeshButton");
    connect(remove, &QPushButton::clicked, this, [this] { DeleteMeshCommand(*this); });

    meshStackList_ = new QTreeWidget;
    meshStackList_->setObjectName(QStringLiteral("meshStackList"));
    meshStackList_->setAccessibleName(QStringLiteral("Mesh Stack"));
    meshStackList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row is a top-level item, modifiers included, so there is nothing to expand and no need
    // for branch markers.
    meshStackList_->setRootIsDecorated(false);
    // Lets the tree measure one row instead of each of them, which holds because every row is a
    // single line of text.
    meshStackList_->setUniformRowHeights(true);
    meshStackList_->setColumnCount(2);
    meshStackList_->setHeaderLabels({QStringLiteral("Mesh"), QStringLiteral("Data")});
    meshStackList_->setToolTip(
        QStringLiteral("The mesh stack, run top to bottom; double-click a displacement to edit it, "
                       "Up and Down move the "
                       "selected row"));
    meshStackList_->setMinimumHeight(90);
    connect(meshStackList_, &QTreeWidget::itemDoubleClicked, this,
            [this] { ModifyMeshCommand(*this); });

    QPushButton* up = makeArrowButton(QStringLiteral("UP"), "meshUpButton",
                                      QStringLiteral("Move the selected row up (Up)"));
    connect(up, &QPushButton::clicked, this, [this] { MoveStackRowUpCommand(*this); });
    QPushButton* down = makeArrowButton(QStringLiteral("DN"), "meshDownButton",
                                        QStringLiteral("Move the selected row down (Down)"));
    connect(down, &QPushButton::clicked, this, [this] { MoveStackRowDownCommand(*this); });

    grid->addWidget(meshOperationButton_, 0, 0);
    grid->addWidget(remove, 0, 1);
    grid->addWidget(meshStackList_, 1, 0, 2, 2);
    grid->addWidget(up, 1, 2);
    grid->addWidget(down, 2, 2);
    return group;
}

QWidget* CControls::buildInfoGroup() {
    QGroupBox* group = makeGroup(QStringLiteral("Info"), "infoGroup");
    QGridLayout* grid = gridOf(group);
    polygonsLabel_ = new QLabel(QStringLiteral("0"));
    polygonsLabel_->setObjectName(QStringLiteral("polygonsLabel"));
    vertexLabel_ = new QLabel(QStringLiteral("0"));
    vertexLabel_->setObjectName(QStringLiteral("vertexLabel"));
    QPushButton* info = makeButton(QStringLiteral("Object Info"), "objectInfoButton");
    info->setToolTip(QStringLiteral("The object's size in bytes and its C array"));
    // Expanding downwards lets the button fill both rows that it spans beside the two counts.
    info->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    connect(info, &QPushButton::clicked, this, [this] { ShowObjectInfoCommand(*this); });
    grid->addWidget(new QLabel(QStringLiteral("Polygons:")), 0, 0);
    grid->addWidget(polygonsLabel_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Vertex:")), 1, 0);
    grid->addWidget(vertexLabel_, 1, 1);
    grid->addWidget(info, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    return group;
}

namespace {

// Controls that move something of their own with Up and Down.
bool usesArrowKeys(const QWidget* widget) {
    // A null widget fails every cast and gives false, so having no focus counts as having no use
    // for the arrows. The mesh stack list is an item view and gives true here, which is why
    // followFocusForArrowKeys tests for it first.
    return qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractItemView*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QRadioButton*>(widget);
}

}  // namespace

// The panel's keys act while the focus is inside it (Ctrl+G, Ctrl+D, Ctrl+T
// and Ctrl+V belong to the menu items of the same commands and act in the
// whole window, so that the menus can show them). Up and Down move mesh
// stack rows while the stack list, or a control that has no use for the
// arrows, has the focus; a drop-down list, the layer list or a slider keeps
// its arrows.
void CControls::installAccelerators() {
    const struct {
        QKeySequence keys;
        void (*command)(CControls&);
    } kAccelerators[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_R), [](CControls& panel) { panel.RegenerateAndRedraw(); }},
        {QKeySequence(Qt::Key_Delete), &DeleteMeshCommand},
        {QKeySequence(Qt::Key_Up), &MoveStackRowUpCommand},
        {QKeySequence(Qt::Key_Down), &MoveStackRowDownCommand},
    };
    for (const auto& accelerator : kAccelerators) {
        auto* shortcut = new QShortcut(accelerator.keys, this);
        // Limits the keys to the time when the panel or one of its children has the focus; Qt's
        // default context would let them act in the whole window, where Delete or Up may be meant
        // for something else.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Copied out of the table because the lambda outlives it: the table is a local that ends
        // with this function.
        auto* command = accelerator.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] { command(*this); });
        // The arrows are the shortcuts that get switched on and off with the focus; Ctrl+R and
        // Delete stay enabled.
        if (accelerator.keys == QKeySequence(Qt::Key_Up) ||
            accelerator.keys == QKeySequence(Qt::Key_Down))
            arrowShortcuts_.append(shortcut);
    }
    // focusChanged reports every focus move in the application, not just those in the panel. The
    // connection is kept so that the destructor can cut it before the child widgets go.
    focusFollower_ = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget*, QWidget* now) { followFocusForArrowKeys(now); });
}

void CControls::followFocusForArrowKeys(QWidget* focused) {
    // An enabled shortcut takes its key before the focused widget sees it, so it has to be
    // disabled for a widget to receive the arrows. Focus on the layer list disables both
    // shortcuts; focus on a button, on the stack list or on nothing enables them.
    const bool forStack = focused == meshStackList_ || !usesArrowKeys(focused);
    for (QShortcut* shortcut : arrowShortcuts_) shortcut->setEnabled(forStack);
}

// ---- Start-up -------------------------------------------------------------------

void CControls::linkPreview(QSplitter& nestedSplitter) {
    // The cast gives null if row 0 holds another kind of widget. The assertion reports that in
    // debug builds; repainting and the redraw tick accept a null preview, but renderer() needs a
    // real one.
    preview_ = qobject_cast<CPerspective*>(nestedSplitter.widget(0));
    assert(preview_ != nullptr && "the nested splitter's row 0 holds the 3D preview");
}

void CControls::startUp() {
    // A reference into the renderer, so the assignment below replaces the live settings.
    // linkPreview must have run before this.
    PreviewSettings& settings = renderer().settings;
    // The preview's size is kept: it was set when the pane was first sized.
    PreviewSettings fresh;
    fresh.viewportWidth = settings.viewportWidth;
    fresh.viewportHeight = settings.viewportHeight;
    fresh.programDirectory = StartupDirectory();
    settings = fresh;

    // Done after the settings were replaced, because the replacement would overwrite autoRedraw
    // and the redraw period.
    autoRedrawCheck_->setChecked(true);
    // setChecked emits toggled only when the state changes. The direct call starts the timer even
    // if the box was ticked already; if both run, the second merely restarts it.
    autoRedrawClicked(true);

    renderModeCombo_->clear();
    // The modes are added in order from 0, so a combo box index is the mode's number. The default
    // choice below and nextLayerMode both depend on that; sorting or skipping an entry would break
    // them.
    for (int mode = 0; mode < kRenderModeCount; ++mode) {
        renderModeCombo_->addItem(QString::fromLatin1(renderModeLabel(static_cast<uint8_t>(mode))));
    }
    renderModeCombo_->setCurrentIndex(ShadedVN);

    object_.addLayer(Layer());
    // Runs before the list is filled, since RefreshLayerList copies the names out of the layers as
    // they stand.
    RefreshDescriptions();
    RefreshLayerList();
    // The start-up object is the state an edit refused by the budget returns to.
    session_.record();

    meshStackList_->clear();
    // Each column half the list's width, whatever width the list gets.
    meshStackList_->header()->setSectionResizeMode(QHeaderView::Stretch);
    meshStackList_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    createModelessDialogs();
    // Has to follow createModelessDialogs: the state is shown by the texture viewer, and
    // setLibraryState drops it while there is no viewer.
    setLibraryState(Empty);
}

void CControls::createModelessDialogs() {
    // These dialogs are made once and kept in members, so that showing one later brings back the
    // same window. The show functions for the sphere, quad, texture and lighting dialogs use the
    // pointers unchecked and so need this to have run.
    lightingDlg_ = new CLightingDlg(*this, this);
    layerPropertiesDlg_ = new CLayerPropertiesDlg(*this, this);
    textureViewerDlg_ = new CTextureViewerDlg(*this, this);
    textureEditorDlg_ = new CTextureEditorDlg(*this, this);
    sphereDlg_ = new CSphereDlg(*this, this);
    quadDlg_ = new CQuadDlg(*this, this);
}

// ---- Hooks of the dialogs ---------------------------------------------------------

PreviewRenderer& CControls::renderer() {
    assert(preview_ != nullptr && "linkPreview before using the renderer");
    return preview_->renderer();
}

// Evaluates the mesh stack and draws the result. A refused evaluation takes the other path: the
// controls are brought in line with whatever the session changed, and the user is told the reason.
void CControls::RegenerateAndRedraw() {
    const SessionResult evaluated = session_.evaluate();
    if (!evaluated) {
        // Comes before the message, so that the lists and the preview already match the object
        // while the message is up. It also does the repaint, which is why this branch can return
        // without one.
        applySessionChange(evaluated.changed);
        showMessage(this, MessageIcon::Warning, QStringLiteral("Vorpel: Memory"),
                    QStringLiteral("The edit was not applied: %1.")
                        .arg(QString::fromStdString(evaluated.reason)));
        return;
    }
    // The renderer is told before the repaint, so that the frame drawn next takes account of the
    // new mesh.
    renderer().meshChanged();
    RepaintPreview();
}

void CControls::applySessionChange(const SessionChange& change) {
    // With nothing changed there is no refresh and no repaint.
    if (!change.any()) return;
    const SessionOperation operation = change.operation;
    // What the viewer says once the library is in place. A load says the
    // library is loaded whether it kept it or not.
    if (operation == SessionOperation::New) {
        // A new object shows an empty library whether or not the library flag is set.
        setLibraryState(Empty);
    } else if (change.library || operation == SessionOperation::Load) {
        const bool counted = operation == SessionOperation::Restore;
        // The texture count matters for a restore alone. Undoing back to 0 textures shows Empty,
        // whereas loading a file with 0 textures shows LoadedOk.
        setLibraryState(counted && object_.textures.count() == 0 ? Empty : LoadedOk);
    }
    // A restore refreshes the texture lists even when the library flag is not set. The layer and
    // mesh lists go by their flags whatever the operation.
    if (change.library || operation == SessionOperation::Restore) refreshTextureList();
    if (change.layers) RefreshLayerList();
    if (change.stack) RefreshMeshList();
    // An empty stack shows no counts of its own: the Info counts of what was
    // there before must go too (an undo back to an empty object).
    if (change.stack && object_.entryCount() == 0) showMeshCounts(0, 0);
    // Called even when the layers flag is clear, because the properties dialog is told about the
    // object as a whole.
    layersReplaced();
    renderer().meshChanged();
    RepaintPreview();
}

// One of three library steps, with generateLibrary and uploadLibrary; each first shows its own
// state in the texture viewer. The preview's context is made current before the renderer is
// called, since graphics textures can be freed only in a current context.
void CControls::releaseLibrary(TextureLibrary& library) {
    setLibraryState(UnloadingTextures);
    MakePreviewCurrent();
    renderer().releaseLibrary(library);
}

// Needs no current context, unlike its two neighbours: it goes through the progress helper and not
// through the renderer.
void CControls::generateLibrary(TextureLibrary& library) {
    setLibraryState(LoadingLibrary);
    generateTexturesWithProgress(this, library);
}

// The texture lists are refreshed before the upload starts. The closing state, LoadedOk or Empty,
// is not set here but in applySessionChange.
void CControls::uploadLibrary(TextureLibrary& library) {
    setLibraryState(LoadingTextures);
    refreshTextureList();
    MakePreviewCurrent();
    renderer().uploadLibrary(library);
}

void CControls::RefreshLists() {
    RefreshLayerList();
    RefreshMeshList();
}

void CControls::RepaintPreview() {
    // Callers count on the frame being drawn before this returns: ResetView clears its flag right
    // after, and redrawTick reads the render time. Without a preview it does nothing.
    if (preview_ != nullptr) preview_->repaintNow();
}

void CControls::MakePreviewCurrent() {
    if (preview_ != nullptr) preview_->makeCurrent();
}

void CControls::ObjectEdited(const QString& what, int mergeKey) {
    emit objectEdited(what, mergeKey);
}

// Records the session's state without refreshing a list or repainting; a caller that needs either
// must ask for it.
void CControls::PreviewSettingChanged() { session_.record(); }

void CControls::ShowStatusMessage(const QString& text) {
    // window() is the top-level widget around the panel. If that is not a main window there is no
    // status bar to use, and the text is dropped.
    if (auto* frame = qobject_cast<QMainWindow*>(window()))
        frame->statusBar()->showMessage(text, kStatusMessageMs);
}

// ---- Lists ----------------------------------------------------------------------------

void CControls::RefreshDescriptions() { vorpel::RefreshDescriptions(object_); }

// Rebuilds the list as flat rows: each mesh entry, followed by one row for each of its modifiers.
// An entry with two modifiers and then one with none give [0], + [0], + [1], [1], so the second
// entry sits at row 3. Code that takes a row from selectedStackRow must allow for the modifier
// rows. Clearing the list also drops the selection, so a caller that wants it kept has to set it
// again.
void CControls::RefreshMeshList() {
    meshStackList_->clear();
    QList<QTreeWidgetItem*> rows;
    for (uint32_t i = 0; i < object_.entryCount(); ++i) {
        const MeshEntry& entry = object_.meshStack[i];
        auto* row = new QTreeWidgetItem(
            {QStringLiteral("[%1] %2").arg(i).arg(qtext(entry.name)), qtext(entry.description)});
        row->setToolTip(1, qtext(entry.description));  // the column may be narrower than the text
        rows.append(row);
        for (uint32_t j = 0; j < entry.modifierCount(); ++j) {
            rows.append(new QTreeWidgetItem(
                {QStringLiteral("+ [%1] %2")
                     .arg(j)
                     .arg(QString::fromLatin1(modifierLabel(entry.modifiers[j].kind))),
                 QString()}));
        }
    }
    // Added in one call instead of row by row; the tree owns the items from here on.
    meshStackList_->addTopLevelItems(rows);
    // The counts come from the first entry's mesh alone, not from a sum over the stack. An empty
    // stack leaves the old counts standing, and applySessionChange sets them to 0.
    if (object_.entryCount() > 0) {
        const Mesh& base = object_.meshStack[0].mesh;
        showMeshCounts(base.faceCount, base.vertexCount);
    }
}

void CControls::RefreshLayerList() {
    // One item per layer in the object's order, so a list row is also a layer index, as
    // selectedLayer requires. The selection is lost.
    layerList_->clear();
    for (const Layer& layer : object_.layers) layerList_->addItem(qtext(layer.name));
}

// Gives the row in the flat list, modifier rows included, or -1 with nothing selected. It is not
// an index into the mesh stack.
int CControls::selectedStackRow() const {
    const QList<QTreeWidgetItem*> selected = meshStackList_->selectedItems();
    return selected.isEmpty() ? -1 : meshStackList_->indexOfTopLevelItem(selected.front());
}

// Gives the layer's index, or -1 with nothing selected; test for -1 before using it as an unsigned
// index.
int CControls::selectedLayer() const {
    const QList<QListWidgetItem*> selected = layerList_->selectedItems();
    return selected.isEmpty() ? -1 : layerList_->row(selected.front());
}

// The index equals the mode's number because startUp fills the box in order. An empty box gives
// -1, which is the case before startUp.
int CControls::nextLayerMode() const { return renderModeCombo_->currentIndex(); }

void CControls::showMeshCounts(uint32_t faceCount, uint32_t vertexCount) {
    polygonsLabel_->setText(QString::number(faceCount));
    vertexLabel_->setText(QString::number(vertexCount));
}

// ---- Preview switches and the redraw timer ---------------------------------------

void CControls::ResetView() {
    PreviewSettings& settings = renderer().settings;
    // Set for the length of a single repaint. Left on, it would reset the view again at every
    // later frame.
    settings.resetView = true;
    RepaintPreview();
    settings.resetView = false;
}

// These go through the check box instead of the setting, so that the box and the setting cannot
// disagree and the toggled handler does its work.
void CControls::toggleAutoRotate() { autoRotateCheck_->toggle(); }
void CControls::toggleAutoRedraw() { autoRedrawCheck_->toggle(); }
void CControls::toggleShowBounds() { showBoundsCheck_->toggle(); }

void CControls::showRenderTime() {
    renderTimeEdit_->setText(QString::number(renderer().settings.renderTimeMs));
}

void CControls::showMeshOperation() {
    meshOperationButton_->setText(renderer().settings.displaceSubtract
                                      ? QStringLiteral("Mesh operation: SUB")
                                      : QStringLiteral("Mesh operation: ADD"));
}

void CControls::autoRedrawClicked(bool checked) {
    PreviewSettings& settings = renderer().settings;
    settings.autoRedraw = checked;
    if (!checked) {
        redrawTimer_.stop();
        return;
    }
    // Goes back to the start period, so switching auto redraw off and on undoes a slowdown from
    // earlier slow frames.
    settings.redrawPeriodMs = kStartRedrawPeriodMs;
    // The timer gets the longer of the two intervals, while redrawPeriodMs keeps the period
    // without the screen's limit.
    redrawTimer_.start(std::max(kStartRedrawPeriodMs, refreshIntervalMs()));
}

// The timer never asks for frames faster than the screen shows them.
int CControls::refreshIntervalMs() const {
    const QScreen* shown = screen();
    const double rate = shown != nullptr ? shown->refreshRate() : 0.0;
    // Rounded up so as not to outrun the screen: 60 Hz is 16.7 ms and gives 17, 144 Hz gives 7.
    // With no screen or a rate of 1 or less the result is 0, and std::max then leaves the period
    // to decide.
    return rate > 1.0 ? static_cast<int>(std::ceil(1000.0 / rate)) : 0;
}

void CControls::redrawTick() {
    // A hidden or minimised window is not drawn for nothing.
    if (preview_ == nullptr || !preview_->onScreen()) return;
    RepaintPreview();
    PreviewSettings& settings = renderer().settings;
    // Read after the repaint, so the time is that of the frame just drawn.
    const int period = NextRedrawPeriod(settings.redrawPeriodMs, settings.renderTimeMs);
    // Starting a running timer begins its interval anew, so it is restarted only for a new period.
    // After a step from 40 to 110 ms, further 55 ms frames leave it alone.
    if (period != settings.redrawPeriodMs) {
        settings.redrawPeriodMs = period;
        redrawTimer_.start(std::max(period, refreshIntervalMs()));
    }
    showRenderTime();
}

// ---- Dialogs -----------------------------------------------------------------------------

void CControls::showSphereDialog() {
    // The sphere and quad dialogs hide each other, so opening one from here leaves no more than
    // one of them showing.
    quadDlg_->hide();
    sphereDlg_->showDialog();
}

void CControls::showQuadDialog() {
    sphereDlg_->hide();
    quadDlg_->showDialog();
}

void CControls::showTextureViewer() { textureViewerDlg_->showDialog(); }

void CControls::showTextureEditor() { textureEditorDlg_->showDialog(); }

void CControls::showLightingDialog() { lightingDlg_->showDialog(); }

void CControls::runVertexShaderDialog() {
    // Unlike the other dialogs this one is built anew for each use and destroyed on return. exec()
    // blocks the caller but runs its own event loop, so the redraw timer goes on ticking
    // meanwhile.
    CVertexShaderDlg dialog(*this, this);
    dialog.exec();
}

void CControls::setLibraryState(int state) {
    // Session calls can arrive before startUp has made the dialogs; the null tests here and in the
    // functions below let those pass without effect.
    if (textureViewerDlg_ != nullptr) textureViewerDlg_->setLibraryState(state);
}

void CControls::refreshTextureList() {
    if (textureViewerDlg_ != nullptr) textureViewerDlg_->RefreshTextureList();
    if (textureEditorDlg_ != nullptr) textureEditorDlg_->refresh();
}

void CControls::showLayerProperties(uint32_t layerIndex) {
    // The dialog is given an index, not the layer itself. Deletions, moves and replacements must
    // therefore be reported through the three functions below: once layer 0 is deleted, the former
    // layer 2 is layer 1, and an index left unchanged would mean another layer.
    if (layerPropertiesDlg_ != nullptr) layerPropertiesDlg_->showForLayer(layerIndex);
}

void CControls::layerDeleted(uint32_t layerIndex) {
    if (layerPropertiesDlg_ != nullptr) layerPropertiesDlg_->layerDeleted(layerIndex);
}

void CControls::layersExchanged(uint32_t from, uint32_t to) {
    // For use after two layers have changed places, with both indices in the numbering of the
    // layer list.
    if (layerPropertiesDlg_ != nullptr) layerPropertiesDlg_->layerMoved(from, to);
}

void CControls::layersReplaced() {
    // Covers changes that no single index describes, such as a load or an undo.
    if (layerPropertiesDlg_ != nullptr) layerPropertiesDlg_->objectChanged();
}

}  // namespace vorpel
