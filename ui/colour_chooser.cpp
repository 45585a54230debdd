/*
 * Sends a colour request either to an installed chooser or, by default, to one built on
 * QColorDialog. The free function looks up the chooser at each call, so an installation takes
 * effect from the next request.
 */
#include "ui/colour_chooser.h"

#include <QColorDialog>

namespace vorpel {
namespace {

class DialogColourChooser : public ColourChooser {
  public:
    std::optional<QColor> choose(QWidget* parent, const ColourRequest& request) override {
        // QColorDialog always shows its full form: basic, custom and spectrum.
        QColor picked = QColorDialog::getColor(request.initial, parent, request.title);
        if (!picked.isValid()) return std::nullopt;
        return picked;
    }
};

DialogColourChooser& dialogColourChooser() {
    // Built on the first request that needs it, then reused.
    static DialogColourChooser chooser;
    return chooser;
}

ColourChooser* installedColourChooser = nullptr;

}  // namespace

std::optional<QColor> chooseColour(QWidget* parent, const QColor& initial, const QString& title) {
    ColourChooser& chooser =
        installedColourChooser ? *installedColourChooser : dialogColourChooser();
    return chooser.choose(parent, ColourRequest{initial, title});
}

void setColourChooser(ColourChooser* chooser) { installedColourChooser = chooser; }

std::optional<QColor> ScriptedColourChooser::choose(QWidget*, const ColourRequest& request) {
    // Recorded before the queue is looked at, so a cancelled request is kept too.
    requests.push_back(request);
    if (answers.empty()) return std::nullopt;
    std::optional<QColor> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}

}  // namespace vorpel
