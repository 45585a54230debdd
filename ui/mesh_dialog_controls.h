#pragma once
// Controls shared by the mesh parameter dialogs: sliders over a parameter's
// range with a read-out of the stored number, the "X" button that puts a pair
// of sliders back to their default, and the "Info" group of face and vertex
// counts. A dialog lays them out; the values live in the sliders.

#include <QString>

#include "model/mesh_entry.h"

class QBoxLayout;
class QDialog;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace vorpel {

class PanelHooks;

// The values a parameter accepts, both ends included.
struct ParameterRange {
    int minimum;
    int maximum;
};
constexpr ParameterRange rangeOf(const ParameterField& field) {
    return {field.minimum, field.maximum};
}

// Adds, in row `row` of `grid`: the label `caption` (column 0), a horizontal
// slider over `range` at `value` (column 1) and a read-out of its value (column 2).
// The slider carries `objectName` and the accessible name `accessibleName`.
QSlider* addParameterSlider(QGridLayout& grid, int row, const QString& caption,
                            const QString& accessibleName, const QString& objectName,
                            ParameterRange range, int value);

// Adds the "X" button in column 3 beside rows `row` and `row + 1`; a click
// puts both sliders at `value`.
QPushButton* addResetButton(QGridLayout& grid, int row, const QString& objectName, QSlider& upper,
                            QSlider& lower, int value);

// The face and vertex counts a generation dialog shows.
struct MeshInfoLabels {
    QLabel* polys = nullptr;
    QLabel* vertex = nullptr;
};

// Appends the bottom row of a generation dialog to `column`: the "Info" group
// ("Polys:" and "Vertex:" followed by labels "polysCountLabel" and "vertexCountLabel"
// showing "0") and the default button `buttonText`, named `buttonName`.
QPushButton* addGenerateRow(QBoxLayout& column, QWidget& owner, const QString& buttonText,
                            const QString& buttonName, MeshInfoLabels& info);

// Shows a modeless dialog, the same window with the values it had, on top.
void showModeless(QDialog& dialog);

// Makes `base` (a BaseSphere or BaseQuad entry) the stack's only entry
// (replaceStackWithBase), evaluates and redraws, shows entry 0's face and
// vertex counts in `info`, rebuilds the labels and the panel's lists and
// reports the edit `what` (one undo step).
void generateBaseEntry(PanelHooks& hooks, const MeshEntry& base, const MeshInfoLabels& info,
                       const QString& what);

}  // namespace vorpel
