#pragma once
// Help > "Getting Started" (F1): a short illustrated guide compiled into the
// program (res/guide/), so it reads without a network.

class QDialog;
class QWidget;

namespace vorpel {

inline constexpr const char* kGettingStartedTitle = "Getting Started";

// Shows the guide in a window of its own, made once as a child of `parent`
// and shown again (raised) on every later call. Returns that window.
QDialog* showGettingStartedGuide(QWidget* parent);

}  // namespace vorpel
