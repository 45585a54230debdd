/*
 * Polls from a timer for the active modal dialog while open blocks, and hands the first one found
 * to act.
 */
#include "ui/support/modal_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

namespace vorpel::test {

bool actOnModalDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& act) {
    bool acted = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || acted) return;
        // Marked and stopped first, since act may run an event loop in which the timer would fire
        // again.
        acted = true;
        poll.stop();
        act(*dialog);
    });
    poll.start();
    open();
    poll.stop();
    return acted;
}

}  // namespace vorpel::test
