#include "AppMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

// The program's message boxes: their title, and the text Ctrl+C copies from them.
class TestAppMessageBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void copiesItsText_data();
    void copiesItsText();
};

void TestAppMessageBox::initTestCase()
{
    QCoreApplication::setApplicationName(QStringLiteral("QRVNassistant"));
}

void TestAppMessageBox::copiesItsText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("copied");
    const QString rule = QStringLiteral("---------------------------\n");
    QTest::newRow("notice under the application title")
        << QString() << false
        << rule + "QRVNassistant\n" + rule + "复制成功！\n" + rule + "OK\n" + rule;
    QTest::newRow("question with its own title")
        << QStringLiteral("询问") << true
        << rule + "询问\n" + rule + "复制成功！\n" + rule + "Yes   No\n" + rule;
}

void TestAppMessageBox::copiesItsText()
{
    QFETCH(QString, title);
    QFETCH(bool, question);
    QFETCH(QString, copied);
    QApplication::clipboard()->clear();
    QString clipboard;
    QTimer::singleShot(50, [&clipboard] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        clipboard = QApplication::clipboard()->text();
        box->buttons().constLast()->click();
    });
    if (question)
        AppMessageBox::Ask(nullptr, QStringLiteral("复制成功！"), title);
    else
        AppMessageBox::Show(nullptr, QStringLiteral("复制成功！"), title);
    QCOMPARE(clipboard, copied);
}

QTEST_MAIN(TestAppMessageBox)
#include "tst_AppMessageBox.moc"
