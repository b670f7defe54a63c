#pragma once

#include "core/printing/PrintLog.h"
#include "core/storage/Database.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace kdd {
class PrintScheduler;
class ProgramFolder;
}

namespace kdd::ui {

// 打印记录: every job sent to a printer, newest first, with the state the
// scheduler reports (followed while a job is still active), the receiver of
// each page, and "从第 N 张重打" — pages N to the end, or a range, again on
// the same or another printer, for a paper jam. A job still waiting or
// printing can be cancelled in the scheduler.
class TfrmPrintLog : public QDialog
{
    Q_OBJECT

public:
    TfrmPrintLog(const ProgramFolder &folder, PrintScheduler &scheduler, const QStringList &printers,
                 QWidget *parent = nullptr);

    // Asks the scheduler about the active jobs and shows the log anew.
    void refresh();
    // The job rows as shown (tests).
    const QList<PrintLogEntry> &entries() const { return m_entries; }
    void selectJob(int row);
    // "从第 N 张重打" with the boxes' pages and printer, onto forms numbered
    // from the number now on the first form in the printer (the box is
    // filled with the template's next number).
    void reprintSelected();
    void cancelSelected();

private:
    void buildWindow();
    void showEntries();
    void showSelected();
    const PrintLogEntry *selected() const;

    Database m_db;
    PrintScheduler &m_scheduler;
    QList<PrintLogEntry> m_entries;

    QTableWidget *m_jobs = nullptr;
    QTableWidget *m_pages = nullptr;
    QSpinBox *m_from = nullptr;
    QSpinBox *m_to = nullptr;
    QComboBox *m_printer = nullptr;
    QLineEdit *m_firstNumber = nullptr;
    QPushButton *m_reprint = nullptr;
    QPushButton *m_cancel = nullptr;
    QSpinBox *m_keepDays = nullptr;
    QLabel *m_summary = nullptr;
    QTimer *m_follow = nullptr;
};

} // namespace kdd::ui
