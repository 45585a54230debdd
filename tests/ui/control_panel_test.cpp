// The control panel: the stack list and its rows, the stack and layer
// commands with their rules and messages, and the redraw timer.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include "model/labels.h"
#include "model/stack_evaluation.h"
#include "tests/support/object_recipes.h"
#include "ui/layer_commands.h"
#include "ui/layer_properties_dialog.h"
#include "ui/preview_widget.h"
#include "ui/stack_commands.h"
#include "ui/support/window_fixture.h"

namespace vorpel::test {
namespace {

using Rows = std::vector<std::string>;

MeshModifier modifierOf(uint8_t kind) {
    MeshModifier modifier;
    modifier.kind = kind;
    return modifier;
}

// Builds stacks from nested lists of modifier kinds and reads them back in the same form. For
// example {{}, {N}} is a bare base sphere followed by a clone that carries one modifier, so one
// comparison covers both the entries and the order of their modifiers.
class ControlPanelTest : public WindowFixture {
  protected:
    // A small sphere followed by the given kinds, each carrying the modifiers
    // listed for it, shown in the panel as after a command.
    void buildStack(const std::vector<std::vector<uint8_t>>& modifiers) {
        // The old stack goes first, so a test can call this once per table row. The entry at index
        // 0 is the base sphere; the later ones are clones.
        object().meshStack.clear();
        for (size_t i = 0; i < modifiers.size(); ++i) {
            MeshEntry entry = i == 0 ? recipes::sphereEntry(8, 6) : recipes::cloneEntry();
            for (uint8_t kind : modifiers[i]) entry.addModifier(modifierOf(kind));
            object().addEntry(entry);
        }
        panel().RegenerateAndRedraw();
        panel().RefreshDescriptions();
        panel().RefreshLists();
    }
    // Modifier kinds of every entry, in order.
    std::vector<std::vector<uint8_t>> modifierKinds() {
        // Only kinds are collected. An entry without modifiers still adds an empty list, which
        // keeps the outer index equal to the entry's position.
        std::vector<std::vector<uint8_t>> kinds;
        for (const MeshEntry& entry : object().meshStack) {
            std::vector<uint8_t> own;
            for (const MeshModifier& modifier : entry.modifiers) own.push_back(modifier.kind);
            kinds.push_back(own);
        }
        return kinds;
    }
};

TEST_F(ControlPanelTest, StackListShowsEntriesFollowedByTheirModifiers) {
    MeshEntry sphere = recipes::sphereEntry();
    sphere.addModifier(modifierOf(TextureMapping));
    sphere.addModifier(modifierOf(NormalRecalculation));
    object().addEntry(sphere);
    panel().RegenerateAndRedraw();
    panel().RefreshDescriptions();
    panel().RefreshMeshList();
    // Each entry takes one row and each of its modifiers another, marked with a plus sign and
    // numbered from 0.
    EXPECT_EQ(stackRows(), (Rows{"[0] Base: Sphere|[50-50-50-50-10000-10000]",
                                 "+ [0] Text. Mapping|", "+ [1] Norm. Rec|"}));
    // The counts fit a closed sphere of 50 by 50: 49 rings of 50 vertices and two poles make 2452
    // vertices, and 2 * 50 * 49 makes 4900 triangles.
    EXPECT_EQ(find<QLabel>("polygonsLabel").text(), "4900");
    EXPECT_EQ(find<QLabel>("vertexLabel").text(), "2452");
}

TEST_F(ControlPanelTest, RowToStackPositionWalksEntriesAndModifiers) {
    buildStack({{}, {NormalRecalculation, NormalRecalculation}, {NormalRecalculation}});
    // Row 0 is the base, row 1 is entry 1 and rows 2 and 3 are its modifiers, row 4 is entry 2 and
    // row 5 its modifier. A second member of -1 means the entry itself. Row 6 is past the end and
    // gives the base position.
    const StackRow kExpected[] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {2, -1}, {2, 0}, {0, -1}};
    for (int row = 0; row < 7; ++row) {
        EXPECT_EQ(RowToStackPosition(object(), row), kExpected[row]) << "row " << row;
    }
    // No selection gives the same answer as the base row, so a caller that must tell the two apart
    // has to look at the row number as well.
    EXPECT_EQ(RowToStackPosition(object(), -1), (StackRow{0, -1}));
}

TEST_F(ControlPanelTest, DeleteMeshRefusesNoRowAndTheBaseRow) {
    buildStack({{NormalRecalculation}, {}});
    struct Refusal {
        int row;
        const char* text;
    };
    // The two rows map to the same stack position but must give different messages.
    const Refusal kRefusals[] = {
        {-1, "Nothing selected!"},
        {0, "Base object cannot be deleted.\nPress \"Generate\" to reset the mesh."},
    };
    for (const Refusal& refusal : kRefusals) {
        // Emptied for each case, so that the size check below counts only the message of this
        // click.
        messages.messages.clear();
        selectStackRow(refusal.row);
        click("deleteMeshButton");
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].title, "QDT Del Mesh");
        EXPECT_EQ(messages.messages[0].text, refusal.text);
        EXPECT_EQ(messages.messages[0].icon, MessageIcon::Warning);
        // A refusal must leave the stack alone; both entries are still there.
        EXPECT_EQ(object().entryCount(), 2u);
    }
    // Row 1 is the base entry's modifier: it goes, the entries stay.
    selectStackRow(1);
    click("deleteMeshButton");
    EXPECT_EQ(modifierKinds(), (std::vector<std::vector<uint8_t>>{{}, {}}));
    EXPECT_EQ(stackRows().size(), 2u);
}

TEST_F(ControlPanelTest, DoubleClickOnTheBaseRowRefusesWithTheModifyTitle) {
    buildStack({{}, {}});
    selectStackRow(0);
    // The command is called directly here, without sending a mouse event. It refuses the base row
    // as deletion does, but under its own title.
    ModifyMeshCommand(panel());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].title, "QDT Modify Mesh");
}

TEST_F(ControlPanelTest, UpAndDownFollowTheStackRules) {
    using Kinds = std::vector<std::vector<uint8_t>>;
    constexpr uint8_t N = NormalRecalculation;
    constexpr uint8_t T = TextureMapping;
    struct MoveCase {
        const char* name;
        Kinds before;
        int row;
        bool up;
        Kinds after;
    };
    // Rows count entries and modifiers together: in {{}, {N}, {T}} row 4 is the T of entry 2. A
    // modifier that crosses into a neighbour is appended after the modifiers already there, in
    // both directions, so moving T down into {N} gives {N, T} and not {T, N}. The first case gives
    // entry 1 a modifier so that an exchange with the base would show.
    const MoveCase kMoves[] = {
        {"EntryOneStaysBelowTheBase", {{}, {N}, {}}, 1, true, {{}, {N}, {}}},
        {"ModifierZeroOfEntryTwoJoinsEntryOne", {{}, {N}, {T}}, 4, true, {{}, {N, T}, {}}},
        {"ModifierMovesUpWithinItsEntry", {{}, {N, T}, {}}, 3, true, {{}, {T, N}, {}}},
        {"LastModifierOfEntryOneJoinsEntryTwo", {{}, {N, T}, {N}}, 3, false, {{}, {N}, {N, T}}},
        {"LastModifierOfTheLastEntryStays", {{}, {}, {N}}, 3, false, {{}, {}, {N}}},
        {"NothingSelectedMovesNothing", {{N}, {}}, -1, true, {{N}, {}}},
    };
    for (const MoveCase& move : kMoves) {
        buildStack(move.before);
        selectStackRow(move.row);
        // This counts frames drawn by the preview. It is read after the stack is built and the row
        // selected, so those redraws cannot satisfy the check below.
        const int evaluationsBefore = frame().preview().framesDrawn();
        click(move.up ? "meshUpButton" : "meshDownButton");
        EXPECT_EQ(modifierKinds(), move.after) << move.name;
        EXPECT_GT(frame().preview().framesDrawn(), evaluationsBefore)
            << move.name << ": redrawn also when still";
    }
}

TEST_F(ControlPanelTest, EntriesExchangeButTheBaseAndTheLastStay) {
    buildStack({{}, {}, {}});
    // The kind is written straight into the entry, past the panel's commands, so the descriptions
    // and the list have to be refreshed by hand.
    object().meshStack[1].kind = Displace;  // tell entries 1 and 2 apart
    panel().RefreshDescriptions();
    panel().RefreshMeshList();
    // No entry has modifiers here, so the row number equals the entry's index.
    selectStackRow(1);
    click("meshDownButton");
    EXPECT_EQ(object().meshStack[2].kind, Displace);
    // The Displace entry is now the last one, and moving it down must change nothing.
    selectStackRow(2);
    click("meshDownButton");
    EXPECT_EQ(object().meshStack[2].kind, Displace) << "the last entry does not move down";
    selectStackRow(2);
    click("meshUpButton");
    EXPECT_EQ(object().meshStack[1].kind, Displace);
    // The row text has followed the entry back to index 1, without a refresh by the test.
    EXPECT_EQ(stackRows()[1], "[1] Displace|[TexID: 0-Opp:0-Amount:0]");
}

TEST_F(ControlPanelTest, MeshEffectsOnAnEmptyStack) {
    // These two buttons do nothing on an empty stack and show no message, unlike displacement and
    // cloning below, which ask for an object.
    click("textureMappingButton");
    click("normalRecalculationButton");
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(object().entryCount(), 0u);

    click("displaceButton");
    click("cloneLastMeshButton");
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].title, "QDT Displace texture");
    EXPECT_EQ(messages.messages[0].text, "You should create an object first");
    EXPECT_EQ(messages.messages[1].title, "Mesh Clone");
    EXPECT_EQ(messages.messages[1].text, "You should create an object first");

    // With an object present, displacement gets as far as the missing texture library. On the
    // empty stack both were missing, and the message about the object came first. The refusal adds
    // no entry.
    buildStack({{}});
    messages.messages.clear();
    click("displaceButton");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "You should load a texture library first");
    EXPECT_EQ(object().entryCount(), 1u);
}

TEST_F(ControlPanelTest, MeshOperationButtonFlipsTheNextDisplacement) {
    // The first click must give SUB, so the panel starts in ADD; the second click returns to it.
    click("meshOperationButton");
    EXPECT_EQ(find<QPushButton>("meshOperationButton").text(), "Mesh operation: SUB");
    EXPECT_TRUE(panel().renderer().settings.displaceSubtract);
    click("meshOperationButton");
    EXPECT_EQ(find<QPushButton>("meshOperationButton").text(), "Mesh operation: ADD");
}

TEST_F(ControlPanelTest, NewLayersTakeTheDefaultsOfTheirMode) {
    struct LayerCase {
        uint8_t mode;
        uint8_t textureExtra0;
        uint16_t cullFace;
    };
    // The textured and the flat shaded mode start with 10 in the first extra texture value, and
    // the outline mode culls back faces. The lights mode has neither, which shows that the
    // defaults depend on the mode.
    const LayerCase kLayers[] = {
        {Textured, 10, 0}, {ShadedFN, 10, 0}, {Outline, 0, gl::kBack}, {LightsEnable, 0, 0}};
    for (const LayerCase& layer : kLayers) {
        // The mode value is used as the combo box index, so the entries of the box must stay in
        // the order of the mode values.
        find<QComboBox>("renderModeCombo").setCurrentIndex(layer.mode);
        click("addLayerButton");
        // Fetched again in each round, because the next click adds to the same container and may
        // move its elements.
        const Layer& added = object().layers.back();
        EXPECT_EQ(added.renderMode, layer.mode);
        EXPECT_EQ(added.textureExtra[0], layer.textureExtra0) << renderModeLabel(layer.mode);
        EXPECT_EQ(added.cullFace, layer.cullFace) << renderModeLabel(layer.mode);
        // The new layer must point at the texture library of this very object, so the addresses
        // are compared and not the contents.
        EXPECT_EQ(added.textures, &object().textures);
        EXPECT_EQ(layerRows().back(), renderModeLabel(layer.mode));
    }
}

TEST_F(ControlPanelTest, LayerUpAndDownStopAtTheEndsAndDeleteTakesTheSelection) {
    find<QComboBox>("renderModeCombo").setCurrentIndex(Wireframe);
    click("addLayerButton");
    // The fixture's object already holds one "Shaded VN" layer; the new one goes below it.
    EXPECT_EQ(layerRows(), (Rows{"Shaded VN", "Wireframe"}));
    // Up on the first layer and down on the last must both leave the order as it is.
    selectLayer(0);
    click("layerUpButton");
    selectLayer(1);
    click("layerDownButton");
    EXPECT_EQ(layerRows(), (Rows{"Shaded VN", "Wireframe"}));
    selectLayer(1);
    click("layerUpButton");
    EXPECT_EQ(layerRows(), (Rows{"Wireframe", "Shaded VN"}));
    // With no layer selected, the delete button removes nothing.
    selectLayer(-1);
    click("deleteLayerButton");
    EXPECT_EQ(object().layerCount(), 2u);
    selectLayer(0);
    click("deleteLayerButton");
    EXPECT_EQ(layerRows(), Rows{"Shaded VN"});
}

TEST_F(ControlPanelTest, DoubleClickedLayerIsEditedAndFollowedThroughMovesAndDeletion) {
    find<QComboBox>("renderModeCombo").setCurrentIndex(Wireframe);
    click("addLayerButton");
    auto& list = find<QListWidget>("layerList");
    // The item's rectangle is in viewport coordinates, so the mouse events go to the viewport and
    // not to the list itself.
    const QPoint second = list.visualItemRect(list.item(1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      second);  // the view needs the press first
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, second);
    auto* dialog = panel().findChild<CLayerPropertiesDlg*>("layerPropertiesDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->attachedLayer(), std::optional<uint32_t>(1));

    // This acts on the row that the mouse click selected. The layer moves from index 1 to 0, and
    // the dialog's index has to move with it.
    click("layerUpButton");
    EXPECT_EQ(dialog->attachedLayer(), std::optional<uint32_t>(0))
        << "the dialog follows its layer";
    selectLayer(0);
    click("deleteLayerButton");
    // The remaining layer has taken index 0. If the dialog kept its old index, it would go on to
    // edit that other layer.
    EXPECT_FALSE(dialog->attachedLayer().has_value()) << "a deleted layer is never edited";
}

TEST(RedrawTimerRule, PeriodDoublesTheDrawTimeOnlyWhenADrawTakesLonger) {
    struct TimerCase {
        int period, renderTime, next;
    };
    // A draw of 150 ms on a 100 ms period gives 2 * 150 = 300. A draw that takes exactly the
    // period leaves it unchanged, and a faster one does not shorten it, as 300 with 200 shows.
    const TimerCase kTicks[] = {
        {100, 150, 300}, {300, 200, 300}, {100, 100, 100}, {100, 0, 100}, {300, 301, 602}};
    for (const TimerCase& tick : kTicks) {
        EXPECT_EQ(NextRedrawPeriod(tick.period, tick.renderTime), tick.next)
            << tick.period << "/" << tick.renderTime;
    }
}

TEST_F(ControlPanelTest, AutoRedrawOffAndOnPutsThePeriodBack) {
    // The setting and the running timer both get a period other than 100, so the return to 100
    // below is a real change.
    panel().renderer().settings.redrawPeriodMs = 300;
    panel().redrawTimer().start(300);
    click("autoRedrawCheck");
    EXPECT_FALSE(panel().redrawTimer().isActive());
    EXPECT_FALSE(panel().renderer().settings.autoRedraw);
    click("autoRedrawCheck");
    EXPECT_TRUE(panel().redrawTimer().isActive());
    EXPECT_EQ(panel().redrawTimer().interval(), 100);
    EXPECT_EQ(panel().renderer().settings.redrawPeriodMs, 100);
    // A tick shows the render time of its draw.
    QTest::qWait(250);
    // The wait runs the event loop, without which no tick would arrive, and 250 ms leaves room for
    // more than one period of 100 ms.
    EXPECT_FALSE(find<QLineEdit>("renderTimeEdit").text().isEmpty());
}

TEST_F(ControlPanelTest, ResetPutsTheCameraBackForOneDrawOnly) {
    Camera& camera = panel().renderer().camera;
    camera.distance = 7.0f;
    camera.angleY = 30.0f;
    camera.lastMouseX = 12;
    click("resetButton");
    EXPECT_EQ(camera.distance, 3.0f);
    EXPECT_EQ(camera.angleY, 0.0f);
    // The reset covers the view only; the remembered mouse position stays.
    EXPECT_EQ(camera.lastMouseX, 12);
    // The request flag is already cleared when the click returns, so later draws keep whatever
    // view the user turns to.
    EXPECT_FALSE(panel().renderer().settings.resetView);
}

TEST_F(ControlPanelTest, DraggingInThePreviewTurnsTheCamera) {
    CPerspective& preview = frame().preview();
    const auto move = [&preview](QPoint at, Qt::MouseButtons buttons,
                                 Qt::KeyboardModifiers keys = Qt::NoModifier) {
        // A move event has no button of its own, hence NoButton; the buttons held down go in the
        // next argument. sendEvent delivers at once, so each move is handled before the next one
        // is sent.
        QMouseEvent event(QEvent::MouseMove, QPointF(at), preview.mapToGlobal(QPointF(at)),
                          Qt::NoButton, buttons, keys);
        QApplication::sendEvent(&preview, &event);
    };
    const int framesBefore = preview.framesDrawn();
    move({50, 50}, Qt::NoButton);
    move({50, 50}, Qt::LeftButton);  // the first event of a drag only records
    move({60, 54}, Qt::LeftButton);
    move({70, 54}, Qt::LeftButton, Qt::ControlModifier);
    move({70, 64}, Qt::MiddleButton);
    const Camera& camera = panel().renderer().camera;
    // The left drag from (50, 50) to (60, 54) turns 10 about Y and 4 about X, one degree per
    // pixel. With Ctrl, 10 pixels sideways turn about Z instead. The middle button's 10 pixels
    // downwards bring the distance to 4, one more than a reset gives.
    EXPECT_EQ(camera.angleY, 10.0f);
    EXPECT_EQ(camera.angleX, 4.0f);
    EXPECT_EQ(camera.angleZ, 10.0f);
    EXPECT_FLOAT_EQ(camera.distance, 4.0f);
    // Three of the five events change the camera: the two left drags after the first and the
    // middle one. Other redraws may add to the count, so it is a lower bound.
    EXPECT_GE(preview.framesDrawn() - framesBefore, 3) << "every camera change draws at once";
}

}  // namespace
}  // namespace vorpel::test
