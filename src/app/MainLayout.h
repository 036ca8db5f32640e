#pragma once

#include <QHash>
#include <QRect>
#include <QSize>

#include <array>

// Where every control of the main window goes for a window size: a pure function from sizes to
// rectangles, so the arithmetic is tested without a window.
struct MainLayout {
    // The three template panels, top to bottom, by their dialog resource ids.
    static constexpr int kAskPanel = 137;
    static constexpr int kNormalPanel = 141;
    static constexpr int kCustomPanel = 142;
    static constexpr std::array<int, 3> kPanels{kAskPanel, kNormalPanel, kCustomPanel};

    int x1 = 0; // edge between the left and the middle column
    int x2 = 0; // edge between the middle and the right column
    // Rectangles by control id; panels by their resource ids, only while shown.
    QHash<int, QRect> rects;

    QRect Rect(int id) const { return rects.value(id); }

    // w, h: the window's size; shown: the three panels; sizes: the size of every skinned
    // button (its image; a missing one counts as 0 x 0) and of the option controls, by id.
    static MainLayout Compute(int w, int h, const std::array<bool, 3>& shown,
                              const QHash<int, QSize>& sizes);

    // w × k / 1366, computed in floating point and truncated toward zero: the window was drawn
    // for a 1366-pixel screen and every width scales from there.
    static int Scale(int w, int k) { return int(double(w) * k / 1366.0); }
    // The result list's text column at a window width.
    static int ResultColumnWidth(int w) { return Scale(w, 480) - 118; }
    static constexpr int kNumberColumnWidth = 100;
};
