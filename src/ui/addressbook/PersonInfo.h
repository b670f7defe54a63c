#pragma once

#include "core/addressbook/AddressBook.h"
#include "core/storage/Database.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;

namespace Ui {
class Tfrm_PersonInfo;
}

namespace kdd {
class ProgramFolder;
}

namespace kdd::ui {

// The party editor: adds or changes one party of the address book. Its
// openers run it through WindowServices::partyEditor.
class Tfrm_PersonInfo : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_PersonInfo(const ProgramFolder &folder, QWidget *parent = nullptr);
    ~Tfrm_PersonInfo() override;

    // All sixteen fields from a stored party (id -1 leaves the ID empty).
    void loadParty(const Party &party);
    // The party the boxes describe, trimmed as saving stores it.
    Party party() const;
    void setType(const QString &type);
    // Opened from the address book: after a save the book queries again.
    void setOpenedFromBook(std::function<void()> refreshBook);
    bool openedFromBook() const { return bool(m_refreshBook); }

    // Handlers, by control and event.
    void btSaveClick();
    void btSaveCloseClick();
    void btNewClick();
    void btCopyClick();
    void edtProvinceChange();
    void edtTownExit();

    // The box of that name, for tests and the screenshots.
    QWidget *box(const QString &name) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillLists();
    void limitBytes(QLineEdit *edit, int maxBytes);

    std::unique_ptr<Ui::Tfrm_PersonInfo> ui;
    Database m_db;
    std::function<void()> m_refreshBook;
    QList<QWidget *> m_enterOrder;
};

} // namespace kdd::ui
