#pragma once
// The modeler's window as the program opens it (the history, autosave and
// budget features installed), with every message box, file dialog and colour
// picker answered by the soak, and the helpers that drive it as a user does:
// controls by their object names, commands by their menu texts, modal
// dialogs by their widgets once they are open.

#include <QApplication>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "model/model_object.h"
#include "session/object_session.h"
#include "ui/colour_chooser.h"
#include "ui/file_chooser.h"
#include "ui/main_window.h"
#include "ui/message_presenter.h"

class QAction;
class QDialog;

namespace vorpel::soak {

// Answers every message box. Boxes whose title the running action allowed
// are answered as it said; any other is counted as unexpected.
class SoakPresenter : public MessagePresenter {
  public:
    MessageAnswer present(QWidget* parent, const MessageRecord& message) override;

    // Allows a box of that title during the current step, answered so.
    void allow(const QString& title, MessageAnswer answer);
    // Forgets the step's allowances; the boxes that came unexpected stay.
    void endStep();
    // Allowed for the whole session.
    void allowAlways(const QString& title, MessageAnswer answer);

    std::vector<MessageRecord> unexpected;
    std::map<QString, int> shownByTitle;

  private:
    std::map<QString, MessageAnswer> stepRules_;
    std::map<QString, MessageAnswer> sessionRules_;
};

struct WindowOptions {
    QString stateFolder;       // where the autosave lives
    bool offerRestore = true;  // offer a crashed session's autosave at start
};

class SoakWindow {
  public:
    explicit SoakWindow(const WindowOptions& options);
    ~SoakWindow();

    CMainFrame& frame() { return *frame_; }
    CModelObject& object() { return session_->object(); }

    // The widget of that object name anywhere in the window or its dialogs,
    // or null.
    template <typename Widget>
    Widget* find(const char* objectName) const {
        return findChildNamed<Widget>(QString::fromLatin1(objectName));
    }
    // Clicks the button of that object name; false when there is none or it
    // cannot be clicked.
    bool click(const char* buttonName);
    // The action of a menu item by its text (with its ampersand), or of that
    // object name; null when there is none.
    QAction* action(const char* menuTextOrObjectName) const;
    // Triggers it as a menu click does; false when it is missing or disabled.
    bool trigger(const char* menuTextOrObjectName);

    // Runs act on the modal dialog that open() opens (act must close it).
    // Returns false when no modal dialog opened.
    bool withModalDialog(const std::function<void()>& open,
                         const std::function<void(QDialog&)>& act);

    // Lets queued events, timers and repaints run for about ms milliseconds.
    void settle(int ms = 0);

    SoakPresenter messages;
    ScriptedFileChooser files;
    ScriptedColourChooser colours;

  private:
    template <typename Widget>
    Widget* findChildNamed(const QString& name) const;

    std::unique_ptr<ObjectSession> session_;
    std::unique_ptr<CMainFrame> frame_;
};

template <typename Widget>
Widget* SoakWindow::findChildNamed(const QString& name) const {
    if (auto* widget = frame_->findChild<Widget*>(name)) return widget;
    // Modal dialogs of a command may have been given no parent.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* widget = top->findChild<Widget*>(name)) return widget;
        if (top->objectName() == name) {
            if (auto* widget = qobject_cast<Widget*>(top)) return widget;
        }
    }
    return nullptr;
}

}  // namespace vorpel::soak
