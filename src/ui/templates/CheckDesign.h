#pragma once

#include "core/entry/WaybillDraft.h"
#include "core/storage/Database.h"
#include "ui/templates/ImageShow.h"
#include "core/templates/DesignVisit.h"
#include "core/templates/InputLayoutStore.h"
#include "core/templates/PrintItemSettings.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QPointer>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QStatusBar;

namespace Ui {
class TfmCheckDesign;
}

namespace kdd::ui {

class AppContext;
class DesignSpinBox;
class PickMark;
class TemplateSurface;

// Design mode: the template picture with every input laid over it showing
// its label, the item labels at the left and the settings panel above the
// picture. For the current item the user sets where and how it prints on
// the paper (its print item row, in tenths of a millimetre) and where its
// input box lies on screen (the layout INI, in pixels); both are stored at
// once. A test page prints every label at its print position. Everything
// changed can be put back as it was when design mode opened.
class TfmCheckDesign : public QDialog
{
    Q_OBJECT

public:
    explicit TfmCheckDesign(AppContext &main, QWidget *parent = nullptr);
    ~TfmCheckDesign() override;

    // Opens design mode on the entry window's template (or the default
    // one) and runs it modally.
    static void open(AppContext &main, QWidget *parent);

    // Picks and loads the template, fills the chooser, the item list, the
    // labels on the inputs and the font box.
    void FormCreate();

    // ---- state
    int currentTemplate() const;
    QWidget *currentItem() const { return m_current; }
    // The label the list shows for the current item.
    QString currentLabel() const { return m_currentLabel; }
    bool isLoading() const { return m_loading; }
    // The visit's rules and undo, for the windows it opens and for tests.
    DesignVisit &visit() { return m_visit; }
    // The input of that name on the picture (any letter case), or null.
    QWidget *input(const QString &name) const;

    // ---- template
    // Chooses another template by its TypeDescribe (the chooser over the
    // template box).
    void switchTemplate(const QString &describe);

    // ---- items
    // Makes an input the current item: the list (its selected label) or an
    // input of the picture.
    void listCtlLabelClick(QObject *sender);
    void paintControlStyle(QWidget *control, bool highlighted);

    // ---- print settings
    void btSaveCheckClick();
    void btPrtTopClick();
    void btPrtBottomClick();
    void btPrtLeftClick();
    void btPrtRightClick();
    void lbFontClick();
    void fontSampleClick(int pointSize);
    void showMeasurementDiagram();
    TfrmImageShow *imageWindow() const { return m_imageShow; }

    // ---- input layout
    void btSaveFaceClick();
    void btHJiaClick();
    void btHJianClick();
    void btWJiaClick();
    void btWJianClick();
    void btRunUClick();
    void btRunDClick();
    void btRunLClick();
    void btRunRClick();
    void ckHiddenClick();
    void ckAllMoveClick();

    // ---- test page, maintenance, undo
    void nTestPrintClick();
    void nTestPreviewClick();
    // What the test page prints: every input's text (its label) and the
    // ticked options, and which inputs are shown.
    WaybillDraft testPageDraft() const;
    VisibleControls shownInputs() const;
    void statusBarClick();
    void btRunSQLClick();
    void btShowIDClick();
    void btUndoClick();

    Ui::TfmCheckDesign &form() { return *ui; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildInputs();
    void buildStatusBar();
    void connectPanel();
    void loadTemplate(int id);
    // Sizes the window around the template's picture; returns the
    // picture's size.
    QSize layoutWindow();
    void labelInputs();
    void fillFontBox();
    void fillItemList();
    void setCaptionFor(const QString &describe);
    void clearCurrentItem();
    void showChooser();
    void chooserActivated(int index);

    void fillPanel(const PrintPanelValues &panel);
    void setWordBreak(bool on, const QString &caption);
    void setFitPrint(bool on, const QString &caption);
    void placeOverlays();
    PrintPanelValues panelValues() const;

    // The silent store when a field of the panel is left.
    void fieldExit(QWidget *field);
    void storeSilently();
    void storePanel(bool onLeave);
    // The panel's boxes that hold a number outside their range go back to
    // what they showed; after a store what they show is kept.
    void revertRefusedBoxes();
    void keepShownPanel();
    QList<DesignSpinBox *> panelBoxes() const;
    void runOffsetWindow();
    void millimetreStep(DesignSpinBox *box, int delta);
    void refreshFontSamples();

    // Input layout.
    bool needItem();
    void layoutBoxExit(DesignSpinBox *box);
    // Places the current input at g kept inside the picture.
    void placeCurrent(const QRect &g);
    void changeSize(bool height, int step);
    void arrow(bool vertical, int direction);
    void showPlace(QWidget *control);
    void setMoveAllMode(bool on);

    bool restoreChanges();
    void flushFocusedField();

    AppContext &m_main;
    Database m_db;
    std::unique_ptr<Ui::TfmCheckDesign> ui;
    std::unique_ptr<TemplateSurface> m_surface;
    DesignVisit m_visit;
    QSet<int> m_visitedTemplates;      // told to the current template on leaving

    QLabel *m_picture = nullptr;       // bgImage
    QComboBox *m_chooser = nullptr;    // CB_yhzc, laid over the template box
    QWidget *m_templateBox = nullptr;  // zdZYYYQC
    QDateEdit *m_date = nullptr;       // SelDate
    QStatusBar *m_statusBar = nullptr;
    QLabel *m_status = nullptr;        // first panel: what is being adjusted
    QPointer<TfrmImageShow> m_imageShow;
    QHash<QString, QWidget *> m_inputs;          // by lower-case control name
    QHash<QString, QString> m_labelOfControl;    // lower-case control name → list label

    QPointer<QWidget> m_current;
    QPointer<QWidget> m_previous;
    QString m_currentLabel;
    QListWidgetItem *m_listItemShown = nullptr;   // the label whose item is current
    bool m_loading = false;
    bool m_quietExit = false;   // a focus move of the window's own, not the user leaving a field
    bool m_helpShown = false;
    bool m_selectingInList = false;
    int m_statusClicks = 0;
    InputLayoutStore::Axis m_moveAxis = InputLayoutStore::Axis::Y;
    int m_moveDirection = 1;
};

} // namespace kdd::ui
