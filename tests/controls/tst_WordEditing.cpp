#include "CListEdit.h"
#include "CUgListCtrl.h"
#include "xedit.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Message {
    QString text;
    QString title;
};

// A shown, active window with a word list (column 0 editable) and a second widget to move
// the focus to.
struct WordListFixture {
    QWidget window;
    CUgListCtrl* list;
    QLineEdit* elsewhere;
    QList<Message> messages;

    explicit WordListFixture(const QStringList& words)
        : list(new CUgListCtrl(&window))
        , elsewhere(new QLineEdit(&window))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(list);
        layout->addWidget(elsewhere);
        list->AddColumn(QStringLiteral("问词"), 192);
        list->SetEditableColumns({0});
        list->SetMessageSink([this](const QString& text, const QString& title) {
            messages.append({text, title});
        });
        for (const QString& w : words)
            list->InsertItem(list->GetItemCount(), w);
        window.resize(300, 300);
        window.show();
        window.activateWindow();
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&window);
    }

    QStringList Words() const
    {
        QStringList out;
        for (int r = 0; r < list->GetItemCount(); ++r)
            out << list->GetItemText(r, 0);
        return out;
    }

    QPoint RowCentre(int row) const
    {
        return list->visualRect(list->model()->index(row, 0)).center();
    }
};

} // namespace

class TestWordEditing : public QObject {
    Q_OBJECT
private slots:
    void endOfEdit_data();
    void endOfEdit();
    void typingStopsAt29Characters();
    void enterEndsEditOnly();
    void doubleClickOpensOnlyPlaceholders();
    void columnWidensForLongWords();
    void hintFocusCycle_data();
    void hintFocusCycle();
    void hintCtrlASelectsAll();
    void hintOneLineIgnoresEnter();
    void hintLimit();
};

void TestWordEditing::endOfEdit_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("shown");

    const QString ph = CUgListCtrl::kPlaceholder;
    const QString dup = CUgListCtrl::kDuplicateMessage;
    const QString longMsg = CUgListCtrl::kTooLongMessage;
    const QString w29(29, QChar(u'词'));
    const QString w28(28, QChar(u'词'));

    QTest::newRow("trimmed by enter") << QStringList{ph, "苹果"} << 0 << " 价格 " << true
                                      << QStringList{"价格", "苹果"} << QStringList{};
    QTest::newRow("trimmed by focus loss") << QStringList{ph, "苹果"} << 0 << "\t价格  " << false
                                           << QStringList{"价格", "苹果"} << QStringList{};
    QTest::newRow("duplicate keeps old word, one message")
        << QStringList{ph, "苹果"} << 0 << "苹果" << true << QStringList{ph, "苹果"}
        << QStringList{dup};
    QTest::newRow("duplicate after trimming") << QStringList{"梨", "苹果"} << 0 << " 苹果 " << false
                                              << QStringList{"梨", "苹果"} << QStringList{dup};
    QTest::newRow("placeholders never duplicate") << QStringList{ph, ph, "苹果"} << 1 << ph << true
                                                  << QStringList{ph, ph, "苹果"} << QStringList{};
    QTest::newRow("own word accepted silently") << QStringList{"苹果", "梨"} << 0 << "苹果" << true
                                                << QStringList{"苹果", "梨"} << QStringList{};
    QTest::newRow("emptied cell keeps its word")
        << QStringList{"苹果"} << 0 << "   " << true << QStringList{"苹果"} << QStringList{};
    QTest::newRow("29 characters kept with message")
        << QStringList{ph} << 0 << w29 << true << QStringList{w29} << QStringList{longMsg};
    QTest::newRow("28 characters are fine")
        << QStringList{ph} << 0 << w28 << false << QStringList{w28} << QStringList{};
}

void TestWordEditing::endOfEdit()
{
    QFETCH(QStringList, words);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, shown);

    WordListFixture f(words);
    f.list->BeginEditRow(row);
    QVERIFY(f.list->IsEditing());
    QTRY_VERIFY(f.list->Editor()->hasFocus());
    f.list->Editor()->setText(typed);
    if (byEnter)
        QTest::keyClick(f.list->Editor(), Qt::Key_Return);
    else
        f.elsewhere->setFocus();
    QApplication::processEvents();

    QVERIFY(!f.list->IsEditing());
    QCOMPARE(f.Words(), expected);
    QStringList texts;
    for (const Message& m : f.messages) {
        texts << m.text;
        if (m.text == CUgListCtrl::kTooLongMessage)
            QCOMPARE(m.title, QStringLiteral("Quorvane"));
    }
    QCOMPARE(texts, shown);
    QCOMPARE(f.list->EditRow(), row); // the edit cell stays set
}

void TestWordEditing::typingStopsAt29Characters()
{
    WordListFixture f({CUgListCtrl::kPlaceholder});
    f.list->BeginEditRow(0);
    QTest::keyClicks(f.list->Editor(), QString(35, QChar('a')));
    QCOMPARE(f.list->Editor()->text().size(), 29);
    QTest::keyClick(f.list->Editor(), Qt::Key_Enter);
    QCOMPARE(f.Words(), QStringList{QString(29, QChar('a'))});
    QCOMPARE(f.messages.size(), 1);
}

void TestWordEditing::enterEndsEditOnly()
{
    QDialog dialog;
    auto* list = new CUgListCtrl(&dialog);
    auto* ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setDefault(true);
    ok->move(0, 200);
    list->resize(250, 180);
    list->AddColumn(QStringLiteral("名词"), 192);
    list->SetEditableColumns({0});
    list->InsertItem(0, CUgListCtrl::kPlaceholder);
    int accepted = 0;
    connect(ok, &QPushButton::clicked, [&] { ++accepted; });
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    list->BeginEditRow(0);
    list->Editor()->setText(QStringLiteral("手机"));
    QTest::keyClick(list->Editor(), Qt::Key_Return);
    QCOMPARE(list->GetItemText(0, 0), QStringLiteral("手机"));
    QCOMPARE(accepted, 0);
    QVERIFY(dialog.isVisible());
}

void TestWordEditing::doubleClickOpensOnlyPlaceholders()
{
    WordListFixture f({"苹果", CUgListCtrl::kPlaceholder});
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, f.RowCentre(0));
    QVERIFY(!f.list->IsEditing());
    QCOMPARE(f.list->EditRow(), 0);
    QTest::mouseDClick(f.list->viewport(), Qt::LeftButton, {}, f.RowCentre(1));
    QVERIFY(f.list->IsEditing());
    QCOMPARE(f.list->EditRow(), 1);
    QCOMPARE(f.list->Editor()->text(), CUgListCtrl::kPlaceholder);
    QCOMPARE(f.list->Editor()->selectedText(), CUgListCtrl::kPlaceholder);
    // Over the cell, reaching one pixel over the grid lines so the text is not cut.
    QCOMPARE(f.list->Editor()->geometry(),
             f.list->visualRect(f.list->model()->index(1, 0)).adjusted(0, -1, 0, 1));
    // Editing a column that is not editable never opens the editor.
    f.list->SetEditableColumns({});
    f.list->EndEdit();
    f.list->BeginEditRow(1);
    QVERIFY(!f.list->IsEditing());
}

void TestWordEditing::columnWidensForLongWords()
{
    WordListFixture f({CUgListCtrl::kPlaceholder});
    f.list->BeginEditRow(0);
    f.list->Editor()->setText("短");
    QTest::keyClick(f.list->Editor(), Qt::Key_Return);
    QCOMPARE(f.list->columnWidth(0), CUgListCtrl::kMinColumnWidth);

    const QString word(20, QChar(u'长'));
    const int textWidth = QFontMetrics(f.list->TextFont()).horizontalAdvance(word);
    QVERIFY(textWidth > CUgListCtrl::kMinColumnWidth - CUgListCtrl::kFitMargin);
    f.list->BeginEditRow(0);
    f.list->Editor()->setText(word);
    QTest::keyClick(f.list->Editor(), Qt::Key_Return);
    QCOMPARE(f.list->columnWidth(0), textWidth + CUgListCtrl::kFitMargin);
    // A shorter word later never narrows the column again.
    f.list->BeginEditRow(0);
    f.list->Editor()->setText("短");
    QTest::keyClick(f.list->Editor(), Qt::Key_Return);
    QCOMPARE(f.list->columnWidth(0), textWidth + CUgListCtrl::kFitMargin);
}

void TestWordEditing::hintFocusCycle_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterFocusIn");
    QTest::addColumn<QString>("afterFocusOut");

    const QString hint = QStringLiteral("请输入关键词，每行一个，建议不超过500行，按回车键换行");
    QTest::newRow("hint cleared then shown again") << hint << hint << ""
                                                   << "" << hint;
    QTest::newRow("typed text stays") << hint << hint << "手机"
                                      << ""
                                      << "手机";
    QTest::newRow("own text is not cleared") << hint << "电脑"
                                             << ""
                                             << "电脑"
                                             << "电脑";
    QTest::newRow("empty hint behaves plainly") << ""
                                                << ""
                                                << ""
                                                << ""
                                                << "";
}

void TestWordEditing::hintFocusCycle()
{
    QFETCH(QString, hint);
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, afterFocusIn);
    QFETCH(QString, afterFocusOut);

    QWidget window;
    auto* edit = new xedit(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    edit->SetHint(hint);
    edit->SetText(initial);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(edit->IsShowingHint(), !hint.isEmpty() && initial == hint);

    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QCOMPARE(edit->Text(), afterFocusIn);
    if (!typed.isEmpty())
        edit->insertPlainText(typed);
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(edit->Text(), afterFocusOut);
    const bool grey = edit->palette().color(QPalette::Text) == xedit::kHintColour;
    QCOMPARE(grey, !hint.isEmpty() && afterFocusOut == hint);
}

void TestWordEditing::hintCtrlASelectsAll()
{
    xedit edit;
    edit.SetText("第一行");
    edit.show();
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(edit.textCursor().selectedText(), QStringLiteral("第一行"));
    QCOMPARE(edit.Text(), QStringLiteral("第一行")); // the key itself is not typed
}

void TestWordEditing::hintOneLineIgnoresEnter()
{
    xedit one;
    one.show();
    QTest::keyClicks(&one, "ab");
    QTest::keyClick(&one, Qt::Key_Return);
    QTest::keyClicks(&one, "c");
    QCOMPARE(one.Text(), QStringLiteral("abc"));

    xedit many;
    many.SetMultiLine(true);
    many.SetVerticalCentring(false);
    many.show();
    QTest::keyClicks(&many, "ab");
    QTest::keyClick(&many, Qt::Key_Return);
    QTest::keyClicks(&many, "c");
    QCOMPARE(many.Text(), QStringLiteral("ab\nc"));
}

void TestWordEditing::hintLimit()
{
    xedit edit;
    edit.SetMultiLine(true);
    edit.SetLimitText(5);
    edit.show();
    QTest::keyClicks(&edit, "1234567");
    QCOMPARE(edit.Text(), QStringLiteral("12345"));
}

QTEST_MAIN(TestWordEditing)
#include "tst_WordEditing.moc"
