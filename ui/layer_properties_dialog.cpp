#include "ui/layer_properties_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QSignalBlocker>

#include "model/labels.h"
#include "model/layer_fields.h"
#include "model/model_object.h"
#include "ui/colour_chooser.h"
#include "ui/control_tooltips.h"
#include "ui/panel_hooks.h"
#include "ui/texture_editor_dialog.h"
#include "ui_layer_properties_dialog.h"

namespace vorpel {
namespace {

// Control ids of the layer dialog: the merge keys of its undo steps.
enum ControlId {
    kLayerTypeId = 1101,
    kTextureId = 1095,
    kEnvTextureId = 1096,
    kTextureModeId = 1102,
    kEnvTextureModeId = 1103,
    kBlendSrcId = 1097,
    kBlendDstId = 1098,
    kCullFaceId = 1099,
    kColorId = 1100,
    kPointSizeId = 1110,
    kWireSizeId = 1111,
    kOutlineSizeId = 1113,
};

constexpr const char* kNoLayerText = "No Layer Selected";

// A list shows the words of its field, or its numbers from the lowest:
// position = index of the words, or value - minimum.
void fillList(QComboBox* list, const LayerField& field) {
    if (!field.valueNames.empty()) {
        for (const FieldValueName& entry : field.valueNames)
            list->addItem(QString::fromLatin1(entry.name));
        return;
    }
    for (int value = field.values->minimum; value <= field.values->maximum; ++value)
        list->addItem(QString::number(value));
}

int valueAt(const LayerField& field, int position) {
    if (field.valueNames.empty()) return field.values->minimum + position;
    return field.valueNames[static_cast<size_t>(position)].value;
}

// The list position that shows value, or -1 when the words lack it.
int positionOf(const LayerField& field, int value) {
    if (field.valueNames.empty()) return value - field.values->minimum;
    for (size_t i = 0; i < field.valueNames.size(); ++i)
        if (field.valueNames[i].value == value) return static_cast<int>(i);
    return -1;
}

void selectDefault(QComboBox* list, const LayerField& field) {
    list->setCurrentIndex(positionOf(field, field.values->defaultValue));
}

// Selects `position`, or keeps the current selection when the stored value
// has no entry in the list.
void selectKnown(QComboBox* list, int position) {
    if (position >= 0) list->setCurrentIndex(position);
}

// A byte beyond the list's last entry shows no selection.
void selectByte(QComboBox* list, uint8_t value) {
    list->setCurrentIndex(value < list->count() ? value : -1);
}

// One list of the dialog and the field it edits.
struct ListField {
    QComboBox* Ui::LayerPropertiesDialog::*list;
    const char* what;  // the edit's name in the Edit menu; null: not part of the object
    int controlId;
    const LayerField* field;
};

const ListField kListFields[] = {
    {&Ui::LayerPropertiesDialog::textureIdList, "Layer texture", kTextureId, &kTextureIdField},
    {&Ui::LayerPropertiesDialog::envTextureIdList, "Layer environment texture", kEnvTextureId,
     &kEnvTextureIdField},
    {&Ui::LayerPropertiesDialog::textureModeList, "Layer texture mode", kTextureModeId,
     &kTextureModeField},
    {&Ui::LayerPropertiesDialog::envTextureModeList, "Layer environment texture mode",
     kEnvTextureModeId, &kEnvTextureModeField},
    {&Ui::LayerPropertiesDialog::blendSrcList, "Layer blending source", kBlendSrcId,
     &kBlendSrcField},
    {&Ui::LayerPropertiesDialog::blendDstList, "Layer blending destination", kBlendDstId,
     &kBlendDstField},
    {&Ui::LayerPropertiesDialog::cullFaceList, "Layer cull face", kCullFaceId, &kCullFaceField},
    {&Ui::LayerPropertiesDialog::pointSizeList, "Layer point size", kPointSizeId, &kPointSizeField},
    {&Ui::LayerPropertiesDialog::wireSizeList, "Layer wire size", kWireSizeId, &kWireSizeField},
    // The QDO file has no place for the outline size (a loaded layer has 5):
    // it is a setting of the preview, not an edit of the object.
    {&Ui::LayerPropertiesDialog::outlineSizeList, nullptr, kOutlineSizeId, &kOutlineSizeField},
};

}  // namespace

CLayerPropertiesDlg::CLayerPropertiesDlg(PanelHooks& panelHooks, QWidget* parent)
    : QDialog(parent), hooks_(panelHooks), ui_(std::make_unique<Ui::LayerPropertiesDialog>()) {
    setObjectName(QStringLiteral("layerPropertiesDialog"));
    ui_->setupUi(this);
    fillList(ui_->layerTypeList, kRenderModeField);
    for (const ListField& field : kListFields) {
        // The texture lists name the library's textures at each refresh.
        if (field.field == &kTextureIdField || field.field == &kEnvTextureIdField) continue;
        fillList(ui_.get()->*field.list, *field.field);
    }

    selectDefault(ui_->layerTypeList, kRenderModeField);
    ui_->textureModeList->setCurrentIndex(-1);
    ui_->envTextureModeList->setCurrentIndex(-1);
    selectDefault(ui_->cullFaceList, kCullFaceField);
    selectDefault(ui_->blendSrcList, kBlendSrcField);
    selectDefault(ui_->blendDstList, kBlendDstField);
    setEditable(false);  // nothing to edit until a layer is attached

    // Said where the setting is made.
    auto* outlineNote = new QLabel(
        QStringLiteral("Outline size is a preview setting: it is not saved in the QDO file."),
        ui_->sizesGroup);
    outlineNote->setObjectName(QStringLiteral("outlineSizeNote"));
    outlineNote->setWordWrap(true);
    ui_->sizesForm->addRow(outlineNote);

    connectLists();
    connect(ui_->colorButton, &QPushButton::clicked, this, &CLayerPropertiesDlg::colourClicked);
    connect(ui_->closeButton, &QPushButton::clicked, this, &QDialog::hide);
    applyControlToolTips(*this);
}

CLayerPropertiesDlg::~CLayerPropertiesDlg() = default;

void CLayerPropertiesDlg::connectLists() {
    connect(ui_->layerTypeList, &QComboBox::currentIndexChanged, this,
            &CLayerPropertiesDlg::renderModeChosen);
    for (const ListField& field : kListFields) {
        connect(ui_.get()->*field.list, &QComboBox::currentIndexChanged, this,
                [this, &field](int position) {
                    Layer* layer = attached();
                    if (!layer || position < 0) return;
                    field.field->set(*layer, valueAt(*field.field, position));
                    if (field.what == nullptr) {
                        hooks_.PreviewSettingChanged();
                        hooks_.RepaintPreview();
                        return;
                    }
                    edited(field.what, field.controlId);
                });
    }
}

void CLayerPropertiesDlg::showForLayer(uint32_t index) {
    if (index >= hooks_.object().layerCount()) return;
    layerIndex_ = index;
    refresh();
    show();
    raise();
    activateWindow();
}

void CLayerPropertiesDlg::layerDeleted(uint32_t index) {
    if (!layerIndex_) return;
    if (*layerIndex_ == index) {
        detach();
        hide();
    } else if (*layerIndex_ > index) {
        --*layerIndex_;
    }
}

void CLayerPropertiesDlg::layerMoved(uint32_t from, uint32_t to) {
    if (!layerIndex_) return;
    if (*layerIndex_ == from)
        layerIndex_ = to;
    else if (*layerIndex_ == to)
        layerIndex_ = from;
}

void CLayerPropertiesDlg::objectChanged() {
    if (!layerIndex_) return;
    if (attached()) {
        refresh();
    } else {
        detach();
        hide();
    }
}

Layer* CLayerPropertiesDlg::attached() {
    CModelObject& object = hooks_.object();
    if (!layerIndex_ || *layerIndex_ >= object.layerCount()) return nullptr;
    return &object.layers[*layerIndex_];
}

// Without a layer nothing can be edited: every list and the Color button are
// disabled, and the name field says why (it is empty before the first layer).
void CLayerPropertiesDlg::detach() {
    layerIndex_.reset();
    ui_->layerIdText->clear();
    ui_->layerNameText->setText(QString::fromLatin1(kNoLayerText));
    setEditable(false);
}

void CLayerPropertiesDlg::setEditable(bool editable) {
    ui_->layerTypeList->setEnabled(editable);
    for (QGroupBox* group :
         {ui_->textureGroup, ui_->blendingGroup, ui_->cullGroup, ui_->sizesGroup})
        group->setEnabled(editable);
}

void CLayerPropertiesDlg::refresh() {
    Layer* layer = attached();
    if (!layer) return;
    const QSignalBlocker blockers[] = {
        QSignalBlocker(ui_->layerTypeList),      QSignalBlocker(ui_->textureIdList),
        QSignalBlocker(ui_->envTextureIdList),   QSignalBlocker(ui_->textureModeList),
        QSignalBlocker(ui_->envTextureModeList), QSignalBlocker(ui_->blendSrcList),
        QSignalBlocker(ui_->blendDstList),       QSignalBlocker(ui_->cullFaceList),
        QSignalBlocker(ui_->pointSizeList),      QSignalBlocker(ui_->wireSizeList),
        QSignalBlocker(ui_->outlineSizeList)};

    ui_->layerIdText->setText(QString::number(static_cast<int8_t>(layer->renderMode)));
    selectByte(ui_->layerTypeList, layer->renderMode);
    ui_->layerNameText->setText(QString::fromStdString(layer->name));
    setEditable(true);
    selectByte(ui_->textureModeList, layer->textureMode);
    selectByte(ui_->envTextureModeList, layer->envTextureMode);
    selectKnown(ui_->cullFaceList, positionOf(kCullFaceField, layer->cullFace));
    selectKnown(ui_->blendSrcList, positionOf(kBlendSrcField, layer->blendSrc));
    selectKnown(ui_->blendDstList, positionOf(kBlendDstField, layer->blendDst));
    refreshTextureLists();
    selectByte(ui_->textureIdList, layer->textureId);
    selectByte(ui_->envTextureIdList, layer->envTextureId);
    selectByte(ui_->wireSizeList, layer->wireSize);
    selectByte(ui_->pointSizeList, layer->pointSize);
    selectByte(ui_->outlineSizeList, layer->outlineSize);
}

// Both texture lists name every texture of the object's library.
void CLayerPropertiesDlg::refreshTextureLists() {
    const uint32_t count = hooks_.object().textures.count();
    for (QComboBox* list : {ui_->textureIdList, ui_->envTextureIdList}) {
        list->clear();
        for (uint32_t id = 0; id < count; ++id) list->addItem(QStringLiteral("Texture %1").arg(id));
        // Where a user without textures makes the first one.
        list->setPlaceholderText(count == 0 ? QString::fromLatin1(kNoTexturesHint) : QString());
        list->setToolTip(QString::fromLatin1(kTexturesAreMadeHint));
    }
}

// The mode decides the layer's name, so the panel's names and layer list are
// rebuilt before the dialog shows the new Layer ID and Layer Name.
void CLayerPropertiesDlg::renderModeChosen(int position) {
    Layer* layer = attached();
    if (!layer || position < 0) return;
    layer->renderMode = static_cast<uint8_t>(position);
    RefreshDescriptions(hooks_.object());
    hooks_.RefreshLists();
    refresh();
    edited("Layer type", kLayerTypeId);
}

void CLayerPropertiesDlg::colourClicked() {
    Layer* layer = attached();
    if (!layer) return;
    const QColor initial(layer->color[0], layer->color[1], layer->color[2]);
    const std::optional<QColor> picked = chooseColour(this, initial, ui_->colorButton->text());
    if (!picked) return;
    layer = attached();  // the picker ran an event loop
    if (!layer) return;
    layer->color[0] = static_cast<uint8_t>(picked->red());
    layer->color[1] = static_cast<uint8_t>(picked->green());
    layer->color[2] = static_cast<uint8_t>(picked->blue());
    edited("Layer color", kColorId);
}

void CLayerPropertiesDlg::edited(const char* what, int controlId) {
    hooks_.ObjectEdited(QString::fromLatin1(what), controlId);
    hooks_.RepaintPreview();
}

}  // namespace vorpel
