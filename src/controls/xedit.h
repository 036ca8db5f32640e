#pragma once

#include <QPlainTextEdit>

// Edit box with a grey hint shown while it is empty, a light grey frame, Ctrl+A and, for
// one-line boxes, vertically centred text. A text equal to the hint counts as empty:
// read it through Text() or IsShowingHint().
class xedit : public QPlainTextEdit {
    Q_OBJECT
public:
    static inline const QColor kHintColour{153, 153, 153};
    static inline const QColor kFrameColour{212, 212, 212};

    explicit xedit(QWidget* parent = nullptr);

    void SetHint(const QString& hint);
    QString Hint() const { return m_hint; }
    void SetVerticalCentring(bool on);
    bool VerticalCentring() const { return m_centring; }
    // Multi-line boxes wrap and scroll; one-line boxes (the default) ignore Enter.
    void SetMultiLine(bool on);
    bool IsMultiLine() const { return m_multiLine; }
    void SetLimitText(int characters);

    QString Text() const { return toPlainText(); }
    void SetText(const QString& text);
    bool IsShowingHint() const;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void UpdateColour();
    void UpdateMargins();
    void ClearHint();

    QString m_hint;
    bool m_centring = true;
    bool m_multiLine = false;
    int m_limit = 0;
    bool m_trimming = false;
};
