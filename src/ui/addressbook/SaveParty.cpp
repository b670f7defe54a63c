/*
 * Turns the sender or receiver boxes of a waybill into a pending party and stores it in the
 * address book. pendingFromWaybill reads each box by the control name given for that side and
 * trims the text. savePartyFromForm rejects a party with neither name nor contact, then looks for
 * a stored party with the same name and contact. A match is opened in the party editor. Otherwise
 * the party is either shown filled in the editor or inserted at once, depending on the setting.
 * The AppContext overload only supplies the folder, the services and that setting.
 */
#include "ui/addressbook/SaveParty.h"

#include "core/addressbook/AddressBook.h"
#include "ui/addressbook/PersonInfo.h"
#include "ui/services/AppContext.h"
#include "core/storage/Settings.h"
#include "core/util/ProgramFolder.h"
#include "ui/services/Messages.h"
#include "ui/services/WindowServices.h"
#include "core/entry/WaybillControls.h"
#include "core/printing/WaybillSource.h"
#include "core/util/TextUtils.h"

namespace kdd::ui {

namespace {

// The role text also decides the receiver path in savePartyFromForm, so the comparison there
// depends on this same constant.
const QString kReceiverRole = QStringLiteral("收件人");

} // namespace

PendingParty pendingFromWaybill(bool receiver, const std::function<QString(const QString &)> &controlText)
{
    const auto text = [&](const QString &name) { return trimBlanks(controlText(name)); };
    const WaybillSide &side = receiver ? receiverSide() : senderSide();
    PendingParty p;
    p.role = receiver ? kReceiverRole : QStringLiteral("寄件人");
    p.name = text(side.company);
    p.contact = text(side.contact);
    if (receiver && p.name == kReceiverPrompt)
        p.name.clear();
    // Only the sender gets a placeholder name, and only when a contact was typed.
    if (!receiver && p.name.isEmpty() && !p.contact.isEmpty())
        p.name = QStringLiteral("单位不详");
    p.province = text(side.province);
    p.city = text(side.city);
    p.phone = text(side.telephone);
    p.address = text(side.address);
    p.postcode = text(side.postcode);
    p.town = text(side.town);
    p.mobile = text(side.mobile);
    p.country = text(side.country);
    return p;
}

int savePartyFromForm(const ProgramFolder &folder, const WindowServices &services, bool completeBeforeSave,
                      PendingParty pending, QWidget *parent)
{
    Party p;
    // Copies only the address part. Type and order keep the Party defaults unless the editor path
    // below sets them.
    static_cast<Address &>(p) = pending.trimmed();
    const bool receiver = pending.role == kReceiverRole;

    if (p.name.isEmpty() && p.contact.isEmpty()) {
        Messages::inform(pending.role + QStringLiteral("单位和联系人不能同时为空！"), QStringLiteral("提示"), parent);
        return 0;
    }
    try {
        Database db(folder, QStringLiteral("savePartyFromForm"));
        AddressBook book(db);
        // The duplicate check uses the trimmed name and contact. The database is closed before the
        // editor, which opens its own, is run.
        const std::optional<Party> existing = book.findByNameContact(p.name, p.contact);
        if (existing) {
            db.close();
            Messages::inform(QLatin1Char('"') + p.name + QStringLiteral("\"已经存在!\n"
                                                                        "请修改后再保存，如果想复制一条请点击【多头单位】按钮再修改！"),
                             QStringLiteral("提示"), parent);
            Tfrm_PersonInfo editor(folder, parent);
            editor.loadParty(*existing);
            services.partyEditor(editor);
            return 0;
        }
        if (completeBeforeSave) {
            db.close();
            Tfrm_PersonInfo editor(folder, parent);
            p.type = receiver ? AddressBook::ReceiverType : AddressBook::SenderType;
            p.order = 1;   // a party added through the editor starts with 1
            editor.loadParty(p);
            services.partyEditor(editor);
            return 0;
        }
        // Only a count of 1 shows the success message. Any other count is returned without a
        // message.
        const int added = book.insertFromWaybill(p, receiver);
        db.close();
        if (added == 1)
            Messages::inform(pending.role + QStringLiteral("资料保存成功！"), QStringLiteral("提示"), parent);
        return added;
    } catch (...) {
        Messages::error(pending.role + QStringLiteral("保存失败，不可预知的异常！"), QStringLiteral("错误"), parent);
        return 0;
    }
}

int savePartyFromForm(AppContext &main, const PendingParty &party, QWidget *parent)
{
    return savePartyFromForm(main.programFolder(), main.services(), main.options().completePartyBeforeSave, party,
                             parent);
}

} // namespace kdd::ui
