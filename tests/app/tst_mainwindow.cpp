#include "AppPaths.h"
#include "CCommandEvent.h"
#include "CYButton.h"
#include "CYCheckBox.h"
#include "CYListCtrl.h"
#include "Cquorvane_helperDlg.h"
#include "FileDialogAnswerer.h"
#include "Gbk.h"
#include "KeywordImport.h"
#include "MainFixture.h"
#include "MainWindowIds.h"
#include "MessageBoxCatcher.h"
#include "SingleInstance.h"
#include "SkinImage.h"
#include "TemplatePanel.h"
#include "TemplateStore.h"
#include "inserttemplate_Dlg.h"
#include "xedit.h"

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

#include <memory>

using namespace MainWindowIds;

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startState();
    void fullExpansionTicksEveryRow();
    void startRefusals_data();
    void startRefusals();
    void clearTickedRenumbers();
    void clearAll();
    void clearingWaitsForTheRun();
    void panelCollapseMovesTheGroupsBelow();
    void layoutFollowsTheWindowSize_data();
    void layoutFollowsTheWindowSize();
    void importFiles_data();
    void importFiles();
    void importRefusals_data();
    void importRefusals();
    void importFromAFifoDoesNotHang();
    void importPathShowsTheFileName();
    void copyPutsTickedRowsOnTheClipboard();
    void exportWritesGbkAndOffersToOpen();
    void exportIntoAnUnwritableFolder();
    void keyboardFilter();
    void customPanelDeleteRewritesTheFile();
    void newTemplateReachesTheCustomPanel();
    void keywordBoxAtItsLimitStillExpands();
    void runTooLargeEndsWithAMessage();
    void secondInstanceIsRefused();
};

void TestMainWindow::initTestCase()
{
    QCoreApplication::setApplicationName(u"QRVNassistant"_qs);
}

void TestMainWindow::startState()
{
    MainFixture f;
    Cquorvane_helperDlg& w = *f.window;
    QCOMPARE(w.windowTitle(), u"Quorvane"_qs);
    QVERIFY(!w.windowIcon().isNull());
    QCOMPARE(w.StatusText(), u"等待登录"_qs);
    QCOMPARE(w.TickCounterText(), u"0/0"_qs);
    QCOMPARE(w.VersionLine(), u"版本:1.0.2.0"_qs);
    QCOMPARE(w.TemplateTotalText(), u"20"_qs);
    QCOMPARE(f.Child<QLabel>(kCountAsk)->text(), u"10"_qs);
    QCOMPARE(f.Child<QLabel>(kCountNormal)->text(), u"10"_qs);
    QCOMPARE(f.Child<QLabel>(kCountCustom)->text(), u"0"_qs);
    QVERIFY(w.KeywordBox()->IsShowingHint());
    QCOMPARE(f.Results()->RowCount(), 0);
    QCOMPARE(f.Results()->ColumnCaption(0), u"序号"_qs);
    QCOMPARE(f.Results()->ColumnCaption(1), u"拓词列表"_qs);

    auto* provinces = f.Child<QComboBox>(kProvince);
    auto* cities = f.Child<QComboBox>(kCity);
    QCOMPARE(provinces->count(), 35);
    QCOMPARE(provinces->currentText(), u"全国"_qs);
    QCOMPARE(cities->count(), 1);
    QCOMPARE(cities->currentText(), u"全国"_qs);
    QVERIFY(f.Child<CYCheckBox>(kRegionSwitch)->isChecked());

    // The city list follows the province; the switch disables both lists, keeping them.
    provinces->setCurrentText(u"江苏"_qs);
    QCOMPARE(cities->count(), 14);
    QCOMPARE(cities->itemText(0), u"江苏"_qs);
    QCOMPARE(cities->itemText(13), u"镇江"_qs);
    QTest::mouseClick(f.Child<CYCheckBox>(kRegionSwitch), Qt::LeftButton);
    QVERIFY(!provinces->isEnabled());
    QVERIFY(!cities->isEnabled());
    QCOMPARE(provinces->currentText(), u"江苏"_qs);
}

void TestMainWindow::fullExpansionTicksEveryRow()
{
    MainFixture f;
    f.TypeKeywords(u"手机"_qs);
    f.TickTemplate(0, 8); // 地域+主词+哪家强
    f.Expand();

    QCOMPARE(f.Results()->RowCount(), 36);
    QCOMPARE(f.window->TickCounterText(), u"36/36"_qs);
    QVERIFY(f.Results()->IsHeaderChecked());
    QCOMPARE(f.RowTexts().first(), u"手机"_qs);
    QCOMPARE(f.RowTexts().at(1), u"全国手机哪家强"_qs);
    QCOMPARE(f.RowTexts().last(), u"澳门手机哪家强"_qs);
    QCOMPARE(f.Results()->RowText(35, 0), u"36"_qs);
    QVERIFY(!f.window->IsBusy());

    MainFixture::TickRow(f.Results(), 3);
    QTRY_COMPARE(f.window->TickCounterText(), u"35/36"_qs);
    QVERIFY(!f.Results()->IsHeaderChecked());

    // The ticked templates go over in panel order: question words, then ordinary, then custom.
    f.TickTemplate(1, 1); // 主词+推荐
    f.TickTemplate(0, 0); // 主词+怎么样
    f.Child<CYCheckBox>(kRegionSwitch)->setChecked(false);
    f.Expand();
    QCOMPARE(f.RowTexts(),
             (QStringList{u"手机"_qs, u"手机怎么样"_qs, u"手机哪家强"_qs, u"手机推荐"_qs}));
}

void TestMainWindow::startRefusals_data()
{
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<bool>("tickTemplate");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("hint only") << QString() << true << kStart << u"请输入关键词！"_qs;
    QTest::newRow("no template") << u"手机"_qs << false << kStart << u"请选择拓词模板！"_qs;
    QTest::newRow("copy, nothing ticked") << QString() << false << kCopy << u"请选择拓展词！"_qs;
    QTest::newRow("export, nothing ticked")
        << QString() << false << kExport << u"请选择拓展词！"_qs;
}

void TestMainWindow::startRefusals()
{
    QFETCH(QString, keywords);
    QFETCH(bool, tickTemplate);
    QFETCH(int, button);
    QFETCH(QString, message);
    MainFixture f;
    if (!keywords.isEmpty())
        f.TypeKeywords(keywords);
    if (tickTemplate)
        f.TickTemplate(0, 0);
    MessageBoxCatcher boxes;
    FileDialogAnswerer files;
    f.Click(button);
    QTRY_COMPARE(boxes.Texts(), QStringList{message});
    QCOMPARE(boxes.Boxes().first().title, u"QRVNassistant"_qs);
    QVERIFY(files.Dialogs().isEmpty());
    QVERIFY(f.Button(button)->isEnabled());
    QCOMPARE(f.Results()->RowCount(), 0);
}

void TestMainWindow::clearTickedRenumbers()
{
    MainFixture f;
    f.TypeKeywords(u"a\nb\nc"_qs);
    f.TickTemplate(1, 3); // 主词+价格
    f.Child<CYCheckBox>(kRegionSwitch)->setChecked(false);
    f.Expand();
    QCOMPARE(f.RowTexts(),
             (QStringList{u"a"_qs, u"a价格"_qs, u"b"_qs, u"b价格"_qs, u"c"_qs, u"c价格"_qs}));
    f.Results()->UntickAll();
    MainFixture::TickRow(f.Results(), 1);
    MainFixture::TickRow(f.Results(), 4);
    QTRY_COMPARE(f.window->TickCounterText(), u"2/6"_qs);

    f.Click(kClearTicked);
    QCOMPARE(f.RowTexts(), (QStringList{u"a"_qs, u"b"_qs, u"b价格"_qs, u"c价格"_qs}));
    QCOMPARE(f.RowTexts(0), (QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}));
    QCOMPARE(f.Results()->TickedCount(), 0);
    QTRY_COMPARE(f.window->TickCounterText(), u"0/4"_qs);

    // The list's right-click command does the same.
    MainFixture::TickRow(f.Results(), 0);
    CCommandEvent command(kDeleteTicked);
    QCoreApplication::sendEvent(f.window.get(), &command);
    QCOMPARE(f.RowTexts(), (QStringList{u"b"_qs, u"b价格"_qs, u"c价格"_qs}));
}

void TestMainWindow::clearAll()
{
    MainFixture f;
    f.TypeKeywords(u"手机"_qs);
    f.TickTemplate(0, 0);
    f.Expand();
    QCOMPARE(f.Results()->RowCount(), 2);
    f.Click(kClearAll);
    QCOMPARE(f.Results()->RowCount(), 0);
    QTRY_COMPARE(f.window->TickCounterText(), u"0/0"_qs);
    for (int id : {kStart, kCopy, kExport})
        QVERIFY(f.Button(id)->isEnabled());
    QVERIFY(f.Child<CYCheckBox>(kRegionSwitch)->isEnabled());
}

// Clearing while a run is still going used to enable the run's controls again (and so let
// the closing sequence through), and the cleared list filled up when the run ended.
void TestMainWindow::clearingWaitsForTheRun()
{
    MainFixture f;
    f.TypeKeywords(u"手机"_qs);
    f.TickTemplate(0, 0);
    f.Expand();
    QStringList keywords;
    for (int i = 0; i < 500; ++i)
        keywords.append(u"关键词%1"_qs.arg(i));
    f.window->KeywordBox()->SetText(keywords.join(u'\n'));
    f.TickTemplate(0, 8); // 地域+主词+哪家强

    f.Click(kStart);
    QVERIFY(!f.Button(kStart)->isEnabled());
    for (int id : {kClearAll, kClearTicked}) {
        QVERIFY2(!f.Button(id)->isEnabled(), qPrintable(QString::number(id)));
        f.Click(id);
    }
    CCommandEvent command(kDeleteTicked);
    QCoreApplication::sendEvent(f.window.get(), &command);
    QCoreApplication::processEvents();
    for (int id : {kStart, kCopy, kExport})
        QVERIFY(!f.Button(id)->isEnabled() || f.Results()->RowCount() > 0);
    QVERIFY(f.window->IsBusy() || f.Results()->RowCount() > 0);

    QTRY_VERIFY_WITH_TIMEOUT(f.Button(kStart)->isEnabled(), 30000);
    QCOMPARE(f.Results()->RowCount(), 500 * 37);
    for (int id : {kClearAll, kClearTicked, kCopy, kExport})
        QVERIFY(f.Button(id)->isEnabled());
}

void TestMainWindow::panelCollapseMovesTheGroupsBelow()
{
    MainFixture f;
    QWidget* customLabel = f.Child(kLabelCustom);
    const QPoint before = customLabel->pos();
    QCOMPARE(before, QPoint(35, 456));
    f.Click(kToggleNormal);
    QVERIFY(!f.window->IsPanelShown(1));
    QVERIFY(!f.window->Panel(1)->isVisible());
    QCOMPARE(f.Button(kToggleNormal)->text(), u"展开"_qs);
    QCOMPARE(customLabel->pos(), QPoint(35, 298));
    QCOMPARE(f.window->Panel(2)->geometry(), QRect(15, 318, 320, 374));

    f.Click(kToggleNormal);
    QVERIFY(f.window->Panel(1)->isVisible());
    QCOMPARE(f.Button(kToggleNormal)->text(), u"收缩"_qs);
    QCOMPARE(customLabel->pos(), before);
}

void TestMainWindow::layoutFollowsTheWindowSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024 x 768") << QSize(1024, 768);
    QTest::newRow("1366 x 768") << QSize(1366, 768);
    QTest::newRow("1100 x 600") << QSize(1100, 600);
    QTest::newRow("1920 x 1080") << QSize(1920, 1080);
}

void TestMainWindow::layoutFollowsTheWindowSize()
{
    QFETCH(QSize, size);
    // 10,000 templates of the user's own: a count of five digits.
    QString custom = u"[CustomWords]\r\n"_qs;
    for (int i = 1; i <= 10000; ++i)
        custom += u"%1=主词+自定义%1\r\n"_qs.arg(i);
    MainFixture f(custom);
    f.window->resize(size);
    QCoreApplication::processEvents();
    const MainLayout layout = f.window->CurrentLayout();
    QCOMPARE(layout.x1, MainLayout::Scale(size.width(), 360));
    QCOMPARE(layout.x2, MainLayout::Scale(size.width(), 860));
    for (int id : {kKeywords, kResults, kStart, kCopy, kExport, kClose, kImportPath, kProvince,
                   kCity, kRegionSwitch, kBanner, kBanner1, kInsert})
        QCOMPARE(f.Child(id)->geometry(), layout.Rect(id));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(f.window->Panel(i)->geometry(), layout.Rect(MainLayout::kPanels[size_t(i)]));
    // Every skinned button carries its image: none is a zero-size stand-in.
    for (int id : {kStart, kCopy, kExport, kImport, kInsert, kClose, kToggleAsk})
        QVERIFY(!f.Child(id)->size().isEmpty());
    // Every text is shown whole, and the phrases have the list's whole width.
    QCOMPARE(f.Child<QLabel>(kCountCustom)->text(), u"10000"_qs);
    for (int id : {kLabelAsk, kLabelNormal, kLabelCustom, kCountAsk, kCountNormal, kCountCustom,
                   kImportLabel, kRegionLabel, kRegionSwitch}) {
        QWidget* w = f.Child(id);
        QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(QString::number(id)));
    }
    CYListCtrl* list = f.Results();
    QCOMPARE(list->ColumnWidth(0) + list->ColumnWidth(1), list->viewport()->width());
}

namespace {

QByteArray Utf16Le(const QString& text)
{
    QByteArray bytes("\xFF\xFE");
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString WriteFile(const QString& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

} // namespace

void TestMainWindow::importFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("box");
    const QString lines = u"手机\r\n电脑"_qs;
    const QString box = u"手机\n电脑\n"_qs;
    QTest::newRow("gbk txt") << u"k.txt"_qs << Gbk::Encode(lines) << box;
    QTest::newRow("utf-8 with mark")
        << u"k.txt"_qs << QByteArray("\xEF\xBB\xBF" + lines.toUtf8()) << box;
    QTest::newRow("utf-8 without mark, LF ends")
        << u"k.csv"_qs << u"手机\n电脑\n"_qs.toUtf8() << box;
    QTest::newRow("utf-16 le") << u"k.txt"_qs << Utf16Le(lines) << box;
    QTest::newRow("csv line stays whole")
        << u"k.csv"_qs << Gbk::Encode(u"手机,电脑\r\n\"x\""_qs) << u"手机,电脑\n\"x\"\n"_qs;
    QByteArray many;
    for (int i = 1; i <= 600; ++i)
        many += QByteArray::number(i) + "\r\n";
    QStringList first500;
    for (int i = 1; i <= 500; ++i)
        first500.append(QString::number(i));
    QTest::newRow("600 lines keep the first 500")
        << u"many.txt"_qs << many << first500.join(u'\n') + u'\n';
}

void TestMainWindow::importFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, box);
    MainFixture f;
    const QString path = WriteFile(f.paths.importFolder, name, bytes);
    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    files.AnswerNext(path);
    f.Click(kImport);
    QTRY_COMPARE(f.window->KeywordBox()->Text(), box);
    QTRY_VERIFY(f.Button(kImport)->isEnabled());
    QVERIFY(boxes.Texts().isEmpty());
    QCOMPARE(f.Child<xedit>(kImportPath)->Text(), path);
    QCOMPARE(files.Dialogs().first().title, u"请选择要导入的关键词"_qs);
    QCOMPARE(files.Dialogs().first().folder, QDir(f.paths.importFolder).absolutePath());
}

void TestMainWindow::importRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    const QString app = u"QRVNassistant"_qs;
    QTest::newRow("upper-case extension")
        << u"keywords.TXT"_qs << QByteArray("a") << u"文件扩展名不正确"_qs << app;
    QTest::newRow("only white space")
        << u"blank.txt"_qs << QByteArray("  \r\n \r\n") << u"该文档无内容"_qs << u"提示"_qs;
    QTest::newRow("binary junk") << u"junk.csv"_qs
                                 << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)
                                 << KeywordImport::MessageText(KeywordImport::Status::NotText)
                                 << u"提示"_qs;
    QTest::newRow("vanished before the read")
        << u"gone.txt"_qs << QByteArray("手机") << u"导入文件路径错误或文件不可读"_qs << app;
}

void TestMainWindow::importRefusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    QFETCH(QString, title);
    MainFixture f;
    f.TypeKeywords(u"原有关键词"_qs);
    const QString path = WriteFile(f.paths.importFolder, name, bytes);
    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    files.AnswerNext(path, [&] {
        if (name == u"gone.txt")
            QFile::remove(path);
    });
    f.Click(kImport);
    QTRY_COMPARE(boxes.Texts(), QStringList{message});
    QCOMPARE(boxes.Boxes().first().title, title);
    QTRY_VERIFY(f.Button(kImport)->isEnabled());
    QCOMPARE(f.window->KeywordBox()->Text(), u"原有关键词"_qs); // untouched by a failed import
}

void TestMainWindow::importPathShowsTheFileName()
{
    MainFixture f;
    const QString folder = f.paths.importFolder +
                           u"/一个很长的文件夹名字用来看路径框显示的是哪一头/"_qs +
                           QString(60, u'子');
    QVERIFY(QDir().mkpath(folder));
    const QString path = WriteFile(folder, u"关键词.txt"_qs, Gbk::Encode(u"手机"_qs));
    FileDialogAnswerer files;
    files.AnswerNext(path);
    f.Click(kImport);
    QTRY_COMPARE(f.window->KeywordBox()->Text(), u"手机\n"_qs);
    auto* box = f.Child<xedit>(kImportPath);
    QCOMPARE(box->Text(), path);
    QVERIFY(box->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(box->horizontalScrollBar()->value(), box->horizontalScrollBar()->maximum());
}

void TestMainWindow::importFromAFifoDoesNotHang()
{
    MainFixture f;
    const QString fifo = QDir(f.paths.importFolder).filePath(u"pipe.txt"_qs);
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    files.AnswerNext(fifo);
    f.Click(kImport);
    QTRY_COMPARE(boxes.Texts(), QStringList{u"导入文件路径错误或文件不可读"_qs});
    QTRY_VERIFY(f.Button(kImport)->isEnabled());
}

void TestMainWindow::copyPutsTickedRowsOnTheClipboard()
{
    MainFixture f;
    f.TypeKeywords(u"手机"_qs);
    f.TickTemplate(0, 0);
    f.TickTemplate(1, 5); // 免费+主词
    f.Expand();
    MessageBoxCatcher boxes;
    f.Click(kCopy);
    QTRY_COMPARE(boxes.Texts(), QStringList{u"复制成功！"_qs});
    QTRY_VERIFY(f.Button(kCopy)->isEnabled());
    QCOMPARE(QGuiApplication::clipboard()->text(), u"手机\r\n手机怎么样\r\n免费手机\r\n"_qs);
    QCOMPARE(f.window->TickCounterText(), u"3/3"_qs); // ticks and rows stay as they were
}

void TestMainWindow::exportWritesGbkAndOffersToOpen()
{
    MainFixture f;
    f.TypeKeywords(u"手机"_qs);
    f.TickTemplate(0, 8);
    f.Expand();
    f.Results()->UntickAll();
    MainFixture::TickRow(f.Results(), 0);
    MainFixture::TickRow(f.Results(), 2);

    UrlRecorder urls;
    QDesktopServices::setUrlHandler(u"file"_qs, &urls, "open");
    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    const QString chosen = QDir(f.paths.exportFolder).filePath(u"list.csv"_qs);
    files.AnswerNext(chosen);
    boxes.AnswerNext(QMessageBox::Yes);
    f.Click(kExport);
    QTRY_COMPARE(boxes.Boxes().size(), 1);
    QTRY_VERIFY(f.Button(kExport)->isEnabled());
    QDesktopServices::unsetUrlHandler(u"file"_qs);

    QCOMPARE(files.Dialogs().first().title, u"请选择保存目录"_qs);
    const QString proposed = QFileInfo(files.Dialogs().first().selected.value(0)).fileName();
    QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d$"_qs)
                 .match(proposed)
                 .hasMatch(),
             qPrintable(proposed));
    const MessageBoxCatcher::Shown& question = boxes.Boxes().first();
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.text, u"成功导出文件 [ list.csv.txt ] \r\n到 [ "_qs +
                                QDir::toNativeSeparators(f.paths.exportFolder) +
                                u" ] \r\n需要现在打开该文件吗 ？"_qs);
    QFile written(chosen + u".txt"_qs);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), Gbk::Encode(u"手机\r\n北京手机哪家强\r\n"_qs));
    QCOMPARE(urls.opened, QList<QUrl>{QUrl::fromLocalFile(chosen + u".txt"_qs)});
}

void TestMainWindow::exportIntoAnUnwritableFolder()
{
    MainFixture f;
    f.TypeKeywords(u"手机"_qs);
    f.TickTemplate(0, 0);
    f.Expand();
    const QString blocker = WriteFile(f.paths.exportFolder, u"notafolder"_qs, "x");
    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    files.AnswerNext(blocker + u"/list"_qs);
    f.Click(kExport);
    QTRY_COMPARE(boxes.Texts(), QStringList{u"创建文件失败！"_qs});
    QTRY_VERIFY(f.Button(kExport)->isEnabled());
    QCOMPARE(f.Results()->RowCount(), 2);
    QCOMPARE(f.window->TickCounterText(), u"2/2"_qs);
}

void TestMainWindow::keyboardFilter()
{
    MainFixture f;
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    QTest::keyClick(f.Results(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QVERIFY(f.window->isVisible());

    // Space on a button or a tick box does nothing; in the keyword box it types.
    int clicks = 0;
    connect(f.Button(kClearAll), &CYButton::clicked, [&] { ++clicks; });
    f.Button(kClearAll)->setFocusPolicy(Qt::StrongFocus);
    f.Button(kClearAll)->setFocus();
    QTest::keyClick(f.Button(kClearAll), Qt::Key_Space);
    auto* regionSwitch = f.Child<CYCheckBox>(kRegionSwitch);
    QTest::keyClick(regionSwitch, Qt::Key_Space);
    QCOMPARE(clicks, 0);
    QVERIFY(regionSwitch->isChecked());

    f.TypeKeywords(u"a"_qs);
    f.window->KeywordBox()->setFocus();
    QTest::keyClick(f.window->KeywordBox(), Qt::Key_Space);
    QTest::keyClick(f.window->KeywordBox(), Qt::Key_B);
    QCOMPARE(f.window->KeywordBox()->Text(), u"a b"_qs);
    QTest::keyClick(f.window->KeywordBox(), Qt::Key_Return);
    QCOMPARE(f.window->KeywordBox()->Text(), u"a b\n"_qs);
    QVERIFY(f.window->isVisible());
}

void TestMainWindow::customPanelDeleteRewritesTheFile()
{
    MainFixture f(u"[CustomWords]\r\n1=北京+主词\r\n2=主词+大全\r\n3=北京+主词\r\n"_qs);
    QCOMPARE(f.Child<QLabel>(kCountCustom)->text(), u"3"_qs);
    QCOMPARE(f.window->TemplateTotalText(), u"23"_qs);
    f.TickTemplate(2, 2); // the second of two equal entries
    CCommandEvent command(32800);
    QCoreApplication::sendEvent(f.window->Panel(2), &command);

    QCOMPARE(f.store.CustomTemplates(), (QStringList{u"主词+大全"_qs, u"北京+主词"_qs}));
    QCOMPARE(f.Child<QLabel>(kCountCustom)->text(), u"2"_qs);
    QCOMPARE(f.window->TemplateTotalText(), u"22"_qs);
    QCOMPARE(f.window->Panel(2)->List()->RowCount(), 2);
    QFile ini(QDir(f.paths.configFolder).filePath(TemplateStore::kCustomFile));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), Gbk::Encode(u"[CustomWords]\r\n1=主词+大全\r\n2=北京+主词\r\n"_qs));
}

// "新增模板" opens the dialog; a template added and saved there shows in the custom panel and
// in the counters at once, and goes over to the next run.
void TestMainWindow::newTemplateReachesTheCustomPanel()
{
    MainFixture f;
    bool acted = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = f.window->findChild<inserttemplate_Dlg*>();
        if (acted || !dialog || !dialog->isVisible())
            return;
        acted = true;
        const QStringList words{u"北京"_qs, u"主词"_qs, u"酒店"_qs};
        for (int i = 0; i < words.size(); ++i)
            qobject_cast<xedit*>(dialog->ChildById(inserttemplate_Dlg::kSlotIds[size_t(i)]))
                ->SetText(words[i]);
        QTest::mouseClick(
            qobject_cast<QAbstractButton*>(dialog->ChildById(inserttemplate_Dlg::kIdAddToList)),
            Qt::LeftButton);
        QTest::mouseClick(
            qobject_cast<QAbstractButton*>(dialog->ChildById(inserttemplate_Dlg::kIdOk)),
            Qt::LeftButton);
    });
    driver.start();
    f.Click(kInsert);
    QVERIFY(acted);

    QCOMPARE(f.store.CustomTemplates(), QStringList{u"北京+主词+酒店"_qs});
    QCOMPARE(f.window->Panel(2)->List()->RowCount(), 1);
    QCOMPARE(f.window->Panel(2)->List()->RowText(0, 0), u"北京+主词+酒店"_qs);
    QCOMPARE(f.Child<QLabel>(kCountCustom)->text(), u"1"_qs);
    QCOMPARE(f.window->TemplateTotalText(), u"21"_qs);

    f.TypeKeywords(u"空调"_qs);
    f.TickTemplate(2, 0);
    f.Expand();
    QCOMPARE(f.RowTexts(), (QStringList{u"空调"_qs, u"北京空调酒店"_qs}));
}

void TestMainWindow::keywordBoxAtItsLimitStillExpands()
{
    MainFixture f;
    // 499 lines of 2,000 characters and a last line that runs past the limit and is cut.
    QString text;
    for (int i = 0; i < 499; ++i)
        text += QString(1999, QChar(u'词')) + u'\n';
    text += QString(5000, QChar(u'尾'));
    f.window->KeywordBox()->SetText(text);
    QCOMPARE(f.window->KeywordBox()->Text().size(), Cquorvane_helperDlg::kKeywordLimit);
    f.TickTemplate(0, 0);
    f.Expand();
    QCOMPARE(f.Results()->RowCount(), 1000);
    QCOMPARE(f.window->TickCounterText(), u"1000/1000"_qs);
    QCOMPARE(f.Results()->RowText(999, 1).size(), 511); // 2,003 characters, shown cut
}

void TestMainWindow::runTooLargeEndsWithAMessage()
{
    MainFixture f;
    // 110,001 keywords, every built-in template ticked: 191 phrases each, 21,010,191 in all.
    QStringList keywords;
    for (int i = 0; i <= 110000; ++i)
        keywords.append(QString::number(i));
    f.window->KeywordBox()->SetText(keywords.join(u'\n'));
    f.window->Panel(0)->List()->TickAll();
    f.window->Panel(1)->List()->TickAll();
    MessageBoxCatcher boxes;
    f.Expand();
    QTRY_COMPARE(boxes.Boxes().size(), 1);
    QVERIFY2(boxes.Texts().first().contains(u"21010191"_qs), qPrintable(boxes.Texts().first()));
    QCOMPARE(f.Results()->RowCount(), 0);
    QVERIFY(!f.window->IsBusy());
}

void TestMainWindow::secondInstanceIsRefused()
{
    // The lock alone; the real program's refusal, judged once the refused copy has ended, runs
    // end to end on an X server (tests/e2e/main_window.sh), where its message can be answered.
    QTemporaryDir dir;
    const QString lock = dir.filePath(u"QRVNassistant.lock"_qs);
    SingleInstance first(lock);
    QVERIFY(first.TryAcquire());
    QVERIFY(first.TryAcquire()); // asking again keeps it
    QVERIFY(!SingleInstance(lock).TryAcquire());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
