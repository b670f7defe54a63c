#pragma once

#include "core/templates/TemplateStore.h"
#include "core/util/ProgramFolder.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QWidget;

namespace kdd {
class Database;
class IniFile;
} // namespace kdd

namespace kdd::ui {

// A window's input surface built from a template: the picture, the tick
// option boxes and the layout of the input boxes over the picture. Shared by
// the entry window and design mode; works on any widget container whose
// inputs carry the control names of the form (zdHKR, zdSkrDZ, …) as object
// names, found without regard to case.
class TemplateSurface
{
public:
    // window holds the inputs; panel is the picture panel (parent of new
    // tick boxes); picture shows the template picture (may be null).
    TemplateSurface(QWidget *window, QWidget *panel, QLabel *picture, Database &db, const ProgramFolder &folder);

    int currentTemplate() const { return m_current; }
    void setCurrentTemplate(int id) { m_current = id; }
    int laidOutTemplate() const { return m_laidOut; }
    void forgetLaidOutTemplate() { m_laidOut = 0; }

    // Makes id current and loads it unless it is the laid-out template:
    // loadParam, loadCheckBox (id > 0), setControlsPosition. True when it
    // loaded.
    bool showTemplate(int id);

    // getDefaultDHDID: without a default template shows the message, runs
    // openTemplateManagement and returns 0; a database error returns 0.
    int getDefaultDHDID(const std::function<void()> &openTemplateManagement);
    QString getDefaultNameById(int id);
    // Makes the template showing describe current and returns it (the
    // current one when none does).
    int getCheckTypeIDByDescribe(const QString &describe);

    // Reads the template row and sizes the picture: panel and picture
    // TWidth wide, picture THeight high at (2, 2), loaded from Image/. The
    // row, for the window to size itself; nullopt without one.
    std::optional<TemplateRow> loadParam(int id);
    void loadCheckBox();
    void setControlsPosition();
    // Applies layout to one input; false after showing the error message.
    bool setPosition(QWidget *control, const IniFile &layout);

    QString getItemCheckTitle() const;
    void setItemCheckTitle(const QString &text);
    // The current template's tick option boxes, in option order.
    QList<QCheckBox *> tickBoxes() const;

    QStringList ALoadCheckItems();
    QWidget *getControlByLabel(const QString &label);

    // The child of window named name (any letter case), or null.
    static QWidget *findControl(QWidget *window, const QString &name);

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_panel;
    QPointer<QLabel> m_picture;
    Database &m_db;
    ProgramFolder m_folder;
    int m_current = 0;
    int m_laidOut = 0;
    QStringList m_layoutNames;
    QList<QPointer<QCheckBox>> m_tickBoxes;
};

} // namespace kdd::ui
