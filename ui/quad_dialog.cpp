/*
 * Offers four sliders for a quad and builds a base mesh entry from them when the generate button
 * is clicked. Moving a slider changes only its read-out; the object stays as it is until
 * generate() passes the entry to generateBaseEntry. The dialog keeps a reference to the hooks,
 * which must outlive it.
 */
#include "ui/quad_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "model/mesh_entry.h"
#include "ui/control_tooltips.h"
#include "ui/panel_hooks.h"

namespace vorpel {
namespace {

// Taken from the model's field descriptions, so the sliders offer the limits declared there.
constexpr ParameterRange kSubdivisionRange = rangeOf(kQuadSubdivision);
constexpr ParameterRange kSizeRange = rangeOf(kQuadSize);

}  // namespace

CQuadDlg::CQuadDlg(PanelHooks& hooks, QWidget* parent) : QDialog(parent), hooks_(hooks) {
    setObjectName(QStringLiteral("quadDialog"));
    setWindowTitle(QStringLiteral("Quad Generation"));
    // A default-constructed QuadParams supplies both the starting positions and the reset values.
    const QuadParams defaults;

    auto* subdivisions = new QGroupBox(QStringLiteral("Subdivisions"), this);
    auto* subdivisionGrid = new QGridLayout(subdivisions);
    columnsSlider_ = addParameterSlider(*subdivisionGrid, 0, QStringLiteral("Columns:"),
                                        QStringLiteral("Columns"), QStringLiteral("columnsSlider"),
                                        kSubdivisionRange, defaults.columns);
    rowsSlider_ =
        addParameterSlider(*subdivisionGrid, 1, QStringLiteral("Rows:"), QStringLiteral("Rows"),
                           QStringLiteral("rowsSlider"), kSubdivisionRange, defaults.rows);
    // One value resets both sliders, so this relies on columns and rows having equal defaults;
    // with 4 and 8, "X" would put both at 4.
    addResetButton(*subdivisionGrid, 0, QStringLiteral("resetSubdivisionsButton"), *columnsSlider_,
                   *rowsSlider_, defaults.columns);

    auto* size = new QGroupBox(QStringLiteral("Size"), this);
    auto* sizeGrid = new QGridLayout(size);
    sizeXSlider_ = addParameterSlider(*sizeGrid, 0, QStringLiteral("X:"), QStringLiteral("Size X"),
                                      QStringLiteral("sizeXSlider"), kSizeRange, defaults.sizeX);
    sizeYSlider_ = addParameterSlider(*sizeGrid, 1, QStringLiteral("Y:"), QStringLiteral("Size Y"),
                                      QStringLiteral("sizeYSlider"), kSizeRange, defaults.sizeY);
    // Likewise assumes that sizeX and sizeY share a default.
    addResetButton(*sizeGrid, 0, QStringLiteral("resetSizeButton"), *sizeXSlider_, *sizeYSlider_,
                   defaults.sizeX);

    auto* column = new QVBoxLayout(this);
    column->addWidget(subdivisions);
    column->addWidget(size);
    // Also fills info_, which generate() needs for showing the counts.
    QPushButton* generateButton = addGenerateRow(*column, *this, QStringLiteral("Generate Quad"),
                                                 QStringLiteral("quadGenerateButton"), info_);
    connect(generateButton, &QPushButton::clicked, this, &CQuadDlg::generate);
    setMinimumWidth(320);
    applyControlToolTips(*this);
}

// Returns at once instead of waiting for the dialog to close.
void CQuadDlg::showDialog() { showModeless(*this); }

// The slider values are narrowed to uint8_t, which loses nothing while both ranges stay within 0
// to 255; a 300 would be stored as 44.
void CQuadDlg::generate() {
    MeshEntry base;
    base.kind = BaseQuad;
    base.quad.sizeX = static_cast<uint8_t>(sizeXSlider_->value());
    base.quad.sizeY = static_cast<uint8_t>(sizeYSlider_->value());
    base.quad.columns = static_cast<uint8_t>(columnsSlider_->value());
    base.quad.rows = static_cast<uint8_t>(rowsSlider_->value());
    generateBaseEntry(hooks_, base, info_, QStringLiteral("Generate Quad"));
}

}  // namespace vorpel
