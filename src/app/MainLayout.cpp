#include "MainLayout.h"

#include "MainWindowIds.h"

#include <algorithm>

MainLayout MainLayout::Compute(int w, int h, const std::array<bool, 3>& shown,
                               const QHash<int, QSize>& sizes)
{
    using namespace MainWindowIds;
    MainLayout l;
    auto size = [&](int id) { return sizes.value(id); };
    auto place = [&](int id, int x, int y, QSize s) {
        l.rects.insert(id, QRect(QPoint(x, y), s));
        return x + s.width();
    };
    l.x1 = Scale(w, 360);
    l.x2 = Scale(w, 860);

    // Left column: three groups, each a header line with its toggle, label and count, then its
    // panel when shown.
    const int a = Scale(w, 320);
    const int panelHeight = int(double(h) * 150 / 728);
    struct Group {
        int toggle, label, count, countX, panel;
    };
    const Group groups[] = {{kToggleAsk, kLabelAsk, kCountAsk, 92, kAskPanel},
                            {kToggleNormal, kLabelNormal, kCountNormal, 105, kNormalPanel},
                            {kToggleCustom, kLabelCustom, kCountCustom, 105, kCustomPanel}};
    int y = 85;
    for (int g = 0; g < 3; ++g) {
        const Group& group = groups[g];
        place(group.toggle, 15, y + 7, size(group.toggle));
        place(group.label, 35, y + 5, {60, 18});
        place(group.count, group.countX, y + 7, {20, 15});
        const bool custom = group.panel == kCustomPanel;
        if (custom)
            place(kInsert, 15 + a - size(kInsert).width(), y + 5, size(kInsert));
        if (!shown[size_t(g)]) {
            y += 25;
            continue;
        }
        const int top = y + 25;
        const int height = custom ? std::max(0, h - 76 - top) : panelHeight;
        place(group.panel, 15, top, {a, height});
        y = top + panelHeight;
    }

    // Middle column: import line, region line, keyword box and the start button.
    const int m = Scale(w, 13);
    const int x = l.x1 + m;
    place(kImportLabel, x, 52, {60, 20});
    const int pathRight = place(kImportPath, x + 60 + Scale(w, 10), 50, {Scale(w, 300), 20});
    place(kImport, pathRight + Scale(w, 10), 49, size(kImport));
    const int labelRight = place(kRegionLabel, x + 11, 86, {50, 20});
    const QSize list(Scale(w, 140), 20);
    const int provinceRight = place(kProvince, labelRight + Scale(w, 10), 80, list);
    const int cityRight = place(kCity, provinceRight + Scale(w, 20), 80, list);
    place(kRegionSwitch, cityRight + Scale(w, 10), 84, {Scale(w, 80), 20});
    place(kKeywords, x, 120, {l.x2 - l.x1 - 2 * m, h - 250});
    const int startRight =
        place(kStart, l.x1 + (l.x2 - l.x1 - size(kStart).width()) / 2, h - 110, size(kStart));
    place(kEstimate, startRight + 12, h - 110, {std::max(0, l.x2 - m - startRight - 12), 25});

    // Right column: the result list, copy and export below it, the two clear buttons above.
    const int listLeft = l.x2 + m;
    const int listRight = Scale(w, 1352);
    place(kResults, listLeft, 90, {listRight - listLeft, h - 131 - 90});
    // The run options, right-aligned in the 21-pixel band between the list and its buttons.
    const int optionsTop = h - 129;
    const int maxLengthX = listRight - size(kMaxLength).width();
    place(kMaxLength, maxLengthX, optionsTop, size(kMaxLength));
    const int limitX = maxLengthX - 4 - size(kLengthLimit).width();
    place(kLengthLimit, limitX, optionsTop, size(kLengthLimit));
    place(kDedupe, limitX - 14 - size(kDedupe).width(), optionsTop, size(kDedupe));
    const int pair = size(kCopy).width() + 40 + size(kExport).width();
    const int copyRight = place(kCopy, l.x2 + (w - l.x2 - pair) / 2, h - 110, size(kCopy));
    place(kExport, copyRight + 40, h - 110, size(kExport));
    place(kClearAll, w - 380, 40, size(kClearAll));
    place(kClearTicked, w - 230, 40, size(kClearTicked));

    // Caption buttons from the right: close, then max (overlapping it by 2 pixels) and min, then
    // menu and feedback 10 pixels apart.
    const int closeX = w - size(kClose).width();
    place(kClose, closeX, 0, size(kClose));
    const int maxX = closeX - size(kMax).width() + 2;
    place(kMax, maxX, 3, size(kMax));
    const int minX = maxX - size(kMin).width();
    place(kMin, minX, 3, size(kMin));
    const int menuX = minX - 10 - size(kMenu).width();
    place(kMenu, menuX, 3, size(kMenu));
    place(kFeedback, menuX - 10 - size(kFeedback).width(), 3, size(kFeedback));

    place(kBanner, 50, h - 85, {w - 55, 20});
    place(kBanner1, 50, h - 55, {w - 55, 20});
    return l;
}
