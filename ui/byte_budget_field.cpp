/*
 * Shows how many bytes the object takes, as a one-line label and as a tree of its parts. Both
 * widgets measure the object when showObject() is called and keep no reference to it, so the
 * caller has to call again after a change. The label's text and tooltip come from the same
 * ByteBudget and so agree.
 */
#include "ui/byte_budget_field.h"

#include <QHeaderView>

namespace vorpel {

QString byteBudgetText(const ByteBudget& budget) {
    if (!budget.stored) return "QDO: cannot be saved";
    return QString("QDO %1 B | C array %2 B | zlib ~%3 B (est.)")
        .arg(budget.qdoBytes)
        .arg(budget.cArrayBytes)
        .arg(budget.compressedBytes);
}

ByteBudgetField::ByteBudgetField(QWidget* parent) : QLabel(parent) {
    setObjectName("byteBudgetField");
    setAccessibleName("Byte budget");
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // budget_ still has its initial value here; this gives the label a text before any object is
    // shown.
    showBudget(budget_);
}

void ByteBudgetField::showObject(const CModelObject& object) {
    showBudget(measureByteBudget(object));
}

void ByteBudgetField::showBudget(const ByteBudget& budget) {
    budget_ = budget;
    setText(byteBudgetText(budget));
    setToolTip(budget.stored
                   ? QString("QDO image: %1 bytes, as Save QDO writes it\n"
                             "C array text: %2 bytes, as Object information shows it\n"
                             "Compressed: about %3 bytes (zlib, best level; an estimate: a "
                             "demo's packer does better or worse)")
                         .arg(budget.qdoBytes)
                         .arg(budget.cArrayBytes)
                         .arg(budget.compressedBytes)
                   : QString("The object cannot be saved: %1")
                         .arg(QString::fromStdString(budget.problem)));
}

ByteBreakdownView::ByteBreakdownView(QWidget* parent) : QTreeWidget(parent) {
    setObjectName("byteBreakdown");
    setAccessibleName("Byte breakdown");
    setColumnCount(2);
    setHeaderLabels({"Part", "Bytes"});
    setRootIsDecorated(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

void ByteBreakdownView::showObject(const CModelObject& object) {
    clear();
    const std::vector<BudgetPart> parts = byteBreakdown(object);
    QTreeWidgetItem* parent = nullptr;
    size_t total = 0;
    for (const BudgetPart& part : parts) {
        const QStringList columns = {QString::fromStdString(part.label),
                                     QString::number(part.bytes)};
        // The parts are a flat list: depth 0 starts a top-level row, and any deeper part goes
        // under the latest one. A deeper part with no row before it becomes top-level itself.
        QTreeWidgetItem* item = part.depth == 0 || !parent ? new QTreeWidgetItem(this, columns)
                                                           : new QTreeWidgetItem(parent, columns);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (part.depth == 0) {
            parent = item;
            // Only depth 0 is added up: a part of 100 bytes with children of 60 and 40 adds 100,
            // not 200.
            total += part.bytes;
        }
    }
    // An empty list is taken to mean that the object cannot be saved, and the total shown is then
    // 0.
    auto* totalItem = new QTreeWidgetItem(
        this, {parts.empty() ? "The object cannot be saved" : "Total", QString::number(total)});
    totalItem->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = totalItem->font(0);
    bold.setBold(true);
    totalItem->setFont(0, bold);
    totalItem->setFont(1, bold);
    expandAll();
}

}  // namespace vorpel
