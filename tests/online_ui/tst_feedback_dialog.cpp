#include "CYButton.h"
#include "MessageBoxCatcher.h"
#include "OnlineMessages.h"
#include "OnlineUiFixture.h"
#include "ServicesProcess.h"
#include "StubHttpServer.h"
#include "feedback_Dlg.h"
#include "xedit.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Controls {
    explicit Controls(feedback_Dlg& d)
        : content(qobject_cast<xedit*>(d.ChildById(feedback_Dlg::IDC_CONTENT)))
        , contact(qobject_cast<xedit*>(d.ChildById(feedback_Dlg::IDC_CONTACT)))
        , kind(qobject_cast<QComboBox*>(d.ChildById(feedback_Dlg::IDC_CONTACT_KIND)))
        , submit(qobject_cast<CYButton*>(d.ChildById(feedback_Dlg::IDC_SUBMIT)))
        , cancel(qobject_cast<CYButton*>(d.ChildById(feedback_Dlg::IDC_CANCEL)))
        , close(qobject_cast<CYButton*>(d.ChildById(feedback_Dlg::IDC_CLOSE)))
    {
    }
    bool Found() const { return content && contact && kind && submit && cancel && close; }

    // Types the content (over the hint), picks the kind and types the contact.
    void Fill(const QString& text, int kindIndex, const QString& contactText)
    {
        if (!text.isNull()) {
            content->setFocus();
            content->selectAll();
            QTest::keyClick(content, Qt::Key_Delete);
            OnlineUiFixture::TypeText(content, text);
        }
        kind->setCurrentIndex(kindIndex);
        contact->setFocus();
        contact->selectAll();
        QTest::keyClick(contact, Qt::Key_Delete);
        OnlineUiFixture::TypeText(contact, contactText);
    }

    xedit* content;
    xedit* contact;
    QComboBox* kind;
    CYButton* submit;
    CYButton* cancel;
    CYButton* close;
};

} // namespace

// The real feedback window against the reference feedback service.
class FeedbackDialogTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void opening();
    void checksSendNothing_data();
    void checksSendNothing();
    void submit_data();
    void submit();
    void silentServiceLeavesTheWindowUsable();

private:
    QString FeedbackListing() const;

    std::unique_ptr<QTemporaryDir> m_services;
    std::unique_ptr<ServicesProcess> m_process;
};

void FeedbackDialogTest::initTestCase()
{
    OnlineUiFixture::UseBuiltSkin();
    m_services = std::make_unique<QTemporaryDir>();
    m_process = std::make_unique<ServicesProcess>(m_services->filePath("services"));
    QVERIFY(m_process->Start());
}

QString FeedbackDialogTest::FeedbackListing() const
{
    QByteArray listing;
    if (m_process->Run({"feedback"}, &listing) != 0)
        return "<no listing>";
    return QString::fromUtf8(listing);
}

void FeedbackDialogTest::opening()
{
    feedback_Dlg dialog(nullptr, m_process->BaseUrl());
    Controls c(dialog);
    QVERIFY(c.Found());
    dialog.show();
    QCOMPARE(dialog.size(), QSize(440, 400));
    QCOMPARE(c.kind->count(), 7);
    QCOMPARE(c.kind->currentText(), QString("QQ"));
    QCOMPARE(c.kind->itemText(5), QString("电话/手机"));
    QVERIFY(c.content->IsShowingHint());
    QCOMPARE(c.content->Text(), OnlineMessages::kFeedbackHint);
    // Submit 57 pixels above the bottom, cancel 30 pixels right of it.
    QCOMPARE(c.submit->pos(), QPoint(88, 343));
    QCOMPARE(c.cancel->pos(), QPoint(88 + c.submit->SliceWidth() + 30, 343));
    QCOMPARE(c.submit->size(), QSize(c.submit->SliceWidth(), c.submit->SliceHeight()));
    QCOMPARE(c.close->geometry().topRight(), QPoint(438, 1));
    const auto* question =
        qobject_cast<QLabel*>(dialog.ChildById(feedback_Dlg::IDC_QUESTION_LABEL));
    QVERIFY(question);
    QCOMPARE(question->text(), QString("您有什么问题或建议想对我们说？"));

    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(c.close, Qt::LeftButton);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void FeedbackDialogTest::checksSendNothing_data()
{
    QTest::addColumn<QString>("content"); // null: the hint stays
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<QString>("message");
    QTest::newRow("hint untouched")
        << QString() << 0 << "10001" << OnlineMessages::kFeedbackContentMissing;
    QTest::newRow("only spaces") << "   " << 0 << "10001"
                                 << OnlineMessages::kFeedbackContentMissing;
    QTest::newRow("no contact") << "导出乱码" << 0 << "" << OnlineMessages::kFeedbackContactMissing;
    QTest::newRow("QQ with a leading zero")
        << "导出乱码" << 0 << "012345" << OnlineMessages::kFeedbackBadQq;
    QTest::newRow("capitals after the @")
        << "导出乱码" << 4 << "wang@Example.com" << OnlineMessages::kFeedbackBadEmail;
}

void FeedbackDialogTest::checksSendNothing()
{
    QFETCH(QString, content);
    QFETCH(int, kind);
    QFETCH(QString, contact);
    QFETCH(QString, message);
    StubHttpServer stub;
    QVERIFY(stub.Listen());
    MessageBoxCatcher boxes;
    feedback_Dlg dialog(nullptr, stub.BaseUrl());
    Controls c(dialog);
    dialog.show();
    c.Fill(content, kind, contact);
    QTest::mouseClick(c.submit, Qt::LeftButton);
    QTRY_COMPARE(boxes.Texts(), QStringList{message});
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.IsSubmitting());
    QCOMPARE(stub.Requests(), 0);
    // What was typed stays for the correction.
    QCOMPARE(c.contact->Text(), contact);
}

void FeedbackDialogTest::submit_data()
{
    QTest::addColumn<int>("service"); // 0 feedback service, 1 down, 2 not the service
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted, QQ") << 0 << 0 << " 10001 " << true
                                  << OnlineMessages::kFeedbackAccepted;
    QTest::newRow("accepted, phone with letters")
        << 0 << 5 << "call me" << true << OnlineMessages::kFeedbackAccepted;
    QTest::newRow("service down") << 1 << 0 << "10002" << false
                                  << OnlineMessages::kFeedbackNetworkError;
    QTest::newRow("refused by what answers")
        << 2 << 0 << "10003" << false << OnlineMessages::kFeedbackDataError;
}

void FeedbackDialogTest::submit()
{
    QFETCH(int, service);
    QFETCH(int, kind);
    QFETCH(QString, contact);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    const std::string url = service == 0   ? m_process->BaseUrl()
                            : service == 1 ? DeadBaseUrl()
                                           : m_process->BaseUrl() + "/clientlogin";
    const QString content =
        QStringLiteral("导出后乱码，") + QTest::currentDataTag() + QStringLiteral("\n第二行");
    MessageBoxCatcher boxes;
    feedback_Dlg dialog(nullptr, url);
    Controls c(dialog);
    dialog.show();
    c.Fill(content, kind, contact);
    QTest::mouseClick(c.submit, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts(), QStringList{message}, 20000);
    QCOMPARE(boxes.Boxes().first().icon,
             accepted ? QMessageBox::Information : QMessageBox::Warning);
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(dialog.result(), int(accepted ? QDialog::Accepted : QDialog::Rejected));
    QVERIFY(c.submit->isEnabled());
    QCOMPARE(c.submit->text(), QString("提交问题"));

    const QString listing = FeedbackListing();
    const QString sentContent = QString(content).replace("\n", "\r\n");
    QCOMPARE(listing.contains(sentContent), accepted);
    if (accepted) {
        QVERIFY2(listing.contains(c.kind->itemText(kind) + "：" + contact.trimmed()),
                 qPrintable(listing));
        QVERIFY(listing.contains("RAM: "));
    }
}

void FeedbackDialogTest::silentServiceLeavesTheWindowUsable()
{
    StubHttpServer silent;
    QVERIFY(silent.Listen());
    MessageBoxCatcher boxes;
    auto dialog = std::make_unique<feedback_Dlg>(nullptr, silent.BaseUrl());
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    Controls c(*dialog);
    dialog->show();
    c.Fill("导出乱码", 0, "10001");
    QTest::mouseClick(c.submit, Qt::LeftButton);
    QVERIFY(dialog->IsSubmitting());
    QTRY_COMPARE(silent.Requests(), 1);

    // The window shows that it is sending and goes on taking input.
    QVERIFY(!c.submit->isEnabled());
    QCOMPARE(c.submit->text(), QString("正在提交…"));
    QTest::keyClicks(c.contact, "9");
    QCOMPARE(c.contact->Text(), QString("100019"));
    QTest::mouseClick(c.submit, Qt::LeftButton);
    QTest::qWait(200);
    QCOMPARE(silent.Requests(), 1);

    // It cannot be closed before the answer has come: the user would never learn whether the
    // feedback arrived.
    QTest::mouseClick(c.cancel, Qt::LeftButton);
    QTRY_COMPARE(boxes.Texts(), QStringList{OnlineMessages::kFeedbackBusy});
    QTest::mouseClick(c.close, Qt::LeftButton);
    QTRY_COMPARE(boxes.Texts().size(), 2);
    dialog->close();
    QTRY_COMPARE(boxes.Texts().size(), 3);
    QCOMPARE(boxes.Texts().last(), OnlineMessages::kFeedbackBusy);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QCOMPARE(finished.size(), 0);

    // The late answer is told, and then the window ends.
    silent.FinishHeld(StubHttpServer::Response("200"));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(boxes.Texts().last(), OnlineMessages::kFeedbackAccepted);
}

QTEST_MAIN(FeedbackDialogTest)
#include "tst_feedback_dialog.moc"
