#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// What the update download window shows, worked out from the download's byte counters without
// any widget: percentage, sizes, speed and the animated status line.
class DownloadDisplay {
public:
    static constexpr double kBytesPerMegabyte = 1048576.0;
    static constexpr int kSampleIntervalMs = 500;
    // The speed is the rate over the last samples, at most this many intervals back (2 s).
    static constexpr int kSpeedIntervals = 4;
    static constexpr int kStatusSteps = 6;
    static constexpr int kPixelsPerPercent = 5;

    inline static const QString kStatus = QStringLiteral("正在下载升级包");
    inline static const QString kFailedStatus = QStringLiteral("升级包下载失败");
    inline static const QString kDoneStatus = QStringLiteral("下载完成");

    DownloadDisplay();

    // The 300 ms tick: recomputes the percentage once the total is known; true when it did
    // (the window then repaints).
    bool UpdatePercent(std::int64_t totalBytes, std::int64_t doneBytes);
    // The 500 ms tick: sizes and speed, a new sample, and the next step of the status line.
    void UpdateTexts(std::int64_t totalBytes, std::int64_t doneBytes);
    // The download failed: the status line says so and stops moving.
    void MarkFailed();
    // The package has arrived, elapsedMs after the download began: the figures of the end, the
    // average speed of the whole download, and a status line that says so and stops moving.
    void MarkDone(std::int64_t totalBytes, std::int64_t doneBytes, std::int64_t elapsedMs);

    int Percent() const { return m_percent; }
    bool Failed() const { return m_failed; }
    bool Done() const { return m_done; }
    QString StatusText() const { return m_status; }
    QString DoneText() const { return m_doneText; }
    QString TotalText() const { return m_totalText; }
    QString SpeedText() const { return m_speedText; }
    const QStringList& StatusTexts() const { return m_statusTexts; }
    const QStringList& Samples() const { return m_samples; }

    // "已下载 %d%%"
    QString PercentLine() const;
    // "%s/%s - 下载速度 %s"
    QString SizesLine() const;
    // Width in pixels of the filled part of the 500-pixel bar.
    int FillWidth() const { return m_percent * kPixelsPerPercent; }

    // Bytes per second: over the recent samples up to doneBytes (0 without samples) while the
    // download runs, the average of the whole download once it is done.
    double SpeedEstimate(std::int64_t doneBytes) const;
    static QString MegabyteText(std::int64_t bytes);
    static QString SpeedTextFor(double bytesPerSecond);

private:
    QStringList m_statusTexts;
    QStringList m_samples;
    QString m_status = kStatus;
    QString m_doneText = QStringLiteral("0.00MB");
    QString m_totalText = QStringLiteral("0.00MB");
    QString m_speedText;
    int m_statusIndex = 0;
    int m_percent = 0;
    bool m_failed = false;
    bool m_done = false;
    double m_averageSpeed = 0.0;
};
