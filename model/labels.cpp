/*
 * Turns kinds and parameters into display texts by looking up rows in the kind tables.
 * RefreshDescriptions writes them into an object's layers and entries, so it has to run again
 * after an edit.
 */
#include "model/labels.h"

#include "model/entry_fields.h"
#include "model/model_object.h"

namespace vorpel {

const char* entryKindLabel(int8_t kind) {
    const EntryKindRow* row = entryKindRow(kind);
    return row ? row->label : kUnknownLabel;
}

const char* modifierLabel(uint8_t kind) {
    const ModifierKindRow* row = modifierKindRow(kind);
    return row ? row->label : kUnknownLabel;
}

std::string entryDescription(const MeshEntry& entry, uint32_t index) {
    const EntryKindRow* row = entryKindRow(entry.kind);
    if (row == nullptr) return {};
    std::string text;
    if (entry.kind == CloneMesh) {
        // The signed cast makes index 0 give -1 instead of wrapping; index 3 names entry 2.
        text = "[Cloned mesh: " + std::to_string(static_cast<int>(index) - 1) + "]";
    } else {
        text = "[";
        for (const DescribedField& part : row->description) {
            // Comparing addresses finds the first part, so dashes stand only between values.
            if (&part != row->description.data()) text += "-";
            text += part.prefix + std::to_string(part.field->get(entry));
        }
        text += "]";
    }
    if (text.size() > kEntryDescriptionCapacity) text.resize(kEntryDescriptionCapacity);
    return text;
}

void RefreshDescriptions(CModelObject& object) {
    for (Layer& layer : object.layers) layer.name = renderModeLabel(layer.renderMode);
    for (uint32_t i = 0; i < object.entryCount(); ++i) {
        MeshEntry& entry = object.meshStack[i];
        entry.name = entryKindLabel(entry.kind);
        // entryDescription returns empty text for an unknown kind, which would erase the
        // description the entry keeps.
        if (entryKindRow(entry.kind) != nullptr) entry.description = entryDescription(entry, i);
    }
}

}  // namespace vorpel
