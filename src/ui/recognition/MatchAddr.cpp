/*
 * Runs a dialog that splits a pasted shipping address into field boxes and pastes them into the
 * entry window or into a batch receiver list. Input text goes through a byte-limited memo and is
 * normalised with replacement pairs read from the database. The recognizer then extracts
 * candidates for each field, shown in one combo box per field in m_boxes. One dialog is kept under
 * the main frame and reused: each opening first sets entry or batch mode, and every show takes the
 * clipboard as new input. Tick box states live in the application's config, and the remark value
 * lists load per tab from the database.
 */
#include "ui/recognition/MatchAddr.h"

#include "ui/services/AppContext.h"
#include "core/storage/Settings.h"
#include "core/util/ProgramFolder.h"
#include "ui/services/Messages.h"
#include "ui/services/EntryDocument.h"
#include "core/entry/EntryLookups.h"
#include "core/entry/WaybillDraft.h"
#include "core/entry/DraftPaste.h"
#include "core/templates/VisibleControls.h"
#include "core/batch/ReceiverList.h"
#include "ui/recognition/GbkLimitedMemo.h"
#include "core/recognition/RemarkValues.h"
#include "core/storage/Database.h"
#include "ui_MatchAddr.h"
#include "core/util/Log.h"
#include "core/util/TextUtils.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTextCursor>

namespace kdd::ui {

namespace {

// Byte limits, counted in GBK, for the input memo and the remark memo; text put in through
// GbkLimitedMemo::setText may exceed them.
constexpr int kInputMaxBytes = 1024;
constexpr int kRemarkMaxBytes = 60;
// Clipboard texts the name box takes over on Ctrl+V and on leaving it.
constexpr int kNamePasteMaxBytes = 65;
constexpr int kNameExitMaxBytes = 40;

// The config value written for a ticked box; the constructor reads any other stored value as
// unticked.
const QString kChecked = QStringLiteral("checked");

// Help texts shown by showAnnouncement, one per source; the last one serves every source not
// matched by the first three.
const QString kHelpTaobao = QStringLiteral(
    "  进入淘宝->已卖出的宝贝->鼠标移动到买主的名字：在提示框中点击【查看收货地址和留言】,复制弹出框里面的内容-粘贴过来。"
    "识别率并不能保证100%，请稍加核对~");
const QString kHelpPaipai = QStringLiteral("  进入拍拍->已产生的销售->全部卖出的交易->交易详情：复制收货信息，粘贴到上面的输入区");
const QString kHelpEachNet = QStringLiteral("  暂时不支持特别对待易趣的收货地址，请用其他地址匹配！");
const QString kHelpOther = QStringLiteral(
    "  通用地址匹配格式~如有不完善请将你的“收货地址”和问题以邮件反馈给砚舟改进。由于软件用户量大请尽量减少电话反馈~");

// Sample inputs for btSampleClick; the third serves every source but the first two.
const QString kSampleTaobao = QStringLiteral(
    "淘宝新格式（商城地址格式、发货管理地址格式也支持哦）:\r\n\r\n"
    "收货地址:张明华，0571-88886666，13912345678，浙江省 杭州市 西湖区 文三路100号创业大厦5楼，（310012）");
const QString kSamplePaipai = QStringLiteral(
    "李小红 广东省 深圳市 南山区 科技园南区创新大厦8楼802号 (518057) 13800138000 0755-26661234");
const QString kSampleOther = QStringLiteral(
    "公司:砚舟文具有限公司\r\n姓名:王建国\r\n电话:010-62345678\r\n手机:13698765432\r\n国家:中国\r\n"
    "省:北京\r\n市:北京市\r\n地址:海淀区中关村大街18号科技大厦1201室\r\n邮编:100080");

} // namespace

// Wires the widgets and restores the saved tick boxes. It then runs one recognition pass with the
// first source selected and loads the first value list.
TfrmMatchAddr::TfrmMatchAddr(AppContext &main)
    : QDialog(main.frame())
    , ui(std::make_unique<Ui::TfrmMatchAddr>())
    , m_main(main)
{
    ui->setupUi(this);
    // fieldBox and showResult index this array by the value of RecognizedFieldId, so this order
    // must follow that enum.
    m_boxes = {ui->edtCompany, ui->edtName, ui->edtPhone, ui->edtHandset, ui->cbCountry,
               ui->edtProvince, ui->edtCity, ui->edtTown, ui->edtAddress, ui->edtZipcode};
    // NoInsert keeps typed text out of a box's candidate list, so candidates come only from
    // showResult.
    for (QComboBox *box : m_boxes)
        box->setInsertPolicy(QComboBox::NoInsert);
    // Each limiter is parented to its memo, which owns it; setInputText and valueListClick find it
    // again with findChild, so no pointer is kept.
    new GbkLimitedMemo(ui->memoFrom, kInputMaxBytes);
    new GbkLimitedMemo(ui->edtRemark, kRemarkMaxBytes);

    // Starting widths of the input and value panels; limitPanelWidth then caps the value panel.
    ui->splitter->setSizes({620, 270});
    if (QSplitterHandle *handle = ui->splitter->handle(1))
        handle->setToolTip(QStringLiteral("可拖动左右移动"));
    // Dragging the splitter applies the cap again, as show and resize do.
    connect(ui->splitter, &QSplitter::splitterMoved, this, [this] { limitPanelWidth(); });

    connect(ui->btPasteClip, &QPushButton::clicked, this, &TfrmMatchAddr::btPasteClipClick);
    connect(ui->btMatch, &QPushButton::clicked, this, &TfrmMatchAddr::btMatchClick);
    connect(ui->btSample, &QPushButton::clicked, this, &TfrmMatchAddr::btSampleClick);
    connect(ui->btPasteReceiver, &QPushButton::clicked, this, &TfrmMatchAddr::btPasteReceiverClick);
    connect(ui->btPasteSender, &QPushButton::clicked, this, &TfrmMatchAddr::btPasteSenderClick);
    connect(ui->btPasteKeep, &QPushButton::clicked, this, &TfrmMatchAddr::btPasteKeepClick);
    connect(ui->btSaveRemark, &QPushButton::clicked, this, &TfrmMatchAddr::btSaveRemarkClick);
    connect(ui->btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->ckTaoBaoAddr, &QRadioButton::clicked, this, &TfrmMatchAddr::ckTaoBaoAddrClick);
    connect(ui->ckPaiPaiAddr, &QRadioButton::clicked, this, &TfrmMatchAddr::ckPaiPaiAddrClick);
    connect(ui->ckEachNetAddr, &QRadioButton::clicked, this, &TfrmMatchAddr::ckEachNetAddrClick);
    connect(ui->ckOtherAddr, &QRadioButton::clicked, this, &TfrmMatchAddr::ckOtherAddrClick);
    connect(ui->ckRemark, &QCheckBox::clicked, this, &TfrmMatchAddr::ckRemarkClick);
    connect(ui->ckWPNR, &QCheckBox::clicked, this, &TfrmMatchAddr::ckWPNRClick);
    connect(ui->ckContainProviceCity, &QCheckBox::clicked, this, &TfrmMatchAddr::ckContainProviceCityClick);
    connect(ui->CheckBox1, &QCheckBox::clicked, this, &TfrmMatchAddr::CheckBox1Click);
    // Typing and finishing an edit both apply the province rule. QLineEdit::setText in
    // edtAddressExit does not emit textEdited, so the handler does not re-enter itself.
    connect(ui->edtAddress->lineEdit(), &QLineEdit::textEdited, this, &TfrmMatchAddr::edtAddressExit);
    connect(ui->edtAddress->lineEdit(), &QLineEdit::editingFinished, this, &TfrmMatchAddr::edtAddressExit);
    // The combo box, not its line edit, holds the focus and receives the
    // keys (it hands them on to the line edit past every filter).
    ui->edtName->installEventFilter(this);
    connect(ui->tabValues, &QTabWidget::currentChanged, this, &TfrmMatchAddr::tabValuesChange);
    for (QListWidget *list : {ui->lstBase, ui->lstGoods, ui->lstRemarks})
        connect(list, &QListWidget::itemClicked, this, &TfrmMatchAddr::valueListClick);

    // Remembered tick boxes; 含省市 is only ever read.
    ui->ckRemark->setChecked(m_main.getConfigByname(QStringLiteral("ckRemark")) == kChecked);
    ui->ckWPNR->setChecked(m_main.getConfigByname(QStringLiteral("ckWPNR")) == kChecked);
    ui->ckContainProviceCity->setChecked(m_main.getConfigByname(QStringLiteral("checkContainSS")) == kChecked);

    // setChecked does not emit clicked, so the handler is called directly to show the help and run
    // a first match.
    ui->ckTaoBaoAddr->setChecked(true);
    ckTaoBaoAddrClick();
    // currentChanged may not fire when index 0 is already current, so the first list is loaded
    // directly.
    ui->tabValues->setCurrentIndex(0);
    loadValueList(0);
}

TfrmMatchAddr::~TfrmMatchAddr() = default;

TfrmMatchAddr *TfrmMatchAddr::instance(AppContext &main)
{
    // Only a direct child of the frame counts. A found dialog keeps its input and boxes from its
    // last use; the prepare methods reset only the mode.
    if (auto *w = main.frame()->findChild<TfrmMatchAddr *>(QString(), Qt::FindDirectChildrenOnly))
        return w;
    return new TfrmMatchAddr(main);
}

void TfrmMatchAddr::openFromEntry(AppContext &main)
{
    TfrmMatchAddr *w = instance(main);
    // The mode must be set before exec, because the paste buttons read m_batchMode and the batch
    // pointers.
    w->prepareForEntry();
    w->exec();
}

void TfrmMatchAddr::prepareForEntry()
{
    // Clearing the batch list and sink drops whatever a batch opening left in a reused dialog, so
    // pasteIntoBatch cannot reach it.
    m_batchMode = false;
    m_batchList = nullptr;
    m_addReceiver = nullptr;
    ui->btPasteSender->setEnabled(true);
    ui->btPasteKeep->hide();
}

void TfrmMatchAddr::openFromBatch(AppContext &main, QWidget *batchList, ReceiverSink addReceiver)
{
    TfrmMatchAddr *w = instance(main);
    w->prepareForBatch(batchList, std::move(addReceiver));
    w->exec();
}

void TfrmMatchAddr::prepareForBatch(QWidget *batchList, ReceiverSink addReceiver)
{
    m_batchMode = true;
    m_batchList = batchList;
    m_addReceiver = std::move(addReceiver);
    // Only the entry window takes a sender, so that button is off here. The keep button adds a
    // receiver without closing the dialog.
    ui->btPasteSender->setEnabled(false);
    ui->btPasteKeep->show();
}

QComboBox *TfrmMatchAddr::fieldBox(RecognizedFieldId id) const
{
    // There is no range check: id must be a field below kRecognizedFieldCount.
    return m_boxes[size_t(id)];
}

QString TfrmMatchAddr::fieldText(RecognizedFieldId id) const
{
    return fieldBox(id)->currentText();
}

void TfrmMatchAddr::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The cap needs the input group's laid-out width, which is known only once the dialog is
    // shown.
    limitPanelWidth();
    // Each show takes the clipboard as the input and recognizes it, replacing whatever the memo
    // held.
    btPasteClipClick();
}

void TfrmMatchAddr::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    limitPanelWidth();
}

void TfrmMatchAddr::limitPanelWidth()
{
    // The values panel may be at most 10 pixels wider than the input group.
    ui->gbValues->setMaximumWidth(ui->gbInput->width() + 10);
}

bool TfrmMatchAddr::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->edtName) {
        // Ctrl+V is consumed when edtNamePaste returns true. When it returns false, the key goes
        // on and the box pastes the clipboard unchanged.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste))
            return edtNamePaste();
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // Losing focus because the window was deactivated or a popup opened does not count as
            // leaving the box, so the clipboard is not taken over then.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                edtNameExit();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- input and recognition ---------------------------------------------------------

void TfrmMatchAddr::setInputText(const QString &text)
{
    // Text goes through the limiter, so it is taken whole even past the byte limit. Without a
    // limiter, nothing is set.
    if (auto *limit = ui->memoFrom->findChild<GbkLimitedMemo *>())
        limit->setText(text);
}

void TfrmMatchAddr::btPasteClipClick()
{
    // The input is normalised here and again by btMatchClick before extraction.
    setInputText(recognitionInputFromClipboard(QGuiApplication::clipboard()->text()));
    btAdjustStrClick();
    btMatchClick();
}

void TfrmMatchAddr::btMatchClick()
{
    btAdjustStrClick();
    btDoMatchClick();
}

void TfrmMatchAddr::btAdjustStrClick()
{
    QList<ReplacementPair> pairs;
    try {
        // Replacement pairs are read from the database on every call. On failure the error is
        // shown and the input stays as it was.
        pairs = loadReplacementPairs(m_main.connection());
    } catch (const DbError &e) {
        Messages::error(e.message(), QStringLiteral("错误"), this);
        return;
    }
    // Line breaks are converted before normalising, and the result replaces the memo text through
    // the limiter.
    const QString text = AddressRecognizer::withMemoLineBreaks(ui->memoFrom->toPlainText());
    setInputText(m_recognizer.normalize(text, pairs));
}

void TfrmMatchAddr::btDoMatchClick()
{
    ExtractionOptions options;
    options.source = source();
    options.containProvinceCity = ui->ckContainProviceCity->isChecked();
    // The contact box's current text goes to the recognizer as the previous name, so a second pass
    // sees the contact found by the first.
    options.previousName = fieldText(RecognizedFieldId::Contact);
    showResult(m_recognizer.extract(AddressRecognizer::withMemoLineBreaks(ui->memoFrom->toPlainText()), options));
}

void TfrmMatchAddr::showResult(const RecognitionResult &result)
{
    for (int i = 0; i < kRecognizedFieldCount; ++i) {
        const RecognizedField &f = result.fields[size_t(i)];
        QComboBox *box = m_boxes[size_t(i)];
        // Each box is refilled with its candidates. The edit text set last may differ from the
        // selected candidate.
        box->clear();
        box->addItems(f.candidates);
        box->setCurrentIndex(f.selected);
        box->setEditText(f.text);
    }
}

void TfrmMatchAddr::setBoxText(QComboBox *box, const QString &text)
{
    if (box->currentText() != text)
        box->setEditText(text);
}

void TfrmMatchAddr::btSampleClick()
{
    const QString s = source();
    // Any source without a sample of its own, kSourceEachNet included, gets the general sample.
    const QString sample = s == kSourceTaobao ? kSampleTaobao : s == kSourcePaipai ? kSamplePaipai : kSampleOther;
    setInputText(AddressRecognizer::withMemoLineBreaks(sample));
    QTextCursor c = ui->memoFrom->textCursor();
    // The caret goes to position 3, or to the end when the text is shorter.
    c.setPosition(qMin(3, int(ui->memoFrom->toPlainText().size())));
    ui->memoFrom->setTextCursor(c);
    ui->memoFrom->setFocus();
    btAdjustStrClick();
    btMatchClick();
    // The second match passes the contact found by the first to extract as previousName.
    btMatchClick();
}

QString TfrmMatchAddr::source() const
{
    if (ui->ckPaiPaiAddr->isChecked())
        return kSourcePaipai;
    if (ui->ckEachNetAddr->isChecked())
        return kSourceEachNet;
    if (ui->ckOtherAddr->isChecked())
        return kSourceOther;
    // When none of the other three is checked, the first source is assumed.
    return kSourceTaobao;
}

void TfrmMatchAddr::showAnnouncement(const QString &source)
{
    const QString help = source == kSourceTaobao   ? kHelpTaobao
                         : source == kSourcePaipai ? kHelpPaipai
                         : source == kSourceEachNet ? kHelpEachNet
                                                    : kHelpOther;
    ui->lbAnounce->setText(QStringLiteral("说明:") + help);
}

void TfrmMatchAddr::ckTaoBaoAddrClick()
{
    showAnnouncement(kSourceTaobao);
    // This source and the second re-match only while checked. The general source re-matches on
    // every click, and ckEachNetAddr never re-matches.
    if (ui->ckTaoBaoAddr->isChecked())
        btMatchClick();
}

void TfrmMatchAddr::ckPaiPaiAddrClick()
{
    showAnnouncement(kSourcePaipai);
    if (ui->ckPaiPaiAddr->isChecked())
        btMatchClick();
}

void TfrmMatchAddr::ckEachNetAddrClick()
{
    showAnnouncement(kSourceEachNet);
}

void TfrmMatchAddr::ckOtherAddrClick()
{
    showAnnouncement(kSourceOther);
    btMatchClick();
}

// ---- result boxes --------------------------------------------------------------

void TfrmMatchAddr::edtAddressExit()
{
    QLineEdit *edit = ui->edtAddress->lineEdit();
    const QString before = edit->text();
    // The rule takes the province, city and town boxes and the 含省市 tick. An unchanged result
    // leaves the line edit and its caret alone.
    const QString after = AddressRecognizer::applyAddressProvinceRule(
        before, fieldText(RecognizedFieldId::Province), fieldText(RecognizedFieldId::City),
        fieldText(RecognizedFieldId::Town), ui->ckContainProviceCity->isChecked());
    if (after == before)
        return;
    // Keep the caret where the user was typing, counted from the end.
    const int fromEnd = int(before.size()) - edit->cursorPosition();
    edit->setText(after);
    edit->setCursorPosition(qBound(0, int(after.size()) - fromEnd, int(after.size())));
}

void TfrmMatchAddr::ckContainProviceCityClick()
{
    // Applies the rule again at once with the new tick state; this dialog never saves that state.
    edtAddressExit();
}

void TfrmMatchAddr::CheckBox1Click()
{
    // Clears the company box; the tick state is not read.
    setBoxText(ui->edtCompany, QString());
}

bool TfrmMatchAddr::edtNamePaste()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    if (gbkLength(text) > kNamePasteMaxBytes)
        return false;   // the box pastes it as it is
    // A short clipboard text is cleaned, written back to the clipboard and put in the name box,
    // and the key is consumed.
    const QString name = cleanedNameText(text);
    clipboard->setText(name);
    setBoxText(ui->edtName, name);
    return true;
}

void TfrmMatchAddr::edtNameExit()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString text = clipboard->text();
    // Leaving the box takes over the clipboard only up to 40 GBK bytes, a lower limit than the 65
    // bytes for Ctrl+V.
    if (gbkLength(text) > kNameExitMaxBytes)
        return;
    // An empty clipboard must not wipe the name the user is looking at.
    const QString name = cleanedNameText(text);
    if (name.isEmpty())
        return;
    // The clipboard is rewritten only when cleaning changed the text.
    if (name != text)
        clipboard->setText(name);
    setBoxText(ui->edtName, name);
}

// ---- remark and its value lists ---------------------------------------------------

void TfrmMatchAddr::ckRemarkClick()
{
    // Stores "checked" or "no"; only "checked" reads back as ticked.
    m_main.setConfigByname(QStringLiteral("ckRemark"), ui->ckRemark->isChecked() ? kChecked : QStringLiteral("no"));
}

void TfrmMatchAddr::ckWPNRClick()
{
    m_main.setConfigByname(QStringLiteral("ckWPNR"), ui->ckWPNR->isChecked() ? kChecked : QStringLiteral("no"));
}

QListWidget *TfrmMatchAddr::valueList(int tab) const
{
    // Maps a tab index to its list; any index other than 1 or 2 gives the base list.
    switch (tab) {
    case 1:
        return ui->lstGoods;
    case 2:
        return ui->lstRemarks;
    default:
        return ui->lstBase;
    }
}

void TfrmMatchAddr::loadValueList(int tab, bool reload)
{
    // Out-of-range tabs are ignored. A loaded list is read again only when reload is set.
    if (tab < 0 || tab > 2 || (m_listLoaded[size_t(tab)] && !reload))
        return;
    // Indexed by tab, in the same order as valueList.
    static constexpr RemarkValues::List kLists[] = {RemarkValues::List::BaseData, RemarkValues::List::HistoryGoods,
                                                    RemarkValues::List::HistoryRemarks};
    try {
        const QStringList values = RemarkValues(m_main.connection()).load(kLists[tab]);
        QListWidget *list = valueList(tab);
        list->clear();
        list->addItems(values);
        // This flag is set only after a successful read, so a failed list is tried again on the
        // next visit to its tab.
        m_listLoaded[size_t(tab)] = true;
    } catch (const DbError &e) {
        // A list that cannot be read stays as it was.
        qCWarning(lcUi).noquote() << "TfrmMatchAddr::loadValueList:" << e.message();
    }
}

void TfrmMatchAddr::tabValuesChange()
{
    loadValueList(ui->tabValues->currentIndex());
}

void TfrmMatchAddr::valueListClick(QListWidgetItem *item)
{
    if (!item)
        return;
    // Going through the limiter means a chosen value is taken whole, even past the remark byte
    // limit.
    if (auto *limit = ui->edtRemark->findChild<GbkLimitedMemo *>())
        limit->setText(item->text());
}

void TfrmMatchAddr::btSaveRemarkClick()
{
    const QString remark = ui->edtRemark->toPlainText();
    // A remark of only blanks counts as empty and is not saved.
    if (trimBlanks(remark).isEmpty()) {
        Messages::inform(QStringLiteral("未输入附注内容~"), QStringLiteral("提示"), this);
        ui->edtRemark->setFocus();
        return;
    }
    try {
        switch (RemarkValues(m_main.connection()).save(remark)) {
        case RemarkValues::SaveResult::Exists:
            Messages::inform(QLatin1Char('"') + remark + QLatin1Char('"') + QStringLiteral(" 已经存在！"),
                             QStringLiteral("提示"), this);
            break;
        case RemarkValues::SaveResult::Added:
            Messages::inform(QStringLiteral("添加基础资料\"附注内容\"成功！"), QStringLiteral("提示"), this);
            // Only the base list is reloaded, whichever tab is showing.
            loadValueList(0, true);
            break;
        case RemarkValues::SaveResult::NotAdded:
            // Nothing is reported when the value was not added.
            break;
        }
    } catch (const DbError &e) {
        // Nothing was added; the user may try again.
        qCWarning(lcUi).noquote() << "TfrmMatchAddr::btSaveRemarkClick:" << e.message();
    }
}

// ---- pasting into the entry window ---------------------------------------------------

bool TfrmMatchAddr::pasteIntoEntry(bool asSender)
{
    EntryDocument *entry = m_main.entryDocument();
    // Without an entry document the paste fails and the dialog stays open.
    if (!entry)
        return false;
    // Only each field's text is filled in; candidates and selections keep their defaults.
    RecognitionResult result;
    for (int i = 0; i < kRecognizedFieldCount; ++i)
        result.fields[size_t(i)].text = fieldText(RecognizedFieldId(i));
    RemarkPaste remark;
    remark.remark = ui->edtRemark->toPlainText();
    remark.intoGoods = ui->ckWPNR->isChecked();
    remark.intoRemark = ui->ckRemark->isChecked();
    // A unit the address book knows brings its own values, as typing its
    // name into the entry window does.
    const PartyByName known = [this, asSender](const QString &name) -> std::optional<PartyRow> {
        // An address book read error makes the lookup return no match, so the paste still goes
        // ahead without those values.
        try {
            EntryLookups lookups(m_main.connection());
            return asSender ? lookups.senderByName(name) : lookups.receiverByName(name);
        } catch (const DbError &e) {
            qCWarning(lcUi, "address book not consulted: %s", qUtf8Printable(e.message()));
            return std::nullopt;
        }
    };
    // The draft is changed inside the entry document's edit call, which passes in the visible
    // controls that pasteRecognized uses.
    entry->edit([&](WaybillDraft &draft, const VisibleControls &visible) {
        pasteRecognized(draft, asSender, result, remark, visible, known);
    });
    return true;
}

bool TfrmMatchAddr::pasteIntoBatch()
{
    // A batch paste needs a visible batch list and a sink. Otherwise nothing is added and the
    // dialog stays open.
    if (!m_batchList || m_batchList->isHidden() || !m_addReceiver)
        return false;
    // The receiver as recognised; everything else starts empty.
    Receiver r;
    r.name = fieldText(RecognizedFieldId::Unit);
    r.contact = fieldText(RecognizedFieldId::Contact);
    const QString phone = fieldText(RecognizedFieldId::Telephone);
    const QString mobile = fieldText(RecognizedFieldId::Mobile);
    // An empty telephone falls back to the mobile: telephone "" and mobile M give phone M and
    // mobile M.
    r.phone = phone.isEmpty() ? mobile : phone;
    r.mobile = mobile;
    r.city = fieldText(RecognizedFieldId::City);
    // The destination site starts out as the city.
    r.destSite = r.city;
    r.address = fieldText(RecognizedFieldId::Address);
    r.province = fieldText(RecognizedFieldId::Province);
    r.town = fieldText(RecognizedFieldId::Town);
    r.postcode = fieldText(RecognizedFieldId::Postcode);
    r.country = fieldText(RecognizedFieldId::Country);
    const QString remark = ui->edtRemark->toPlainText();
    // A blank remark goes nowhere. Otherwise each ticked box sends it to goods, to remark, or to
    // both.
    if (!trimBlanks(remark).isEmpty()) {
        if (ui->ckWPNR->isChecked())
            r.goods = remarkAsGoods(remark);
        if (ui->ckRemark->isChecked())
            r.remark = remark;
    }
    m_addReceiver(r);
    return true;
}

void TfrmMatchAddr::btPasteReceiverClick()
{
    // The dialog closes only when the paste succeeded.
    if (m_batchMode ? pasteIntoBatch() : pasteIntoEntry(false))
        accept();
}

void TfrmMatchAddr::btPasteKeepClick()
{
    // Adds the receiver and keeps the dialog open for the next address; outside batch mode it does
    // nothing.
    if (m_batchMode)
        pasteIntoBatch();
}

void TfrmMatchAddr::btPasteSenderClick()
{
    // A sender always goes to the entry window; in batch mode this button is disabled.
    if (pasteIntoEntry(true))
        accept();
}

} // namespace kdd::ui
