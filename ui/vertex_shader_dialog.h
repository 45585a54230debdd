#pragma once
// "Vertex Shader Editor": a modal editor of vertex program text that compiles
// it as the preview's current program and saves or opens .VS files. It
// always opens on the default program.

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class VertexShaderDialog;
}

namespace vorpel {

class PanelHooks;

class CVertexShaderDlg : public QDialog {
    Q_OBJECT
  public:
    CVertexShaderDlg(PanelHooks& hooks, QWidget* parent);
    ~CVertexShaderDlg() override;

    // The editor's text, LF line ends.
    QString programText() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void compileClicked();
    void saveClicked();
    void openClicked();

    PanelHooks& hooks_;
    std::unique_ptr<Ui::VertexShaderDialog> ui_;
};

}  // namespace vorpel
