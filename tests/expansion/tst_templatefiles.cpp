#include "ExpansionSettings.h"
#include "Gbk.h"
#include "IniFile.h"
#include "TemplateStore.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace TestFiles;

namespace {

QString NumberedLines(const QStringList& entries)
{
    QString s;
    for (qsizetype i = 0; i < entries.size(); ++i)
        s += QStringLiteral("%1=%2\r\n").arg(i + 1).arg(entries[i]);
    return s;
}

} // namespace

class TestTemplateFiles : public QObject {
    Q_OBJECT
private slots:
    void init() { m_dir.emplace(); }

    void firstStartWritesDefaults();
    void runOptionsRoundTrip();
    void runOptionsFromDamagedFiles_data();
    void runOptionsFromDamagedFiles();
    void restartRestoresTemplateIni();
    void unreplaceableTemplateIniIsRead();
    void noConfigFolderTouchesNothing();
    void customTemplatesAreRead_data();
    void customTemplatesAreRead();
    void handEditedFile_data();
    void handEditedFile();
    void valueCutToBuffer();
    void writeList_data();
    void writeList();
    void setValueKeepsOtherContent();
    void setValueLandsInItsSection_data();
    void setValueLandsInItsSection();
    void wordListRoundTrip();
    void wordListReadThroughGaps_data();
    void wordListReadThroughGaps();
    void readBackMatchesTheFile_data();
    void readBackMatchesTheFile();

private:
    QString Config() const { return m_dir->path(); }
    std::optional<QTemporaryDir> m_dir;
};

void TestTemplateFiles::firstStartWritesDefaults()
{
    TemplateStore store;
    store.Load(Config());
    QCOMPARE(store.AskTemplates(), TemplateStore::DefaultAskTemplates());
    QCOMPARE(store.NormalTemplates(), TemplateStore::DefaultNormalTemplates());
    QVERIFY(store.CustomTemplates().isEmpty());
    QCOMPARE(store.TotalCount(), 20);

    const QString templateText =
        u"[AskWords]\r\n"_qs + NumberedLines(TemplateStore::DefaultAskTemplates()) +
        u"[NormalWords]\r\n"_qs + NumberedLines(TemplateStore::DefaultNormalTemplates());
    QCOMPARE(ReadAll(Config() + u"/template.ini"_qs), IcuGbk(templateText));
    QCOMPARE(ReadAll(Config() + u"/askwords_list.ini"_qs),
             IcuGbk(u"[AskWords]\r\n1=怎么样\r\n2=好不好\r\n3=哪家强\r\n"_qs));
    QCOMPARE(ReadAll(Config() + u"/normalwords_list.ini"_qs),
             IcuGbk(u"[NormalWords]\r\n1=主词\r\n2=地域\r\n3=著名品牌\r\n4=十大品牌\r\n"_qs));
    QVERIFY(!QFile::exists(Config() + u"/custom_template.ini"_qs));
}

void TestTemplateFiles::restartRestoresTemplateIni()
{
    const QString path = Config() + u"/template.ini"_qs;
    const QString words = Config() + u"/askwords_list.ini"_qs;
    WriteAll(path, Gbk::Encode(u"[AskWords]\r\n1=主词+改过\r\n"_qs));
    WriteAll(words, Gbk::Encode(u"[AskWords]\r\n1=用户的词\r\n"_qs));

    TemplateStore store;
    store.Load(Config());
    QCOMPARE(store.AskTemplates(), TemplateStore::DefaultAskTemplates());
    QVERIFY(ReadAll(path).startsWith(IcuGbk(u"[AskWords]\r\n1=主词+怎么样\r\n"_qs)));
    // Word lists keep what the user saved.
    QCOMPARE(ReadAll(words), Gbk::Encode(u"[AskWords]\r\n1=用户的词\r\n"_qs));
}

void TestTemplateFiles::unreplaceableTemplateIniIsRead()
{
    // A folder in its place cannot be deleted as a file nor recreated: the reader gets nothing
    // and the lists stay empty, with no crash.
    QVERIFY(QDir(Config()).mkdir(u"template.ini"_qs));
    TemplateStore store;
    store.Load(Config());
    QVERIFY(store.AskTemplates().isEmpty());
    QVERIFY(store.NormalTemplates().isEmpty());
    QCOMPARE(TemplateStore::ReadWordList(Config(), TemplateStore::kAskWordsFile,
                                         TemplateStore::kAskSection),
             TemplateStore::DefaultAskWords());
}

void TestTemplateFiles::noConfigFolderTouchesNothing()
{
    TemplateStore store;
    store.Load(QString());
    QCOMPARE(store.TotalCount(), 0);
    QVERIFY(!TemplateStore::SaveList(QString(), TemplateStore::kCustomFile,
                                     TemplateStore::kCustomSection, {u"主词"_qs}));
    QVERIFY(QDir(Config()).isEmpty());
}

void TestTemplateFiles::customTemplatesAreRead_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("in order") << Gbk::Encode(u"[CustomWords]\r\n1=主词+a\r\n2=b+主词\r\n"_qs)
                              << QStringList{u"主词+a"_qs, u"b+主词"_qs};
    QTest::newRow("stops at a gap")
        << Gbk::Encode(u"[CustomWords]\r\n1=x主词\r\n2=y主词\r\n4=z主词\r\n"_qs)
        << QStringList{u"x主词"_qs, u"y主词"_qs};
    QTest::newRow("stops at an empty value")
        << Gbk::Encode(u"[CustomWords]\r\n1=x主词\r\n2=  \r\n3=z主词\r\n"_qs)
        << QStringList{u"x主词"_qs};
    QTest::newRow("trimmed") << Gbk::Encode(u"[CustomWords]\r\n1=  主词+价格  \r\n"_qs)
                             << QStringList{u"主词+价格"_qs};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("duplicates kept") << Gbk::Encode(u"[CustomWords]\r\n1=主词\r\n2=主词\r\n"_qs)
                                     << QStringList{u"主词"_qs, u"主词"_qs};
    QTest::newRow("repeated key, the first wins")
        << Gbk::Encode(u"[CustomWords]\r\n1=主词+价格\r\n2=主词+好\r\n1=主词+多少钱\r\n"_qs)
        << QStringList{u"主词+价格"_qs, u"主词+好"_qs};
}

void TestTemplateFiles::customTemplatesAreRead()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    WriteAll(Config() + u"/custom_template.ini"_qs, file);
    TemplateStore store;
    store.Load(Config());
    QCOMPARE(store.CustomTemplates(), expected);
}

void TestTemplateFiles::handEditedFile_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << u"1"_qs << u"主词+怎么样"_qs;
    QTest::newRow("spaces around =") << u"2"_qs << u"主词+好"_qs;
    QTest::newRow("double quotes removed") << u"3"_qs << u"  主词 "_qs;
    QTest::newRow("single quotes removed") << u"4"_qs << u"主词'x"_qs;
    QTest::newRow("unbalanced quote kept") << u"5"_qs << u"\"主词"_qs;
    QTest::newRow("first repeated key wins") << u"6"_qs << u"first"_qs;
    QTest::newRow("key case-insensitive") << u"KeY"_qs << u"v"_qs;
    QTest::newRow("last line without line end") << u"9"_qs << u"末行"_qs;
    QTest::newRow("comment is no key") << u";7"_qs << QString();
    QTest::newRow("other section not mixed in") << u"8"_qs << QString();
}

void TestTemplateFiles::handEditedFile()
{
    // A file as Notepad on a Chinese Windows system saves it: GBK, CR LF, loose spacing, and
    // no line end after the last line.
    const QByteArray bytes = Gbk::Encode(u"[Other]\r\n8=elsewhere\r\n"_qs) +
                             QByteArray::fromHex("5b2061734b574f524453205d0d0a") + // [ asKWORDS ]
                             Gbk::Encode(u"1=主词+怎么样\r\n"
                                         u"\r\n"
                                         u"2  =  主词+好\r\n"
                                         u";7=comment\r\n"
                                         u"3=\"  主词 \"\r\n"
                                         u"4='主词'x'\r\n"
                                         u"5=\"主词\r\n"
                                         u"6=first\r\n"
                                         u"6=second\r\n"
                                         u"key=v\r\n"
                                         u"9=末行"_qs);
    const QString path = Config() + u"/hand.ini"_qs;
    WriteAll(path, bytes);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QCOMPARE(IniFile(path).Value(u"AskWords", key, QString(), 1024), value);
}

void TestTemplateFiles::valueCutToBuffer()
{
    const QString path = Config() + u"/long.ini"_qs;
    const QString longValue(2000, QChar(u'词'));
    QVERIFY(IniFile::WriteList(path, u"CustomWords", {longValue}));
    QCOMPARE(IniFile(path).NumberedSection(u"CustomWords", TemplateStore::kTemplateBuffer),
             QStringList{longValue.left(1023)});
    QCOMPARE(IniFile(path).NumberedSection(u"CustomWords", TemplateStore::kWordBuffer),
             QStringList{longValue.left(259)});
}

void TestTemplateFiles::writeList_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("readBack");
    QTest::newRow("three") << QStringList{u"主词+a"_qs, u"b"_qs, u"c"_qs}
                           << u"[CustomWords]\r\n1=主词+a\r\n2=b\r\n3=c\r\n"_qs
                           << QStringList{u"主词+a"_qs, u"b"_qs, u"c"_qs};
    QTest::newRow("empty list, empty file") << QStringList{} << QString() << QStringList{};
    QTest::newRow("empty entry leaves a gap")
        << QStringList{u"a"_qs, QString(), u"c"_qs} << u"[CustomWords]\r\n1=a\r\n3=c\r\n"_qs
        << QStringList{u"a"_qs};
    QTest::newRow("unrepresentable character")
        << QStringList{u"主词😀"_qs} << u"[CustomWords]\r\n1=主词?\r\n"_qs
        << QStringList{u"主词?"_qs};
}

void TestTemplateFiles::writeList()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, file);
    QFETCH(QStringList, readBack);
    const QString path = Config() + u"/custom_template.ini"_qs;
    WriteAll(path, "old content that must go");
    QVERIFY(TemplateStore::SaveList(Config(), TemplateStore::kCustomFile,
                                    TemplateStore::kCustomSection, entries));
    QCOMPARE(ReadAll(path), IcuGbk(file));
    TemplateStore store;
    store.Load(Config());
    QCOMPARE(store.CustomTemplates(), readBack);
}

void TestTemplateFiles::setValueKeepsOtherContent()
{
    const QString path = Config() + u"/mixed.ini"_qs;
    WriteAll(path, Gbk::Encode(u"; note\r\n[A]\r\n1=x\r\n\r\n[B]\r\n1=y\r\n"_qs));
    IniFile ini(path);
    QVERIFY(ini.SetValue(u"a", u"2", u"新"));
    QVERIFY(ini.SetValue(u"B", u"1", u"z"));
    QVERIFY(ini.SetValue(u"C", u"1", u"w"));
    QCOMPARE(ReadAll(path),
             IcuGbk(u"; note\r\n[A]\r\n1=x\r\n2=新\r\n\r\n[B]\r\n1=z\r\n[C]\r\n1=w\r\n"_qs));
}

// A line is taken for what it is once the file is written in GBK, where some characters vanish
// and others become '?': a value set afterwards lands in the section it reads back from.
void TestTemplateFiles::setValueLandsInItsSection_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("sections");
    const QByteArray mark = "\xEF\xBB\xBF";
    QTest::newRow("two files joined: a mark starts a section line")
        << mark + "[A]\r\n1=x\r\n" + mark + " [Sg]\r\n1=y\r\n"
        << QStringList{u"A"_qs, u"Sg"_qs};
    QTest::newRow("no-break space before a bracket: '?' once written")
        << mark + u"[A]\r\n1=x\r\n\u00A0[Sg]\r\n1=y\r\n"_qs.toUtf8() << QStringList{u"A"_qs};
    QTest::newRow("soft hyphen before a section: vanishes once written")
        << mark + u"[A]\r\n1=x\r\n\u00AD[B]\r\n"_qs.toUtf8() << QStringList{u"A"_qs, u"B"_qs};
}

void TestTemplateFiles::setValueLandsInItsSection()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, sections);
    const QString path = Config() + u"/joined.ini"_qs;
    WriteAll(path, file);
    IniFile ini(path);
    QCOMPARE(ini.Sections(), sections);
    QVERIFY(ini.SetValue(sections.last(), u"2", u"set"));
    const IniFile again(path);
    QCOMPARE(again.Sections(), sections);
    QCOMPARE(again.Value(sections.last(), u"2", QString(), 1024), u"set"_qs);
}

void TestTemplateFiles::wordListRoundTrip()
{
    const QStringList words{u"怎么样"_qs, u"多少钱"_qs};
    QVERIFY(TemplateStore::SaveList(Config(), TemplateStore::kAskWordsFile,
                                    TemplateStore::kAskSection, words));
    QCOMPARE(TemplateStore::ReadWordList(Config(), TemplateStore::kAskWordsFile,
                                         TemplateStore::kAskSection),
             words);
    QVERIFY(TemplateStore::ReadWordList(Config(), u"missing.ini"_qs, TemplateStore::kAskSection)
                .isEmpty());
}

void TestTemplateFiles::wordListReadThroughGaps_data()
{
    // The dialog rewrites a word list as a whole: every word the file holds must be shown, or
    // saving would drop it without the user knowing.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("plain") << u"[AskWords]\r\n1=a\r\n2=b\r\n"_qs << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("gap in the numbering")
        << u"[AskWords]\r\n1=a\r\n2=b\r\n4=d\r\n"_qs << QStringList{u"a"_qs, u"b"_qs, u"d"_qs};
    QTest::newRow("blank value") << u"[AskWords]\r\n1=a\r\n2=   \r\n3=c\r\n"_qs
                                 << QStringList{u"a"_qs, u"c"_qs};
    QTest::newRow("no key 1") << u"[AskWords]\r\n2=b\r\n"_qs << QStringList{u"b"_qs};
    QTest::newRow("keys out of order") << u"[AskWords]\r\n3=c\r\n1=a\r\n10=j\r\n2=b\r\n"_qs
                                       << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"j"_qs};
    QTest::newRow("repeated key, first wins")
        << u"[AskWords]\r\n1=a\r\n1=z\r\n2=b\r\n"_qs << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("blank repeated key does not hide the word")
        << u"[AskWords]\r\n1=\r\n1=a\r\n"_qs << QStringList{u"a"_qs};
    QTest::newRow("section repeated")
        << u"[AskWords]\r\n1=a\r\n[Other]\r\n2=x\r\n[askwords]\r\n2=b\r\n"_qs
        << QStringList{u"a"_qs, u"b"_qs};
    QTest::newRow("keys that are no positions")
        << u"[AskWords]\r\n0=zero\r\n01=lead\r\n-1=neg\r\nx=y\r\n;3=c\r\n1=a\r\n"_qs
        << QStringList{u"a"_qs};
    QTest::newRow("huge key") << u"[AskWords]\r\n99999999999999999999=x\r\n1=a\r\n"_qs
                              << QStringList{u"a"_qs};
    QTest::newRow("spaces and quotes")
        << u"[AskWords]\r\n 5 =  \" 价格 \"  \r\n"_qs << QStringList{u"价格"_qs};
    QTest::newRow("no section") << u"1=a\r\n"_qs << QStringList{};
}

void TestTemplateFiles::wordListReadThroughGaps()
{
    QFETCH(QString, file);
    QFETCH(QStringList, words);
    WriteAll(Config() + u"/askwords_list.ini"_qs, Gbk::Encode(file));
    QCOMPARE(TemplateStore::ReadWordList(Config(), TemplateStore::kAskWordsFile,
                                         TemplateStore::kAskSection),
             words);
}

void TestTemplateFiles::readBackMatchesTheFile_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("back");
    QTest::newRow("plain") << u"主词+价格"_qs << u"主词+价格"_qs;
    QTest::newRow("emoji becomes ?") << u"主词😀"_qs << u"主词?"_qs;
    QTest::newRow("thai becomes ?") << u"主词\u0E01\u0E02"_qs << u"主词??"_qs;
    QTest::newRow("outer spaces") << u"  主词 "_qs << u"主词"_qs;
    QTest::newRow("enclosing quotes") << u"\"主词\""_qs << u"主词"_qs;
    QTest::newRow("only quotes") << u"''"_qs << QString();
}

void TestTemplateFiles::readBackMatchesTheFile()
{
    // What the dialog shows after a save must be what the next read gives.
    QFETCH(QString, value);
    QFETCH(QString, back);
    QCOMPARE(IniFile::ReadBack(value, TemplateStore::kWordBuffer), back);
    const QString path = Config() + u"/back.ini"_qs;
    QVERIFY(IniFile::WriteList(path, u"AskWords", {value}));
    QCOMPARE(IniFile(path).NumberedEntries(u"AskWords", TemplateStore::kWordBuffer),
             back.isEmpty() ? QStringList() : QStringList{back});
}

// The run options beside the result list: off until the user sets them, remembered exactly.
void TestTemplateFiles::runOptionsRoundTrip()
{
    const ExpansionSettings defaults = ExpansionSettings::Load(Config());
    QVERIFY(!defaults.dedupe && !defaults.limitLength);
    QCOMPARE(defaults.Options().maxLength, 0);

    ExpansionSettings s;
    s.dedupe = true;
    s.limitLength = true;
    s.maxLength = 30;
    QVERIFY(s.Save(Config()));
    QCOMPARE(ReadAll(Config() + u"/expand_options.ini"_qs),
             IcuGbk(u"[Options]\r\nDedupe=1\r\nLengthLimit=1\r\nMaxLength=30\r\n"_qs));
    QCOMPARE(ExpansionSettings::Load(Config()), s);
    QCOMPARE(s.Options().maxLength, 30);
    s.limitLength = false; // the number is kept, not applied
    QVERIFY(s.Save(Config()));
    QCOMPARE(ExpansionSettings::Load(Config()).maxLength, 30);
    QCOMPARE(ExpansionSettings::Load(Config()).Options().maxLength, 0);
    QVERIFY(!s.Save(QString()));
}

void TestTemplateFiles::runOptionsFromDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("dedupe");
    QTest::addColumn<int>("maxLength");
    QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe[\x01=\n\x80", 9) << false << 40;
    QTest::newRow("values of the wrong kind")
        << QByteArray("[Options]\r\nDedupe=yes\r\nMaxLength=abc\r\n") << false << 40;
    QTest::newRow("length out of range")
        << QByteArray("[Options]\r\nDedupe=1\r\nMaxLength=-5\r\n") << true << 40;
    QTest::newRow("hand edited: spaces, case, quotes")
        << QByteArray("[ options ]\r\n dedupe = \"1\" \r\nmaxlength=12") << true << 12;
}

void TestTemplateFiles::runOptionsFromDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, dedupe);
    QFETCH(int, maxLength);
    WriteAll(Config() + u"/expand_options.ini"_qs, bytes);
    const ExpansionSettings s = ExpansionSettings::Load(Config());
    QCOMPARE(s.dedupe, dedupe);
    QCOMPARE(s.maxLength, maxLength);

    // A folder where the file should be: the defaults, and a save that says it failed.
    QTemporaryDir other;
    QVERIFY(QDir(other.path()).mkdir(u"expand_options.ini"_qs));
    QCOMPARE(ExpansionSettings::Load(other.path()), ExpansionSettings());
    QVERIFY(!s.Save(other.path()));
}

QTEST_APPLESS_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"
