/*
 * Builds the printing parts the main window holds and the callbacks that turn job messages and
 * item errors into message boxes over a window. The device member is declared before the item
 * layer and the set-up command, so it is constructed before both are handed a reference to it.
 */
#include "PrintEngine.h"

#include "ui/services/Messages.h"

#include <QPointer>
#include <QWidget>

namespace kdd::ui {

PrintJob::MessageSink jobMessagesToUser(QWidget *parent)
{
    // QPointer turns null if the window is destroyed, so a message shown later gets null instead
    // of a dangling owner.
    QPointer<QWidget> owner(parent);
    return [owner](const JobMessage &m) {
        if (m.kind == JobMessage::Kind::Error)
            Messages::error(m.text, m.caption, owner);
        else
            Messages::inform(m.text, m.caption, owner);
    };
}

ItemPrinter::ErrorReporter itemErrorsToUser(QWidget *parent)
{
    QPointer<QWidget> owner(parent);
    return [owner](const QString &text, const QString &caption) { Messages::error(text, caption, owner); };
}

PrintEngine::PrintEngine(Database &db, QWidget *parent)
    : m_parent(parent), m_items(db, m_device, itemErrorsToUser(parent)), m_setup(m_device, parent)
{
}

std::unique_ptr<PrintJob> PrintEngine::makeJob(Database &db, WaybillSource &source, const WalkPlan &plan)
{
    // Every job shares the engine's state, item layer and set-up command, and reports over the
    // engine's window.
    auto job = std::make_unique<PrintJob>(m_state, db, m_items, m_setup, source, jobMessagesToUser(m_parent), plan);
    job->setOnSubmitted(m_onSubmitted);
    return job;
}

} // namespace kdd::ui
