#pragma once
// "Layer Properties": edits one layer of the object in place. Created once,
// hidden, by the control panel; shown on a double-click in its layer list.

#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>

namespace Ui {
class LayerPropertiesDialog;
}

namespace vorpel {

class Layer;
class PanelHooks;

class CLayerPropertiesDlg : public QDialog {
    Q_OBJECT
  public:
    CLayerPropertiesDlg(PanelHooks& hooks, QWidget* parent);
    ~CLayerPropertiesDlg() override;

    // Attaches layer layerIndex of the object, fills the controls from it and
    // shows the dialog. An index that names no layer changes nothing.
    void showForLayer(uint32_t layerIndex);

    // The control panel removed layer layerIndex: when it is the attached one
    // the dialog lets go of it and hides; a later attached layer is followed
    // to its new place.
    void layerDeleted(uint32_t layerIndex);
    // The control panel exchanged layers from and to (UP, DN): the dialog
    // keeps editing the same layer at its new place.
    void layerMoved(uint32_t from, uint32_t to);
    // The object's layers or texture library were replaced (New, Load QDO,
    // Import QDL, undo): the dialog refreshes, or lets go and hides when its
    // layer no longer exists.
    void objectChanged();

    // The attached layer's index, none before the first double-click or after
    // the layer was deleted.
    std::optional<uint32_t> attachedLayer() const { return layerIndex_; }

  private:
    Layer* attached();
    void refresh();
    void refreshTextureLists();
    void setEditable(bool editable);
    void detach();
    void connectLists();
    void renderModeChosen(int index);
    void colourClicked();
    void edited(const char* what, int controlId);

    PanelHooks& hooks_;
    std::unique_ptr<Ui::LayerPropertiesDialog> ui_;
    std::optional<uint32_t> layerIndex_;
};

}  // namespace vorpel
