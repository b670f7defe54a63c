/*
 * Parses the program's command line into ProgramOptions and supplies the Chinese help and error
 * texts. The program's own options are matched exactly. Any other dash argument is checked against
 * Qt's option names, so Qt's options count as known and their values are skipped. Everything else
 * lands in unknown, which unknownOptionsMessage turns into one message.
 */
#include "core/util/ProgramOptions.h"

namespace kdd {

namespace {

// Qt's application options that take a value, and those that do not. Qt
// accepts them with one or two dashes, and "-style=x" for the valued ones.
const QStringList kQtValued = {
    QStringLiteral("platform"),       QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),         QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),   QStringLiteral("session"),            QStringLiteral("display"),
    QStringLiteral("geometry"),       QStringLiteral("style"),              QStringLiteral("stylesheet"),
    QStringLiteral("name"),           QStringLiteral("title"),              QStringLiteral("visual"),
    QStringLiteral("qmljsdebugger"),
};
// Flags take no value, so a flag written with "=value" is reported as unknown.
const QStringList kQtFlags = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability"),
};

} // namespace

ProgramOptions parseProgramOptions(const QStringList &args)
{
    ProgramOptions options;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help") || arg == QLatin1String("-help")
            || arg == QLatin1String("-?")) {
            options.help = true;
        } else if (arg == QLatin1String("--no-folder-check")) {
            options.checkFolder = false;
        } else if (arg == QLatin1String("--no-splash")) {
            options.splash = false;
        } else if (arg == QLatin1String("--data-dir")) {
            // A final --data-dir with no folder is reported rather than silently leaving dataDir
            // empty.
            if (i + 1 < args.size())
                options.dataDir = args.at(++i);
            else
                options.unknown << arg;   // the folder is missing
        } else if (arg.startsWith(QLatin1String("--data-dir="))) {
            // 11 is the length of "--data-dir=", so "--data-dir=/srv/k" gives "/srv/k";
            // "--data-dir=" alone leaves dataDir empty.
            options.dataDir = arg.mid(11);
        } else if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            // One or two dashes are stripped, then any "=value": "--style=fusion" and "-style"
            // both give the name "style".
            QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
            const qsizetype equals = name.indexOf(QLatin1Char('='));
            const bool inlineValue = equals >= 0;
            if (inlineValue)
                name.truncate(equals);
            if (kQtValued.contains(name)) {
                // "-platform xcb" skips "xcb" here, while "-platform=xcb" carries its value and
                // skips nothing; a valued option at the very end only moves i past the list.
                if (!inlineValue)
                    ++i;   // the value follows
            } else if (!kQtFlags.contains(name) || inlineValue) {
                options.unknown << arg;
            }
        } else {
            // Arguments without a dash, such as file names, are not accepted.
            options.unknown << arg;
        }
    }
    return options;
}

QString programUsage()
{
    return QStringLiteral(
        "用法：kddprint [选项]\n"
        "砚舟快递打印：在预印的快递单上打印所填写的内容。\n"
        "\n"
        "选项：\n"
        "  -h, --help           显示本说明后退出\n"
        "  --no-splash          启动时不显示启动画面\n"
        "  --no-folder-check    不检查软件是否在压缩包或临时目录中运行\n"
        "  --data-dir 目录      数据（数据库、设置、模板图片）所在的目录\n"
        "\n"
        "也接受 Qt 的标准选项，例如 -platform、-display、-style。\n"
        "不指定 --data-dir 时，数据在程序所在的目录中（Data/、config/、Image/）；\n"
        "安装后的程序则使用用户的数据目录 ~/.local/share/kddprint。\n");
}

QString unknownOptionsMessage(const QStringList &unknown)
{
    return QStringLiteral("kddprint：不认识的选项或参数：") + unknown.join(QLatin1Char(' '))
           + QStringLiteral("\n用 kddprint --help 查看可用的选项。\n");
}

} // namespace kdd
