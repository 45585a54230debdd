#pragma once
// CTextureEditorDlg: the modeless "Texture Editor". The library's textures
// as a list with thumbnails ("New Texture...", "Duplicate", "Delete", "Up",
// "Down"); the selected texture's operations in order, each with a thumbnail
// of the texture as it stands after it ("Add Operation", "Delete",
// "Duplicate", "Up", "Down"), the selected step shown large; the selected
// operation's parameters (TextureParameterForm); the stream bytes of the
// library, the texture and the operation.
//
// Every change is one edit of the object: the changed texture alone is
// generated again and uploaded, the stack evaluated again when a
// displacement reads that texture, the preview redrawn, and the edit
// reported to the panel (one undo step; a drag is one step). Texture list
// edits keep every texture reference naming the same texture
// (model/library_editing.h). An edit beyond the memory budget is refused
// with the message, and nothing changes.

#include <QDialog>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "ui/new_texture_dialog.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace vorpel {

class PanelHooks;
class TextureOp;
class TextureParameterForm;

inline constexpr const char* kTextureEditorTitle = "Texture Editor";
inline constexpr const char* kNewTextureText = "New Texture...";
// What the texture-id fields say to a user who has no texture yet.
inline constexpr const char* kNoTexturesHint = "No textures: View > Texture Editor";
inline constexpr const char* kTexturesAreMadeHint =
    "Textures are made in the Texture Editor (View > Texture Editor, or Edit Textures in the "
    "panel)";

class CTextureEditorDlg : public QDialog {
    Q_OBJECT
  public:
    // Made hidden; hooks (the control panel) must outlive the dialog.
    CTextureEditorDlg(PanelHooks& hooks, QWidget* parent);
    ~CTextureEditorDlg() override;

    // Shows and raises the dialog, as it was left.
    void showDialog();
    // Rebuilds the lists, thumbnails, form and byte counts from the object,
    // keeping the selection where it still exists: after the library was
    // replaced (undo, Load QDO, Import QDL, New).
    void refresh();

    // The selected texture id and operation index; -1 when none.
    int selectedTexture() const { return texture_; }
    int selectedOperation() const { return op_; }
    void selectTexture(int id);
    void selectOperation(int index);

    // The commands of the buttons. Each is one edit; false when it could
    // not run (nothing selected, the library full, over the memory budget).
    void askNewTexture();  // "New Texture...": asks for the size and first operation
    bool newTexture(const NewTextureChoice& choice);
    bool duplicateTexture();
    bool deleteTexture();
    bool moveTexture(int delta);      // -1 "Up", +1 "Down"
    bool addOperation(uint8_t kind);  // after the selected operation, or at the end
    bool deleteOperation();
    bool duplicateOperation();
    bool moveOperation(int delta);
    // The parameter form's edit of the selected operation.
    void setOperation(const TextureOp& op, const QString& what, int mergeKey);

    QMenu* addOperationMenu() const { return addOpMenu_; }
    TextureParameterForm* parameterForm() const { return form_; }

  private:
    QWidget* buildTextureColumn();
    QWidget* buildOperationColumn();
    QWidget* buildParameterColumn();
    void buildAddOperationMenu();

    // The texture's pixels changed: generate, upload, evaluate, redraw, record.
    void textureEdited(uint32_t id, const QString& what, int mergeKey);
    // The list of textures changed around unchanged pixels.
    void libraryEdited(const QString& what, bool evaluate);
    void generateSelectedSteps();
    void rebuildTextureList();
    void rebuildOperationList();
    void showSelection();
    void showStepPicture();
    void showBytes();
    void updateButtons();
    bool refuseOverBudget(uint16_t width, uint16_t height, const std::vector<TextureOp>& recipe,
                          bool added);
    void textureItemClicked(QListWidgetItem* item);

    PanelHooks& hooks_;
    int texture_ = -1;
    int op_ = -1;
    bool rebuilding_ = false;
    std::vector<QImage> stepThumbnails_;  // after each op of the selected texture
    QImage stepPicture_;                  // after the selected op, full size

    QListWidget* textureList_ = nullptr;
    QListWidget* opList_ = nullptr;
    QLabel* stepView_ = nullptr;
    QLabel* bytesLabel_ = nullptr;
    QMenu* addOpMenu_ = nullptr;
    TextureParameterForm* form_ = nullptr;
    QPushButton* newTextureButton_ = nullptr;
    QPushButton* duplicateTextureButton_ = nullptr;
    QPushButton* deleteTextureButton_ = nullptr;
    QPushButton* textureUpButton_ = nullptr;
    QPushButton* textureDownButton_ = nullptr;
    QPushButton* addOpButton_ = nullptr;
    QPushButton* deleteOpButton_ = nullptr;
    QPushButton* duplicateOpButton_ = nullptr;
    QPushButton* opUpButton_ = nullptr;
    QPushButton* opDownButton_ = nullptr;
};

// The picture of texture pixels of width x height, upright as OpenGL draws
// them (row 0 at the bottom). Null for a buffer of another size.
QImage TexturePixelsPicture(const std::vector<uint8_t>& pixels, int width, int height);

}  // namespace vorpel
