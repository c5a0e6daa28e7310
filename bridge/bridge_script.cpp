// Assembles the injected bridge script from Qt's web channel client and our app script.
#include "bridge/bridge_script.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace elumira {

namespace {

QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("The resource %s is missing from the program", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString bridgeScriptSource()
{
    static const QString source = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"))
        + QStringLiteral("\n") + readResource(QStringLiteral(":/bridge/app.js"));
    return source;
}

QString ownPagesBridgeScript(const QString &folder)
{
    static const QString wrapper = readResource(QStringLiteral(":/bridge/own_pages.js"));
    QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // A JSON string is a script string as well.
    const QByteArray quoted = QJsonDocument(QJsonArray{root}).toJson(QJsonDocument::Compact);
    // The bridge first: the folder's path, which is not the program's text, is put in last and looked at by
    // nothing after.
    QString script = wrapper;
    script.replace(QLatin1String("/* @bridge@ */"), bridgeScriptSource());
    script.replace(QLatin1String("/* @folder@ */"), QString::fromUtf8(quoted.mid(1, quoted.size() - 2)));
    return script;
}

} // namespace elumira
