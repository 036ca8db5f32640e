#include "MachineInfo.h"

#include <QRegularExpression>
#include <QTest>

class MachineInfoTest : public QObject {
    Q_OBJECT
private slots:
    void formats_data();
    void formats();
    void liveValuesHaveTheirForms();
};

void MachineInfoTest::formats_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    const unsigned char mac[6] = {0x00, 0x1a, 0x2B, 0xc3, 0xD4, 0xff};
    QTest::newRow("mac") << QString::fromStdString(MachineInfo::FormatMac(mac)) << "001A2BC3D4FF";
    QTest::newRow("6 GiB") << QString::fromStdString(MachineInfo::FormatMemory(6ULL << 30))
                           << "RAM: 6144 MB";
    QTest::newRow("rounded down") << QString::fromStdString(
                                         MachineInfo::FormatMemory((1ULL << 30) + (1ULL << 20) - 1))
                                  << "RAM: 1024 MB";
    QTest::newRow("x86_64") << QString::fromStdString(MachineInfo::OsBitsForMachine("x86_64"))
                            << "64";
    QTest::newRow("aarch64") << QString::fromStdString(MachineInfo::OsBitsForMachine("aarch64"))
                             << "64";
    QTest::newRow("i686") << QString::fromStdString(MachineInfo::OsBitsForMachine("i686")) << "32";
}

void MachineInfoTest::formats()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void MachineInfoTest::liveValuesHaveTheirForms()
{
    const QString macs = MachineInfo::GetMacAddressList();
    QVERIFY2(QRegularExpression("^([0-9A-F]{12}(\\|[0-9A-F]{12})*)?$").match(macs).hasMatch(),
             qPrintable(macs));
    QVERIFY(QRegularExpression("^RAM: [1-9][0-9]* MB$")
                .match(QString::fromStdString(MachineInfo::GetMemoryText()))
                .hasMatch());
    const std::string bits = MachineInfo::GetOsBits();
    QVERIFY(bits == "64" || bits == "32");
    QVERIFY(MachineInfo::GetCpuBrand().size() <= 48);
    const std::string os = MachineInfo::GetOsName();
    QVERIFY2(os.find(' ') != std::string::npos && os.front() != ' ', os.c_str());
}

QTEST_GUILESS_MAIN(MachineInfoTest)
#include "tst_machine_info.moc"
