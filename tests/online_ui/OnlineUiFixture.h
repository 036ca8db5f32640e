#pragma once

#include "AccountStore.h"
#include "Database.h"
#include "SignIn.h"
#include "SkinImage.h"
#include "Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

// Shared set-up of the online window tests.
namespace OnlineUiFixture {

// The skin images copied beside the programs at build time.
inline void UseBuiltSkin()
{
    SkinImage::SetFolder(QDir(qEnvironmentVariable("QRVN_BIN_DIR")).filePath("skin"));
}

// What a new start of the program sees: nobody preselected, nobody signed in.
inline void ResetAccount()
{
    CurrentAccount = {};
    signedIn = false;
}

// A fresh data root with its QRVN.db, made current for the store.
inline std::unique_ptr<QTemporaryDir> FreshDataRoot()
{
    auto root = std::make_unique<QTemporaryDir>();
    if (root->isValid())
        AccountStore::OpenAccountStore(root->path());
    return root;
}

// A remembered account with a chosen sign-in time, so that the list order is known.
inline void StoreRow(const std::string& name, const std::string& digest, int autoLogin,
                     const std::string& lasttime)
{
    Database db;
    QVERIFY(db.Open(AccountStore::DatabasePath));
    Statement insert(db, "REPLACE INTO MVKaccount(accname,accpwd,autologin,lasttime)"
                         "VALUES(?,?,?,?)");
    insert.BindText(1, name, true);
    insert.BindText(2, digest, true);
    insert.BindInt(3, autoLogin);
    insert.BindText(4, lasttime, true);
    QCOMPARE(insert.Execute(), 0);
}

// Types text into a box: ASCII key by key (a line feed as Enter), anything else as an input
// method commits it.
inline void TypeText(QWidget* box, const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(box, Qt::Key_Return);
            continue;
        }
        if (c.unicode() < 128) {
            QTest::keyClick(box, c.toLatin1());
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(c));
        QCoreApplication::sendEvent(box, &commit);
    }
}

} // namespace OnlineUiFixture
