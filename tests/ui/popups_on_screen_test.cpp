// Popups and message boxes opened from a dialog, looked at on the screen
// itself (the X server's root window, as `xwd -root` and QScreen grab it),
// not by asking the widget to draw itself.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <functional>

#include "ui/layer_properties_dialog.h"
#include "ui/shared_colormap.h"
#include "ui/support/window_fixture.h"
#include "ui/vertex_shader_dialog.h"

namespace vorpel {
namespace {

// The screen as `xwd -root` writes it (a null image when xwd is missing).
// An XWD file: a header of big-endian 32-bit fields, the window name, the
// colour table, then the pixels in the header's byte order.
QImage xwdScreen() {
    if (QStandardPaths::findExecutable(QStringLiteral("xwd")).isEmpty()) return {};
    QProcess xwd;
    xwd.start(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    if (!xwd.waitForFinished(20000) || xwd.exitCode() != 0) return {};
    const QByteArray bytes = xwd.readAllStandardOutput();
    constexpr int kHeaderFields = 25;
    if (bytes.size() < kHeaderFields * 4) return {};
    auto field = [&bytes](int index) {
        return qFromBigEndian<quint32>(bytes.constData() + 4 * index);
    };
    const quint32 headerSize = field(0), width = field(4), height = field(5),
                  lsbFirst = field(7) == 0;
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const qsizetype pixelsAt = qsizetype(headerSize) + qsizetype(colours) * 12;
    // With windows of several visuals on the screen, xwd writes 24-bit pixels.
    const quint32 pixelBytes = bitsPerPixel / 8;
    if ((pixelBytes != 3 && pixelBytes != 4) ||
        pixelsAt + qsizetype(bytesPerLine) * height > bytes.size())
        return {};
    QImage screen(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(bytes.constData() + pixelsAt +
                                                         qsizetype(bytesPerLine) * y);
        for (quint32 x = 0; x < width; ++x) {
            const uchar* at = row + pixelBytes * x;
            quint32 pixel = 0;
            for (quint32 i = 0; i < pixelBytes; ++i)
                pixel |= quint32(at[lsbFirst ? i : pixelBytes - 1 - i]) << (8 * i);
            screen.setPixel(int(x), int(y), pixel | 0xff000000u);
        }
    }
    return screen;
}

// The share of pixels in `area` of the screen picture that are not black.
double drawnShare(const QImage& screen, const QRect& area) {
    const QRect inside = area.intersected(screen.rect());
    if (inside.isEmpty()) return 0;
    int drawn = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            drawn += qGray(screen.pixel(x, y)) > 24;
    return double(drawn) / double(inside.width() * inside.height());
}

// Other test programs share the virtual screen: grab again, the window
// raised, until it shows or the attempts run out.
double bestShareOnScreen(QWidget& window, const std::function<QImage()>& grab) {
    double best = 0;
    for (int attempt = 0; attempt < 5 && best < 0.9; ++attempt) {
        window.raise();
        QTest::qWait(150);
        const QImage screen = grab();
        if (screen.isNull()) return -1;
        best = std::max(best, drawnShare(screen, window.frameGeometry()));
    }
    return best;
}

QImage rootWindowGrab() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }

// The window was drawn on the screen as both grabbers see it, and it shares
// the screen's colormap, without which xwd shows it black.
void expectDrawnOnScreen(QWidget& window) {
    EXPECT_EQ(colormapOfWindow(window.winId()), defaultColormap())
        << "a private colormap shows black in xwd";
    EXPECT_GT(bestShareOnScreen(window, rootWindowGrab), 0.9) << "QScreen grab of the root window";
    const double xwdShare = bestShareOnScreen(window, xwdScreen);
    if (xwdShare < 0) {
        ADD_FAILURE() << "xwd is not installed (x11-apps)";
        return;
    }
    EXPECT_GT(xwdShare, 0.9) << "xwd -root";
}

class PopupsOnScreenTest : public test::WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        frame().openFile(QString::fromStdString(test::examplePath("rock.qdo")));
        ASSERT_GT(object().layerCount(), 0u);
    }
};

TEST_F(PopupsOnScreenTest, LayerDialogDropDownIsDrawn) {
    panel().showLayerProperties(0);
    auto* dialog = panel().findChild<CLayerPropertiesDlg*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    auto* list = dialog->findChild<QComboBox*>(QStringLiteral("blendSrcList"));
    ASSERT_NE(list, nullptr);
    // The list opens over the dialog, wholly inside it: the case that showed black.
    list->showPopup();
    QWidget* popup = list->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    ASSERT_TRUE(dialog->frameGeometry().contains(popup->frameGeometry()));
    expectDrawnOnScreen(*popup);
    list->hidePopup();
    dialog->hide();
}

TEST_F(PopupsOnScreenTest, VertexShaderCompileBoxIsDrawn) {
    setMessagePresenter(nullptr);  // the real message box
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* modal = QApplication::activeModalWidget();
        if (auto* editor = qobject_cast<CVertexShaderDlg*>(modal)) {
            auto* compile = editor->findChild<QPushButton*>(QStringLiteral("compileButton"));
            if (compile) QTimer::singleShot(0, compile, &QPushButton::click);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box || seen) return;
        seen = true;
        poll.stop();
        EXPECT_EQ(box->windowTitle(), "Vertex Shader Compile");
        if (QTest::qWaitForWindowExposed(box)) expectDrawnOnScreen(*box);
        box->accept();
        QTimer::singleShot(0, [] {
            if (auto* editor = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                editor->reject();
        });
    });
    poll.start();
    panel().runVertexShaderDialog();
    poll.stop();
    setMessagePresenter(&messages);
    EXPECT_TRUE(seen) << "the compile box did not open";
}

}  // namespace
}  // namespace vorpel
