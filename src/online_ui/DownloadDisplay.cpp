#include "DownloadDisplay.h"

#include <algorithm>

DownloadDisplay::DownloadDisplay()
{
    QString text = kStatus;
    for (int i = 0; i < kStatusSteps; ++i) {
        text += QStringLiteral(" .");
        m_statusTexts.append(text);
    }
}

bool DownloadDisplay::UpdatePercent(std::int64_t totalBytes, std::int64_t doneBytes)
{
    if (totalBytes <= 0)
        return false;
    const double percent = static_cast<double>(doneBytes) * 100.0 / static_cast<double>(totalBytes);
    // Counters read without a lock may be a moment apart; the bar never leaves its track.
    m_percent = std::clamp(static_cast<int>(percent), 0, 100);
    return true;
}

void DownloadDisplay::UpdateTexts(std::int64_t totalBytes, std::int64_t doneBytes)
{
    m_doneText = MegabyteText(doneBytes);
    m_totalText = MegabyteText(totalBytes);
    m_speedText = SpeedTextFor(SpeedEstimate(doneBytes));
    m_samples.append(QString::number(doneBytes));
    if (m_failed || m_done)
        return;
    if (m_statusIndex >= kStatusSteps || m_statusIndex < 0)
        m_statusIndex = 0;
    m_status = m_statusTexts.at(m_statusIndex++);
}

void DownloadDisplay::MarkFailed()
{
    m_failed = true;
    m_status = kFailedStatus;
}

void DownloadDisplay::MarkDone(std::int64_t totalBytes, std::int64_t doneBytes,
                               std::int64_t elapsedMs)
{
    // Ticks after the end see no progress, and a download quicker than a tick is seen by none:
    // what there is to tell is the average over the whole download.
    m_averageSpeed = elapsedMs > 0
                         ? static_cast<double>(doneBytes) * 1000.0 / static_cast<double>(elapsedMs)
                         : 0.0;
    m_done = true;
    m_status = kDoneStatus;
    UpdatePercent(totalBytes, doneBytes);
    m_doneText = MegabyteText(doneBytes);
    m_totalText = MegabyteText(totalBytes);
    m_speedText = SpeedTextFor(m_averageSpeed);
}

QString DownloadDisplay::PercentLine() const
{
    return QStringLiteral("已下载 %1%").arg(m_percent);
}

QString DownloadDisplay::SizesLine() const
{
    return QStringLiteral("%1/%2 - 下载速度 %3").arg(m_doneText, m_totalText, m_speedText);
}

double DownloadDisplay::SpeedEstimate(std::int64_t doneBytes) const
{
    if (m_done)
        return m_averageSpeed;
    if (m_samples.isEmpty())
        return 0.0;
    const qsizetype intervals = std::min<qsizetype>(m_samples.size(), kSpeedIntervals);
    const std::int64_t then = m_samples.at(m_samples.size() - intervals).toLongLong();
    const double seconds = intervals * kSampleIntervalMs / 1000.0;
    return std::max(0.0, static_cast<double>(doneBytes - then) / seconds);
}

QString DownloadDisplay::MegabyteText(std::int64_t bytes)
{
    return QString::asprintf("%.2fMB", static_cast<double>(bytes) / kBytesPerMegabyte);
}

QString DownloadDisplay::SpeedTextFor(double bytesPerSecond)
{
    if (bytesPerSecond >= kBytesPerMegabyte)
        return QString::asprintf("%.2fMB/S", bytesPerSecond / kBytesPerMegabyte);
    return QString::asprintf("%.2fKB/S", bytesPerSecond / 1024);
}
