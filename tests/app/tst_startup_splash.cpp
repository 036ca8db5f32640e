#include "CYButton.h"
#include "SkinImage.h"
#include "StartupSplash.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QTest>
#include <QTimer>

// The window start-up shows while it waits on the maker's services, and its way out.
class TestStartupSplash : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void waits_data();
    void waits();
};

void TestStartupSplash::initTestCase()
{
    SkinImage::SetFolder(qEnvironmentVariable("QRVN_BIN_DIR") + QStringLiteral("/skin"));
}

void TestStartupSplash::waits_data()
{
    QTest::addColumn<int>("workMs");      // when the work ends; -1 never (during the test)
    QTest::addColumn<int>("skipAfterMs"); // -1: no skipping offered
    QTest::addColumn<bool>("pressSkip");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("skipOffered");
    QTest::addColumn<bool>("finished");

    QTest::newRow("quick: never shown") << 50 << 1000 << false << false << false << true;
    QTest::newRow("slow: shown, ends before the offer")
        << 700 << 1500 << false << true << false << true;
    QTest::newRow("slower than the offer: offered, not taken")
        << 1200 << 400 << false << true << true << true;
    QTest::newRow("silent service: skipped") << -1 << 400 << true << true << true << false;
}

void TestStartupSplash::waits()
{
    QFETCH(int, workMs);
    QFETCH(int, skipAfterMs);
    QFETCH(bool, pressSkip);
    QFETCH(bool, shown);
    QFETCH(bool, skipOffered);
    QFETCH(bool, finished);

    StartupSplash splash;
    CYButton* skip = splash.SkipButton();
    QCOMPARE(skip->text(), QStringLiteral("跳过"));
    QVERIFY(!skip->isVisible());

    QPromise<int> promise;
    QFuture<int> work = promise.future();
    promise.start();
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, [&promise] {
        promise.addResult(7);
        promise.finish();
    });
    if (workMs >= 0)
        end.start(workMs);

    bool sawWindow = false;
    bool sawOffer = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        sawWindow = sawWindow || splash.isVisible();
        if (skip->isVisible()) {
            sawOffer = true;
            QCOMPARE(skip->parentWidget(), &splash);
            if (pressSkip)
                QTest::mouseClick(skip, Qt::LeftButton);
        }
    });
    watch.start();

    const bool result = splash.Wait(QStringLiteral("正在检查更新"), work, skipAfterMs);
    watch.stop();
    QCOMPARE(result, finished);
    QCOMPARE(splash.Status(), QStringLiteral("正在检查更新"));
    QCOMPARE(sawWindow, shown);
    QCOMPARE(sawOffer, skipOffered);
    QVERIFY(!splash.isVisible());
    QVERIFY(!skip->isVisible());
    if (finished)
        QCOMPARE(work.result(), 7);
    else
        QVERIFY(!work.isFinished()); // skipped: the work is still under way
    if (!work.isFinished()) {
        promise.addResult(0);
        promise.finish();
    }
}

QTEST_MAIN(TestStartupSplash)
#include "tst_startup_splash.moc"
