/*
 * Edits, one template at a time, the whole-print shift, the feed direction and the entry-surface
 * size that PrintCalibration keeps in the database. The template list is filled on the first show.
 * Picking an entry calls loadParam, which fills the boxes from that template's row and sets
 * m_checkTypeId, the id that every store writes to. Stores come from the save button, from the
 * arrow buttons through stepMove, or from an offset box losing focus inside the window; all of
 * them end in btSaveMoveClick, which refuses out-of-range typed values and tells CurrentTemplate
 * when rows changed. A database error is logged and closes m_db.
 */
#include "PrintOffset.h"

#include "core/templates/CurrentTemplate.h"

#include "CheckDesign.h"
#include "ui/widgets/DesignBoxes.h"
#include "FormNumberDialog.h"
#include "ImageShow.h"
#include "ui/services/AppContext.h"
#include "ui/services/Desktop.h"
#include "ui/services/Messages.h"
#include "core/storage/Settings.h"
#include "core/templates/NumberRange.h"
#include "core/templates/PrintCalibration.h"
#include "core/templates/TemplateStore.h"
#include "core/util/ProgramFolder.h"
#include "core/util/TextUtils.h"
#include "core/util/Log.h"
#include "ui_PrintOffset.h"

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QToolButton>

namespace kdd::ui {

namespace {

const QString kCaption = QStringLiteral("提示");
const QString kStored = QStringLiteral("票据整体属性修改成功！");
const QString kUnchanged = QStringLiteral("票据整体属性没有变动！");
const QString kStoreFailed = QStringLiteral("票据整体属性量修改出错！");
// Passed to the picture window as the size of both the window and the picture, for both feed
// pictures.
const QSize kPictureSize(400, 400);

// Leaving a box within the window stores; a message box or another window
// taking the focus does not.
bool leftWithinWindow(const QEvent *event)
{
    // Any other event type returns false at once, so eventFilter's double-click branch still sees
    // it.
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(event)->reason();
    // Tab or a mouse click on another control passes, while a warning box taking the focus gives
    // ActiveWindowFocusReason and does not, so a refusal's own message box cannot set off a store.
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

NumberRange moveRange(bool right)
{
    // Uses the same MoveMin..MoveMax limits as the boxes' typing range, so a refusal names the
    // limits the box enforces, plus the axis name and the unit.
    return {right ? QStringLiteral("整体打印右移") : QStringLiteral("整体打印下移"), TemplateOffsets::MoveMin,
            TemplateOffsets::MoveMax, QStringLiteral("0.1 毫米")};
}

} // namespace

// m_handedId only picks the row selected first; m_checkTypeId stays 0 until a template's row has
// been loaded.
TfrmPrintOffset::TfrmPrintOffset(AppContext &main, int checkTypeId, QWidget *parent)
    : QDialog(parent ? parent : main.frame())
    , m_main(main)
    , ui(std::make_unique<Ui::TfrmPrintOffset>())
    , m_db(main.programFolder(), QStringLiteral("TfrmPrintOffset"))
    , m_handedId(checkTypeId)
{
    ui->setupUi(this);
    setFixedSize(500, 480);
    // Both offset boxes share the MoveMin..MoveMax limits that moveRange reports in its refusals.
    for (DesignSpinBox *box : {ui->XMove, ui->YMove})
        box->setTypingRange(TemplateOffsets::MoveMin, TemplateOffsets::MoveMax);
    // The filter watches the two offset boxes for focus leaving them and the two size labels for
    // double clicks.
    ui->XMove->installEventFilter(this);
    ui->YMove->installEventFilter(this);
    ui->lbTWidth->installEventFilter(this);
    ui->lbTHeight->installEventFilter(this);

    // Row -1 arrives when the list is cleared or has no selection; nothing is loaded then.
    connect(ui->listCheckTypeName, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            loadParam();
    });
    connect(ui->UpDown1Left, &QToolButton::clicked, this, [this] { UpDown1Click(false); });
    connect(ui->UpDown1Right, &QToolButton::clicked, this, [this] { UpDown1Click(true); });
    connect(ui->UpDown2Up, &QToolButton::clicked, this, [this] { UpDown2Click(true); });
    connect(ui->UpDown2Down, &QToolButton::clicked, this, [this] { UpDown2Click(false); });
    // The button passes StoreCall::Button, so its result is shown in a message box instead of the
    // caption.
    connect(ui->btSaveMove, &QPushButton::clicked, this, [this] { btSaveMoveClick(StoreCall::Button); });
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmPrintOffset::Button1Click);
    connect(ui->btPrintItemSet, &QPushButton::clicked, this, &TfrmPrintOffset::btPrintItemSetClick);
    connect(ui->btFormNumbers, &QPushButton::clicked, this, &TfrmPrintOffset::btFormNumbersClick);
    connect(ui->lbHaveALook1, &QPushButton::clicked, this, &TfrmPrintOffset::lbHaveALook1Click);
    connect(ui->lbHaveALook2, &QPushButton::clicked, this, &TfrmPrintOffset::lbHaveALook2Click);
    connect(ui->Label25, &QPushButton::clicked, this, &TfrmPrintOffset::Label25Click);
}

TfrmPrintOffset::~TfrmPrintOffset()
{
    m_db.close();
}

void TfrmPrintOffset::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is
    // restored; m_shown makes FormShow run once, on the first show the program itself asks for.
    if (!event->spontaneous() && !m_shown) {
        m_shown = true;
        FormShow();
    }
}

bool TfrmPrintOffset::eventFilter(QObject *watched, QEvent *event)
{
    // Focus loss from a message box or a popup fails leftWithinWindow, drops to the double-click
    // test, and goes on to the base.
    if ((watched == ui->XMove || watched == ui->YMove) && leftWithinWindow(event)) {
        // The box takes what was typed before it is stored; a number
        // outside the range is refused, not cut to fit.
        auto *box = static_cast<DesignSpinBox *>(watched);
        // interpretText commits the typed text to the box's value before that value is checked and
        // stored.
        box->interpretText();
        if (box->typedOutsideRange()) {
            const NumberRange range = moveRange(box == ui->XMove);
            // The refusal is built before revert, so it names the value that was typed.
            const QString refusal = range.refusal(box->value());
            box->revert();
            Messages::warn(refusal, kCaption, this);
            // Nothing is stored, and the focus change itself still goes ahead.
            return QDialog::eventFilter(watched, event);
        }
        // A silent store reports only in the caption, so moving between boxes never brings up a
        // message box.
        btSaveMoveClick(StoreCall::Silent);
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui->lbTWidth) {
            lbTWidthDblClick();
            // Returning true consumes the double click, so the label never receives it.
            return true;
        }
        if (watched == ui->lbTHeight) {
            lbTHeightDblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPrintOffset::fillTemplateList()
{
    QListWidget *list = ui->listCheckTypeName;
    const QSignalBlocker block(list);
    list->clear();
    QVector<OffsetTemplate> templates;
    try {
        // A PrintCalibration is built on m_db for this one read, as in every other database call
        // in this window.
        templates = PrintCalibration(m_db).offsetTemplates();
    } catch (const DbError &e) {
        qCWarning(lcUi, "offset window list not filled: %s", qUtf8Printable(e.message()));
        // On error the list stays empty and FormShow returns early.
        m_db.close();
    }
    for (const OffsetTemplate &t : templates) {
        auto *item = new QListWidgetItem(t.typeName, list);
        // The id kept in UserRole is what loadParam and FormShow read back; the entry's text only
        // names the row.
        item->setData(Qt::UserRole, t.id);
    }
}

void TfrmPrintOffset::FormShow()
{
    fillTemplateList();
    QListWidget *list = ui->listCheckTypeName;
    if (list->count() == 0)
        return;
    // Falls back to the first row when no entry carries m_handedId.
    int row = 0;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(Qt::UserRole).toInt() == m_handedId) {
            row = i;
            break;
        }
    }
    {
        // The blocker keeps currentRowChanged from loading here; loadParam is called once,
        // explicitly, below.
        const QSignalBlocker block(list);
        list->setCurrentRow(row);
    }
    ui->lbTypeName->setText(QStringLiteral("当前调整：") + list->item(row)->text());
    loadParam();
    list->setFocus();
}

void TfrmPrintOffset::loadParam()
{
    QListWidget *list = ui->listCheckTypeName;
    // Handles a list that has entries but no current item; the blocker stops the selection from
    // calling loadParam again through currentRowChanged.
    if (!list->currentItem() && list->count() > 0) {
        const QSignalBlocker block(list);
        list->setCurrentRow(0);
    }
    const QListWidgetItem *item = list->currentItem();
    if (!item)
        return;
    // The entry carries its template's number: two templates that share a
    // TypeName each keep their own offsets.
    const int id = item->data(Qt::UserRole).toInt();
    std::optional<TemplateRow> row;
    try {
        row = PrintCalibration(m_db).templateRow(id);
    } catch (const DbError &e) {
        qCWarning(lcUi, "offset window: template %d not loaded: %s", id, qUtf8Printable(e.message()));
        m_db.close();
        return;
    }
    if (!row) {
        // Gone since the list was read: nothing to store into.
        m_checkTypeId = 0;
        // Only the two offset boxes are reset; the size boxes and the direction buttons keep what
        // they showed.
        ui->XMove->showValue(0);
        ui->YMove->showValue(0);
        return;
    }
    // The id is set only after its row has been read, so later stores go to the template the boxes
    // now show.
    m_checkTypeId = id;
    setWindowTitle(row->typeName + QLatin1Char('-') + QString::number(id));
    ui->lbTypeName->setText(QStringLiteral("当前调整：") + trimBlanks(item->text()));
    const TemplateOffsets offsets = TemplateOffsets::of(*row);
    ui->XMove->showValue(offsets.xMove);
    ui->YMove->showValue(offsets.yMove);
    ui->edtTHeight->setValue(offsets.tHeight);
    ui->edtTWidth->setValue(offsets.tWidth);
    (offsets.sideways ? ui->rdHX : ui->rdZX)->setChecked(true);
}

void TfrmPrintOffset::btSaveMoveClick(StoreCall call)
{
    // m_checkTypeId is 0 before any template has loaded and after a selected template's row turned
    // out to be missing.
    if (m_checkTypeId <= 0) {
        Messages::inform(QStringLiteral("请选择要设置的票据类型！"), kCaption, this);
        return;
    }
    TemplateOffsets offsets;
    offsets.xMove = ui->XMove->value();
    offsets.yMove = ui->YMove->value();
    // X is checked first, so when both boxes hold out-of-range values only X is reverted and
    // reported on this call.
    for (DesignSpinBox *box : {ui->XMove, ui->YMove}) {
        // The button stores what the boxes hold: a number outside the
        // range stores nothing.
        if (box->typedOutsideRange()) {
            const NumberRange range = moveRange(box == ui->XMove);
            const QString refusal = range.refusal(box->value());
            box->revert();
            Messages::warn(refusal, kCaption, this);
            return;
        }
    }
    offsets.tHeight = ui->edtTHeight->value();
    offsets.tWidth = ui->edtTWidth->value();
    offsets.sideways = !ui->rdZX->isChecked();
    int changed = 0;
    try {
        // storeOffsets returns how many rows changed; 0 means the stored values already matched,
        // which gives kUnchanged rather than an error.
        changed = PrintCalibration(m_db).storeOffsets(m_checkTypeId, offsets);
    } catch (const DbError &e) {
        // Not stored: the user must know, or the next print lands elsewhere
        // than the window shows.
        qCWarning(lcUi, "offsets of template %d not stored: %s", m_checkTypeId, qUtf8Printable(e.message()));
        m_db.close();
        Messages::error(kStoreFailed, kCaption, this);
        return;
    }
    // keepShown is called only after the database accepted the values.
    ui->XMove->keepShown();
    ui->YMove->keepShown();
    // CurrentTemplate is notified only when a row actually changed.
    if (changed > 0)
        m_main.currentTemplate().notifyChanged(m_checkTypeId);
    const QString result = changed > 0 ? kStored : kUnchanged;
    if (call == StoreCall::Button) {
        Messages::inform(result, kCaption, this);
        // After the button's message, the caption returns to the label text; a silent store leaves
        // its result in the caption until the next store.
        setWindowTitle(ui->lbTypeName->text());
    } else {
        setWindowTitle(result);
    }
}

void TfrmPrintOffset::stepMove(QSpinBox *box, int delta)
{
    if (m_checkTypeId <= 0) {
        Messages::inform(QStringLiteral("请在左侧选择要设置的快递单据！"), kCaption, this);
        return;
    }
    // The typed value is committed first, so a step starts from what the box shows and not from a
    // stale value.
    box->interpretText();
    box->setValue(TemplateOffsets::stepped(box->value(), delta));
    // Every arrow click stores at once, silently.
    btSaveMoveClick(StoreCall::Silent);
}

void TfrmPrintOffset::UpDown1Click(bool right)
{
    stepMove(ui->XMove, right ? TemplateOffsets::ArrowStep : -TemplateOffsets::ArrowStep);
}

void TfrmPrintOffset::UpDown2Click(bool up)
{
    // Up the paper is a smaller distance from its top edge.
    stepMove(ui->YMove, up ? -TemplateOffsets::ArrowStep : TemplateOffsets::ArrowStep);
}

void TfrmPrintOffset::lbTWidthDblClick()
{
    // Double-clicking a size label toggles whether its box can be edited; btSaveMoveClick stores
    // both sizes either way.
    ui->edtTWidth->setEnabled(!ui->edtTWidth->isEnabled());
}

void TfrmPrintOffset::lbTHeightDblClick()
{
    ui->edtTHeight->setEnabled(!ui->edtTHeight->isEnabled());
}

bool TfrmPrintOffset::designModeOpen()
{
    // Any visible top-level TfmCheckDesign counts, whichever template it shows.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfmCheckDesign *>(w) && w->isVisible())
            return true;
    return false;
}

void TfrmPrintOffset::btFormNumbersClick()
{
    // With no template loaded, the button does nothing and shows no message.
    if (m_checkTypeId <= 0)
        return;
    // The numbering dialog shares this window's m_db and gets the label text as its caption.
    FormNumberDialog dialog(m_db, m_checkTypeId, ui->lbTypeName->text(), this);
    dialog.exec();
}

void TfrmPrintOffset::btPrintItemSetClick()
{
    // Opened from design mode's "整体偏移": closing returns there. A second
    // design window over the first would keep an undo record of its own.
    if (!designModeOpen()) {
        // Design mode opens on this window's template; the entry window
        // keeps showing and printing its own.
        CurrentTemplate &current = m_main.currentTemplate();
        if (m_checkTypeId > 0)
            current.openNextOn(m_checkTypeId);
        if (!m_main.runCommand(QStringLiteral("nDesign")))
            current.takeOpening();   // not opened: the request goes too
    }
    // The window closes whether or not design mode was opened.
    close();
}

void TfrmPrintOffset::showFeedPicture(const QString &fileName)
{
    // QPointer becomes null once the picture window is destroyed, so a new one is made then;
    // otherwise the same window is reused for both pictures.
    if (!m_pictureWindow)
        m_pictureWindow = new TfrmImageShow(this);
    // A missing picture leaves the window empty, without a message.
    m_pictureWindow->showPicture(QImage(m_main.programFolder().imageFile(fileName)), kPictureSize);
}

TfrmImageShow *TfrmPrintOffset::pictureWindow() const
{
    return m_pictureWindow;
}

void TfrmPrintOffset::lbHaveALook1Click()
{
    showFeedPicture(QStringLiteral("exZX.jpg"));
}

void TfrmPrintOffset::lbHaveALook2Click()
{
    showFeedPicture(QStringLiteral("exHX.jpg"));
}

void TfrmPrintOffset::Label25Click()
{
    QString typeName;
    if (const QListWidgetItem *item = ui->listCheckTypeName->currentItem())
        typeName = item->text();
    // The current entry's text, or an empty string when nothing is selected, goes in as the "type"
    // value.
    Desktop::openUrl(recommendedOffsetsUrl(ConfigIni::makerHost(m_main.programFolder()), QStringLiteral("type"),
                                           typeName, QStringLiteral(KDD_VERSION)));
}

void TfrmPrintOffset::Button1Click()
{
    // close() ends in done(), so CurrentTemplate is notified as with any other way of closing.
    close();
}

void TfrmPrintOffset::done(int result)
{
    // Size and offsets are read when a template is laid out: the template
    // this window shows is shown anew wherever it is current.
    QDialog::done(result);
    // This runs after the dialog is hidden, for every way of closing, and uses whatever
    // m_checkTypeId holds at that point.
    m_main.currentTemplate().notifyChanged(m_checkTypeId);
}

} // namespace kdd::ui
