#pragma once
// The control panel's layer commands: add a layer of the chosen render mode,
// delete, move and edit the selected layer. None repaints the preview: the
// redraw timer shows the change.

#include <cstdint>

namespace vorpel {

class CControls;
class Layer;

// The layer "Add" appends for a render mode: the defaults of a new layer;
// modes 0..6 also get the texture defaults (textureExtra 10, 0, 0), mode 7
// (Outline) culls back faces.
Layer NewPanelLayer(uint8_t renderMode);

// "Add": appends NewPanelLayer of the render mode list's selection.
void AddLayerCommand(CControls& panel);
// "Delete": removes the selected layer; nothing without a selection.
void DeleteLayerCommand(CControls& panel);
// "UP" and "DN": exchange the selected layer with its neighbour; nothing at
// the ends of the list.
void MoveLayerUpCommand(CControls& panel);
void MoveLayerDownCommand(CControls& panel);
// Double-click: hands the selected layer to the "Layer Properties" dialog.
void EditLayerCommand(CControls& panel);

}  // namespace vorpel
