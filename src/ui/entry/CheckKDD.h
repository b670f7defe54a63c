#pragma once

#include "ui/services/EntryDocument.h"
#include "core/entry/EntryLookups.h"
#include "core/entry/WaybillControls.h"
#include "core/entry/WaybillDraft.h"
#include "core/entry/WaybillStore.h"
#include "core/storage/Database.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace Ui {
class EntryOptionsBar;
class EntryButtons;
}

namespace kdd {
struct SingleFormNumber;
struct WaybillSide;
}

namespace kdd::ui {

class PickMark;
class TemplateSurface;
class AppContext;

// The waybill entry window: the picture of the courier's form with the input
// boxes laid over it where the paper has its fields, the options bar and the
// buttons. The main window's only document window. It is a view over a
// waybill draft: its boxes are copied into the draft before the draft is
// printed, saved or changed by a rule, and shown again afterwards.
class TfmCheckKDD : public QWidget, public EntryDocument
{
    Q_OBJECT

public:
    explicit TfmCheckKDD(AppContext &main, QWidget *parent = nullptr);
    ~TfmCheckKDD() override;

    // Opening (lists, default sender, dates, default template).
    void FormCreate();

    // ---- state
    int currentTemplate() const override;
    int recordId() const { return m_draft.recordId; }
    bool fromHistory() const { return m_draft.fromHistory; }
    bool isSaved() const { return m_draft.isSaved; }
    // The waybill as the boxes show it now, and the boxes the template shows.
    const WaybillDraft &draft() override;
    VisibleControls visibleControls() const override;
    void edit(const DraftChange &change) override;

    // ---- template
    void initFormType();
    void loadCheckBaseList();
    void reloadTypeNameList();
    QStringList loadTypeNameList(const QString &kind);
    void zdZYYYQCChange();
    void btRmemberClick();

    // ---- saving
    void save();
    void CheckSavesClick();
    void btSaveAsClick();
    void btNewClick();
    void btPrintAndSaveClick();
    // Fills the window from a saved row (the history window opens one).
    bool openSavedWaybill(int recordId) override;

    // ---- printing
    void printbuttonClick();
    // The waybill as it would print, over the form (Ctrl+F2).
    void btPreviewClick();

    // ---- fills
    void fillSender(const PartyRow &party);
    void fillReceiver(const PartyRow &party);
    void applyMobileRules();
    void fillParty(const WaybillSide &boxes, const PartyRow &party);
    void setDateBoxes();

    // EntryDocument
    void pressSinglePrint() override;
    void pressBatchPrint() override;
    void pressCopiesPrint() override;
    // The current template laid out anew after a window changed it (its
    // picture, layout, items or offsets); what was typed, ticked and set
    // stays.
    void relayoutControls();
    // Templates were added, replaced, renamed, hidden or deleted: the
    // chooser lists them anew and shows the current template under its
    // current name; a template that is gone gives way to the default one.
    void reloadTemplateList();

    QString templateChooserText() const;
    void revealTemplateChooser() override;
    QString controlText(const QString &controlName) const;
    bool controlVisible(const QString &controlName) const;

    // The control of that name (any letter case), null without one.
    QWidget *control(const QString &name) const;
    void setControlText(const QString &name, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool takeFormNumber(SingleFormNumber &number);
    void buildInputs();
    void buildPickLists();
    void buildTabOrder();
    // The button whose Alt key this is, while the focus is in this window.
    QPushButton *mnemonicButton(const QKeyEvent *event) const;
    // The boxes into the draft, and the draft back into the boxes.
    void syncDraft();
    void showDraft();
    void connectChangeMarks();
    void connectFills();
    void layoutWindow();
    void applyAddressFonts();
    void readRememberedOptions();
    // Lays the current template out whether or not it is laid out already.
    void layOutTemplate();
    // The chooser stays where the seller can reach it, also when the
    // layout does not place it.
    void keepChooserReachable();
    void fillLists();
    void fillPartyLists();
    void loadDefaultSender();
    void setCaption(const QString &caption);
    void markChanged();

    // pick lists
    void enterPickBox(QWidget *box);
    void leavePickList(QComboBox *pick);
    void tabFromPickList(QComboBox *pick, bool backwards);
    void showPickList(QComboBox *pick, QWidget *box);

    void zdHKRChange();
    void zdSKRChange();
    void provinceChange(QLineEdit *province);
    void receiverCityChange();
    void handsetChange();
    void zdJEDX1Exit();
    void zdJEDX1Enter();
    void cbJEDXFormatChange();

    AppContext &m_main;
    Database m_db;
    EntryLookups m_lookups;
    std::unique_ptr<TemplateSurface> m_surface;
    std::unique_ptr<Ui::EntryOptionsBar> m_options;
    std::unique_ptr<Ui::EntryButtons> m_buttons;
    QWidget *m_optionsBar = nullptr;
    QWidget *m_buttonPanel = nullptr;

    QWidget *m_panel = nullptr;        // panelImgBg
    QLabel *m_picture = nullptr;       // bgImage
    QComboBox *m_chooser = nullptr;    // zdZYYYQC
    QDateEdit *m_date = nullptr;       // SelDate
    PickMark *m_senderMark = nullptr;  // shpHKR
    PickMark *m_receiverMark = nullptr;// shpskr
    QPlainTextEdit *m_helpPanel = nullptr;
    QHash<QString, QWidget *> m_controls;          // by lower-case name
    QList<QWidget *> m_tabChain;                    // the boxes in Tab order
    QHash<QWidget *, QComboBox *> m_pickFor;        // box → its pick list
    QPointer<QWidget> m_dropDownTarget;
    QPointer<QWidget> m_pickBox;                    // the box the shown pick list serves

    int m_defaultTemplate = 0;
    QString m_defaultDescribe;
    WaybillDraft m_draft;
    bool m_loadingSender = false;
    bool m_showingDraft = false;       // the draft's texts going into the boxes
    bool m_showSaveMessage = true;
    // The last print's printer or scheduler refused the job.
    bool m_lastPrintFailed = false;
    bool m_partyListsRead = false;   // the party lists are read on first use
    bool m_filling = false;            // restoring a saved waybill
    QString m_typedAmount;             // the number behind zdJEDX1's capitals
};

} // namespace kdd::ui
