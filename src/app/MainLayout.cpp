#include "MainLayout.h"

#include "MainWindowIds.h"

#include <algorithm>
#include <limits>

namespace {
constexpr int kTextGap = 2;     // between a text and the count that follows it
constexpr int kControlGap = 10; // between controls pushed apart
} // namespace

MainLayout MainLayout::Compute(int w, int h, const std::array<bool, 3>& shown,
                               const QHash<int, QSize>& sizes)
{
    using namespace MainWindowIds;
    MainLayout l;
    auto size = [&](int id) { return sizes.value(id); };
    // A text's box: its measured width where given, else the described one.
    auto text = [&](int id, QSize described) {
        const auto it = sizes.constFind(id);
        return it == sizes.cend() ? described : QSize(it->width(), described.height());
    };
    auto place = [&](int id, int x, int y, QSize s) {
        l.rects.insert(id, QRect(QPoint(x, y), s));
        return x + s.width();
    };
    // Where the next control may start after a text: only a measured text pushes it.
    auto after = [&](int id, int right, int gap) {
        return sizes.contains(id) ? right + gap : std::numeric_limits<int>::min();
    };
    l.x1 = Scale(w, 360);
    l.x2 = Scale(w, 860);

    // Left header: "已有模板", the total 60 pixels further, "个" 80 pixels further.
    const int headerX = (l.x1 - 100) / 2;
    const int captionRight =
        place(kTemplatesCaption, headerX, 50, text(kTemplatesCaption, {60, 20}));
    const int totalRight = place(
        kTemplatesTotal, std::max(headerX + 60, after(kTemplatesCaption, captionRight, kTextGap)),
        50, text(kTemplatesTotal, {20, 20}));
    place(kTemplatesUnit, std::max(headerX + 80, after(kTemplatesTotal, totalRight, kTextGap)), 50,
          text(kTemplatesUnit, {20, 20}));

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
        const int labelRight = place(group.label, 35, y + 5, text(group.label, {60, 18}));
        place(group.count, std::max(group.countX, after(group.label, labelRight, kTextGap)), y + 7,
              text(group.count, {20, 15}));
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
    const int middleRight = l.x2 - m;
    const int importLabelRight = place(kImportLabel, x, 52, text(kImportLabel, {60, 20}));
    const int pathX = std::max(x + 60, after(kImportLabel, importLabelRight, 0)) + Scale(w, 10);
    const int pathWidth =
        std::min(Scale(w, 300), middleRight - Scale(w, 10) - size(kImport).width() - pathX);
    const int pathRight = place(kImportPath, pathX, 50, {std::max(0, pathWidth), 20});
    place(kImport, pathRight + Scale(w, 10), 49, size(kImport));

    const int regionLabelRight = place(kRegionLabel, x + 11, 86, text(kRegionLabel, {50, 20}));
    const QSize regionSwitch = text(kRegionSwitch, {Scale(w, 80), 20});
    // The two lists give up width first when the switch would pass the column's edge.
    const int listsRoom = middleRight - regionLabelRight - Scale(w, 10) - Scale(w, 20) -
                          Scale(w, 10) - regionSwitch.width();
    const int narrowest = std::max(size(kProvince).width(), size(kCity).width());
    const int listWidth = std::max(narrowest, std::min(Scale(w, 140), listsRoom / 2));
    const int provinceRight =
        place(kProvince, regionLabelRight + Scale(w, 10), 80, {listWidth, 20});
    const int cityRight = place(kCity, provinceRight + Scale(w, 20), 80, {listWidth, 20});
    place(kRegionSwitch, cityRight + Scale(w, 10), 84, regionSwitch);
    place(kKeywords, x, 120, {l.x2 - l.x1 - 2 * m, h - 250});
    // The start button is centred unless the expected count beside it would pass the edge.
    const QSize estimate = text(kEstimate, {0, 25});
    const int centred = l.x1 + (l.x2 - l.x1 - size(kStart).width()) / 2;
    const int startX =
        std::max(x, std::min(centred, middleRight - estimate.width() - 12 - size(kStart).width()));
    const int startRight = place(kStart, startX, h - 110, size(kStart));
    place(kEstimate, startRight + 12, h - 110,
          {std::max(estimate.width(), middleRight - startRight - 12), 25});

    // Right column: the result list, copy and export below it, the run options between them.
    const int listLeft = l.x2 + m;
    const int listRight = Scale(w, 1352);
    place(kResults, listLeft, 90, {listRight - listLeft, h - 131 - 90});
    const int optionsTop = h - 129;
    const int maxLengthX = listRight - size(kMaxLength).width();
    place(kMaxLength, maxLengthX, optionsTop, size(kMaxLength));
    const int limitX = maxLengthX - 4 - size(kLengthLimit).width();
    place(kLengthLimit, limitX, optionsTop, size(kLengthLimit));
    place(kDedupe, limitX - 14 - size(kDedupe).width(), optionsTop, size(kDedupe));
    const int pair = size(kCopy).width() + 40 + size(kExport).width();
    const int copyRight = place(kCopy, l.x2 + (w - l.x2 - pair) / 2, h - 110, size(kCopy));
    place(kExport, copyRight + 40, h - 110, size(kExport));

    // The header of the right column, left to right: "拓词结果:", the two clear buttons and the
    // tick counter right-aligned 30 pixels from the edge. A button that would cover the caption
    // moves right; a counter that would run under the buttons moves them left as far as the
    // caption allows, then itself towards the edge.
    const int resultsCaptionRight =
        place(kResultsCaption, l.x2 + 30, 50, text(kResultsCaption, {70, 20}));
    const int firstButton = after(kResultsCaption, resultsCaptionRight, kControlGap);
    int clearAllX = std::max(w - 380, firstButton);
    int clearTickedX = std::max(w - 230, clearAllX + size(kClearAll).width() + kControlGap);
    const QSize counter = text(kTickCounter, {270, 30});
    const int counterRoom =
        after(kTickCounter, clearTickedX + size(kClearTicked).width(), kControlGap);
    int counterX = w - 30 - counter.width();
    if (counterRoom > counterX) {
        const int shift = std::min(counterRoom - counterX, std::max(0, clearAllX - firstButton));
        clearAllX -= shift;
        clearTickedX -= shift;
        counterX = std::max(counterX, counterRoom - shift);
    }
    if (counterX + counter.width() <= w - 10) {
        place(kTickCounter, counterX, 48, counter);
    } else {
        // No room in the header on a narrow screen: the counter goes under the list, left of the
        // run options, and the buttons keep their places.
        clearAllX = std::max(w - 380, firstButton);
        clearTickedX = std::max(w - 230, clearAllX + size(kClearAll).width() + kControlGap);
        place(kTickCounter, listLeft, optionsTop, {counter.width(), size(kDedupe).height()});
    }
    place(kClearAll, clearAllX, 40, size(kClearAll));
    place(kClearTicked, clearTickedX, 40, size(kClearTicked));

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
