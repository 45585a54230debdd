#pragma once
// The main window's title: the name of the QDO file the object belongs to
// ("Untitled" for a new object), a mark for unsaved changes and the
// program's caption, e.g. "rock.QDO[*] - Vorpel - ...".

#include <QString>

class QWidget;

namespace vorpel {

class DocumentTitle {
  public:
    // caption: the window's title before any document, kept after the name.
    explicit DocumentTitle(QString caption) : caption_(std::move(caption)) {}

    // The QDO file the object was last loaded from or saved to, as an
    // absolute path; empty for a new object.
    const QString& documentPath() const { return documentPath_; }
    void setDocument(const QString& path);

    // "rock.QDO", or "Untitled" without a document.
    QString documentName() const;

    // Puts the title on window, with the unsaved-changes mark when modified.
    void show(QWidget& window, bool modified) const;

  private:
    QString caption_;
    QString documentPath_;
};

}  // namespace vorpel
