/*
 * Carries out the mesh stack commands on the object behind a CControls panel. A command first
 * checks what it needs, by warning or by returning quietly, then changes the stack through
 * CModelObject or the stack editing functions and has the panel rebuild its lists. Commands for a
 * selected row translate it with RowToStackPosition() into an entry and a modifier index, where a
 * negative modifier means the entry itself. The displace and mapping commands add their item first
 * and then open a modal dialog on its index.
 */
#include "ui/stack_commands.h"

#include <QString>

#include "model/model_object.h"
#include "model/stack_editing.h"
#include "render/preview_renderer.h"
#include "ui/control_panel.h"
#include "ui/displace_dialog.h"
#include "ui/mapping_dialog.h"
#include "ui/message_presenter.h"

namespace vorpel {
namespace {

const QString kCreateFirst = QStringLiteral("You should create an object first");
const QString kLoadLibraryFirst = QStringLiteral("You should load a texture library first");
const QString kNothingSelected = QStringLiteral("Nothing selected!");
const QString kBaseCannotGo =
    QStringLiteral("Base object cannot be deleted.\nPress \"Generate\" to reset the mesh.");
const QString kDisplaceTitle = QStringLiteral("QDT Displace texture");
const QString kCloneTitle = QStringLiteral("Mesh Clone");
const QString kDeleteTitle = QStringLiteral("QDT Del Mesh");
const QString kModifyTitle = QStringLiteral("QDT Modify Mesh");

void warn(CControls& panel, const QString& title, const QString& text) {
    showMessage(&panel, MessageIcon::Warning, title, text);
}

// Delete and modify act on a selected row that is not the base entry's own row.
bool selectedRowEditable(CControls& panel, const QString& title) {
    // Warns by itself, so a caller just returns on false. Row -1 stands for no selection and row 0
    // for the base entry, which has its own message.
    const int row = panel.selectedStackRow();
    if (row < 0) {
        warn(panel, title, kNothingSelected);
        return false;
    }
    if (row == 0) {
        warn(panel, title, kBaseCannotGo);
        return false;
    }
    return true;
}

// Needs a stack that is not empty, as back() has no result otherwise; the callers test
// entryCount() first.
MeshEntry& lastEntry(CModelObject& object) { return object.meshStack.back(); }

// Moves end like every stack command: labels, list, evaluation, one edit.
void finishMove(CControls& panel, const QString& what) {
    // Labels come first because a move changes positions, and the numbers in clone labels depend
    // on them.
    panel.RefreshDescriptions();
    panel.RefreshMeshList();
    panel.RegenerateAndRedraw();
    panel.ObjectEdited(what, -1);
}

}  // namespace

void DisplaceMeshCommand(CControls& panel) {
    CModelObject& object = panel.object();
    if (object.entryCount() == 0) return warn(panel, kDisplaceTitle, kCreateFirst);
    if (object.textures.count() == 0) return warn(panel, kDisplaceTitle, kLoadLibraryFirst);

    MeshEntry entry(&object.textures);
    entry.kind = Displace;
    // The toggle's state is copied into the entry here. Flipping the toggle later leaves this
    // entry's operation alone.
    entry.displace.operation = panel.renderer().settings.displaceSubtract ? 1 : 0;
    entry.displace.textureId = 1;
    entry.displace.amount = 255;
    // addEntry() returns the new number of entries, so the added one sits at count - 1: with a
    // base and one effect before, count is 3 and the dialog edits entry 2.
    const int count = object.addEntry(entry);
    // Reported before the dialog opens, so that adding the entry is an edit of its own, ahead of
    // whatever the dialog changes.
    panel.ObjectEdited(QStringLiteral("Displace Mesh"), -1);

    CDisplaceDlg dialog(panel, static_cast<uint32_t>(count - 1), &panel);
    dialog.exec();

    // exec() returns once the dialog is closed; mesh and lists are then brought up to date with
    // the values left in the entry.
    panel.RegenerateAndRedraw();
    panel.RefreshDescriptions();
    panel.RefreshMeshList();
}

void CloneLastMeshCommand(CControls& panel) {
    CModelObject& object = panel.object();
    if (object.entryCount() == 0) return warn(panel, kCloneTitle, kCreateFirst);

    MeshEntry entry(&object.textures);
    entry.kind = CloneMesh;
    object.addEntry(entry);
    panel.RegenerateAndRedraw();
    panel.RefreshDescriptions();
    panel.RefreshMeshList();
    panel.ObjectEdited(QStringLiteral("Clone Mesh"), -1);
}

void TextureMappingCommand(CControls& panel) {
    CModelObject& object = panel.object();
    if (object.entryCount() == 0) return;

    // Starts from the mapping in effect after the last evaluation.
    const MeshModifier mapping{TextureMapping, object.result.mappingType, object.result.uOffset,
                               object.result.vOffset};
    // The modifier joins the last entry, and the returned count gives its index: the first
    // modifier of an entry returns 1 and is edited as modifier 0.
    const int count = lastEntry(object).addModifier(mapping);
    panel.ObjectEdited(QStringLiteral("Texture Mapping"), -1);

    CMappingDlg dialog(panel, object.entryCount() - 1, static_cast<uint32_t>(count - 1), &panel);
    dialog.exec();

    panel.RegenerateAndRedraw();
    panel.RefreshMeshList();
}

void NormalRecalculationCommand(CControls& panel) {
    CModelObject& object = panel.object();
    if (object.entryCount() == 0) return;

    MeshModifier recalculation;
    recalculation.kind = NormalRecalculation;
    // This modifier is added with no values besides its kind, so there is no dialog and the
    // command finishes at once.
    lastEntry(object).addModifier(recalculation);
    panel.RefreshDescriptions();
    panel.RefreshMeshList();
    panel.RegenerateAndRedraw();
    panel.ObjectEdited(QStringLiteral("Normal Recalculation"), -1);
}

void ToggleMeshOperationCommand(CControls& panel) {
    // A reference into the renderer's settings, so the flip is stored there, where
    // DisplaceMeshCommand() reads it.
    bool& subtract = panel.renderer().settings.displaceSubtract;
    subtract = !subtract;
    panel.showMeshOperation();
}

void DeleteMeshCommand(CControls& panel) {
    if (!selectedRowEditable(panel, kDeleteTitle)) return;
    CModelObject& object = panel.object();
    const StackRow row = RowToStackPosition(panel.object(), panel.selectedStackRow());
    // The stack's own rules keep the base entry, whatever row the list reports.
    if (row.modifier < 0) {
        removeStackEntry(object, row.entry);
    } else {
        removeStackModifier(object, row.entry, static_cast<uint32_t>(row.modifier));
    }
    // Labels are left as they are: a clone behind a removed entry keeps its
    // number until the next command that rebuilds them.
    panel.RegenerateAndRedraw();
    panel.RefreshMeshList();
    panel.ObjectEdited(QStringLiteral("Delete Mesh"), -1);
}

void ModifyMeshCommand(CControls& panel) {
    if (!selectedRowEditable(panel, kModifyTitle)) return;
    CModelObject& object = panel.object();
    const StackRow row = RowToStackPosition(panel.object(), panel.selectedStackRow());
    // Modifiers are not edited from here; the command ends before any list is rebuilt.
    if (row.modifier >= 0) return;

    // Sphere and quad parameters are edited through their generate dialogs.
    if (object.meshStack[row.entry].kind == Displace) {
        CDisplaceDlg dialog(panel, row.entry, &panel);
        dialog.exec();
    }
    panel.RefreshDescriptions();
    panel.RefreshMeshList();
}

void MoveStackRowUpCommand(CControls& panel) {
    CModelObject& object = panel.object();
    const StackRow row = RowToStackPosition(panel.object(), panel.selectedStackRow());
    // The selected row decides what moves: an entry within the stack, or a modifier by its index
    // within row.entry.
    if (row.modifier < 0) {
        moveEntryUp(object, row.entry);
    } else {
        moveModifierUp(object, row.entry, static_cast<uint32_t>(row.modifier));
    }
    finishMove(panel, QStringLiteral("Move Up"));
}

void MoveStackRowDownCommand(CControls& panel) {
    CModelObject& object = panel.object();
    const StackRow row = RowToStackPosition(panel.object(), panel.selectedStackRow());
    if (row.modifier < 0) {
        moveEntryDown(object, row.entry);
    } else {
        moveModifierDown(object, row.entry, static_cast<uint32_t>(row.modifier));
    }
    finishMove(panel, QStringLiteral("Move Down"));
}

}  // namespace vorpel
