/*
 * Runs design mode for one waybill template at a time: an input widget for each waybill control is
 * laid over the template picture and shows its label instead of data, and an item is picked from
 * the label list or by a click on the picture. The top panel edits the current item's print
 * settings through m_visit (position, font, word break, fit printing), stored as each field is
 * left. The lower panel edits where the input itself lies (InputLayoutStore), singly or by moving
 * every input at once. The constructor builds the widgets, and FormCreate must run before exec to
 * load the first template. Test pages print a draft of the labels; undo and done go back through
 * m_visit and tell CurrentTemplate which templates were visited.
 */
#include "CheckDesign.h"
#include "core/templates/CurrentTemplate.h"

#include "ui/widgets/DesignBoxes.h"
#include "ImageShow.h"
#include "ui/widgets/TemplateSurface.h"
#include "ui/services/AppContext.h"
#include "ui/services/Messages.h"
#include "ui/widgets/BoxText.h"
#include "ui/widgets/PickMark.h"
#include "core/entry/WaybillControls.h"
#include "core/entry/WaybillDraft.h"
#include "core/printing/DraftPrintSource.h"
#include "ui/printing/PrintEngine.h"
#include "core/printing/PrintJob.h"
#include "ui/printing/ShowPrintPreview.h"
#include "core/printing/WalkPlan.h"
#include "core/templates/MaintenanceCommand.h"
#include "core/templates/TemplateStore.h"
#include "ui_CheckDesign.h"
#include "core/util/TextUtils.h"
#include "core/util/Log.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

namespace kdd::ui {

namespace {

// 15970720 as a Windows colour (0x00BBGGRR): the light blue of the inputs
// that are not being adjusted.
const QColor kNormalInput(0xA0, 0xB0, 0xF3);
// Marks the current item's input, and the hidden tick box while the current item is hidden.
const QColor kCurrentInput(Qt::red);
// Background of lbRule, the bar that explains the measurements; a click on it opens the
// measurement diagram.
const QColor kRuleBar(0xFF, 0xFF, 0x80);

// Clicks on the status bar that reveal the maintenance panel.
constexpr int kMaintenanceClicks = 5;

// Caption of every message box this dialog shows.
const QString kCaption = QStringLiteral("提示");
// Shown by fieldExit and needItem when a field or button needs an item and none is current.
const QString kChooseItem = QStringLiteral("请选择左侧需要配置的项目！");

// The Ticked pair is set when the user clicks a box by hand; the other pair is set by fillPanel
// when an item loads.
const QString kWordBreakOff = QStringLiteral("必要时强制换行打印");
// The run of spaces in this caption is the blank that placeOverlays fills with WrapNum.
// placeOverlays measures the same prefix and an eight-space blank, so the caption and that call
// must change together.
const QString kWordBreakOn = QStringLiteral("超过        个汉字强制折行打印,换行字号为:");
const QString kWordBreakTickedOff = QStringLiteral("必要时强制折行打印");
const QString kWordBreakTickedOn = QStringLiteral("超过        个汉字强制折行打印,折行字号为:");
const QString kFitOff = QStringLiteral("必要时等宽打印");
// The nine-space blank here is where FitParam is placed; placeOverlays measures this same prefix
// and blank.
const QString kFitOn = QStringLiteral("(邮编等)分格等宽打印,格子宽         个0.1毫米.");

// Joins three help groups with an empty line between them; showEvent shows the result once, on the
// first show.
QString helpText()
{
    const QStringList groups = {
        QStringLiteral(":)提示：仅在模板细节更改时才需进入设计模式，比如：\n"
                       "   1、调整打印项目的字号和字体,设置某个项目必要时回行打印；\n"
                       "   2、调整某个项目的打印位置（打印位置改变请设置打印距左和距顶参数，仅仅移动是不够的）；\n"
                       "   3、增加自定义打印项目（最多5个）；\n"
                       "   4、单据模板变化了，你可以自己调整适应，但是建议你找砚舟要新模板包。"),
        QStringLiteral("以下情况，是跟您的打印机挡板及特性相关的，请进入“打印设置-整体打印偏移调整”中设置：\n"
                       "   1、打印整体（所有的项目）向上或下偏离；\n"
                       "   2、打印整体（所有的项目）向左或右偏离；"),
        QStringLiteral("由于个人水平有限，模板设计调整目前还不太直观，但后续会跟进免费升级，敬请谅解关注~"),
    };
    return groups.join(QStringLiteral("\n\n"));
}

// All three roles are set so one call colours line edits (Base), combo boxes (Button) and labels
// or check boxes (Window). The last two need autoFillBackground before Window shows.
void setBackground(QWidget *w, const QColor &color)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Window, color);
    p.setColor(QPalette::Button, color);
    w->setPalette(p);
}

// Puts a number box into the blank of a check box's caption, after the
// text before the blank.
void placeInBlank(QCheckBox *box, QWidget *number, const QString &before, const QString &blank)
{
    // The caption's start comes from the style's contents rect, so the check mark's width is
    // already skipped before the width of `before` is added.
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    const QFontMetrics metrics(box->font());
    const int x = contents.left() + metrics.horizontalAdvance(before);
    const int width = metrics.horizontalAdvance(blank);
    // The box is no taller than the check box and is centred in it vertically. For example, a 22
    // px check box and a 20 px hint give y = 1.
    const int height = qMin(box->height(), number->sizeHint().height());
    // The point is mapped into the number box's parent, since the number box need not be a child
    // of the check box. Qt expects that parent to be an ancestor of the check box.
    const QPoint at = box->mapTo(number->parentWidget(), QPoint(x, (box->height() - height) / 2));
    number->setGeometry(at.x(), at.y(), width, height);
    // Raised so the number box lies over the caption's blank instead of under it.
    number->raise();
}

// A half-typed box (nothing in it) is left, not stored.
bool isBlankBox(const QWidget *w)
{
    // Text is trimmed, so a box holding only spaces also counts as blank. Any widget that is
    // neither a spin box nor a combo box is never blank.
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->text().trimmed().isEmpty();
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentText().trimmed().isEmpty();
    return false;
}

} // namespace

// m_db is this dialog's own named connection, and m_visit works on it. The destructor and done
// both close that connection.
TfmCheckDesign::TfmCheckDesign(AppContext &main, QWidget *parent)
    : QDialog(parent)
    , m_main(main)
    , m_db(main.programFolder(), QStringLiteral("TfmCheckDesign"))
    , ui(std::make_unique<Ui::TfmCheckDesign>())
    , m_visit(m_db, main.programFolder())
{
    ui->setupUi(this);
    // open() makes the dialog on the stack, so it must not delete itself when closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setModal(true);

    // Each number box gets its typing range from DesignVisit::range and a first value, such as 10
    // for the font size and 20 for WrapNum. These values show until an item's settings are loaded.
    const struct
    {
        DesignSpinBox *box;
        DesignNumber number;
        int initial;
    } numbers[] = {{ui->ctlX, DesignNumber::Left, 0},         {ui->ctlY, DesignNumber::Top, 0},
                   {ui->CtlFontSize, DesignNumber::FontSize, 10}, {ui->WrapNum, DesignNumber::WrapNum, 20},
                   {ui->edtBreakFontSize, DesignNumber::BreakFontSize, 10},
                   {ui->FitParam, DesignNumber::FitParam, 35}, {ui->leX, DesignNumber::BoxLeft, 30},
                   {ui->leY, DesignNumber::BoxTop, 30},       {ui->leH, DesignNumber::BoxHeight, 14},
                   {ui->leW, DesignNumber::BoxWidth, 20}};
    for (const auto &n : numbers) {
        const NumberRange range = DesignVisit::range(n.number);
        n.box->setTypingRange(range.minimum, range.maximum);
        n.box->showValue(n.initial);
    }

    QPalette rule = ui->lbRule->palette();
    rule.setColor(QPalette::Window, kRuleBar);
    ui->lbRule->setPalette(rule);

    ui->panelImgBg->setAutoFillBackground(true);
    // The picture is a scaled label under the inputs. Its event filter sends a click on bare
    // picture to the item list, and its context menu holds the test page and close actions.
    m_picture = new QLabel(ui->panelImgBg);
    m_picture->setObjectName(QStringLiteral("bgImage"));
    m_picture->setScaledContents(true);
    m_picture->installEventFilter(this);
    m_picture->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *testPrint = new QAction(QStringLiteral("打印效果测试页"), m_picture);
    testPrint->setObjectName(QStringLiteral("nTestPrint"));
    auto *testPreview = new QAction(QStringLiteral("测试页预览"), m_picture);
    testPreview->setObjectName(QStringLiteral("nTestPreview"));
    auto *closeDesign = new QAction(QStringLiteral("结束设置"), m_picture);
    closeDesign->setObjectName(QStringLiteral("nClose"));
    m_picture->addActions({testPrint, testPreview, closeDesign});
    connect(testPrint, &QAction::triggered, this, &TfmCheckDesign::nTestPrintClick);
    connect(testPreview, &QAction::triggered, this, &TfmCheckDesign::nTestPreviewClick);
    // close() on a QDialog ends in done(), so this action also asks whether to keep the changes.
    connect(closeDesign, &QAction::triggered, this, &QDialog::close);

    // The inputs exist before the template surface is built on the same panel and picture.
    // connectPanel runs last, once every widget it watches exists.
    buildInputs();
    buildStatusBar();
    m_surface = std::make_unique<TemplateSurface>(this, ui->panelImgBg, m_picture, m_db, main.programFolder());
    connectPanel();
}

// Closes the connection again in case done() did not run.
TfmCheckDesign::~TfmCheckDesign()
{
    m_db.close();
}

void TfmCheckDesign::open(AppContext &main, QWidget *parent)
{
    // Modal and on the stack: the window lives only as long as exec() runs.
    TfmCheckDesign window(main, parent);
    window.FormCreate();
    window.exec();
}

// ---- building -------------------------------------------------------------------

void TfmCheckDesign::buildInputs()
{
    // Makes one widget per entry of WaybillControls::all(), chosen by its kind, and keys each in
    // m_inputs by its lower-cased name.
    QWidget *panel = ui->panelImgBg;
    const auto add = [this](QWidget *w, const QString &name) {
        w->setObjectName(name);
        // The inputs on the picture only show their labels: a click makes
        // one current, Tab walks the boxes the seller types into.
        w->setFocusPolicy(Qt::ClickFocus);
        // Inner parts, such as a spin box's or combo box's line edit, also lose Tab focus, so Tab
        // does not step into them.
        for (QWidget *part : w->findChildren<QWidget *>())
            if (part->focusPolicy() & Qt::TabFocus)
                part->setFocusPolicy(Qt::ClickFocus);
        // Every input starts hidden at 1×1.
        w->setGeometry(0, 0, 1, 1);
        w->hide();
        w->installEventFilter(this);
        // Keys are lower-cased, so input() and m_labelOfControl match names whatever their case.
        m_inputs.insert(name.toLower(), w);
        paintControlStyle(w, false);
    };
    for (const WaybillControl &c : WaybillControls::all()) {
        switch (c.kind) {
        case ControlKind::Edit: {
            auto *edit = new QLineEdit(panel);
            edit->setReadOnly(true);
            add(edit, c.name);
            break;
        }
        case ControlKind::Memo: {
            auto *memo = new QPlainTextEdit(panel);
            memo->setReadOnly(true);
            memo->setTabChangesFocus(true);
            // Clicks on a memo land on its viewport; eventFilter maps that viewport to the memo
            // through its parent.
            memo->viewport()->installEventFilter(this);
            add(memo, c.name);
            break;
        }
        case ControlKind::DropDown: {
            auto *combo = new QComboBox(panel);
            combo->setEditable(true);
            // NoInsert keeps typed text from being added to the item list.
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->lineEdit()->installEventFilter(this);
            add(combo, c.name);
            break;
        }
        case ControlKind::Chooser: {
            // The template box shows the template; its chooser is laid over
            // it when it is entered.
            auto *box = new QLineEdit(panel);
            // If more than one control is a Chooser, m_templateBox keeps the last one.
            box->setReadOnly(true);
            add(box, c.name);
            m_templateBox = box;
            break;
        }
        case ControlKind::DatePicker:
            m_date = new QDateEdit(QDate::currentDate(), panel);
            m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            add(m_date, c.name);
            break;
        case ControlKind::PickMark: {
            auto *mark = new PickMark(c.name, c.label, panel);
            mark->setFocusPolicy(Qt::ClickFocus);
            add(mark, c.name);
            // A PickMark becomes the current item through its own clicked signal; eventFilter
            // skips PickMarks for this reason.
            connect(mark, &PickMark::clicked, this, [this, mark] { listCtlLabelClick(mark); });
            break;
        }
        case ControlKind::TickBoxes:
            break;   // made by the template surface for each template
        }
    }
    // One hidden combo box lists every design template (filled in FormCreate). showChooser lays it
    // over the template box, and picking an entry switches the template.
    m_chooser = new QComboBox(panel);
    m_chooser->setObjectName(QStringLiteral("CB_yhzc"));
    m_chooser->hide();
    m_chooser->installEventFilter(this);
    connect(m_chooser, &QComboBox::activated, this, &TfmCheckDesign::chooserActivated);
}

void TfmCheckDesign::buildStatusBar()
{
    // Clicks on the bar and on its label are counted by statusBarClick to reveal the maintenance
    // panel.
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(QStringLiteral("StatusBar1"));
    m_statusBar->setSizeGripEnabled(false);
    m_status = new QLabel(QStringLiteral("没有选中调整项目！"), m_statusBar);
    m_status->setObjectName(QStringLiteral("stCurrent"));
    m_status->setMinimumWidth(260);
    m_statusBar->addWidget(m_status, 1);
    m_statusBar->installEventFilter(this);
    m_status->installEventFilter(this);
    // Row 3 of the main grid, across both columns, under the panels and the picture.
    ui->mainLayout->addWidget(m_statusBar, 3, 0, 1, 2);
}

void TfmCheckDesign::connectPanel()
{
    // Back on the settings page with no item chosen, the focus would land
    // in 距左 and leaving it would ask for an item, even for a click on the
    // picture: the item list takes it instead, without that question.
    connect(ui->topPanel, &QTabWidget::currentChanged, this, [this](int page) {
        // m_quietExit makes eventFilter skip FocusOut handling while the focus moves here.
        if (page != 0 || m_current)
            return;
        m_quietExit = true;
        ui->listCtlLabel->setFocus(Qt::OtherFocusReason);
        m_quietExit = false;
    });
    connect(ui->listCtlLabel, &QListWidget::itemClicked, this, [this] { listCtlLabelClick(ui->listCtlLabel); });
    // Keys that select another label select its item too; the list taking
    // the focus only marks its first row and selects nothing.
    connect(ui->listCtlLabel, &QListWidget::itemSelectionChanged, this, [this] {
        // m_selectingInList marks selection changes the code makes itself. Comparing with
        // m_listItemShown keeps the item already shown from being loaded twice.
        if (!m_selectingInList && !ui->listCtlLabel->selectedItems().isEmpty()
            && ui->listCtlLabel->currentItem() != m_listItemShown)
            listCtlLabelClick(ui->listCtlLabel);
    });

    connect(ui->btSaveCheck, &QPushButton::clicked, this, &TfmCheckDesign::btSaveCheckClick);
    connect(ui->btPrtTop, &QPushButton::clicked, this, &TfmCheckDesign::btPrtTopClick);
    connect(ui->btPrtBottom, &QPushButton::clicked, this, &TfmCheckDesign::btPrtBottomClick);
    connect(ui->btPrtLeft, &QPushButton::clicked, this, &TfmCheckDesign::btPrtLeftClick);
    connect(ui->btPrtRight, &QPushButton::clicked, this, &TfmCheckDesign::btPrtRightClick);
    connect(ui->btPrintMove, &QPushButton::clicked, this, &TfmCheckDesign::runOffsetWindow);
    connect(ui->btTestPrint, &QPushButton::clicked, this, &TfmCheckDesign::nTestPrintClick);
    connect(ui->btTestPreview, &QPushButton::clicked, this, &TfmCheckDesign::nTestPreviewClick);
    auto *previewKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F2), this);
    connect(previewKey, &QShortcut::activated, ui->btTestPreview, &QPushButton::click);
    connect(ui->btUndo, &QPushButton::clicked, this, &TfmCheckDesign::btUndoClick);

    // Ticking by hand shows or hides the number boxes; loading an item
    // ticks them without these captions.
    connect(ui->ckWordBreak, &QCheckBox::clicked, this, [this](bool on) {
        setWordBreak(on, on ? kWordBreakTickedOn : kWordBreakTickedOff);
    });
    connect(ui->ckFitPrint, &QCheckBox::clicked, this, [this](bool on) { setFitPrint(on, on ? kFitOn : kFitOff); });

    // m_loading is true while fillPanel fills the box, so loading an item never shows this
    // message. Only a change with no item does.
    connect(ui->CtlFontSize, &QSpinBox::valueChanged, this, [this] {
        if (!m_current && !m_loading)
            Messages::inform(QStringLiteral("请先点击要设置字体的项目,不可见项目在左侧列表点击。"), kCaption, this);
    });
    // The samples are rebuilt only while their panel is open, and then shown again on top.
    connect(ui->CtlFontName, &QComboBox::currentTextChanged, this, [this] {
        if (!ui->pnlFontSample->isHidden()) {
            ui->pnlFontSample->hide();
            refreshFontSamples();
            ui->pnlFontSample->show();
            ui->pnlFontSample->raise();
        }
    });

    // Fields whose leaving stores the print settings.
    auto *digits = new DigitKeyFilter(this);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->ctlX, ui->ctlY, ui->CtlFontSize, ui->CtlFontName,
                                                        ui->WrapNum, ui->edtBreakFontSize, ui->FitParam, ui->ckBold,
                                                        ui->ckItalic, ui->ckUnderLine, ui->ckWordBreak, ui->ckFitPrint})
        w->installEventFilter(this);
    // Focus leaves through the combo box's own line edit; eventFilter maps that line edit back to
    // CtlFontName.
    ui->CtlFontName->lineEdit()->installEventFilter(this);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->CtlFontSize, ui->WrapNum, ui->edtBreakFontSize,
                                                        ui->FitParam, ui->leX, ui->leY, ui->leW, ui->leH})
        w->installEventFilter(digits);
    // Watching both the box and its inner line edit lets a focus change or a click into the text
    // run layoutBoxExit.
    for (DesignSpinBox *box : {ui->leX, ui->leY, ui->leW, ui->leH}) {
        box->installEventFilter(this);
        if (auto *edit = box->findChild<QLineEdit *>())
            edit->installEventFilter(this);
    }
    ui->ckWordBreak->installEventFilter(this);
    ui->ckFitPrint->installEventFilter(this);

    // The labels that explain the measurements, and the font samples.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->lbRule, ui->lbLeft, ui->lbTop, ui->lbAlert, ui->lbFont,
                                                        ui->pnlFontSample})
        w->installEventFilter(this);
    // Samples are named lbSample6 to lbSample14; any that does not exist is skipped.
    for (int size = 6; size <= 14; ++size)
        if (auto *sample = findChild<QLabel *>(QStringLiteral("lbSample%1").arg(size)))
            sample->installEventFilter(this);
    refreshFontSamples();

    // Input layout.
    connect(ui->btHJia, &QPushButton::clicked, this, &TfmCheckDesign::btHJiaClick);
    connect(ui->btHJian, &QPushButton::clicked, this, &TfmCheckDesign::btHJianClick);
    connect(ui->btWJia, &QPushButton::clicked, this, &TfmCheckDesign::btWJiaClick);
    connect(ui->btWJian, &QPushButton::clicked, this, &TfmCheckDesign::btWJianClick);
    connect(ui->btRunU, &QPushButton::clicked, this, &TfmCheckDesign::btRunUClick);
    connect(ui->btRunD, &QPushButton::clicked, this, &TfmCheckDesign::btRunDClick);
    connect(ui->btRunL, &QPushButton::pressed, this, &TfmCheckDesign::btRunLClick);
    connect(ui->btRunR, &QPushButton::clicked, this, &TfmCheckDesign::btRunRClick);
    connect(ui->ckHidden, &QCheckBox::clicked, this, &TfmCheckDesign::ckHiddenClick);
    connect(ui->ckAllMove, &QCheckBox::clicked, this, &TfmCheckDesign::ckAllMoveClick);
    connect(ui->btSaveFace, &QPushButton::clicked, this, &TfmCheckDesign::btSaveFaceClick);
    // The slider sets the step, in the same units as the layout boxes, that arrow and the move-all
    // save use.
    connect(ui->barMM, &QSlider::valueChanged, this,
            [this](int step) { ui->lbStepValue->setText(QString::number(step)); });

    // Maintenance.
    connect(ui->btRunSQL, &QPushButton::clicked, this, &TfmCheckDesign::btRunSQLClick);
    connect(ui->btShowID, &QPushButton::clicked, this, &TfmCheckDesign::btShowIDClick);
}

// ---- opening ------------------------------------------------------------------------

void TfmCheckDesign::FormCreate()
{
    // An id handed over by the entry window is taken once. With none, or with 0 or less, the
    // surface picks a default id and is given a callback that runs the nShowHiden command.
    const int entryTemplate = m_main.currentTemplate().takeOpening();
    const int id = entryTemplate > 0 ? entryTemplate : m_surface->getDefaultDHDID([this] {
        m_main.runCommand(QStringLiteral("nShowHiden"));
    });
    // Read before loading; used only if the template box is still empty afterwards.
    const QString describe = m_surface->getDefaultNameById(id);
    m_date->setDate(QDate::currentDate());
    {
        // Signals are blocked so that refilling the chooser does not look like a choice.
        const QSignalBlocker block(m_chooser);
        m_chooser->clear();
        m_chooser->addItems(TemplateStore(m_db).designTypeNameList());
    }
    // The surface is given the id before loadTemplate shows that template.
    m_surface->setCurrentTemplate(id);
    loadTemplate(id);
    auto *box = qobject_cast<QLineEdit *>(m_templateBox);
    if (box->text().isEmpty())
        box->setText(describe);
    setCaptionFor(box->text());
    // Order matters: fillItemList builds m_labelOfControl, and labelInputs needs it. The
    // labelInputs call inside loadTemplate ran before the map was filled on first opening.
    fillItemList();
    labelInputs();
    fillFontBox();
    // No item is current when the window opens.
    clearCurrentItem();
}

void TfmCheckDesign::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The number boxes are placed once the dialog has its final geometry.
    placeOverlays();
    if (m_helpShown)
        return;
    m_helpShown = true;
    ui->listCtlLabel->setFocus(Qt::OtherFocusReason);
    // Delayed to the event loop so the help appears over a dialog that is already on screen.
    QTimer::singleShot(0, this, [this] { Messages::inform(helpText(), kCaption, this); });
}

void TfmCheckDesign::fillItemList()
{
    // Signals are blocked so that clearing and refilling never fires itemSelectionChanged, which
    // would select an item.
    const QStringList labels = m_surface->ALoadCheckItems();
    const QSignalBlocker block(ui->listCtlLabel);
    ui->listCtlLabel->clear();
    // The items it pointed at were just deleted.
    m_listItemShown = nullptr;
    for (const QString &label : labels) {
        auto *item = new QListWidgetItem(label, ui->listCtlLabel);
        item->setToolTip(label);   // long labels are cut at the list's edge
    }
    m_labelOfControl.clear();
    TemplateStore store(m_db);
    for (const QString &label : labels) {
        // When several labels name the same control, the first one kept in the list wins. A label
        // with no control name is skipped.
        const QString name = store.controlNameForLabel(label).toLower();
        if (!name.isEmpty() && !m_labelOfControl.contains(name))
            m_labelOfControl.insert(name, label);
    }
}

void TfmCheckDesign::labelInputs()
{
    // Each input shows its label instead of data; the template box keeps
    // showing the template, the tick options their captions.
    for (auto it = m_labelOfControl.constBegin(); it != m_labelOfControl.constEnd(); ++it) {
        // Inputs with no label, and the template box, keep what they show.
        QWidget *w = input(it.key());
        if (!w || w == m_templateBox)
            continue;
        const QString &label = it.value();
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(label);
            edit->setReadOnly(true);
            edit->setCursorPosition(0);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            combo->setEditText(label);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            memo->setPlainText(label);
            memo->setReadOnly(true);
        } else if (auto *mark = qobject_cast<PickMark *>(w)) {
            // A PickMark shows no text, so its label goes only to the tooltip.
            mark->setToolTip(label);
        } else if (auto *text = qobject_cast<QLabel *>(w)) {
            text->setText(label);
        }
    }
}

void TfmCheckDesign::fillFontBox()
{
    const QString typed = ui->CtlFontName->currentText();
    const QSignalBlocker block(ui->CtlFontName);
    ui->CtlFontName->clear();
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    // Families are sorted case-insensitively and then added last to first, so the box lists them
    // in reverse order. Names that start with '@' are left out.
    for (qsizetype i = families.size() - 1; i >= 0; --i)
        if (!families.at(i).startsWith(QLatin1Char('@')))
            ui->CtlFontName->addItem(families.at(i));
    // Whatever was typed before the refill stays in the edit field.
    ui->CtlFontName->setEditText(typed);
}

// ---- template -----------------------------------------------------------------------

int TfmCheckDesign::currentTemplate() const
{
    // Returns 0 while the surface does not exist yet, which is during construction.
    return m_surface ? m_surface->currentTemplate() : 0;
}

// Lookup is case-insensitive. Names that are not built inputs are searched among the surface's
// controls on the panel.
QWidget *TfmCheckDesign::input(const QString &name) const
{
    if (QWidget *w = m_inputs.value(name.toLower()))
        return w;
    // The tick options belong to the template.
    return TemplateSurface::findControl(ui->panelImgBg, name);
}

void TfmCheckDesign::loadTemplate(int id)
{
    // The current item is cleared first, since the old template's tick boxes may go away when the
    // new one is shown.
    clearCurrentItem();
    // At (2, 2), inside the 4 px of margin that layoutWindow adds to the panel's height.
    m_picture->move(2, 2);
    m_surface->showTemplate(id);
    // Every template shown here is told it changed when the dialog ends.
    m_visitedTemplates.insert(id);
    // A click on a tick option makes it the current item (and ticks it,
    // so the test page shows its mark).
    for (QCheckBox *box : m_surface->tickBoxes()) {
        // The surface makes tick boxes for each template, so the filter and focus policy are set
        // again on every load.
        box->installEventFilter(this);
        box->setFocusPolicy(Qt::ClickFocus);
    }
    // The picture goes under every input laid over it.
    m_picture->lower();
    const QSize picture = layoutWindow();
    labelInputs();
    try {
        // The visit records the template and picture size, which it uses for undo and for keeping
        // inputs on the picture. On a database error the connection is closed, and design still
        // goes on without that.
        m_visit.showTemplate(id, picture);
    } catch (const DbError &e) {
        qCWarning(lcUi, "design mode cannot undo template %d: %s", id, qUtf8Printable(e.message()));
        m_db.close();
    }
    m_status->setText(QStringLiteral("没有选中调整项目！"));
}

QSize TfmCheckDesign::layoutWindow()
{
    // With no row, or when reading fails, a 780×420 picture is assumed.
    std::optional<TemplateRow> row;
    try {
        row = TemplateStore(m_db).templateRow(currentTemplate());
    } catch (const DbError &e) {
        qCWarning(lcUi, "design mode template row not read: %s", qUtf8Printable(e.message()));
    }
    const int pictureWidth = row ? row->tWidth : 780;
    const int pictureHeight = row ? row->tHeight : 420;
    // The settings panel needs its room even over a narrow picture.
    const int width = qMax(pictureWidth, ui->topPanel->minimumSizeHint().width());
    // For example, a 700 px picture and a 760 px panel hint make the panel, rule bar and picture
    // panel all 760 wide. The panel is 4 px taller than the picture.
    ui->topPanel->setFixedWidth(width);
    ui->lbRule->setFixedWidth(width);
    ui->lbRule->setFixedHeight(ui->lbRule->heightForWidth(width));
    ui->panelImgBg->setFixedSize(width, pictureHeight + 4);
    // Only the default size is applied to the picture here.
    if (!row)
        m_picture->setGeometry(2, 2, pictureWidth, pictureHeight);
    layout()->activate();
    adjustSize();
    placeOverlays();
    return {pictureWidth, pictureHeight};
}

void TfmCheckDesign::setCaptionFor(const QString &describe)
{
    setWindowTitle(QStringLiteral("快递单设计调整（") + describe + QStringLiteral("）-ID=")
                   + QString::number(currentTemplate()));
}

void TfmCheckDesign::switchTemplate(const QString &describe)
{
    auto *box = qobject_cast<QLineEdit *>(m_templateBox);
    // Choosing the template already shown reloads nothing.
    if (describe == box->text())
        return;
    // A field being typed into is stored against the old template's item before the switch.
    flushFocusedField();
    box->setText(describe);
    m_surface->getCheckTypeIDByDescribe(describe);
    // The surface's template is read after getCheckTypeIDByDescribe runs, and that template is
    // loaded.
    loadTemplate(currentTemplate());
    setCaptionFor(describe);
}

void TfmCheckDesign::showChooser()
{
    // Laid exactly over the template box, so it looks like the box opening.
    m_chooser->setGeometry(m_templateBox->geometry());
    {
        const QSignalBlocker block(m_chooser);
        // Signals are blocked while the shown template is selected; a text not in the list gives
        // index -1.
        m_chooser->setCurrentIndex(m_chooser->findText(qobject_cast<QLineEdit *>(m_templateBox)->text()));
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    // 26 rows on a primary screen 1000 px tall or less, otherwise 35.
    m_chooser->setMaxVisibleItems(screen && screen->size().height() <= 1000 ? 26 : 35);
    m_chooser->show();
    m_chooser->raise();
    m_chooser->setFocus(Qt::OtherFocusReason);
}

void TfmCheckDesign::chooserActivated(int index)
{
    const QString describe = m_chooser->itemText(index);
    m_chooser->hide();
    switchTemplate(describe);
    ui->listCtlLabel->setFocus(Qt::OtherFocusReason);
}

// ---- items ----------------------------------------------------------------------------

void TfmCheckDesign::clearCurrentItem()
{
    if (m_current)
        paintControlStyle(m_current, false);
    // Guarded so that clearing the row does not reselect through itemSelectionChanged.
    m_selectingInList = true;
    ui->listCtlLabel->setCurrentRow(-1);
    ui->listCtlLabel->clearSelection();
    m_selectingInList = false;
    m_current = nullptr;
    m_previous = nullptr;
    m_currentLabel.clear();
    m_listItemShown = nullptr;
    ui->leName->clear();
    m_visit.clearItem();
}

void TfmCheckDesign::paintControlStyle(QWidget *control, bool highlighted)
{
    if (!control)
        return;
    // A PickMark shows the highlight only as its outline colour; no background is set.
    if (auto *mark = qobject_cast<PickMark *>(control)) {
        mark->setOutlineColor(highlighted ? kCurrentInput : QColor(Qt::blue));
        return;
    }
    if (qobject_cast<QLineEdit *>(control) || qobject_cast<QPlainTextEdit *>(control)
        || qobject_cast<QComboBox *>(control) || qobject_cast<QLabel *>(control)
        || qobject_cast<QCheckBox *>(control)) {
        // Labels and check boxes paint the Window colour only with autoFillBackground. Widgets of
        // other types are left unpainted.
        if (qobject_cast<QLabel *>(control) || qobject_cast<QCheckBox *>(control))
            control->setAutoFillBackground(true);
        setBackground(control, highlighted ? kCurrentInput : kNormalInput);
    }
}

void TfmCheckDesign::listCtlLabelClick(QObject *sender)
{
    // Selects the current item for a click in the list (sender is the list) or on a widget of the
    // picture. It then syncs the list, highlights the widget, and loads its print settings through
    // m_visit.
    if (!sender) {
        Messages::inform(QStringLiteral("输入项目获取失败！"), kCaption, this);
        return;
    }
    QListWidget *list = ui->listCtlLabel;
    // With an empty list nothing is selected, not even by a click on the picture.
    if (list->count() == 0)
        return;
    m_selectingInList = true;
    // A list with no current row starts at row 0, so the list route below always has an item.
    if (list->currentRow() < 0)
        list->setCurrentRow(0);
    m_selectingInList = false;

    QWidget *item = nullptr;
    if (sender == list) {
        // The label is resolved to its control by the surface; a label with no control gives null
        // and the message below.
        item = m_surface->getControlByLabel(list->currentItem()->text());
    } else {
        item = qobject_cast<QWidget *>(sender);
        // The list follows a click on the picture, so every message and a
        // new row name the item that was clicked.
        if (item) {
            // A widget with no label, or a label missing from the list, leaves the list with no
            // current row.
            const QString label = m_labelOfControl.value(item->objectName().toLower());
            const QList<QListWidgetItem *> found = label.isEmpty()
                ? QList<QListWidgetItem *>()
                : list->findItems(label, Qt::MatchExactly);
            m_selectingInList = true;
            if (!found.isEmpty())
                list->setCurrentItem(found.first());
            else
                list->setCurrentRow(-1);
            m_selectingInList = false;
        }
    }
    if (!item) {
        Messages::inform(QStringLiteral("找不到对应的项目定义~~"), kCaption, this);
        return;
    }
    if (list->currentItem() && list->currentRow() >= 0) {
        m_currentLabel = list->currentItem()->text();
    } else {
        // Without a list row, the label is the tick box's text, or else the control's defined
        // label, or else the object name.
        const WaybillControl *c = WaybillControls::find(item->objectName());
        auto *tick = qobject_cast<QCheckBox *>(item);
        m_currentLabel = tick ? tick->text() : c ? c->label : item->objectName();
    }

    // Only a real row counts as shown, so a later key selection in the list is not mistaken for
    // it.
    m_listItemShown = list->currentRow() >= 0 ? list->currentItem() : nullptr;
    m_previous = m_current;
    m_current = item;
    item->raise();
    ui->leName->setText(item->objectName());
    if (m_previous && m_previous != item)
        paintControlStyle(m_previous, false);
    paintControlStyle(item, true);
    ui->pnlFontSample->hide();

    // m_loading stays true until each return below, so fieldExit and the font-size message ignore
    // the panel being filled.
    m_loading = true;
    const QString name = item->objectName();
    if (item->isHidden()) {
        // setChecked emits no clicked signal, so ckHiddenClick does not run here.
        ui->ckHidden->setChecked(true);
        setBackground(ui->ckHidden, kCurrentInput);
        // Big enough to be seen and clicked once shown again.
        QRect g = item->geometry();
        // For example, a hidden input of 10×8 becomes 25×15 and keeps its top-left corner.
        if (g.width() < 20)
            g.setWidth(25);
        if (g.height() < 15)
            g.setHeight(15);
        item->setGeometry(g);
    } else {
        ui->ckHidden->setChecked(false);
        ui->ckHidden->setPalette(QPalette());
    }
    showPlace(item);

    // The panel's values go along with the selection. If reading fails, the selection keeps its
    // default and the connection is closed.
    DesignVisit::Selection selection;
    try {
        selection = m_visit.select(name, m_currentLabel, panelValues());
    } catch (const DbError &e) {
        qCWarning(lcUi, "print item %s not read: %s", qUtf8Printable(name), qUtf8Printable(e.message()));
        m_db.close();
    }
    // NoPrintSettings marks hidden-box colouring again and leaves the panel as it was.
    if (selection.loaded == DesignVisit::Loaded::NoPrintSettings) {
        setBackground(ui->ckHidden, kCurrentInput);
        m_status->setText(QStringLiteral("当前调整:") + m_currentLabel);
        m_loading = false;
        return;
    }
    if (selection.loaded == DesignVisit::Loaded::NoRow) {
        // The panel keeps what it showed; the first store makes the row.
        m_status->setText(QStringLiteral("还没有该项打印配置信息！"));
        m_loading = false;
        return;
    }
    // Only a loaded row reaches the panel.
    fillPanel(selection.panel);
    m_status->setText(QStringLiteral("当前调整:") + m_currentLabel);
    m_loading = false;
}

void TfmCheckDesign::showPlace(QWidget *control)
{
    const QRect g = control->geometry();
    ui->leX->showValue(g.x());
    ui->leY->showValue(g.y());
    ui->leW->showValue(g.width());
    ui->leH->showValue(g.height());
}

void TfmCheckDesign::fillPanel(const PrintPanelValues &p)
{
    ui->ctlX->showValue(p.ctlX);
    ui->ctlY->showValue(p.ctlY);
    ui->CtlFontSize->showValue(p.fontSize);
    ui->CtlFontName->setEditText(p.fontName);
    ui->ckBold->setChecked(p.bold);
    ui->ckItalic->setChecked(p.italic);
    ui->ckUnderLine->setChecked(p.underline);
    ui->edtBreakFontSize->showValue(p.breakFontSize);
    ui->WrapNum->showValue(p.wrapNum);
    setWordBreak(p.wordBreak, p.wordBreak ? kWordBreakOn : kWordBreakOff);
    ui->FitParam->showValue(p.fitParam);
    setFitPrint(p.fitPrint, p.fitPrint ? kFitOn : kFitOff);
}

void TfmCheckDesign::setWordBreak(bool on, const QString &caption)
{
    // Setting the box and its caption also shows or hides the number boxes that belong to it.
    ui->ckWordBreak->setChecked(on);
    ui->ckWordBreak->setText(caption);
    ui->WrapNum->setVisible(on);
    ui->edtBreakFontSize->setVisible(on);
    // The blank moves with the caption's text, so the boxes are placed again.
    placeOverlays();
}

void TfmCheckDesign::setFitPrint(bool on, const QString &caption)
{
    ui->ckFitPrint->setChecked(on);
    ui->ckFitPrint->setText(caption);
    ui->FitParam->setVisible(on);
    placeOverlays();
}

void TfmCheckDesign::placeOverlays()
{
    // The group's layout is activated first, so the check boxes are measured at their current
    // geometry.
    ui->gbPrint->layout()->activate();
    placeInBlank(ui->ckWordBreak, ui->WrapNum, QStringLiteral("超过"), QStringLiteral("        "));
    placeInBlank(ui->ckFitPrint, ui->FitParam, QStringLiteral("(邮编等)分格等宽打印,格子宽"),
                 QStringLiteral("         "));
}

// ---- print settings ---------------------------------------------------------------------

PrintPanelValues TfmCheckDesign::panelValues() const
{
    PrintPanelValues p;
    // Positions keep their fractions through exactValue; sizes and counts are whole values.
    p.ctlX = ui->ctlX->exactValue();
    p.ctlY = ui->ctlY->exactValue();
    p.fontName = ui->CtlFontName->currentText();
    p.fontSize = ui->CtlFontSize->value();
    p.bold = ui->ckBold->isChecked();
    p.italic = ui->ckItalic->isChecked();
    p.underline = ui->ckUnderLine->isChecked();
    p.wordBreak = ui->ckWordBreak->isChecked();
    p.wrapNum = ui->WrapNum->value();
    p.breakFontSize = ui->edtBreakFontSize->value();
    p.fitPrint = ui->ckFitPrint->isChecked();
    p.fitParam = ui->FitParam->value();
    return p;
}

void TfmCheckDesign::btSaveCheckClick()
{
    storePanel(false);
}

void TfmCheckDesign::storeSilently()
{
    storePanel(true);
}

void TfmCheckDesign::storePanel(bool onLeave)
{
    DesignVisit::Stored stored;
    try {
        // onLeave selects the visit's store for a left field; the Save button uses its plain
        // store.
        stored = onLeave ? m_visit.storeOnLeave(panelValues()) : m_visit.store(panelValues());
    } catch (const DbError &e) {
        qCWarning(lcUi, "print settings of %s not stored: %s", qUtf8Printable(m_visit.itemName()),
                  qUtf8Printable(e.message()));
        m_db.close();
        Messages::inform(QStringLiteral("保存设置失败！"), kCaption, this);
        return;
    }
    switch (stored.status) {
    case DesignVisit::Stored::Status::NoItem:
        Messages::inform(QStringLiteral("请点击选择左边列表中的数据项目！"), kCaption, this);
        return;
    case DesignVisit::Stored::Status::NoPrintSettings:
        Messages::inform(QStringLiteral("非打印项目，不需要保存打印位置参数~~"), kCaption, this);
        return;
    case DesignVisit::Stored::Status::OutOfRange:
        // Only boxes typed outside their range go back; the refusal text comes from the visit.
        revertRefusedBoxes();
        Messages::warn(stored.refusal, kCaption, this);
        return;
    case DesignVisit::Stored::Status::Unchanged:
        return;
    case DesignVisit::Stored::Status::Written:
        break;
    }
    // After a write, each box's shown value becomes the one it returns to.
    keepShownPanel();
    if (onLeave)
        return;
    // rowsChanged of 0 still counts as Written, and the message then says nothing changed.
    Messages::inform(QStringLiteral("' ") + m_currentLabel
                         + (stored.rowsChanged > 0 ? QStringLiteral("' 打印细节修改成功！")
                                                   : QStringLiteral("' 打印细节没有变动！")),
                     kCaption, this);
}

QList<DesignSpinBox *> TfmCheckDesign::panelBoxes() const
{
    // The six number boxes of the print settings; the layout boxes are not among them.
    return {ui->ctlX, ui->ctlY, ui->CtlFontSize, ui->WrapNum, ui->edtBreakFontSize, ui->FitParam};
}

void TfmCheckDesign::revertRefusedBoxes()
{
    // The earlier m_loading is put back rather than cleared, since this may run while an item
    // loads.
    const bool loading = m_loading;
    m_loading = true;   // putting a box back is no change of the seller's
    for (DesignSpinBox *box : panelBoxes())
        if (box->typedOutsideRange())
            box->revert();
    m_loading = loading;
}

void TfmCheckDesign::keepShownPanel()
{
    for (DesignSpinBox *box : panelBoxes())
        box->keepShown();
}

void TfmCheckDesign::fieldExit(QWidget *field)
{
    if (m_loading)
        return;
    // The five tick options store at once. Every other field first needs a current item, except
    // the font name, which goes straight to the store and its NoItem message.
    const bool styleBox = field == ui->ckBold || field == ui->ckItalic || field == ui->ckUnderLine
        || field == ui->ckWordBreak || field == ui->ckFitPrint;
    if (!styleBox) {
        if (!m_current && field != ui->CtlFontName) {
            Messages::inform(kChooseItem, kCaption, this);
            return;
        }
        // A box left empty (or half-typed) keeps its last whole value and
        // stores nothing.
        if (isBlankBox(field))
            return;
        // Typed text becomes the box's value before panelValues reads it.
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
            spin->interpretText();
    }
    storeSilently();
}

void TfmCheckDesign::millimetreStep(DesignSpinBox *box, int delta)
{
    // Typed text counts before the step is taken.
    box->interpretText();
    // A fraction read from elsewhere moves by exactly one millimetre too.
    const DesignVisit::Step step = m_visit.millimetreStep(box->exactValue(), delta);
    switch (step.status) {
    case DesignVisit::Step::Status::NoItem:
        Messages::inform(QStringLiteral("请选择左侧需要设置的项目！"), kCaption, this);
        return;
    case DesignVisit::Step::Status::BelowZero:
        Messages::inform(QStringLiteral("测量数值不可能小于0，请查看打印参数示意图原理~"), kCaption, this);
        return;
    case DesignVisit::Step::Status::AtLimit:
        return;
    case DesignVisit::Step::Status::Moved:
        break;
    }
    // Stored at once, as leaving the field would store it.
    box->showValue(step.value);
    if (!m_loading)
        storeSilently();
}

void TfmCheckDesign::btPrtTopClick()
{
    // Top lowers ctlY and Bottom raises it; Left and Right do the same to ctlX.
    millimetreStep(ui->ctlY, -10);
}

void TfmCheckDesign::btPrtBottomClick()
{
    millimetreStep(ui->ctlY, 10);
}

void TfmCheckDesign::btPrtLeftClick()
{
    millimetreStep(ui->ctlX, -10);
}

void TfmCheckDesign::btPrtRightClick()
{
    millimetreStep(ui->ctlX, 10);
}

void TfmCheckDesign::refreshFontSamples()
{
    const QString face = ui->CtlFontName->currentText();
    for (int size = 6; size <= 14; ++size) {
        auto *sample = findChild<QLabel *>(QStringLiteral("lbSample%1").arg(size));
        if (!sample)
            continue;
        // An empty face name falls back to the dialog's own font, so the samples still show their
        // sizes.
        QFont font = face.trimmed().isEmpty() ? this->font() : QFont(face);
        font.setPointSize(size);
        sample->setFont(font);
        sample->setText(QStringLiteral("%1号字,ABC abc").arg(size));
    }
    ui->pnlFontSample->adjustSize();
}

void TfmCheckDesign::lbFontClick()
{
    if (!m_current) {
        Messages::inform(QStringLiteral("请先点中要设置的打印项目！"), kCaption, this);
        return;
    }
    // A second click on lbFont closes the open samples.
    if (!ui->pnlFontSample->isHidden()) {
        ui->pnlFontSample->hide();
        return;
    }
    refreshFontSamples();
    // Placed 2 px under lbFont, in the dialog's coordinates.
    const QPoint below = ui->lbFont->mapTo(this, QPoint(0, ui->lbFont->height() + 2));
    ui->pnlFontSample->move(below);
    ui->pnlFontSample->show();
    ui->pnlFontSample->raise();
}

void TfmCheckDesign::fontSampleClick(int pointSize)
{
    // The current item is checked before the size is set, so the no-item message of CtlFontSize
    // never shows from here.
    ui->pnlFontSample->hide();
    if (!m_current)
        return;
    ui->CtlFontSize->setValue(pointSize);
    // A chosen size is what the user wants printed: stored like a step.
    storeSilently();
}

void TfmCheckDesign::showMeasurementDiagram()
{
    // One image window is kept for the dialog's whole life; done() closes it.
    if (!m_imageShow)
        m_imageShow = new TfrmImageShow(this);
    // A missing or broken picture shows an empty window, as any picture does.
    const QString file = m_main.programFolder().imageFile(QStringLiteral("positionExp.jpg"));
    QImageReader reader(file);
    const QImage picture = reader.read();
    // The window is opened whether or not the picture was read; a failure is only logged.
    if (picture.isNull())
        qCWarning(lcUi, "measurement diagram not shown: %s (%s)", qUtf8Printable(file), qUtf8Printable(reader.errorString()));
    m_imageShow->showPicture(picture, QSize(600, 360));
}

// ---- input layout -------------------------------------------------------------------------

bool TfmCheckDesign::needItem()
{
    if (m_current)
        return true;
    Messages::inform(kChooseItem, kCaption, this);
    return false;
}

void TfmCheckDesign::btSaveFaceClick()
{
    // Without a current item nothing is saved and no message shows. This also holds for the
    // move-all save.
    if (!m_current)
        return;
    const struct
    {
        DesignSpinBox *box;
        const char *message;
    } boxes[] = {{ui->leX, "请设定输入区距左参数！"},
                 {ui->leY, "请设定输入区距顶参数！"},
                 {ui->leW, "请设定输入区宽！"},
                 {ui->leH, "请设定输入区高！"}};
    // Checked in the order X, Y, W, H. The first blank box gets the focus and stops the save.
    for (const auto &b : boxes) {
        if (b.box->isBlank()) {
            Messages::inform(QString::fromUtf8(b.message), kCaption, this);
            b.box->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // Works on the layout file of the current template in the program folder.
    InputLayoutStore store(m_main.programFolder(), currentTemplate());
    bool written = false;
    if (ui->ckAllMove->isChecked()) {
        // As far as every laid-out input stays on the picture.
        const int wanted = ui->barMM->value() * m_moveDirection;
        // The visit may shorten the wanted move so every input stays on the picture. For example,
        // with the slider at 3 and moving up, -3 is wanted; if only 1 is left, delta is -1 and the
        // status names the edge.
        const int delta = m_visit.moveAllDelta(m_moveAxis, wanted);
        if (delta != wanted)
            m_status->setText(QStringLiteral("填写区已到底图边缘，不能再移动了。"));
        // A move shortened to 0 writes nothing and counts as done.
        written = delta == 0 || store.moveAll(m_moveAxis, delta);
        if (written && delta != 0) {
            m_surface->setControlsPosition();
            // The boxes show where the current input is now, so leaving one
            // later does not put it back.
            showPlace(m_current);
        }
    } else {
        // One input is saved by the name in leName, with its box values and whether it is shown.
        const QString name = trimBlanks(ui->leName->text());
        written = store.saveInput(name, {int(ui->leX->exactValue()), int(ui->leY->exactValue()),
                                         int(ui->leW->exactValue()), int(ui->leH->exactValue()),
                                         !m_current->isHidden()});
    }
    if (!written)
        Messages::error(QStringLiteral("界面设置未能保存：无法写入文件 ") + store.path(), QStringLiteral("错误"), this);
}

void TfmCheckDesign::layoutBoxExit(DesignSpinBox *box)
{
    // Loading and blank boxes are ignored, so a half-typed box is left as it is.
    if (m_loading || box->isBlank())
        return;
    if (!needItem())
        return;
    box->interpretText();
    // The refused value is put back and its refusal is shown; the input is not moved.
    if (box->typedOutsideRange()) {
        const DesignNumber number = box == ui->leX ? DesignNumber::BoxLeft
            : box == ui->leY                       ? DesignNumber::BoxTop
            : box == ui->leW                       ? DesignNumber::BoxWidth
                                                   : DesignNumber::BoxHeight;
        const QString refusal = DesignVisit::range(number).refusal(box->value());
        box->revert();
        Messages::warn(refusal, kCaption, this);
        return;
    }
    // X and Y move the input and keep its size; W and H resize it and keep its top-left corner.
    QRect g = m_current->geometry();
    const int value = box->value();
    if (box == ui->leX)
        g.moveLeft(value);
    else if (box == ui->leY)
        g.moveTop(value);
    else if (box == ui->leW)
        g.setWidth(value);
    else
        g.setHeight(value);
    placeCurrent(g);
    btSaveFaceClick();
}

void TfmCheckDesign::placeCurrent(const QRect &g)
{
    // The visit keeps the rectangle on the picture, shifted or shrunk as it needs.
    const QRect kept = m_visit.keptInside(g);
    m_current->setGeometry(kept);
    if (kept == g)
        return;
    // The boxes show where the input lies, so the layout stores that.
    showPlace(m_current);
    m_status->setText(QStringLiteral("填写区已到底图边缘，不能再移动了。"));
}

void TfmCheckDesign::changeSize(bool height, int step)
{
    if (!needItem())
        return;
    QRect g = m_current->geometry();
    DesignSpinBox *box = height ? ui->leH : ui->leW;
    if (height)
        g.setHeight(g.height() + step);
    else
        g.setWidth(g.width() + step);
    // The box shows its own value plus the step, held within its typing range. If the picture edge
    // then changes the size, placeCurrent shows the real size instead.
    box->showValue(qBound(box->typingMinimum(), box->value() + step, box->typingMaximum()));
    placeCurrent(g);
    btSaveFaceClick();
}

void TfmCheckDesign::btHJiaClick()
{
    changeSize(true, 1);
}

void TfmCheckDesign::btHJianClick()
{
    changeSize(true, -1);
}

void TfmCheckDesign::btWJiaClick()
{
    changeSize(false, 1);
}

void TfmCheckDesign::btWJianClick()
{
    changeSize(false, -1);
}

void TfmCheckDesign::arrow(bool vertical, int direction)
{
    // In move-all mode an arrow only records axis and direction, and the move-all save does the
    // moving.
    if (ui->ckAllMove->isChecked()) {
        m_moveAxis = vertical ? InputLayoutStore::Axis::Y : InputLayoutStore::Axis::X;
        m_moveDirection = direction;
        btSaveFaceClick();
        return;
    }
    if (!needItem())
        return;
    // The slider's step, with its sign from the direction.
    const int step = ui->barMM->value() * direction;
    DesignSpinBox *box = vertical ? ui->leY : ui->leX;
    const QRect from = m_current->geometry();
    // Only as far as the picture allows; the box below shows the distance really moved.
    placeCurrent(from.translated(vertical ? QPoint(0, step) : QPoint(step, 0)));
    // Not kept within the box's range (an input may lie above its
    // minimum), only on the picture.
    const QPoint moved = m_current->pos() - from.topLeft();
    box->showValue(box->value() + (vertical ? moved.y() : moved.x()));
    btSaveFaceClick();
}

void TfmCheckDesign::btRunUClick()
{
    arrow(true, -1);
}

void TfmCheckDesign::btRunDClick()
{
    arrow(true, 1);
}

void TfmCheckDesign::btRunLClick()
{
    arrow(false, -1);
}

void TfmCheckDesign::btRunRClick()
{
    arrow(false, 1);
}

void TfmCheckDesign::ckHiddenClick()
{
    // Without a current item the click is undone and nothing is saved.
    if (!m_current) {
        // Nothing to hide: the click takes its tick back.
        ui->ckHidden->setChecked(!ui->ckHidden->isChecked());
        return;
    }
    const bool hide = ui->ckHidden->isChecked();
    m_current->setVisible(!hide);
    if (hide) {
        setBackground(ui->ckHidden, kCurrentInput);
    } else {
        ui->ckHidden->setPalette(QPalette());
        m_current->raise();
    }
    // Visibility is part of the saved layout, so it is written at once.
    btSaveFaceClick();
}

void TfmCheckDesign::ckAllMoveClick()
{
    setMoveAllMode(ui->ckAllMove->isChecked());
}

void TfmCheckDesign::setMoveAllMode(bool on)
{
    // The per-input boxes are disabled while every input moves, since a move-all save ignores
    // them.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->leX, ui->leY, ui->leW, ui->leH})
        w->setEnabled(!on);
    // Sizing and hiding act on one input: while every input moves they
    // would run the move-all save instead.
    for (QWidget *w : std::initializer_list<QWidget *>{ui->btHJia, ui->btHJian, ui->btWJia, ui->btWJian, ui->ckHidden})
        w->setEnabled(!on);
}

// ---- test page ------------------------------------------------------------------------------

WaybillDraft TfmCheckDesign::testPageDraft() const
{
    WaybillDraft draft;
    draft.setTemplateId(currentTemplate());
    draft.setTemplateTitle(qobject_cast<QLineEdit *>(m_templateBox)->text());
    // Every input except PickMarks gives its shown text, which in design mode is its label. A test
    // page therefore prints each item's name where it lands.
    for (QWidget *w : std::as_const(m_inputs))
        if (!qobject_cast<PickMark *>(w))
            draft.setText(w->objectName(), widgetText(w));
    const QList<QCheckBox *> ticks = m_surface->tickBoxes();
    QStringList captions;
    for (QCheckBox *box : ticks)
        captions << box->text();
    draft.setTickCaptions(captions);
    // Tick states go by index, in the same order as the captions above.
    for (int i = 0; i < ticks.size(); ++i)
        draft.setTicked(i, ticks.at(i)->isChecked());
    return draft;
}

VisibleControls TfmCheckDesign::shownInputs() const
{
    VisibleControls visible;
    // Tick boxes are not in m_inputs, so only built inputs can be listed here.
    for (QWidget *w : std::as_const(m_inputs))
        if (!w->isHidden())
            visible.insert(w->objectName());
    return visible;
}

void TfmCheckDesign::nTestPrintClick()
{
    // A field still being typed into is stored first, so the page uses it.
    flushFocusedField();
    const WaybillDraft draft = testPageDraft();
    DraftPrintSource source(draft, shownInputs());
    // While printing, the source can ask to show the template chooser.
    source.setRevealChooser([this] { showChooser(); });
    std::unique_ptr<PrintJob> job = m_main.printEngine().makeJob(m_db, source, designTestPagePlan());
    job->setDocumentName(QStringLiteral("打印效果测试页"));
    job->setKind(PrintKind::TestPage);
    // The job runs in this order: prepare, open the printer transaction, send the page, close it.
    job->PrintPrepare();
    job->PrinterTransBegin();
    job->SendCheckToPrinter();
    job->PrinterTransEnd();
}

// The test page on the preview device: where every item's name lands on
// the form, without using up a form. Printing from the preview prints the
// test page as the button does.
void TfmCheckDesign::nTestPreviewClick()
{
    // The preview's print action runs nTestPrintClick, which stores the focused field again before
    // printing.
    flushFocusedField();
    showPrintPreview(m_main, {testPageDraft()}, shownInputs(), designTestPagePlan(), this,
                     [this] { nTestPrintClick(); });
}

// ---- maintenance ----------------------------------------------------------------------------

void TfmCheckDesign::statusBarClick()
{
    // Pre-incremented and compared with >, so the panel appears on the sixth click and stays on
    // every later one. The count is never reset here.
    if (++m_statusClicks > kMaintenanceClicks) {
        ui->pnlCommand->show();
        ui->pnlCommand->raise();
    }
}

void TfmCheckDesign::btRunSQLClick()
{
    // The trimmed command goes to runMaintenanceCommand on this dialog's connection; a DbError
    // shows its message.
    const QString command = trimBlanks(ui->edtCommand->text());
    try {
        const int changed = runMaintenanceCommand(m_db, command);
        m_status->setText(QStringLiteral("命令已执行，%1 行受影响。").arg(changed));
    } catch (const DbError &e) {
        qCWarning(lcUi, "maintenance command failed: %s", qUtf8Printable(e.message()));
        Messages::inform(QStringLiteral("命令不正确！\n") + e.message(), kCaption, this);
    }
    // Closed whether the command worked or not.
    m_db.close();
}

void TfmCheckDesign::runOffsetWindow()
{
    // A typed field is stored before another window can change the template.
    flushFocusedField();
    // The offset window may change any template: the visit's undo covers
    // what it changes too.
    try {
        // Every template is remembered first, so undo also covers what the offset window writes.
        // If this fails, the offsets cannot be undone.
        m_visit.rememberAllTemplates();
    } catch (const DbError &e) {
        qCWarning(lcUi, "design mode cannot undo the offsets: %s", qUtf8Printable(e.message()));
        m_db.close();
    }
    // The offset window opens on the template being designed.
    m_main.currentTemplate().openNextOn(currentTemplate());
    // If the command does not run, the pending request is taken back, so it is not left for a
    // later opening.
    if (!m_main.runCommand(QStringLiteral("JZDconfig")))
        m_main.currentTemplate().takeOpening();   // not opened: the request goes too
    // The entry surface's size may have changed.
    m_visit.setPictureSize(layoutWindow());
}

void TfmCheckDesign::btShowIDClick()
{
    // Shows the id of the template being designed.
    Messages::inform(QString::number(currentTemplate()), kCaption, this);
}

// ---- undo -----------------------------------------------------------------------------------

bool TfmCheckDesign::restoreChanges()
{
    // Returns false when the database undo fails, or when the layout files were not written back.
    // In the second case the database rows have already been restored.
    bool filesWritten = false;
    try {
        filesWritten = m_visit.undo();
    } catch (const DbError &e) {
        qCWarning(lcUi, "design changes not undone: %s", qUtf8Printable(e.message()));
        m_db.close();
        Messages::error(QStringLiteral("撤销失败，打印项目没有恢复：") + e.message(), QStringLiteral("错误"), this);
        return false;
    }
    if (!filesWritten)
        Messages::error(QStringLiteral("撤销时填写区布局文件未能写回，请检查 config 文件夹是否可写。"),
                        QStringLiteral("错误"), this);
    return filesWritten;
}

void TfmCheckDesign::btUndoClick()
{
    // The focused field is stored first, so its change also counts as one to undo.
    flushFocusedField();
    QList<int> changed;
    try {
        // On a read error the list stays empty and the dialog reports no changes.
        changed = m_visit.changedTemplates();
    } catch (const DbError &e) {
        qCWarning(lcUi, "design changes not read: %s", qUtf8Printable(e.message()));
        m_db.close();
    }
    if (changed.isEmpty()) {
        Messages::inform(QStringLiteral("进入设计模式以来还没有做过调整。"), kCaption, this);
        return;
    }
    if (!Messages::ask(QStringLiteral("撤销进入设计模式以来的全部调整，把打印位置、字体、整体偏移和填写区布局恢复到进入时的样子吗？"),
                       QStringLiteral("撤销本次调整"), Messages::Icon::Question, this))
        return;
    // QPointer because loadTemplate may delete the widget, as it does with tick boxes that are
    // made anew. Reselection happens only if the widget survived.
    QPointer<QWidget> item = m_current;
    const bool restored = restoreChanges();
    // Show what is stored now: the layout again, and the item's row.
    m_surface->forgetLaidOutTemplate();
    // The surface forgets its laid-out template, so the restored layout is read again rather than
    // kept.
    loadTemplate(currentTemplate());
    if (item)
        listCtlLabelClick(item.data());
    if (restored)
        Messages::inform(QStringLiteral("已恢复到进入设计模式时的样子。"), kCaption, this);
}

void TfmCheckDesign::flushFocusedField()
{
    // Stores the print-setting field that has the focus, as if it had been left. This runs only
    // with a current item and a non-blank field; the layout boxes are not included.
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return;
    // The combo box's inner line edit stands for the combo box.
    if (focus == ui->CtlFontName->lineEdit())
        focus = ui->CtlFontName;
    for (QWidget *field : std::initializer_list<QWidget *>{ui->ctlX, ui->ctlY, ui->CtlFontSize, ui->CtlFontName,
                                                           ui->WrapNum, ui->edtBreakFontSize, ui->FitParam})
        if (focus == field && m_current && !isBlankBox(field)) {
            fieldExit(field);
            return;
        }
}

void TfmCheckDesign::done(int result)
{
    // The focused field is stored before checking for changes, so that edit is included in the
    // question.
    flushFocusedField();
    bool changed = false;
    try {
        // A read error counts as no change, and then nothing is asked.
        changed = m_visit.hasChanges();
    } catch (const DbError &e) {
        qCWarning(lcUi, "design changes not read: %s", qUtf8Printable(e.message()));
        m_db.close();
    }
    // Work is thrown away only on an explicit "否": Esc or closing the
    // question keeps it.
    if (changed
        && Messages::answeredNo(QStringLiteral("本次调整已经保存。保留这些调整吗？\n\n选“否”将撤销本次调整，恢复到进入设计模式时的样子。"),
                                QStringLiteral("结束设置"), Messages::Icon::Question, this))
        restoreChanges();
    // The image window is closed and the connection released before the dialog ends.
    if (m_imageShow)
        m_imageShow->close();
    m_db.close();
    // The templates are notified only after the dialog has finished. Each visited template is
    // notified, whether it was changed, kept or restored.
    QDialog::done(result);
    // What this visit stored (or restored) shows wherever it is current.
    for (int id : std::as_const(m_visitedTemplates))
        m_main.currentTemplate().notifyChanged(id);
}

// ---- events ---------------------------------------------------------------------------------

bool TfmCheckDesign::eventFilter(QObject *watched, QEvent *event)
{
    // Routes clicks, keys and focus changes of the many watched widgets. Most branches return
    // false so the widget still gets its event. True is returned where the click is fully handled
    // here.
    auto *w = qobject_cast<QWidget *>(watched);
    const QEvent::Type type = event->type();

    if (type == QEvent::MouseButtonPress && w) {
        // The list taking the focus makes the field being edited lose it, and that stores the
        // field.
        if (w == m_picture) {
            ui->listCtlLabel->setFocus(Qt::MouseFocusReason);
            return false;
        }
        if (w == m_statusBar || w == m_status) {
            statusBarClick();
            return false;
        }
        if (w == ui->lbRule || w == ui->lbLeft || w == ui->lbTop || w == ui->lbAlert) {
            showMeasurementDiagram();
            return true;
        }
        if (w == ui->lbFont) {
            lbFontClick();
            return true;
        }
        if (w == ui->pnlFontSample) {
            ui->pnlFontSample->hide();
            return true;
        }
        // mid(8) drops the eight letters of "lbSample"; for example, lbSample12 gives 12.
        if (w->objectName().startsWith(QLatin1String("lbSample"))) {
            fontSampleClick(w->objectName().mid(8).toInt());
            return true;
        }
        // A click into a layout box's text places the input as the box says.
        for (DesignSpinBox *box : {ui->leX, ui->leY, ui->leW, ui->leH})
            if (w->parentWidget() == box && box->isEnabled()) {
                // A click into a layout box's text applies the box's value, as leaving the box
                // does.
                layoutBoxExit(box);
                return false;
            }
        // A click on an input of the picture makes it the current item.
        QWidget *target = w;
        // A click on a combo box's line edit or a memo's viewport counts as a click on its parent.
        if (qobject_cast<QComboBox *>(w->parentWidget()) || qobject_cast<QPlainTextEdit *>(w->parentWidget()))
            target = w->parentWidget();
        const bool tickBox = qobject_cast<QCheckBox *>(target) && m_surface->tickBoxes().contains(target);
        // Only a tick box of the surface, or the very widget kept in m_inputs under its name, is
        // selected. The template box opens the chooser on focus, and PickMarks use their clicked
        // signal.
        if (target != m_templateBox && target != m_chooser && !qobject_cast<PickMark *>(target)
            && (tickBox || m_inputs.value(target->objectName().toLower()) == target)) {
            listCtlLabelClick(target);
            return false;
        }
    }

    if (type == QEvent::KeyPress && w) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter in ctlX moves to ctlY; the FocusOut that follows stores ctlX.
        if (w == ui->ctlX && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            ui->ctlY->setFocus(Qt::TabFocusReason);
            return true;
        }
        // Any key except Tab or Backtab on the date or template box makes it the current item. The
        // key is still passed on.
        if ((w == m_date || w == m_templateBox) && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            listCtlLabelClick(w);
        // Esc closes the chooser without a choice and gives the focus back to the list.
        if (w == m_chooser && key->key() == Qt::Key_Escape) {
            m_chooser->hide();
            ui->listCtlLabel->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }

    // Entering the template box opens the chooser over it.
    if (type == QEvent::FocusIn && w == m_templateBox) {
        showChooser();
        return false;
    }

    if (type == QEvent::FocusOut && w && !m_quietExit) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A pop-up list or a message box opening is not leaving the field.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        // The font name's line edit is treated as the combo box itself.
        QWidget *field = w == ui->CtlFontName->lineEdit() ? ui->CtlFontName : w;
        // The chooser hides when the focus goes anywhere other than itself.
        if (field == m_chooser) {
            if (QApplication::focusWidget() != m_chooser)
                m_chooser->hide();
            return false;
        }
        // Focus moving between the combo box and its own line edit is not a leave.
        if (field == ui->CtlFontName) {
            QWidget *next = QApplication::focusWidget();
            if (next == ui->CtlFontName || next == ui->CtlFontName->lineEdit())
                return false;
        }
        // Matched by object name and by this window, so widgets of the same name in other windows
        // are ignored.
        static const char *fields[] = {"ctlX", "ctlY", "CtlFontSize", "CtlFontName", "WrapNum", "edtBreakFontSize",
                                       "FitParam", "ckBold", "ckItalic", "ckUnderLine", "ckWordBreak", "ckFitPrint"};
        for (const char *name : fields)
            if (field->objectName() == QLatin1String(name) && field->window() == this) {
                fieldExit(field);
                return false;
            }
        for (DesignSpinBox *box : {ui->leX, ui->leY, ui->leW, ui->leH})
            if (field == box) {
                layoutBoxExit(box);
                return false;
            }
    }

    // The number boxes follow their check boxes whenever those move, resize or appear.
    if ((type == QEvent::Resize || type == QEvent::Move || type == QEvent::Show)
        && (w == ui->ckWordBreak || w == ui->ckFitPrint))
        placeOverlays();

    return QDialog::eventFilter(watched, event);
}

} // namespace kdd::ui
