#pragma once

#include "core/recognition/AddressRecognizer.h"
#include "core/recognition/RecognitionResult.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QListWidget;
class QListWidgetItem;

namespace Ui {
class TfrmMatchAddr;
}

namespace kdd {
struct Receiver;
}

namespace kdd::ui {

class AppContext;

// The recognition window: an address text from the clipboard or typed in,
// split into the ten party fields, corrected by the user and pasted into
// the entry window as receiver or sender. Created on first use as a child
// of the main window and kept until the program ends, so closing only hides
// it and the texts, results and cached lists stay for the next use. It runs
// its statements on the main window's connection.
class TfrmMatchAddr : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmMatchAddr(AppContext &main);
    ~TfrmMatchAddr() override;

    // The kept window, created on the first call.
    static TfrmMatchAddr *instance(AppContext &main);
    // The entry window's "淘宝、拍拍等地址串识别": prepare and show modal.
    static void openFromEntry(AppContext &main);
    // What an opening from the entry window sets before showing.
    void prepareForEntry();
    // The batch list's "来自淘宝串..": each result becomes one more receiver
    // of the list, handed to addReceiver while the list is shown; prepare
    // and show modal.
    using ReceiverSink = std::function<void(const Receiver &receiver)>;
    static void openFromBatch(AppContext &main, QWidget *batchList, ReceiverSink addReceiver);
    void prepareForBatch(QWidget *batchList, ReceiverSink addReceiver);
    bool batchMode() const { return m_batchMode; }

    QComboBox *fieldBox(RecognizedFieldId id) const;
    QString fieldText(RecognizedFieldId id) const;

    // Handlers, by control and event.
    void btPasteClipClick();
    void btMatchClick();
    void btAdjustStrClick();
    void btDoMatchClick();
    void btSampleClick();
    void btPasteReceiverClick();
    void btPasteSenderClick();
    void btPasteKeepClick();
    void btSaveRemarkClick();
    void ckTaoBaoAddrClick();
    void ckPaiPaiAddrClick();
    void ckEachNetAddrClick();
    void ckOtherAddrClick();
    void ckRemarkClick();
    void ckWPNRClick();
    void ckContainProviceCityClick();
    void CheckBox1Click();
    void edtAddressExit();
    void edtNameExit();
    bool edtNamePaste();
    void tabValuesChange();
    void valueListClick(QListWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString source() const;
    void showAnnouncement(const QString &source);
    void setInputText(const QString &text);
    void showResult(const RecognitionResult &result);
    void setBoxText(QComboBox *box, const QString &text);
    // Writes the result into the entry window; false when none is open.
    bool pasteIntoEntry(bool asSender);
    // Writes the result into the batch list's edit panel and adds it; false
    // when no batch list is open.
    bool pasteIntoBatch();
    void loadValueList(int tab, bool reload = false);
    QListWidget *valueList(int tab) const;
    void limitPanelWidth();

    std::unique_ptr<Ui::TfrmMatchAddr> ui;
    AppContext &m_main;
    AddressRecognizer m_recognizer;
    std::array<QComboBox *, kRecognizedFieldCount> m_boxes{};
    std::array<bool, 3> m_listLoaded{};
    bool m_batchMode = false;
    QPointer<QWidget> m_batchList;
    ReceiverSink m_addReceiver;
};

} // namespace kdd::ui
