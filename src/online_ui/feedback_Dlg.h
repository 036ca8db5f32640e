#pragma once

#include "CYUiEntity.h"
#include "FeedbackSubmission.h"

#include <string>

class CYButton;
class QComboBox;
class QLabel;
class xedit;

// The feedback window: a question or suggestion, a kind of contact and the contact, sent with a
// description of the machine. Run it modally: Accepted after the service took the feedback,
// Rejected when closed. It owns its network client; the post runs on a worker while the
// window shows that it is sending and stays usable, and it cannot be closed before the answer
// has come, so the user always learns whether the feedback arrived.
class feedback_Dlg : public CYUiEntity {
    Q_OBJECT
public:
    enum ControlId {
        IDC_SUBMIT = 1,
        IDC_CANCEL = 2,
        IDC_CLOSE = 1000,
        IDC_CONTACT_KIND = 1029,
        IDC_CONTENT = 1070,
        IDC_CONTACT = 1071,
        IDC_CONTACT_LABEL = 1072,
        IDC_QUESTION_LABEL = 1073,
        IDC_CONTACT_NOTE = 1075,
    };
    static constexpr int kWidth = 440;
    static constexpr int kHeight = 400;

    explicit feedback_Dlg(QWidget* parent = nullptr,
                          std::string feedbackServiceUrl = DefaultFeedbackServiceUrl());

    bool IsSubmitting() const { return m_submission.IsBusy(); }

    static std::string DefaultFeedbackServiceUrl();

protected:
    void LoadSkinImages() override;
    void PaintContent(QPainter& painter) override;
    void ReleaseSkinImages() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RequestClose();
    void Submit();
    void ShowSending(bool sending);
    void OnFinished(bool accepted, const QString& message);

    FeedbackSubmission m_submission;
    QImage m_line;
    CYButton* m_close;
    CYButton* m_submit;
    CYButton* m_cancel;
    xedit* m_content;
    xedit* m_contact;
    QComboBox* m_kind;
    QLabel* m_question;
    QLabel* m_contactLabel;
    QLabel* m_note;
};
