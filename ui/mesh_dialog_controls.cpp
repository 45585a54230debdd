/*
 * Lays out the shared rows of the parameter dialogs and carries out a generation once the values
 * are chosen. The new widgets are parented to the grid's widget or the given owner, so Qt deletes
 * them with the dialog and the returned pointers are only borrowed. Each read-out follows its
 * slider through valueChanged. addGenerateRow fills the MeshInfoLabels that generateBaseEntry
 * writes later, so the row must exist before the first generation.
 */
#include "ui/mesh_dialog_controls.h"

#include <QBoxLayout>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "model/labels.h"
#include "model/model_object.h"
#include "model/stack_editing.h"
#include "ui/panel_hooks.h"

namespace vorpel {

QSlider* addParameterSlider(QGridLayout& grid, int row, const QString& caption,
                            const QString& accessibleName, const QString& objectName,
                            ParameterRange range, int value) {
    // The grid must already be installed on a widget, as parentWidget() is null before that.
    QWidget* owner = grid.parentWidget();
    auto* label = new QLabel(caption, owner);
    auto* slider = new QSlider(Qt::Horizontal, owner);
    slider->setObjectName(objectName);
    slider->setAccessibleName(accessibleName);
    // The range goes in before the value: a new QSlider spans 0 to 99, so a value of 200 set first
    // would be cut to 99.
    slider->setRange(range.minimum, range.maximum);
    slider->setValue(value);
    // Keyboard steps of one unit, page steps of a tenth: every stored number
    // stays reachable without the mouse.
    slider->setSingleStep(1);
    // Integer division gives 0 for spans under 10, and a page step of 0 would not move the slider.
    // A range of 1 to 8 gives 7 / 10 = 0, raised to 1; 0 to 255 gives 25.
    slider->setPageStep(std::max(1, (range.maximum - range.minimum) / 10));
    label->setBuddy(slider);

    // The starting text comes from `value`, because the slider was set before the connection below
    // existed.
    auto* readout = new QLabel(QString::number(value), owner);
    readout->setObjectName(objectName + QStringLiteral("Value"));
    readout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Reserves one digit more than the maximum needs (for 255 it measures "2550"), so the column
    // keeps its width during a drag.
    readout->setMinimumWidth(readout->fontMetrics().horizontalAdvance(
        QString::number(range.maximum) + QStringLiteral("0")));
    QObject::connect(slider, &QSlider::valueChanged, readout,
                     [readout](int position) { readout->setNum(position); });

    grid.addWidget(label, row, 0);
    grid.addWidget(slider, row, 1);
    grid.addWidget(readout, row, 2);
    return slider;
}

QPushButton* addResetButton(QGridLayout& grid, int row, const QString& objectName, QSlider& upper,
                            QSlider& lower, int value) {
    auto* button = new QPushButton(QStringLiteral("X"), grid.parentWidget());
    button->setObjectName(objectName);
    // Push buttons in a dialog are auto-default otherwise, and Enter on a focused "X" would reset
    // the pair instead of pressing the default button.
    button->setAutoDefault(false);
    button->setToolTip(QStringLiteral("Both to %1").arg(value));
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("XXX")) + 8);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // `upper` is the context object, so the connection ends with it; `lower` is captured by
    // reference too and must live as long.
    QObject::connect(button, &QPushButton::clicked, &upper, [&upper, &lower, value] {
        upper.setValue(value);
        lower.setValue(value);
    });
    grid.addWidget(button, row, 3, 2, 1);
    return button;
}

QPushButton* addGenerateRow(QBoxLayout& column, QWidget& owner, const QString& buttonText,
                            const QString& buttonName, MeshInfoLabels& info) {
    auto* group = new QGroupBox(QStringLiteral("Info"), &owner);
    auto* grid = new QGridLayout(group);
    const auto addCount = [group, grid](int row, const QString& caption, const QString& name) {
        auto* count = new QLabel(QStringLiteral("0"), group);
        count->setObjectName(name);
        count->setAccessibleName(caption);
        count->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(new QLabel(caption, group), row, 0);
        grid->addWidget(count, row, 1);
        return count;
    };
    info.polys = addCount(0, QStringLiteral("Polys:"), QStringLiteral("polysCountLabel"));
    info.vertex = addCount(1, QStringLiteral("Vertex:"), QStringLiteral("vertexCountLabel"));
    grid->setColumnStretch(1, 1);

    auto* button = new QPushButton(buttonText, &owner);
    button->setObjectName(buttonName);
    button->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(group, 1);
    row->addWidget(button, 0, Qt::AlignBottom);
    column.addLayout(row);
    return button;
}

void showModeless(QDialog& dialog) {
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void generateBaseEntry(PanelHooks& hooks, const MeshEntry& base, const MeshInfoLabels& info,
                       const QString& what) {
    CModelObject& object = hooks.object();
    // Counted before the replacement, which discards the old entries.
    const uint32_t replaced = object.entryCount();
    replaceStackWithBase(object, base);
    // Evaluation must come before the counts are read below, since they are taken from the
    // evaluated mesh of entry 0.
    hooks.RegenerateAndRedraw();

    const Mesh& mesh = object.meshStack[0].mesh;
    info.polys->setText(QString::number(mesh.faceCount));
    info.vertex->setText(QString::number(mesh.vertexCount));

    RefreshDescriptions(object);
    hooks.RefreshLists();
    // The negative merge key keeps two generations in a row as separate undo steps.
    hooks.ObjectEdited(what, -1);
    // A base always starts a new stack: say what went, and how it comes back.
    if (replaced > 1) {
        hooks.ShowStatusMessage(
            QStringLiteral("%1 replaced the mesh stack of %2 entries with the new base; "
                           "Edit > Undo brings the stack back.")
                .arg(what)
                .arg(replaced));
    }
}

}  // namespace vorpel
