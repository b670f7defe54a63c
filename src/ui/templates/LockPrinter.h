#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfmLockPrinter;
}

namespace kdd::ui {

class AppContext;

// The bill printer lock ("固定票据打印机"): which installed printer every
// waybill print goes to (the setting "defaultprinter"), and the way into
// the printer adaptation window.
class TfmLockPrinter : public QDialog
{
    Q_OBJECT

public:
    explicit TfmLockPrinter(AppContext &main, QWidget *parent = nullptr);
    ~TfmLockPrinter() override;

    // Handlers, by control and event.
    void FormCreate();
    void cbPrintersChange();
    void btLockClick();
    void btShiPeiClick();

    // Closing brings the main window back to the front.
    void done(int result) override;

private:
    AppContext &m_main;
    std::unique_ptr<Ui::TfmLockPrinter> ui;
};

} // namespace kdd::ui
