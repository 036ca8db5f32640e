// The file faults a user meets, on the real code: a disk that fills up in the middle of a write,
// a read-only config folder, INI files that are folders or binary junk. Nothing the user had is
// lost, and every failure is reported to the caller.
#include "Gbk.h"
#include "IniFile.h"
#include "ResultExport.h"
#include "TemplateStore.h"
#include "TestDisk.h"
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace TestFiles;

namespace {

// Every file below folder with its content.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith(u"/.filler"))
            files.insert(QDir(folder).relativeFilePath(path), ReadAll(path));
    }
    return files;
}

QStringList Phrases(int count)
{
    QStringList phrases;
    for (int i = 0; i < count; ++i)
        phrases.append(u"北京空调哪家强%1"_qs.arg(i));
    return phrases;
}

const QByteArray kCustom = Gbk::Encode(u"[CustomWords]\r\n1=主词+价格\r\n2=北京+主词\r\n"_qs);
const QByteArray kAskWords = Gbk::Encode(u"[AskWords]\r\n1=用户的词\r\n"_qs);

} // namespace

class TestFileFaults : public QObject {
    Q_OBJECT
private slots:
    void fullDisk_data();
    void fullDisk();
    void readOnlyConfigFolder();
    void filesThatAreFolders_data();
    void filesThatAreFolders();
    void binaryJunk();
};

void TestFileFaults::fullDisk_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("room"); // bytes that can still be written: a part of the file
    QTest::newRow("export to a new file") << u"export-new"_qs << 8192;
    QTest::newRow("export over an earlier export") << u"export-over"_qs << 8192;
    QTest::newRow("custom template save") << u"custom-save"_qs << 8192;
    QTest::newRow("word list save") << u"words-save"_qs << 8192;
    QTest::newRow("profile writer") << u"set-value"_qs << 8192;
    QTest::newRow("start-up writing the defaults") << u"start-up"_qs << 0;
}

void TestFileFaults::fullDisk()
{
    QFETCH(QString, operation);
    QFETCH(int, room);
    TestDisk disk;
    QVERIFY(disk.IsValid());
    const QString config = disk.Path();
    WriteAll(disk.FilePath(TemplateStore::kCustomFile), kCustom);
    WriteAll(disk.FilePath(TemplateStore::kAskWordsFile), kAskWords);
    const QString earlier = disk.FilePath(u"2014-05-06_13-45-10.txt"_qs);
    if (operation == u"export-over")
        WriteAll(earlier, Gbk::Encode(u"上次导出的词\r\n"_qs));
    const auto before = Snapshot(config);

    QVERIFY(disk.Fill(room));
    bool written = true;
    if (operation.startsWith(u"export")) {
        written = ResultExport::WriteFile(earlier, Phrases(20000));
    } else if (operation == u"custom-save") {
        written = TemplateStore::SaveList(config, TemplateStore::kCustomFile,
                                          TemplateStore::kCustomSection, Phrases(2000));
    } else if (operation == u"words-save") {
        written = TemplateStore::SaveList(config, TemplateStore::kAskWordsFile,
                                          TemplateStore::kAskSection, Phrases(2000));
    } else if (operation == u"set-value") {
        IniFile ini(disk.FilePath(TemplateStore::kCustomFile));
        written = ini.SetValue(TemplateStore::kCustomSection, u"3", QString(20000, u'词'));
    } else {
        TemplateStore store;
        store.Load(config);
        // The built-in groups are known without their file, and the user's lists are read.
        QCOMPARE(store.AskTemplates(), TemplateStore::DefaultAskTemplates());
        QCOMPARE(store.NormalTemplates(), TemplateStore::DefaultNormalTemplates());
        QCOMPARE(store.CustomTemplates(), (QStringList{u"主词+价格"_qs, u"北京+主词"_qs}));
    }
    disk.Unfill();

    if (operation != u"start-up")
        QVERIFY(!written);
    auto after = Snapshot(config);
    // template.ini is the program's own, rewritten at every start; all else stays as it was. A
    // word list whose defaults could not be written is not left behind empty, where it would
    // stay empty for good.
    after.remove(TemplateStore::kTemplateFile);
    QCOMPARE(after, before);

    // The next start with room writes what is missing.
    TemplateStore store;
    store.Load(config);
    QCOMPARE(TemplateStore::ReadWordList(config, TemplateStore::kNormalWordsFile,
                                         TemplateStore::kNormalSection),
             TemplateStore::DefaultNormalWords());
}

void TestFileFaults::readOnlyConfigFolder()
{
    TestDisk disk;
    QVERIFY(disk.IsValid());
    const QString config = disk.Path();
    TemplateStore store;
    store.Load(config); // a first start writes the files
    WriteAll(disk.FilePath(TemplateStore::kCustomFile), kCustom);
    const auto before = Snapshot(config);
    if (!disk.MakeReadOnly())
        QSKIP("a read-only folder needs a mount of its own or a user other than root");

    // template.ini can be neither deleted nor recreated: what it holds is read.
    TemplateStore again;
    again.Load(config);
    QCOMPARE(again.AskTemplates(), TemplateStore::DefaultAskTemplates());
    QCOMPARE(again.NormalTemplates(), TemplateStore::DefaultNormalTemplates());
    QCOMPARE(again.CustomTemplates(), (QStringList{u"主词+价格"_qs, u"北京+主词"_qs}));
    QCOMPARE(TemplateStore::ReadWordList(config, TemplateStore::kAskWordsFile,
                                         TemplateStore::kAskSection),
             TemplateStore::DefaultAskWords());
    // Saves fail and say so; the window keeps its list in memory.
    QVERIFY(!TemplateStore::SaveList(config, TemplateStore::kCustomFile,
                                     TemplateStore::kCustomSection, {u"主词+新"_qs}));
    QVERIFY(!ResultExport::WriteFile(disk.FilePath(u"export.txt"_qs), {u"词"_qs}));
    disk.MakeWritable();
    QCOMPARE(Snapshot(config), before);
}

void TestFileFaults::filesThatAreFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("custom_template.ini") << TemplateStore::kCustomFile;
    QTest::newRow("askwords_list.ini") << TemplateStore::kAskWordsFile;
    QTest::newRow("template.ini") << TemplateStore::kTemplateFile;
}

void TestFileFaults::filesThatAreFolders()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(name + u"/inside"_qs));
    WriteAll(dir.filePath(name + u"/inside/keep.txt"_qs), "user data");

    TemplateStore store;
    store.Load(dir.path());
    QVERIFY(store.CustomTemplates().isEmpty());
    if (name != TemplateStore::kTemplateFile)
        QCOMPARE(store.AskTemplates(), TemplateStore::DefaultAskTemplates());
    QVERIFY(TemplateStore::ReadWordList(dir.path(), name, TemplateStore::kAskSection).isEmpty());
    QVERIFY(!TemplateStore::SaveList(dir.path(), name, TemplateStore::kAskSection, {u"词"_qs}));
    QVERIFY(!ResultExport::WriteFile(dir.filePath(name), {u"词"_qs}));
    QCOMPARE(ReadAll(dir.filePath(name + u"/inside/keep.txt"_qs)), QByteArray("user data"));
}

void TestFileFaults::binaryJunk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRandomGenerator random(20140506);
    QByteArray junk(64 * 1024, Qt::Uninitialized);
    for (char& c : junk)
        c = char(random.bounded(256));
    // Lines that look like entries before the junk (which the reader takes up to its first zero
    // byte), so the reader has something to find.
    junk.prepend("[CustomWords]\r\n1=\xB1\xB1\xBE\xA9\r\n2=");
    for (const QString& name : {TemplateStore::kCustomFile, TemplateStore::kAskWordsFile})
        WriteAll(dir.filePath(name), junk);

    TemplateStore store;
    store.Load(dir.path());
    QCOMPARE(store.AskTemplates(), TemplateStore::DefaultAskTemplates());
    QVERIFY(!store.CustomTemplates().isEmpty());
    QCOMPARE(store.CustomTemplates().first(), u"北京"_qs);
    for (const QString& entry : store.CustomTemplates())
        QVERIFY(!entry.isEmpty() && entry.size() <= TemplateStore::kTemplateBuffer - 1);
    TemplateStore::ReadWordList(dir.path(), TemplateStore::kAskWordsFile,
                                TemplateStore::kAskSection);
    // Read, never rewritten: the user can still look at what the files held.
    QCOMPARE(ReadAll(dir.filePath(TemplateStore::kCustomFile)), junk);
    QCOMPARE(ReadAll(dir.filePath(TemplateStore::kAskWordsFile)), junk);
}

QTEST_APPLESS_MAIN(TestFileFaults)
#include "tst_file_faults.moc"
