#include <QtTest>
class TestUpdaterProgram : public QObject {
    Q_OBJECT
};
QTEST_MAIN(TestUpdaterProgram)
#include "tst_updater_program.moc"
