// The rules for what the library pages may reach and which service addresses go to the desktop.
#include "shell/page_access.h"

#include "pages/markup_filter.h"
#include "pages/style_rules.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

namespace elumira {

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

// Whether the service's own address is plain http, so that http addresses are no step down from it.
bool serviceIsHttp(const QString &serviceUrl)
{
    return QUrl(serviceUrl).scheme() == QLatin1String("http");
}

} // namespace

QString webOrigin(const QUrl &url)
{
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (!isWebScheme(scheme) || host.isEmpty())
        return {};
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port);
}

bool isOwnPage(const QUrl &url, const QString &folder)
{
    if (folder.isEmpty() || !url.isValid() || !url.isLocalFile() || !url.host().isEmpty())
        return false;
    QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const QString path = QDir::cleanPath(url.toLocalFile());
    return path.startsWith(root) && path.endsWith(QLatin1String(".html")) &&
           path.size() > root.size() + qsizetype(qstrlen(".html"));
}

QStringList partnerPictureOrigins(const Json &clientJson, const QString &serviceUrl)
{
    QString address;
    try {
        address = pages::webPictureAddress(jsonText(pages::partnerData(clientJson), "foto_intro"));
    } catch (const std::exception &) {
        // A configuration of another shape names no picture.
        return {};
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString origin = webOrigin(url);
    if (origin.isEmpty() || (url.scheme().toLower() == QLatin1String("http") && !serviceIsHttp(serviceUrl)))
        return {};
    return {origin};
}

bool isAllowedPictureAddress(const QUrl &url, const QString &serviceUrl, const QStringList &otherOrigins)
{
    const QString origin = webOrigin(url);
    return !origin.isEmpty() && (origin == webOrigin(QUrl(serviceUrl)) || otherOrigins.contains(origin));
}

bool isOpenableServiceLink(const QUrl &url, const QString &serviceUrl)
{
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && serviceIsHttp(serviceUrl));
}

} // namespace elumira
