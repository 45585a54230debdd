#pragma once
// "Mapping Properties": the modal dialog that edits one TextureMapping
// modifier of the mesh stack in place, re-evaluating the stack after every
// change so that the preview's texture coordinates follow at once.

#include <QDialog>
#include <cstdint>

class QButtonGroup;
class QSlider;

namespace vorpel {

class PanelHooks;
struct MeshModifier;

class CMappingDlg : public QDialog {
    Q_OBJECT
  public:
    // Loads the controls from modifier modifierIndex of meshStack[entryIndex]:
    // the radio button of its mapping type (none outside 10..13) and its offsets.
    // entryIndex, modifierIndex: an existing modifier, normally TextureMapping.
    CMappingDlg(PanelHooks& hooks, uint32_t entryIndex, uint32_t modifierIndex, QWidget* parent);

  private:
    MeshModifier* modifier();
    void chooseMapping(int mappingType);
    void moveOffset(uint8_t MeshModifier::*field, int position, int mergeKey);

    PanelHooks& hooks_;
    uint32_t entryIndex_;
    uint32_t modifierIndex_;
    QButtonGroup* mappingButtons_ = nullptr;
    QSlider* uSlider_ = nullptr;
    QSlider* vSlider_ = nullptr;
};

}  // namespace vorpel
