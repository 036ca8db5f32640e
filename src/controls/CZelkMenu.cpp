#include "CZelkMenu.h"

#include "CCommandEvent.h"

#include <QApplication>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Settings shared by every menu of the process.
struct MenuSettings {
    QColor colourSlots[CZelkMenu::kSlotCount];
    int margin = 3;
    int textHeight = 18;
    QFont font;

    MenuSettings()
    {
        const QPalette pal = QApplication::palette();
        colourSlots[0] = pal.color(QPalette::Highlight);
        colourSlots[1] = pal.color(QPalette::Window);
        colourSlots[2] = QColor(170, 170, 170);
        colourSlots[3] = QColor(47, 60, 174);
        colourSlots[4] = QColor(160, 160, 160);
        colourSlots[5] = pal.color(QPalette::HighlightedText);
        colourSlots[6] = pal.color(QPalette::WindowText);
        colourSlots[7] = pal.color(QPalette::HighlightedText);
        font = QApplication::font();
        font.setFamilies({font.family(), QStringLiteral("Noto Sans CJK SC"),
                          QStringLiteral("WenQuanYi Micro Hei")});
    }
};

MenuSettings& Settings()
{
    static MenuSettings settings;
    return settings;
}

const QByteArray kEmptyText = QByteArrayLiteral("( Empty )");

} // namespace

class CZelkMenu::PopupWindowImpl : public QWidget {
public:
    PopupWindowImpl(CZelkMenu* menu, QWidget* owner)
        : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::NoDropShadowWindowHint)
        , m_menu(menu)
    {
        setObjectName(QStringLiteral("ZELKMENU_PRODUCT_BY_KORRIN"));
        setWindowTitle(objectName()); // never shown; lets tools find an open menu
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }

    void Detach() { m_menu = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_menu)
            return;
        QPixmap surface(size() * devicePixelRatioF());
        surface.setDevicePixelRatio(devicePixelRatioF());
        {
            QPainter p(&surface);
            p.setFont(CZelkMenu::MenuFont());
            p.fillRect(rect(), CZelkMenu::Color(1));
            p.setPen(CZelkMenu::Color(2));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
            const int margin = CZelkMenu::Margin();
            const QVector<Item>& items = m_menu->Items();
            for (int i = 0; i < items.size(); ++i) {
                const Item& it = items[i];
                const QRect r(margin, it.top, width() - 2 * margin, it.height);
                const bool separator = it.flags & Separator;
                const bool hovered = i == m_menu->HoveredIndex() && !separator;
                p.setPen(CZelkMenu::Color(hovered ? 3 : 1));
                p.setBrush(CZelkMenu::Color(hovered ? 0 : 1));
                p.drawRect(r.adjusted(0, 0, -1, -1));
                if (separator) {
                    const int y = r.top() + r.height() / 2;
                    p.setPen(CZelkMenu::Color(4));
                    p.drawLine(r.left() + 8, y, r.right() - 8, y);
                    continue;
                }
                QColor text = CZelkMenu::Color(hovered ? 5 : 6);
                if (it.flags & Grayed)
                    text = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
                p.setPen(text);
                p.setFont(m_menu->ItemFont(it));
                const int th = QFontMetrics(p.font()).height();
                const int y = (r.top() + r.bottom() + 1 - th) / 2;
                p.drawText(QRect(r.left() + 20, y, 4000, th),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                           QString::fromUtf8(it.text));
            }
        }
        QPainter(this).drawPixmap(0, 0, surface);
    }

    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (m_menu)
            m_menu->SetHovered(m_menu->ItemAt(e->position().toPoint()));
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (!rect().contains(e->position().toPoint()))
            close();
    }

    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_menu || e->button() != Qt::LeftButton)
            return;
        if (rect().contains(e->position().toPoint()) && m_menu->IsSelectable(m_menu->m_hovered))
            m_menu->Choose(m_menu->m_hovered);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        if (!m_menu)
            return;
        if (e->modifiers() & Qt::AltModifier || e->key() == Qt::Key_Alt) {
            close();
            return;
        }
        switch (e->key()) {
        case Qt::Key_Up:
            m_menu->MoveHover(-1);
            break;
        case Qt::Key_Down:
            m_menu->MoveHover(1);
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (m_menu->IsSelectable(m_menu->m_hovered))
                m_menu->Choose(m_menu->m_hovered);
            break;
        case Qt::Key_Escape:
            close();
            break;
        default:
            break;
        }
    }

private:
    CZelkMenu* m_menu;
};

CZelkMenu::CZelkMenu()
{
    Reset();
}

CZelkMenu::~CZelkMenu()
{
    if (m_popup) {
        m_popup->Detach();
        m_popup->close();
    }
}

void CZelkMenu::Reset()
{
    m_items.clear();
    m_itemHeight = kDefaultItemHeight;
    m_separatorHeight = kSeparatorHeight;
    m_hovered = -1;
    m_wideItem = false;
}

void CZelkMenu::SetItemHeight(int n)
{
    const int textHeight = Settings().textHeight;
    m_itemHeight = n - 4 > textHeight ? n : textHeight + 4;
}

void CZelkMenu::AppendItem(const QString& text, int commandId, int, unsigned flags)
{
    Item item;
    item.id = commandId;
    item.flags = flags & kKeptFlags;
    item.text = text.isNull() ? kEmptyText : text.toUtf8();
    m_items.push_back(item);
}

void CZelkMenu::SetColor(int slot, const QColor& colour)
{
    if (slot >= 0 && slot < kSlotCount)
        Settings().colourSlots[slot] = colour;
}

QColor CZelkMenu::Color(int slot)
{
    return slot >= 0 && slot < kSlotCount ? Settings().colourSlots[slot] : QColor();
}

int CZelkMenu::Margin()
{
    return Settings().margin;
}

int CZelkMenu::TextHeight()
{
    return Settings().textHeight;
}

QFont CZelkMenu::MenuFont()
{
    return Settings().font;
}

QFont CZelkMenu::ItemFont(const Item& item) const
{
    QFont font = Settings().font;
    if (m_defaultId != 0 && item.id == m_defaultId)
        font.setBold(true);
    return font;
}

bool CZelkMenu::IsSelectable(int index) const
{
    if (index < 0 || index >= m_items.size())
        return false;
    return (m_items[index].flags & (Grayed | Disabled | Popup | Separator)) == 0;
}

QWidget* CZelkMenu::PopupWindow() const
{
    return m_popup && m_popup->isVisible() ? m_popup.data() : nullptr;
}

void CZelkMenu::Layout()
{
    MenuSettings& s = Settings();
    m_width = m_height = 2 * s.margin;
    m_wideItem = false;
    int widest = 0;
    for (Item& it : m_items) {
        const QFontMetrics fm(ItemFont(it));
        const QString text = QString::fromUtf8(it.text);
        if (it.flags & Separator) {
            it.height = m_separatorHeight;
        } else {
            const int th = fm.height();
            it.height = m_itemHeight < th ? th + 2 : m_itemHeight;
            s.textHeight = th;
        }
        const int tw = fm.horizontalAdvance(text);
        // Every item gets room for its text after the 20-pixel indent: the widest wins.
        int w;
        if (tw >= 96) {
            w = tw + 35;
            m_wideItem = true;
        } else {
            // 95 pixels leave room for a text of up to 60 after the indent; a wider text (a
            // larger menu font than the one the rule was made for) gets the room it needs.
            w = tw <= 60 ? tw + 35 : std::max(95, tw + 35);
        }
        widest = std::max(widest, w);
        it.top = m_height - s.margin;
        m_height += it.height;
    }
    if (!m_items.isEmpty())
        m_width = widest;
}

QPoint CZelkMenu::FitIntoWorkArea(const QPoint& pos, const QRect& area, Overflow overflow) const
{
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    int x = pos.x();
    int y = pos.y();
    if (x + m_width > right)
        x = overflow == Overflow::Flip ? x - m_width : right - m_width;
    if (y + m_height > bottom)
        y = overflow == Overflow::Flip ? y - m_height : bottom - m_height;
    return {std::max(area.x(), x), std::max(area.y(), y)};
}

int CZelkMenu::ItemAt(const QPoint& pos) const
{
    const int margin = Margin();
    if (pos.x() < margin || pos.x() >= m_width - margin || pos.y() < margin ||
        pos.y() >= m_height - margin)
        return -1;
    for (int i = 0; i < m_items.size(); ++i) {
        const Item& it = m_items[i];
        if (pos.y() >= it.top && pos.y() < it.top + it.height)
            return i;
    }
    return -1;
}

void CZelkMenu::SetHovered(int index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    if (m_popup)
        m_popup->update();
}

void CZelkMenu::MoveHover(int step)
{
    const int n = m_items.size();
    if (n == 0)
        return;
    int i = m_hovered;
    for (int tries = 0; tries < n; ++tries) {
        if (i < 0)
            i = step < 0 ? n - 1 : 0;
        else
            i = (i + step + n) % n;
        if (!(m_items[i].flags & Separator)) {
            SetHovered(i);
            return;
        }
    }
}

void CZelkMenu::Choose(int index)
{
    const int id = m_items[index].id;
    m_chosen = id;
    if (m_popup)
        m_popup->close();
    if (m_owner) {
        CCommandEvent ev(id);
        QCoreApplication::sendEvent(m_owner, &ev);
    }
}

int CZelkMenu::TrackPopup(const QPoint& screenPos, QWidget* owner, Qt::Alignment alignment,
                          Overflow overflow)
{
    if (IsOpen())
        return 0;
    if (m_popup)
        m_popup->Detach();
    m_owner = owner;
    m_chosen = 0;
    m_hovered = -1;
    Layout();

    QScreen* screen = QGuiApplication::screenAt(screenPos);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);

    auto* popup = new PopupWindowImpl(this, owner);
    m_popup = popup;
    QPoint at = screenPos;
    if (alignment & Qt::AlignRight)
        at.rx() -= m_width;
    if (alignment & Qt::AlignBottom)
        at.ry() -= m_height;
    popup->setGeometry(QRect(FitIntoWorkArea(at, area, overflow), QSize(m_width, m_height)));
    QEventLoop loop;
    QObject::connect(popup, &QObject::destroyed, &loop, &QEventLoop::quit);
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
    if (popup->isVisible())
        loop.exec();
    if (m_popup) {
        m_popup->Detach();
        m_popup->close();
    }
    return m_chosen;
}
