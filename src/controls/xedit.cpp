#include "xedit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace {
// One frame line and one white line inside it.
constexpr int kFrame = 2;
} // namespace

xedit::xedit(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    document()->setDocumentMargin(0);
    SetMultiLine(false);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_limit > 0 && !m_trimming && document()->characterCount() - 1 > m_limit) {
            m_trimming = true;
            QTextCursor c(document());
            c.setPosition(m_limit);
            c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
            c.removeSelectedText();
            m_trimming = false;
        }
        UpdateColour();
    });
}

void xedit::SetHint(const QString& hint)
{
    m_hint = hint;
    UpdateColour();
}

void xedit::SetVerticalCentring(bool on)
{
    m_centring = on;
    UpdateMargins();
}

void xedit::SetMultiLine(bool on)
{
    m_multiLine = on;
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(!on);
    UpdateMargins();
}

void xedit::SetLimitText(int characters)
{
    m_limit = characters > 0 ? characters : 0;
}

void xedit::SetText(const QString& text)
{
    setPlainText(text);
    UpdateColour();
    // A one-line box shows the end of a long text: of a path, the file name.
    if (!m_multiLine) {
        moveCursor(QTextCursor::End);
        ensureCursorVisible();
    }
}

bool xedit::IsShowingHint() const
{
    return !m_hint.isEmpty() && document()->characterCount() - 1 == m_hint.size() &&
           toPlainText() == m_hint;
}

void xedit::UpdateColour()
{
    const QColor want = IsShowingHint() && !m_hint.isEmpty() ? kHintColour : QColor(Qt::black);
    QPalette pal = palette();
    if (pal.color(QPalette::Text) != want) {
        pal.setColor(QPalette::Text, want);
        setPalette(pal);
    }
}

void xedit::ClearHint()
{
    if (IsShowingHint() && !m_hint.isEmpty())
        SetText(QString());
}

void xedit::UpdateMargins()
{
    int top = kFrame;
    int left = kFrame;
    if (m_centring) {
        const QFontMetrics fm(font());
        const int client = height() - 2 * kFrame;
        top = kFrame + std::max(0, (client - fm.leading() - fm.height()) / 2);
        left = kFrame + 2;
    }
    setViewportMargins(left, top, kFrame, kFrame);
}

bool xedit::event(QEvent* event)
{
    if (event->type() == QEvent::Paint) {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(kFrameColour);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        return true;
    }
    if (event->type() == QEvent::FontChange)
        UpdateMargins();
    return QPlainTextEdit::event(event);
}

void xedit::focusInEvent(QFocusEvent* event)
{
    ClearHint();
    QPlainTextEdit::focusInEvent(event);
}

void xedit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (document()->isEmpty() && !m_hint.isEmpty())
        SetText(m_hint);
}

void xedit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ClearHint();
    QPlainTextEdit::mousePressEvent(event);
}

void xedit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        selectAll();
        ensureCursorVisible();
        event->accept();
        return;
    }
    if (!m_multiLine && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A one-line box leaves Enter to its dialog.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void xedit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    UpdateMargins();
}

void xedit::insertFromMimeData(const QMimeData* source)
{
    if (m_multiLine || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // A one-line box keeps the first line of what is pasted.
    QString text = source->text();
    const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (cut >= 0)
        text.truncate(cut);
    insertPlainText(text);
}
