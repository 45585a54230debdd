#pragma once
// Files dropped on the main window: the first local QDO or QDL file of a
// drag is opened, as a recent file is.

#include <QString>

class QMimeData;

namespace vorpel {

// The first local file of a drag that Vorpel opens (a .QDO or .QDL name, in
// any case), or an empty string.
QString droppedFile(const QMimeData* mime);

}  // namespace vorpel
