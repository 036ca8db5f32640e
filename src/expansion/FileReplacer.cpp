#include "FileReplacer.h"

#include <QFileInfo>

FileReplacer::FileReplacer(const QString& path)
    : m_save(path)
    , m_direct(path)
{
    const QFileInfo info(path);
    m_inPlace = info.exists() && !info.isFile() && !info.isDir();
    m_save.setDirectWriteFallback(true);
}

bool FileReplacer::Open()
{
    if (m_inPlace)
        return m_direct.open(QIODevice::WriteOnly | QIODevice::Truncate);
    return m_save.open(QIODevice::WriteOnly);
}

QIODevice& FileReplacer::Device()
{
    if (m_inPlace)
        return m_direct;
    return m_save;
}

bool FileReplacer::Commit()
{
    if (!m_inPlace) {
        // QSaveFile::commit() reports success when only its final flush fails (a full disk), and
        // then puts the cut-off file in place of the old one; a failed flush gives up instead.
        if (!m_save.flush()) {
            m_save.cancelWriting();
            return false;
        }
        return m_save.commit();
    }
    // A buffered error only shows when the data is handed to the system.
    const bool flushed = m_direct.flush();
    m_direct.close();
    return flushed && m_direct.error() == QFileDevice::NoError;
}

void FileReplacer::Cancel()
{
    if (m_inPlace)
        m_direct.close();
    else
        m_save.cancelWriting();
}
