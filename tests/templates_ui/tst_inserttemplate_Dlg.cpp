/*
 * Drives the new-template dialog the way a user would, with mouse clicks, typed keys, context
 * menus and command events. It checks geometry, painted pixels, message boxes and the GBK bytes
 * written to the configuration folder. init gives each test a fresh temporary folder and a
 * TemplateStore loaded from it. Open builds and shows the dialog on that store and folder, and
 * cleanup destroys it before the next test. Helpers find child widgets by the dialog's control ids
 * through ChildById. MessageBoxCatcher records every box shown and can preset the answer to the
 * next one. initTestCase points the skin loader at the source resources, because layout and
 * painting derive sizes and colours from those images.
 */
#include "CCommandEvent.h"
#include "CListEdit.h"
#include "CUgListCtrl.h"
#include "CYButton.h"
#include "CYListCtrl.h"
#include "MessageBoxCatcher.h"
#include "SkinImage.h"
#include "TemplateStore.h"
#include "TestFiles.h"
#include "UiFont.h"
#include "inserttemplate_Dlg.h"
#include "xedit.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using Dlg = inserttemplate_Dlg;
using WordList = TemplateComposer::WordList;
Q_DECLARE_METATYPE(WordList)

using namespace TestFiles;

namespace {

// Several tests expect information and error boxes to carry the executable's name, without its
// last suffix, as the title.
QString AppTitle()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// The expected text of the question word file as loaded at start-up. Tests compare against it to
// show that the file was left alone.
const QString kDefaultAskFile = u"[AskWords]\r\n1=怎么样\r\n2=好不好\r\n3=哪家强\r\n"_qs;

// Key presses that carry the text, as typing or an input method gives it.
void TypeText(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate travels together with its low half, so the widget never receives half
        // of an emoji. i += n - 1 then skips the low half.
        const qsizetype n = text.at(i).isHighSurrogate() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, n), Qt::NoModifier);
        i += n - 1;
    }
}

// While a menu opens, picks its item at index with the keys, as a user would.
void PickWhenOpen(const CZelkMenu* menu, int index)
{
    // The timer fires from the menu's own event loop once it is open. If no popup exists by then,
    // it does nothing.
    QTimer::singleShot(0, [menu, index] {
        QWidget* popup = menu->PopupWindow();
        if (!popup)
            return;
        // Down is pressed index + 1 times before Return. Index 0 takes one press, and index 3
        // takes four.
        for (int i = 0; i <= index; ++i)
            QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
}

} // namespace

class TestNewTemplateDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void openingState();
    void painting();
    void addRules_data();
    void addRules();
    void deleteTicked();
    void doubleClickInserts_data();
    void doubleClickInserts();
    void slotLengthMessage();
    void enterMovesFocus();
    void escapeDoesNotClose();
    void wordListCommands();
    void wordListMenus();
    void saveWordList();
    void okSaves();
    void closeQuestion_data();
    void closeQuestion();
    void writeFailure();
    void unencodableTemplate_data();
    void unencodableTemplate();
    void unencodableWord();
    void handEditedWordList();

private:
    QString Config() const { return m_dir->path(); }
    QString File(const QString& name) const { return m_dir->filePath(name); }
    void Open();
    xedit* Slot(int k) const;
    CUgListCtrl* List(WordList list) const;
    CYListCtrl* Templates() const;
    CYButton* Button(int id) const;
    void Fill(const QStringList& texts);
    void Add(const QStringList& texts);
    void Command(int id);
    void DoubleClickWord(WordList list, int row);
    void RightClickWord(WordList list, int row);
    void TypeWord(WordList list, const QString& word);
    QStringList RowTexts() const;

    // The store is reassigned in init, so templates set in one test never reach the next.
    std::optional<QTemporaryDir> m_dir;
    TemplateStore m_store;
    std::unique_ptr<Dlg> m_dlg;
};

void TestNewTemplateDialog::initTestCase()
{
    // The skin folder is taken from the source tree named in the environment, not from the build
    // folder.
    SkinImage::SetFolder(qEnvironmentVariable("QRVN_SOURCE_DIR") + u"/resources/skin"_qs);
    // If a known image fails to load, the whole run stops here rather than producing misleading
    // size and colour failures later.
    QVERIFY(!SkinImage::LoadNamed(u"btn_tongyong.png"_qs).isNull());
}

void TestNewTemplateDialog::init()
{
    m_dir.emplace();
    // A fresh store first clears anything earlier tests set. Load then reads the new empty folder.
    m_store = TemplateStore();
    m_store.Load(Config()); // the default word lists, as at start-up
}

void TestNewTemplateDialog::cleanup()
{
    // The dialog is destroyed before init replaces the folder it was given.
    m_dlg.reset();
}

void TestNewTemplateDialog::Open()
{
    m_dlg = std::make_unique<Dlg>(m_store, Config());
    m_dlg->show();
    // Many checks depend on the focus, so the window must be active before the test goes on.
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
}

xedit* TestNewTemplateDialog::Slot(int k) const
{
    // k is 1-based and indexes kSlotIds at k - 1. qobject_cast gives null if the widget is not an
    // xedit.
    return qobject_cast<xedit*>(m_dlg->ChildById(Dlg::kSlotIds[size_t(k - 1)]));
}

CUgListCtrl* TestNewTemplateDialog::List(WordList list) const
{
    return qobject_cast<CUgListCtrl*>(
        m_dlg->ChildById(list == WordList::Ask ? Dlg::kIdAskList : Dlg::kIdNormalList));
}

CYListCtrl* TestNewTemplateDialog::Templates() const
{
    return qobject_cast<CYListCtrl*>(m_dlg->ChildById(Dlg::kIdTemplateList));
}

CYButton* TestNewTemplateDialog::Button(int id) const
{
    return qobject_cast<CYButton*>(m_dlg->ChildById(id));
}

void TestNewTemplateDialog::Fill(const QStringList& texts)
{
    // value() returns an empty string past the end of texts, so a short list also clears the later
    // slots.
    for (int k = 1; k <= TemplateComposer::kSlotCount; ++k)
        Slot(k)->SetText(texts.value(k - 1));
}

void TestNewTemplateDialog::Add(const QStringList& texts)
{
    Fill(texts);
    // The button is clicked instead of calling the composer, so the dialog's message boxes, list
    // reload and slot clearing all run.
    QTest::mouseClick(Button(Dlg::kIdAddToList), Qt::LeftButton);
}

void TestNewTemplateDialog::Command(int id)
{
    // The command id goes to the dialog as an event, just as a menu pick would send it, but
    // without opening a menu.
    CCommandEvent ev(id);
    QApplication::sendEvent(m_dlg.get(), &ev);
}

void TestNewTemplateDialog::DoubleClickWord(WordList list, int row)
{
    CUgListCtrl* words = List(list);
    // The centre of the row's first cell, in viewport coordinates.
    const QPoint at = words->visualRect(words->model()->index(row, 0)).center();
    // A real double click starts with a click.
    QTest::mouseClick(words->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(words->viewport(), Qt::LeftButton, {}, at);
}

void TestNewTemplateDialog::RightClickWord(WordList list, int row)
{
    CUgListCtrl* words = List(list);
    // A negative row aims 5 px above the viewport's bottom edge, the area below the rows that
    // wordListMenus relies on.
    const QPoint at = row >= 0 ? words->visualRect(words->model()->index(row, 0)).center()
                               : QPoint(20, words->viewport()->height() - 5);
    QTest::mousePress(words->viewport(), Qt::RightButton, {}, at);
    // The context menu event is sent by hand between the press and the release.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, words->viewport()->mapToGlobal(at));
    QApplication::sendEvent(words->viewport(), &menu);
    QTest::mouseRelease(words->viewport(), Qt::RightButton, {}, at);
}

// Types into the open in-place editor and ends the edit with Enter.
void TestNewTemplateDialog::TypeWord(WordList list, const QString& word)
{
    CListEdit* editor = List(list)->Editor();
    QVERIFY(List(list)->IsEditing());
    // Selecting all first means the typed word replaces the editor's text, such as the
    // placeholder, instead of being appended.
    editor->selectAll();
    TypeText(editor, word);
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(!List(list)->IsEditing());
}

QStringList TestNewTemplateDialog::RowTexts() const
{
    QStringList texts;
    // Column 0 must hold the 1-based row number. On any mismatch the helper returns a single
    // marker entry, so the caller's comparison fails.
    for (int r = 0; r < Templates()->RowCount(); ++r) {
        if (Templates()->RowText(r, 0) != QString::number(r + 1))
            return {u"bad row number"_qs};
        texts.append(Templates()->RowText(r, 1));
    }
    return texts;
}

// ---- layout and painting -------------------------------------------------------------------

void TestNewTemplateDialog::layout_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QRect>("rect");
    const QImage general = SkinImage::LoadNamed(u"btn_tongyong.png"_qs);
    const QImage plus = SkinImage::LoadNamed(u"btn_insertmoban.png"_qs);
    const QImage close = SkinImage::LoadNamed(u"top_close.png"_qs);
    // Expected button size: a quarter of the skin image's width, at its full height. The small
    // plus buttons and the close button are sized the same way.
    const QSize button(general.width() / 4, general.height());
    const QSize small(plus.width() / 4, plus.height());
    // OK and Cancel, 40 px apart, are centred in the span from x 240 to 820. With buttons 80 px
    // wide this gives (1060 - 200) / 2 = 430.
    const int okX = (240 + 820 - 2 * button.width() - 40) / 2;

    QTest::newRow("question words") << int(Dlg::kIdAskList) << QRect(10, 65, 210, 140);
    QTest::newRow("ordinary words") << int(Dlg::kIdNormalList) << QRect(10, 260, 210, 140);
    QTest::newRow("slot 1") << int(Dlg::kIdSlot1) << QRect(260, 70, 125, 25);
    QTest::newRow("slot 2") << int(Dlg::kIdSlot2) << QRect(395, 70, 125, 25);
    QTest::newRow("slot 4") << int(Dlg::kIdSlot4) << QRect(665, 70, 125, 25);
    QTest::newRow("slot 5") << int(Dlg::kIdSlot5) << QRect(260, 105, 125, 25);
    QTest::newRow("slot 8") << int(Dlg::kIdSlot8) << QRect(665, 105, 125, 25);
    QTest::newRow("templates") << int(Dlg::kIdTemplateList) << QRect(260, 215, 529, 180);
    // The close button sits 1 px in from the dialog's right edge and 1 px down from its top.
    QTest::newRow("close") << int(Dlg::kIdClose)
                           << QRect(QPoint(820 - close.width() / 4 - 1, 1),
                                    QSize(close.width() / 4, close.height()));
    QTest::newRow("添加到列表") << int(Dlg::kIdAddToList) << QRect(QPoint(670, 140), button);
    QTest::newRow("新建问词") << int(Dlg::kIdNewAskWord) << QRect(QPoint(180, 41), small);
    QTest::newRow("新建名词") << int(Dlg::kIdNewNormalWord) << QRect(QPoint(180, 233), small);
    QTest::newRow("确定") << int(Dlg::kIdOk) << QRect(QPoint(okX, 410), button);
    QTest::newRow("取消") << int(Dlg::kIdCancel)
                          << QRect(QPoint(okX + button.width() + 40, 410), button);
}

void TestNewTemplateDialog::layout()
{
    QFETCH(int, id);
    QFETCH(QRect, rect);
    Open();
    // The dialog's size is fixed at 820 by 460 for every row of the table.
    QCOMPARE(m_dlg->size(), QSize(820, 460));
    QWidget* w = m_dlg->ChildById(id);
    QVERIFY(w);
    QCOMPARE(w->geometry(), rect);
    QVERIFY(w->isVisible());
}

void TestNewTemplateDialog::openingState()
{
    m_store.SetCustomTemplates({u"主词+旧"_qs, u"地域+主词"_qs});
    Open();
    QCOMPARE(m_dlg->Words(WordList::Ask), TemplateStore::DefaultAskWords());
    QCOMPARE(m_dlg->Words(WordList::Normal), TemplateStore::DefaultNormalWords());
    QCOMPARE(RowTexts(), m_store.CustomTemplates());
    // The count label shows the number of templates the store held, here 2.
    QCOMPARE(m_dlg->CountText(), u"2"_qs);
    QCOMPARE(Templates()->ColumnCaption(0), u"序号"_qs);
    QCOMPARE(Templates()->ColumnWidth(0), 80);
    QCOMPARE(Templates()->ColumnCaption(1), u"新增模板"_qs);
    QCOMPARE(Templates()->ColumnWidth(1), 430);
    QCOMPARE(Templates()->TickedCount(), 0);
    QCOMPARE(m_dlg->CurrentSlot(), 1);
    // Focus arrives through the event loop, so QTRY waits for slot 1 to receive it.
    QTRY_COMPARE(m_dlg->focusWidget(), Slot(1));
    for (WordList list : {WordList::Ask, WordList::Normal}) {
        QCOMPARE(List(list)->columnCount(), 1);
        // Each word list has a single column whose width the dialog computes, never below the
        // control's minimum.
        QCOMPARE(List(list)->columnWidth(0), m_dlg->WordColumnWidth(list));
        QVERIFY(m_dlg->WordColumnWidth(list) >= CUgListCtrl::kMinColumnWidth);
    }
    QCOMPARE(Button(Dlg::kIdAddToList)->toolTip(), u"新增模板必须包含主词"_qs);
    QCOMPARE(Button(Dlg::kIdNewAskWord)->toolTip(), u"新建问词"_qs);
    QCOMPARE(Button(Dlg::kIdNewNormalWord)->toolTip(), u"新建名词"_qs);
    QCOMPARE(Button(Dlg::kIdOk)->text(), u"确定"_qs);
    QCOMPARE(Button(Dlg::kIdCancel)->text(), u"取消"_qs);
    // Each item is rendered as "text:id" from its UTF-8 text and command id, so order, captions
    // and ids are checked together.
    const auto items = [](const CZelkMenu& menu) {
        QStringList out;
        for (const CZelkMenu::Item& item : menu.Items())
            out << QString::fromUtf8(item.text) + u':' + QString::number(item.id);
        return out;
    };
    QCOMPARE(items(m_dlg->Menu(WordList::Ask)),
             (QStringList{u"新建:32788"_qs, u"修改:32814"_qs, u"删除:32789"_qs, u"保存:32790"_qs}));
    QCOMPARE(items(m_dlg->Menu(WordList::Normal)),
             (QStringList{u"新建:32807"_qs, u"修改:32816"_qs, u"删除:32811"_qs, u"保存:32808"_qs}));
    QCOMPARE(items(m_dlg->TemplateMenu()), QStringList{u"选中删除:32800"_qs});
    QCOMPARE(m_dlg->TemplateMenu().ItemHeight(), 22);
    QCOMPARE(CZelkMenu::Color(0), QColor(37, 130, 200));
    QCOMPARE(CZelkMenu::Color(1), QColor(Qt::white));
}

void TestNewTemplateDialog::painting()
{
    Open();
    Add({u"主词"_qs, u"怎么样"_qs});
    // The grab is taken after one template has been added, so the template list has a row and the
    // count shows 1.
    const QImage img = m_dlg->grab().toImage();
    const QColor line(212, 212, 212);
    const QColor band = SkinImage::LoadNamed(u"bg.png"_qs).pixelColor(2, 1);
    // Single pixels are probed: the grey separator lines, the list frames, and the window frame on
    // the last pixel row, y 459 of 460.
    QCOMPARE(img.pixelColor(240, 100), line); // the pane's right edge
    QCOMPARE(img.pixelColor(240, 458), line);
    QCOMPARE(img.pixelColor(240, 459), QColor(76, 111, 160)); // the window frame below it
    QCOMPARE(img.pixelColor(100, 62), line);
    QCOMPARE(img.pixelColor(100, 255), line);
    QCOMPARE(img.pixelColor(255, 300), line); // the frame around the template list
    QCOMPARE(img.pixelColor(789, 300), line);
    QCOMPARE(img.pixelColor(500, 213), line);
    QCOMPARE(img.pixelColor(500, 396), line);
    // The caption band colour is sampled from bg.png at (2, 1), not fixed in the test.
    QCOMPARE(img.pixelColor(150, 34), band);
    QCOMPARE(img.pixelColor(150, 240), band);

    // Coloured texts: the title in white on the caption band, the count in orange.
    auto has = [&img](QRect area, auto wanted) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (wanted(img.pixelColor(x, y)))
                    return true;
        return false;
    };
    QVERIFY(has(QRect(40, 10, 56, 16), [](QColor c) { return c == Qt::white; }));
    // White must not appear further right along the caption row. That limits the white title text
    // to its own area.
    QVERIFY(!has(QRect(120, 8, 200, 20), [](QColor c) { return c == Qt::white; }));
    // The count counts as orange when red is above 240, green is between 121 and 169, and blue is
    // below 120.
    QVERIFY(has(QRect(338, 187, 10, 16), [](QColor c) {
        return c.red() > 240 && c.green() > 120 && c.green() < 170 && c.blue() < 120;
    }));
}

// ---- adding and deleting templates ---------------------------------------------------------

void TestNewTemplateDialog::addRules_data()
{
    QTest::addColumn<QStringList>("texts");
    // message is the expected box text, empty when the add succeeds. added is the expected new
    // row, empty when it fails.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("added");

    const QString none;
    QTest::newRow("example") << QStringList{u"北京"_qs, u"主词"_qs, u"酒店"_qs, u"哪家便宜"_qs}
                             << none << u"北京+主词+酒店+哪家便宜"_qs;
    QTest::newRow("gap between slots")
        << QStringList{u"北京"_qs, QString(), u"主词"_qs} << u"请按顺序填写输入框！"_qs << none;
    QTest::newRow("all empty") << QStringList{} << u"新建模板必须包含主词!"_qs << none;
    QTest::newRow("no main word") << QStringList{u"北京"_qs, u"酒店"_qs}
                                  << u"新建模板必须包含主词!"_qs << none;
    QTest::newRow("spaces next to a separator stay")
        << QStringList{u" 主词 "_qs, u"怎么样"_qs} << none << u"主词 +怎么样"_qs;
    QTest::newRow("slot ending in + merges")
        << QStringList{u"主词+"_qs, u"价格"_qs} << none << u"主词价格"_qs;
    QTest::newRow("full-width characters")
        << QStringList{u"主词"_qs, u"（正品）＋"_qs} << none << u"主词+（正品）＋"_qs;
    // The store already holds 主词+好不好, so composing it again is refused.
    QTest::newRow("already in the list")
        << QStringList{u"主词"_qs, u"好不好"_qs} << u"该模板已存在，请重新添加！"_qs << none;
}

void TestNewTemplateDialog::addRules()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    QFETCH(QString, added);
    // The existing template is what makes the "already in the list" row a duplicate.
    m_store.SetCustomTemplates({u"主词+好不好"_qs});
    Open();
    MessageBoxCatcher boxes;
    Add(texts);

    QStringList expectedRows{u"主词+好不好"_qs};
    if (message.isEmpty()) {
        QVERIFY(boxes.Boxes().isEmpty());
        expectedRows << added;
        // The slots are cleared for the next template.
        QCOMPARE(m_dlg->SlotTexts(), QStringList(8, QString()));
    } else {
        QCOMPARE(boxes.Texts(), QStringList{message});
        QCOMPARE(boxes.Boxes().first().title, AppTitle());
        QCOMPARE(boxes.Boxes().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // Nothing changes: the slots keep what the user typed.
        QStringList kept = texts;
        // SlotTexts always has eight entries, so the expected list is padded with empty strings.
        while (kept.size() < 8)
            kept << QString();
        QCOMPARE(m_dlg->SlotTexts(), kept);
    }
    QCOMPARE(RowTexts(), expectedRows);
    QCOMPARE(m_dlg->Composer().Working(), expectedRows);
    QCOMPARE(m_dlg->CountText(), QString::number(expectedRows.size()));
    // Nothing is stored before a save.
    QCOMPARE(m_store.CustomTemplates(), QStringList{u"主词+好不好"_qs});
    // Adding only changes the dialog. Neither the store nor any file changes before a save.
    QVERIFY(!QFile::exists(File(u"custom_template.ini"_qs)));
}

void TestNewTemplateDialog::deleteTicked()
{
    m_store.SetCustomTemplates({u"主词+1"_qs, u"主词+2"_qs, u"主词+3"_qs, u"主词+4"_qs});
    Open();
    CYListCtrl* list = Templates();
    const QSignalSpy saved(m_dlg.get(), &Dlg::customTemplatesSaved);
    auto tick = [list](int row) {
        // A click 10 px into a row ticks it. The row's top is row * kRowHeight.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          QPoint(10, row * CYListCtrl::kRowHeight + 10));
    };

    // With no row ever picked the menu does not open.
    QContextMenuEvent early(QContextMenuEvent::Mouse, QPoint(150, 10),
                            list->viewport()->mapToGlobal(QPoint(150, 10)));
    QApplication::sendEvent(list->viewport(), &early);
    QVERIFY(!m_dlg->TemplateMenu().IsOpen());

    tick(0);
    tick(2);
    QCOMPARE(list->TickedCount(), 2);
    // The pick must be queued before the event is sent, because the menu runs modally inside
    // sendEvent.
    PickWhenOpen(&m_dlg->TemplateMenu(), 0);
    const QPoint at(150,
                    3 * CYListCtrl::kRowHeight + 10); // the menu acts on ticks, not on this row
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &menu);

    QCOMPARE(RowTexts(), (QStringList{u"主词+2"_qs, u"主词+4"_qs}));
    QCOMPARE(m_dlg->CountText(), u"2"_qs);
    QCOMPARE(list->TickedCount(), 0);

    // Tick-all, then delete: the list empties and the tick-all box follows the reload.
    list->TickAll();
    QVERIFY(list->IsHeaderChecked());
    Command(Dlg::kCmdDeleteTicked);
    QVERIFY(RowTexts().isEmpty());
    QCOMPARE(m_dlg->CountText(), u"0"_qs);
    QVERIFY(!list->IsHeaderChecked());

    // Only a save writes anything.
    QCOMPARE(m_store.CustomTemplates().size(), 4);
    QVERIFY(!QFile::exists(File(u"custom_template.ini"_qs)));
    QCOMPARE(saved.count(), 0);
}

// ---- slots ---------------------------------------------------------------------------------

void TestNewTemplateDialog::doubleClickInserts_data()
{
    QTest::addColumn<WordList>("list");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("filled");
    // focus -1 means the dialog itself has the focus, so no slot is current. current is the
    // expected current slot afterwards.
    QTest::addColumn<int>("focus"); // the slot that has the focus, -1 for none
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("current");

    const QStringList seven(7, u"x"_qs);
    // Inserting into a slot moves the current slot to the next one, here from 1 to 2.
    QTest::newRow("noun into slot 1")
        << WordList::Normal << 0 << QStringList{} << 1 << QStringList{u"主词"_qs} << QString() << 2;
    QTest::newRow("question word into slot 2")
        << WordList::Ask << 0 << QStringList{u"主词"_qs} << 2
        << QStringList{u"主词"_qs, u"怎么样"_qs} << QString() << 3;
    QTest::newRow("replaces the current slot's text")
        << WordList::Ask << 2 << QStringList{u"主词"_qs, u"好不好"_qs} << 2
        << QStringList{u"主词"_qs, u"哪家强"_qs} << QString() << 3;
    // After slot 8 no slot is current, and the focus moves to the question list.
    QTest::newRow("slot 8, then no slot is current")
        << WordList::Ask << 1 << seven << 8 << seven + QStringList{u"好不好"_qs} << QString() << -1;
    // Slot 2 is still empty, so nothing is inserted. Slot 2 becomes current and takes the focus.
    QTest::newRow("earlier slot empty")
        << WordList::Normal << 1 << QStringList{u"主词"_qs} << 3 << QStringList{u"主词"_qs}
        << u"请按顺序填写输入框！"_qs << 2;
    // With no current slot the word goes nowhere. A message appears and the clicked list keeps the
    // focus.
    QTest::newRow("no slot current") << WordList::Normal << 0 << QStringList{} << -1
                                     << QStringList{} << u"请先选择编辑框！"_qs << -1;
}

void TestNewTemplateDialog::doubleClickInserts()
{
    QFETCH(WordList, list);
    QFETCH(int, row);
    QFETCH(QStringList, filled);
    QFETCH(int, focus);
    QFETCH(QStringList, texts);
    QFETCH(QString, message);
    QFETCH(int, current);
    Open();
    MessageBoxCatcher boxes;
    Fill(filled);
    if (focus > 0)
        Slot(focus)->setFocus();
    else
        m_dlg->setFocus(); // anywhere but a slot or a list
    // CurrentSlot follows focus events, so QTRY waits until it matches.
    QTRY_COMPARE(m_dlg->CurrentSlot(), focus);

    DoubleClickWord(list, row);
    while (texts.size() < 8)
        texts << QString();
    QCOMPARE(m_dlg->SlotTexts(), texts);
    QCOMPARE(boxes.Texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(boxes.Boxes().first().title, AppTitle());
    QCOMPARE(m_dlg->CurrentSlot(), current);
    // The expected focus is the current slot if there is one, the question list after slot 8, and
    // otherwise the list that was clicked.
    QWidget* expectedFocus = current > 0  ? static_cast<QWidget*>(Slot(current))
                             : focus == 8 ? List(WordList::Ask)
                                          : List(list);
    QTRY_COMPARE(m_dlg->focusWidget(), expectedFocus);
}

void TestNewTemplateDialog::slotLengthMessage()
{
    Open();
    MessageBoxCatcher boxes;
    Slot(1)->setFocus();
    // 29 characters stay under the limit. The short wait lets any queued box appear before
    // asserting that there is none.
    TypeText(Slot(1), QString(29, u'词'));
    QTest::qWait(50);
    QVERIFY(boxes.Boxes().isEmpty());
    // The 30th character is accepted and raises the too-long message once.
    QTest::keyClick(Slot(1), Qt::Key_A);
    QTRY_COMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().text, Dlg::kTooLongMessage);
    QCOMPARE(boxes.Boxes().first().title, u"Quorvane"_qs);
    // A full slot refuses further keys without another message.
    TypeText(Slot(1), u"bcd"_qs);
    QTest::qWait(50);
    QCOMPARE(boxes.Boxes().size(), 1);
    // The slot holds exactly 30 characters: the 29 typed plus a. The keys b, c and d were dropped.
    QCOMPARE(m_dlg->SlotTexts().first(), QString(29, u'词') + u"a"_qs);

    // A long word double-clicked into a slot is cut to 30 with the same message.
    List(WordList::Ask)->InsertItem(3, QString(40, u'长'));
    // The message box took the activation, so the dialog is activated again before slot 2 is
    // focused.
    m_dlg->activateWindow(); // back from the message box
    QVERIFY(QTest::qWaitForWindowActive(m_dlg.get()));
    Slot(2)->setFocus();
    QTRY_COMPARE(m_dlg->CurrentSlot(), 2);
    DoubleClickWord(WordList::Ask, 3);
    QTRY_COMPARE(boxes.Boxes().size(), 2);
    // The inserted word is cut to 30 characters, which raises a second box.
    QCOMPARE(m_dlg->SlotTexts().at(1), QString(30, u'长'));
    // A 30-character slot is used as it stands.
    Add(m_dlg->SlotTexts().mid(0, 1) + QStringList{u"主词"_qs});
    QCOMPARE(RowTexts(), QStringList{QString(29, u'词') + u"a+主词"_qs});
}

void TestNewTemplateDialog::enterMovesFocus()
{
    Open();
    Slot(1)->setFocus();
    // Enter in slot k - 1 moves the focus to slot k and makes that slot current.
    for (int k = 2; k <= 8; ++k) {
        QTest::keyClick(m_dlg->focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(m_dlg->focusWidget(), Slot(k));
        QCOMPARE(m_dlg->CurrentSlot(), k);
    }
    // Enter in slot 8 passes the focus to the question list instead of closing the dialog.
    QTest::keyClick(m_dlg->focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(m_dlg->focusWidget(), List(WordList::Ask));

    // In the word editor Enter ends the edit and the focus goes to the question words.
    QTest::mouseClick(Button(Dlg::kIdNewNormalWord), Qt::LeftButton);
    QVERIFY(List(WordList::Normal)->IsEditing());
    TypeText(List(WordList::Normal)->Editor(), u"一个很长很长很长很长的名词"_qs);
    QTest::keyClick(List(WordList::Normal)->Editor(), Qt::Key_Return);
    QVERIFY(!List(WordList::Normal)->IsEditing());
    QCOMPARE(m_dlg->Words(WordList::Normal).last(), u"一个很长很长很长很长的名词"_qs);
    QTRY_COMPARE(m_dlg->focusWidget(), List(WordList::Ask));
    // The column fits the new word in the dialog's measure.
    const int wide = QFontMetrics(UiFont::MakeForLineHeight(UiFont::Face::YaHei, 18, 100))
                         .horizontalAdvance(u"一个很长很长很长很长的名词"_qs);
    QCOMPARE(List(WordList::Normal)->columnWidth(0),
             std::max(wide + CUgListCtrl::kFitMargin, CUgListCtrl::kMinColumnWidth));

    // From the template list as well; the dialog never closes on Enter.
    Templates()->setFocus();
    QTest::keyClick(Templates(), Qt::Key_Return);
    QTRY_COMPARE(m_dlg->focusWidget(), List(WordList::Ask));
    QVERIFY(m_dlg->isVisible());
}

void TestNewTemplateDialog::escapeDoesNotClose()
{
    Open();
    MessageBoxCatcher boxes;
    Add({u"主词"_qs});
    // Escape goes both to a slot and to the dialog. Despite the unsaved template, it neither
    // closes the dialog nor asks anything.
    QTest::keyClick(Slot(1), Qt::Key_Escape);
    QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
    QTest::qWait(20);
    QVERIFY(m_dlg->isVisible());
    QVERIFY(boxes.Boxes().isEmpty());
}

// ---- word lists ----------------------------------------------------------------------------

void TestNewTemplateDialog::wordListCommands()
{
    Open();
    MessageBoxCatcher boxes;
    CUgListCtrl* ask = List(WordList::Ask);

    // "新建问词": a placeholder row at the end, open for editing.
    QTest::mouseClick(Button(Dlg::kIdNewAskWord), Qt::LeftButton);
    // The new row goes at the end: row 3, after the three defaults.
    QCOMPARE(ask->GetItemCount(), 4);
    QCOMPARE(ask->GetItemText(3, 0), TemplateComposer::kPlaceholder);
    QCOMPARE(ask->EditRow(), 3);
    QCOMPARE(ask->Editor()->text(), TemplateComposer::kPlaceholder);
    // The spaces around the typed word are trimmed when the edit ends.
    TypeWord(WordList::Ask, u" 多少钱 "_qs);
    QCOMPARE(m_dlg->Words(WordList::Ask),
             (QStringList{u"怎么样"_qs, u"好不好"_qs, u"哪家强"_qs, u"多少钱"_qs}));

    // "修改" edits the first selected row, "删除" removes it.
    ask->selectRow(1);
    Command(Dlg::kCmdAskEdit);
    QCOMPARE(ask->EditRow(), 1);
    TypeWord(WordList::Ask, u"好用吗"_qs);
    ask->selectRow(0);
    Command(Dlg::kCmdAskDelete);
    QCOMPARE(m_dlg->Words(WordList::Ask), (QStringList{u"好用吗"_qs, u"哪家强"_qs, u"多少钱"_qs}));
    // With no row selected, the delete and edit commands do nothing, so the count stays 3 and no
    // editor opens.
    ask->clearSelection();
    Command(Dlg::kCmdAskDelete);
    Command(Dlg::kCmdAskEdit);
    QCOMPARE(ask->GetItemCount(), 3);
    QVERIFY(!ask->IsEditing());

    // Many new rows scroll so that the newest is in view; an edit open in the other list is
    // finished first.
    QTest::mouseClick(Button(Dlg::kIdNewNormalWord), Qt::LeftButton);
    // Each new question row ends the open noun edit first. That edit keeps its placeholder text in
    // noun row 4.
    for (int i = 0; i < 10; ++i)
        Command(Dlg::kCmdAskNew);
    QVERIFY(!List(WordList::Normal)->IsEditing());
    QCOMPARE(List(WordList::Normal)->GetItemText(4, 0), TemplateComposer::kPlaceholder);
    // 3 rows plus 10 new ones gives 13. The last row, index 12, must lie inside the viewport.
    QCOMPARE(ask->GetItemCount(), 13);
    QVERIFY(ask->viewport()->rect().contains(ask->visualRect(ask->model()->index(12, 0))));
    QVERIFY(boxes.Boxes().isEmpty());

    // Double-clicking a placeholder row opens it for editing and inserts nothing.
    Slot(1)->setFocus();
    QTRY_COMPARE(m_dlg->CurrentSlot(), 1);
    // A placeholder row opens for editing instead of being inserted, so slot 1 stays empty and no
    // message appears.
    DoubleClickWord(WordList::Normal, 4);
    QVERIFY(List(WordList::Normal)->IsEditing());
    QCOMPARE(m_dlg->SlotTexts().first(), QString());
    QVERIFY(boxes.Boxes().isEmpty());
}

void TestNewTemplateDialog::wordListMenus()
{
    Open();
    MessageBoxCatcher boxes;
    // A right-click below the rows shows no menu.
    PickWhenOpen(&m_dlg->Menu(WordList::Normal), 0);
    RightClickWord(WordList::Normal, -1);
    QTest::qWait(20);
    QCOMPARE(List(WordList::Normal)->GetItemCount(), 4);
    QVERIFY(!List(WordList::Normal)->IsEditing());

    // "删除" from the menu of a right-clicked row.
    PickWhenOpen(&m_dlg->Menu(WordList::Normal), 2);
    RightClickWord(WordList::Normal, 2);
    QCOMPARE(m_dlg->Words(WordList::Normal), (QStringList{u"主词"_qs, u"地域"_qs, u"十大品牌"_qs}));
    // "修改".
    PickWhenOpen(&m_dlg->Menu(WordList::Ask), 1);
    RightClickWord(WordList::Ask, 0);
    QCOMPARE(List(WordList::Ask)->EditRow(), 0);
    TypeWord(WordList::Ask, u"贵不贵"_qs);
    // "新建", then "保存".
    PickWhenOpen(&m_dlg->Menu(WordList::Ask), 0);
    RightClickWord(WordList::Ask, 1);
    TypeWord(WordList::Ask, u"靠谱吗"_qs);
    // Index 3 saves. The file holds the edited row 0, the two untouched words and the new word.
    PickWhenOpen(&m_dlg->Menu(WordList::Ask), 3);
    RightClickWord(WordList::Ask, 1);
    QCOMPARE(ReadAll(File(u"askwords_list.ini"_qs)),
             IcuGbk(u"[AskWords]\r\n1=贵不贵\r\n2=好不好\r\n3=哪家强\r\n4=靠谱吗\r\n"_qs));
    QVERIFY(boxes.Boxes().isEmpty());
}

void TestNewTemplateDialog::saveWordList()
{
    Open();
    MessageBoxCatcher boxes;
    Command(Dlg::kCmdNormalNew);
    TypeWord(WordList::Normal, u"价格"_qs);
    // A row left as the placeholder is saved like any word.
    Command(Dlg::kCmdNormalNew);
    QTest::keyClick(List(WordList::Normal)->Editor(), Qt::Key_Return);
    Command(Dlg::kCmdNormalSave);
    QCOMPARE(ReadAll(File(u"normalwords_list.ini"_qs)),
             IcuGbk(u"[NormalWords]\r\n1=主词\r\n2=地域\r\n3=著名品牌\r\n4=十大品牌\r\n5=价格\r\n"
                    u"6=双击自定义\r\n"_qs));
    // After the save the composer's saved nouns equal the shown ones, so Cancel finds nothing to
    // ask.
    QCOMPARE(m_dlg->Composer().Saved(WordList::Normal), m_dlg->Words(WordList::Normal));

    // Saved lists are no unsaved change: closing asks nothing.
    QTest::mouseClick(Button(Dlg::kIdCancel), Qt::LeftButton);
    QVERIFY(boxes.Boxes().isEmpty());
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
    // The question list was never changed, so its file keeps the start-up bytes.
    QCOMPARE(ReadAll(File(u"askwords_list.ini"_qs)), IcuGbk(kDefaultAskFile));
}

// ---- saving and closing --------------------------------------------------------------------

void TestNewTemplateDialog::okSaves()
{
    // 主词 plus 598 characters makes 600. The row display is cut at 511, but the file must hold all
    // 600.
    const QString longTemplate = u"主词"_qs + QString(598, u'长');
    m_store.SetCustomTemplates({u"主词+旧"_qs, longTemplate});
    // The existing file is replaced by the store's templates plus the new ones, not merged with
    // its old key 1.
    WriteAll(File(u"custom_template.ini"_qs), "[CustomWords]\r\n1=old file\r\n");
    Open();
    MessageBoxCatcher boxes;
    QStringList storeAtSignal;
    // The slot records the store's contents at the moment the signal fires, showing the store is
    // updated before it is emitted.
    connect(m_dlg.get(), &Dlg::customTemplatesSaved, this,
            [&] { storeAtSignal = m_store.CustomTemplates(); });
    QSignalSpy saved(m_dlg.get(), &Dlg::customTemplatesSaved);

    // A row shows at most 511 characters; the list keeps the whole template.
    QCOMPARE(Templates()->RowText(1, 1).size(), 511);
    Add({u"北京"_qs, u"主词"_qs});
    Add({u"主词"_qs, u"价格"_qs});
    Command(Dlg::kCmdNormalNew);
    TypeWord(WordList::Normal, u"正品"_qs);

    QTest::mouseClick(Button(Dlg::kIdOk), Qt::LeftButton);
    QVERIFY(boxes.Boxes().isEmpty());
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));

    const QStringList expected{u"主词+旧"_qs, longTemplate, u"北京+主词"_qs, u"主词+价格"_qs};
    QCOMPARE(ReadAll(File(u"custom_template.ini"_qs)),
             IcuGbk(u"[CustomWords]\r\n1=主词+旧\r\n2="_qs + longTemplate +
                    u"\r\n3=北京+主词\r\n4=主词+价格\r\n"_qs));
    QCOMPARE(
        ReadAll(File(u"normalwords_list.ini"_qs)),
        IcuGbk(u"[NormalWords]\r\n1=主词\r\n2=地域\r\n3=著名品牌\r\n4=十大品牌\r\n5=正品\r\n"_qs));
    // The question list was not changed, so its file stays at the start-up bytes.
    QCOMPARE(ReadAll(File(u"askwords_list.ini"_qs)), IcuGbk(kDefaultAskFile));
    QCOMPARE(m_store.CustomTemplates(), expected);
    QCOMPARE(saved.count(), 1);
    QCOMPARE(storeAtSignal, expected);

    // The next start reads back the same list.
    TemplateStore next;
    next.Load(Config());
    QCOMPARE(next.CustomTemplates(), expected);
}

void TestNewTemplateDialog::closeQuestion_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("closeWith");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("written");

    // The values travel as int through the change column. The enum in closeQuestion must list them
    // in the same order.
    enum { None, AddTemplate, AddThenDelete, DeleteWord, SavedWord };
    const int cancel = Dlg::kIdCancel, close = Dlg::kIdClose;
    const auto yes = QMessageBox::Yes, no = QMessageBox::No;
    QTest::newRow("nothing changed: 取消") << int(None) << cancel << no << false << false;
    QTest::newRow("nothing changed: close button") << int(None) << close << no << false << false;
    QTest::newRow("template added: No") << int(AddTemplate) << cancel << no << true << false;
    QTest::newRow("template added: Yes") << int(AddTemplate) << close << yes << true << true;
    // The deletion brings the templates back to the stored list, so nothing is unsaved and no
    // question appears.
    QTest::newRow("template added and deleted again")
        << int(AddThenDelete) << cancel << yes << false << false;
    QTest::newRow("word deleted: No") << int(DeleteWord) << close << no << true << false;
    QTest::newRow("word deleted: Yes") << int(DeleteWord) << cancel << yes << true << true;
    // The deleted word was saved before closing, so nothing is left to ask about.
    QTest::newRow("word list saved before") << int(SavedWord) << cancel << yes << false << false;
}

void TestNewTemplateDialog::closeQuestion()
{
    QFETCH(int, change);
    QFETCH(int, closeWith);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, asked);
    QFETCH(bool, written);
    enum { None, AddTemplate, AddThenDelete, DeleteWord, SavedWord };
    m_store.SetCustomTemplates({u"主词+旧"_qs});
    Open();
    MessageBoxCatcher boxes;
    QSignalSpy saved(m_dlg.get(), &Dlg::customTemplatesSaved);
    switch (change) {
    case AddTemplate:
        Add({u"主词"_qs, u"新"_qs});
        break;
    case AddThenDelete:
        Add({u"主词"_qs, u"新"_qs});
        // Row 1 is the template just added, below 主词+旧. Ticking it and deleting the ticked rows
        // removes it again.
        QTest::mouseClick(Templates()->viewport(), Qt::LeftButton, {},
                          QPoint(10, CYListCtrl::kRowHeight + 10));
        Command(Dlg::kCmdDeleteTicked);
        break;
    case DeleteWord:
    case SavedWord:
        List(WordList::Ask)->selectRow(2);
        Command(Dlg::kCmdAskDelete);
        if (change == SavedWord)
            Command(Dlg::kCmdAskSave);
        break;
    }
    // A snapshot taken before closing, to show that answering No leaves the question file as it
    // was.
    const QByteArray askBefore = ReadAll(File(u"askwords_list.ini"_qs));
    // The preset answer is used by the next box, if any appears.
    boxes.AnswerNext(answer);
    QTest::mouseClick(Button(closeWith), Qt::LeftButton);

    if (asked) {
        QCOMPARE(boxes.Boxes().size(), 1);
        const MessageBoxCatcher::Shown& box = boxes.Boxes().first();
        QCOMPARE(box.text, u"关闭对话框，是否保存？"_qs);
        QCOMPARE(box.title, u"询问"_qs);
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    } else {
        QVERIFY(boxes.Boxes().isEmpty());
    }
    QVERIFY(!m_dlg->isVisible());
    // Answering Yes saves and accepts. Answering No, or closing without a question, rejects.
    QCOMPARE(m_dlg->result(), int(written ? QDialog::Accepted : QDialog::Rejected));
    // Only an added template, with Yes, produces the template file, the store change and the
    // signal.
    const bool templatesWritten = written && change == AddTemplate;
    QCOMPARE(QFile::exists(File(u"custom_template.ini"_qs)), templatesWritten);
    const QStringList stored =
        templatesWritten ? QStringList{u"主词+旧"_qs, u"主词+新"_qs} : QStringList{u"主词+旧"_qs};
    QCOMPARE(m_store.CustomTemplates(), stored);
    QCOMPARE(saved.count(), templatesWritten ? 1 : 0);
    if (change == DeleteWord)
        QCOMPARE(ReadAll(File(u"askwords_list.ini"_qs)),
                 written ? IcuGbk(u"[AskWords]\r\n1=怎么样\r\n2=好不好\r\n"_qs) : askBefore);
}

void TestNewTemplateDialog::writeFailure()
{
    // A folder where the template file belongs: that file cannot be written.
    QVERIFY(QDir(Config()).mkdir(u"custom_template.ini"_qs));
    m_store.SetCustomTemplates({u"主词+旧"_qs});
    Open();
    MessageBoxCatcher boxes;
    QSignalSpy saved(m_dlg.get(), &Dlg::customTemplatesSaved);
    Add({u"主词"_qs, u"新"_qs});
    List(WordList::Ask)->selectRow(0);
    Command(Dlg::kCmdAskDelete);

    QTest::mouseClick(Button(Dlg::kIdOk), Qt::LeftButton);
    // A single warning box names the file that failed. Its text must equal NotSavedMessage for the
    // template list.
    QCOMPARE(boxes.Boxes().size(), 1);
    QCOMPARE(boxes.Boxes().first().title, u"保存失败"_qs);
    QCOMPARE(boxes.Boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(boxes.Boxes().first().text,
             Dlg::NotSavedMessage({TemplateComposer::TemplateListName()}));
    QVERIFY(boxes.Boxes().first().text.contains(u"custom_template.ini"_qs));
    // The dialog stays open with the work in it; what could be written was written.
    QVERIFY(m_dlg->isVisible());
    QCOMPARE(RowTexts(), (QStringList{u"主词+旧"_qs, u"主词+新"_qs}));
    QCOMPARE(m_store.CustomTemplates(), QStringList{u"主词+旧"_qs});
    QCOMPARE(saved.count(), 0);
    // The question list, which could be written, was saved with its first word removed.
    QCOMPARE(ReadAll(File(u"askwords_list.ini"_qs)),
             IcuGbk(u"[AskWords]\r\n1=好不好\r\n2=哪家强\r\n"_qs));

    // A word list that cannot be saved on its own says so too, and stays unsaved.
    QVERIFY(QFile::remove(File(u"normalwords_list.ini"_qs)));
    QVERIFY(QDir(Config()).mkdir(u"normalwords_list.ini"_qs));
    List(WordList::Normal)->selectRow(3);
    Command(Dlg::kCmdNormalDelete);
    // Row 3 of the nouns was deleted, but its file is now a directory. Saving raises a second box,
    // and the saved nouns stay at the defaults.
    Command(Dlg::kCmdNormalSave);
    QCOMPARE(boxes.Boxes().size(), 2);
    QCOMPARE(boxes.Boxes().last().text,
             Dlg::NotSavedMessage({TemplateComposer::ListName(WordList::Normal)}));
    QCOMPARE(m_dlg->Composer().Saved(WordList::Normal), TemplateStore::DefaultNormalWords());

    // Once the files can be written, "确定" saves what is left and closes.
    QVERIFY(QDir(Config()).rmdir(u"custom_template.ini"_qs));
    QVERIFY(QDir(Config()).rmdir(u"normalwords_list.ini"_qs));
    // With both paths writable again, OK saves with no further box, closes, and writes the noun
    // list without its deleted row.
    QTest::mouseClick(Button(Dlg::kIdOk), Qt::LeftButton);
    QCOMPARE(boxes.Boxes().size(), 2);
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(m_dlg->result(), int(QDialog::Accepted));
    QCOMPARE(ReadAll(File(u"custom_template.ini"_qs)),
             IcuGbk(u"[CustomWords]\r\n1=主词+旧\r\n2=主词+新\r\n"_qs));
    QCOMPARE(ReadAll(File(u"normalwords_list.ini"_qs)),
             IcuGbk(u"[NormalWords]\r\n1=主词\r\n2=地域\r\n3=著名品牌\r\n"_qs));
    QCOMPARE(m_store.CustomTemplates(), (QStringList{u"主词+旧"_qs, u"主词+新"_qs}));
    QCOMPARE(saved.count(), 1);
}

void TestNewTemplateDialog::unencodableTemplate_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("save anyway") << QMessageBox::Yes;
    QTest::newRow("go back") << QMessageBox::No;
}

void TestNewTemplateDialog::unencodableTemplate()
{
    QFETCH(QMessageBox::StandardButton, answer);
    Open();
    MessageBoxCatcher boxes;
    Add({u"主词"_qs, u"好评😀"_qs});
    QCOMPARE(RowTexts(), QStringList{u"主词+好评😀"_qs});
    boxes.AnswerNext(answer);
    QTest::mouseClick(Button(Dlg::kIdOk), Qt::LeftButton);

    // OK asks before saving. The question's text equals UnencodableQuestion for the template and
    // shows the “?” the character will become.
    QCOMPARE(boxes.Boxes().size(), 1);
    const MessageBoxCatcher::Shown& box = boxes.Boxes().first();
    QCOMPARE(box.title, u"询问"_qs);
    QCOMPARE(box.text, Dlg::UnencodableQuestion({u"主词+好评😀"_qs}));
    QVERIFY(box.text.contains(u"“?”"_qs));
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    // No keeps the dialog open, writes nothing and leaves the store empty.
    if (answer == QMessageBox::No) {
        QVERIFY(m_dlg->isVisible());
        QVERIFY(!QFile::exists(File(u"custom_template.ini"_qs)));
        QVERIFY(m_store.CustomTemplates().isEmpty());
        return;
    }
    QVERIFY(!m_dlg->isVisible());
    QCOMPARE(ReadAll(File(u"custom_template.ini"_qs)),
             IcuGbk(u"[CustomWords]\r\n1=主词+好评?\r\n"_qs));
    // What the program holds is what the file holds.
    QCOMPARE(m_store.CustomTemplates(), QStringList{u"主词+好评?"_qs});
}

void TestNewTemplateDialog::unencodableWord()
{
    Open();
    MessageBoxCatcher boxes;
    Command(Dlg::kCmdAskNew);
    TypeWord(WordList::Ask, u"赞👍"_qs);
    // The Yes answer is preset because saving a list with an emoji asks first.
    boxes.AnswerNext(QMessageBox::Yes);
    Command(Dlg::kCmdAskSave);
    QCOMPARE(boxes.Texts(), QStringList{Dlg::UnencodableQuestion({u"赞👍"_qs})});
    QCOMPARE(ReadAll(File(u"askwords_list.ini"_qs)),
             IcuGbk(u"[AskWords]\r\n1=怎么样\r\n2=好不好\r\n3=哪家强\r\n4=赞?\r\n"_qs));
    // The list shows the word as stored, and counts as saved.
    QCOMPARE(m_dlg->Words(WordList::Ask).last(), u"赞?"_qs);
    QTest::mouseClick(Button(Dlg::kIdCancel), Qt::LeftButton);
    // The box count stays at 1, so Cancel asks nothing: the list counts as saved.
    QCOMPARE(boxes.Boxes().size(), 1);
    QVERIFY(!m_dlg->isVisible());
}

void TestNewTemplateDialog::handEditedWordList()
{
    // Shown words: the empty key 2 is skipped, the duplicate key 3 keeps its first value, the
    // outer spaces are trimmed from key "5 ", the full-width plus stays, and the non-numeric key x
    // is dropped.
    const QByteArray handEdited = IcuGbk(u"[AskWords]\r\n1=怎么样\r\n2=\r\n3=多少钱\r\n3=重复\r\n"
                                         u"5 =  ＋全角 词  \r\nx=y\r\n"_qs);
    WriteAll(File(u"askwords_list.ini"_qs), handEdited);
    Open();
    MessageBoxCatcher boxes;
    const QStringList shown{u"怎么样"_qs, u"多少钱"_qs, u"＋全角 词"_qs};
    QCOMPARE(m_dlg->Words(WordList::Ask), shown);

    // Saving other things leaves the untouched list's file as the user made it.
    Add({u"主词"_qs});
    QTest::mouseClick(Button(Dlg::kIdOk), Qt::LeftButton);
    QVERIFY(!m_dlg->isVisible());
    // The question list was not changed, so OK leaves its file exactly as hand-made.
    QCOMPARE(ReadAll(File(u"askwords_list.ini"_qs)), handEdited);

    // A changed list is written whole: no word the user kept is lost.
    Open();
    QCOMPARE(m_dlg->Words(WordList::Ask), shown);
    List(WordList::Ask)->selectRow(0);
    Command(Dlg::kCmdAskDelete);
    QTest::mouseClick(Button(Dlg::kIdOk), Qt::LeftButton);
    // Once changed, the list is written whole and renumbered from 1.
    QCOMPARE(ReadAll(File(u"askwords_list.ini"_qs)),
             IcuGbk(u"[AskWords]\r\n1=多少钱\r\n2=＋全角 词\r\n"_qs));
    QVERIFY(boxes.Boxes().isEmpty());
}

// Unlike the composer tests, this main creates an application object, which the widgets need.
QTEST_MAIN(TestNewTemplateDialog)
#include "tst_inserttemplate_Dlg.moc"
