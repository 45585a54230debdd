#include "ui/resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function of the global namespace: call it from there.
static void initVorpelQrc() { Q_INIT_RESOURCE(vorpel); }

namespace vorpel {

void initModelerResources() {
    static const bool registered = (initVorpelQrc(), true);
    (void)registered;
}

}  // namespace vorpel
