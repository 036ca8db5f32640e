#pragma once

#include <QColor>
#include <QLabel>
#include <functional>

// Static text shown as a web link: blue and underlined, hand cursor, the address as tooltip;
// a click opens the address in the default browser.
class CHyperLink : public QLabel {
    Q_OBJECT
public:
    using Opener = std::function<void(const QString& address)>;

    static inline const QColor kLinkColour{0, 0, 238};

    explicit CHyperLink(const QString& text = QString(), QWidget* parent = nullptr);

    void SetAddress(const QString& address);
    QString Address() const { return m_address.isEmpty() ? text() : m_address; }
    void SetOpener(Opener opener);
    void SetAdjustToFit(bool on) { m_adjustToFit = on; }
    bool IsOver() const { return m_over; }
    void ResizeToFit();
    // The text's size as drawn, including glyphs from fallback fonts and the underline.
    QSize TextSize() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void ApplyColour();

    QString m_address;
    QColor m_hoverColour;
    bool m_over = false;
    bool m_underline = true;
    bool m_adjustToFit = true;
    Opener m_opener;
};
