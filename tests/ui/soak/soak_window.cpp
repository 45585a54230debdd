/*
 * Stands in for the user of the real main window: finds its widgets and actions, sends them input,
 * and answers whatever they ask. The three answerers are installed globally while a SoakWindow
 * lives, so the program's own code reaches them without knowing of the soak. A title has to be
 * allowed before the action that raises its box, because the rules are looked up at the moment the
 * box comes.
 */
#include "ui/soak/soak_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTest>

#include "ui/autosave_offer.h"
#include "ui/support/modal_dialog.h"

namespace vorpel::soak {

// ---- Message boxes ----------------------------------------------------------------

MessageAnswer SoakPresenter::present(QWidget*, const MessageRecord& message) {
    ++shownByTitle[message.title];
    // The step's rules are searched first, so an allowance for one step overrides a session-wide
    // answer to the same title until endStep.
    for (const auto* rules : {&stepRules_, &sessionRules_}) {
        const auto rule = rules->find(message.title);
        if (rule != rules->end()) return rule->second;
    }
    unexpected.push_back(message);
    // A question nobody expected is declined, so that it changes nothing.
    switch (message.buttons) {
        case MessageButtons::YesNo:
            return MessageAnswer::No;
        case MessageButtons::SaveDiscardCancel:
            return MessageAnswer::Cancel;
        case MessageButtons::Ok:
            break;
    }
    return MessageAnswer::Ok;
}

void SoakPresenter::allow(const QString& title, MessageAnswer answer) {
    stepRules_[title] = answer;
}

// Without this, an allowance nobody used would hide an unexpected box of the same title in a later
// step.
void SoakPresenter::endStep() { stepRules_.clear(); }

void SoakPresenter::allowAlways(const QString& title, MessageAnswer answer) {
    sessionRules_[title] = answer;
}

// ---- The window ---------------------------------------------------------------------

SoakWindow::SoakWindow(const WindowOptions& options) {
    // Installed before the session and frame exist, so a box raised while they are being built
    // would already get its answer.
    setMessagePresenter(&messages);
    setFileChooser(&files);
    setColourChooser(&colours);
    session_ = std::make_unique<ObjectSession>();
    frame_ = std::make_unique<CMainFrame>(*session_);
    if (!frame_->create()) qFatal("the window could not be created (GL set-up failed)");
    // The offer comes as soon as the event loop runs, before the caller can
    // say how to answer it.
    if (options.offerRestore)
        messages.allow(QString::fromLatin1(kRestoreTitle), MessageAnswer::Yes);
    WorkOptions work;
    work.stateFolder = options.stateFolder;
    work.offerRestoreAtStart = options.offerRestore;
    frame_->keepWork(work);
    frame_->resize(1000, 760);
    frame_->show();
    if (!QTest::qWaitForWindowExposed(frame_.get())) qFatal("the window was never shown");
    frame_->activateWindow();
    settle(50);
}

SoakWindow::~SoakWindow() {
    // The frame was built on a reference to the session, so it goes first. The answerers are
    // members of this object: they stay installed through this teardown and are unhooked before
    // they are destroyed.
    frame_.reset();
    session_.reset();
    setMessagePresenter(nullptr);
    setFileChooser(nullptr);
    setColourChooser(nullptr);
}

bool SoakWindow::click(const char* buttonName) {
    auto* button = find<QAbstractButton>(buttonName);
    if (button == nullptr || !button->isEnabled() || !button->isVisible()) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return true;
}

QAction* SoakWindow::action(const char* menuTextOrObjectName) const {
    const QString key = QString::fromLatin1(menuTextOrObjectName);
    for (QAction* candidate : frame_->findChildren<QAction*>()) {
        if (candidate->objectName() == key || candidate->text() == key) return candidate;
    }
    return nullptr;
}

bool SoakWindow::trigger(const char* menuTextOrObjectName) {
    QAction* found = action(menuTextOrObjectName);
    if (found == nullptr || !found->isEnabled()) return false;
    found->trigger();
    return true;
}

// act may close the dialog but must not delete it, as its visibility is read afterwards.
bool SoakWindow::withModalDialog(const std::function<void()>& open,
                                 const std::function<void(QDialog&)>& act) {
    return test::actOnModalDialog(open, [&](QDialog& dialog) {
        act(dialog);
        if (dialog.isVisible()) dialog.reject();  // act must close it; never leave it hanging
    });
}

void SoakWindow::settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    // The body runs before the clock is read, so settle(0) still makes one pass over the queue;
    // each pass is capped at about 5 ms.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (clock.elapsed() < ms);
}

}  // namespace vorpel::soak
