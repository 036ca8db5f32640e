#pragma once

#include <atomic>
#include <cstdint>

// Byte counts of the package download: written by the download thread, read by the download
// window's timers. 64-bit so packages above 2 GiB count correctly.
struct DownloadProgressRecord {
    std::atomic<std::int64_t> totalBytes{0}; // content length, 0 until the header was read
    std::atomic<std::int64_t> doneBytes{0};  // body bytes received and written so far
};

extern DownloadProgressRecord DownloadProgress;
