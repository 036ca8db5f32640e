#include "AppMessageBox.h"
#include "MessageBoxCatcher.h"
#include "ToolkitSetup.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// The toolkit's own windows speak the program's language, whatever the system's is.
class TestToolkitSetup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void messageBoxButtons();
    void saveDialogLabels();
};

void TestToolkitSetup::initTestCase()
{
    qputenv("LANGUAGE", "en");
    QLocale::setDefault(QLocale(QLocale::English));
    QVERIFY2(ToolkitSetup::InstallChineseTranslation(*qApp),
             "the toolkit's Chinese translation (Debian qt6-translations-l10n) is missing");
}

void TestToolkitSetup::messageBoxButtons()
{
    MessageBoxCatcher catcher;
    QStringList texts;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                for (QAbstractButton* b : box->buttons())
                    texts.append(b->text());
    });
    AppMessageBox::Show(nullptr, u"文本"_qs, QString(),
                        QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    texts.sort();
    QCOMPARE(texts, (QStringList{u"取消"_qs, u"否(&N)"_qs, u"是(&Y)"_qs, u"确定"_qs}));
}

void TestToolkitSetup::saveDialogLabels()
{
    QFileDialog dialog(nullptr, u"导出文件"_qs);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (!label->text().isEmpty())
            labels.append(label->text());
    for (QPushButton* button : dialog.findChild<QDialogButtonBox*>()->findChildren<QPushButton*>())
        labels.append(button->text());
    QCOMPARE(labels, (QStringList{u"查找范围："_qs, u"文件名称(&N)："_qs, u"文件类型："_qs,
                                  u"保存(&S)"_qs, u"取消"_qs}));
}

QTEST_MAIN(TestToolkitSetup)
#include "tst_ToolkitSetup.moc"
