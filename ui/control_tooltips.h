#pragma once
// The tooltips of the control panel's and the dialogs' controls, described
// once: what the control does and, where it has one, its key.

class QWidget;

namespace vorpel {

// Gives every control under `root` that is named in the table, and has no
// tooltip of its own yet, the table's text.
void applyControlToolTips(QWidget& root);

}  // namespace vorpel
