// vorpel: the modeler's window. An optional QDO file named on the command
// line is loaded at start, a QDL file imported.
#include <QApplication>
#include <QCommandLineParser>

#include "base/version.h"
#include "session/object_session.h"
#include "ui/main_window.h"
#include "ui/resources.h"
#include "ui/shared_colormap.h"
#include "ui/surface_format.h"

int main(int argc, char** argv) {
    vorpel::useModelerSurfaceFormat();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorpel"));
    QCoreApplication::setApplicationName(QStringLiteral("Vorpel"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(vorpel::kVorpelVersion));
    vorpel::initModelerResources();
    vorpel::useDefaultColormapForWindows(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Vorpel, a modeler of small procedural 3D objects."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A QDO object to load or a QDL library to import."),
                                 QStringLiteral("[file]"));
    parser.process(app);

    // The one edited object lives longer than the window that edits it.
    vorpel::ObjectSession session;
    vorpel::CMainFrame frame(session);
    frame.rememberLayout();
    if (!frame.create()) return 1;
    frame.keepWork();
    frame.show();
    if (!parser.positionalArguments().isEmpty())
        frame.openFile(parser.positionalArguments().front());
    return app.exec();
}
