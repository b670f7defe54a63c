#pragma once

#include "core/storage/Database.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QSpinBox;

namespace Ui {
class TfrmPrintOffset;
}

namespace kdd::ui {

class AppContext;
class TfrmImageShow;

// The whole-print offset window: per template, how far the whole print is
// shifted (XMove, YMove in 0.1 mm), which way the paper goes through the
// printer (HVPrint) and the size of the entry surface on screen. The arrows
// move the print a millimetre per click and store at once; leaving an
// offset box stores too, telling the result in the caption only.
class TfrmPrintOffset : public QDialog
{
    Q_OBJECT

public:
    // checkTypeId: the template to select first (the entry window's).
    TfrmPrintOffset(AppContext &main, int checkTypeId, QWidget *parent = nullptr);
    ~TfrmPrintOffset() override;

    // The template being adjusted; 0 when none.
    int checkTypeId() const { return m_checkTypeId; }

    // Handlers, by control and event.
    void FormShow();
    void loadParam();
    // The button stores with a message box; a silent store (leaving an
    // offset box, an arrow click) tells the result in the caption.
    enum class StoreCall { Button, Silent };
    void btSaveMoveClick(StoreCall call = StoreCall::Button);
    void UpDown1Click(bool right);
    void UpDown2Click(bool up);
    void lbTWidthDblClick();
    void lbTHeightDblClick();
    void btPrintItemSetClick();
    // The template's form numbering (FormNumberDialog).
    void btFormNumbersClick();
    void lbHaveALook1Click();
    void lbHaveALook2Click();
    void Label25Click();
    void Button1Click();

    // The picture window the two feed-direction labels show (null before).
    TfrmImageShow *pictureWindow() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    // Whether a design window is open (this window was opened from it).
    static bool designModeOpen();
    void fillTemplateList();
    void stepMove(QSpinBox *box, int delta);
    void showFeedPicture(const QString &fileName);

    AppContext &m_main;
    std::unique_ptr<Ui::TfrmPrintOffset> ui;
    Database m_db;
    int m_handedId;
    int m_checkTypeId = 0;
    bool m_shown = false;
    QPointer<TfrmImageShow> m_pictureWindow;
};

} // namespace kdd::ui
