/*
 * Tests the main window's login panel and the password-change dialog, each test on its own
 * temporary program folder. A test first writes the stored password and the verification setting
 * straight into the database with the helpers below. It then builds the window, sets text boxes
 * and calls the button handlers directly. Finally it checks the visible state, the recorded
 * messages and the stored password. The MessageRecorder is created before any window so it
 * collects every message the code under test shows.
 */
#include "AppFixture.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "ui/app/MainMDI.h"
#include "ui/app/ModifyPassword.h"
#include "core/storage/Database.h"
#include "core/storage/PasswordHash.h"
#include "core/storage/UserAccount.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kdd;
using namespace kdd::ui;

namespace {

// Reads UserTable's password column through a separate connection, so tests see what the login or
// change code wrote.
QString storedPassword(const ProgramFolder &folder)
{
    Database db(folder, "check");
    return db.scalar("select 密码 from UserTable").toString();
}

// Overwrites the password in every UserTable row, which may be clear text or a hash. It also
// switches on the setting that makes start-up ask for a password, which is what makes the login
// panel appear.
void setStoredPassword(const ProgramFolder &folder, const QString &value)
{
    Database db(folder, "setup");
    db.execCommand("update UserTable set 密码=?", {value});
    db.execCommand("update configtable set cvalue='yes' where cname='进入系统需验证'");
}

struct LoginWindow
{
    // A failed QVERIFY only returns from this constructor. The test body still runs, and the two
    // pointers may stay null.
    explicit LoginWindow(const ProgramFolder &folder)
        : w(folder, test::offlineServices(), false)
    {
        QVERIFY(w.FormCreate());
        QVERIFY(w.isLoginPanelVisible());
        password = w.findChild<QLineEdit *>("lePassword");
        lastLogin = w.findChild<QLabel *>("lbLastlogin");
    }
    // Calls the click handler directly rather than sending a mouse event, so the result is known
    // as soon as this returns.
    void tryPassword(const QString &text)
    {
        password->setText(text);
        w.btLoginClick();
    }
    Tfm_Main w;
    QLineEdit *password = nullptr;
    QLabel *lastLogin = nullptr;
};

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private slots:
    void deliveredEmptyPasswordLogsIn()
    {
        test::TempProgramFolder tmp;
        setStoredPassword(tmp.folder(), "");
        test::MessageRecorder messages;
        LoginWindow l(tmp.folder());
        // The last-login time is still empty here, so the label shows its never-logged-in text.
        QCOMPARE(l.lastLogin->text(), QStringLiteral("还没有登录过系统！"));
        // Three blanks trim to an empty string, which matches the empty stored password.
        l.tryPassword("   ");
        QVERIFY(!l.w.isLoginPanelVisible());
        QVERIFY(messages.messages.isEmpty());
        Database db(tmp.folder(), "c");
        // A successful login writes the login time, which the next window reads back for its
        // label.
        QVERIFY(!db.scalar("select 最近登录时间 from UserTable").toString().isEmpty());

        // The next start shows the time of this login.
        LoginWindow again(tmp.folder());
        QVERIFY(again.lastLogin->text().startsWith(QStringLiteral("最后登录成功的时间:")));
    }

    void twoWrongThenRightLogsIn()
    {
        test::TempProgramFolder tmp;
        setStoredPassword(tmp.folder(), PasswordHash::make("Secret1"));
        test::MessageRecorder messages;
        LoginWindow l(tmp.folder());
        // The spy counts requests to end the program, which only repeated failures should raise.
        QSignalSpy ended(&l.w, &Tfm_Main::programEndRequested);
        l.tryPassword("secret1");                 // letter case counts
        l.tryPassword("wrong");
        QCOMPARE(l.password->text(), QString());  // cleared after a wrong one
        l.tryPassword("  Secret1 ");              // blanks at either end are ignored
        QVERIFY(!l.w.isLoginPanelVisible());
        // Each failure produces exactly one wrong-password message, and the successful third try
        // adds none.
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("输入密码不正确!"), QStringLiteral("输入密码不正确!")}));
        QCOMPARE(ended.count(), 0);
    }

    void threeWrongPasswordsEndTheProgram()
    {
        test::TempProgramFolder tmp;
        setStoredPassword(tmp.folder(), PasswordHash::make("abc"));
        test::MessageRecorder messages;
        LoginWindow l(tmp.folder());
        QSignalSpy ended(&l.w, &Tfm_Main::programEndRequested);
        for (int i = 0; i < 3; ++i)
            l.tryPassword("x");
        // The third consecutive failure requests the program end once. The window itself still
        // shows its login panel.
        QCOMPARE(ended.count(), 1);
        QCOMPARE(messages.last(), QStringLiteral("对不起，你已经连续3次输入错误密码，请核实密码再试:("));
        QVERIFY(l.w.isLoginPanelVisible());
    }

    void lastLoginLineIsShownWhole()
    {
        test::TempProgramFolder tmp;
        setStoredPassword(tmp.folder(), PasswordHash::make("abc"));
        {
            Database db(tmp.folder(), "setup");
            db.execCommand("update UserTable set 最近登录时间=?", {QStringLiteral("2026-12-13 21:40:15")});
        }
        test::MessageRecorder messages;
        LoginWindow l(tmp.folder());
        // A fixed size plus show gives the layout real geometry; the size checks below are
        // meaningless before that.
        l.w.resize(1100, 800);
        l.w.show();
        auto *panel = l.w.findChild<QWidget *>("panelLogin");
        QVERIFY(panel);
        // What is wrong with the panel's look, or nothing.
        const auto problem = [&]() -> QString {
            QCoreApplication::processEvents();   // pending layout requests
            // Width the full text needs in the label's own font. contentsRect excludes margins, so
            // the comparison is against usable space only.
            const int needed = l.lastLogin->fontMetrics().horizontalAdvance(l.lastLogin->text());
            if (l.lastLogin->contentsRect().width() < needed)
                return QStringLiteral("label %1 px for %2 px of text").arg(l.lastLogin->contentsRect().width()).arg(needed);
            if (!panel->rect().contains(l.lastLogin->geometry()))
                return QStringLiteral("label outside the panel");
            const QWidget *area = panel->parentWidget();
            if (!area->rect().contains(panel->geometry()))
                return QStringLiteral("panel outside the window");
            // Centring with 1 px tolerance for odd differences: in an area 1100 px wide, a 500 px
            // panel must sit at x 299 to 301.
            if (qAbs((area->width() - panel->width()) / 2 - panel->x()) > 1)
                return QStringLiteral("panel not centred");
            return {};
        };
        QCOMPARE(l.lastLogin->text(), QStringLiteral("最后登录成功的时间:2026-12-13 21:40:15"));
        QCOMPARE(problem(), QString());
        // A wrong password rewrites the label with different wording of the same time, so the
        // layout is checked again with the new text.
        l.tryPassword("x");
        QCOMPARE(l.lastLogin->text(), QStringLiteral("最后一次成功登录时间：2026-12-13 21:40:15"));
        QCOMPARE(problem(), QString());
    }

    void legacyClearTextIsReplacedByItsHash()
    {
        test::TempProgramFolder tmp;
        // Clear text with blanks at both ends and a quote still matches the trimmed input, and is
        // then replaced.
        setStoredPassword(tmp.folder(), " o'neil ");
        test::MessageRecorder messages;
        LoginWindow l(tmp.folder());
        l.tryPassword("o'neil");
        QVERIFY(!l.w.isLoginPanelVisible());
        const QString stored = storedPassword(tmp.folder());
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains("o'neil"));
        QVERIFY(PasswordHash::verify("o'neil", stored));
    }

    void passwordChange()
    {
        test::TempProgramFolder tmp;
        test::MessageRecorder messages;
        {
            // A fresh folder's stored password is empty, so the empty old-password box counts as
            // right.
            TfrmModifyPassword dialog(tmp.folder());
            auto edit = [&](const char *name) { return dialog.findChild<QLineEdit *>(name); };
            // Confirmation differs.
            edit("edtNewPassword")->setText("new");
            dialog.btModifyClick();
            QCOMPARE(messages.last(), QStringLiteral("密码两次输入不一致！"));
            // Right (empty) old password, new one with blanks around it.
            edit("edtConfirmPassword")->setText(" new ");
            dialog.btModifyClick();
            QCOMPARE(messages.last(), QStringLiteral("新密码修改成功！"));
        }
        const QString stored = storedPassword(tmp.folder());
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(!stored.contains("new"));
        QVERIFY(PasswordHash::verify("new", stored));

        // Three wrong old passwords close the window; a new one allows three more.
        for (int round = 0; round < 2; ++round) {
            messages.clear();
            TfrmModifyPassword dialog(tmp.folder());
            dialog.show();
            // The stored hash was made from lower-case text, and case counts, so this old password
            // is wrong every time.
            dialog.findChild<QLineEdit *>("edtOldPassword")->setText("NEW");
            for (int i = 0; i < 3; ++i)
                dialog.btModifyClick();
            // The dialog is rebuilt on each round, and each rebuilt dialog again allows three
            // failures before it closes.
            QCOMPARE(messages.texts().count(QStringLiteral("旧密码不正确，请重新输入！")), 3);
            QCOMPARE(messages.last(), QStringLiteral("多次旧密码不正确，请稍候再试！"));
            QVERIFY(!dialog.isVisible());
        }

        // Both new boxes empty with the right old password: no password.
        TfrmModifyPassword dialog(tmp.folder());
        dialog.findChild<QLineEdit *>("edtOldPassword")->setText("new");
        dialog.btModifyClick();
        QCOMPARE(messages.last(), QStringLiteral("密码已经置空！"));
        // Empty new boxes store an empty string, not a hash of one.
        QCOMPARE(storedPassword(tmp.folder()), QString());
    }

    void emptyUserNameIsRefused()
    {
        test::TempProgramFolder tmp;
        setStoredPassword(tmp.folder(), "");
        test::MessageRecorder messages;
        LoginWindow l(tmp.folder());
        // A blank-only user name counts as none, so login is refused before the password is
        // checked.
        l.w.findChild<QLineEdit *>("leUserName")->setText(" ");
        l.tryPassword("");
        QCOMPARE(messages.last(), QStringLiteral("没有输入用户名！"));
        QVERIFY(l.w.isLoginPanelVisible());
    }
};

// Creates the application object and runs each private slot of TestLogin as a test.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
