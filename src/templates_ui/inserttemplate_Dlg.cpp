#include "inserttemplate_Dlg.h"

#include "AppMessageBox.h"

#include "CCommandEvent.h"
#include "CListEdit.h"
#include "CUgListCtrl.h"
#include "CYButton.h"
#include "CYListCtrl.h"
#include "SkinImage.h"
#include "TemplateStore.h"
#include "TextRules.h"
#include "UiFont.h"
#include "xedit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kMenuItemHeight = 20;
const QColor kMenuHover(37, 130, 200);
const QColor kGreyText(113, 113, 113);
const QColor kHintText(252, 172, 86);
const QColor kCountText(251, 144, 90);
const QColor kLineColour(212, 212, 212);

// At most this many texts are listed in a message; the rest is summed up as "……".
constexpr int kListedTexts = 10;

} // namespace

inserttemplate_Dlg::inserttemplate_Dlg(TemplateStore& store, QString configFolder, QWidget* parent)
    : CYUiEntity(parent)
    , m_store(store)
    , m_configFolder(std::move(configFolder))
    , m_composer(store.CustomTemplates(),
                 TemplateStore::ReadWordList(m_configFolder, TemplateStore::kAskWordsFile,
                                             TemplateStore::kAskSection),
                 TemplateStore::ReadWordList(m_configFolder, TemplateStore::kNormalWordsFile,
                                             TemplateStore::kNormalSection))
    , m_askList(nullptr)
    , m_normalList(nullptr)
    , m_askColumnWidth(CUgListCtrl::kMinColumnWidth)
    , m_normalColumnWidth(CUgListCtrl::kMinColumnWidth)
    , m_templateList(nullptr)
    , m_close(new CYButton(this))
    , m_addToList(new CYButton(QStringLiteral("添加到列表"), this))
    , m_newAskWord(new CYButton(this))
    , m_newNormalWord(new CYButton(this))
    , m_ok(new CYButton(QStringLiteral("确定"), this))
    , m_cancel(new CYButton(QStringLiteral("取消"), this))
{
    // Slots first, so that Tab walks them in slot order.
    // The boxes are 25 pixels high: 18 pixels is the height of the font's line.
    m_slotFont = UiFont::MakeForLineHeight(UiFont::Face::YaHei, 18, 100);
    for (int i = 0; i < TemplateComposer::kSlotCount; ++i) {
        auto* slot = new xedit(this);
        SetControlId(slot, kSlotIds[size_t(i)]);
        slot->setFont(m_slotFont);
        slot->SetLimitText(TemplateComposer::kSlotLimit);
        connect(slot, &QPlainTextEdit::textChanged, this, [this, i] { OnSlotChanged(i); });
        m_slots[size_t(i)] = slot;
    }
    m_askList = new CUgListCtrl(this);
    m_normalList = new CUgListCtrl(this);
    m_templateList = new CYListCtrl(this);
    SetControlId(m_askList, kIdAskList);
    SetControlId(m_normalList, kIdNormalList);
    SetControlId(m_templateList, kIdTemplateList);
    SetControlId(m_close, kIdClose);
    SetControlId(m_addToList, kIdAddToList);
    SetControlId(m_newAskWord, kIdNewAskWord);
    SetControlId(m_newNormalWord, kIdNewNormalWord);
    SetControlId(m_ok, kIdOk);
    SetControlId(m_cancel, kIdCancel);

    InitSkin(false, false);

    BuildMenus();
    for (WordList list : {WordList::Ask, WordList::Normal}) {
        CUgListCtrl* words = ListOf(list);
        // The painted bands above the lists are their captions.
        words->AddColumn(list == WordList::Ask ? QStringLiteral("常规问词")
                                               : QStringLiteral("常规名词"),
                         CUgListCtrl::kMinColumnWidth);
        words->horizontalHeader()->hide();
        words->SetEditableColumns({0});
        words->setContextMenuPolicy(Qt::CustomContextMenu);
        words->Editor()->installEventFilter(this);
        LoadWordList(list);
        connect(words, &QTableWidget::cellDoubleClicked, this,
                [this, list](int row, int column) { OnWordDoubleClicked(list, row, column); });
        connect(words, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& pos) { OnWordContextMenu(list, pos); });
    }

    m_templateList->AddColumn(QStringLiteral("序号"), 80);
    m_templateList->AddColumn(QStringLiteral("新增模板"), 430);
    m_templateList->Initialise();
    m_templateList->SetTextProvider([this](int row, int column) -> QString {
        if (column == 0)
            return QString::number(row + 1);
        return m_rowTexts.value(row);
    });
    connect(m_templateList, &CYListCtrl::contextMenuRequested, this,
            [this](const QPoint& globalPos, int) { OnTemplateContextMenu(globalPos); });
    ReloadTemplateList();

    connect(m_close, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
    connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOk(); });
    connect(m_addToList, &QAbstractButton::clicked, this, [this] { AddToList(); });
    connect(m_newAskWord, &QAbstractButton::clicked, this, [this] { OnCommand(kCmdAskNew); });
    connect(m_newNormalWord, &QAbstractButton::clicked, this, [this] { OnCommand(kCmdNormalNew); });
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this,
                                [this](QWidget*, QWidget* now) { OnFocusChanged(now); });

    FocusSlot(1);
}

inserttemplate_Dlg::~inserttemplate_Dlg()
{
    // The children outlive this object's members; the focus moves and hides of their
    // destruction must not call back into it.
    disconnect(m_focusConnection);
    for (CUgListCtrl* words : {m_askList, m_normalList})
        words->Editor()->removeEventFilter(this);
}

void inserttemplate_Dlg::BuildMenus()
{
    const struct {
        CZelkMenu& menu;
        int newId, editId, deleteId, saveId;
    } wordMenus[] = {
        {m_askMenu, kCmdAskNew, kCmdAskEdit, kCmdAskDelete, kCmdAskSave},
        {m_normalMenu, kCmdNormalNew, kCmdNormalEdit, kCmdNormalDelete, kCmdNormalSave}};
    for (const auto& m : wordMenus) {
        m.menu.Reset();
        m.menu.SetItemHeight(kMenuItemHeight);
        m.menu.AppendItem(QStringLiteral("新建"), m.newId);
        m.menu.AppendItem(QStringLiteral("修改"), m.editId);
        m.menu.AppendItem(QStringLiteral("删除"), m.deleteId);
        m.menu.AppendItem(QStringLiteral("保存"), m.saveId);
    }
    m_templateMenu.Reset();
    m_templateMenu.SetItemHeight(kMenuItemHeight);
    m_templateMenu.AppendItem(QStringLiteral("选中删除"), kCmdDeleteTicked);
    CZelkMenu::SetColor(1, Qt::white);
    CZelkMenu::SetColor(0, kMenuHover);
}

void inserttemplate_Dlg::LoadWordList(WordList list)
{
    CUgListCtrl* words = ListOf(list);
    for (const QString& word : m_composer.Saved(list)) {
        words->InsertItem(words->GetItemCount(), word);
        FitWordColumn(list, word);
    }
}

CUgListCtrl* inserttemplate_Dlg::ListOf(WordList list) const
{
    return list == WordList::Ask ? m_askList : m_normalList;
}

const CZelkMenu& inserttemplate_Dlg::Menu(WordList list) const
{
    return list == WordList::Ask ? m_askMenu : m_normalMenu;
}

int inserttemplate_Dlg::WordColumnWidth(WordList list) const
{
    return list == WordList::Ask ? m_askColumnWidth : m_normalColumnWidth;
}

QStringList inserttemplate_Dlg::SlotTexts() const
{
    QStringList texts;
    for (const xedit* slot : m_slots)
        texts.append(slot->IsShowingHint() ? QString() : slot->Text());
    return texts;
}

QStringList inserttemplate_Dlg::Words(WordList list) const
{
    const CUgListCtrl* words = ListOf(list);
    QStringList out;
    for (int r = 0; r < words->GetItemCount(); ++r)
        out.append(words->GetItemText(r, 0));
    return out;
}

// ---- skin ----------------------------------------------------------------------------------

void inserttemplate_Dlg::LoadSkinImages()
{
    SetTitleAndSize(QString(), kWidth, kHeight);
    setWindowTitle(QStringLiteral("新增模板"));
    m_close->SetImage(SkinImage::PathOf(QStringLiteral("top_close.png")), 4);
    for (CYButton* b : {m_addToList, m_ok, m_cancel}) {
        b->SetImage(SkinImage::PathOf(QStringLiteral("btn_tongyong.png")), 4, false, true);
        b->SetCaptionStyle(Qt::white, false, 14, Qt::white);
    }
    m_addToList->SetTooltip(QStringLiteral("新增模板必须包含主词"));
    m_newAskWord->SetImage(SkinImage::PathOf(QStringLiteral("btn_insertmoban.png")), 4);
    m_newAskWord->SetTooltip(QStringLiteral("新建问词"));
    m_newNormalWord->SetImage(SkinImage::PathOf(QStringLiteral("btn_insertmoban.png")), 4);
    m_newNormalWord->SetTooltip(QStringLiteral("新建名词"));
    m_band = SkinImage::LoadNamed(QStringLiteral("bg.png"));
    m_linePen = QPen(kLineColour, 1);
    PlaceControls();
}

void inserttemplate_Dlg::LayoutControls()
{
    PlaceControls();
}

void inserttemplate_Dlg::PlaceControls()
{
    const int w = WindowRect().width();
    MoveChild(kIdAskList, 10, 65, 210, 140);
    MoveChild(kIdNormalList, 10, 260, 210, 140);
    for (int i = 0; i < TemplateComposer::kSlotCount; ++i)
        MoveChild(kSlotIds[size_t(i)], 260 + 135 * (i % 4), i < 4 ? 70 : 105, 125, 25);
    MoveChild(kIdTemplateList, 260, 215, 529, 180);
    m_close->MoveTo(w - m_close->SliceWidth() - 1, 1);
    m_addToList->MoveTo(670, 140);
    m_newAskWord->MoveTo(180, 41);
    m_newNormalWord->MoveTo(180, 233);
    const int okX = (240 + w - 2 * m_ok->SliceWidth() - 40) / 2;
    m_ok->MoveTo(okX, 410);
    m_cancel->MoveTo(okX + m_ok->SliceWidth() + 40, 410);
    m_close->raise();
}

void inserttemplate_Dlg::ReleaseSkinImages()
{
    m_band = QImage();
}

void inserttemplate_Dlg::PaintContent(QPainter& p)
{
    const int h = WindowRect().height();
    // The bands behind the two list captions repeat one pixel of bg.png.
    DrawImagePart(m_band, 1, 32, 239, 30, 2, 1, 1, 1);
    DrawImagePart(m_band, 1, 225, 239, 30, 2, 1, 1, 1);

    auto text = [&p](const QString& s, int x, int y, const QFont& font, const QColor& colour) {
        p.setFont(font);
        p.setPen(colour);
        p.drawText(QRect(x, y, 1000, 40),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip, s);
    };
    text(QStringLiteral("新增模板"), 40, 10, m_labelFont, Qt::white);
    text(QStringLiteral("常规问词"), 10, 40, m_labelFont, Qt::black);
    text(QStringLiteral("常规名词"), 10, 232, m_labelFont, Qt::black);
    text(QStringLiteral("双击左侧常规词可添加至选中输入框"), 260, 40, m_labelFont, kGreyText);
    text(QStringLiteral("(每个模板必须包含至少一个主词)"), 500, 40, m_labelFont, kHintText);
    text(QStringLiteral("新增模板范例：北京 主词 酒店 哪家便宜"), 260, 150, m_titleFont, kGreyText);
    text(QStringLiteral("已增新模板"), 260, 188, m_labelFont, Qt::black);
    text(m_countText, 338, 187, m_labelFont, kCountText);
    text(QStringLiteral("个"), 343 + m_countWidth, 188, m_labelFont, Qt::black);
    text(QStringLiteral("（右击列表可删除选中模板）"), 370, 188, m_labelFont, kGreyText);

    p.setPen(m_linePen);
    p.setBrush(Qt::NoBrush);
    // The end points of the frame and lines are exclusive, as a GDI pen draws them.
    p.drawRect(255, 213, 790 - 255 - 1, 397 - 213 - 1);
    p.drawLine(240, 32, 240, h - 2);
    p.drawLine(1, 62, 239, 62);
    p.drawLine(1, 255, 239, 255);
}

// ---- events --------------------------------------------------------------------------------

bool inserttemplate_Dlg::event(QEvent* event)
{
    if (event->type() == static_cast<QEvent::Type>(CCommandEvent::kType)) {
        OnCommand(static_cast<CCommandEvent*>(event)->CommandId());
        return true;
    }
    if (event->type() == static_cast<QEvent::Type>(kTemplateListReloaded)) {
        m_templateList->SyncHeaderCheck();
        m_templateList->RedrawAll();
        return true;
    }
    return CYUiEntity::event(event);
}

bool inserttemplate_Dlg::eventFilter(QObject* watched, QEvent* event)
{
    for (WordList list : {WordList::Ask, WordList::Normal}) {
        if (watched != ListOf(list)->Editor())
            continue;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                OnEnter();
                return true;
            }
        } else if (event->type() == QEvent::Hide) {
            // The list fits its column with its own font when an edit ends; the dialog's
            // wider measure wins again.
            FitWordColumn(list, QString());
        }
    }
    return CYUiEntity::eventFilter(watched, event);
}

void inserttemplate_Dlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnEnter();
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        CYUiEntity::keyPressEvent(event);
    }
}

void inserttemplate_Dlg::closeEvent(QCloseEvent* event)
{
    // Closed by the user through the window system: the same as the close button.
    if (event->spontaneous()) {
        event->ignore();
        OnCancel();
        return;
    }
    CYUiEntity::closeEvent(event);
}

void inserttemplate_Dlg::OnCommand(int id)
{
    switch (id) {
    case kCmdAskNew:
        NewWord(WordList::Ask);
        break;
    case kCmdNormalNew:
        NewWord(WordList::Normal);
        break;
    case kCmdAskEdit:
        EditWord(WordList::Ask);
        break;
    case kCmdNormalEdit:
        EditWord(WordList::Normal);
        break;
    case kCmdAskDelete:
        DeleteWord(WordList::Ask);
        break;
    case kCmdNormalDelete:
        DeleteWord(WordList::Normal);
        break;
    case kCmdAskSave:
        SaveWords(WordList::Ask);
        break;
    case kCmdNormalSave:
        SaveWords(WordList::Normal);
        break;
    case kCmdDeleteTicked:
        DeleteTicked();
        break;
    default:
        break;
    }
}

// ---- slots and focus -----------------------------------------------------------------------

int inserttemplate_Dlg::SlotOfWidget(const QWidget* w) const
{
    for (int i = 0; i < TemplateComposer::kSlotCount; ++i) {
        const xedit* slot = m_slots[size_t(i)];
        if (w && (w == slot || slot->isAncestorOf(w)))
            return i + 1;
    }
    return -1;
}

bool inserttemplate_Dlg::IsInsideLists(const QWidget* w) const
{
    for (const QWidget* list :
         {static_cast<const QWidget*>(m_askList), static_cast<const QWidget*>(m_normalList),
          static_cast<const QWidget*>(m_templateList)}) {
        if (w == list || list->isAncestorOf(w))
            return true;
    }
    return false;
}

void inserttemplate_Dlg::OnFocusChanged(QWidget* now)
{
    // Focus that goes to a message box or another window says nothing about the slots.
    if (!now || now->window() != this)
        return;
    const int slot = SlotOfWidget(now);
    if (slot > 0)
        m_currentSlot = slot;
    else if (!IsInsideLists(now))
        m_currentSlot = -1;
}

void inserttemplate_Dlg::FocusSlot(int slot)
{
    m_slots[size_t(slot - 1)]->setFocus(Qt::OtherFocusReason);
    m_currentSlot = slot;
}

void inserttemplate_Dlg::OnSlotChanged(int index)
{
    // Only a real change counts: a box that is already full keeps its text and says nothing
    // more, as an edit box with a text limit refuses the key.
    const QString text = SlotTexts().at(index);
    if (text == m_lastSlotText[size_t(index)])
        return;
    m_lastSlotText[size_t(index)] = text;
    if (text.size() >= TemplateComposer::kSlotLimit) {
        // Shown once the edit box has finished its change.
        QMetaObject::invokeMethod(
            this, [this] { ShowMessage(kTooLongMessage, kTooLongTitle); }, Qt::QueuedConnection);
    }
}

void inserttemplate_Dlg::OnEnter()
{
    const int slot = SlotOfWidget(focusWidget());
    if (slot >= 1 && slot < TemplateComposer::kSlotCount) {
        FocusSlot(slot + 1);
        return;
    }
    if (slot == TemplateComposer::kSlotCount) {
        m_askList->setFocus(Qt::OtherFocusReason);
        return;
    }
    EndWordEdits();
    m_askList->setFocus(Qt::OtherFocusReason);
    FitWordColumn(WordList::Ask, QString());
    FitWordColumn(WordList::Normal, QString());
}

// ---- word lists ----------------------------------------------------------------------------

void inserttemplate_Dlg::OnWordDoubleClicked(WordList list, int row, int)
{
    const QString word = ListOf(list)->GetItemText(row, 0);
    const TemplateComposer::InsertCheck check =
        TemplateComposer::CheckInsert(list, word, SlotTexts(), m_currentSlot);
    switch (check.outcome) {
    case TemplateComposer::InsertOutcome::Ignored:
        return;
    case TemplateComposer::InsertOutcome::NoCurrentSlot:
        ShowMessage(TemplateComposer::kNoSlotMessage);
        return;
    case TemplateComposer::InsertOutcome::OutOfOrder:
        ShowMessage(TemplateComposer::kOutOfOrderMessage);
        FocusSlot(check.slot);
        return;
    case TemplateComposer::InsertOutcome::Insert:
        break;
    }
    m_slots[size_t(check.slot - 1)]->SetText(word);
    if (check.slot < TemplateComposer::kSlotCount) {
        FocusSlot(check.slot + 1);
    } else {
        m_askList->setFocus(Qt::OtherFocusReason);
        m_currentSlot = -1;
    }
}

void inserttemplate_Dlg::OnWordContextMenu(WordList list, const QPoint& pos)
{
    if (!ListOf(list)->indexAt(pos).isValid())
        return;
    list == WordList::Ask ? m_askMenu.TrackPopup(QCursor::pos(), this)
                          : m_normalMenu.TrackPopup(QCursor::pos(), this);
}

void inserttemplate_Dlg::EndWordEdits()
{
    for (CUgListCtrl* words : {m_askList, m_normalList}) {
        if (words->IsEditing())
            words->EndEdit();
    }
}

void inserttemplate_Dlg::NewWord(WordList list)
{
    EndWordEdits();
    CUgListCtrl* words = ListOf(list);
    const int row = words->InsertItem(words->GetItemCount(), TemplateComposer::kPlaceholder);
    words->BeginEditRow(row);
    words->scrollTo(words->model()->index(row, 0), QAbstractItemView::PositionAtTop);
}

void inserttemplate_Dlg::EditWord(WordList list)
{
    EndWordEdits();
    CUgListCtrl* words = ListOf(list);
    const QModelIndexList selected = words->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const auto first = std::min_element(
        selected.begin(), selected.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    words->BeginEditRow(first->row());
}

void inserttemplate_Dlg::DeleteWord(WordList list)
{
    EndWordEdits();
    CUgListCtrl* words = ListOf(list);
    const QModelIndexList selected = words->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    const auto first = std::min_element(
        selected.begin(), selected.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    words->DeleteItem(first->row());
    FitWordColumn(list, QString());
}

void inserttemplate_Dlg::SaveWords(WordList list)
{
    EndWordEdits();
    const QStringList rows = Words(list);
    const QStringList unencodable = TemplateComposer::Unencodable(rows);
    if (!unencodable.isEmpty() && !ConfirmUnencodable(unencodable))
        return;
    if (!m_composer.SaveWordList(m_configFolder, list, rows)) {
        ShowNotSaved({TemplateComposer::ListName(list)});
        return;
    }
    ShowWords(list, m_composer.Saved(list));
}

void inserttemplate_Dlg::ShowWords(WordList list, const QStringList& words)
{
    if (Words(list) == words)
        return;
    CUgListCtrl* view = ListOf(list);
    view->DeleteAllItems();
    for (const QString& word : words)
        view->InsertItem(view->GetItemCount(), word);
    FitWordColumn(list, QString());
}

void inserttemplate_Dlg::FitWordColumn(WordList list, const QString& text)
{
    int& width = list == WordList::Ask ? m_askColumnWidth : m_normalColumnWidth;
    const QFontMetrics fm(m_slotFont);
    auto fit = [&](const QString& word) {
        width = std::max(width, CUgListCtrl::kMinColumnWidth);
        const int textWidth = fm.horizontalAdvance(word);
        if (textWidth > width - CUgListCtrl::kFitMargin)
            width = textWidth + CUgListCtrl::kFitMargin;
    };
    CUgListCtrl* words = ListOf(list);
    if (!text.isEmpty()) {
        fit(text);
    } else {
        for (int r = 0; r < words->GetItemCount(); ++r) {
            const QString word = TextRules::Trim(words->GetItemText(r, 0));
            if (!word.isEmpty())
                fit(word);
        }
    }
    words->setColumnWidth(0, width);
}

// ---- template list -------------------------------------------------------------------------

void inserttemplate_Dlg::AddToList()
{
    const TemplateComposer::AddResult result = m_composer.Add(SlotTexts());
    switch (result.outcome) {
    case TemplateComposer::AddOutcome::OutOfOrder:
        ShowMessage(TemplateComposer::kOutOfOrderMessage);
        return;
    case TemplateComposer::AddOutcome::NoMainWord:
        ShowMessage(TemplateComposer::kNoMainWordMessage);
        return;
    case TemplateComposer::AddOutcome::Duplicate:
        ShowMessage(TemplateComposer::kDuplicateMessage);
        return;
    case TemplateComposer::AddOutcome::Added:
        break;
    }
    ReloadTemplateList();
    for (xedit* slot : m_slots)
        slot->SetText(QString());
}

void inserttemplate_Dlg::OnTemplateContextMenu(const QPoint& globalPos)
{
    if (m_templateList->AnchorRow() < 0)
        return;
    m_templateMenu.TrackPopup(globalPos, this);
}

void inserttemplate_Dlg::DeleteTicked()
{
    m_composer.RemoveRows(m_templateList->TickedRows());
    ReloadTemplateList();
}

void inserttemplate_Dlg::ReloadTemplateList()
{
    const QStringList& working = m_composer.Working();
    m_countText = QString::number(working.size());
    m_countWidth = QFontMetrics(m_labelFont).horizontalAdvance(m_countText);
    update();

    const int n = int(working.size());
    m_templateList->SetRowCount(0);
    m_rowTexts.clear();
    m_rowTexts.reserve(n);
    for (const QString& entry : working)
        m_rowTexts.append(entry.left(kRowTextLimit));
    m_templateList->SetRowCount(n);
    m_templateList->RedrawAll();
    if (n > 0)
        QCoreApplication::postEvent(this,
                                    new QEvent(static_cast<QEvent::Type>(kTemplateListReloaded)));
}

// ---- saving and closing --------------------------------------------------------------------

void inserttemplate_Dlg::OnOk()
{
    if (SaveAll())
        done(QDialog::Accepted);
}

void inserttemplate_Dlg::OnCancel()
{
    EndWordEdits();
    if (!m_composer.HasUnsavedChanges(Words(WordList::Ask), Words(WordList::Normal),
                                      m_store.CustomTemplates())) {
        done(QDialog::Rejected);
        return;
    }
    if (AppMessageBox::Ask(this, kCloseQuestion, kQuestionTitle))
        OnOk();
    else
        done(QDialog::Rejected);
}

bool inserttemplate_Dlg::SaveAll()
{
    EndWordEdits();
    const QStringList ask = Words(WordList::Ask);
    const QStringList normal = Words(WordList::Normal);
    const QStringList unencodable = m_composer.Unencodable(ask, normal, m_store.CustomTemplates());
    if (!unencodable.isEmpty() && !ConfirmUnencodable(unencodable))
        return false;

    const QStringList before = m_composer.Working();
    const TemplateComposer::SaveResult result =
        m_composer.SaveChanged(m_configFolder, ask, normal, m_store);
    if (result.askSaved)
        ShowWords(WordList::Ask, m_composer.Saved(WordList::Ask));
    if (result.normalSaved)
        ShowWords(WordList::Normal, m_composer.Saved(WordList::Normal));
    if (result.customSaved) {
        if (m_composer.Working() != before)
            ReloadTemplateList();
        emit customTemplatesSaved();
    }
    if (!result.failed.isEmpty()) {
        ShowNotSaved(result.failed);
        return false;
    }
    return true;
}

QString inserttemplate_Dlg::UnencodableQuestion(const QStringList& texts)
{
    QString listed = texts.mid(0, kListedTexts).join(u'\n');
    if (texts.size() > kListedTexts)
        listed += QStringLiteral("\n……");
    return QStringLiteral("以下内容含有配置文件无法保存的字符（如表情符号），"
                          "保存后这些字符将变为“?”：\n\n%1\n\n是否仍然保存？")
        .arg(listed);
}

QString inserttemplate_Dlg::NotSavedMessage(const QStringList& lists)
{
    return QStringLiteral("以下文件无法写入，未能保存：\n\n%1\n\n"
                          "未保存的内容仍保留在对话框中。请检查配置文件夹是否可写，然后重试。")
        .arg(lists.join(u'\n'));
}

bool inserttemplate_Dlg::ConfirmUnencodable(const QStringList& texts)
{
    return AppMessageBox::Ask(this, UnencodableQuestion(texts), kQuestionTitle, QMessageBox::No);
}

void inserttemplate_Dlg::ShowNotSaved(const QStringList& lists)
{
    AppMessageBox::Show(this, NotSavedMessage(lists), kNotSavedTitle, QMessageBox::Ok,
                        QMessageBox::Warning);
}

void inserttemplate_Dlg::ShowMessage(const QString& text, const QString& title)
{
    AppMessageBox::Show(this, text, title);
}
