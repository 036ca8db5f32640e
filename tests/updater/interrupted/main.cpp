// The updater's work, killed at a chosen point as a power cut or a task manager would kill it:
//   qrvn_updater_interrupted PROGRAM_FOLDER DOCUMENTS_FOLDER LOG_FOLDER WHEN OPERATION SUFFIX N
// dies by SIGKILL WHEN ("before" or "after") the N-th file operation OPERATION (RemoveFile,
// ReplaceFile, RemoveFolder, ...) on a path ending in SUFFIX. Exits 0 when that point never comes.
#include "FileOps.h"
#include "UpdateInstaller.h"
#include "UpdateLog.h"
#include "UpdaterPaths.h"

#include <QCoreApplication>

#include <csignal>

namespace {

class KillingFileOps : public FileOps {
public:
    KillingFileOps(bool before, QString operation, QString suffix, int occurrence)
        : m_before(before)
        , m_operation(std::move(operation))
        , m_suffix(std::move(suffix))
        , m_left(occurrence)
    {
    }
    bool RemoveFile(const QString& path) override
    {
        return Step("RemoveFile", path, [&] { return FileOps::RemoveFile(path); });
    }
    bool Rename(const QString& path, const QString& newPath) override
    {
        return Step("Rename", path, [&] { return FileOps::Rename(path, newPath); });
    }
    bool ReplaceFile(const QString& source, const QString& target) override
    {
        return Step("ReplaceFile", target, [&] { return FileOps::ReplaceFile(source, target); });
    }
    bool MoveFile(const QString& source, const QString& target) override
    {
        return Step("MoveFile", target, [&] { return FileOps::MoveFile(source, target); });
    }
    bool TakePermissions(const QString& path, const QString& from) override
    {
        return Step("TakePermissions", path, [&] { return FileOps::TakePermissions(path, from); });
    }
    bool MakeFolder(const QString& path) override
    {
        return Step("MakeFolder", path, [&] { return FileOps::MakeFolder(path); });
    }
    bool RemoveFolder(const QString& path) override
    {
        return Step("RemoveFolder", path, [&] { return FileOps::RemoveFolder(path); });
    }

private:
    template <typename Operation>
    bool Step(const char* name, const QString& path, Operation operation)
    {
        const bool chosen =
            m_operation == QLatin1String(name) && path.endsWith(m_suffix) && --m_left == 0;
        if (chosen && m_before)
            std::raise(SIGKILL);
        const bool result = operation();
        if (chosen)
            std::raise(SIGKILL);
        return result;
    }

    bool m_before;
    QString m_operation;
    QString m_suffix;
    int m_left;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8)
        return 2;
    KillingFileOps ops(args[4] == QStringLiteral("before"), args[5], args[6], args[7].toInt());
    UpdateInstaller installer(UpdaterPaths(args[1], args[2]), UpdateLog(args[3]), ops);
    installer.LogFolders();
    installer.RemoveLeftovers();
    installer.InstallAndRestart();
    return 0;
}
