#include "FileDialogAnswerer.h"
#include "MainFixture.h"
#include "MessageBoxCatcher.h"
#include "SheetReadBack.h"
#include "StructureOptions.h"
#include "TestFiles.h"
#include "structure_Dlg.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QJsonArray>
#include <QLineEdit>

#include <functional>

using namespace MainWindowIds;
using namespace TestFiles;

namespace {

// Fills the structure dialog when it opens, as a user would, then presses a button of it; the
// dialog's modal loop runs meanwhile, as in the program.
class StructureDialogDriver : public QObject {
public:
    using Fill = std::function<void(structure_Dlg&)>;

    explicit StructureDialogDriver(Fill fill, int button = structure_Dlg::IDC_OK)
        : m_fill(std::move(fill))
        , m_button(button)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start();
    }
    // What the dialog showed when it opened.
    const std::optional<StructureOptions>& Shown() const { return m_shown; }
    int Opened() const { return m_opened; }

private:
    void Poll()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<structure_Dlg*>(w);
            if (!dialog || !dialog->isVisible() || m_seen.contains(dialog))
                continue;
            m_seen.append(dialog);
            ++m_opened;
            m_shown = dialog->Options();
            if (m_fill)
                m_fill(*dialog);
            QTest::mouseClick(dialog->ChildById(m_button), Qt::LeftButton);
        }
    }

    Fill m_fill;
    int m_button;
    QTimer m_timer;
    QList<QPointer<structure_Dlg>> m_seen;
    std::optional<StructureOptions> m_shown;
    int m_opened = 0;
};

template <typename T> T* Box(structure_Dlg& dialog, int id)
{
    return qobject_cast<T*>(dialog.ChildById(id));
}

void Type(structure_Dlg& dialog, int id, const QString& text)
{
    auto* edit = Box<QLineEdit>(dialog, id);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Two rows: 手机 and 手机怎么样.
void ExpandOneKeyword(MainFixture& f)
{
    f.TypeKeywords(u"手机"_qs);
    f.TickTemplate(0, 0);
    f.Expand();
}

QStringList Cells(const QJsonArray& rows, qsizetype i)
{
    QStringList out;
    for (const QJsonValue& v : rows[i].toArray())
        out.append(v.toString());
    return out;
}

} // namespace

// The export's two structure types open the skinned structure dialog; only ticked rows are
// written, in list order, as the dialog chose; the choices are kept for the next export.
class TestStructureExport : public QObject {
    Q_OBJECT
private slots:
    void exportThroughTheDialog_data();
    void exportThroughTheDialog();
    void badInputKeepsTheDialogOpen_data();
    void badInputKeepsTheDialogOpen();
    void cancelStartsNothing();
    void unwritableFolder();
    void damagedChoicesFallBack();
};

void TestStructureExport::exportThroughTheDialog_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("xlsx") << u"投放结构 (*.xlsx)"_qs << u"plan.xlsx"_qs;
    QTest::newRow("csv") << u"投放结构 (*.csv)"_qs << u"plan.csv"_qs;
}

void TestStructureExport::exportThroughTheDialog()
{
    QFETCH(QString, filter);
    QFETCH(QString, written);
    MainFixture f;
    f.TypeKeywords(u"手机\n手机"_qs);
    f.TickTemplate(0, 8); // 地域+主词+哪家强
    f.Expand();
    QCOMPARE(f.Results()->RowCount(), 72);
    f.Results()->UntickAll();
    for (int row : {0, 1, 3, 36}) // the second 手机 repeats the first within its unit
        MainFixture::TickRow(f.Results(), row);

    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    boxes.AnswerNext(QMessageBox::No);
    files.AnswerNext(QDir(f.paths.exportFolder).filePath(u"plan"_qs), {}, filter);
    auto driver = std::make_unique<StructureDialogDriver>([](structure_Dlg& dialog) {
        // The name box is only for plans not told apart.
        QVERIFY(!Box<QLineEdit>(dialog, structure_Dlg::IDC_PLAN_NAME)->isEnabled());
        Box<QComboBox>(dialog, structure_Dlg::IDC_MATCH)->setCurrentIndex(0);  // 精确
        Box<QComboBox>(dialog, structure_Dlg::IDC_STATUS)->setCurrentIndex(1); // 暂停
        Type(dialog, structure_Dlg::IDC_BID, u"2.5"_qs);
        Type(dialog, structure_Dlg::IDC_URL, u"https://example.com/a"_qs);
    });
    f.Click(kExport);
    QTRY_COMPARE(boxes.Boxes().size(), 1);
    QTRY_VERIFY(f.Button(kExport)->isEnabled());
    QCOMPARE(driver->Opened(), 1);
    QCOMPARE(*driver->Shown(), StructureOptions()); // a first export shows the defaults
    driver.reset();

    QCOMPARE(boxes.Boxes().first().icon, QMessageBox::Question);
    QCOMPARE(boxes.Texts().first(), u"同一单元内重复的关键词 1 个已去除。\r\n成功导出文件 [ "_qs +
                                        written + u" ] \r\n到 [ "_qs +
                                        QDir::toNativeSeparators(f.paths.exportFolder) +
                                        u" ] \r\n需要现在打开该文件吗 ？"_qs);
    const QJsonArray rows = ReadBackSheet(QDir(f.paths.exportFolder).filePath(written));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(Cells(rows, 0).first(), u"推广计划名称");
    const QString url = u"https://example.com/a"_qs;
    QCOMPARE(Cells(rows, 1), (QStringList{u"无地域"_qs, u"手机"_qs, u"手机"_qs, u"精确"_qs,
                                          u"2.5"_qs, url, QString(), u"暂停"_qs}));
    QCOMPARE(Cells(rows, 2), (QStringList{u"全国"_qs, u"手机"_qs, u"全国手机哪家强"_qs, u"精确"_qs,
                                          u"2.5"_qs, url, QString(), u"暂停"_qs}));
    QCOMPARE(Cells(rows, 3).mid(0, 3), (QStringList{u"上海"_qs, u"手机"_qs, u"上海手机哪家强"_qs}));

    // The choices are kept for the next export.
    const StructureOptions kept = StructureOptions::Load(f.paths.configFolder);
    QCOMPARE(kept.match, StructureOptions::Match::Exact);
    QVERIFY(kept.paused);
    QCOMPARE(kept.bid, u"2.5");
    StructureDialogDriver again(nullptr, structure_Dlg::IDC_CANCEL);
    files.AnswerNext(QDir(f.paths.exportFolder).filePath(u"again"_qs), {}, filter);
    f.Click(kExport);
    QTRY_COMPARE(again.Opened(), 1);
    QCOMPARE(*again.Shown(), kept);
}

// A choice that cannot be exported is named in a message over the dialog, which stays open; the
// export starts only once the choices pass.
void TestStructureExport::badInputKeepsTheDialogOpen_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("bid of three decimals")
        << int(structure_Dlg::IDC_BID) << u"1.234"_qs << u"出价须为大于0的数字，最多两位小数。"_qs;
    QTest::newRow("address without http") << int(structure_Dlg::IDC_URL) << u"www.example.com"_qs
                                          << u"访问URL须为以 http:// 或 https:// 开头的网址。"_qs;
    QTest::newRow("unit size zero") << int(structure_Dlg::IDC_UNIT_SIZE) << u"0"_qs
                                    << u"每个单元的关键词数须为大于0的整数，不限请留空。"_qs;
    QTest::newRow("unit size negative") << int(structure_Dlg::IDC_UNIT_SIZE) << u"-3"_qs
                                        << u"每个单元的关键词数须为大于0的整数，不限请留空。"_qs;
}

void TestStructureExport::badInputKeepsTheDialogOpen()
{
    QFETCH(int, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    MainFixture f;
    ExpandOneKeyword(f);

    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    files.AnswerNext(QDir(f.paths.exportFolder).filePath(u"plan"_qs), {}, u"投放结构 (*.csv)"_qs);
    QStringList refused;
    bool stayedOpen = false;
    bool focusOnTheBox = false;
    // The dialog is modal: what happens while it is open is done from within.
    StructureDialogDriver driver([&](structure_Dlg& dialog) {
        Type(dialog, box, text);
        QTest::mouseClick(dialog.ChildById(structure_Dlg::IDC_OK), Qt::LeftButton);
        refused = boxes.Texts();
        stayedOpen = dialog.isVisible();
        focusOnTheBox = dialog.focusWidget() == dialog.ChildById(box);
        // Mended, the choices pass: the driver's own click ends the dialog.
        boxes.AnswerNext(QMessageBox::No);
        qobject_cast<QLineEdit*>(dialog.ChildById(box))->clear();
    });
    f.Click(kExport);
    QCOMPARE(refused, QStringList{message});
    QCOMPARE(boxes.Boxes().first().icon, QMessageBox::Warning);
    QVERIFY(stayedOpen);
    QVERIFY(focusOnTheBox);
    QTRY_COMPARE(boxes.Boxes().size(), 2);
    QVERIFY(boxes.Texts().last().startsWith(u"成功导出文件 [ plan.csv ]"_qs));
    QTRY_VERIFY(f.Button(kExport)->isEnabled());
}

void TestStructureExport::cancelStartsNothing()
{
    MainFixture f;
    ExpandOneKeyword(f);
    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    files.AnswerNext(QDir(f.paths.exportFolder).filePath(u"plan"_qs), {}, u"投放结构 (*.xlsx)"_qs);
    StructureDialogDriver driver(nullptr, structure_Dlg::IDC_CANCEL);
    f.Click(kExport);
    QTRY_COMPARE(driver.Opened(), 1);
    QTRY_VERIFY(f.Button(kExport)->isEnabled());
    QTest::qWait(50);
    QVERIFY(boxes.Boxes().isEmpty());
    QVERIFY(!QFile::exists(QDir(f.paths.exportFolder).filePath(u"plan.xlsx"_qs)));
    QVERIFY(!QFile::exists(QDir(f.paths.configFolder).filePath(StructureOptions::kFileName)));
}

void TestStructureExport::unwritableFolder()
{
    MainFixture f;
    ExpandOneKeyword(f);
    const QString blocker = QDir(f.paths.exportFolder).filePath(u"notafolder"_qs);
    WriteAll(blocker, "x");
    FileDialogAnswerer files;
    MessageBoxCatcher boxes;
    files.AnswerNext(blocker + u"/plan"_qs, {}, u"投放结构 (*.xlsx)"_qs);
    StructureDialogDriver driver(nullptr);
    f.Click(kExport);
    QTRY_COMPARE(boxes.Texts(), QStringList{u"创建文件失败！"_qs});
    QTRY_VERIFY(f.Button(kExport)->isEnabled());
    QCOMPARE(f.window->TickCounterText(), u"2/2"_qs);
}

// A damaged options file shows the defaults wherever a value cannot be read.
void TestStructureExport::damagedChoicesFallBack()
{
    MainFixture f;
    WriteAll(QDir(f.paths.configFolder).filePath(StructureOptions::kFileName),
             Gbk::Encode(u"[Structure]\r\nLayout=google\r\nMatch=loose\r\nBid=abc\r\n"_qs));
    ExpandOneKeyword(f);
    FileDialogAnswerer files;
    files.AnswerNext(QDir(f.paths.exportFolder).filePath(u"plan"_qs), {}, u"投放结构 (*.csv)"_qs);
    StructureDialogDriver driver(nullptr, structure_Dlg::IDC_CANCEL);
    f.Click(kExport);
    QTRY_COMPARE(driver.Opened(), 1);
    StructureOptions expected;
    expected.layout = StructureOptions::Layout::Google;
    QCOMPARE(*driver.Shown(), expected);
    QTRY_VERIFY(f.Button(kExport)->isEnabled());
}

QTEST_MAIN(TestStructureExport)
#include "tst_structureexport.moc"
