#include "CYUiEntity.h"
#include "CmvkUpdateDlg.h"
#include "OnlineUiFixture.h"
#include "ProgramIcon.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// The updater program's window wears the same skin as the main program's windows.
class UpdaterWindowTest : public QObject {
    Q_OBJECT
private slots:
    void skinnedWithTheProgramIcon();
};

void UpdaterWindowTest::skinnedWithTheProgramIcon()
{
    OnlineUiFixture::UseBuiltSkin();
    QTemporaryDir root;
    QVERIFY(root.isValid());
    CmvkUpdateDlg dialog({UpdaterPaths(root.filePath("program"), root.filePath("documents")),
                          root.filePath("log"), std::chrono::hours(1),
                          std::chrono::milliseconds(0)});
    QVERIFY(qobject_cast<CYUiEntity*>(&dialog));
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.windowIcon().pixmap(32).toImage(), ProgramIcon().pixmap(32).toImage());
    QVERIFY(!dialog.windowIcon().isNull());

    dialog.show();
    auto* text = qobject_cast<QLabel*>(dialog.ChildById(CmvkUpdateDlg::TextControlId));
    QVERIFY(text);
    QCOMPARE(text->text(), QString("Morvik正在升级，请稍候......"));
    QVERIFY(text->isVisible());
    // The text sits below the caption band and fits the window.
    QVERIFY(text->geometry().top() >= 30);
    QVERIFY(dialog.rect().contains(text->geometry()));
    QVERIFY(text->fontMetrics().horizontalAdvance(text->text()) < text->width());

    // Caption band in the skin's blue with the title, frame around a white window.
    const QImage picture = dialog.grab().toImage();
    const QColor band = picture.pixelColor(dialog.width() - 20, 5);
    QVERIFY2(band.blue() > 150 && band.red() < 100, qPrintable(band.name()));
    QCOMPARE(picture.pixelColor(dialog.width() / 2, dialog.height() - 4), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(0, dialog.height() / 2), QColor(76, 111, 160));
    QCOMPARE(dialog.Title(), QString("Quorvane升级"));
}

QTEST_MAIN(UpdaterWindowTest)
#include "tst_updater_window.moc"
