/*
 * Builds a window's input surface for one template: it sizes the panel and picture from the
 * template row, creates or reuses the tick option boxes, and places each named input from the
 * template's layout file. showTemplate runs these in that order and records the laid-out id in
 * m_laidOut, so asking again for the same id does nothing until forgetLaidOutTemplate. m_current
 * is the template the other queries and the layout path work on. Controls are looked up by
 * case-insensitive object name under m_window. The list of control names is read from the database
 * once per surface and reused.
 */
#include "TemplateSurface.h"

#include "ui/services/Messages.h"
#include "core/templates/BillKinds.h"
#include "core/storage/Database.h"
#include "core/templates/LayoutIni.h"
#include "core/util/Log.h"
#include "core/util/IniFile.h"

#include <QCheckBox>
#include <QDir>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>

namespace kdd::ui {

namespace {

// 12171775 as a Windows colour (0x00BBGGRR): light red.
const QColor kTickBoxColor(0xFF, 0xB9, 0xB9);

} // namespace

TemplateSurface::TemplateSurface(QWidget *window, QWidget *panel, QLabel *picture, Database &db,
                                 const ProgramFolder &folder)
    : m_window(window), m_panel(panel), m_picture(picture), m_db(db), m_folder(folder)
{
}

QWidget *TemplateSurface::findControl(QWidget *window, const QString &name)
{
    // A null window or an empty name gives null; otherwise the first child, at any depth, whose
    // name matches without regard to case.
    if (!window || name.isEmpty())
        return nullptr;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children)
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return nullptr;
}

bool TemplateSurface::showTemplate(int id)
{
    m_current = id;
    // m_current is updated even when the layout is skipped.
    if (id == m_laidOut)
        return false;
    loadParam(id);
    // loadCheckBox reads its captions through m_current, which was set just above.
    if (id > 0)
        loadCheckBox();
    setControlsPosition();
    // Recorded even when loadParam found no row, so the same id is not retried.
    m_laidOut = id;
    return true;
}

int TemplateSurface::getDefaultDHDID(const std::function<void()> &openTemplateManagement)
{
    const DefaultTemplateLookup found = TemplateStore(m_db).getDefaultDHDID();
    // The message and callback run only for NoneSet; found.id is returned in every case.
    if (found.status == DefaultTemplateLookup::Status::NoneSet) {
        Messages::inform(QStringLiteral("没有设定默认的快递单，请在\"系统管理->显示隐藏单据\"菜单中设置默认快递单！"),
                         QStringLiteral("提示"), m_window);
        if (openTemplateManagement)
            openTemplateManagement();
    }
    return found.id;
}

QString TemplateSurface::getDefaultNameById(int id)
{
    return TemplateStore(m_db).getDefaultNameById(id);
}

int TemplateSurface::getCheckTypeIDByDescribe(const QString &describe)
{
    // The store is given the current template as its fallback, so an unmatched describe leaves
    // m_current unchanged.
    m_current = TemplateStore(m_db).getCheckTypeIDByDescribe(describe, m_current);
    return m_current;
}

std::optional<TemplateRow> TemplateSurface::loadParam(int id)
{
    std::optional<TemplateRow> row;
    try {
        row = TemplateStore(m_db).templateRow(id);
    } catch (const DbError &) {
        return std::nullopt;
    }
    if (!row)
        return std::nullopt;
    // Only the panel width follows the template; its height is kept.
    if (m_panel)
        m_panel->resize(row->tWidth, m_panel->height());
    if (m_picture) {
        m_picture->setGeometry(2, 2, row->tWidth, row->tHeight);
        m_picture->setScaledContents(true);
        // A missing or broken picture leaves the picture empty, silently.
        QImageReader reader(m_folder.imageFile(row->pictureFileName()));
        const QImage image = reader.read();
        m_picture->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    }
    return row;
}

void TemplateSurface::loadCheckBox()
{
    const std::optional<QString> captions = TemplateStore(m_db).checkBoxs(m_current);
    // Without captions the previous list of tick boxes is kept as it was.
    if (!captions)
        return;
    const QStringList options = tickOptionCaptions(*captions);
    QWidget *parent = m_panel ? m_panel.data() : m_window.data();
    // Only the list is emptied; existing boxes stay alive and are found again by their name
    // defCheck0, defCheck1, and so on.
    m_tickBoxes.clear();
    for (int i = 0; i < options.size(); ++i) {
        const QString name = QStringLiteral("defCheck") + QString::number(i);
        auto *box = qobject_cast<QCheckBox *>(findControl(m_window, name));
        if (!box) {
            box = new QCheckBox(parent);
            box->setObjectName(name);
            box->resize(97, 17);
        }
        box->setText(options.at(i));
        box->setToolTip(options.at(i));
        // A reused box is moved under the current parent.
        box->setParent(parent);
        box->setAutoFillBackground(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, kTickBoxColor);
        box->setPalette(palette);
        // Staggered so the boxes do not overlap: box 0 at (0, 30), box 1 at (20, 60), box 2 at
        // (40, 90); each is left hidden here.
        box->move(20 * i, 30 * i + 30);
        box->raise();
        box->hide();
        m_tickBoxes << box;
    }
}

void TemplateSurface::setControlsPosition()
{
    // The config folder is created before its layout file is checked or read.
    QDir().mkpath(m_folder.configDir());
    // A layout file that cannot be read or holds garbage would show the
    // form without a single input box: the seller is told which file.
    const LayoutFileCheck check = checkLayoutFile(layoutIniPath(m_folder, m_current));
    // The warning does not stop layout; the file is still read and each control gets whatever
    // readPlacement yields.
    if (const QString problem = check.message(); !problem.isEmpty()) {
        qCWarning(lcUi).noquote() << "layout file not usable:" << check.path;
        Messages::warn(problem, QStringLiteral("提示"), m_window);
    }
    const IniFile layout(layoutIniPath(m_folder, m_current));
    if (m_layoutNames.isEmpty())
        m_layoutNames = TemplateStore(m_db).nameDictControlNames();
    for (const QString &name : std::as_const(m_layoutNames)) {
        if (name.isEmpty())
            continue;
        if (QWidget *control = findControl(m_window, name))
            setPosition(control, layout);
    }
}

bool TemplateSurface::setPosition(QWidget *control, const IniFile &layout)
{
    // Geometry and visibility are applied even when the placement is not valid, before the message
    // is shown.
    const ControlPlacement p = readPlacement(layout, control->objectName());
    control->setGeometry(p.x, p.y, p.width, p.height);
    control->setVisible(p.visible);
    if (!p.valid)
        Messages::inform(placementErrorMessage(control->objectName()), QStringLiteral("提示"), m_window);
    return p.valid;
}

QList<QCheckBox *> TemplateSurface::tickBoxes() const
{
    QList<QCheckBox *> boxes;
    for (const QPointer<QCheckBox> &box : m_tickBoxes)
        if (box)
            boxes << box.data();
    return boxes;
}

QString TemplateSurface::getItemCheckTitle() const
{
    QStringList ticked;
    for (QCheckBox *box : tickBoxes())
        if (box->isChecked())
            ticked << box->text();
    // Ticked captions in box order: A and C ticked out of A, B and C give "A,C".
    return ticked.join(QLatin1Char(','));
}

void TemplateSurface::setItemCheckTitle(const QString &text)
{
    const QList<QCheckBox *> boxes = tickBoxes();
    if (text.isEmpty()) {
        // Nothing was ticked: an option with an empty caption stays unticked too.
        for (QCheckBox *box : boxes)
            box->setChecked(false);
        return;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    // Boxes are only ticked here, never unticked: "A,C" ticks A and C and leaves B as it was.
    for (QCheckBox *box : boxes)
        if (parts.contains(box->text()))
            box->setChecked(true);
}

QStringList TemplateSurface::ALoadCheckItems()
{
    return TemplateStore(m_db).ALoadCheckItems();
}

QWidget *TemplateSurface::getControlByLabel(const QString &label)
{
    // A label the store cannot map gives an empty name, and so a null control.
    return findControl(m_window, TemplateStore(m_db).controlNameForLabel(label));
}

} // namespace kdd::ui
