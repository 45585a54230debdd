/*
 * Plays a user at the window: a weighted table of actions that find widgets by object name and
 * work them with clicks, keys and menu commands. actionMix filters the table, pickAction draws
 * from the result, and the drawn function does its work through the ActionContext it is given.
 * Message boxes are allowed, with their answer, before the command that may show them; file and
 * colour choosers take theirs from queues that are filled just before the command and emptied
 * after it. Actions leave notes in the context, such as expectUnchanged, justSaved and
 * historySteps, for whoever runs them.
 */
#include "ui/soak/soak_actions.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

#include "render/vertex_program.h"
#include "ui/unsaved_changes.h"

namespace vorpel::soak {
namespace {

// Titles of the boxes that actions may show (the program's own texts).
constexpr const char* kDisplaceTitle = "QDT Displace texture";
constexpr const char* kCloneTitle = "Mesh Clone";
constexpr const char* kDeleteMeshTitle = "QDT Del Mesh";
constexpr const char* kModifyMeshTitle = "QDT Modify Mesh";
constexpr const char* kEmptySaveTitle = "QDO Save";
constexpr const char* kSaveTitle = "Vorpel: QDO Save";
constexpr const char* kLoadTitle = "Vorpel: QDO Read";
constexpr const char* kNewTitle = "New Object";
constexpr const char* kLibraryErrorTitle = "Err: Load QDL";
constexpr const char* kLibraryRemapTitle = "Warn: Load QDL";
constexpr const char* kLibraryBudgetTitle = "Import QDL";
constexpr const char* kScreenshotTitle = "Screenshot: Save to TGA";

// Menu texts and object names of the commands the soak uses.
constexpr const char* kNewItem = "New";
constexpr const char* kSaveItem = "&Save QDO";
constexpr const char* kLoadItem = "&Load QDO...";
constexpr const char* kImportItem = "Import QD&L (Texture Library)";
constexpr const char* kUndoAction = "undoAction";
constexpr const char* kRedoAction = "redoAction";

// Searches the whole tree below parent and returns null when no child has both the type and the
// name, so a wrong type fails just like a wrong name.
template <typename Widget>
Widget* in(QWidget& parent, const char* name) {
    return parent.findChild<Widget*>(QString::fromLatin1(name));
}

// A missing or disabled button is passed over without a report, so actions may try commands that
// the dialog does not offer at the moment.
void clickIn(QWidget& parent, const char* name) {
    if (auto* button = in<QAbstractButton>(parent, name); button && button->isEnabled())
        QTest::mouseClick(button, Qt::LeftButton);
}

// A few presses of the keys a user moves a slider with, mostly small steps.
void moveSlider(SoakRandom& random, QSlider& slider, int presses) {
    // The order matters: the draw below takes one of the first eight entries nine times in ten and
    // one of the last two otherwise, so Home and End must stay at the end. Left and Right stand in
    // twice, which gives each a quarter of the ordinary presses.
    static constexpr Qt::Key kKeys[] = {
        Qt::Key_Left,     Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_PageUp,
        Qt::Key_PageDown, Qt::Key_Up,    Qt::Key_Down, Qt::Key_Home,  Qt::Key_End};
    for (int i = 0; i < presses; ++i) {
        // Home and End jump to the ends: rarer than the steps.
        const int choice = random.chance(90) ? random.below(8) : 8 + random.below(2);
        QTest::keyClick(&slider, kKeys[choice]);
    }
}

void moveSliderIn(ActionContext& context, QWidget& parent, const char* name) {
    if (auto* slider = in<QSlider>(parent, name))
        moveSlider(context.random, *slider, context.random.between(1, 6));
}

// A new item of a drop-down list, by keyboard or by a jump to any item.
void pickItem(SoakRandom& random, QComboBox& combo) {
    // An empty list has no item to draw, and below() would be asked for a number out of none.
    if (combo.count() == 0) return;
    if (random.chance(50)) {
        QTest::keyClick(&combo, random.chance(50) ? Qt::Key_Down : Qt::Key_Up);
    } else {
        // A jump emits currentIndexChanged but not activated, while a key press that moves the
        // item emits both, so the two ways reach different handlers. A jump to the item already
        // shown emits neither.
        combo.setCurrentIndex(random.below(combo.count()));
    }
}

// With everything selected, the first typed character replaces the old text. The rest arrives key
// by key, so validators and input masks act on it as they do for a user.
void typeInto(QLineEdit& edit, const QString& text) {
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

// The result is dereferenced unchecked: the window must have this list, as it must have the one
// below.
QTreeWidget& stackList(ActionContext& context) {
    return *context.window.find<QTreeWidget>("meshStackList");
}

QListWidget& layerList(ActionContext& context) {
    return *context.window.find<QListWidget>("layerList");
}

// Clicks (or double-clicks) row `row` of a list view where it is drawn;
// row -1 clears the selection, as a click beside the rows does.
template <typename List, typename Item>
void clickRow(List& list, Item* item, bool twice) {
    // Scrolling comes first because the item's rectangle is in viewport coordinates: for a row out
    // of view its centre would lie outside the viewport and the click would miss it.
    list.scrollToItem(item);
    const QPoint at = list.visualItemRect(item).center();
    if (twice) {
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    } else {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    }
}

// A row outside the list, including -1, clears the selection and returns before any click, so
// twice has no effect then.
void selectStackRow(ActionContext& context, int row, bool twice = false) {
    QTreeWidget& list = stackList(context);
    if (row < 0 || row >= list.topLevelItemCount()) {
        list.clearSelection();
        return;
    }
    clickRow(list, list.topLevelItem(row), twice);
}

void selectLayer(ActionContext& context, int row, bool twice = false) {
    QListWidget& list = layerList(context);
    if (row < 0 || row >= list.count()) {
        list.clearSelection();
        return;
    }
    clickRow(list, list.item(row), twice);
}

// A row of a list, now and then none.
int randomRow(SoakRandom& random, int rows) {
    // For an empty list this still returns 0 or -1. Row 0 is then out of range for selectStackRow
    // and selectLayer, which clear the selection, so callers need no check of their own for an
    // empty list.
    return random.chance(8) ? -1 : random.below(std::max(rows, 1));
}

int entryCount(ActionContext& context) { return int(context.window.object().entryCount()); }

// Tells mappingAction and normalsAction when to stay away from the last entry. An empty stack
// counts as not full, so both commands are also tried with nothing to work on.
bool lastEntryIsFull(ActionContext& context) {
    const CModelObject& object = context.window.object();
    // The count is tested first because back() on an empty stack is undefined.
    return object.entryCount() > 0 &&
           object.meshStack.back().modifierCount() >= uint32_t(kMaxModifiers);
}

// ---- Dialogs ----------------------------------------------------------------------

void editDisplaceDialog(ActionContext& context, QDialog& dialog) {
    SoakRandom& random = context.random;
    // May be zero rounds, in which case the dialog is finished with the values it opened with.
    for (int i = random.between(0, 3); i > 0; --i) {
        switch (random.below(3)) {
            case 0:
                if (auto* combo = in<QComboBox>(dialog, "textureCombo")) pickItem(random, *combo);
                break;
            case 1:
                if (auto* combo = in<QComboBox>(dialog, "operationCombo")) pickItem(random, *combo);
                break;
            default:
                moveSliderIn(context, dialog, "amountSlider");
        }
    }
    // Runs in every case, so the modal dialog does not stay open and hold up the command that
    // opened it.
    clickIn(dialog, "finishButton");
}

void editMappingDialog(ActionContext& context, QDialog& dialog) {
    static constexpr const char* kRadios[] = {"sphereMappingRadio", "linearXRadio", "linearYRadio",
                                              "linearZRadio"};
    SoakRandom& random = context.random;
    // A radio button is chosen before the offsets are moved, and each of the three steps may be
    // left out, so the dialog is also closed with nothing touched.
    if (random.chance(70)) clickIn(dialog, kRadios[random.below(4)]);
    if (random.chance(50)) moveSliderIn(context, dialog, "uOffsetSlider");
    if (random.chance(50)) moveSliderIn(context, dialog, "vOffsetSlider");
    dialog.close();
}

// ---- Mesh stack -------------------------------------------------------------------

void generateSphere(ActionContext& context, int segments, int rings) {
    context.window.click("generateSphereButton");
    auto* dialog = context.window.find<QDialog>("sphereDialog");
    if (dialog == nullptr) return;
    typeInto(*in<QLineEdit>(*dialog, "segmentsEdit"), QString::number(segments));
    typeInto(*in<QLineEdit>(*dialog, "ringsEdit"), QString::number(rings));
    clickIn(*dialog, "sphereGenerateButton");
}

int sphereDetail(SoakRandom& random) {
    // Mostly light, sometimes the most detailed, now and then out of range
    // (the dialog then generates nothing).
    if (random.chance(3)) return random.chance(50) ? 0 : 500;
    // After the out-of-range draws 97 in 100 calls get here: about 78 give a light mesh of 3 to
    // 40, and about 19 draw from the whole range up to kMaxMeshDetail.
    return random.chance(80) ? random.between(3, 40) : random.between(3, kMaxMeshDetail);
}

void sphereAction(ActionContext& context) {
    SoakRandom& random = context.random;
    context.window.click("generateSphereButton");
    auto* dialog = context.window.find<QDialog>("sphereDialog");
    if (dialog == nullptr) return;
    for (const char* slider : {"n1Slider", "n2Slider", "sinPeriodSlider", "cosPeriodSlider"}) {
        if (random.chance(40)) moveSliderIn(context, *dialog, slider);
    }
    if (random.chance(10))
        clickIn(*dialog, random.chance(50) ? "resetExponentsButton" : "resetPeriodsButton");
    // Segments and rings are drawn separately, and one value out of range is enough to stop the
    // dialog from generating. At 3 in 100 each, that happens in about 6 of 100 runs.
    typeInto(*in<QLineEdit>(*dialog, "segmentsEdit"), QString::number(sphereDetail(random)));
    typeInto(*in<QLineEdit>(*dialog, "ringsEdit"), QString::number(sphereDetail(random)));
    clickIn(*dialog, "sphereGenerateButton");
    // Otherwise the dialog is left open, so later actions also run with it on the screen.
    if (random.chance(30)) dialog->close();
}

void quadAction(ActionContext& context) {
    SoakRandom& random = context.random;
    context.window.click("generateQuadButton");
    auto* dialog = context.window.find<QDialog>("quadDialog");
    if (dialog == nullptr) return;
    for (const char* slider : {"columnsSlider", "rowsSlider", "sizeXSlider", "sizeYSlider"}) {
        if (random.chance(40)) moveSliderIn(context, *dialog, slider);
    }
    // Beyond the soak's detail a user drags the subdivisions back.
    for (const char* name : {"columnsSlider", "rowsSlider"}) {
        auto* slider = in<QSlider>(*dialog, name);
        // Ends because each press lowers the value by a page, which needs a slider whose minimum
        // is not above kMaxMeshDetail. The last press may land well below the limit. A missing
        // slider skips the loop.
        while (slider && slider->value() > kMaxMeshDetail)
            QTest::keyClick(slider, Qt::Key_PageDown);
    }
    if (random.chance(10))
        clickIn(*dialog, random.chance(50) ? "resetSubdivisionsButton" : "resetSizeButton");
    clickIn(*dialog, "quadGenerateButton");
    if (random.chance(30)) dialog->close();
}

void displaceAction(ActionContext& context) {
    // The stack's ceiling in this soak is kept here and in cloneAction, by not giving the command
    // at all once the stack is full.
    if (entryCount(context) >= kMaxEntries) return;
    context.window.messages.allow(kDisplaceTitle, MessageAnswer::Ok);
    context.window.withModalDialog([&] { context.window.click("displaceButton"); },
                                   [&](QDialog& dialog) { editDisplaceDialog(context, dialog); });
}

void cloneAction(ActionContext& context) {
    if (entryCount(context) >= kMaxEntries) return;
    context.window.messages.allow(kCloneTitle, MessageAnswer::Ok);
    context.window.click("cloneLastMeshButton");
}

void mappingAction(ActionContext& context) {
    if (lastEntryIsFull(context)) return;
    context.window.withModalDialog([&] { context.window.click("textureMappingButton"); },
                                   [&](QDialog& dialog) { editMappingDialog(context, dialog); });
}

void normalsAction(ActionContext& context) {
    // The same limit as in mappingAction, since both commands work on the last entry's modifiers.
    if (lastEntryIsFull(context)) return;
    context.window.click("normalRecalculationButton");
}

void deleteMeshAction(ActionContext& context) {
    // Allowed before the click, because a box would open while the click is still being handled,
    // with no chance to answer it afterwards.
    context.window.messages.allow(kDeleteMeshTitle, MessageAnswer::Ok);
    // The row may be none, so the command is also given without a selection.
    selectStackRow(context, randomRow(context.random, stackList(context).topLevelItemCount()));
    context.window.click("deleteMeshButton");
}

void modifyMeshAction(ActionContext& context) {
    context.window.messages.allow(kModifyMeshTitle, MessageAnswer::Ok);
    const int row = randomRow(context.random, stackList(context).topLevelItemCount());
    if (row < 0) {
        // A double-click needs a row; with none selected the command is
        // reached through a double-click that selects nothing: skip.
        return;
    }
    // The double-click both selects the row and opens the dialog, so the whole selection is the
    // opening step. With an empty list row is 0 here; selectStackRow then clears the selection and
    // no dialog is asked for.
    context.window.withModalDialog([&] { selectStackRow(context, row, true); },
                                   [&](QDialog& dialog) { editDisplaceDialog(context, dialog); });
}

// Draws from all rows, so the first is also sent up and the last down, where there is no place to
// move to.
void moveStackRowAction(ActionContext& context, const char* button) {
    selectStackRow(context, randomRow(context.random, stackList(context).topLevelItemCount()));
    context.window.click(button);
}

void meshUpAction(ActionContext& context) { moveStackRowAction(context, "meshUpButton"); }
void meshDownAction(ActionContext& context) { moveStackRowAction(context, "meshDownButton"); }
void meshOperationAction(ActionContext& context) { context.window.click("meshOperationButton"); }
void regenerateAction(ActionContext& context) { context.window.click("regenerateAllButton"); }

// ---- Layers -----------------------------------------------------------------------

void addLayer(ActionContext& context, int mode) {
    auto* modes = context.window.find<QComboBox>("renderModeCombo");
    if (modes == nullptr) return;
    // The mode is set before the click, since the button itself says nothing about which mode to
    // add.
    modes->setCurrentIndex(mode);
    context.window.click("addLayerButton");
}

void addLayerAction(ActionContext& context) {
    if (int(context.window.object().layerCount()) >= kMaxLayers) return;
    // Modes are positions in the combo, 0 to 9, the same ten that buildLargestObject adds one
    // after another.
    addLayer(context, context.random.below(10));
}

void deleteLayerAction(ActionContext& context) {
    selectLayer(context, randomRow(context.random, layerList(context).count()));
    context.window.click("deleteLayerButton");
}

void layerUpAction(ActionContext& context) {
    selectLayer(context, randomRow(context.random, layerList(context).count()));
    context.window.click("layerUpButton");
}

void layerDownAction(ActionContext& context) {
    selectLayer(context, randomRow(context.random, layerList(context).count()));
    context.window.click("layerDownButton");
}

void editLayerAction(ActionContext& context) {
    SoakRandom& random = context.random;
    const int layers = layerList(context).count();
    // Tested before the draw: unlike the actions that use randomRow, this one needs an existing
    // row to double-click.
    if (layers == 0) return;
    selectLayer(context, random.below(layers), true);
    auto* dialog = context.window.find<QDialog>("layerPropertiesDialog");
    // A closed dialog can still be found as an object, so being found is not enough: only a
    // visible one is worked on.
    if (dialog == nullptr || !dialog->isVisible()) return;
    static constexpr const char* kLists[] = {
        "layerTypeList",      "textureIdList", "envTextureIdList", "textureModeList",
        "envTextureModeList", "blendSrcList",  "blendDstList",     "cullFaceList",
        "pointSizeList",      "wireSizeList",  "outlineSizeList"};
    for (int i = random.between(1, 4); i > 0; --i) {
        if (random.chance(15)) {
            if (random.chance(70)) {
                context.window.colours.answers.push_back(
                    QColor(random.below(256), random.below(256), random.below(256)));
            } else {
                context.window.colours.answers.push_back(std::nullopt);  // cancelled
            }
            clickIn(*dialog, "colorButton");
            // A disabled colour button leaves its answer unused, and it would then go to the next
            // colour chooser of some other action.
            context.window.colours.answers.clear();
            continue;
        }
        // A list that is disabled is passed over, and the round counts all the same, so fewer
        // changes may be made than were drawn.
        if (auto* list = in<QComboBox>(*dialog, kLists[random.below(int(std::size(kLists)))]);
            list && list->isEnabled()) {
            pickItem(random, *list);
        }
    }
    if (random.chance(40)) clickIn(*dialog, "closeButton");
}

// ---- Textures ---------------------------------------------------------------------

// A copy of `source` cut short at a random length, which no reader accepts.
QString damagedCopy(ActionContext& context, const QString& source, const char* name) {
    // When the source cannot be read, or the copy cannot be opened for writing, the path of the
    // intact source is returned. Callers therefore cannot take the file for damaged just because
    // they asked for it.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return source;
    const QByteArray bytes = in.readAll();
    const QString path = QDir(context.workFolder).filePath(QString::fromLatin1(name));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return source;
    // below() stops one short of the size, so at least one byte is missing: a source of 1000 bytes
    // gives a copy of 0 to 999.
    out.write(bytes.left(bytes.isEmpty() ? 0 : context.random.below(int(bytes.size()))));
    return path;
}

void importAction(ActionContext& context) {
    SoakRandom& random = context.random;
    const QString examples = context.examplesFolder;
    QString path = examples + (random.chance(50) ? "/textures.qdl" : "/showcase.qdl");
    const bool damaged = random.chance(10);
    if (damaged) path = damagedCopy(context, path, "damaged.QDL");
    SoakPresenter& messages = context.window.messages;
    messages.allow(kLibraryErrorTitle, MessageAnswer::Ok);
    messages.allow(kLibraryRemapTitle, MessageAnswer::Ok);
    messages.allow(kLibraryBudgetTitle, MessageAnswer::Ok);
    // The count of refusals so far; comparing it after the command shows whether this import was
    // refused.
    const int refusals = messages.shownByTitle[kLibraryErrorTitle];
    context.window.files.answers = {path};
    // Both ways to the same command, the button and the menu item, get half of the imports each.
    if (random.chance(50)) {
        context.window.click("loadQdlButton");
    } else {
        context.window.trigger(kImportItem);
    }
    context.window.files.answers.clear();
    // Decided by the box that was shown and not by damaged, since damagedCopy may have handed back
    // the intact file. A refused library must leave the object as it was.
    context.expectUnchanged = messages.shownByTitle[kLibraryErrorTitle] > refusals;
}

void textureViewerAction(ActionContext& context) {
    context.window.click("viewTexturesButton");
    auto* dialog = context.window.find<QDialog>("textureViewerDialog");
    if (dialog == nullptr) return;
    if (auto* list = in<QComboBox>(*dialog, "textureList")) pickItem(context.random, *list);
    if (context.random.chance(30)) clickIn(*dialog, "filterCheck");
    if (context.random.chance(60)) clickIn(*dialog, "closeButton");
}

// The Texture Editor, when the window has one: textures and operations added,
// duplicated, deleted and moved, and parameters changed with their controls.
void clickRowOf(QListWidget& list, SoakRandom& random) {
    if (list.count() > 0) clickRow(list, list.item(random.below(list.count())), false);
}

void textureEditorAction(ActionContext& context) {
    SoakRandom& random = context.random;
    // The command may be absent from the window; trigger() then returns false and the action does
    // nothing.
    if (!context.window.trigger("Texture Editor")) return;
    auto* dialog = context.window.find<QDialog>("textureEditorDialog");
    if (dialog == nullptr || !dialog->isVisible()) return;
    context.window.messages.allow(QStringLiteral("Delete Texture"), MessageAnswer::Ok);
    auto* textures = in<QListWidget>(*dialog, "textureList");
    auto* operations = in<QListWidget>(*dialog, "operationList");
    const int textureCount = int(context.window.object().textures.count());
    // "New Texture" (its button, or the list's new-texture row) asks for the
    // size and first operation in a dialog of its own: answered, mostly OK.
    QTimer answer;
    // The click on New Texture does not return while its dialog is open. The timer keeps firing in
    // that dialog's own event loop, and this is what lets the dialog be answered from here.
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* ask = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Answers only the dialog with this name; any other modal window is left to whoever
        // handles it.
        if (ask == nullptr || ask->objectName() != QLatin1String("newTextureDialog")) return;
        if (random.chance(80)) {
            ask->accept();
        } else {
            ask->reject();
        }
    });
    answer.start();
    for (int i = random.between(1, 4); i > 0; --i) {
        // Each of the first five cases gets one round in eight; the default takes the other three,
        // so parameters change most often.
        switch (random.below(8)) {
            case 0:
                if (textures) clickRowOf(*textures, random);
                break;
            case 1:
                if (operations) clickRowOf(*operations, random);
                break;
            case 2: {
                static constexpr const char* kTextureButtons[] = {
                    "newTextureButton", "duplicateTextureButton", "deleteTextureButton",
                    "textureUpButton", "textureDownButton"};
                const int pick = random.below(int(std::size(kTextureButtons)));
                // The first two buttons add a texture, so only they are held back at the limit. A
                // change to the order of the table must keep them in front.
                if (pick < 2 && textureCount >= kMaxTextures) break;
                clickIn(*dialog, kTextureButtons[pick]);
                break;
            }
            case 3: {
                // Add Operation opens a menu: its entries are chosen as a user would.
                auto* menu = in<QMenu>(*dialog, "addOperationMenu");
                if (menu == nullptr || (operations && operations->count() >= kMaxOperations)) break;
                QList<QAction*> entries;
                // Separators and entries without an object name are left out, so each draw lands
                // on an entry that can be named.
                for (QAction* entry : menu->actions())
                    if (!entry->isSeparator() && !entry->objectName().isEmpty())
                        entries.append(entry);
                // Triggers the entry directly, without opening the menu, whose popup would
                // otherwise have to be closed again.
                if (!entries.isEmpty()) entries[random.below(int(entries.size()))]->trigger();
                break;
            }
            case 4: {
                static constexpr const char* kOperationButtons[] = {
                    "deleteOperationButton", "duplicateOperationButton", "operationUpButton",
                    "operationDownButton"};
                const int pick = random.below(int(std::size(kOperationButtons)));
                // Index 1 is the duplicate button, the only one of the four that adds an
                // operation.
                if (pick == 1 && operations && operations->count() >= kMaxOperations) break;
                clickIn(*dialog, kOperationButtons[pick]);
                break;
            }
            default: {
                auto* form = in<QWidget>(*dialog, "parameterForm");
                if (form == nullptr) break;
                // The controls are looked up again in each round, so no pointer is kept across a
                // step that may rebuild the form.
                const QList<QSlider*> sliders = form->findChildren<QSlider*>();
                const QList<QComboBox*> lists = form->findChildren<QComboBox*>();
                // Drop-down lists are used when there are no sliders, and otherwise in three
                // rounds of ten. A form with neither is left alone.
                if (!lists.isEmpty() && (sliders.isEmpty() || random.chance(30))) {
                    pickItem(random, *lists[random.below(int(lists.size()))]);
                } else if (!sliders.isEmpty()) {
                    moveSlider(random, *sliders[random.below(int(sliders.size()))],
                               random.between(1, 4));
                }
            }
        }
    }
    answer.stop();
    if (random.chance(40)) clickIn(*dialog, "closeButton");
}

// ---- Stage slider -----------------------------------------------------------------

QRect sliderHandle(QSlider& slider) {
    // QSlider fills this option in a protected method, so it is built by hand here. The style then
    // returns the handle's rectangle in the slider's own coordinates.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = slider.orientation();
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.sliderPosition = slider.sliderPosition();
    option.sliderValue = slider.value();
    option.singleStep = slider.singleStep();
    option.pageStep = slider.pageStep();
    // Right for a horizontal slider read from left to right, as the drag along x below expects;
    // QSlider itself inverts this flag for a vertical one.
    option.upsideDown = slider.invertedAppearance();
    option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle,
                                          &slider);
}

void stageSliderAction(ActionContext& context) {
    SoakRandom& random = context.random;
    auto* slider = context.window.find<QSlider>("stageSlider");
    if (slider == nullptr) return;
    if (random.chance(30)) {
        moveSlider(random, *slider, random.between(1, 5));
        return;
    }
    // A drag: press on the handle, a few moves, release somewhere.
    QPoint at = sliderHandle(*slider).center();
    // The press has to hit the handle: on the groove beside it, a press moves the slider by the
    // style's own rule and starts no drag.
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    for (int i = random.between(1, 6); i > 0; --i) {
        // Each move starts from the point reached before, and the clamp keeps it on the widget: at
        // x = 150 on a slider 200 wide, a draw of 120 gives 199.
        at.setX(std::clamp(at.x() + random.between(-120, 120), 0, slider->width() - 1));
        QTest::mouseMove(slider, at);
    }
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
}

// ---- History ----------------------------------------------------------------------

// Mostly a step or three, now and then a long run; so the history grows over
// a session and reaches its cap.
int runLength(SoakRandom& random) {
    return random.chance(80) ? random.between(1, 3) : random.between(4, 20);
}

void undoRunAction(ActionContext& context) {
    // The count is tested before the step, so a run takes no more steps than were drawn. It ends
    // early when undoOnce reports that the command did not run, as it may at the start of the
    // history.
    for (int i = runLength(context.random); i > 0 && undoOnce(context); --i) {
    }
}

void redoRunAction(ActionContext& context) {
    for (int i = runLength(context.random); i > 0 && redoOnce(context); --i) {
    }
}

// ---- Files ------------------------------------------------------------------------

QString withObjectExtension(const QString& chosen) {
    // Looks only for a dot in the fourth place from the end, whatever follows it: "save-1" becomes
    // "save-1.QDO", while "save-1.QDO" and "save-1.tga" stay. It has to give the same name as the
    // program, or savedFiles would list paths that do not exist.
    const qsizetype length = chosen.size();
    return length >= 4 && chosen.at(length - 4) == u'.' ? chosen : chosen + ".QDO";
}

void saveAction(ActionContext& context) {
    SoakRandom& random = context.random;
    // Just four names, so saves soon replace earlier files. "save-2" and "save-2.QDO" lead to the
    // same file, which tests the name with and without its extension.
    QString chosen = QDir(context.workFolder).filePath(QString("save-%1").arg(random.below(4)));
    if (random.chance(70)) chosen += ".QDO";
    saveThroughMenu(context, chosen);
}

void loadAction(ActionContext& context) {
    SoakRandom& random = context.random;
    static constexpr const char* kExamples[] = {"rock.qdo",       "orb.qdo",   "planet.qdo",
                                                "terrain.qdo",    "morph.qdo", "debug.qdo",
                                                "bare-sphere.qdo"};
    QString path;
    // Until something has been saved, the examples are the only choice; afterwards they share the
    // loads about evenly with the soak's own files.
    if (!context.savedFiles.empty() && random.chance(50)) {
        path = context.savedFiles[size_t(random.below(int(context.savedFiles.size())))];
    } else {
        path = context.examplesFolder + "/" + kExamples[random.below(int(std::size(kExamples)))];
    }
    if (random.chance(8)) path = damagedCopy(context, path, "damaged.QDO");
    SoakPresenter& messages = context.window.messages;
    // As in importAction, a new refusal box and not the damaged copy decides whether the object
    // must be unchanged.
    const int refusals = messages.shownByTitle[kLoadTitle];
    loadThroughMenu(context, path);
    context.expectUnchanged = messages.shownByTitle[kLoadTitle] > refusals;
}

void newAction(ActionContext& context) {
    const bool yes = context.random.chance(75);
    SoakPresenter& messages = context.window.messages;
    // New asks one question: with unsaved work the unsaved-changes one stands
    // in for its own, and declining it is Cancel.
    messages.allow(kNewTitle, yes ? MessageAnswer::Yes : MessageAnswer::No);
    messages.allow(QString::fromLatin1(kUnsavedTitle),
                   yes ? MessageAnswer::Discard : MessageAnswer::Cancel);
    context.window.trigger(kNewItem);
    // Declined, New must leave the object as it was, whichever of the two questions was asked.
    context.expectUnchanged = !yes;
}

// ---- Viewport, lighting and the other dialogs ---------------------------------------

void viewAction(ActionContext& context) {
    // Check boxes and plain buttons can share one list because both are only clicked; each click
    // flips a check box from wherever the last one left it.
    static constexpr const char* kSwitches[] = {"autoRotateCheck", "showBoundsCheck",
                                                "vertexProgramCheck", "resetButton",
                                                "redrawNowButton"};
    context.window.click(kSwitches[context.random.below(int(std::size(kSwitches)))]);
}

void lightingAction(ActionContext& context) {
    SoakRandom& random = context.random;
    context.window.click("lightingButton");
    auto* dialog = context.window.find<QDialog>("lightingDialog");
    if (dialog == nullptr) return;
    for (const char* slider : {"xSlider", "ySlider", "zSlider"}) {
        if (random.chance(50)) moveSliderIn(context, *dialog, slider);
    }
    if (random.chance(20)) {
        context.window.colours.answers.push_back(
            QColor(random.below(256), random.below(256), random.below(256)));
        clickIn(*dialog, random.chance(50) ? "diffuseColorButton" : "ambientColorButton");
        // Emptied at once, for the same reason as in editLayerAction.
        context.window.colours.answers.clear();
    }
    if (random.chance(10)) clickIn(*dialog, "resetColorsButton");
    if (random.chance(60)) clickIn(*dialog, "closeButton");
}

void screenshotAction(ActionContext& context) {
    context.window.messages.allow(kScreenshotTitle, MessageAnswer::Ok);
    context.window.click("screenshotButton");
}

void vertexShaderAction(ActionContext& context) {
    SoakPresenter& messages = context.window.messages;
    // The box opens while the shader dialog is still up, so it is allowed before the dialog is
    // opened.
    messages.allow(kCompileOkCaption, MessageAnswer::Ok);
    context.window.withModalDialog([&] { context.window.click("vertexShaderButton"); },
                                   [&](QDialog& dialog) {
                                       if (context.random.chance(50))
                                           clickIn(dialog, "compileButton");
                                       // Closes the dialog whether or not it was compiled, so the
                                       // modal call can return.
                                       clickIn(dialog, "okButton");
                                   });
}

void objectInfoAction(ActionContext& context) {
    context.window.withModalDialog([&] { context.window.click("objectInfoButton"); },
                                   [&](QDialog& dialog) { clickIn(dialog, "okButton"); });
}

// Name, weight and function. The weights add up to 103, so "Undo run" with 8 comes up in about 8
// of 100 draws from the full table. A seed replays through this order and these weights: changing
// either changes what an old seed does. Options select by name, so renaming an action changes what
// they match.
constexpr SoakAction kActions[] = {
    {"Generate Sphere", 6, sphereAction},
    {"Generate Quad", 4, quadAction},
    {"QDT displace", 6, displaceAction},
    {"Clone Last Mesh", 4, cloneAction},
    {"Texture Mapping", 4, mappingAction},
    {"Normal Recalculation", 3, normalsAction},
    {"Delete Mesh", 5, deleteMeshAction},
    {"Modify Mesh", 4, modifyMeshAction},
    {"Mesh UP", 3, meshUpAction},
    {"Mesh DN", 3, meshDownAction},
    {"Mesh operation", 1, meshOperationAction},
    {"Regenerate all", 1, regenerateAction},
    {"Add Layer", 4, addLayerAction},
    {"Delete Layer", 3, deleteLayerAction},
    {"Layer UP", 2, layerUpAction},
    {"Layer DN", 2, layerDownAction},
    {"Layer Properties", 6, editLayerAction},
    {"Import QDL", 3, importAction},
    {"Texture Library viewer", 1, textureViewerAction},
    {"Texture Editor", 5, textureEditorAction},
    {"Stage slider", 5, stageSliderAction},
    {"Undo run", 8, undoRunAction},
    {"Redo run", 6, redoRunAction},
    {"Save QDO", 3, saveAction},
    {"Load QDO", 3, loadAction},
    {"New", 2, newAction},
    {"Viewport switch", 2, viewAction},
    {"Lighting", 1, lightingAction},
    {"Screenshot", 1, screenshotAction},
    {"Vertex shader", 1, vertexShaderAction},
    {"Object Info", 1, objectInfoAction},
};

}  // namespace

std::span<const SoakAction> soakActions() { return kActions; }

// The pointers lead into the static table and stay valid for the whole run.
std::vector<const SoakAction*> actionMix(const QStringList& only, const QStringList& leftOut) {
    const auto named = [](const SoakAction& action, const QStringList& parts) {
        const QString name = QString::fromLatin1(action.name);
        return std::any_of(parts.begin(), parts.end(), [&](const QString& part) {
            return name.contains(part, Qt::CaseInsensitive);
        });
    };
    std::vector<const SoakAction*> mix;
    for (const SoakAction& action : kActions) {
        // A name is matched by any part of it, in any case, and leaving out wins over choosing.
        // With only = "mesh" and leftOut = "delete", six names contain "mesh", "Delete Mesh" is
        // dropped and five remain. The result can be empty, which pickAction does not accept.
        if ((only.isEmpty() || named(action, only)) && !named(action, leftOut))
            mix.push_back(&action);
    }
    return mix;
}

const SoakAction& pickAction(SoakRandom& random, const std::vector<const SoakAction*>& mix) {
    int total = 0;
    for (const SoakAction* action : mix) total += action->weight;
    // Needs a mix with at least one action. Walks the weights as stretches of one line: for
    // weights 6, 4 and 6 the total is 16, and a pick of 11 goes to 5, then to 1, which is below 6
    // and returns the third action.
    int pick = random.below(total);
    for (const SoakAction* action : mix) {
        if (pick < action->weight) return *action;
        pick -= action->weight;
    }
    // Not reached while pick is below the total; it gives the function a value on every path.
    return *mix.front();
}

void loadThroughMenu(ActionContext& context, const QString& path) {
    SoakPresenter& messages = context.window.messages;
    // Loading over unsaved work goes ahead and drops that work, so a load is not stopped by the
    // question.
    messages.allow(QString::fromLatin1(kUnsavedTitle), MessageAnswer::Discard);
    messages.allow(kLoadTitle, MessageAnswer::Ok);
    context.window.files.answers = {path};
    context.window.trigger(kLoadItem);
    // If the command never asked for a file, the path would still be queued and would answer the
    // next chooser.
    context.window.files.answers.clear();
}

bool saveThroughMenu(ActionContext& context, const QString& chosen) {
    SoakPresenter& messages = context.window.messages;
    messages.allow(kEmptySaveTitle, MessageAnswer::Ok);
    messages.allow(kSaveTitle, MessageAnswer::Yes);  // replace the file the name becomes
    // Read before the command runs. With an empty stack the program shows its own box and writes
    // no file, so nothing is noted below.
    const bool writes = context.window.object().entryCount() > 0;
    context.window.files.answers = {chosen};
    context.window.trigger(kSaveItem);
    context.window.files.answers.clear();
    if (!writes) return false;
    const QString path = withObjectExtension(chosen);
    context.justSaved = path;
    // Each path is kept once, so a file saved many times is not drawn more often by loadAction
    // than the others.
    if (std::find(context.savedFiles.begin(), context.savedFiles.end(), path) ==
        context.savedFiles.end())
        context.savedFiles.push_back(path);
    return true;
}

namespace {

bool stepHistory(ActionContext& context, const char* command) {
    // Set only while the command runs, so code called from within it can tell a step through the
    // history from an edit.
    context.steppingHistory = true;
    const bool stepped = context.window.trigger(command);
    context.steppingHistory = false;
    // Counts only steps that were taken; an undo or redo that was not available adds nothing.
    if (stepped) ++context.historySteps;
    return stepped;
}

}  // namespace

bool undoOnce(ActionContext& context) { return stepHistory(context, kUndoAction); }
bool redoOnce(ActionContext& context) { return stepHistory(context, kRedoAction); }

// The most detailed quad the soak makes: both subdivisions at the soak's
// most, from which later actions start.
void generateLargestQuad(ActionContext& context) {
    context.window.click("generateQuadButton");
    auto* dialog = context.window.find<QDialog>("quadDialog");
    if (dialog == nullptr) return;
    // Single steps to the right, where quadAction pages down, so the value does not jump past the
    // limit. The slider's maximum must be at least kMaxMeshDetail, or the loop would not end.
    for (const char* name : {"columnsSlider", "rowsSlider"}) {
        auto* slider = in<QSlider>(*dialog, name);
        while (slider && slider->value() < kMaxMeshDetail) QTest::keyClick(slider, Qt::Key_Right);
    }
    clickIn(*dialog, "quadGenerateButton");
    dialog->close();
}

void buildLargestObject(ActionContext& context) {
    SoakWindow& window = context.window;
    // Both bases at their most detailed, whichever holds more.
    generateSphere(context, kMaxMeshDetail, kMaxMeshDetail);
    // Draws the sphere at full detail before the quad follows it.
    window.click("redrawNowButton");
    generateLargestQuad(context);
    // One answer for the one chooser that the click on the library button opens.
    context.window.files.answers = {context.examplesFolder + "/showcase.qdl"};
    window.messages.allow(kLibraryRemapTitle, MessageAnswer::Ok);
    window.click("loadQdlButton");
    window.files.answers.clear();
    // The displace entry is finished with its default values and comes before the clones, which
    // then fill the stack up to kMaxEntries.
    window.withModalDialog([&] { window.click("displaceButton"); },
                           [&](QDialog& dialog) { clickIn(dialog, "finishButton"); });
    while (entryCount(context) < kMaxEntries) window.click("cloneLastMeshButton");
    // Mapping and normals come after the clones, so they go on the last entry of the full stack.
    window.withModalDialog([&] { window.click("textureMappingButton"); },
                           [&](QDialog& dialog) { dialog.close(); });
    window.click("normalRecalculationButton");
    // One layer of each mode, which gives the redraw below all ten to draw.
    for (int mode = 0; mode < 10; ++mode) addLayer(context, mode);
    window.click("redrawNowButton");
    // The same stack once more on the sphere, drawn with every layer.
    generateSphere(context, kMaxMeshDetail, kMaxMeshDetail);
    while (entryCount(context) < kMaxEntries) window.click("cloneLastMeshButton");
    // The layers were added before this second sphere and are not added again, so this redraw
    // depends on them still being there.
    window.click("redrawNowButton");
    window.settle(20);
}

}  // namespace vorpel::soak
