/*
 * Tests TemplateComposer's rules for building, checking and saving templates, without any dialog.
 * Data tables drive Add, CheckInsert, RemoveRows and HasUnsavedChanges directly. The remaining
 * tests use Unencodable, SaveChanged and SaveWordList against real GBK files and a TemplateStore.
 * init gives every test function a new empty temporary folder, which Config() returns as the
 * configuration path. Expected file bytes come from TestFiles::IcuGbk, so the encoder being tested
 * never produces its own expected output.
 */
#include "TemplateComposer.h"
#include "TemplateStore.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using Outcome = TemplateComposer::AddOutcome;
using Insert = TemplateComposer::InsertOutcome;
using WordList = TemplateComposer::WordList;
// These declarations let the aliases and std::vector<int> be used as QTest data columns and read
// back with QFETCH.
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Insert)
Q_DECLARE_METATYPE(WordList)
Q_DECLARE_METATYPE(std::vector<int>)

using namespace TestFiles;

class TestTemplateComposer : public QObject {
    Q_OBJECT
private slots:
    // emplace destroys the previous QTemporaryDir, which removes its folder, and then creates a
    // fresh one, so files written by one test are never seen by the next.
    void init() { m_dir.emplace(); }

    void add_data();
    void add();
    void checkInsert_data();
    void checkInsert();
    void removeRows_data();
    void removeRows();
    void unsavedChanges_data();
    void unsavedChanges();
    void unencodableOnlyInListsToWrite();
    void saveWritesOnlyChangedLists();
    void saveTakesWhatTheFileHolds();
    void saveFailureKeepsListsUnsaved();

private:
    QString Config() const { return m_dir->path(); }
    std::optional<QTemporaryDir> m_dir;
};

// Columns: the slot texts in order, the templates the composer already holds, and the outcome and
// text that Add should return.
void TestTemplateComposer::add_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("working");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("text");

    const QStringList none;
    // a29.left(27) after 主词 makes 29 UTF-16 units, and the emoji adds two more, giving 31. A plain
    // cut to 30 would keep a lone high surrogate, so the expected text drops the whole emoji.
    const QString a29(29, u'a');
    QTest::newRow("example") << QStringList{u"北京"_qs, u"主词"_qs, u"酒店"_qs, u"哪家便宜"_qs}
                             << none << Outcome::Added << u"北京+主词+酒店+哪家便宜"_qs;
    QTest::newRow("one slot") << QStringList{u"主词"_qs} << none << Outcome::Added << u"主词"_qs;
    QTest::newRow("eight slots") << QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs,
                                                u"e"_qs, u"f"_qs, u"g"_qs, u"主词"_qs}
                                 << none << Outcome::Added << u"a+b+c+d+e+f+g+主词"_qs;
    QTest::newRow("main word after text")
        << QStringList{u"免费"_qs, u"主词"_qs} << none << Outcome::Added << u"免费+主词"_qs;
    // A null QString between filled slots is a gap, so nothing is composed.
    QTest::newRow("gap") << QStringList{u"主词"_qs, QString(), u"酒店"_qs} << none
                         << Outcome::OutOfOrder << QString();
    QTest::newRow("gap before slot 8")
        << QStringList{u"主词"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs, u"f"_qs, QString(), u"h"_qs}
        << none << Outcome::OutOfOrder << QString();
    QTest::newRow("slot 1 empty") << QStringList{QString(), u"主词"_qs} << none
                                  << Outcome::OutOfOrder << QString();
    QTest::newRow("all empty") << QStringList{} << none << Outcome::NoMainWord << QString();
    // Even without the main word the joined text is still returned. add() checks that it is not
    // appended to Working.
    QTest::newRow("no main word") << QStringList{u"北京"_qs, u"酒店"_qs} << none
                                  << Outcome::NoMainWord << u"北京+酒店"_qs;
    // The main word must appear inside one slot. Joining the two halves gives 主+词, which does not
    // contain it.
    QTest::newRow("main word split over slots")
        << QStringList{u"主"_qs, u"词"_qs} << none << Outcome::NoMainWord << u"主+词"_qs;
    // Only the ends of the joined whole are trimmed, so the space inside " 主词 " before the
    // separator stays.
    QTest::newRow("outer spaces of the whole removed, inner kept")
        << QStringList{u" 主词 "_qs, u"怎么样"_qs} << none << Outcome::Added << u"主词 +怎么样"_qs;
    QTest::newRow("inner spaces of a word kept") << QStringList{u"北京 朝阳"_qs, u"主词"_qs} << none
                                                 << Outcome::Added << u"北京 朝阳+主词"_qs;
    // The join gives "  +主词". Trimming leaves "+主词", and the leading '+' is then dropped. The slot
    // still counted as filled for the order check.
    QTest::newRow("slot of spaces counts as filled")
        << QStringList{u"  "_qs, u"主词"_qs} << none << Outcome::Added << u"主词"_qs;
    QTest::newRow("space slot at the end leaves no trailing space")
        << QStringList{u"主词"_qs, u" "_qs} << none << Outcome::Added << u"主词+"_qs;
    // "主词+" joined to 价格 gives 主词++价格. The run of two pluses is removed entirely, merging the
    // words. A single trailing '+' (the previous row) stays.
    QTest::newRow("slot ending in + merges with the next")
        << QStringList{u"主词+"_qs, u"价格"_qs} << none << Outcome::Added << u"主词价格"_qs;
    QTest::newRow("slot starting with +")
        << QStringList{u"+主词"_qs, u"价格"_qs} << none << Outcome::Added << u"主词+价格"_qs;
    QTest::newRow("slot of one + between words")
        << QStringList{u"a主词"_qs, u"+"_qs, u"b"_qs} << none << Outcome::Added << u"a主词b"_qs;
    QTest::newRow("slot of two + after the main word")
        << QStringList{u"主词"_qs, u"++"_qs} << none << Outcome::Added << u"主词"_qs;
    // "+++" leaves nothing once plus runs are removed, so both the outcome and the text are empty.
    QTest::newRow("slot of + only")
        << QStringList{u"+++"_qs} << none << Outcome::NoMainWord << QString();
    QTest::newRow("plus run inside a word")
        << QStringList{u"主词++价格"_qs} << none << Outcome::Added << u"主词价格"_qs;
    QTest::newRow("full-width plus is text")
        << QStringList{u"主词＋价格"_qs} << none << Outcome::Added << u"主词＋价格"_qs;
    // 主词 plus 40 x is 42 characters. Cut to 30, it keeps 28 x.
    QTest::newRow("slot cut to 30 characters")
        << QStringList{u"主词"_qs + QString(40, u'x')} << none << Outcome::Added
        << u"主词"_qs + QString(28, u'x');
    QTest::newRow("cut never splits a character")
        << QStringList{u"主词"_qs + a29.left(27) + u"😀"_qs} << none << Outcome::Added
        << u"主词"_qs + a29.left(27);
    // The composed text equals an existing entry exactly, so it is reported as Duplicate,
    // returned, and not appended.
    QTest::newRow("duplicate") << QStringList{u"主词"_qs, u"怎么样"_qs}
                               << QStringList{u"x+主词"_qs, u"主词+怎么样"_qs} << Outcome::Duplicate
                               << u"主词+怎么样"_qs;
    // The duplicate comparison is case-sensitive: ABC does not match abc.
    QTest::newRow("duplicate check is exact")
        << QStringList{u"主词"_qs, u"ABC"_qs} << QStringList{u"主词+abc"_qs} << Outcome::Added
        << u"主词+ABC"_qs;
}

void TestTemplateComposer::add()
{
    QFETCH(QStringList, texts);
    QFETCH(QStringList, working);
    QFETCH(Outcome, outcome);
    QFETCH(QString, text);
    // Only the working templates matter here, so both word lists are left empty.
    TemplateComposer composer(working, {}, {});
    const TemplateComposer::AddResult result = composer.Add(texts);
    QCOMPARE(result.outcome, outcome);
    QCOMPARE(result.text, text);
    QStringList expected = working;
    if (outcome == Outcome::Added)
        expected.append(text);
    QCOMPARE(composer.Working(), expected);
}

void TestTemplateComposer::checkInsert_data()
{
    // current is the 1-based slot that has the focus, or -1 for none. slot is the slot the check
    // points to, or -1.
    QTest::addColumn<WordList>("list");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("current");
    QTest::addColumn<Insert>("outcome");
    QTest::addColumn<int>("slot");

    const QString ph = TemplateComposer::kPlaceholder;
    QTest::newRow("into slot 1") << WordList::Normal << u"主词"_qs << QStringList{} << 1
                                 << Insert::Insert << 1;
    QTest::newRow("replaces a filled slot")
        << WordList::Ask << u"哪家强"_qs << QStringList{u"主词"_qs, u"怎么样"_qs} << 2
        << Insert::Insert << 2;
    // QStringList(7, "x") fills slots 1 to 7, so slot 8 has no empty slot before it.
    QTest::newRow("into slot 8") << WordList::Ask << u"好不好"_qs << QStringList(7, u"x"_qs) << 8
                                 << Insert::Insert << 8;
    QTest::newRow("no current slot")
        << WordList::Ask << u"怎么样"_qs << QStringList{} << -1 << Insert::NoCurrentSlot << -1;
    // Only slot 1 is filled while slot 3 is current. The check answers OutOfOrder and points at
    // the first empty earlier slot, 2.
    QTest::newRow("earlier slot empty")
        << WordList::Ask << u"怎么样"_qs << QStringList{u"主词"_qs} << 3 << Insert::OutOfOrder << 2;
    QTest::newRow("first of several empty")
        << WordList::Ask << u"怎么样"_qs << QStringList{} << 3 << Insert::OutOfOrder << 1;
    // An empty word is ignored, and no slot is named.
    QTest::newRow("empty word") << WordList::Ask << QString() << QStringList{} << 1
                                << Insert::Ignored << -1;
    QTest::newRow("question placeholder")
        << WordList::Ask << ph << QStringList{} << 1 << Insert::Ignored << -1;
    // For the question list only the exact placeholder is ignored. Text that merely contains it is
    // inserted.
    QTest::newRow("question list: only the exact placeholder")
        << WordList::Ask << ph + u"x"_qs << QStringList{} << 1 << Insert::Insert << 1;
    // For the noun list any text containing the placeholder is ignored.
    QTest::newRow("noun list: any text with the placeholder")
        << WordList::Normal << u"x"_qs + ph << QStringList{} << 1 << Insert::Ignored << -1;
}

void TestTemplateComposer::checkInsert()
{
    QFETCH(WordList, list);
    QFETCH(QString, word);
    QFETCH(QStringList, texts);
    QFETCH(int, current);
    QFETCH(Insert, outcome);
    QFETCH(int, slot);
    // CheckInsert is static and only judges the move, so no composer or slot widget is needed.
    const TemplateComposer::InsertCheck check =
        TemplateComposer::CheckInsert(list, word, texts, current);
    QCOMPARE(check.outcome, outcome);
    QCOMPARE(check.slot, slot);
}

void TestTemplateComposer::removeRows_data()
{
    QTest::addColumn<QStringList>("working");
    QTest::addColumn<std::vector<int>>("rows");
    QTest::addColumn<QStringList>("expected");
    const QStringList abc{u"a"_qs, u"b"_qs, u"c"_qs};
    QTest::newRow("first and last") << abc << std::vector<int>{0, 2} << QStringList{u"b"_qs};
    QTest::newRow("all") << abc << std::vector<int>{0, 1, 2} << QStringList{};
    QTest::newRow("none") << abc << std::vector<int>{} << abc;
    // Removing row 2 of {a, b, a} leaves {b, a}. The entry with that row's text is matched by
    // value, so the first equal entry goes.
    QTest::newRow("second of two equal removes the first")
        << QStringList{u"a"_qs, u"b"_qs, u"a"_qs} << std::vector<int>{2}
        << QStringList{u"b"_qs, u"a"_qs};
    // Rows outside the list (7 and -1) are skipped. Only row 1 is removed.
    QTest::newRow("rows past the end")
        << abc << std::vector<int>{1, 7, -1} << QStringList{u"a"_qs, u"c"_qs};
}

void TestTemplateComposer::removeRows()
{
    QFETCH(QStringList, working);
    QFETCH(std::vector<int>, rows);
    QFETCH(QStringList, expected);
    TemplateComposer composer(working, {}, {});
    composer.RemoveRows(rows);
    QCOMPARE(composer.Working(), expected);
}

void TestTemplateComposer::unsavedChanges_data()
{
    // Columns: the word lists as the dialog shows them, the store's current templates, and whether
    // these differ from the composer's starting state.
    QTest::addColumn<QStringList>("askRows");
    QTest::addColumn<QStringList>("normalRows");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("changed");
    // The composer starts from ask {a, b}, normal {主词}, working templates {主词+x}.
    const QStringList ask{u"a"_qs, u"b"_qs}, normal{u"主词"_qs}, stored{u"主词+x"_qs};
    QTest::newRow("as opened") << ask << normal << stored << false;
    QTest::newRow("word added") << QStringList{u"a"_qs, u"b"_qs, u"c"_qs} << normal << stored
                                << true;
    QTest::newRow("word removed") << QStringList{u"a"_qs} << normal << stored << true;
    // The trailing space makes the word differ, so the comparison is exact.
    QTest::newRow("word changed") << ask << QStringList{u"主词 "_qs} << stored << true;
    // The same words in a different order also count as a change.
    QTest::newRow("words reordered") << QStringList{u"b"_qs, u"a"_qs} << normal << stored << true;
    // The working templates {主词+x} no longer match the store, so there is an unsaved change.
    QTest::newRow("store differs") << ask << normal << QStringList{} << true;
}

void TestTemplateComposer::unsavedChanges()
{
    QFETCH(QStringList, askRows);
    QFETCH(QStringList, normalRows);
    QFETCH(QStringList, stored);
    QFETCH(bool, changed);
    // The arguments are the working templates, then the saved question words, then the saved
    // nouns. The comment above lists the same values.
    const TemplateComposer composer({u"主词+x"_qs}, {u"a"_qs, u"b"_qs}, {u"主词"_qs});
    QCOMPARE(composer.HasUnsavedChanges(askRows, normalRows, stored), changed);
}

void TestTemplateComposer::unencodableOnlyInListsToWrite()
{
    TemplateComposer composer({u"主词"_qs}, {u"a"_qs}, {u"主词"_qs});
    // With every list equal to its saved or stored state, nothing would be written, so nothing is
    // reported.
    QVERIFY(composer.Unencodable({u"a"_qs}, {u"主词"_qs}, {u"主词"_qs}).isEmpty());
    QVERIFY(composer.Add({u"主词"_qs, u"😀"_qs}).outcome == Outcome::Added);
    const QStringList ask{u"a"_qs, u"ok"_qs, u"ก"_qs};
    // The changed question list contributes ก and the changed templates contribute 主词+😀. Encodable
    // words such as ok are left out.
    QCOMPARE(composer.Unencodable(ask, {u"主词"_qs}, {u"主词"_qs}),
             (QStringList{u"ก"_qs, u"主词+😀"_qs}));
    // A list that is not written says nothing about its characters.
    QCOMPARE(composer.Unencodable({u"a"_qs}, {u"主词"_qs}, composer.Working()), QStringList{});
}

// The hand-made file has a gap at key 2 and a second key 1. It must survive a save in which the
// question list is not changed.
void TestTemplateComposer::saveWritesOnlyChangedLists()
{
    // A hand-edited word list that the user did not change keeps its bytes.
    const QByteArray handEdited = IcuGbk(u"[AskWords]\r\n1=怎么样\r\n3=哪家强\r\n1=old\r\n"_qs);
    WriteAll(Config() + u"/askwords_list.ini"_qs, handEdited);
    const QStringList ask = TemplateStore::ReadWordList(Config(), TemplateStore::kAskWordsFile,
                                                        TemplateStore::kAskSection);
    // The duplicate key 1 keeps its first value, and the gap at key 2 is dropped from the read
    // list.
    QCOMPARE(ask, (QStringList{u"怎么样"_qs, u"哪家强"_qs}));
    TemplateStore store;
    TemplateComposer composer({}, ask, {u"主词"_qs});
    QVERIFY(composer.Add({u"主词"_qs, u"价格"_qs}).outcome == Outcome::Added);

    // The question list is unchanged, so it is not written. The nouns gained 地域 and a template was
    // added, so both are written, and the store takes the new templates.
    const TemplateComposer::SaveResult r =
        composer.SaveChanged(Config(), ask, {u"主词"_qs, u"地域"_qs}, store);
    QVERIFY(r.failed.isEmpty());
    QVERIFY(!r.askSaved);
    QVERIFY(r.normalSaved);
    QVERIFY(r.customSaved);
    QCOMPARE(ReadAll(Config() + u"/askwords_list.ini"_qs), handEdited);
    QCOMPARE(ReadAll(Config() + u"/normalwords_list.ini"_qs),
             IcuGbk(u"[NormalWords]\r\n1=主词\r\n2=地域\r\n"_qs));
    QCOMPARE(ReadAll(Config() + u"/custom_template.ini"_qs),
             IcuGbk(u"[CustomWords]\r\n1=主词+价格\r\n"_qs));
    QCOMPARE(store.CustomTemplates(), QStringList{u"主词+价格"_qs});
    // Saved now holds the written nouns, which is why the next line finds nothing unsaved.
    QCOMPARE(composer.Saved(WordList::Normal), (QStringList{u"主词"_qs, u"地域"_qs}));
    QVERIFY(!composer.HasUnsavedChanges(ask, {u"主词"_qs, u"地域"_qs}, store.CustomTemplates()));

    // Nothing changed since: nothing is written.
    QFile::remove(Config() + u"/custom_template.ini"_qs);
    // The template file was deleted, yet nothing is rewritten. The decision rests on the
    // composer's saved state, not on whether the file exists.
    const TemplateComposer::SaveResult again =
        composer.SaveChanged(Config(), ask, {u"主词"_qs, u"地域"_qs}, store);
    QVERIFY(!again.customSaved && !again.normalSaved && again.failed.isEmpty());
    QVERIFY(!QFile::exists(Config() + u"/custom_template.ini"_qs));

    // An explicit save of a word list writes it whatever its state, renumbered without gaps.
    QVERIFY(composer.SaveWordList(Config(), WordList::Ask, ask));
    QCOMPARE(ReadAll(Config() + u"/askwords_list.ini"_qs),
             IcuGbk(u"[AskWords]\r\n1=怎么样\r\n2=哪家强\r\n"_qs));
}

void TestTemplateComposer::saveTakesWhatTheFileHolds()
{
    // Characters the GBK files cannot hold are written as '?': afterwards the lists hold what the
    // files give back, so the dialog and the store never show what is not stored.
    TemplateStore store;
    TemplateComposer composer({}, {}, {});
    QVERIFY(composer.Add({u"主词"_qs, u"😀"_qs}).outcome == Outcome::Added);
    // The question word's emoji is stored as '?'. The quoted noun comes back from its file as 主词.
    // Saved records these values read back, not the values passed in.
    const TemplateComposer::SaveResult r =
        composer.SaveChanged(Config(), {u"好😀"_qs}, {u"'主词'"_qs}, store);
    QVERIFY(r.failed.isEmpty());
    QCOMPARE(ReadAll(Config() + u"/custom_template.ini"_qs),
             IcuGbk(u"[CustomWords]\r\n1=主词+?\r\n"_qs));
    QCOMPARE(ReadAll(Config() + u"/askwords_list.ini"_qs), IcuGbk(u"[AskWords]\r\n1=好?\r\n"_qs));
    QCOMPARE(store.CustomTemplates(), QStringList{u"主词+?"_qs});
    QCOMPARE(composer.Working(), QStringList{u"主词+?"_qs});
    QCOMPARE(composer.Saved(WordList::Ask), QStringList{u"好?"_qs});
    QCOMPARE(composer.Saved(WordList::Normal), QStringList{u"主词"_qs});

    // A new store loading the same folder matches the updated store, so memory and disk agree.
    TemplateStore reloaded;
    reloaded.Load(Config());
    QCOMPARE(reloaded.CustomTemplates(), store.CustomTemplates());
}

void TestTemplateComposer::saveFailureKeepsListsUnsaved()
{
    // A folder where the template file should be: that file cannot be written, the others can.
    QVERIFY(QDir(Config()).mkdir(u"custom_template.ini"_qs));
    TemplateStore store;
    store.SetCustomTemplates({u"主词+旧"_qs});
    TemplateComposer composer(store.CustomTemplates(), {u"a"_qs}, {});
    QVERIFY(composer.Add({u"主词"_qs, u"新"_qs}).outcome == Outcome::Added);
    const QStringList ask{u"a"_qs, u"b"_qs};

    // The noun lists are both empty and unchanged. The question list gained b and is written. Only
    // the templates fail and are named in failed.
    const TemplateComposer::SaveResult r = composer.SaveChanged(Config(), ask, {}, store);
    QCOMPARE(r.failed, QStringList{TemplateComposer::TemplateListName()});
    QVERIFY(r.askSaved);
    QVERIFY(!r.customSaved);
    // After the failed write the store keeps its old templates, and the new template stays
    // pending.
    QCOMPARE(store.CustomTemplates(), QStringList{u"主词+旧"_qs});
    QCOMPARE(ReadAll(Config() + u"/askwords_list.ini"_qs),
             IcuGbk(u"[AskWords]\r\n1=a\r\n2=b\r\n"_qs));
    // The templates still count as unsaved; the word list no longer does.
    QVERIFY(composer.HasUnsavedChanges(ask, {}, store.CustomTemplates()));
    // WordListChanged is static and compares the shown list with the saved one. Equal lists mean
    // saved.
    QVERIFY(!TemplateComposer::WordListChanged(ask, composer.Saved(WordList::Ask)));

    // No config folder: nothing can be written, and that is said, not hidden.
    TemplateComposer lost({}, {}, {});
    // With an empty configuration path, SaveWordList reports failure and leaves Saved untouched.
    QVERIFY(!lost.SaveWordList(QString(), WordList::Normal, {u"主词"_qs}));
    QVERIFY(lost.Saved(WordList::Normal).isEmpty());
    TemplateStore empty;
    // Only the question list differs from its saved state, so only its name is reported. The equal
    // template and noun lists are never attempted.
    const TemplateComposer::SaveResult none = lost.SaveChanged(QString(), {u"x"_qs}, {}, empty);
    QCOMPARE(none.failed, QStringList{TemplateComposer::ListName(WordList::Ask)});
}

// No application object is created, as these tests build no widgets.
QTEST_APPLESS_MAIN(TestTemplateComposer)
#include "tst_TemplateComposer.moc"
