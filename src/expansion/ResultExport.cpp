#include "ResultExport.h"

#include "ExportWriter.h"
#include "FileReplacer.h"

#include <QDir>
#include <QFile>

QString ResultExport::ClipboardText(const QStringList& picked)
{
    QString text;
    for (const QString& phrase : picked) {
        if (!phrase.isEmpty())
            text += phrase + QStringLiteral("\r\n");
    }
    return text;
}

QString ResultExport::ProposedFileName(const QDateTime& now)
{
    return now.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
}

ResultExport::Target ResultExport::TargetFor(const QString& chosenPath)
{
    qsizetype cut = chosenPath.lastIndexOf(u'/');
#ifdef Q_OS_WIN
    cut = std::max(cut, chosenPath.lastIndexOf(u'\\'));
#endif
    Target target;
    target.path = chosenPath + QStringLiteral(".txt");
    target.folder = cut < 0 ? QString() : chosenPath.first(cut);
    target.name = cut < 0 ? chosenPath : chosenPath.sliced(cut + 1);
    return target;
}

bool ResultExport::WriteFile(const QString& path, const QStringList& picked)
{
    // A file of the same name from an earlier export survives an export that fails half-way.
    FileReplacer file(path);
    if (!file.Open())
        return false;
    ExportWriter writer(file.Device());
    for (const QString& phrase : picked)
        writer.Write(phrase);
    if (!writer.Finish()) {
        file.Cancel();
        return false;
    }
    return file.Commit();
}

QString ResultExport::OpenQuestion(const Target& target)
{
    return QStringLiteral("成功导出文件 [ %1.%2 ] \r\n到 [ %3 ] \r\n需要现在打开该文件吗 ？")
        .arg(target.name, QStringLiteral("txt"), QDir::toNativeSeparators(target.folder));
}
