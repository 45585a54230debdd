#pragma once
// The live byte budget: a permanent status-bar field with the object's QDO
// size, its C array size and an estimate of its compressed size, and a tree
// that breaks the QDO image down into its records (for Object information).

#include <QLabel>
#include <QTreeWidget>

#include "fileio/byte_budget.h"

namespace vorpel {

class CModelObject;

// "QDO 28 B | C array 71 B | zlib ~31 B (est.)", or why it cannot be stored.
QString byteBudgetText(const ByteBudget& budget);

class ByteBudgetField : public QLabel {
    Q_OBJECT

  public:
    explicit ByteBudgetField(QWidget* parent = nullptr);

    // Measures the object and shows the result.
    void showObject(const CModelObject& object);
    void showBudget(const ByteBudget& budget);
    const ByteBudget& shownBudget() const { return budget_; }

  private:
    ByteBudget budget_;
};

// Two columns, "Part" and "Bytes": the header, the texture library with its
// header and each texture's recipe, each mesh entry with its modifiers and
// each layer, and a total line.
class ByteBreakdownView : public QTreeWidget {
    Q_OBJECT

  public:
    explicit ByteBreakdownView(QWidget* parent = nullptr);
    void showObject(const CModelObject& object);
};

}  // namespace vorpel
