#pragma once
// The offer, at start, of the object a crashed session was editing.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

namespace vorpel {

class Autosave;

inline constexpr const char* kRestoreTitle = "Restore autosaved object";

// Asks whether to restore the autosave of a session that crashed, when
// there is one, naming the file its object belonged to. On Yes, restore()
// gets the autosave's QDO bytes and that file (empty: none) and says whether
// they were restored (an error message follows when not). Either way the
// offered autosave is then discarded. Returns whether it was restored.
bool offerAutosavedObject(
    QWidget* parent, Autosave& autosave,
    const std::function<bool(std::vector<uint8_t>, const QString& document)>& restore);

}  // namespace vorpel
