#pragma once

#include <QHash>
#include <QRect>
#include <QSize>

#include <array>

// Where every control of the main window goes for a window size: a pure function from sizes to
// rectangles, so the arithmetic is tested without a window. The described positions hold where
// they fit; where a text is wider than its described room (a small screen, a large count) the
// control takes its text's width and its neighbours move, so that nothing overlaps or is cut.
struct MainLayout {
    // The three template panels, top to bottom, by their dialog resource ids.
    static constexpr int kAskPanel = 137;
    static constexpr int kNormalPanel = 141;
    static constexpr int kCustomPanel = 142;
    static constexpr std::array<int, 3> kPanels{kAskPanel, kNormalPanel, kCustomPanel};

    // The window's own texts, placed like controls: "已有模板", the total, "个", "拓词结果:" and
    // the tick counter.
    static constexpr int kTemplatesCaption = -1;
    static constexpr int kTemplatesTotal = -2;
    static constexpr int kTemplatesUnit = -3;
    static constexpr int kResultsCaption = -4;
    static constexpr int kTickCounter = -5;

    int x1 = 0; // edge between the left and the middle column
    int x2 = 0; // edge between the middle and the right column
    // Rectangles by control id; panels by their resource ids, only while shown.
    QHash<int, QRect> rects;

    QRect Rect(int id) const { return rects.value(id); }

    // w, h: the window's size; shown: the three panels; sizes, by id: every skinned button (its
    // image; a missing one counts as 0 x 0), the option controls, and the texts as they measure
    // (labels, counts, the region switch, the expected count and the window's own texts). A
    // text that is not given keeps its described box; the province and city lists give their
    // narrowest useful size.
    static MainLayout Compute(int w, int h, const std::array<bool, 3>& shown,
                              const QHash<int, QSize>& sizes);

    // w × k / 1366, computed in floating point and truncated toward zero: the window was drawn
    // for a 1366-pixel screen and every width scales from there.
    static int Scale(int w, int k) { return int(double(w) * k / 1366.0); }
    // The result list's text column at a window width, before the list fills its width.
    static int ResultColumnWidth(int w) { return Scale(w, 480) - 118; }
    static constexpr int kNumberColumnWidth = 100;
};
