#pragma once
// "Object information": the modal dialog that shows how many bytes the object
// takes as a QDO image and that image as C source, with a button that copies
// the source to the clipboard.

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;

namespace vorpel {

class CModelObject;

class CObjectInfoDlg : public QDialog {
    Q_OBJECT
  public:
    // Builds the object's QDO image in memory (nothing is written) and fills
    // the dialog: the image length (0 when the object cannot be stored) and
    // the C array text, or "Object ERROR!".
    CObjectInfoDlg(const CModelObject& object, QWidget* parent);

    // The C text as shown and copied, lines ending in "\n".
    const QString& cText() const { return cText_; }

    // Puts the C text on the clipboard.
    void copyToClipboard() const;

  private:
    QString cText_;
};

}  // namespace vorpel
