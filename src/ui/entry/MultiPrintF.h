#pragma once

#include "core/batch/BatchPrinter.h"
#include "core/storage/Database.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TfrmMutiPrintF;
}

namespace kdd::ui {

class AppContext;

// The copies window ("重复多份打印"): the entry window's waybill printed N
// times as one job, one page each, e.g. forms with the sender pre-printed
// for a large customer. Created on first use, kept while hidden.
class TfrmMutiPrintF : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmMutiPrintF(AppContext &main);
    ~TfrmMutiPrintF() override;

    static TfrmMutiPrintF *instance(AppContext &main);
    // The entry window's "打印多份(&R)": show (not modal) and bring forward.
    static TfrmMutiPrintF *open(AppContext &main);

    void setCount(int copies);
    int count() const;
    void btStartClick();
    const BatchResult &lastResult() const { return m_lastResult; }
    // "本批单号：…" of the last job planned (empty when the template does
    // not number its forms).
    QString formNumbersText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<Ui::TfrmMutiPrintF> ui;
    AppContext &m_main;
    Database m_db;
    bool m_printing = false;
    BatchResult m_lastResult;
};

} // namespace kdd::ui
