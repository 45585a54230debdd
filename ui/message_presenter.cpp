/*
 * Sends each message to a single present() call, either on the installed presenter or on a
 * fallback that opens a QMessageBox. The fallback translates the enums to Qt's values and the
 * pressed button back to a MessageAnswer. The recording presenter opens nothing: it stores the
 * message and answers from its queue.
 */
#include "ui/message_presenter.h"

#include <QMessageBox>

namespace vorpel {
namespace {

class BoxPresenter : public MessagePresenter {
  public:
    MessageAnswer present(QWidget* parent, const MessageRecord& message) override {
        QMessageBox box(iconOf(message.icon), message.title, message.text,
                        buttonsOf(message.buttons), parent);
        // exec() blocks in a nested event loop until the box closes. Escape counts as Cancel where
        // that button exists, and as No in a Yes/No box.
        switch (box.exec()) {
            case QMessageBox::Yes:
                return MessageAnswer::Yes;
            case QMessageBox::No:
                return MessageAnswer::No;
            case QMessageBox::Save:
                return MessageAnswer::Save;
            case QMessageBox::Discard:
                return MessageAnswer::Discard;
            case QMessageBox::Cancel:
                return MessageAnswer::Cancel;
            default:
                return MessageAnswer::Ok;
        }
    }

  private:
    static QMessageBox::Icon iconOf(MessageIcon icon) {
        switch (icon) {
            case MessageIcon::Warning:
                return QMessageBox::Warning;
            case MessageIcon::Error:
                return QMessageBox::Critical;
            case MessageIcon::Question:
                return QMessageBox::Question;
            case MessageIcon::Information:
                break;
        }
        return QMessageBox::Information;
    }
    static QMessageBox::StandardButtons buttonsOf(MessageButtons buttons) {
        switch (buttons) {
            case MessageButtons::YesNo:
                return QMessageBox::Yes | QMessageBox::No;
            case MessageButtons::SaveDiscardCancel:
                return QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;
            case MessageButtons::Ok:
                break;
        }
        return QMessageBox::Ok;
    }
};

// Built on first use and kept until the program ends, so showMessage needs no set-up beforehand.
BoxPresenter& boxPresenter() {
    static BoxPresenter presenter;
    return presenter;
}

// Not owned; null selects the QMessageBox fallback.
MessagePresenter* installedPresenter = nullptr;

// Picks the answer that lets a command go ahead, so a test need only queue the answers that
// differ.
MessageAnswer defaultAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::YesNo:
            return MessageAnswer::Yes;
        case MessageButtons::SaveDiscardCancel:
            return MessageAnswer::Save;
        case MessageButtons::Ok:
            break;
    }
    return MessageAnswer::Ok;
}

}  // namespace

MessageAnswer showMessage(QWidget* parent, MessageIcon icon, const QString& title,
                          const QString& text, MessageButtons buttons) {
    MessagePresenter& presenter = installedPresenter ? *installedPresenter : boxPresenter();
    return presenter.present(parent, MessageRecord{icon, title, text, buttons});
}

void setMessagePresenter(MessagePresenter* presenter) { installedPresenter = presenter; }

// The parent is ignored. With `answers` holding only No, the first message gets No and a following
// Yes/No message gets Yes. A queued answer is returned without comparing it with the message's
// buttons.
MessageAnswer RecordingMessagePresenter::present(QWidget*, const MessageRecord& message) {
    messages.push_back(message);
    if (answers.empty()) return defaultAnswer(message.buttons);
    MessageAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

}  // namespace vorpel
