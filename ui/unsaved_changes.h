#pragma once
// The question before unsaved changes would be lost (closing, "New", "Load
// QDO", a dropped or recent object): Save, Discard or Cancel.

#include <QString>
#include <functional>

class QWidget;

namespace vorpel {

inline constexpr const char* kUnsavedTitle = "Unsaved changes";

// Asks "<name> has unsaved changes. Save them <action>?" (name: the file's
// name, or "The new object" when documentPath is empty). Returns true when
// the object may be replaced: Discard, or Save when save() returns true (it
// saved; a cancelled or refused save keeps the object). Cancel gives false.
bool maySaveOrDiscard(QWidget* parent, const QString& documentPath, const QString& action,
                      const std::function<bool()>& save);

}  // namespace vorpel
