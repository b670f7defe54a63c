/*
 * Fits the whole-print offsets to a printer model. PrinterConfigFile supplies the known models
 * with their suggested x, y, direction, board text and picture; btSendClick copies one into the
 * user's fields, and BitBtn1Click writes x, y and direction into every template through
 * PrintCalibration and records the adapted model and printer name in the config file. FormCreate
 * fills both lists and the stored adaptation; the lock window calls setYourPrinter before exec to
 * pin the printer box. Database work goes through m_db, which is closed on error and in the
 * destructor.
 */
#include "PrinterParam.h"

#include "ui/services/AppContext.h"
#include "ui/services/Desktop.h"
#include "ui/services/Messages.h"
#include "core/storage/Settings.h"
#include "core/templates/PrintCalibration.h"
#include "core/util/ProgramFolder.h"
#include "core/util/TextUtils.h"
#include "core/util/Log.h"
#include "ui_PrinterParam.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace kdd::ui {

namespace {

const QString kCaption = QStringLiteral("提示");

} // namespace

TfrmPrinterParam::TfrmPrinterParam(AppContext &main, QWidget *parent)
    : QDialog(parent ? parent : main.frame())
    , m_main(main)
    , ui(std::make_unique<Ui::TfrmPrinterParam>())
    , m_db(main.programFolder(), QStringLiteral("TfrmPrinterParam"))
    , m_config(main.programFolder())
{
    ui->setupUi(this);
    setFixedSize(720, 540);
    // While FormCreate fills the model box this signal is blocked, and the first model is loaded
    // explicitly instead.
    connect(ui->cb_OurPrinters, &QComboBox::currentTextChanged, this, &TfrmPrinterParam::cb_OurPrintersChange);
    connect(ui->btSend, &QPushButton::clicked, this, &TfrmPrinterParam::btSendClick);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TfrmPrinterParam::BitBtn1Click);
    connect(ui->Label25, &QPushButton::clicked, this, &TfrmPrinterParam::Label25Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TfrmPrinterParam::Button1Click);
    FormCreate();
}

TfrmPrinterParam::~TfrmPrinterParam()
{
    m_db.close();
}

void TfrmPrinterParam::FormCreate()
{
    const KnownPrinterList known = m_config.knownModels();
    // With no known models nothing else is loaded, including installed printers and the stored
    // adaptation; setYourPrinter still adds its printer to the empty box.
    if (known.models.isEmpty())
        return;
    {
        const QSignalBlocker block(ui->cb_OurPrinters);
        ui->cb_OurPrinters->addItems(known.models);
        // findText gives -1 when shownFirst is not among the models, leaving no selection, yet
        // loadKnownModel below still loads shownFirst.
        ui->cb_OurPrinters->setCurrentIndex(ui->cb_OurPrinters->findText(known.shownFirst));
    }
    loadKnownModel(known.shownFirst);
    ui->cb_YouPrinters->addItems(m_main.installedPrinters());
    // The stored adaptation is loaded last, so it fills the user's fields after the model
    // defaults.
    loadAdaptedPrinter();
}

void TfrmPrinterParam::loadAdaptedPrinter()
{
    const std::optional<AdaptedPrinter> adapted = m_config.adaptedPrinter();
    if (!adapted)
        return;
    ui->edtUPrinter->setText(adapted->model);
    ui->edtUBoardPosition->setPlainText(adapted->board);
    // An absent value leaves the box's value as it is; text that does not parse gives 0, and " 15
    // " gives 15.
    if (adapted->x)
        ui->edtUX->setValue(adapted->x->trimmed().toInt());
    if (adapted->y)
        ui->edtUY->setValue(adapted->y->trimmed().toInt());
    ui->cbUDirection->setEditText(adapted->direction);
}

void TfrmPrinterParam::loadKnownModel(const QString &model)
{
    const KnownPrinterModel m = m_config.knownModel(model);
    ui->edtOX->setText(m.x);
    ui->edtOY->setText(m.y);
    ui->edtOBoardPosition->setPlainText(m.board);
    // A direction not among the box's items gives -1, which leaves nothing selected.
    ui->cbODirection->setCurrentIndex(ui->cbODirection->findText(m.direction));
    // A model without a picture shows none, rather than the last model's.
    QPixmap picture;
    // An empty path skips loading, so picture stays null and the label is cleared.
    const QString path = PrinterConfigFile::picturePath(m_main.programFolder(), m.picture);
    if (!path.isEmpty())
        picture.load(path);
    if (picture.isNull())
        ui->imgPrinter->clear();
    else
        ui->imgPrinter->setPixmap(picture.scaled(ui->imgPrinter->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmPrinterParam::setYourPrinter(const QString &printer)
{
    // A name that is not installed is added, so the handed-over printer always shows.
    if (ui->cb_YouPrinters->findText(printer) < 0)
        ui->cb_YouPrinters->addItem(printer);
    ui->cb_YouPrinters->setCurrentIndex(ui->cb_YouPrinters->findText(printer));
    // Disabled so the adaptation is saved for exactly the printer the lock window handed over.
    ui->cb_YouPrinters->setEnabled(false);
}

void TfrmPrinterParam::cb_OurPrintersChange()
{
    loadKnownModel(ui->cb_OurPrinters->currentText());
}

void TfrmPrinterParam::btSendClick()
{
    ui->edtUPrinter->setText(ui->cb_OurPrinters->currentText());
    // Non-numeric text gives 0, and the spin box keeps any value within its own range.
    ui->edtUX->setValue(ui->edtOX->text().trimmed().toInt());
    ui->edtUY->setValue(ui->edtOY->text().trimmed().toInt());
    ui->cbUDirection->setEditText(ui->cbODirection->currentText());
    ui->edtUBoardPosition->setPlainText(ui->edtOBoardPosition->toPlainText());
}

void TfrmPrinterParam::BitBtn1Click()
{
    const QString board = ui->edtUBoardPosition->toPlainText();
    // Answering no stops here, before anything is checked or written.
    if (!Messages::ask(QStringLiteral("你确认对所有单据应用该设置吗？\n请在打印测试前调整好挡板！-") + board,
                       QStringLiteral("确认"), Messages::Icon::Question, this))
        return;
    const QString directionText = ui->cbUDirection->currentText();
    const DirectionChoice direction = directionFromText(directionText);
    // directionFromText tells an empty choice apart from text it does not accept, and each gets
    // its own message.
    if (direction.status == DirectionChoice::Status::Empty) {
        Messages::inform(QStringLiteral("请选择打印方向！"), kCaption, this);
        return;
    }
    if (direction.status == DirectionChoice::Status::Illegal) {
        Messages::inform(QStringLiteral("非法的打印方向参数！"), kCaption, this);
        return;
    }
    // interpretText commits typed text, so x and y are what the boxes show.
    ui->edtUX->interpretText();
    ui->edtUY->interpretText();
    const int x = ui->edtUX->value();
    const int y = ui->edtUY->value();

    bool applied = false;
    try {
        // A form fed the other way (the EMS form goes in sideways) keeps its
        // direction unless the seller says otherwise.
        PrintCalibration calibration(m_db);
        const QStringList others = calibration.templatesFedOtherwise(direction.hvPrint);
        // With no templates fed the other way no question is asked, and the direction goes to all
        // templates.
        const bool directionToAll = others.isEmpty()
            || Messages::ask(QStringLiteral("以下快递单当前是%1进纸：\n%2\n\n也把它们改为%3进纸吗？\n"
                                            "选“否”只应用偏移，保留它们的进纸方向。")
                                 .arg(direction.hvPrint ? FeedDirection::Upright : FeedDirection::Sideways,
                                      others.join(QStringLiteral("、")), directionText),
                             QStringLiteral("确认"), Messages::Icon::Question, this);
        // At least one changed template counts as applied; zero rows changed is reported as a
        // failure.
        applied = calibration.applyToAllTemplates(x, y, direction.hvPrint, directionToAll) >= 1;
    } catch (const DbError &e) {
        qCWarning(lcUi, "printer offsets not applied to the templates: %s", qUtf8Printable(e.message()));
        m_db.close();
    }
    // The result is shown before the config checks below, so a validation message can follow a
    // success message.
    if (applied)
        Messages::inform(QStringLiteral("应用单据成功！"), kCaption, this);
    else
        Messages::error(QStringLiteral("应用单据失败！！"), kCaption, this);

    // The model in use is remembered even when the templates could not be
    // changed, so the user can apply it again later.
    const QString model = trimBlanks(ui->edtUPrinter->text());
    // These checks guard only the config write; the templates have already been changed above.
    if (model.isEmpty()) {
        Messages::inform(QStringLiteral("请输入适配打印机类型名！"), kCaption, this);
        ui->edtUPrinter->setFocus();
        return;
    }
    const QString printer = ui->cb_YouPrinters->currentText();
    if (printer.isEmpty()) {
        Messages::inform(QStringLiteral("请选择你的票据打印机！"), kCaption, this);
        ui->cb_YouPrinters->setFocus();
        return;
    }
    if (!PrinterConfigFile::isUsableModelName(model)) {
        Messages::inform(QStringLiteral("适配的型号不能含有“=”、“[”、“]”等字符，也不能以“;”或“#”开头！"), kCaption, this);
        ui->edtUPrinter->setFocus();
        return;
    }
    AdaptedPrinter adapted;
    adapted.model = model;
    adapted.printerName = printer;
    // x and y are stored as the committed box values, so 15 is written as "15".
    adapted.x = QString::number(x);
    adapted.y = QString::number(y);
    adapted.direction = directionText;
    adapted.board = board;
    if (!m_config.writeAdaptedPrinter(adapted)) {
        qCWarning(lcUi, "printer configuration not written: %s", qUtf8Printable(m_config.path()));
        Messages::error(QStringLiteral("打印机配置文件保存失败：") + m_config.path(), QStringLiteral("错误"), this);
        return;
    }
    // The printer in use is refreshed once the config file is written.
    m_main.setDefaultPrinter();
    // When applying failed, the failure message shown earlier stands, and no success message
    // follows.
    if (applied)
        Messages::inform(QStringLiteral("配置修改成功！"), kCaption, this);
}

void TfrmPrinterParam::Label25Click()
{
    // Sends the printer box's current text under the key "Printer".
    Desktop::openUrl(recommendedOffsetsUrl(ConfigIni::makerHost(m_main.programFolder()), QStringLiteral("Printer"),
                                           ui->cb_YouPrinters->currentText(), QStringLiteral(KDD_VERSION)));
}

void TfrmPrinterParam::Button1Click()
{
    close();
}

} // namespace kdd::ui
