#include "ToolkitSetup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

void ToolkitSetup::Apply(QApplication& app)
{
    InstallChineseTranslation(app);
}

bool ToolkitSetup::InstallChineseTranslation(QApplication& app)
{
    auto translator = std::make_unique<QTranslator>();
    // A translations folder beside the program (an installation on Windows) comes first.
    const QString name = QStringLiteral("qtbase_zh_CN");
    if (!translator->load(name,
                          QApplication::applicationDirPath() + QStringLiteral("/translations")) &&
        !translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    translator->setParent(&app);
    return QApplication::installTranslator(translator.release());
}
