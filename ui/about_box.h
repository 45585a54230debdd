#pragma once
// CAboutBox: "About Vorpel tool", with the picture, the program's version and
// the versions of the files it reads and writes.

#include <QDialog>

namespace vorpel {

inline constexpr const char* kProgramVersionText = "Version 0.71";
// Texture recipes (QDT) share the library stream's version.
inline constexpr int kQdtFileVersion = 15;

class CAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit CAboutBox(QWidget* parent);
};

}  // namespace vorpel
