#pragma once
// Every colour picker of the program goes through one chooser, so that a test
// can answer with a colour instead of a modal QColorDialog.

#include <QColor>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace vorpel {

struct ColourRequest {
    QColor initial;  // the colour the picker starts from (8-bit red, green, blue)
    QString title;
};

class ColourChooser {
  public:
    virtual ~ColourChooser() = default;
    // The picked colour, or nullopt when the user cancelled.
    virtual std::optional<QColor> choose(QWidget* parent, const ColourRequest& request) = 0;
};

// Asks through the installed chooser (QColorDialog unless a test installed
// another). A cancelled picker gives nullopt: callers then change nothing.
std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial, const QString& title);

// Installs `chooser` for every later request; nullptr restores QColorDialog.
// The caller keeps ownership and must outlive its installation.
void setColourChooser(ColourChooser* chooser);

// For tests: records every request and answers from a queue (an empty queue,
// or a nullopt answer, cancels).
class ScriptedColourChooser : public ColourChooser {
  public:
    std::optional<QColor> choose(QWidget* parent, const ColourRequest& request) override;

    std::vector<ColourRequest> requests;
    std::vector<std::optional<QColor>> answers;  // consumed front first
};

}  // namespace vorpel
