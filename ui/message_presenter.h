#pragma once
// Every message box of the program goes through one presenter, so that a test
// can read the boxes a command shows (and answer them) instead of blocking.

#include <QString>
#include <vector>

class QWidget;

namespace vorpel {

enum class MessageIcon { Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo, SaveDiscardCancel };
enum class MessageAnswer { Ok, Yes, No, Save, Discard, Cancel };

struct MessageRecord {
    MessageIcon icon = MessageIcon::Information;
    QString title;
    QString text;
    MessageButtons buttons = MessageButtons::Ok;
};

class MessagePresenter {
  public:
    virtual ~MessagePresenter() = default;
    virtual MessageAnswer present(QWidget* parent, const MessageRecord& message) = 0;
};

// Shows the message through the installed presenter (QMessageBox unless a
// test installed another) and returns the button the user chose.
MessageAnswer showMessage(QWidget* parent, MessageIcon icon, const QString& title,
                          const QString& text, MessageButtons buttons = MessageButtons::Ok);

// Installs `presenter` for every later message; nullptr restores QMessageBox.
// The caller keeps ownership and must outlive its installation.
void setMessagePresenter(MessagePresenter* presenter);

// For tests: records every message and answers with a queue of answers
// (Ok, Yes or Save by default once the queue is empty, as per the buttons).
class RecordingMessagePresenter : public MessagePresenter {
  public:
    MessageAnswer present(QWidget* parent, const MessageRecord& message) override;

    std::vector<MessageRecord> messages;
    std::vector<MessageAnswer> answers;  // consumed front first
};

}  // namespace vorpel
