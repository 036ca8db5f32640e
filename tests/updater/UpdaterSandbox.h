#pragma once

#include "UpdaterPaths.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

// A folder tree: relative path -> file content; a key ending in "/" stands for an empty folder.
using Tree = QMap<QString, QByteArray>;

// A throw-away installation: program folder, documents folder with the data root and its
// download folder, and a log folder, all below one temporary folder.
class UpdaterSandbox {
public:
    // documentsBase: where the documents folder goes instead of beside the program folder, for
    // a data root on another file system (a tmpfs of the test's own).
    explicit UpdaterSandbox(const QString& documentsBase = QString());

    bool IsValid() const { return m_root.isValid() && (!m_documents || m_documents->isValid()); }
    QString Root() const { return m_root.path(); }
    QString ProgramFolder() const { return Root() + QStringLiteral("/program"); }
    QString DocumentsFolder() const
    {
        return (m_documents ? m_documents->path() : Root()) + QStringLiteral("/documents");
    }
    QString DataRoot() const { return DocumentsFolder() + QStringLiteral("/QRVN"); }
    QString DownloadFolder() const { return DataRoot() + QStringLiteral("/download"); }
    QString HandOverFile() const { return DataRoot() + QStringLiteral("/update.txt"); }
    QString LogFolder() const { return Root() + QStringLiteral("/log"); }
    UpdaterPaths Paths() const { return UpdaterPaths(ProgramFolder(), DocumentsFolder()); }

    static void WriteTree(const QString& folder, const Tree& tree);
    // Files with their contents and empty folders; names in `ignore` (at any depth) left out.
    static Tree ReadTree(const QString& folder, const QStringList& ignore = {});

    // A package made with the system's zip tool from `tree`, plus files copied with their
    // permissions (relative path -> source file). Returns its path in the download folder.
    QString MakePackage(const QString& name, const Tree& tree,
                        const QMap<QString, QString>& copies = {}) const;
    // A package written entry by entry, names exactly as given (the zip tool cleans names up),
    // without Unix permission bits; madeOnWindows marks the entries as a Windows tool does.
    QString MakeRawPackage(const QString& name, const QList<QPair<QByteArray, QByteArray>>& entries,
                           bool madeOnWindows = false) const;

    // Puts the stand-in main program into the program folder under the main program's name.
    bool InstallStandIn() const;
    static QString StandInPath();
    // The working folders of every start of the stand-in so far.
    QStringList StandInStarts() const;

    // The texts of today's log entries in folder (default: LogFolder()), in order; a line not
    // in the "[hh:mm:ss] text" form with CR LF comes back marked as malformed.
    QStringList LogEntries(const QString& folder = QString()) const;

    // Makes HOME and the XDG user folders of this process (and of the programs it starts) name
    // this sandbox, so that a real Update finds its data root here.
    void UseAsHome() const;

private:
    QTemporaryDir m_root;
    std::optional<QTemporaryDir> m_documents;
};
