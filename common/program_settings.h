// The member's choices kept between starts (page colours, where the loan panel sits), under the program's own
// name: ~/.config/elumira/elumira.conf, readable by the member's account alone.
#pragma once

#include <QSettings>

namespace elumira {

// Makes the settings file's folder owner-only and the file owner-only before anything is written to it: QSettings
// replaces the file keeping the mode it finds.
void makeProgramSettingsPrivate();

inline QSettings programSettings()
{
    makeProgramSettingsPrivate();
    return QSettings(QStringLiteral("elumira"), QStringLiteral("elumira"));
}

} // namespace elumira
