#include "feedback_Dlg.h"

#include "AppMessageBox.h"
#include "CYButton.h"
#include "OnlineConfig.h"
#include "OnlineMessages.h"
#include "SkinImage.h"
#include "SkinnedComboBox.h"
#include "SkinnedInputs.h"
#include "TextRules.h"
#include "UiFont.h"
#include "xedit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace {

const QString kCaption = QStringLiteral("反馈建议");
const QString kSubmitCaption = QStringLiteral("提交问题");
const QString kSendingCaption = QStringLiteral("正在提交…");
constexpr int kLeft = 30;
constexpr int kContentTop = 74;
constexpr int kContentHeight = 150;
constexpr int kContactTop = 240;

} // namespace

std::string feedback_Dlg::DefaultFeedbackServiceUrl()
{
    return OnlineConfig::kFeedbackServiceUrl;
}

feedback_Dlg::feedback_Dlg(QWidget* parent, std::string feedbackServiceUrl)
    : CYUiEntity(parent)
    , m_submission(std::move(feedbackServiceUrl))
    , m_close(new CYButton(this))
    , m_submit(new CYButton(kSubmitCaption, this))
    , m_cancel(new CYButton(QStringLiteral("取消"), this))
    , m_content(new xedit(this))
    , m_contact(new xedit(this))
    , m_kind(new SkinnedComboBox(this))
    , m_question(new QLabel(QStringLiteral("您有什么问题或建议想对我们说？"), this))
    , m_contactLabel(new QLabel(QStringLiteral("联系方式："), this))
    , m_note(new QLabel(QStringLiteral("请留下您的联系方式，以方便我们快速定位问题的原因"), this))
{
    SetControlId(m_submit, IDC_SUBMIT);
    SetControlId(m_cancel, IDC_CANCEL);
    SetControlId(m_close, IDC_CLOSE);
    SetControlId(m_kind, IDC_CONTACT_KIND);
    SetControlId(m_content, IDC_CONTENT);
    SetControlId(m_contact, IDC_CONTACT);
    SetControlId(m_contactLabel, IDC_CONTACT_LABEL);
    SetControlId(m_question, IDC_QUESTION_LABEL);
    SetControlId(m_note, IDC_CONTACT_NOTE);

    m_kind->addItems(Feedback::kContactKinds);
    m_kind->setCurrentIndex(0);
    SkinnedInputs::Style(m_question, 14);
    SkinnedInputs::Style(m_contactLabel, 14);
    SkinnedInputs::Style(m_note, 12);
    m_note->setStyleSheet(
        QStringLiteral("QLabel { color: rgb(128,128,128); background: transparent; }"));

    for (xedit* edit : {m_content, m_contact})
        edit->setFont(UiFont::Make(UiFont::Face::SongTi, 13));
    m_content->SetMultiLine(true);
    m_content->SetHint(OnlineMessages::kFeedbackHint);
    m_content->SetText(OnlineMessages::kFeedbackHint);
    m_content->SetVerticalCentring(false);
    m_contact->SetVerticalCentring(true);

    InitSkin(false, false);

    connect(m_submit, &CYButton::clicked, this, &feedback_Dlg::Submit);
    connect(m_cancel, &CYButton::clicked, this, &feedback_Dlg::RequestClose);
    connect(m_close, &CYButton::clicked, this, &feedback_Dlg::RequestClose);
    connect(&m_submission, &FeedbackSubmission::finished, this, &feedback_Dlg::OnFinished);
}

void feedback_Dlg::LoadSkinImages()
{
    SetTitleAndSize(QString(), kWidth, kHeight);
    setWindowTitle(kCaption);
    const int w = WindowRect().width();
    const int h = WindowRect().height();
    m_close->SetImage(SkinImage::PathOf(QStringLiteral("top_close.png")), 4);
    m_close->MoveTo(w - m_close->SliceWidth() - 1, 1);
    for (CYButton* button : {m_submit, m_cancel}) {
        button->SetImage(SkinImage::PathOf(QStringLiteral("btn_tongyong.png")), 4, false, true);
        button->SetCaptionStyle(Qt::white, false, 14, Qt::white);
    }
    const int submitRight = m_submit->MoveToGetRight(88, h - 57);
    m_cancel->MoveTo(submitRight + 30, h - 57);
    m_line = SkinImage::LoadNamed(QStringLiteral("line.png"));

    const int fieldWidth = w - 2 * kLeft;
    MoveChild(IDC_QUESTION_LABEL, kLeft, 46, fieldWidth, 22);
    MoveChild(IDC_CONTENT, kLeft, kContentTop, fieldWidth, kContentHeight);
    const int kindLeft = MoveChildGetEdge(IDC_CONTACT_LABEL, kLeft, kContactTop, 72, 26, 1);
    const int contactLeft = MoveChildGetEdge(IDC_CONTACT_KIND, kindLeft, kContactTop, 96, 26, 1);
    MoveChild(IDC_CONTACT, contactLeft + 8, kContactTop, w - kLeft - contactLeft - 8, 26);
    MoveChild(IDC_CONTACT_NOTE, kLeft, kContactTop + 34, fieldWidth, 20);
    m_close->raise();
}

void feedback_Dlg::PaintContent(QPainter& painter)
{
    const int w = WindowRect().width();
    const int h = WindowRect().height();
    painter.setFont(m_labelFont);
    painter.setPen(Qt::white);
    painter.drawText(QRect(40, 10, w - 80, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     kCaption);
    DrawImagePart(m_line, kLeft, h - 72, w - 2 * kLeft, 1, 0, 0, m_line.width(), 1);
}

void feedback_Dlg::ReleaseSkinImages()
{
    m_line = QImage();
}

void feedback_Dlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CYUiEntity::keyPressEvent(event);
}

void feedback_Dlg::RequestClose()
{
    if (IsSubmitting()) {
        AppMessageBox::Show(this, OnlineMessages::kFeedbackBusy, QString(), QMessageBox::Ok,
                            QMessageBox::Warning);
        return;
    }
    reject();
}

void feedback_Dlg::closeEvent(QCloseEvent* event)
{
    if (IsSubmitting()) {
        event->ignore();
        RequestClose();
        return;
    }
    CYUiEntity::closeEvent(event);
}

void feedback_Dlg::Submit()
{
    const Feedback::Input input{TextRules::ToCrLf(m_content->Text()), m_contact->Text(),
                                m_kind->currentIndex()};
    QString message;
    switch (m_submission.Start(input, message)) {
    case FeedbackSubmission::StartResult::Busy:
        return;
    case FeedbackSubmission::StartResult::Refused:
        AppMessageBox::Show(this, message, QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    case FeedbackSubmission::StartResult::Started:
        ShowSending(true);
        return;
    }
}

void feedback_Dlg::ShowSending(bool sending)
{
    m_submit->setText(sending ? kSendingCaption : kSubmitCaption);
    m_submit->setEnabled(!sending);
    if (sending)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void feedback_Dlg::OnFinished(bool accepted, const QString& message)
{
    ShowSending(false);
    if (!accepted) {
        AppMessageBox::Show(this, message, QString(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    AppMessageBox::Show(this, message);
    accept();
}
