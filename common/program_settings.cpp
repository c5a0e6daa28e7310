// Keeps the settings file the member's alone.
#include "common/program_settings.h"

#include "common/private_files.h"

#include <QFile>
#include <QFileInfo>

namespace elumira {

void makeProgramSettingsPrivate()
{
    // A QSettings with the same two names tells where programSettings keeps its file.
    const QString path = QSettings(QStringLiteral("elumira"), QStringLiteral("elumira")).fileName();
    if (!makePrivateFolder(QFileInfo(path).path()))
        return;
    if (QFileInfo::exists(path)) {
        setOwnerOnly(path);
        return;
    }
    QFile file(path);
    // NewOnly fails if the file appeared since the check; otherwise the empty file keeps 0600 for
    // QSettings.
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        makePrivateFile(file);
}

} // namespace elumira
