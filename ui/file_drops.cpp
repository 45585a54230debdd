/*
 * Walks a drag's URLs in their order, passing over web links and unlisted kinds, so one file at
 * most results.
 */
#include "ui/file_drops.h"

#include <QMimeData>
#include <QUrl>

#include "ui/recent_files.h"

namespace vorpel {

QString droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && RecentFiles::isListedKind(url.toLocalFile())) {
            return url.toLocalFile();
        }
    }
    return {};
}

}  // namespace vorpel
