#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {

AppPaths& Table()
{
    static AppPaths paths;
    return paths;
}

QString Join(const QString& folder, const char* name)
{
    return folder + u'/' + QLatin1StringView(name);
}

} // namespace

AppPaths AppPaths::Compute(const QString& executablePath, const QString& documentsFolder,
                           const QString& currentFolder)
{
    AppPaths p;
    const QString exe = QDir::fromNativeSeparators(executablePath);
    const qsizetype slash = exe.lastIndexOf(u'/');
    p.programFolder = slash < 0 ? QString() : exe.first(slash);
    p.baseFolder = exe.isEmpty() ? QDir::fromNativeSeparators(currentFolder) : p.programFolder;
    p.skinFolder = Join(p.baseFolder, "skin");
    p.documentsFolder = QDir::fromNativeSeparators(documentsFolder);
    if (p.documentsFolder.isEmpty())
        return p; // no data folders rather than folders at the file-system root
    p.dataRoot = Join(p.documentsFolder, "QRVN");
    p.configFolder = Join(p.dataRoot, "config");
    p.downloadFolder = Join(p.dataRoot, "download");
    p.importFolder = Join(p.dataRoot, "import");
    p.exportFolder = Join(p.dataRoot, "export");
    return p;
}

AppPaths AppPaths::FromSystem()
{
    return Compute(QCoreApplication::applicationFilePath(),
                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                   QDir::currentPath());
}

void AppPaths::CreateFolders() const
{
    if (!documentsFolder.isEmpty())
        QDir().mkpath(documentsFolder);
    for (const QString* folder :
         {&dataRoot, &configFolder, &downloadFolder, &importFolder, &exportFolder}) {
        if (!folder->isEmpty())
            QDir().mkdir(*folder);
    }
}

const AppPaths& AppPaths::Global()
{
    return Table();
}

void AppPaths::Install(AppPaths paths)
{
    Table() = std::move(paths);
}
