#pragma once

// Records every message box and question the program shows, and answers
// questions from a script (Yes when the script runs out).

#include "ui/services/Messages.h"

#include <QList>
#include <QStringList>

namespace kdd::test {

class MessageRecorder
{
public:
    MessageRecorder()
    {
        ui::Messages::setHandler([this](const ui::Messages::Message &m) {
            messages << m;
            if (!m.question)
                return true;
            return answers.isEmpty() ? true : answers.takeFirst();
        });
    }
    ~MessageRecorder() { ui::Messages::setHandler({}); }

    QStringList texts() const
    {
        QStringList out;
        for (const auto &m : messages)
            out << m.text;
        return out;
    }
    QString last() const { return messages.isEmpty() ? QString() : messages.last().text; }
    void clear() { messages.clear(); }

    QList<ui::Messages::Message> messages;
    QList<bool> answers;
};

} // namespace kdd::test
