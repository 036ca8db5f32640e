#pragma once

#include "CYUiEntity.h"
#include "StructureOptions.h"

#include <QImage>

class CYButton;
class QComboBox;
class QLabel;
class QLineEdit;

// The structure export's choices, asked after the save dialog: layout, how plans and units are
// formed, the unit size, and what every keyword carries. Run it modally: Accepted once the choices
// passed the structure options' checks (Options() then holds them), Rejected when closed; a
// choice that cannot be exported is named in a message and the dialog stays.
class structure_Dlg : public CYUiEntity {
    Q_OBJECT
public:
    enum ControlId {
        IDC_OK = 1,
        IDC_CANCEL = 2,
        IDC_CLOSE = 1000,
        IDC_LAYOUT = 1101,
        IDC_PLAN_BY = 1102,
        IDC_PLAN_NAME = 1103,
        IDC_UNIT_BY = 1104,
        IDC_UNIT_NAME = 1105,
        IDC_UNIT_SIZE = 1106,
        IDC_MATCH = 1107,
        IDC_STATUS = 1108,
        IDC_BID = 1109,
        IDC_BUDGET = 1110,
        IDC_URL = 1111,
        IDC_MOBILE_URL = 1112,
    };
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 420;
    static inline const QString kCaption = QStringLiteral("导出投放结构");

    explicit structure_Dlg(const StructureOptions& options, QWidget* parent = nullptr);

    // The choices as the controls show them.
    StructureOptions Options() const;

protected:
    void LoadSkinImages() override;
    void PaintContent(QPainter& painter) override;
    void ReleaseSkinImages() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* MakeEdit(int id, const QString& text, const QString& hint);
    QComboBox* MakeChoice(int id, const QStringList& items, int current);
    void ShowNameBoxes();
    void OnOk();

    CYButton* m_close;
    CYButton* m_ok;
    CYButton* m_cancel;
    QComboBox* m_layout;
    QComboBox* m_planBy;
    QComboBox* m_unitBy;
    QComboBox* m_match;
    QComboBox* m_status;
    QLineEdit* m_planName;
    QLineEdit* m_unitName;
    QLineEdit* m_unitSize;
    QLineEdit* m_bid;
    QLineEdit* m_budget;
    QLineEdit* m_url;
    QLineEdit* m_mobileUrl;
    QList<QLabel*> m_labels;
    QImage m_line;
};
