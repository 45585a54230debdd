#pragma once
// The parameters of one texture operation as a form built from the recipe
// fields (texture/recipe_fields.h): a spin box and a slider for each number,
// a colour button for each colour, a drop-down for a field with named values
// (blend mode, font), a text field for Text's characters and a grid for a
// custom kernel. Each control's accessible name is the field's recipe name
// ("redOctaves"), its label a readable one ("Red octaves"). The form keeps a
// copy of the op and reports every change of it with an undo merge key: one
// slider drag or one stretch of typing is one key, every other change a step
// of its own (-1).

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "texture/recipe_fields.h"
#include "texture/texture_op.h"

class QFormLayout;
class QLabel;

namespace vorpel {

class TextureParameterForm : public QWidget {
    Q_OBJECT
  public:
    explicit TextureParameterForm(QWidget* parent = nullptr);

    // Rebuilds the controls for op; null leaves the form empty.
    void showOp(const TextureOp* op);
    // Puts op's values into the controls in place (op of the kind shown).
    void updateValues(const TextureOp& op);
    const TextureOp& op() const { return op_; }

  signals:
    // The user changed the op: `what` names the field ("Clouds red octaves").
    void opEdited(const TextureOp& op, const QString& what, int mergeKey);

  private:
    struct Binding {
        const RecipeField* field;
        std::function<void()> refresh;  // shows op_'s values in the field's controls
    };

    void clearForm();
    void addField(const RecipeField& field);
    void addNumber(const RecipeField& field);
    void addNamedValues(const RecipeField& field);
    void addColour(const RecipeField& field);
    void addKernel(const RecipeField& field);
    void addCharacters();
    void addColourOfChannels(std::vector<const RecipeField*> channels);
    void edit(const RecipeField& field, int index, int value, int mergeKey);
    void emitEdit(const QString& fieldName, int mergeKey);
    int newGestureKey();

    TextureOp op_;
    bool shown_ = false;
    bool updating_ = false;
    QFormLayout* form_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    std::vector<Binding> bindings_;
    int typingKey_ = -1;
};

// Undo merge keys of the texture editor lie at and above this value, apart
// from every other dialog's control ids.
inline constexpr int kTextureEditorMergeKeys = 0x40000000;

}  // namespace vorpel
