/*
 * Builds a template's visible set by asking NameDict for every control name and keeping the
 * non-empty ones whose placement in the template's layout INI is visible, stored lower-cased.
 */
#include "VisibleControls.h"

#include "BillKinds.h"
#include "LayoutIni.h"
#include "TemplateStore.h"
#include "core/util/IniFile.h"

namespace kdd {

VisibleControls VisibleControls::ofTemplate(Database &db, const ProgramFolder &folder, int templateId)
{
    VisibleControls shown;
    const IniFile layout(layoutIniPath(folder, templateId));
    for (const QString &name : TemplateStore(db).nameDictControlNames())
        if (!name.isEmpty() && readPlacement(layout, name).visible)
            shown.insert(name);
    return shown;
}

} // namespace kdd
