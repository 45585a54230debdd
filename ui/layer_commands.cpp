/*
 * Carries out the control panel's layer commands on the object it edits. A command reads the
 * selected row or chosen mode from the panel and returns without effect when it is out of range.
 * Commands that change the layers then report to the panel: moved or deleted indices first, then
 * the list, and ObjectEdited last.
 */
#include "ui/layer_commands.h"

#include <QString>
#include <utility>

#include "model/model_object.h"
#include "ui/control_panel.h"

namespace vorpel {
namespace {

inline constexpr uint8_t kFirstUntexturedMode = Outline;
inline constexpr uint8_t kPanelTextureExtra = 10;

// Indexes the layers unchecked, so the callers test both rows first. The -1 stands where the
// properties dialog passes a control id as merge key.
void exchangeLayers(CControls& panel, uint32_t a, uint32_t b, const QString& what) {
    CModelObject& object = panel.object();
    std::swap(object.layers[a], object.layers[b]);
    panel.layersExchanged(a, b);
    panel.RefreshLayerList();
    panel.ObjectEdited(what, -1);
}

}  // namespace

Layer NewPanelLayer(uint8_t renderMode) {
    Layer layer;
    layer.renderMode = renderMode;
    if (renderMode < kFirstUntexturedMode) {
        layer.textureId = 0;
        layer.textureMode = kTextureModeReplace;
        layer.textureExtra[0] = kPanelTextureExtra;
        layer.textureExtra[1] = 0;
        layer.textureExtra[2] = 0;
        layer.envTextureId = 0;
        layer.envTextureMode = kTextureModeAdd;
    } else if (renderMode == Outline) {
        layer.cullFace = gl::kBack;
    }
    return layer;
}

void AddLayerCommand(CControls& panel) {
    const int mode = panel.nextLayerMode();
    // Tested before the cast, which would turn -1 into mode 255.
    if (mode < 0) return;
    panel.object().addLayer(NewPanelLayer(static_cast<uint8_t>(mode)));
    panel.RefreshDescriptions();
    panel.RefreshLayerList();
    panel.ObjectEdited(QStringLiteral("Add Layer"), -1);
}

void DeleteLayerCommand(CControls& panel) {
    const int row = panel.selectedLayer();
    CModelObject& object = panel.object();
    if (row < 0 || row >= static_cast<int>(object.layerCount())) return;
    object.layers.erase(object.layers.begin() + row);
    // Indices of later layers drop by one: with row 1 gone, former layer 3 is layer 2.
    panel.layerDeleted(static_cast<uint32_t>(row));
    panel.RefreshDescriptions();
    panel.RefreshLayerList();
    panel.ObjectEdited(QStringLiteral("Delete Layer"), -1);
}

void MoveLayerUpCommand(CControls& panel) {
    const int row = panel.selectedLayer();
    if (row <= 0 || row >= static_cast<int>(panel.object().layerCount())) return;
    exchangeLayers(panel, static_cast<uint32_t>(row), static_cast<uint32_t>(row - 1),
                   QStringLiteral("Layer Up"));
}

void MoveLayerDownCommand(CControls& panel) {
    const int row = panel.selectedLayer();
    // With three layers, row 2 is the last: 2 + 1 >= 3, so nothing moves.
    if (row < 0 || row + 1 >= static_cast<int>(panel.object().layerCount())) return;
    exchangeLayers(panel, static_cast<uint32_t>(row), static_cast<uint32_t>(row + 1),
                   QStringLiteral("Layer Down"));
}

void EditLayerCommand(CControls& panel) {
    const int row = panel.selectedLayer();
    if (row < 0 || row >= static_cast<int>(panel.object().layerCount())) return;
    panel.showLayerProperties(static_cast<uint32_t>(row));
}

}  // namespace vorpel
