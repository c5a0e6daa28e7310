// The member's choices kept between starts (page colours, where the loan panel sits), under the program's own
// name: ~/.config/elumira/elumira.conf.
#pragma once

#include <QSettings>

namespace elumira {

inline QSettings programSettings()
{
    return QSettings(QStringLiteral("elumira"), QStringLiteral("elumira"));
}

} // namespace elumira
