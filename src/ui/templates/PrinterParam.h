#pragma once

#include "core/storage/Database.h"
#include "core/templates/PrinterConfig.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmPrinterParam;
}

namespace kdd::ui {

class AppContext;

// The printer adaptation window ("打印机整体偏移参数适配"): the user picks
// the known printer model closest to theirs, adjusts its offsets and
// direction and applies them to every template at once; the model and the
// printer it was adapted for are kept in config/PrinterConfig.ini.
class TfrmPrinterParam : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmPrinterParam(AppContext &main, QWidget *parent = nullptr);
    ~TfrmPrinterParam() override;

    // The lock window hands over the printer to adapt; the box then stays
    // fixed on it.
    void setYourPrinter(const QString &printer);

    // Handlers, by control and event.
    void FormCreate();
    void cb_OurPrintersChange();
    void btSendClick();
    void BitBtn1Click();
    void Label25Click();
    void Button1Click();

private:
    void loadKnownModel(const QString &model);
    void loadAdaptedPrinter();

    AppContext &m_main;
    std::unique_ptr<Ui::TfrmPrinterParam> ui;
    Database m_db;
    PrinterConfigFile m_config;
};

} // namespace kdd::ui
