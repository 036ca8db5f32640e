#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

// Writes a whole file so that a write that fails half-way (a full disk, an I/O error) leaves the
// old content as it was: the new content goes to a file beside it that replaces it only when
// everything was written. A device or a pipe (/dev/stdout, a FIFO) is written in place, as it
// cannot be replaced; so is a file in a folder where nothing new may be created.
class FileReplacer {
public:
    explicit FileReplacer(const QString& path);

    // False when the file cannot be created.
    bool Open();
    QIODevice& Device();
    // False when anything failed to be written; a regular file then keeps its old content.
    bool Commit();
    // Gives the new content up: a regular file keeps its old content.
    void Cancel();

private:
    bool m_inPlace;
    QSaveFile m_save;
    QFile m_direct;
};
