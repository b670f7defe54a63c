#pragma once

#include "core/storage/Database.h"
#include "core/util/ProgramFolder.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QListWidget;

namespace Ui {
class TfrmBillImportExport;
}

namespace kdd {
class CurrentTemplate;
class TemplatePackage;
class PackageError;
struct ImportOutcome;
struct ExportOutcome;
}

namespace kdd::ui {

class TfrmImageShow;

// Template packages: imports templates (row, print items, picture, layout)
// from a package file into the program's database and folder, and exports
// templates of the database into a package. Works on its own connection to
// the database and one connection to each package.
class TfrmBillImportExport : public QDialog
{
    Q_OBJECT

public:
    enum class Pages { Both, ImportOnly, ExportOnly };

    // Asks for the package to import from or export to; an empty text when
    // the user cancels. The real one runs the file dialog; tests replace it.
    enum class FileChoice { ImportPackage, ExportPackage };
    using FileChooser = std::function<QString(FileChoice choice, const QString &suggested, QWidget *parent)>;

    TfrmBillImportExport(const ProgramFolder &folder, Pages pages, QWidget *parent = nullptr);
    ~TfrmBillImportExport() override;

    void setFileChooser(FileChooser chooser);
    // Told of every template an import adds or replaces.
    void setCurrentTemplate(CurrentTemplate *current) { m_current = current; }

    // Handlers, by control and event: import page.
    void btBrowseImportClick();
    void btImpSelClick();
    void btImpSelAllClick();
    void btImpClearClick();
    void btImportClick();
    void lstImpFromDblClick();
    void lstImpSelDblClick();
    void Label8Click();
    void Button1Click();
    // Export page.
    void tsExportShow();
    void btESelectClick();
    void btESelAllClick();
    void btEClearClick();
    void btBrowseExportClick();
    void btExportClick();
    void btExitClick();
    void listExpExistsDblClick();

    // One template: 1 imported, else 0 (the failure is shown).
    int aDoImportBill(const QString &typeName);
    // One template: 1 exported, 0 empty name, -1 error.
    int aExportACheck(const QString &typeName);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ImportOutcome importTemplate(const QString &typeName);
    ExportOutcome exportTemplate(const QString &typeName);
    bool loadPackageList();
    void fillExportList();
    void closeImportPackage();
    void setImportListButtons(bool enabled);
    void showPackageAccessError(const PackageError *error);
    void showPicture(const QByteArray &bytes, const QString &typeName);
    void previewPackageTemplate(QListWidget *list);
    void startProgress(bool import, int count);
    void stepProgress(bool import, int done, int count, const QString &typeName);
    void endProgress(bool import);
    void setRunning(bool running);

    std::unique_ptr<Ui::TfrmBillImportExport> ui;
    ProgramFolder m_folder;
    CurrentTemplate *m_current = nullptr;
    Pages m_pages;
    Database m_db;
    std::unique_ptr<TemplatePackage> m_importPackage;
    std::unique_ptr<TemplatePackage> m_exportPackage;
    FileChooser m_chooser;
    bool m_shown = false;
};

} // namespace kdd::ui
