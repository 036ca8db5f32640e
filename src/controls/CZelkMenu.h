#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>

class QWidget;

// The program's own popup menu: a small top-most popup that draws its items in a colour
// scheme shared by all menus, follows the mouse and the keys in a local loop and sends the
// chosen command to its owner (a CCommandEvent) before TrackPopup returns.
class CZelkMenu {
public:
    enum ItemFlag : unsigned {
        Grayed = 0x1,
        Disabled = 0x2,
        Popup = 0x10,
        Separator = 0x800,
    };
    static constexpr unsigned kKeptFlags = Grayed | Disabled | Popup | Separator;
    static constexpr int kSlotCount = 8;
    static constexpr int kDefaultItemHeight = 22;
    static constexpr int kSeparatorHeight = 5;

    // What a popup that would pass the work area's right or bottom edge does: flip to the other
    // side of the point (a menu at the pointer), or move back only as far as it must, so that it
    // still opens down and to the right of the point as far as the screen allows (a menu that
    // drops from a button at the screen's edge).
    enum class Overflow { Flip, Shift };

    struct Item {
        int id = 0;
        unsigned flags = 0;
        QByteArray text; // UTF-8
        int top = 0;
        int height = 0;
    };

    CZelkMenu();
    ~CZelkMenu();
    CZelkMenu(const CZelkMenu&) = delete;
    CZelkMenu& operator=(const CZelkMenu&) = delete;

    void Reset();
    void SetItemHeight(int n);
    // A null text is shown as "( Empty )".
    void AppendItem(const QString& text, int commandId, int reserved = 0, unsigned flags = 0);
    // The item shown in bold, as the choice the menu suggests; 0 for none.
    void SetDefaultItem(int commandId) { m_defaultId = commandId; }
    int DefaultItem() const { return m_defaultId; }

    // Opens at the screen point and returns when closed; the chosen command (0 when none) has
    // already been delivered to the owner. The point is the popup's top-left corner, or with
    // Qt::AlignRight / Qt::AlignBottom its right / bottom edge, so the menu opens to the left /
    // upwards of it.
    int TrackPopup(const QPoint& screenPos, QWidget* owner,
                   Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop,
                   Overflow overflow = Overflow::Flip);

    static void SetColor(int slot, const QColor& colour);
    static QColor Color(int slot);
    static int Margin();
    static int TextHeight();
    static QFont MenuFont();
    // The font of one item: the menu font, bold for the default item.
    QFont ItemFont(const Item& item) const;

    // Sizes and item places; computed at every TrackPopup, callable on its own.
    void Layout();
    // Position after fitting the popup of the current layout into the work area; it never
    // starts left of or above the area (on another screen).
    QPoint FitIntoWorkArea(const QPoint& screenPos, const QRect& workArea,
                           Overflow overflow = Overflow::Flip) const;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int ItemHeight() const { return m_itemHeight; }
    int HoveredIndex() const { return m_hovered; }
    const QVector<Item>& Items() const { return m_items; }
    bool IsSelectable(int index) const;
    bool IsOpen() const { return PopupWindow() != nullptr; }
    // The popup while it is shown, else null.
    QWidget* PopupWindow() const;

private:
    class PopupWindowImpl;
    friend class PopupWindowImpl;

    int ItemAt(const QPoint& pos) const;
    void MoveHover(int step);
    void Choose(int index);
    void SetHovered(int index);

    QVector<Item> m_items;
    QPointer<QWidget> m_owner;
    QPointer<PopupWindowImpl> m_popup;
    int m_width = 0;
    int m_height = 0;
    int m_separatorHeight = kSeparatorHeight;
    int m_itemHeight = kDefaultItemHeight;
    bool m_wideItem = false;
    int m_hovered = -1;
    int m_chosen = 0;
    int m_defaultId = 0;
};
