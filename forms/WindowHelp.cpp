// The key is a window shortcut rather than a key handler of the window, so that F1 reaches it
// from every control (an editor or a list would otherwise see the key first).
#include "forms/WindowHelp.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include "app/AppPaths.h"
#include "platform/UiServices.h"

namespace zel {

QString ProgramHelpFile() {
    const QString dir = QString::fromStdString(ProgramDirectory());
    if (dir.isEmpty()) return {};
    for (const QString& name : {QStringLiteral("Vistra.hlp"), QStringLiteral("Bastione.hlp")})
        if (QFileInfo::exists(dir + name)) return name;
    return {};
}

help::HelpOutcome ShowProgramHelp(const QString& helpFile, int context) {
    const std::string file =
        helpFile.isEmpty() ? std::string() : ProgramDirectory() + helpFile.toStdString();
    const help::HelpOutcome outcome = help::showHelp(file, context);
    if (outcome != help::HelpOutcome::shown)
        uiServices().messageBox("Help", help::helpStatusText(outcome, file), MsgIcon::information,
                                MsgButtons::ok);
    return outcome;
}

void InstallHelpKey(QWidget* window, THelpWhere where) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setObjectName(QStringLiteral("helpKey"));
    key->setContext(Qt::WindowShortcut);
    QObject::connect(key, &QShortcut::activated, window, [where = std::move(where)] {
        const auto [file, context] = where();
        ShowProgramHelp(file, context);
    });
}

}  // namespace zel
