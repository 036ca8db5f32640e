#include "DownloadProgress.h"

DownloadProgressRecord DownloadProgress;
