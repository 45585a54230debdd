#pragma once
// Acting on a modal dialog from a test: the command that opens it runs its
// own event loop, so the test's callback runs from a timer inside that loop
// once the dialog is the active modal widget.

#include <functional>

class QDialog;

namespace vorpel::test {

// Runs `act` on the first modal dialog that appears while `open` runs; `act`
// must close it. Returns whether a modal dialog appeared.
bool actOnModalDialog(const std::function<void()>& open, const std::function<void(QDialog&)>& act);

}  // namespace vorpel::test
