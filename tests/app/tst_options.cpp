#include "CYCheckBox.h"
#include "ExpansionSettings.h"
#include "FileDialogAnswerer.h"
#include "MainFixture.h"
#include "MessageBoxCatcher.h"
#include "TestFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>

using namespace MainWindowIds;
using namespace TestFiles;

// What the main window offers beside the described program: the expected count beside
// "开始拓词", the run options under the result list (remembered between starts), CSV and XLSX
// exports, and keyword files dropped on the keyword box.
class TestOptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void expectedCountFollowsTheInputs();
    void optionsShapeTheRunAndAreRemembered();
    void exportFormats_data();
    void exportFormats();
    void droppedFileIsImported_data();
    void droppedFileIsImported();
};

void TestOptions::initTestCase()
{
    QCoreApplication::setApplicationName(u"QRVNassistant"_qs);
}

void TestOptions::expectedCountFollowsTheInputs()
{
    MainFixture f;
    QTRY_COMPARE(f.window->EstimateText(), u"预计 0 条"_qs); // the hint is no keyword
    f.TypeKeywords(u"手机"_qs);
    QTRY_COMPARE(f.window->EstimateText(), u"预计 0 条"_qs); // nor is a run without template
    f.TickTemplate(0, 8);                                    // 地域+主词+哪家强
    QTRY_COMPARE(f.window->EstimateText(), u"预计 36 条"_qs);
    f.TickTemplate(1, 3); // 主词+价格
    QTRY_COMPARE(f.window->EstimateText(), u"预计 37 条"_qs);
    f.Child<CYCheckBox>(kRegionSwitch)->setChecked(false);
    QTRY_COMPARE(f.window->EstimateText(), u"预计 3 条"_qs);
    f.Child<CYCheckBox>(kRegionSwitch)->setChecked(true);

    // A length limit counts exactly: 手机 (2), 手机价格 (4), and the 36 regional phrases of 5
    // characters and more (全国手机哪家强 has 7) drop out below 7.
    auto* limit = f.Child<QLineEdit>(kMaxLength);
    QTest::mouseClick(f.Child<CYCheckBox>(kLengthLimit), Qt::LeftButton);
    limit->selectAll();
    QTest::keyClicks(limit, u"6"_qs);
    QTRY_COMPARE(f.window->EstimateText(), u"预计 2 条"_qs);
    f.Expand();
    QCOMPARE(f.RowTexts(), (QStringList{u"手机"_qs, u"手机价格"_qs}));
    QCOMPARE(f.window->TickCounterText(), u"2/2"_qs);
}

void TestOptions::optionsShapeTheRunAndAreRemembered()
{
    MainFixture f;
    auto* dedupe = f.Child<CYCheckBox>(kDedupe);
    QVERIFY(!dedupe->isChecked());
    QVERIFY(!f.Child<CYCheckBox>(kLengthLimit)->isChecked());
    QVERIFY(!f.Child<QLineEdit>(kMaxLength)->isEnabled());
    f.TypeKeywords(u"手机\n手机\n电脑"_qs);
    f.TickTemplate(1, 3); // 主词+价格
    f.Expand();
    QCOMPARE(f.Results()->RowCount(), 6); // repeats stay by default

    QTest::mouseClick(dedupe, Qt::LeftButton);
    f.Expand();
    QCOMPARE(f.RowTexts(), (QStringList{u"手机"_qs, u"手机价格"_qs, u"电脑"_qs, u"电脑价格"_qs}));
    QCOMPARE(f.window->TickCounterText(), u"4/4"_qs);

    // The next start finds the options as they were left.
    QCOMPARE(ExpansionSettings::Load(f.paths.configFolder).dedupe, true);
    Cquorvane_helperDlg again(f.store, f.paths);
    QVERIFY(qobject_cast<CYCheckBox*>(again.ChildById(kDedupe))->isChecked());
}

void TestOptions::exportFormats_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start"); // the file's first bytes
    QTest::newRow("text, the default") << QString() << u"list.txt"_qs << IcuGbk(u"手机\r\n"_qs);
    QTest::newRow("csv") << u"CSV Files (*.csv)"_qs << u"list.csv"_qs
                         << QByteArray("\xEF\xBB\xBF") + u"关键词\r\n手机\r\n"_qs.toUtf8();
    QTest::newRow("xlsx") << u"Excel Files (*.xlsx)"_qs << u"list.xlsx"_qs << QByteArray("PK");
}

void TestOptions::exportFormats()
{
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    MainFixture f;
    f.TypeKeywords(u"手机"_qs);
    f.TickTemplate(0, 0);
    f.Expand();
    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    files.AnswerNext(QDir(f.paths.exportFolder).filePath(u"list"_qs), {}, filter);
    boxes.AnswerNext(QMessageBox::No);
    f.Click(kExport);
    QTRY_COMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(
        files.Dialogs().first().nameFilters,
        (QStringList{u"TXT Files (*.txt)"_qs, u"CSV Files (*.csv)"_qs, u"Excel Files (*.xlsx)"_qs,
                     u"投放结构 (*.xlsx)"_qs, u"投放结构 (*.csv)"_qs}));
    QVERIFY2(boxes.Texts().first().startsWith(u"成功导出文件 [ "_qs + written + u" ]"_qs),
             qPrintable(boxes.Texts().first()));
    QVERIFY(ReadAll(QDir(f.paths.exportFolder).filePath(written)).startsWith(start));
}

void TestOptions::droppedFileIsImported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("message");
    QTest::newRow("txt") << u"drop.txt"_qs << u"手机\n电脑\n"_qs << QString();
    QTest::newRow("upper-case extension") << u"drop.TXT"_qs << u"原有"_qs << u"文件扩展名不正确"_qs;
}

void TestOptions::droppedFileIsImported()
{
    QFETCH(QString, name);
    QFETCH(QString, box);
    QFETCH(QString, message);
    MainFixture f;
    f.TypeKeywords(u"原有"_qs);
    const QString path = QDir(f.paths.importFolder).filePath(name);
    WriteAll(path, u"手机\r\n电脑"_qs.toUtf8());
    MessageBoxCatcher boxes;

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QWidget* target = f.window->KeywordBox()->viewport();
    const QPoint at(50, 50);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());

    QTRY_COMPARE(f.window->KeywordBox()->Text(), box);
    QTRY_VERIFY(f.Button(kImport)->isEnabled());
    QCOMPARE(boxes.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
}

QTEST_MAIN(TestOptions)
#include "tst_options.moc"
