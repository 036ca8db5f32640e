#include "UpdaterSandbox.h"

#include "Gbk.h"
#include "UpdateInstaller.h"
#include "UpdateLog.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <zip.h>

UpdaterSandbox::UpdaterSandbox(const QString& documentsBase)
{
    if (!documentsBase.isEmpty())
        m_documents.emplace(documentsBase + QStringLiteral("/qrvn-documents-XXXXXX"));
    QDir().mkpath(ProgramFolder());
    QDir().mkpath(DownloadFolder());
    QDir().mkpath(LogFolder());
}

void UpdaterSandbox::WriteTree(const QString& folder, const Tree& tree)
{
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        const QString path = folder + u'/' + it.key();
        if (it.key().endsWith(u'/')) {
            QDir().mkpath(path);
            continue;
        }
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(it.value());
    }
}

Tree UpdaterSandbox::ReadTree(const QString& folder, const QStringList& ignore)
{
    Tree tree;
    const QDir base(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = base.relativeFilePath(info.filePath());
        bool ignored = false;
        for (const QString& part : relative.split(u'/'))
            ignored = ignored || ignore.contains(part);
        if (ignored)
            continue;
        if (info.isDir() && !info.isSymLink()) {
            if (QDir(info.filePath())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                               QDir::System)
                    .isEmpty())
                tree.insert(relative + u'/', QByteArray());
            continue;
        }
        QFile file(info.filePath());
        tree.insert(relative, file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
    }
    return tree;
}

QString UpdaterSandbox::MakePackage(const QString& name, const Tree& tree,
                                    const QMap<QString, QString>& copies) const
{
    const QString staging = Root() + QStringLiteral("/staging-") + name;
    QDir().mkpath(staging);
    WriteTree(staging, tree);
    for (auto it = copies.begin(); it != copies.end(); ++it)
        QFile::copy(it.value(), staging + u'/' + it.key());
    const QString package = DownloadFolder() + u'/' + name;
    QProcess zip;
    zip.setWorkingDirectory(staging);
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-q"), QStringLiteral("-r"), package, QStringLiteral(".")});
    if (!zip.waitForFinished(30000) || zip.exitCode() != 0)
        return {};
    QDir(staging).removeRecursively();
    return package;
}

QString UpdaterSandbox::MakeRawPackage(const QString& name,
                                       const QList<QPair<QByteArray, QByteArray>>& entries,
                                       bool madeOnWindows) const
{
    const QString package = DownloadFolder() + u'/' + name;
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(package).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    bool ok = true;
    for (const auto& [entryName, content] : entries) {
        // The buffers live in `entries` until zip_close has written them.
        zip_source_t* source =
            zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, entryName.constData(), source, ZIP_FL_ENC_RAW) : -1;
        if (index < 0) {
            zip_source_free(source);
            ok = false;
        } else if (madeOnWindows) {
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_DOS,
                                             0x20); // the archive bit, nothing else
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        ok = false;
    }
    return ok ? package : QString();
}

QString UpdaterSandbox::StandInPath()
{
    return QStringLiteral(QRVN_STANDIN_PATH);
}

bool UpdaterSandbox::InstallStandIn() const
{
    return QFile::copy(StandInPath(), ProgramFolder() + u'/' + UpdateInstaller::MainProgramName());
}

QStringList UpdaterSandbox::StandInStarts() const
{
    QFile file(ProgramFolder() + QStringLiteral("/started.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QStringList UpdaterSandbox::LogEntries(const QString& folder) const
{
    QFile file(UpdateLog(folder.isEmpty() ? LogFolder() : folder).FileForToday());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    static const QRegularExpression form(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] (.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QStringList entries;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype end = bytes.indexOf("\r\n", pos);
        if (end < 0) {
            entries.append(QStringLiteral("<malformed, no CR LF> ") + Gbk::Decode(bytes.mid(pos)));
            break;
        }
        const QString line = Gbk::Decode(bytes.mid(pos, end - pos));
        const QRegularExpressionMatch match = form.match(line);
        entries.append(match.hasMatch() ? match.captured(1)
                                        : QStringLiteral("<malformed> ") + line);
        pos = end + 2;
    }
    return entries;
}

void UpdaterSandbox::UseAsHome() const
{
    WriteTree(Root(), {{".config/user-dirs.dirs",
                        "XDG_DOCUMENTS_DIR=\"" + DocumentsFolder().toUtf8() + "\"\n"}});
    qputenv("HOME", Root().toUtf8());
    qputenv("XDG_CONFIG_HOME", (Root() + QStringLiteral("/.config")).toUtf8());
}
