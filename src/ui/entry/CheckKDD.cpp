/*
 * Implements the waybill entry window. Input widgets named after WaybillControls sit hidden on a
 * panel over the template picture, which TemplateSurface lays out; pick lists, an options bar and
 * a button bar sit around them. Every rule works on a WaybillDraft: syncDraft copies the boxes
 * into m_draft, a WaybillRules function changes it, and showDraft writes it back while m_filling,
 * m_showingDraft and m_loadingSender keep the boxes' own change handlers quiet. Choosing a
 * template lays the form out, refills its code lists and tells the shared CurrentTemplate. Saving
 * goes through WaybillRecord; printing first takes a form number from FormNumberStore, then runs a
 * PrintJob from the main window's PrintEngine.
 */
#include "CheckKDD.h"

#include "ui/widgets/BoxText.h"
#include "ui/widgets/PickMark.h"
#include "core/templates/FormNumberStore.h"
#include "ui/addressbook/PersonManage.h"
#include "ui/addressbook/SaveParty.h"
#include "ui/services/AppContext.h"
#include "ui/services/Messages.h"
#include "core/entry/AmountStyle.h"
#include "ui/entry/MultiPrintF.h"
#include "ui/entry/MutiPrint.h"
#include "core/entry/PhoneRules.h"
#include "core/entry/RememberedOptions.h"
#include "core/entry/WaybillRecord.h"
#include "core/entry/WaybillControls.h"
#include "core/entry/WaybillRules.h"
#include "core/printing/DraftPrintSource.h"
#include "ui/printing/PrintEngine.h"
#include "core/printing/PrintJob.h"
#include "ui/printing/ShowPrintPreview.h"
#include "ui/recognition/MatchAddr.h"
#include "core/storage/Settings.h"
#include "core/templates/BillKinds.h"
#include "core/templates/CurrentTemplate.h"
#include "core/templates/TemplateStore.h"
#include "ui/widgets/TemplateSurface.h"
#include "ui_EntryButtons.h"
#include "ui_EntryOptionsBar.h"
#include "core/util/TextUtils.h"
#include "core/util/Log.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QListView>
#include <QDateEdit>
#include <QDir>
#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <utility>

namespace kdd::ui {

namespace {

// Shown read-only in m_helpPanel; the help button toggles it, and a double-click on its viewport
// hides it again through eventFilter.
const QString kHelpText = QStringLiteral(
    "第一次使用砚舟快递打印，请按以下步骤设置：\n\n"
    "1. 在上方选择您要打印的快递单模板（顺丰、申通、圆通、EMS 等）。\n"
    "2. 菜单“打印设置->锁定/匹配票据打印机”选择打印快递单的针式打印机。\n"
    "3. 先用白纸试打一张，对照快递单，用“打印整体偏移调整”把整体位置调准。\n"
    "4. 个别项目位置不准时，用“设计模式”调整该项目的打印位置、字体。\n"
    "5. 在“收、发件人地址薄管理”中添加常用寄件人，并设为默认寄件人。\n\n"
    "小技巧：\n"
    "· 在收件单位中输入 % 加助记码，离开时自动填入该客户全部资料。\n"
    "· 从淘宝、拍拍复制收货地址，用“地址串识别”一键填入收件人。\n"
    "· “打印并保存”后自动生成一张新单，寄件人保留，直接填写下一张。\n\n"
    "（双击本说明可关闭）");

// Replaces a list's items only when rows came back, keeping the text.
void refill(QComboBox *box, const QStringList &items)
{
    // A query that returns no rows leaves the box's old items and text as they were instead of
    // emptying it.
    if (items.isEmpty())
        return;
    const QString text = box->currentText();
    // Blocked so clear and addItems send no text-change signals to whatever is connected to the
    // box (the chooser handler, change marks, pick-list write-through).
    const QSignalBlocker block(box);
    // Every item is one line of text: the drop-down measures one item, not
    // each of the tens of thousands of parties whenever the font or style
    // reaches the box.
    if (auto *list = qobject_cast<QListView *>(box->view()))
        list->setUniformItemSizes(true);
    box->clear();
    box->addItems(items);
    // Only an editable box has edit text to restore; in a non-editable one the first added item
    // becomes current.
    if (box->isEditable())
        box->setEditText(text);
}

} // namespace

namespace {

// Sees every key before the shortcuts do: the main window's menus share Alt
// keys with the entry window's buttons (Alt+S, Alt+M), and while the focus
// is in the entry window its buttons must win.
class MnemonicFilter : public QObject
{
public:
    // Parented to the entry window, so the filter is destroyed with it; installed on qApp, it sees
    // the key events of every object.
    MnemonicFilter(TfmCheckKDD *entry, std::function<QPushButton *(const QKeyEvent *)> find)
        : QObject(entry), m_find(std::move(find))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only these two event types carry the Alt combinations the buttons answer to.
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
            return false;
        // m_find returns the entry window's button whose mnemonic matches, or null, and null lets
        // the event continue untouched.
        QPushButton *button = m_find(static_cast<QKeyEvent *>(event));
        if (!button)
            return false;
        // Qt sends ShortcutOverride before the key press; accepting it keeps the menu shortcut
        // from firing, and the KeyPress that follows is caught below.
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepted: no shortcut fires, the key comes as a key press.
            event->accept();
            return true;
        }
        // Focus moves to the button before it is clicked, so the box being left gets its focus-out
        // handling (pick list commit, amount conversion) before the button acts.
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        return true;
    }

private:
    std::function<QPushButton *(const QKeyEvent *)> m_find;
};

} // namespace

// Builds the panel, the inputs, the pick lists, the two generated bars and the help panel, then
// the template surface, and only then wires the signals, which look their widgets up by name.
TfmCheckKDD::TfmCheckKDD(AppContext &main, QWidget *parent)
    : QWidget(parent)
    , m_main(main)
    , m_db(main.programFolder(), QStringLiteral("TfmCheckKDD"))
    , m_lookups(m_db)
    , m_options(std::make_unique<Ui::EntryOptionsBar>())
    , m_buttons(std::make_unique<Ui::EntryButtons>())
{
    setObjectName(QStringLiteral("TfmCheckKDD"));
    setWindowTitle(QStringLiteral("快递单"));

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("panelImgBg"));
    m_picture = new QLabel(m_panel);
    m_picture->setObjectName(QStringLiteral("bgImage"));
    m_picture->setScaledContents(true);
    // A click on the form picture moves the focus to the save button (see eventFilter), which
    // closes any open pick list.
    m_picture->installEventFilter(this);

    buildInputs();
    buildPickLists();

    m_optionsBar = new QFrame(m_panel);
    m_options->setupUi(static_cast<QFrame *>(m_optionsBar));
    m_options->cbJEDXFormat->addItems(AmountStyle::items());
    m_options->cbJEDXFormat->setCurrentText(AmountStyle::Lowercase);
    m_buttonPanel = new QFrame(this);
    m_buttons->setupUi(static_cast<QFrame *>(m_buttonPanel));
    // The sender's save button starts hidden; its click handler below is still connected.
    m_buttons->btSaveCPR->hide();

    m_helpPanel = new QPlainTextEdit(this);
    m_helpPanel->setObjectName(QStringLiteral("memoHelp"));
    m_helpPanel->setReadOnly(true);
    m_helpPanel->setPlainText(kHelpText);
    m_helpPanel->resize(720, 300);
    m_helpPanel->hide();
    // Mouse double-clicks reach the viewport, not the editor, so the filter goes there.
    m_helpPanel->viewport()->installEventFilter(this);

    // Until m_surface exists currentTemplate() answers 0.
    m_surface = std::make_unique<TemplateSurface>(this, m_panel, m_picture, m_db, main.programFolder());

    // These run after buildInputs and buildPickLists because each looks controls up in m_controls.
    connectChangeMarks();
    connectFills();
    buildTabOrder();
    // The buttons' Alt keys must win over the main window's menus while the
    // focus is in this window.
    qApp->installEventFilter(new MnemonicFilter(this, [this](const QKeyEvent *e) { return mnemonicButton(e); }));

    connect(m_buttons->CheckSaves, &QPushButton::clicked, this, &TfmCheckKDD::CheckSavesClick);
    connect(m_buttons->btSaveAs, &QPushButton::clicked, this, &TfmCheckKDD::btSaveAsClick);
    connect(m_buttons->btNew, &QPushButton::clicked, this, &TfmCheckKDD::btNewClick);
    connect(m_buttons->btPrintAndSave, &QPushButton::clicked, this, &TfmCheckKDD::btPrintAndSaveClick);
    connect(m_buttons->printbutton, &QPushButton::clicked, this, &TfmCheckKDD::printbuttonClick);
    connect(m_buttons->btPreview, &QPushButton::clicked, this, &TfmCheckKDD::btPreviewClick);
    // WidgetWithChildrenShortcut: Ctrl+F2 previews only while the focus is inside this window.
    auto *previewKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2), this);
    previewKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(previewKey, &QShortcut::activated, m_buttons->btPreview, &QPushButton::click);
    connect(m_buttons->btAnouce, &QPushButton::clicked, this, [this] {
        // Centred across the window and placed just above the button panel, clamped at 0; for
        // example a 780-wide window and a 720-wide panel give x 30, and a button panel at y 500
        // with a 300-high help panel gives y 200.
        m_helpPanel->move(qMax(0, width() - m_helpPanel->width()) / 2,
                          qMax(0, m_buttonPanel->y() - m_helpPanel->height()));
        // setVisible(isHidden()) flips the panel: a hidden panel shows, a shown one hides.
        m_helpPanel->setVisible(m_helpPanel->isHidden());
        m_helpPanel->raise();
    });
    // The typed receiver or sender kept in the address book.
    const auto saveParty = [this](bool receiver) {
        // pendingFromWaybill reads the side chosen by receiver through controlText, and
        // savePartyFromForm hands it to the address book.
        savePartyFromForm(m_main, pendingFromWaybill(receiver, [this](const QString &name) { return controlText(name); }),
                          this);
    };
    connect(m_buttons->btSaveSKR, &QPushButton::clicked, this, [saveParty] { saveParty(true); });
    connect(m_buttons->btSaveCPR, &QPushButton::clicked, this, [saveParty] { saveParty(false); });
    connect(m_buttons->btDesign, &QPushButton::clicked, this, [this] { m_main.runCommand(QStringLiteral("nDesign")); });
    connect(m_buttons->btMultiPrintS, &QPushButton::clicked, this, [this] { TfrmMutiPrint::open(m_main); });
    connect(m_buttons->btMultiPrintF, &QPushButton::clicked, this, [this] { TfrmMutiPrintF::open(m_main); });
    connect(m_buttons->btPaste, &QPushButton::clicked, this, [this] { TfrmMatchAddr::openFromEntry(m_main); });
    connect(m_buttons->btOpen, &QPushButton::clicked, this,
            [this] { m_main.runCommand(QStringLiteral("mKDDSearch")); });
    connect(m_options->btRmember, &QPushButton::clicked, this, &TfmCheckKDD::btRmemberClick);
    // Guarded by m_filling: code that sets the chooser itself (FormCreate, reloadTemplateList,
    // openSavedWaybill) raises the flag and then calls zdZYYYQCChange once on its own.
    connect(m_chooser, &QComboBox::currentTextChanged, this, [this] {
        if (!m_filling)
            zdZYYYQCChange();
    });
    // Other windows change templates; this window shows them as they are.
    CurrentTemplate &current = m_main.currentTemplate();
    connect(&current, &CurrentTemplate::changed, this, [this](int id) {
        // Changes to other templates are ignored; only the template this window shows is laid out
        // again, keeping what was typed.
        if (id == currentTemplate())
            relayoutControls();
    });
    connect(&current, &CurrentTemplate::listChanged, this, &TfmCheckKDD::reloadTemplateList);
}

TfmCheckKDD::~TfmCheckKDD()
{
    // The window's own connection is closed on destruction as well as in closeEvent.
    m_db.close();
}

// ---- building -------------------------------------------------------------------

void TfmCheckKDD::buildInputs()
{
    // Each control starts hidden at 1x1 and is registered under its lowercased name, which is how
    // control() finds it whatever the case of the name asked for.
    const auto add = [this](QWidget *w, const QString &name) {
        w->setObjectName(name);
        w->setGeometry(0, 0, 1, 1);
        w->hide();
        m_controls.insert(name.toLower(), w);
    };
    for (const WaybillControl &c : WaybillControls::all()) {
        switch (c.kind) {
        case ControlKind::Edit: {
            auto *edit = new QLineEdit(m_panel);
            // A maxLength of 0 or less sets no limit and leaves QLineEdit's default.
            if (c.maxLength > 0)
                edit->setMaxLength(c.maxLength);
            add(edit, c.name);
            break;
        }
        case ControlKind::Memo: {
            auto *memo = new QPlainTextEdit(m_panel);
            // The addresses keep one line per typed line; goods and remarks wrap.
            memo->setLineWrapMode(c.field == PartyField::Address ? QPlainTextEdit::NoWrap
                                                                  : QPlainTextEdit::WidgetWidth);
            memo->setTabChangesFocus(true);
            add(memo, c.name);
            break;
        }
        case ControlKind::DropDown: {
            auto *combo = new QComboBox(m_panel);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            add(combo, c.name);
            break;
        }
        default:
            break;   // the chooser, date picker, marks and tick boxes follow
        }
    }
    m_chooser = new QComboBox(m_panel);
    // The chooser is registered under zdZYYYQC, the key showDraft skips when writing the draft
    // back.
    add(m_chooser, QStringLiteral("zdZYYYQC"));
    m_date = new QDateEdit(QDate::currentDate(), m_panel);
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    add(m_date, QStringLiteral("SelDate"));
    m_senderMark = new PickMark(QStringLiteral("shpHKR"), QStringLiteral("点击选取寄件人"), m_panel);
    add(m_senderMark, QStringLiteral("shpHKR"));
    m_receiverMark = new PickMark(QStringLiteral("shpskr"), QStringLiteral("点击选取收件人"), m_panel);
    add(m_receiverMark, QStringLiteral("shpskr"));
    // The red marks choose a party from the address book into the boxes;
    // the unit goes in first, so the company fill runs before the rest arrives.
    const auto chooseParty = [this](Tfm_PersonManage::Role role) {
        const bool sender = role == Tfm_PersonManage::Role::Sender;
        // Hiding the side's pick list first stops its edit-text write-through, which acts only
        // while it is visible.
        if (auto *pick = findChild<QComboBox *>(sender ? QStringLiteral("cb_hKR") : QStringLiteral("cb_SKR")))
            pick->hide();
        Tfm_PersonManage book(m_main.programFolder(), m_main.services(), this);
        // The address book lists parties by usage when the system options ask for it.
        book.setOrderByUsage(m_main.options().orderByUsage);
        // The chosen party is filled into this side's boxes as a draft edit, so the visible boxes
        // decide which fields are written.
        book.prepareWaybillChoice(role, [this, sender](const Party &party) {
            edit([&](WaybillDraft &draft, const VisibleControls &visible) {
                WaybillRules::fillChosenParty(draft, sender ? senderSide() : receiverSide(), party, visible);
            });
            return true;
        });
        // The dialog is run through WindowServices rather than opened here.
        m_main.services().addressBook(book);
    };
    connect(m_senderMark, &PickMark::clicked, this, [chooseParty] { chooseParty(Tfm_PersonManage::Role::Sender); });
    connect(m_receiverMark, &PickMark::clicked, this, [chooseParty] { chooseParty(Tfm_PersonManage::Role::Receiver); });

    auto *receiver = qobject_cast<QLineEdit *>(control(QStringLiteral("zdSKR")));
    QFont bold = receiver->font();
    bold.setBold(true);
    receiver->setFont(bold);
    // The receiver box starts with kReceiverPrompt in bold; zdSKRChange skips that text so the
    // prompt never triggers a lookup.
    receiver->setText(kReceiverPrompt);
    for (const QString &name : {QStringLiteral("zdHKR"), QStringLiteral("zdSKR")})
        control(name)->setToolTip(name == QLatin1String("zdHKR") ? QStringLiteral("寄方单位") : QStringLiteral("收方单位"));
}

void TfmCheckKDD::buildPickLists()
{
    // Each pick list is a hidden editable combo that is laid over whichever of its boxes takes the
    // focus; Cb_S, Cb_XS and cbCountry each serve the sender's and the receiver's box.
    struct Pick
    {
        const char *name;
        QStringList boxes;
    };
    const Pick picks[] = {
        {"cb_hKR", {QStringLiteral("zdHKR")}},
        {"cb_SKR", {QStringLiteral("zdSKR")}},
        {"Cb_S", {QStringLiteral("zdHKRS"), QStringLiteral("zdSKRS")}},
        {"Cb_XS", {QStringLiteral("zdHKRXS"), QStringLiteral("zdSKRXS")}},
        {"cbCountry", {QStringLiteral("edtCountryFrom"), QStringLiteral("edtCountryDest")}},
        {"cb_zdWPNR", {QStringLiteral("zdWPNR")}},
        {"cbUserCode", {QStringLiteral("zdUserCode")}},
        {"cbBZ", {QStringLiteral("zdBz")}},
    };
    for (const Pick &p : picks) {
        auto *pick = new QComboBox(m_panel);
        pick->setObjectName(QString::fromLatin1(p.name));
        pick->setEditable(true);
        pick->setInsertPolicy(QComboBox::NoInsert);
        pick->setMaxVisibleItems(35);
        pick->hide();
        // The filter sits on both the combo and its line edit, because the focus and the keys land
        // on the line edit.
        pick->installEventFilter(this);
        pick->lineEdit()->installEventFilter(this);
        // Remarks pick list accepts up to 200 characters.
        if (pick->objectName() == QLatin1String("cbBZ"))
            pick->lineEdit()->setMaxLength(200);
        for (const QString &box : p.boxes) {
            // m_pickFor maps each box to its pick list; the box's filter opens that list when the
            // box gains the focus.
            m_pickFor.insert(control(box), pick);
            control(box)->installEventFilter(this);
        }
        // While typing or picking, some pick lists write straight through.
        connect(pick, &QComboBox::editTextChanged, this, [this, pick](const QString &text) {
            // A hidden list, or one being set by showPickList under a blocker, writes nothing.
            if (!pick->isVisible())
                return;
            // The two party lists and the goods list write to their single box; Cb_S writes to
            // whichever province box opened it; Cb_XS and cbCountry write only when left
            // (leavePickList).
            const QString name = pick->objectName();
            if (name == QLatin1String("cb_hKR"))
                setControlText(QStringLiteral("zdHKR"), text);
            else if (name == QLatin1String("cb_SKR"))
                setControlText(QStringLiteral("zdSKR"), text);
            else if (name == QLatin1String("cb_zdWPNR"))
                setControlText(QStringLiteral("zdWPNR"), text);
            else if (name == QLatin1String("Cb_S") && m_dropDownTarget)
                setWidgetText(m_dropDownTarget, text);
        });
    }
}

void TfmCheckKDD::buildTabOrder()
{
    // Each side top to bottom as a sender is written on an envelope, then
    // the goods and fees, then the rest of the form.
    static const PartyField sideOrder[] = {PartyField::Company, PartyField::Contact,  PartyField::Telephone,
                                           PartyField::Mobile,  PartyField::Province, PartyField::City,
                                           PartyField::Town,    PartyField::Address,  PartyField::Postcode,
                                           PartyField::Country};
    QStringList names;
    // Per side: the ten party fields in sideOrder, then that side's site box, giving 22 names
    // before the goods and fees.
    for (WaybillBlock side : {WaybillBlock::Sender, WaybillBlock::Receiver}) {
        for (PartyField f : sideOrder)
            names << WaybillControls::partyBox(side, f)->name;
        names << (side == WaybillBlock::Sender ? QStringLiteral("cbFromSite") : QStringLiteral("cbDestSite"));
    }
    names << QStringLiteral("zdWPNR") << QStringLiteral("edtAmount") << QStringLiteral("edtWeight")
          << QStringLiteral("edtMoney") << QStringLiteral("zdJEDX1") << QStringLiteral("zdBz");
    // Every other typing control is appended in WaybillControls order, so none is left out of the
    // chain.
    for (const WaybillControl &c : WaybillControls::all())
        if ((c.kind == ControlKind::Edit || c.kind == ControlKind::Memo || c.kind == ControlKind::DropDown)
            && !names.contains(c.name))
            names << c.name;
    m_tabChain.clear();
    // Names without a control in m_controls are dropped from the chain.
    for (const QString &n : std::as_const(names))
        if (QWidget *w = m_controls.value(n.toLower()))
            m_tabChain << w;
    // Chains neighbours pairwise: 0 before 1, 1 before 2, and so on.
    for (qsizetype i = 1; i < m_tabChain.size(); ++i)
        QWidget::setTabOrder(m_tabChain.at(i - 1), m_tabChain.at(i));
}

void TfmCheckKDD::tabFromPickList(QComboBox *pick, bool backwards)
{
    // Taken before leavePickList, which clears m_pickBox.
    QWidget *box = m_pickBox;
    leavePickList(pick);
    // A box not in the chain gets no focus move; the list is still committed.
    const qsizetype at = box ? m_tabChain.indexOf(box) : -1;
    if (at < 0)
        return;
    // The next box that can take the focus; its own pick list opens there.
    for (qsizetype step = 1; step < m_tabChain.size(); ++step) {
        // Wraps around the chain: with 30 boxes, going backwards from index 0 by one step gives (0
        // - 1 + 30) % 30 = 29.
        const qsizetype i = (at + (backwards ? -step : step) + m_tabChain.size()) % m_tabChain.size();
        QWidget *next = m_tabChain.at(i);
        // isVisibleTo(this) judges the box against this window, so hidden template boxes are
        // skipped even while the window itself is not shown.
        if (next->isVisibleTo(this) && next->isEnabled()) {
            // The box's FocusIn, seen by eventFilter, opens that box's own pick list.
            next->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return;
        }
    }
}

QPushButton *TfmCheckKDD::mnemonicButton(const QKeyEvent *event) const
{
    // Exactly Alt: Alt with Shift or Ctrl is left to the shortcuts.
    if (event->modifiers() != Qt::AltModifier)
        return nullptr;
    QWidget *focus = QApplication::focusWidget();
    // Only while the focus is this window or inside it; elsewhere the main window's menus keep
    // their keys.
    if (!focus || (focus != this && !isAncestorOf(focus)))
        return nullptr;
    // The key plus Alt is compared with each button's mnemonic; a caption with "&S" answers to
    // Alt+S.
    const QKeySequence pressed(int(event->key()) | int(Qt::AltModifier));
    // The first visible, enabled match wins, so hidden buttons such as btSaveCPR never take a key.
    for (QPushButton *b : m_buttonPanel->findChildren<QPushButton *>())
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == pressed)
            return b;
    return nullptr;
}


QWidget *TfmCheckKDD::control(const QString &name) const
{
    // The window's own controls first; any other name goes to TemplateSurface::findControl, which
    // takes a non-const window, hence the const_cast.
    QWidget *w = m_controls.value(name.toLower());
    if (w)
        return w;
    return TemplateSurface::findControl(const_cast<TfmCheckKDD *>(this), name);
}

void TfmCheckKDD::setControlText(const QString &name, const QString &text)
{
    if (QWidget *w = control(name))
        setWidgetText(w, text);
}

void TfmCheckKDD::connectChangeMarks()
{
    for (const WaybillControl &c : WaybillControls::all()) {
        // Only controls flagged marksChanged mark the waybill changed; each kind connects its own
        // text signal.
        if (!c.marksChanged)
            continue;
        QWidget *w = m_controls.value(c.name.toLower());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            connect(e, &QLineEdit::textChanged, this, &TfmCheckKDD::markChanged);
        else if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            connect(m, &QPlainTextEdit::textChanged, this, &TfmCheckKDD::markChanged);
        else if (auto *c = qobject_cast<QComboBox *>(w))
            connect(c, &QComboBox::currentTextChanged, this, &TfmCheckKDD::markChanged);
    }
    // Picking a date rewrites the date boxes, except while showDraft is writing the draft's date;
    // it always marks the waybill changed (ignored while m_filling).
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (!m_showingDraft)
            setDateBoxes();
        markChanged();
    });
}

void TfmCheckKDD::connectFills()
{
    // Every name used here is expected to be a QLineEdit among the controls.
    const auto edit = [this](const char *name) { return qobject_cast<QLineEdit *>(control(QString::fromLatin1(name))); };
    connect(edit("zdHKR"), &QLineEdit::textChanged, this, &TfmCheckKDD::zdHKRChange);
    connect(edit("zdSKR"), &QLineEdit::textChanged, this, &TfmCheckKDD::zdSKRChange);
    // Both province boxes share provinceChange, each passing its own box so the city list follows
    // the side being typed.
    connect(edit("zdHKRS"), &QLineEdit::textChanged, this, [this, edit] { provinceChange(edit("zdHKRS")); });
    connect(edit("zdSKRS"), &QLineEdit::textChanged, this, [this, edit] { provinceChange(edit("zdSKRS")); });
    connect(edit("zdSKRXS"), &QLineEdit::textChanged, this, &TfmCheckKDD::receiverCityChange);
    connect(edit("hkrHandset"), &QLineEdit::textChanged, this, &TfmCheckKDD::handsetChange);
    connect(edit("skrHandset"), &QLineEdit::textChanged, this, &TfmCheckKDD::handsetChange);
    // The phone boxes run the mobile rules on entering, and the amount box converts on leaving and
    // shows the typed text on entering (eventFilter).
    for (const char *phone : {"zdhkrDH", "zdskrDH", "zdJEDX1"})
        edit(phone)->installEventFilter(this);
    // The address memos refit their font on line-changing key releases.
    for (const char *memo : {"zdHkrDZ", "zdSkrDZ"})
        control(QString::fromLatin1(memo))->installEventFilter(this);
    // Ticking the option merges the receiver's mobile into the draft at once, as one sync, rule
    // and show.
    connect(m_options->ckHandset2Phone, &QCheckBox::toggled, this, [this](bool on) {
        syncDraft();
        WaybillRules::mergeReceiverMobile(m_draft, on);
        showDraft();
    });
    connect(m_options->ckDestSiteIsCity, &QCheckBox::toggled, this, [this](bool on) {
        // Turning the option on with a receiver city already typed applies the rule at once;
        // turning it off changes nothing.
        if (on && !controlText(QStringLiteral("zdSKRXS")).isEmpty())
            receiverCityChange();
    });
    // The two print-only options exclude each other.
    connect(m_options->ckPrintFJROnly, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_options->ckPrintSJROnly->setChecked(false);
    });
    connect(m_options->ckPrintSJROnly, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            m_options->ckPrintFJROnly->setChecked(false);
    });
    connect(m_options->cbJEDXFormat, &QComboBox::currentTextChanged, this, &TfmCheckKDD::cbJEDXFormatChange);
}

// ---- opening -----------------------------------------------------------------------

void TfmCheckKDD::FormCreate()
{
    // -1 is a record not yet saved; captions show it as ID=-1.
    m_draft.recordId = -1;
    // The callback runs the main window's nShowHiden command.
    m_defaultTemplate = m_surface->getDefaultDHDID([this] {
        m_main.runCommand(QStringLiteral("nShowHiden"));
    });
    m_defaultDescribe = m_surface->getDefaultNameById(m_defaultTemplate);
    // The shared CurrentTemplate is told which template this window holds, so its changed signals
    // can be matched against it.
    m_main.currentTemplate().select(m_defaultTemplate);
    {
        // Blocked so setting today's date fires neither setDateBoxes nor markChanged; setDateBoxes
        // runs below, after the default sender.
        const QSignalBlocker block(m_date);
        m_date->setDate(QDate::currentDate());
    }
    fillLists();
    if (m_main.options().useDefaultSender)
        loadDefaultSender();
    setDateBoxes();
    // Only the first time the chooser is empty: fill it, force a fresh layout of the default,
    // select it by name.
    if (m_chooser->count() == 0) {
        // m_filling keeps the chooser's handler quiet while its index is set; zdZYYYQCChange then
        // runs once, after the flag is cleared.
        m_filling = true;
        reloadTypeNameList();
        m_surface->setCurrentTemplate(m_defaultTemplate);
        // Forgotten so initFormType lays the default out even if the surface already counted it as
        // laid out.
        m_surface->forgetLaidOutTemplate();
        m_chooser->setCurrentIndex(m_chooser->findText(m_defaultDescribe));
        m_filling = false;
        zdZYYYQCChange();
    }
    // Below 1 no default id was found; the default's description is looked up instead.
    if (m_defaultTemplate < 1)
        m_defaultTemplate = m_surface->getCheckTypeIDByDescribe(m_defaultDescribe);
    m_chooser->show();
    m_draft.isSaved = false;
}

void TfmCheckKDD::fillLists()
{
    // The party lists hold every name of the address book: they are read
    // when a party box is first entered, so a window opened to print or to
    // look at a saved waybill never waits for them.
    m_partyListsRead = false;
    try {
        refill(findChild<QComboBox *>(QStringLiteral("cbCountry")), m_lookups.codeList(QStringLiteral("国家"), currentTemplate()));
        refill(findChild<QComboBox *>(QStringLiteral("cbBZ")), m_lookups.codeList(QStringLiteral("备注"), currentTemplate()));
        refill(qobject_cast<QComboBox *>(control(QStringLiteral("cbDestSite"))),
               m_lookups.codeList(QStringLiteral("目的站"), currentTemplate()));
        refill(findChild<QComboBox *>(QStringLiteral("Cb_S")), m_lookups.provinces());
        auto *sign = qobject_cast<QComboBox *>(control(QStringLiteral("zdSign")));
        const QStringList signatures = m_lookups.codeListAllTemplates(QStringLiteral("发件人签名"));
        refill(sign, signatures);
        // The last signature in the list becomes the box's text.
        if (!signatures.isEmpty())
            sign->setEditText(signatures.last());
    } catch (const DbError &e) {
        qCWarning(lcUi, "entry window list not filled: %s", qUtf8Printable(e.message()));
    }
}

void TfmCheckKDD::fillPartyLists()
{
    // Set before the read, so a failed read is not repeated on every later entry into a party box.
    m_partyListsRead = true;
    try {
        const auto names = m_lookups.partyNames(m_main.options().splitPartyLists);
        refill(findChild<QComboBox *>(QStringLiteral("cb_hKR")), names.senders);
        refill(findChild<QComboBox *>(QStringLiteral("cb_SKR")), names.receivers);
    } catch (const DbError &e) {
        qCWarning(lcUi, "entry window list not filled: %s", qUtf8Printable(e.message()));
    }
}

void TfmCheckKDD::loadDefaultSender()
{
    std::optional<PartyRow> sender;
    try {
        sender = m_lookups.defaultSender();
    } catch (const DbError &) {
        return;
    }
    // No default sender: the seller is offered the address book to set one; declining leaves the
    // sender boxes empty.
    if (!sender) {
        if (Messages::ask(QStringLiteral("系统当前还没有设置默认寄件人，现在设置吗？\n"
                                         "如果不需要自动填入寄件人，请在系统选项中关闭\"启用默认寄件人\"选项!"),
                          QStringLiteral("调入默认寄件人"), Messages::Icon::Question, this))
            m_main.runCommand(QStringLiteral("PersonalInfoManage"));
        return;
    }
    // m_loadingSender silences zdHKRChange and provinceChange while the default sender's fields
    // are written back.
    m_loadingSender = true;
    syncDraft();
    WaybillRules::fillDefaultSender(m_draft, *sender, visibleControls());
    showDraft();
    m_loadingSender = false;
}

// ---- template -----------------------------------------------------------------------

int TfmCheckKDD::currentTemplate() const
{
    // 0 until the template surface exists.
    return m_surface ? m_surface->currentTemplate() : 0;
}

QStringList TfmCheckKDD::loadTypeNameList(const QString &kind)
{
    return TemplateStore(m_db).loadTypeNameList(kind);
}

void TfmCheckKDD::reloadTypeNameList()
{
    // The selection survives the refill by text; a text no longer listed gives index -1, an empty
    // chooser.
    const QString current = m_chooser->currentText();
    const QSignalBlocker block(m_chooser);
    m_chooser->clear();
    m_chooser->addItems(loadTypeNameList(kWaybillKind));
    const int i = m_chooser->findText(current);
    m_chooser->setCurrentIndex(i);
}

void TfmCheckKDD::zdZYYYQCChange()
{
    // Any template choice marks the waybill unsaved.
    m_draft.isSaved = false;
    m_surface->getCheckTypeIDByDescribe(m_chooser->currentText());
    initFormType();
    try {
        refill(findChild<QComboBox *>(QStringLiteral("cbCountry")), m_lookups.codeList(QStringLiteral("国家"), currentTemplate()));
        refill(findChild<QComboBox *>(QStringLiteral("cbBZ")), m_lookups.codeList(QStringLiteral("备注"), currentTemplate()));
        refill(qobject_cast<QComboBox *>(control(QStringLiteral("cbDestSite"))),
               m_lookups.codeList(QStringLiteral("目的站"), currentTemplate()));
    } catch (const DbError &e) {
        qCWarning(lcUi, "entry window list not filled: %s", qUtf8Printable(e.message()));
    }
    // The caption carries the chosen title and the record id, e.g. -1 for a new waybill.
    setCaption(QStringLiteral("快递单（") + m_chooser->currentText() + QStringLiteral("）-ID=")
               + QString::number(m_draft.recordId));
    // Other windows learn the template through the shared CurrentTemplate.
    m_main.currentTemplate().select(currentTemplate());
}

void TfmCheckKDD::initFormType()
{
    // A template newly chosen: laid out, with the options remembered for it.
    if (currentTemplate() == m_surface->laidOutTemplate())
        return;
    // Only reached when the template differs from the one laid out; FormCreate forces it by
    // forgetting the laid-out template first.
    layOutTemplate();
    readRememberedOptions();
}

void TfmCheckKDD::layOutTemplate()
{
    const int id = currentTemplate();
    // Forgotten first so showTemplate lays the template out again even when the id is the same.
    m_surface->forgetLaidOutTemplate();
    m_picture->move(0, 0);
    m_picture->show();
    m_surface->showTemplate(id);
    for (QCheckBox *box : m_surface->tickBoxes())
        connect(box, &QCheckBox::toggled, this, &TfmCheckKDD::markChanged, Qt::UniqueConnection);
    // Order matters: lists for the new template, then the window size from its row, then address
    // fonts from the memos' laid-out heights, then the chooser's position.
    loadCheckBaseList();
    layoutWindow();
    applyAddressFonts();
    keepChooserReachable();
}

void TfmCheckKDD::keepChooserReachable()
{
    // Where the delivered layouts put it: above the receiver, on the form.
    static const QRect fallback(2, 2, 168, 20);
    // A chooser laid out narrower than 20 or lower than 10 pixels is moved to the fallback spot so
    // a template can still be chosen.
    if (m_chooser->width() < 20 || m_chooser->height() < 10)
        m_chooser->setGeometry(fallback);
    m_chooser->show();
    m_chooser->raise();
}

void TfmCheckKDD::relayoutControls()
{
    // Laying the template out anew may make its tick boxes anew (a package
    // may have changed their captions) and refills the lists: what the
    // seller typed and ticked is put back; the options bar is left alone.
    syncDraft();
    // The ticks are kept by caption, not by index, because the relayout may make the tick boxes
    // anew.
    const QString ticked = m_draft.tickedTitles();
    const bool saved = m_draft.isSaved;
    // std::exchange raises m_filling and keeps the earlier value, which is put back afterwards, so
    // a caller that had already raised it keeps it raised.
    const bool filling = std::exchange(m_filling, true);
    layOutTemplate();
    QStringList captions;
    for (QCheckBox *box : m_surface->tickBoxes())
        captions << box->text();
    m_draft.setTickCaptions(captions);
    m_draft.setTickedTitles(ticked);
    showDraft();
    m_filling = filling;
    // The saved flag is restored as it was before the relayout.
    m_draft.isSaved = saved;
}

void TfmCheckKDD::reloadTemplateList()
{
    syncDraft();
    int id = currentTemplate();
    std::optional<TemplateRow> row;
    try {
        TemplateStore store(m_db);
        row = store.templateRow(id);
        // A template missing or no longer of the waybill kind is replaced by the default.
        if (!row || !row->typeName.startsWith(kWaybillKind)) {
            // Deleted: the default template takes its place.
            id = store.getDefaultDHDID().id;
            // No default (id 0 or less) leaves no row, so the chooser is cleared below.
            row = id > 0 ? store.templateRow(id) : std::nullopt;
        }
    } catch (const DbError &e) {
        qCWarning(lcUi, "template list not reloaded: %s", qUtf8Printable(e.message()));
        return;
    }
    // Empty when no row was found; the chooser then shows nothing.
    const QString title = row ? trimBlanks(row->typeDescribe) : QString();
    const QString titleBefore = m_chooser->currentText();
    m_filling = true;
    reloadTypeNameList();
    {
        const QSignalBlocker block(m_chooser);
        // A hidden template keeps being shown until another is chosen.
        if (!title.isEmpty() && m_chooser->findText(title) < 0)
            m_chooser->addItem(title);
        // -1 when there is no title, leaving the chooser empty.
        m_chooser->setCurrentIndex(title.isEmpty() ? -1 : m_chooser->findText(title));
    }
    m_filling = false;
    // A different template, or none: the surface switches and the full template change runs, with
    // lists and caption.
    if (id != currentTemplate() || id <= 0) {
        m_surface->setCurrentTemplate(id);
        zdZYYYQCChange();
        return;
    }
    // Same template: laid out again keeping what was typed and ticked; the caption changes only
    // when the title did.
    relayoutControls();
    if (title != titleBefore)
        setCaption(QStringLiteral("快递单（") + title + QStringLiteral("）-ID=") + QString::number(m_draft.recordId));
}

void TfmCheckKDD::readRememberedOptions()
{
    const RememberedOptions remembered = RememberedOptions::read(m_main.programFolder(), currentTemplate());
    m_options->WantPrintRQ->setChecked(remembered.printDate);
    m_options->ckDestSiteIsCity->setChecked(remembered.destSiteIsCity);
    m_options->ckHandset2Phone->setChecked(remembered.handset2Phone);
    m_options->ckPrintSign->setChecked(remembered.printSign);
    const int i = m_options->cbJEDXFormat->findText(remembered.amountStyle);
    // A style no longer offered leaves the current style selected.
    if (i >= 0)
        m_options->cbJEDXFormat->setCurrentIndex(i);
}

void TfmCheckKDD::btRmemberClick()
{
    // Synced first so the options read are the ticks on screen, not stale ones.
    syncDraft();
    const RememberedOptions remembered = RememberedOptions::of(m_draft.options, m_options->cbJEDXFormat->currentText());
    QString failedPath;
    // failedPath names the file that could not be written, shown in the error message.
    if (!remembered.write(m_main.programFolder(), currentTemplate(), &failedPath)) {
        Messages::error(QStringLiteral("选项未能保存：无法写入文件 ") + failedPath, QStringLiteral("错误"), this);
        return;
    }
    Messages::inform(QStringLiteral("打印勾选及选项已记住！"), QStringLiteral("提示"), this);
}

void TfmCheckKDD::loadCheckBaseList()
{
    try {
        const int id = currentTemplate();
        refill(findChild<QComboBox *>(QStringLiteral("cb_zdWPNR")), m_lookups.codeList(QStringLiteral("物品内容"), id));
        auto *from = qobject_cast<QComboBox *>(control(QStringLiteral("cbFromSite")));
        const QStringList fromSites = m_lookups.codeList(QStringLiteral("始发站"), id);
        refill(from, fromSites);
        // The last start site in the list is preselected.
        if (!fromSites.isEmpty())
            from->setCurrentIndex(fromSites.size() - 1);
        refill(findChild<QComboBox *>(QStringLiteral("cbUserCode")), m_lookups.codeList(QStringLiteral("快递帐号"), id));
        for (const char *name : {"zdDef1", "zdDef2"}) {
            auto *box = qobject_cast<QComboBox *>(control(QString::fromLatin1(name)));
            const QStringList values = m_lookups.codeList(QString::fromUtf8(name == QLatin1String("zdDef1") ? "自定义1" : "自定义2"), id);
            refill(box, values);
            // The first custom value is preselected only in a box the template shows.
            if (!values.isEmpty() && !box->isHidden())
                box->setCurrentIndex(0);
        }
    } catch (const DbError &e) {
        qCWarning(lcUi, "entry window list not filled: %s", qUtf8Printable(e.message()));
    }
}

void TfmCheckKDD::layoutWindow()
{
    std::optional<TemplateRow> row;
    try {
        row = TemplateStore(m_db).templateRow(currentTemplate());
    } catch (const DbError &e) {
        qCWarning(lcUi, "entry window list not filled: %s", qUtf8Printable(e.message()));
    }
    // 780 x 420 when the template row is missing or could not be read.
    const int w = row ? row->tWidth : 780;
    const int h = row ? row->tHeight : 420;
    const int barHeight = m_optionsBar->sizeHint().height();
    // The options bar sits under the form area, the panel covers both, the buttons sit under the
    // panel; a 800 x 500 form with a 40-high bar and 60-high buttons gives a 540-high panel,
    // buttons at y 540 and a window 800 x 630.
    m_optionsBar->setGeometry(0, h, w, barHeight);
    m_panel->setGeometry(0, 0, w, h + barHeight);
    const int buttonsHeight = m_buttonPanel->sizeHint().height();
    m_buttonPanel->setGeometry(0, m_panel->height(), w, buttonsHeight);
    setFixedSize(w, m_panel->height() + buttonsHeight + 30);
    // The parent frame is resized to fit the window's new fixed size.
    if (parentWidget())
        parentWidget()->adjustSize();
}

void TfmCheckKDD::applyAddressFonts()
{
    for (const char *name : {"zdHkrDZ", "zdSkrDZ"}) {
        auto *memo = qobject_cast<QPlainTextEdit *>(control(QString::fromLatin1(name)));
        int size = 9;
        // A one-line address stays at 9 points; from two lines on the size follows the memo's
        // height: up to 21 pixels gives 7, up to 23 gives 8, taller gives 9.
        if (memo->blockCount() >= 2)
            size = memo->height() <= 21 ? 7 : memo->height() <= 23 ? 8 : 9;
        QFont f = memo->font();
        // The font is only set when the size differs.
        if (f.pointSize() != size) {
            f.setPointSize(size);
            memo->setFont(f);
        }
    }
}

void TfmCheckKDD::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void TfmCheckKDD::markChanged()
{
    // Changes made while filling do not count as edits.
    if (!m_filling)
        m_draft.isSaved = false;
}

// ---- pick lists ----------------------------------------------------------------------

void TfmCheckKDD::showPickList(QComboBox *pick, QWidget *box)
{
    m_pickBox = box;
    // The list covers its box exactly.
    pick->setGeometry(box->geometry());
    {
        // Blocked so putting the box's text into the list does not write it straight back through
        // editTextChanged.
        const QSignalBlocker block(pick);
        pick->setEditText(widgetText(box));
    }
    pick->show();
    pick->raise();
    pick->setFocus(Qt::OtherFocusReason);
    // Selected so typing replaces the box's text.
    pick->lineEdit()->selectAll();
}

void TfmCheckKDD::enterPickBox(QWidget *box)
{
    QComboBox *pick = m_pickFor.value(box);
    // No list while the options bar turns lists off, or while the window is filling.
    if (!pick || m_options->ckListOff->isChecked() || m_filling)
        return;
    const QString name = pick->objectName();
    // These lists serve two boxes each, so the box that opened them is remembered as the target.
    if (name == QLatin1String("Cb_S") || name == QLatin1String("Cb_XS") || name == QLatin1String("cbCountry"))
        m_dropDownTarget = box;
    // The party lists are read on the first entry into a party box only.
    if (!m_partyListsRead && (name == QLatin1String("cb_hKR") || name == QLatin1String("cb_SKR")))
        fillPartyLists();
    showPickList(pick, box);
}

void TfmCheckKDD::leavePickList(QComboBox *pick)
{
    // A list already hidden has been committed; leaving it again does nothing.
    if (!pick->isVisible())
        return;
    const QString name = pick->objectName();
    const QString text = pick->currentText();
    if (name == QLatin1String("cb_hKR") || name == QLatin1String("cb_SKR")) {
        QString resolved = text;
        try {
            // The typed text is resolved through the address book's shortcut keys in
            // CKPersonalInfoTable.
            resolved = m_lookups.getContentByShortcutKey(text, QStringLiteral("CKPersonalInfoTable"),
                                                         QStringLiteral("全称"), QStringLiteral("助记码"));
        } catch (const DbError &) {
            Messages::inform(QStringLiteral("简码提取错误！"), QStringLiteral("简码输入"), this);
            // On a database error a leading % is dropped and the rest trimmed: "%abc" becomes
            // "abc".
            resolved = text.startsWith(QLatin1Char('%')) ? trimBlanks(text.mid(1)) : text;
        }
        // Hidden before its text is set, so the write-through stays quiet and only the box below
        // is written.
        pick->hide();
        {
            const QSignalBlocker block(pick);
            pick->setEditText(resolved);
        }
        // Writing the unit box fires zdHKRChange or zdSKRChange, which fill the party found under
        // that name.
        setControlText(name == QLatin1String("cb_hKR") ? QStringLiteral("zdHKR") : QStringLiteral("zdSKR"), resolved);
    } else if (name == QLatin1String("cbUserCode")) {
        pick->hide();
        setControlText(QStringLiteral("zdUserCode"), text);
    } else if (name == QLatin1String("Cb_XS")) {
        pick->hide();
        if (m_dropDownTarget)
            setWidgetText(m_dropDownTarget, text);
    } else if (name == QLatin1String("cbCountry")) {
        if (m_dropDownTarget)
            setWidgetText(m_dropDownTarget, text);
        pick->hide();
    } else if (name == QLatin1String("cbBZ")) {
        pick->hide();
        setControlText(QStringLiteral("zdBz"), text);
    } else {
        // Cb_S and cb_zdWPNR wrote through while typing, so they only need hiding.
        pick->hide();
    }
    // No box has an open list any more.
    m_pickBox.clear();
}

bool TfmCheckKDD::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress && w) {
        const auto *key = static_cast<QKeyEvent *>(event);
        QComboBox *pick = qobject_cast<QComboBox *>(w);
        // Keys and focus changes on a pick list's line edit are treated as the pick list's.
        if (!pick && w->parentWidget())
            pick = qobject_cast<QComboBox *>(w->parentWidget());
        // Tab and Shift+Tab in a pick list commit it and move along m_tabChain; the key is eaten.
        if (pick && m_pickFor.values().contains(pick)
            && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
            // Shift+Tab can arrive as Backtab or as Tab with Shift.
            tabFromPickList(pick, key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && w) {
        const QString name = w->objectName();
        // Any box that owns a pick list opens it on entry.
        if (m_pickFor.contains(w))
            enterPickBox(w);
        if (name == QLatin1String("zdhkrDH") || name == QLatin1String("zdskrDH"))
            applyMobileRules();
        if (name == QLatin1String("zdJEDX1"))
            zdJEDX1Enter();
    } else if (event->type() == QEvent::FocusOut && w) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        QComboBox *pick = qobject_cast<QComboBox *>(w);
        if (!pick && w->parentWidget())
            pick = qobject_cast<QComboBox *>(w->parentWidget());
        // PopupFocusReason is the combo's own drop-down taking the focus; the list is still in use
        // then.
        if (pick && m_pickFor.values().contains(pick) && reason != Qt::PopupFocusReason) {
            // Focus moving between the pick list and its own line edit is not leaving it.
            QWidget *next = QApplication::focusWidget();
            // Focus going to a different widget commits the list; moving between the combo and its
            // line edit does not.
            if (next != pick && next != pick->lineEdit())
                leavePickList(pick);
        }
        if (w->objectName() == QLatin1String("zdJEDX1"))
            zdJEDX1Exit();
    } else if (event->type() == QEvent::MouseButtonPress && watched == m_picture) {
        // A click on the form picture moves the focus away from the box being typed, so its pick
        // list closes and commits.
        m_buttons->CheckSaves->setFocus();
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == m_helpPanel->viewport()) {
        m_helpPanel->hide();
        return true;
    } else if (event->type() == QEvent::KeyRelease && w
               && (w->objectName() == QLatin1String("zdHkrDZ") || w->objectName() == QLatin1String("zdSkrDZ"))) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only keys that can add or remove lines refit the address font.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace || key == Qt::Key_Delete)
            applyAddressFonts();
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the draft ------------------------------------------------------------------------

void TfmCheckKDD::syncDraft()
{
    // Copying is not editing: whether the waybill changed is decided by the
    // boxes' own change signals.
    const bool saved = m_draft.isSaved;
    for (auto it = m_controls.constBegin(); it != m_controls.constEnd(); ++it) {
        QWidget *w = it.value();
        const WaybillControl *c = WaybillControls::find(w->objectName());
        // Pick marks hold no text and are skipped.
        if (!c || c->kind == ControlKind::PickMark)
            continue;
        m_draft.setText(w->objectName(), widgetText(w));
    }
    m_draft.setTemplateId(currentTemplate());
    m_draft.setTemplateTitle(m_chooser->currentText());
    const QList<QCheckBox *> boxes = m_surface->tickBoxes();
    QStringList captions;
    for (QCheckBox *box : boxes)
        captions << box->text();
    m_draft.setTickCaptions(captions);
    // The ticks are stored by index, matching the captions just set in the same order.
    for (int i = 0; i < boxes.size(); ++i)
        m_draft.setTicked(i, boxes.at(i)->isChecked());
    EntryOptions &o = m_draft.options;
    o.printDate = m_options->WantPrintRQ->isChecked();
    o.printSign = m_options->ckPrintSign->isChecked();
    o.destSiteIsCity = m_options->ckDestSiteIsCity->isChecked();
    o.handset2Phone = m_options->ckHandset2Phone->isChecked();
    o.senderOnly = m_options->ckPrintFJROnly->isChecked();
    o.receiverOnly = m_options->ckPrintSJROnly->isChecked();
    // The saved flag is put back as it was before the copy.
    m_draft.isSaved = saved;
}

void TfmCheckKDD::showDraft()
{
    // The rules already ran on the draft: the boxes' fill handlers stay
    // quiet while it is shown.
    const bool showing = m_showingDraft;
    m_showingDraft = true;
    const QHash<QString, QString> texts = m_draft.texts();
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        // The template title is not written back: the chooser is set separately, and setting it
        // would change the template.
        if (it.key() == QLatin1String("zdZYYYQC"))
            continue;
        setControlText(it.key(), it.value());
    }
    const QList<QCheckBox *> boxes = m_surface->tickBoxes();
    // Only boxes whose tick differs are set, so toggled fires just for real differences.
    for (int i = 0; i < boxes.size(); ++i)
        if (boxes.at(i)->isChecked() != m_draft.isTicked(i))
            boxes.at(i)->setChecked(m_draft.isTicked(i));
    m_showingDraft = showing;
}

const WaybillDraft &TfmCheckKDD::draft()
{
    syncDraft();
    return m_draft;
}

void TfmCheckKDD::edit(const DraftChange &change)
{
    syncDraft();
    // The rule sees the draft and which controls are shown, then showDraft writes the result back.
    change(m_draft, visibleControls());
    showDraft();
}

VisibleControls TfmCheckKDD::visibleControls() const
{
    VisibleControls shown;
    // isHidden, not isVisible: a box counts as shown when it is not itself hidden, even while the
    // window is not on screen.
    for (QWidget *w : m_controls)
        if (!w->isHidden())
            shown.insert(w->objectName());
    return shown;
}

// ---- fills ---------------------------------------------------------------------------

void TfmCheckKDD::fillParty(const WaybillSide &boxes, const PartyRow &p)
{
    syncDraft();
    WaybillRules::fillParty(m_draft, boxes, p, visibleControls());
    showDraft();
}

void TfmCheckKDD::fillSender(const PartyRow &p)
{
    fillParty(senderSide(), p);
}

void TfmCheckKDD::fillReceiver(const PartyRow &p)
{
    fillParty(receiverSide(), p);
}

void TfmCheckKDD::zdHKRChange()
{
    // No lookup while the default sender loads, while filling, or while showDraft writes the
    // boxes.
    if (m_loadingSender || m_filling || m_showingDraft)
        return;
    const QString name = trimBlanks(controlText(QStringLiteral("zdHKR")));
    if (name.isEmpty())
        return;
    try {
        // A party found under the trimmed name fills the sender side; no match leaves the boxes as
        // typed.
        if (const auto party = m_lookups.senderByName(name))
            fillSender(*party);
    } catch (const DbError &e) {
        qCWarning(lcUi, "sender fill skipped: %s", qUtf8Printable(e.message()));
    }
}

void TfmCheckKDD::zdSKRChange()
{
    if (m_loadingSender || m_filling || m_showingDraft)
        return;
    const QString name = trimBlanks(controlText(QStringLiteral("zdSKR")));
    // The prompt text is the box's starting text, not a receiver name.
    if (name.isEmpty() || name == kReceiverPrompt)
        return;
    try {
        if (const auto party = m_lookups.receiverByName(name))
            fillReceiver(*party);
    } catch (const DbError &e) {
        qCWarning(lcUi, "receiver fill skipped: %s", qUtf8Printable(e.message()));
    }
}

void TfmCheckKDD::provinceChange(QLineEdit *province)
{
    // Skipped while the default sender loads.
    if (m_loadingSender)
        return;
    auto *cities = findChild<QComboBox *>(QStringLiteral("Cb_XS"));
    try {
        // The province box's own text: after a party fill the shared
        // province list may still show another party's province.
        const QStringList list = m_lookups.citiesOf(province->text());
        // Blocked so replacing the cities fires no write-through into a city box; the list's text
        // is kept across the refill.
        const QSignalBlocker block(cities);
        const QString text = cities->currentText();
        cities->clear();
        cities->addItems(list);
        cities->setEditText(text);
    } catch (const DbError &e) {
        qCWarning(lcUi, "city list not refreshed: %s", qUtf8Printable(e.message()));
    }
}

void TfmCheckKDD::receiverCityChange()
{
    // Runs only with the destination-site option on, and not while showDraft writes the boxes.
    if (m_showingDraft || !m_options->ckDestSiteIsCity->isChecked())
        return;
    syncDraft();
    WaybillRules::receiverCityRule(m_draft);
    showDraft();
}

void TfmCheckKDD::handsetChange()
{
    if (m_showingDraft)
        return;
    applyMobileRules();
}

void TfmCheckKDD::applyMobileRules()
{
    syncDraft();
    WaybillRules::applyMobileRules(m_draft, visibleControls());
    showDraft();
}

void TfmCheckKDD::setDateBoxes()
{
    syncDraft();
    WaybillRules::setDateBoxes(m_draft, m_date->date());
    showDraft();
}

void TfmCheckKDD::zdJEDX1Exit()
{
    auto *box = qobject_cast<QLineEdit *>(control(QStringLiteral("zdJEDX1")));
    // The raw typed amount is kept, shown as the tooltip and put back when the box is entered
    // again.
    m_typedAmount = box->text();
    box->setToolTip(m_typedAmount);
    const AmountStyle style = AmountStyle::parse(m_options->cbJEDXFormat->currentText());
    // The lowercase style or a blank amount leaves the text as typed.
    if (style.lowercase || trimBlanks(m_typedAmount).isEmpty())
        return;
    bool isNumber = true;
    // With a capitals style, typing "116.5" and leaving puts the converted text in the box, and
    // entering again shows "116.5".
    const QString converted = style.convert(m_typedAmount, &isNumber);
    // A text the number test lets through ("1.2.3") but that has no
    // capitals is no number either: the typed text stays in the box.
    if (!isNumber || converted.isEmpty()) {
        Messages::inform(QStringLiteral("请输入有效数字，例如：116.5。 不接受全角数字,请尽量用小键盘输入~"),
                         QStringLiteral("提示"), this);
        return;
    }
    box->setText(converted);
}

void TfmCheckKDD::zdJEDX1Enter()
{
    auto *box = qobject_cast<QLineEdit *>(control(QStringLiteral("zdJEDX1")));
    // An empty box stays empty on entry.
    if (box->text().isEmpty())
        return;
    box->setText(m_typedAmount);
    box->selectAll();
}

void TfmCheckKDD::cbJEDXFormatChange()
{
    auto *box = qobject_cast<QLineEdit *>(control(QStringLiteral("zdJEDX1")));
    if (m_typedAmount.isEmpty() && box->text().isEmpty())
        return;
    // The raw amount goes back into the box and is converted again under the new style.
    box->setText(m_typedAmount);
    zdJEDX1Exit();
}

// ---- saving --------------------------------------------------------------------------

void TfmCheckKDD::save()
{
    syncDraft();
    WaybillRecord record(m_db);
    WaybillRecord::Answers answers;
    WaybillRecord::SaveResult result;
    // Each Asking result puts a question to the seller; the answer joins the earlier ones and the
    // save runs again until it ends another way.
    for (;;) {
        result = record.save(m_draft, QDate::currentDate(), answers);
        if (result.status != WaybillRecord::SaveResult::Status::Asking)
            break;
        answers.give(result.question,
                     Messages::ask(result.text, QStringLiteral("单据保存"),
                                   result.asksQuestionIcon ? Messages::Icon::Question : Messages::Icon::Information,
                                   this));
    }
    // A corrected date goes back into the boxes; showing it is no edit.
    {
        // Blocked so a corrected date rewrites no date boxes and marks nothing changed.
        const QSignalBlocker block(m_date);
        showDraft();
    }
    switch (result.status) {
    case WaybillRecord::SaveResult::Status::Saved:
        // The success message is left out when print-and-save runs the save.
        if (m_showSaveMessage)
            Messages::inform(result.text, QStringLiteral("提示"), this);
        setCaption(QStringLiteral("新快递单"));
        break;
    case WaybillRecord::SaveResult::Status::Failed:
        Messages::inform(result.text, QStringLiteral("提示"), this);
        break;
    default:
        break;
    }
}

void TfmCheckKDD::CheckSavesClick()
{
    // A draft already saved is not saved again.
    if (m_draft.isSaved)
        return;
    save();
    // A save attempt enables copying the waybill as a new one.
    m_buttons->btSaveAs->setEnabled(true);
}

void TfmCheckKDD::btSaveAsClick()
{
    // A non-empty answer is the reason the copy was refused; the draft is left as it was.
    if (const QString refused = WaybillRecord::saveAsNew(m_draft); !refused.isEmpty()) {
        Messages::inform(refused, QStringLiteral("提示"), this);
        return;
    }
    const QString caption = QStringLiteral("快递单-") + m_chooser->currentText() + QStringLiteral(" ID=")
        + QString::number(m_draft.recordId);
    // The caption built from title and id is used only if it contains the copy word; otherwise a
    // fixed notice is shown.
    setCaption(caption.contains(QStringLiteral("复制")) ? caption : QStringLiteral("已复制保存过的单据为一张新单~"));
    m_buttons->btSaveAs->setEnabled(false);
}

void TfmCheckKDD::btNewClick()
{
    syncDraft();
    // startNew resets the draft for the next waybill with today's date.
    WaybillRecord::startNew(m_draft, QDate::currentDate());
    {
        const QSignalBlocker block(m_date);
        showDraft();
    }
    // The new waybill counts as unsaved.
    m_draft.isSaved = false;
    setCaption(QStringLiteral("新快递单-ID=-1"));
    m_buttons->btSaveAs->setEnabled(false);
}

void TfmCheckKDD::btPrintAndSaveClick()
{
    // The save message stays silent during the combined action and is turned back on at each way
    // out.
    m_showSaveMessage = false;
    m_lastPrintFailed = false;
    // Clicking runs printbuttonClick at once, so m_lastPrintFailed is set when the click returns.
    m_buttons->printbutton->click();
    // A job the printer or the scheduler did not take leaves the waybill
    // on screen, unsaved, to be printed again; the message said why.
    if (m_lastPrintFailed) {
        m_showSaveMessage = true;
        return;
    }
    m_buttons->CheckSaves->click();
    // A save that failed has said why; the waybill stays as typed (its
    // number too) so the seller can save it again.
    if (!m_draft.isSaved) {
        m_showSaveMessage = true;
        return;
    }
    // The form number is cleared so the next waybill takes the template's next number at its
    // print.
    setControlText(QStringLiteral("zdPJBH"), QString());
    // The saved waybill becomes a new, unsaved copy with the same parties, ready for the next
    // form.
    btSaveAsClick();
    m_buttons->btSaveAs->setEnabled(false);
    m_showSaveMessage = true;
}

bool TfmCheckKDD::openSavedWaybill(int recordId)
{
    std::optional<WaybillTexts> texts;
    try {
        texts = WaybillRecord(m_db).load(recordId);
    } catch (const DbError &e) {
        qCWarning(lcUi, "saved waybill %d not read: %s", recordId, qUtf8Printable(e.message()));
        return false;
    }
    // No saved waybill under that id: nothing changes on screen.
    if (!texts)
        return false;
    // The template first: its tick boxes must exist before they are ticked.
    const QString title = texts->text(QStringLiteral("zdZYYYQC"));
    // The template is chosen first with the handler quiet, then zdZYYYQCChange lays it out once.
    m_filling = true;
    if (m_chooser->findText(title) < 0)
        m_chooser->addItem(title);
    m_chooser->setCurrentIndex(m_chooser->findText(title));
    m_filling = false;
    zdZYYYQCChange();
    // m_filling keeps the fills and change marks quiet while the saved texts are written into the
    // boxes.
    m_filling = true;
    syncDraft();
    // The stored texts and record id go into the draft.
    WaybillRecord::reopened(m_draft, *texts, recordId);
    {
        const QSignalBlocker block(m_date);
        showDraft();
    }
    m_filling = false;
    m_buttons->btSaveAs->setEnabled(true);
    setCaption(QStringLiteral("历史快递单查看（流水号为：") + QString::number(recordId) + QLatin1Char(')'));
    revealTemplateChooser();
    return true;
}

// ---- printing -------------------------------------------------------------------------

// The number of the form the waybill goes onto: an empty box takes the
// template's next number; a typed one that breaks the template's rule is
// printed only when the seller says so. False: do not print.
bool TfmCheckKDD::takeFormNumber(SingleFormNumber &number)
{
    static const QString box = QStringLiteral("zdPJBH");
    try {
        number = FormNumberStore(m_db).forSinglePrint(m_draft.templateId(), m_draft.text(box));
    } catch (const DbError &e) {
        // Numbering never stops a print: the form carries what the box holds.
        qCWarning(lcUi, "form numbers not read: %s", qUtf8Printable(e.message()));
        // The connection is closed after the error.
        m_db.close();
        number = {};
        return true;
    }
    // A problem refuses the print with no question.
    if (!number.problem.isEmpty()) {
        Messages::warn(number.problem, QStringLiteral("快递单单号"), this);
        return false;
    }
    // A warning prints only when the seller answers yes.
    if (!number.warning.isEmpty()
        && !Messages::ask(number.warning + QStringLiteral("\n仍然打印吗？"), QStringLiteral("快递单单号"),
                          Messages::Icon::Question, this))
        return false;
    // Only a number taken from the template is written into the draft and the box; a typed one
    // stays as it was.
    if (number.taken) {
        m_draft.setText(box, number.number);
        setControlText(box, number.number);
    }
    return true;
}

void TfmCheckKDD::printbuttonClick()
{
    // Disabled for the whole print, so a second click cannot start another job; each return path
    // enables it again.
    m_buttons->printbutton->setEnabled(false);
    syncDraft();
    SingleFormNumber number;
    if (!takeFormNumber(number)) {
        // A refused number counts as a failed print, so print-and-save does not save.
        m_lastPrintFailed = true;
        m_buttons->printbutton->setEnabled(true);
        return;
    }
    DraftPrintSource source(m_draft, visibleControls());
    source.setRevealChooser([this] { revealTemplateChooser(); });
    std::unique_ptr<PrintJob> job = m_main.printEngine().makeJob(m_db, source);
    // The job runs its steps in this order: prepare, open the printer, send the form, close.
    job->PrintPrepare();
    job->PrinterTransBegin();
    job->SendCheckToPrinter();
    job->PrinterTransEnd();
    m_lastPrintFailed = job->failed();
    // The form came out: the template's next number moves past it.
    if (job->scheduledJob().isValid() && !number.number.isEmpty()) {
        try {
            FormNumberStore(m_db).consume(m_draft.templateId(), number.number, 1);
        } catch (const DbError &e) {
            qCWarning(lcUi, "next form number not stored: %s", qUtf8Printable(e.message()));
            m_db.close();
        }
    }
    m_buttons->printbutton->setEnabled(true);
}

void TfmCheckKDD::btPreviewClick()
{
    // draft() syncs first, so the preview shows what is on screen.
    showPrintPreview(m_main, {draft()}, visibleControls(), entryWalkPlan(), this);
}

void TfmCheckKDD::pressSinglePrint()
{
    // Clicking the button runs the same handler and guards as a mouse click.
    m_buttons->printbutton->click();
}

void TfmCheckKDD::pressBatchPrint()
{
    m_buttons->btMultiPrintS->click();
}

void TfmCheckKDD::pressCopiesPrint()
{
    m_buttons->btMultiPrintF->click();
}

QString TfmCheckKDD::templateChooserText() const
{
    return m_chooser->currentText();
}

void TfmCheckKDD::revealTemplateChooser()
{
    m_chooser->show();
    m_chooser->raise();
}

QString TfmCheckKDD::controlText(const QString &controlName) const
{
    const QWidget *w = control(controlName);
    return w ? widgetText(w) : QString();
}

bool TfmCheckKDD::controlVisible(const QString &controlName) const
{
    const QWidget *w = control(controlName);
    // False both for an unknown name and for a hidden control.
    return w && !w->isHidden();
}

void TfmCheckKDD::closeEvent(QCloseEvent *event)
{
    m_db.close();
    // Selecting -1 tells the other windows this window no longer holds a template.
    m_main.currentTemplate().select(-1);
    event->accept();
}

} // namespace kdd::ui
