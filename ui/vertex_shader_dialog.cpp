/*
 * Moves vertex program text between a plain-text editor, the preview renderer and files. Text
 * bound for the renderer or a file passes through toCrLf, and text coming into the editor passes
 * through toLf. Compiling shows a message for success and failure alike, while saving and opening
 * speak up only on failure. The editor's text lasts until the dialog is next opened, when
 * showEvent replaces it.
 */
#include "ui/vertex_shader_dialog.h"

#include <QFont>
#include <QFontMetricsF>
#include <QShowEvent>

#include "render/preview_renderer.h"
#include "render/vertex_program.h"
#include "ui/control_tooltips.h"
#include "ui/file_chooser.h"
#include "ui/message_presenter.h"
#include "ui/panel_hooks.h"
#include "ui_vertex_shader_dialog.h"

namespace vorpel {
namespace {

constexpr const char* kSaveTitle = "Vorpel: Vertex Shader Save";
constexpr const char* kOpenTitle = "Vorpel: Vertex Shader Open";
constexpr const char* kVsFilter = "VS Files (*.vs *.VS);;All files (*)";
constexpr int kTabColumns = 8;

// The editor holds LF line ends; programs and .VS files hold CR LF, so that
// an error position counts the same characters as the file.
std::string toCrLf(const QString& text) {
    QString crlf = text;
    // Existing CR LF pairs are folded to LF first; otherwise the next replacement would turn each
    // into CR CR LF.
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return crlf.toStdString();
}

QString toLf(const std::string& text) {
    QString lf = QString::fromStdString(text);
    // Only whole CR LF pairs are replaced; a lone CR is passed on as it is.
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lf;
}

}  // namespace

CVertexShaderDlg::CVertexShaderDlg(PanelHooks& panelHooks, QWidget* parent)
    : QDialog(parent), hooks_(panelHooks), ui_(std::make_unique<Ui::VertexShaderDialog>()) {
    setObjectName(QStringLiteral("vertexShaderDialog"));
    ui_->setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    QFont font(QStringLiteral("Courier"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    ui_->programEdit->setFont(font);
    // The distance is in pixels, so it is measured from the font: a space 8 pixels wide puts the
    // stops 64 apart.
    ui_->programEdit->setTabStopDistance(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')) *
                                         kTabColumns);
    ui_->programEdit->setMinimumSize(560, 420);

    connect(ui_->compileButton, &QPushButton::clicked, this, &CVertexShaderDlg::compileClicked);
    connect(ui_->saveButton, &QPushButton::clicked, this, &CVertexShaderDlg::saveClicked);
    connect(ui_->openButton, &QPushButton::clicked, this, &CVertexShaderDlg::openClicked);
    // OK and Cancel both just close the dialog; neither compiles nor saves the text.
    connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    applyControlToolTips(*this);
}

CVertexShaderDlg::~CVertexShaderDlg() = default;

QString CVertexShaderDlg::programText() const { return ui_->programEdit->toPlainText(); }

// Every opening starts from the default program, whatever was compiled or
// opened before; the compiled program stays in use.
void CVertexShaderDlg::showEvent(QShowEvent* event) {
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // must not wipe what the user has typed.
    if (!event->spontaneous())
        ui_->programEdit->setPlainText(toLf(std::string(kDefaultVertexProgram)));
    QDialog::showEvent(event);
}

void CVertexShaderDlg::compileClicked() {
    // Comes before the compile, which works on the preview's renderer.
    hooks_.MakePreviewCurrent();
    const VertexProgramCompile compiled =
        hooks_.renderer().compileVertexProgram(toCrLf(programText()));
    // Caption and text come from the compile result in both cases; only the icon is chosen here.
    showMessage(this, compiled.ok ? MessageIcon::Information : MessageIcon::Error,
                QString::fromStdString(compiled.caption), QString::fromStdString(compiled.text));
}

void CVertexShaderDlg::saveClicked() {
    const QString chosen = chooseFile(this, FileDialogKind::Save, QString::fromLatin1(kSaveTitle),
                                      QString::fromLatin1(kVsFilter));
    // An empty path means no file was chosen, so nothing is written and no message appears.
    if (chosen.isEmpty()) return;
    const VsFileWrite written =
        WriteVsFile(VsSavePath(chosen.toStdString()), toCrLf(programText()));
    if (!written.ok)
        showMessage(this, MessageIcon::Warning, QString::fromLatin1(kSaveTitle),
                    QString::fromStdString(written.error));
}

void CVertexShaderDlg::openClicked() {
    const QString chosen = chooseFile(this, FileDialogKind::Open, QString::fromLatin1(kOpenTitle),
                                      QString::fromLatin1(kVsFilter));
    if (chosen.isEmpty()) return;
    const VsFileRead read = ReadVsFile(chosen.toStdString());
    if (!read.ok) {
        showMessage(this, MessageIcon::Warning, QString::fromLatin1(kOpenTitle),
                    QString::fromStdString(read.error));
        // Leaves before the editor is touched, so a failed read keeps the current text.
        return;
    }
    // Only the editor changes here; the preview keeps its program until Compile is clicked.
    // setPlainText also resets the editor's undo history.
    ui_->programEdit->setPlainText(toLf(read.text));
}

}  // namespace vorpel
