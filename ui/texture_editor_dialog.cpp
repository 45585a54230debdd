/*
 * Edits the texture library in three columns: textures, the operations of the selected one, and
 * the parameters of the selected operation. texture_ and op_ hold the selection, with -1 for none,
 * and refresh() clamps both to the library before it rebuilds the views. Edits change the library
 * behind hooks_, run the recipe where pixels change, upload the result and report the edit.
 * Structural edits then call refresh(), while setOperation() updates icons and counts in place.
 * rebuilding_ is set while the lists are filled or their row is moved, so that their signals are
 * not taken for the user's choice.
 */
#include "ui/texture_editor_dialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "model/library_editing.h"
#include "model/memory_budget.h"
#include "model/model_object.h"
#include "texture/gpu/texture_upload.h"
#include "texture/qdl_codec.h"
#include "texture/recipe_fields.h"
#include "ui/message_presenter.h"
#include "ui/panel_hooks.h"
#include "ui/texture_parameter_form.h"

namespace vorpel {
namespace {

constexpr int kTextureThumbnail = 48;
constexpr int kStepThumbnail = 40;
constexpr int kStepViewSide = 200;
// The empty list's one row, which runs "New Texture...".
constexpr int kNewTextureRow = -1;
const QString kMemoryTitle = QStringLiteral("Vorpel: Memory");

QPushButton* makeButton(QWidget* parent, const QString& text, const char* name) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // A push button in a dialog is an auto-default one, so Enter in a parameter field could press
    // it. Turning this off keeps Enter from starting an edit of the library.
    button->setAutoDefault(false);
    return button;
}

// The same pixels whether the row is selected or not: a texture's colours
// are what the user judges, not to be tinted with the selection's.
QIcon pictureIcon(const QPixmap& pixmap) {
    QIcon icon;
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Selected);
    return icon;
}

// Scales to fit a square of the given side and keeps the proportions: a 128 x 64 picture at side
// 48 becomes 48 x 24. A null picture gives a black square, so that the row keeps its icon.
QIcon thumbnail(const QImage& picture, int side) {
    if (picture.isNull()) {
        QPixmap empty(side, side);
        empty.fill(Qt::black);
        return pictureIcon(empty);
    }
    return pictureIcon(QPixmap::fromImage(
        picture.scaled(side, side, Qt::KeepAspectRatio, Qt::FastTransformation)));
}

// Stream bytes, measured with the codec itself.
size_t textureStreamBytes(const Texture& texture) {
    // The stream is written only to be counted and then dropped. The size therefore follows the
    // codec when its format changes.
    std::vector<uint8_t> bytes;
    WriteTexture(texture, bytes);
    return bytes.size();
}

size_t opStreamBytes(const Texture& texture, size_t index) {
    // Measures one operation by writing a texture that holds nothing else and taking off the
    // header. The real width and height are copied in because the header codes them. An operation
    // whose one-step texture takes 10 bytes counts as 7.
    Texture alone(0, 0);
    alone.image.width = texture.image.width;
    alone.image.height = texture.image.height;
    alone.recipe.assign(1, texture.recipe[index]);
    constexpr size_t kTextureHeader = 3;  // two size codes and the op count
    return textureStreamBytes(alone) - kTextureHeader;
}

bool stackDisplacesWith(const CModelObject& object, uint32_t id) {
    // Tells whether new pixels of texture id change the mesh. The kind is tested first, since
    // textureId matters only for Displace entries.
    return std::any_of(object.meshStack.begin(), object.meshStack.end(),
                       [id](const MeshEntry& entry) {
                           return entry.kind == Displace && entry.displace.textureId == id;
                       });
}

}  // namespace

QImage TexturePixelsPicture(const std::vector<uint8_t>& pixels, int width, int height) {
    // Three bytes a pixel are expected: a 64 x 32 texture must hold 6144. Any other size gives a
    // null picture, which the callers treat as nothing to show, and keeps the copy below within
    // the vector.
    if (width <= 0 || height <= 0 || pixels.size() != size_t{3} * width * height) return {};
    QImage picture(width, height, QImage::Format_RGB888);
    for (int row = 0; row < height; ++row) {
        // The texture's row 0 is the picture's bottom row.
        std::memcpy(picture.scanLine(height - 1 - row), pixels.data() + size_t{3} * width * row,
                    size_t{3} * width);
    }
    return picture;
}

CTextureEditorDlg::CTextureEditorDlg(PanelHooks& hooks, QWidget* parent)
    : QDialog(parent), hooks_(hooks) {
    setObjectName(QStringLiteral("textureEditorDialog"));
    setWindowTitle(QString::fromLatin1(kTextureEditorTitle));
    setModal(false);
    setSizeGripEnabled(true);
    // Comes before the columns, because buildOperationColumn() attaches the finished menu to its
    // button.
    buildAddOperationMenu();

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("textureEditorSplitter"));
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(buildTextureColumn());
    splitter->addWidget(buildOperationColumn());
    splitter->addWidget(buildParameterColumn());
    // Extra width goes to the parameters; the two list columns keep the default stretch of 0.
    splitter->setStretchFactor(2, 1);
    bytesLabel_ = new QLabel(this);
    bytesLabel_->setObjectName(QStringLiteral("bytesLabel"));
    bytesLabel_->setAccessibleName(QStringLiteral("Bytes"));
    bytesLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* closeButton = makeButton(this, QStringLiteral("Close"), "closeButton");
    // Only hides the dialog. Its selection and widgets stay for the next showDialog().
    connect(closeButton, &QPushButton::clicked, this, &QDialog::hide);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bytesLabel_, 1);
    bottom->addWidget(closeButton);
    auto* column = new QVBoxLayout(this);
    column->addWidget(splitter, 1);
    column->addLayout(bottom);
    resize(1000, 620);
    // Last, as it fills the lists, the form, the step view and the bytes label, which must all
    // exist by now.
    refresh();
}

CTextureEditorDlg::~CTextureEditorDlg() = default;

QWidget* CTextureEditorDlg::buildTextureColumn() {
    auto* group = new QGroupBox(QStringLiteral("Textures"), this);
    group->setObjectName(QStringLiteral("texturesGroup"));
    textureList_ = new QListWidget(group);
    textureList_->setObjectName(QStringLiteral("textureList"));
    textureList_->setAccessibleName(QStringLiteral("Textures"));
    textureList_->setIconSize(QSize(kTextureThumbnail, kTextureThumbnail));
    textureList_->setMinimumWidth(190);
    // Follows the keyboard as well as the mouse. Row -1 arrives when the list has no current row,
    // and the offer row of an empty library stands for no texture, so neither may reach
    // selectTexture().
    connect(textureList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (rebuilding_ || row < 0 ||
            textureList_->item(row)->data(Qt::UserRole).toInt() == kNewTextureRow)
            return;
        selectTexture(row);
    });
    connect(textureList_, &QListWidget::itemClicked, this, &CTextureEditorDlg::textureItemClicked);
    connect(textureList_, &QListWidget::itemActivated, this,
            &CTextureEditorDlg::textureItemClicked);

    newTextureButton_ = makeButton(group, QString::fromLatin1(kNewTextureText), "newTextureButton");
    duplicateTextureButton_ =
        makeButton(group, QStringLiteral("Duplicate"), "duplicateTextureButton");
    deleteTextureButton_ = makeButton(group, QStringLiteral("Delete"), "deleteTextureButton");
    textureUpButton_ = makeButton(group, QStringLiteral("Up"), "textureUpButton");
    textureDownButton_ = makeButton(group, QStringLiteral("Down"), "textureDownButton");
    // Two buttons share their visible text with the operations' column.
    duplicateTextureButton_->setAccessibleName(QStringLiteral("Duplicate texture"));
    deleteTextureButton_->setAccessibleName(QStringLiteral("Delete texture"));
    textureUpButton_->setAccessibleName(QStringLiteral("Texture up"));
    textureDownButton_->setAccessibleName(QStringLiteral("Texture down"));
    connect(newTextureButton_, &QPushButton::clicked, this, &CTextureEditorDlg::askNewTexture);
    connect(duplicateTextureButton_, &QPushButton::clicked, this, [this] { duplicateTexture(); });
    connect(deleteTextureButton_, &QPushButton::clicked, this, [this] { deleteTexture(); });
    // The step is added to the selected index: -1 moves the texture towards the top of the list,
    // +1 towards its end.
    connect(textureUpButton_, &QPushButton::clicked, this, [this] { moveTexture(-1); });
    connect(textureDownButton_, &QPushButton::clicked, this, [this] { moveTexture(+1); });

    auto* buttons = new QGridLayout;
    buttons->addWidget(newTextureButton_, 0, 0, 1, 2);
    buttons->addWidget(duplicateTextureButton_, 1, 0);
    buttons->addWidget(deleteTextureButton_, 1, 1);
    buttons->addWidget(textureUpButton_, 2, 0);
    buttons->addWidget(textureDownButton_, 2, 1);
    auto* column = new QVBoxLayout(group);
    column->addWidget(textureList_, 1);
    column->addLayout(buttons);
    return group;
}

QWidget* CTextureEditorDlg::buildOperationColumn() {
    auto* group = new QGroupBox(QStringLiteral("Operations"), this);
    group->setObjectName(QStringLiteral("operationsGroup"));
    opList_ = new QListWidget(group);
    opList_->setObjectName(QStringLiteral("operationList"));
    opList_->setAccessibleName(QStringLiteral("Operations"));
    opList_->setIconSize(QSize(kStepThumbnail, kStepThumbnail));
    // Each step is counted as its 40-pixel icon plus 4 pixels, so the list is at least 5 * 44 =
    // 220 pixels high.
    opList_->setMinimumHeight(5 * (kStepThumbnail + 4));  // five steps in view
    // Rows set by the dialog itself come with rebuilding_ raised and are dropped here; otherwise
    // filling the list would change op_ halfway through.
    connect(opList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!rebuilding_ && row >= 0) selectOperation(row);
    });

    addOpButton_ = makeButton(group, QStringLiteral("Add Operation"), "addOperationButton");
    addOpButton_->setMenu(addOpMenu_);
    deleteOpButton_ = makeButton(group, QStringLiteral("Delete"), "deleteOperationButton");
    duplicateOpButton_ = makeButton(group, QStringLiteral("Duplicate"), "duplicateOperationButton");
    opUpButton_ = makeButton(group, QStringLiteral("Up"), "operationUpButton");
    opDownButton_ = makeButton(group, QStringLiteral("Down"), "operationDownButton");
    deleteOpButton_->setAccessibleName(QStringLiteral("Delete operation"));
    duplicateOpButton_->setAccessibleName(QStringLiteral("Duplicate operation"));
    opUpButton_->setAccessibleName(QStringLiteral("Operation up"));
    opDownButton_->setAccessibleName(QStringLiteral("Operation down"));
    connect(deleteOpButton_, &QPushButton::clicked, this, [this] { deleteOperation(); });
    connect(duplicateOpButton_, &QPushButton::clicked, this, [this] { duplicateOperation(); });
    connect(opUpButton_, &QPushButton::clicked, this, [this] { moveOperation(-1); });
    connect(opDownButton_, &QPushButton::clicked, this, [this] { moveOperation(+1); });

    stepView_ = new QLabel(group);
    stepView_->setObjectName(QStringLiteral("stepView"));
    stepView_->setAccessibleName(QStringLiteral("Texture after the selected operation"));
    stepView_->setFixedSize(kStepViewSide, kStepViewSide);
    stepView_->setAlignment(Qt::AlignCenter);
    stepView_->setStyleSheet(QStringLiteral("background: #202020;"));

    auto* buttons = new QGridLayout;
    buttons->addWidget(addOpButton_, 0, 0, 1, 2);
    buttons->addWidget(deleteOpButton_, 1, 0);
    buttons->addWidget(duplicateOpButton_, 1, 1);
    buttons->addWidget(opUpButton_, 2, 0);
    buttons->addWidget(opDownButton_, 2, 1);
    auto* column = new QVBoxLayout(group);
    column->addWidget(opList_, 1);
    column->addLayout(buttons);
    column->addWidget(stepView_, 0, Qt::AlignHCenter);
    return group;
}

QWidget* CTextureEditorDlg::buildParameterColumn() {
    auto* group = new QGroupBox(QStringLiteral("Parameters"), this);
    group->setObjectName(QStringLiteral("parametersGroup"));
    // Made without a parent, since setWidget() below hands it to the scroll area, which then owns
    // it.
    form_ = new TextureParameterForm;
    auto* scroll = new QScrollArea(group);
    scroll->setObjectName(QStringLiteral("parameterScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(form_);
    scroll->setMinimumWidth(320);
    // The form never writes to the library. It sends the whole edited operation, and
    // setOperation() decides whether to apply it.
    connect(form_, &TextureParameterForm::opEdited, this, &CTextureEditorDlg::setOperation);
    auto* column = new QVBoxLayout(group);
    column->addWidget(scroll);
    return group;
}

void CTextureEditorDlg::buildAddOperationMenu() {
    addOpMenu_ = new QMenu(this);
    addOpMenu_->setObjectName(QStringLiteral("addOperationMenu"));
    bool filters = false;
    addOpMenu_->addSection(QStringLiteral("Generators"));
    for (const uint8_t kind : knownOpKinds()) {
        // The Filters heading is added once, ahead of the first filter kind. This relies on
        // knownOpKinds() listing the generators first; one listed after a filter would appear
        // under the wrong heading.
        if (isFilterKind(kind) && !filters) {
            addOpMenu_->addSection(QStringLiteral("Filters"));
            filters = true;
        }
        const QString name = QString::fromLatin1(textureOpKindName(kind));
        QAction* action = addOpMenu_->addAction(name);
        action->setObjectName(QStringLiteral("add") + name + QStringLiteral("Action"));
        // kind is captured by value, so each action keeps its own kind after the loop has moved
        // on.
        connect(action, &QAction::triggered, this, [this, kind] { addOperation(kind); });
    }
}

void CTextureEditorDlg::showDialog() {
    // The library may have changed while the dialog was hidden, for instance through another file,
    // so the views are rebuilt before they are seen.
    refresh();
    show();
    raise();
    activateWindow();
}

// ---- Selection and views ------------------------------------------------------------

void CTextureEditorDlg::refresh() {
    const TextureLibrary& library = hooks_.object().textures;
    const int count = static_cast<int>(library.count());
    // Brings an outdated selection back into range: index 4 in a library that now holds 3 textures
    // becomes 2. An earlier -1 becomes 0 as soon as there is a texture.
    texture_ = count == 0 ? -1 : std::clamp(texture_, 0, count - 1);
    const int ops = texture_ < 0 ? 0 : library.texture(texture_).opCount();
    // Without a selected operation the last one is taken, which shows the finished texture. An
    // index past the end of a shorter recipe also falls back to the last, and an empty recipe
    // gives -1.
    op_ = ops == 0 ? -1 : std::clamp(op_ < 0 ? ops - 1 : op_, 0, ops - 1);
    // Must follow the clamping and precede the lists: it picks the step picture by op_, and
    // rebuildOperationList() takes its icons from stepThumbnails_.
    generateSelectedSteps();
    rebuildTextureList();
    showSelection();
}

// Accepts calls from code as well as from the list, hence the range check. A recipe is run only
// when the texture changes; choosing the current one again just refreshes the views and keeps the
// selected operation.
void CTextureEditorDlg::selectTexture(int id) {
    const TextureLibrary& library = hooks_.object().textures;
    if (id < 0 || id >= static_cast<int>(library.count())) return;
    if (id != texture_) {
        texture_ = id;
        const int ops = library.texture(id).opCount();
        // For an empty recipe this gives -1, the mark for no operation.
        op_ = ops - 1;  // the finished texture first
        generateSelectedSteps();
    }
    {
        // Moving the row emits currentRowChanged, which would call this method again. The rollback
        // restores the flag at the end of the block.
        QScopedValueRollback<bool> busy(rebuilding_, true);
        textureList_->setCurrentRow(id);
    }
    showSelection();
}

void CTextureEditorDlg::selectOperation(int index) {
    if (texture_ < 0) return;
    const Texture& texture = hooks_.object().textures.texture(texture_);
    // An index outside the recipe leaves the selection as it was. The test also protects the
    // access to recipe[index] below.
    if (index < 0 || index >= texture.opCount()) return;
    op_ = index;
    {
        QScopedValueRollback<bool> busy(rebuilding_, true);
        opList_->setCurrentRow(index);
    }
    form_->showOp(&texture.recipe[index]);
    showStepPicture();
    showBytes();
    updateButtons();
}

void CTextureEditorDlg::showSelection() {
    rebuildOperationList();
    const TextureOp* op = nullptr;
    // op points into the library's recipe and is null without a selection, in which case the form
    // is told that there is no operation to show. It is used only within this call, since a later
    // edit may move the recipe's storage.
    if (texture_ >= 0 && op_ >= 0) op = &hooks_.object().textures.texture(texture_).recipe[op_];
    form_->showOp(op);
    showStepPicture();
    showBytes();
    updateButtons();
}

// Runs the selected texture's recipe once for the pictures of every step.
// The library's own pixels stay as they are: they are the texture's final
// step, generated by whoever changed it.
void CTextureEditorDlg::generateSelectedSteps() {
    stepThumbnails_.clear();
    stepPicture_ = QImage();
    if (texture_ < 0) return;
    const Texture& shown = hooks_.object().textures.texture(texture_);
    // A scratch texture takes the recipe, because GenerateTexture() writes into the texture it
    // runs on. The callback gets the pixels after each operation, so one run serves all steps
    // instead of one run for each.
    Texture scratch(shown.image.width, shown.image.height);
    scratch.recipe = shown.recipe;
    const int width = shown.image.width;
    const int height = shown.image.height;
    scratch.GenerateTexture([&](size_t index, const std::vector<uint8_t>& pixels) {
        // Copies the pixels at once; the vector belongs to the run and its contents change with
        // the next operation.
        const QImage picture = TexturePixelsPicture(pixels, width, height);
        stepThumbnails_.push_back(picture.scaled(kStepThumbnail, kStepThumbnail,
                                                 Qt::KeepAspectRatio, Qt::FastTransformation));
        // Only the selected step is kept at full size. The others remain as small thumbnails,
        // which saves memory on long recipes.
        if (static_cast<int>(index) == op_) stepPicture_ = picture;
    });
}

void CTextureEditorDlg::rebuildTextureList() {
    // clear(), the added items and setCurrentRow() can each emit currentRowChanged, so the flag
    // stays up for the whole method, including the early return.
    QScopedValueRollback<bool> busy(rebuilding_, true);
    textureList_->clear();
    const TextureLibrary& library = hooks_.object().textures;
    if (library.count() == 0) {
        // The first step of a user who has no texture yet.
        auto* offer = new QListWidgetItem(QString::fromLatin1(kNewTextureText), textureList_);
        // The row number alone could not tell this offer from texture 0, since both are row 0. The
        // stored -1 can, as texture rows store their id.
        offer->setData(Qt::UserRole, kNewTextureRow);
        offer->setToolTip(QStringLiteral("Make the library's first texture"));
        offer->setTextAlignment(Qt::AlignCenter);
        return;
    }
    for (uint32_t id = 0; id < library.count(); ++id) {
        const TextureImage& image = library.texture(id).image;
        // An item constructed with the list as parent adds itself at the end and belongs to the
        // list, so row and texture id agree.
        auto* item = new QListWidgetItem(
            QStringLiteral("Texture %1\n%2 x %3").arg(id).arg(image.width).arg(image.height),
            textureList_);
        item->setData(Qt::UserRole, static_cast<int>(id));
        item->setIcon(thumbnail(TexturePixelsPicture(image.pixels, image.width, image.height),
                                kTextureThumbnail));
    }
    // Set after the loop, as the row must exist before it can become current.
    textureList_->setCurrentRow(texture_);
}

void CTextureEditorDlg::rebuildOperationList() {
    QScopedValueRollback<bool> busy(rebuilding_, true);
    opList_->clear();
    if (texture_ < 0) return;
    const Texture& texture = hooks_.object().textures.texture(texture_);
    for (int index = 0; index < texture.opCount(); ++index) {
        const TextureOp& op = texture.recipe[index];
        auto* item = new QListWidgetItem(QStringLiteral("[%1] %2").arg(index).arg(
                                             QString::fromLatin1(textureOpKindName(op.kind))),
                                         opList_);
        // Guards against fewer thumbnails than operations; such a row appears without an icon.
        if (index < static_cast<int>(stepThumbnails_.size())) {
            item->setIcon(pictureIcon(QPixmap::fromImage(stepThumbnails_[index])));
        }
    }
    // With op_ at -1 no row is current.
    opList_->setCurrentRow(op_);
}

void CTextureEditorDlg::showStepPicture() {
    QImage picture = stepPicture_;
    if (texture_ >= 0 && op_ >= 0 && picture.isNull()) {
        // Another step than the one generated last: run the recipe again.
        generateSelectedSteps();
        picture = stepPicture_;
    }
    if (picture.isNull()) {
        stepView_->clear();
        return;
    }
    // Texels kept square and sharp, the whole texture in the box.
    const QImage shown =
        picture.scaled(kStepViewSide, kStepViewSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    stepView_->setPixmap(QPixmap::fromImage(shown));
}

void CTextureEditorDlg::showBytes() {
    const TextureLibrary& library = hooks_.object().textures;
    std::vector<uint8_t> stream;
    // WriteLibrary() returns false for a library that does not fit one stream, and its byte count
    // is then not shown. The sizes of the texture and the operation are measured separately and
    // still appear.
    QString text = WriteLibrary(library, stream)
                       ? QStringLiteral("Library: %1 bytes").arg(stream.size())
                       : QStringLiteral("Library: too large for one stream");
    if (texture_ >= 0) {
        const Texture& texture = library.texture(texture_);
        text += QStringLiteral("    Texture %1: %2 bytes")
                    .arg(texture_)
                    .arg(textureStreamBytes(texture));
        if (op_ >= 0)
            text += QStringLiteral("    Operation: %1 bytes").arg(opStreamBytes(texture, op_));
    }
    bytesLabel_->setText(text);
}

// Mirrors the limits that the edit methods test themselves, so that a button is grey when its edit
// would be refused. Budget refusals are the exception: they depend on the edit and are reported
// when it is tried.
void CTextureEditorDlg::updateButtons() {
    const TextureLibrary& library = hooks_.object().textures;
    const int count = static_cast<int>(library.count());
    const bool texture = texture_ >= 0;
    const int ops = texture ? library.texture(texture_).opCount() : 0;
    newTextureButton_->setEnabled(count < static_cast<int>(kMaxLibraryTextures));
    duplicateTextureButton_->setEnabled(texture && count < static_cast<int>(kMaxLibraryTextures));
    deleteTextureButton_->setEnabled(texture);
    textureUpButton_->setEnabled(texture && texture_ > 0);
    // The last texture cannot go further down: with 3 textures, index 2 gives 2 + 1 < 3, which is
    // false.
    textureDownButton_->setEnabled(texture && texture_ + 1 < count);
    // 255 is the largest count that the single op count byte of a texture's stream can hold.
    addOpButton_->setEnabled(texture && ops < 255);
    deleteOpButton_->setEnabled(op_ >= 0);
    duplicateOpButton_->setEnabled(op_ >= 0 && ops < 255);
    opUpButton_->setEnabled(op_ > 0);
    opDownButton_->setEnabled(op_ >= 0 && op_ + 1 < ops);
}

void CTextureEditorDlg::textureItemClicked(QListWidgetItem* item) {
    // Texture rows are ignored here, because currentRowChanged already selects them.
    if (item && item->data(Qt::UserRole).toInt() == kNewTextureRow) askNewTexture();
}

// ---- Edits ------------------------------------------------------------------------------

bool CTextureEditorDlg::refuseOverBudget(uint16_t width, uint16_t height,
                                         const std::vector<TextureOp>& recipe, bool added) {
    // Asks about the result before anything is changed. Callers pass the recipe as it would be
    // after the edit, with added set when a whole texture joins the library, and must leave the
    // library alone when this returns true. The user has then been told already.
    const std::optional<BudgetError> over =
        checkTextureEditBudget(hooks_.object(), width, height, recipe, added);
    if (!over) return false;
    showMessage(
        this, MessageIcon::Warning, kMemoryTitle,
        QStringLiteral("The edit was not applied: %1.").arg(QString::fromStdString(over->message)));
    return true;
}

// Finishes an edit that changes the pixels of texture id: runs the recipe, uploads the image,
// redraws and reports the edit. The recipe, texture_ and op_ must be final before the call, since
// the step pictures are picked by them. Rebuilding the dialog's views is left to the caller.
void CTextureEditorDlg::textureEdited(uint32_t id, const QString& what, int mergeKey) {
    CModelObject& object = hooks_.object();
    Texture& texture = object.textures.texture(id);
    if (static_cast<int>(id) == texture_) {
        // One run gives the steps' pictures and the texture's own pixels.
        stepThumbnails_.clear();
        stepPicture_ = QImage();
        // Copied before the run, so the callback needs only plain numbers while the texture is
        // being generated.
        const int width = texture.image.width;
        const int height = texture.image.height;
        texture.GenerateTexture([&](size_t index, const std::vector<uint8_t>& pixels) {
            const bool selected = static_cast<int>(index) == op_;
            const QImage picture = TexturePixelsPicture(pixels, width, height);
            stepThumbnails_.push_back(picture.scaled(kStepThumbnail, kStepThumbnail,
                                                     Qt::KeepAspectRatio, Qt::FastTransformation));
            if (selected) stepPicture_ = picture;
        });
    } else {
        // Another texture's steps are not on view, so its recipe runs without pictures and the
        // cached ones stay valid.
        texture.GenerateTexture();
    }
    // The upload needs the preview's GL context to be current; otherwise it would reach no context
    // or a wrong one.
    hooks_.MakePreviewCurrent();
    UploadTexture(texture.image);
    // New pixels change the geometry only where a displace entry reads them. Otherwise a repaint
    // is enough and the stack is not evaluated.
    if (stackDisplacesWith(object, id)) {
        hooks_.RegenerateAndRedraw();
    } else {
        hooks_.RepaintPreview();
    }
    hooks_.ObjectEdited(what, mergeKey);
}

// Finishes an edit that changes which textures exist or their order. With evaluate set, the stack
// is run again because its mesh depends on the change. Unlike textureEdited() it also has the main
// window's lists rebuilt.
void CTextureEditorDlg::libraryEdited(const QString& what, bool evaluate) {
    if (evaluate) {
        hooks_.RegenerateAndRedraw();
    } else {
        hooks_.RepaintPreview();
    }
    hooks_.ObjectEdited(what, -1);
    hooks_.RefreshLists();
}

// The modal dialog only collects the choice; a cancel leaves the library untouched.
void CTextureEditorDlg::askNewTexture() {
    CNewTextureDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    newTexture(dialog.choice());
}

bool CTextureEditorDlg::newTexture(const NewTextureChoice& choice) {
    CModelObject& object = hooks_.object();
    // Tested again although the button is disabled at the limit, since the empty list's row and
    // direct callers also lead here.
    if (object.textures.count() >= kMaxLibraryTextures || !isStoredTextureSize(choice.width) ||
        !isStoredTextureSize(choice.height)) {
        return false;
    }
    Texture texture(choice.width, choice.height);
    texture.recipe.emplace_back(choice.firstKind);
    if (refuseOverBudget(choice.width, choice.height, texture.recipe, true)) return false;
    // The count before the insertion is the index of the new last texture: with 3 textures the new
    // one gets id 3.
    const uint32_t id = object.textures.count();
    insertTexture(object, id, std::move(texture));
    texture_ = static_cast<int>(id);
    op_ = 0;
    // Runs the first operation and uploads the pixels. The selection is set just above, so the
    // step pictures are of the new texture.
    textureEdited(id, QStringLiteral("New Texture"), -1);
    // textureEdited() does not rebuild the lists outside this dialog, and the library has a
    // texture more.
    hooks_.RefreshLists();
    refresh();
    return true;
}

// Puts the copy right behind its source and selects it. op_ is kept, because the copy has the same
// operations in the same order.
bool CTextureEditorDlg::duplicateTexture() {
    CModelObject& object = hooks_.object();
    if (texture_ < 0 || object.textures.count() >= kMaxLibraryTextures) return false;
    const Texture& source = object.textures.texture(texture_);
    if (refuseOverBudget(source.image.width, source.image.height, source.recipe, true))
        return false;
    // Taken before the insertion, as source refers into the library that is about to change.
    Texture copy = source;  // pixels and all: nothing to generate
    const uint32_t id = static_cast<uint32_t>(texture_) + 1;
    insertTexture(object, id, std::move(copy));
    // The copy needs an upload of its own. It goes through the library's texture, so that whatever
    // the upload stores in the image stays with the library.
    hooks_.MakePreviewCurrent();
    UploadTexture(object.textures.texture(id).image);
    texture_ = static_cast<int>(id);
    // An additional texture that no entry uses yet leaves the mesh as it was, so a repaint is
    // enough.
    libraryEdited(QStringLiteral("Duplicate Texture"), false);
    refresh();
    return true;
}

bool CTextureEditorDlg::deleteTexture() {
    CModelObject& object = hooks_.object();
    if (texture_ < 0) return false;
    const uint32_t id = static_cast<uint32_t>(texture_);
    // The GL texture is released while its image still exists and with the right context current;
    // once the texture is removed, its image could no longer be reached.
    hooks_.MakePreviewCurrent();
    ReleaseTexture(object.textures.texture(id).image);
    std::vector<ClearedReference> cleared;
    removeTexture(object, id, &cleared);
    // removeTexture() lists the references it cleared. Only a displace entry among them alters the
    // mesh and calls for an evaluation; other references need no more than a repaint.
    const bool displaced =
        std::any_of(cleared.begin(), cleared.end(), [](const ClearedReference& ref) {
            return ref.kind == TextureReferenceKind::DisplaceTexture;
        });
    libraryEdited(QStringLiteral("Delete Texture"), displaced);
    // Clamps texture_ to the shorter library: deleting the last of 3 textures moves the selection
    // from 2 to 1, and deleting the only one gives -1.
    refresh();
    // The message comes last, so the dialog and the lists behind it already show the library
    // without the texture.
    const std::string changed = describeClearedReferences(cleared);
    if (!changed.empty()) {
        showMessage(this, MessageIcon::Warning, QStringLiteral("Delete Texture"),
                    QStringLiteral("Texture %1 was in use:\n%2")
                        .arg(id)
                        .arg(QString::fromStdString(changed)));
    }
    return true;
}

// Swaps the selected texture with its neighbour. The target is tested at both ends, so the first
// texture cannot go up nor the last one down, and the selection follows the moved texture.
bool CTextureEditorDlg::moveTexture(int delta) {
    CModelObject& object = hooks_.object();
    const int to = texture_ + delta;
    if (texture_ < 0 || to < 0 || to >= static_cast<int>(object.textures.count())) return false;
    swapTextures(object, static_cast<uint32_t>(texture_), static_cast<uint32_t>(to));
    texture_ = to;
    // References follow the textures: the object looks the same.
    libraryEdited(delta < 0 ? QStringLiteral("Texture Up") : QStringLiteral("Texture Down"), false);
    refresh();
    return true;
}

// Inserts a new operation with its kind's initial values behind the selected one and selects it.
// Returns false, with the recipe unchanged, at the limit or when the budget refuses it.
bool CTextureEditorDlg::addOperation(uint8_t kind) {
    if (texture_ < 0) return false;
    Texture& texture = hooks_.object().textures.texture(texture_);
    if (texture.opCount() >= 255) return false;
    // The insertion is tried on a copy, so that a refusal has nothing to undo.
    std::vector<TextureOp> recipe = texture.recipe;
    // With operation 1 of 4 selected, the new one goes to index 2 and the old 2 and 3 become 3 and
    // 4. Without a selection it goes to the end.
    const int at = op_ < 0 ? texture.opCount() : op_ + 1;
    recipe.insert(recipe.begin() + at, TextureOp(kind));
    if (refuseOverBudget(texture.image.width, texture.image.height, recipe, false)) return false;
    texture.recipe = std::move(recipe);
    op_ = at;
    textureEdited(static_cast<uint32_t>(texture_),
                  QStringLiteral("Add %1").arg(QString::fromLatin1(textureOpKindName(kind))), -1);
    refresh();
    return true;
}

bool CTextureEditorDlg::deleteOperation() {
    if (texture_ < 0 || op_ < 0) return false;
    Texture& texture = hooks_.object().textures.texture(texture_);
    // Read before the erase, which destroys the operation that the edit is named after.
    const QString name = QString::fromLatin1(textureOpKindName(texture.recipe[op_].kind));
    texture.recipe.erase(texture.recipe.begin() + op_);
    // The operation that moves up into the gap becomes selected, or the new last one if there is
    // no gap: of 3 operations, deleting index 2 selects 1. An emptied recipe gives -1.
    op_ = std::min(op_, texture.opCount() - 1);
    textureEdited(static_cast<uint32_t>(texture_), QStringLiteral("Delete %1").arg(name), -1);
    refresh();
    return true;
}

bool CTextureEditorDlg::duplicateOperation() {
    if (texture_ < 0 || op_ < 0) return false;
    Texture& texture = hooks_.object().textures.texture(texture_);
    if (texture.opCount() >= 255) return false;
    // A value, not a reference: the insertion below may move the recipe's storage, and the name
    // for the edit is read afterwards.
    const TextureOp copy = texture.recipe[op_];
    texture.recipe.insert(texture.recipe.begin() + op_ + 1, copy);
    ++op_;
    textureEdited(
        static_cast<uint32_t>(texture_),
        QStringLiteral("Duplicate %1").arg(QString::fromLatin1(textureOpKindName(copy.kind))), -1);
    refresh();
    return true;
}

bool CTextureEditorDlg::moveOperation(int delta) {
    if (texture_ < 0 || op_ < 0) return false;
    Texture& texture = hooks_.object().textures.texture(texture_);
    // Both ends are tested before the swap, because the neighbour's index goes straight into the
    // recipe. The order matters to the result, so the recipe has to run again.
    const int to = op_ + delta;
    if (to < 0 || to >= texture.opCount()) return false;
    std::swap(texture.recipe[op_], texture.recipe[to]);
    op_ = to;
    textureEdited(static_cast<uint32_t>(texture_),
                  delta < 0 ? QStringLiteral("Operation Up") : QStringLiteral("Operation Down"),
                  -1);
    refresh();
    return true;
}

// Receives each change from the parameter form, also during a drag, so it avoids rebuilding the
// widget that is in use. The form's text and merge key for the edit are passed on unchanged.
void CTextureEditorDlg::setOperation(const TextureOp& op, const QString& what, int mergeKey) {
    if (texture_ < 0 || op_ < 0) return;
    const uint32_t id = static_cast<uint32_t>(texture_);
    Texture& texture = hooks_.object().textures.texture(id);
    std::vector<TextureOp> recipe = texture.recipe;
    recipe[op_] = op;
    if (refuseOverBudget(texture.image.width, texture.image.height, recipe, false)) {
        // A refused value is still in the controls, so they are set back to the operation that the
        // library holds.
        form_->updateValues(texture.recipe[op_]);
        return;
    }
    texture.recipe[op_] = op;
    textureEdited(id, what, mergeKey);
    // Only the pictures and counts change: the form keeps its controls, so
    // that a drag goes on.
    if (texture_ < 0 || texture_ >= static_cast<int>(hooks_.object().textures.count()))
        return refresh();
    const TextureImage& image = hooks_.object().textures.texture(texture_).image;
    // The list's rows stay and only their icons change, so neither the selection nor the scroll
    // position is disturbed.
    if (QListWidgetItem* item = textureList_->item(texture_)) {
        item->setIcon(thumbnail(TexturePixelsPicture(image.pixels, image.width, image.height),
                                kTextureThumbnail));
    }
    // textureEdited() has just renewed the thumbnails. A changed operation also alters the steps
    // after it, so the icons are replaced throughout; the double bound covers lists of unequal
    // length.
    for (int index = 0;
         index < opList_->count() && index < static_cast<int>(stepThumbnails_.size()); ++index) {
        opList_->item(index)->setIcon(pictureIcon(QPixmap::fromImage(stepThumbnails_[index])));
    }
    showStepPicture();
    showBytes();
}

}  // namespace vorpel
