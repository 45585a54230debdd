// "Object information": the image length and the C text of the object, and
// the button that copies that text.
#include "ui/object_info_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "fileio/c_array_export.h"
#include "fileio/object_file.h"
#include "model/model_object.h"

namespace vorpel {
namespace {

// Each test fills a CModelObject in memory, opens a CObjectInfoDlg on it and reads the outcome
// from child widgets found by their object names. Where a second source is at hand, the dialog's
// text is compared with what ObjectFile and objectCArrayText give for the same object.
TEST(ObjectInfoDialog, DefaultSphereAndLayerGiveTheTwentyEightByteImage) {
    CModelObject object;
    object.addEntry(MeshEntry());
    object.addLayer(Layer());
    CObjectInfoDlg dialog(object, nullptr);

    // The text declares 26 values while the size label shows 28, so the two numbers are not
    // interchangeable.
    const QString expected = QStringLiteral(
        "unsigned char OBJ[26]={0,1,1,0,0,50,0,50,0,50,50,16,39,16,39,1,200,200,200,255,1,0,0,0,0,"
        "0};");
    EXPECT_EQ(dialog.findChild<QLabel*>("fileSizeLabel")->text(), "28");
    auto* output = dialog.findChild<QPlainTextEdit*>("cOutputEdit");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->toPlainText(), expected);
    EXPECT_TRUE(output->isReadOnly());

    // Emptied first, so text left there by an earlier copy cannot make the check pass.
    QApplication::clipboard()->clear();
    QTest::mouseClick(dialog.findChild<QPushButton*>("copyButton"), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
}

TEST(ObjectInfoDialog, LongImagesKeepTheExportLineBreaksAsLineFeeds) {
    CModelObject object;
    for (int i = 0; i < 12; ++i) object.addLayer(Layer());
    ObjectFile file("", object);
    ASSERT_TRUE(file.buildImage());
    ASSERT_GT(file.length(), 61u);  // at least two line breaks

    CObjectInfoDlg dialog(object, nullptr);
    EXPECT_EQ(dialog.findChild<QLabel*>("fileSizeLabel")->text(), QString::number(file.length()));
    QString expected = QString::fromStdString(objectCArrayText(file.image()));
    // The export ends its lines with CR LF and the dialog with LF alone, so the expected text is
    // converted before comparing.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(dialog.cText(), expected);
    EXPECT_FALSE(dialog.cText().contains(u'\r'));
    const QStringList lines = dialog.cText().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1].count(u','), 30);  // indices 31..60
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("cOutputEdit")->toPlainText(), dialog.cText());
}

TEST(ObjectInfoDialog, ObjectThatCannotBeStoredSaysSo) {
    CModelObject object;
    for (int i = 0; i < 256; ++i) object.addLayer(Layer());  // a count byte holds 255
    CObjectInfoDlg dialog(object, nullptr);
    // An object too large for its count byte gives size 0 and a message, not a shortened array.
    EXPECT_EQ(dialog.findChild<QLabel*>("fileSizeLabel")->text(), "0");
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>("cOutputEdit")->toPlainText(), "Object ERROR!");
}

TEST(ObjectInfoDialog, OkClosesTheDialog) {
    CModelObject object;
    CObjectInfoDlg dialog(object, nullptr);
    dialog.show();
    auto* ok = dialog.findChild<QPushButton*>("okButton");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    // A QDialog's result starts as Rejected, so Accepted shows that the click ended the dialog and
    // did not merely hide it.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace vorpel
