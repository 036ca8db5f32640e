#pragma once

#include <QString>

#include <string>

// How this copy of the program was installed, which decides how it takes an update. A copy in a
// folder its user can write (the build folder, a portable copy) takes the zip package through
// Update; a system package's files can only be replaced by the package manager, so such a copy
// takes the maker's system package and hands it to the desktop's package installer.
class InstallKind {
public:
    enum class Kind { ProgramFolder, SystemPackage };

    // The file a system package puts into the program folder. It decides even where the folder
    // is writable (a user working as root): files the package manager owns must not be
    // replaced behind its back.
    inline static const QString kMarkerName = QStringLiteral("system-package");

    InstallKind() = default;
    explicit InstallKind(Kind kind)
        : m_kind(kind)
    {
    }

    // An unknown (empty) program folder counts as a program folder.
    static InstallKind Detect(const QString& programFolder);

    Kind Value() const { return m_kind; }
    // Whether an update goes through update.txt and Update.
    bool UsesUpdater() const { return m_kind == Kind::ProgramFolder; }
    // What the update question adds so that the download service names this kind's package:
    // nothing for a program folder, whose question stays as it always was.
    std::string RequestParameter() const;

private:
    Kind m_kind = Kind::ProgramFolder;
};
