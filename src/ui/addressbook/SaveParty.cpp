#include "addressbook/SaveParty.h"

#include "addressbook/AddressBook.h"
#include "addressbook/PersonInfo.h"
#include "app/MainMDI.h"
#include "app/Messages.h"
#include "util/TextUtils.h"

namespace kdd::ui {

namespace {

const QString kReceiverRole = QStringLiteral("收件人");

} // namespace

PendingParty pendingFromWaybill(bool receiver, const std::function<QString(const QString &)> &controlText)
{
    const auto text = [&](const char *name) { return trimBlanks(controlText(QString::fromLatin1(name))); };
    PendingParty p;
    if (receiver) {
        p.role = kReceiverRole;
        p.name = text("zdSKR");
        if (p.name == QStringLiteral("单击我或红圈选择收件人...:)"))
            p.name.clear();
        p.contact = text("zdSKRLXR");
        p.province = text("zdSKRS");
        p.city = text("zdSKRXS");
        p.phone = text("zdskrDH");
        p.address = text("zdSkrDZ");
        p.postcode = text("zdSKRYB");
        p.town = text("edtSJRTown");
        p.mobile = text("skrHandset");
        p.country = text("edtCountryDest");
    } else {
        p.role = QStringLiteral("寄件人");
        p.name = text("zdHKR");
        p.contact = text("zdHKRLXR");
        if (p.name.isEmpty() && !p.contact.isEmpty())
            p.name = QStringLiteral("单位不详");
        p.province = text("zdHKRS");
        p.city = text("zdHKRXS");
        p.phone = text("zdhkrDH");
        p.address = text("zdHkrDZ");
        p.postcode = text("zdHKRYB");
        p.town = text("edtFJRTown");
        p.mobile = text("hkrHandset");
        p.country = text("edtCountryFrom");
    }
    return p;
}

int savePartyFromForm(const ProgramFolder &folder, bool completeBeforeSave, PendingParty pending, QWidget *parent)
{
    Party p;
    p.name = trimBlanks(pending.name);
    p.country = trimBlanks(pending.country);
    p.mobile = trimBlanks(pending.mobile);
    p.province = trimBlanks(pending.province);
    p.city = trimBlanks(pending.city);
    p.address = trimBlanks(pending.address);
    p.phone = trimBlanks(pending.phone);
    p.contact = trimBlanks(pending.contact);
    p.postcode = trimBlanks(pending.postcode);
    p.town = trimBlanks(pending.town);
    const bool receiver = pending.role == kReceiverRole;

    if (p.name.isEmpty() && p.contact.isEmpty()) {
        Messages::inform(pending.role + QStringLiteral("单位和联系人不能同时为空！"), QStringLiteral("提示"), parent);
        return 0;
    }
    try {
        Database db(folder, QStringLiteral("savePartyFromForm"));
        AddressBook book(db);
        const std::optional<Party> existing = book.findByNameContact(p.name, p.contact);
        if (existing) {
            db.close();
            Messages::inform(QLatin1Char('"') + p.name + QStringLiteral("\"已经存在!\n"
                                                                        "请修改后再保存，如果想复制一条请点击【多头单位】按钮再修改！"),
                             QStringLiteral("提示"), parent);
            Tfrm_PersonInfo editor(folder, parent);
            editor.loadParty(*existing);
            editor.run();
            return 0;
        }
        if (completeBeforeSave) {
            db.close();
            Tfrm_PersonInfo editor(folder, parent);
            p.type = receiver ? AddressBook::ReceiverType : AddressBook::SenderType;
            p.order = 1;   // a party added through the editor starts with 1
            editor.loadParty(p);
            editor.run();
            return 0;
        }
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

int savePartyFromForm(Tfm_Main &main, const PendingParty &party, QWidget *parent)
{
    return savePartyFromForm(main.programFolder(), main.options().completePartyBeforeSave, party, parent);
}

} // namespace kdd::ui
