#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kdd::ui {

// The one place where the program shows message boxes and asks yes/no
// questions. Windows never call QMessageBox themselves: tests install a
// handler that records every message and gives scripted answers.
class Messages
{
public:
    enum class Icon { Information, Warning, Error, Question };

    struct Message
    {
        QString text;
        QString caption;
        Icon icon = Icon::Information;
        bool question = false;   // Yes/No buttons instead of OK
        bool escapeIsYes = false;   // Esc and the close button answer Yes, not No
    };

    // Returns the answer: true for Yes (and for OK).
    using Handler = std::function<bool(const Message &)>;

    // Shows text under caption with one OK button.
    static void inform(const QString &text, const QString &caption = QStringLiteral("提示"),
                       QWidget *parent = nullptr);
    static void warn(const QString &text, const QString &caption = QStringLiteral("提示"),
                     QWidget *parent = nullptr);
    static void error(const QString &text, const QString &caption = QStringLiteral("错误"),
                      QWidget *parent = nullptr);
    // Yes/No question; true when Yes was pressed.
    static bool ask(const QString &text, const QString &caption = QStringLiteral("提示"),
                    Icon icon = Icon::Question, QWidget *parent = nullptr);

    // Yes/No question for keeping work: true only when No was pressed;
    // Esc and the box's close button leave things as they are (Yes).
    static bool answeredNo(const QString &text, const QString &caption = QStringLiteral("提示"),
                           Icon icon = Icon::Question, QWidget *parent = nullptr);

    // Replaces the real boxes (tests); an empty handler restores them.
    static void setHandler(Handler handler);

private:
    static bool show(const Message &message, QWidget *parent);
};

} // namespace kdd::ui
