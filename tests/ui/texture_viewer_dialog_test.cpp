// Texture Library Viewer: the list mirrors the library, the preview is
// upright at natural size, the state texts, and "OpenGL filter" switching the
// selected texture's filter on the GPU.
#include "ui/texture_viewer_dialog.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "model/model_object.h"
#include "ui/support/fake_panel.h"

namespace vorpel {
namespace {

using test::FakePanel;
using test::FakePreview;

// Each test gets a fresh FakePanel and a dialog built on it. The usual path is to load textures
// into the panel, refresh the dialog by method or by its reload button, and then read the list,
// check box and picture as a user would see them. The filter tests go one step further and ask
// OpenGL itself for the texture's parameters, so the check box, the stored image flag and the GPU
// state are compared with one another.
class TextureViewerTest : public ::testing::Test {
  protected:
    template <typename T>
    T* control(const char* name) {
        // The lookup needs both the object name and the widget class to match, so a renamed or
        // retyped control fails here with its name in the message.
        T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QComboBox* list() { return control<QComboBox>("textureList"); }
    QCheckBox* filter() { return control<QCheckBox>("filterCheck"); }
    void clickFilter() {
        // A check box reacts only on its indicator and label, which may be narrower than the
        // widget. The click goes near the left edge at mid height instead of the default centre.
        QTest::mouseClick(filter(), Qt::LeftButton, {}, QPoint(6, filter()->height() / 2));
    }
    TextureImage& image(uint32_t id) { return panel.object().textures.texture(id).image; }
    // The GL filters of a library texture as the GPU holds them.
    std::pair<GLint, GLint> gpuFilters(uint32_t id) {
        // The bind and the queries below act on the current context, so the preview's must be made
        // current first. The texture stays bound afterwards.
        panel.MakePreviewCurrent();
        glBindTexture(GL_TEXTURE_2D, image(id).glName);
        GLint minFilter = 0, magFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        return {minFilter, magFilter};
    }

    // The panel is declared before the dialog that takes it, so it is built first and destroyed
    // last.
    FakePanel panel{FakePreview::Offscreen};
    CTextureViewerDlg dialog{panel, nullptr};
};

TEST_F(TextureViewerTest, ReloadListsEveryTextureAndShowsTheFirst) {
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(dialog.preview().isNull());

    panel.loadTextures(3, 64);
    QTest::mouseClick(control<QPushButton>("reloadButton"), Qt::LeftButton);
    ASSERT_EQ(list()->count(), 3);
    for (int id = 0; id < 3; ++id)
        EXPECT_EQ(list()->itemText(id), QStringLiteral("Texture %1").arg(id));
    EXPECT_EQ(list()->currentIndex(), 0);
    EXPECT_EQ(dialog.preview().size(), QSize(64, 64)) << "natural size";
    const QLabel* picture = control<QLabel>("previewPicture");
    EXPECT_EQ(picture->pixmap().size(), QSize(64, 64));
}

// A library of one texture shows it at once: it is selected like any first texture.
TEST_F(TextureViewerTest, SingleTextureIsSelectedAndShown) {
    panel.loadTextures(1);
    dialog.RefreshTextureList();
    EXPECT_EQ(list()->currentIndex(), 0);
    EXPECT_FALSE(dialog.preview().isNull());

    // Emptying the library after a picture was shown checks that the refresh also clears the old
    // picture, in both preview() and the label.
    panel.object().textures.clear();
    dialog.RefreshTextureList();
    EXPECT_EQ(list()->count(), 0);
    EXPECT_TRUE(dialog.preview().isNull());
    EXPECT_TRUE(control<QLabel>("previewPicture")->pixmap().isNull());
}

TEST_F(TextureViewerTest, FirstRowIsTheBottomLineOfThePreview) {
    panel.loadTextures(1, 256);
    TextureImage& texture = image(0);
    // Pixels are three bytes each, red first, so index 3 * column is the red byte of row 0. The
    // blue byte set below is at 3 * (255 * 256 + 7) + 2 = 195863.
    for (int column = 0; column < 256; ++column) texture.pixels[size_t{3} * column] = 255;
    texture.pixels[size_t{3} * (255 * 256 + 7) + 2] = 200;  // last row, column 7: blue
    dialog.RefreshTextureList();
    const QImage& preview = dialog.preview();
    ASSERT_EQ(preview.size(), QSize(256, 256));
    for (int x : {0, 100, 255}) {
        // QImage counts y from the top, so texture row r is expected at y = 255 - r: row 0 at 255,
        // the untouched row 1 at 254.
        EXPECT_EQ(preview.pixelColor(x, 255), QColor(255, 0, 0)) << x;
        EXPECT_EQ(preview.pixelColor(x, 254), QColor(0, 0, 0)) << x;
    }
    EXPECT_EQ(preview.pixelColor(7, 0), QColor(0, 0, 200)) << "the last row is at the top";
}

TEST_F(TextureViewerTest, ReleasedTextureShowsAnEmptyPicture) {
    panel.loadTextures(2);
    panel.MakePreviewCurrent();
    panel.renderer().releaseLibrary(panel.object().textures);
    dialog.RefreshTextureList();
    // Releasing leaves the entries in the library, so the list keeps both rows while the picture
    // is null.
    EXPECT_EQ(list()->count(), 2);
    EXPECT_TRUE(dialog.preview().isNull());
}

TEST_F(TextureViewerTest, FilterStaysWithItsTextureAndSwitchesTheGpuFilter) {
    ASSERT_TRUE(panel.setup.ok);
    panel.loadTextures(3);
    dialog.RefreshTextureList();
    // This baseline shows that the later GL_LINEAR comes from the click and not from loading.
    EXPECT_EQ(gpuFilters(2), std::make_pair(GL_NEAREST, GL_NEAREST));

    list()->setCurrentIndex(2);
    EXPECT_FALSE(filter()->isChecked());
    clickFilter();
    EXPECT_EQ(image(2).linearFilter, 1);
    EXPECT_EQ(gpuFilters(2), std::make_pair(GL_LINEAR, GL_LINEAR));
    // The switch must reach the selected texture alone.
    EXPECT_EQ(gpuFilters(0), std::make_pair(GL_NEAREST, GL_NEAREST));

    // Selecting another texture must set the box from that texture's own flag: off for 0, on again
    // for 2.
    list()->setCurrentIndex(0);
    EXPECT_FALSE(filter()->isChecked());
    list()->setCurrentIndex(2);
    EXPECT_TRUE(filter()->isChecked());

    clickFilter();
    EXPECT_EQ(image(2).linearFilter, 0);
    EXPECT_EQ(gpuFilters(2), std::make_pair(GL_NEAREST, GL_NEAREST));
}

TEST_F(TextureViewerTest, FilterWithNothingSelectedDoesNothing) {
    clickFilter();
    EXPECT_EQ(panel.repaints, 0);
}

TEST_F(TextureViewerTest, StateCodesShowTheirTexts) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "LIBRARY LOADED OK!"},
        {1, "LOADING LIBRARY...."},
        {2, "UNLOADING OpenGL Textures..."},
        {3, "LOADING OpenGL Textures..."},
        {4, "LIBRARY EMPTY"},
        {9, "Undefined state :?"},
        {-1, "Undefined state :?"},
    };
    // One dialog goes through all the codes, so each new text has to replace the one before. Codes
    // on either side of 0 to 4 share the fallback text.
    for (const auto& c : cases) {
        dialog.setLibraryState(c.code);
        EXPECT_EQ(control<QLabel>("libraryStateText")->text(), c.text) << c.code;
    }
}

TEST_F(TextureViewerTest, CloseHidesAndShowingAgainKeepsTheSelection) {
    panel.loadTextures(3);
    dialog.RefreshTextureList();
    dialog.showDialog();
    // Row 1 is chosen because a refresh selects row 0, so a reset on showing again would be
    // noticed.
    list()->setCurrentIndex(1);
    QTest::mouseClick(control<QPushButton>("closeButton"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    dialog.showDialog();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(list()->currentIndex(), 1);
}

}  // namespace
}  // namespace vorpel
