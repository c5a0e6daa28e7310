// What the library pages may reach, and which addresses chosen by the service the program hands to the desktop.
#pragma once

#include "common/json_read.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace elumira {

// The origin of a web address as "scheme://host:port" (lower case, the scheme's own port when none is written);
// empty for an address that is not http or https or has no host.
QString webOrigin(const QUrl &url);

// Whether the address is one of the program's own pages: a local .html file inside the folder (at any depth),
// whatever its query and fragment. A folder that is empty owns nothing.
bool isOwnPage(const QUrl &url, const QString &folder);

// The origins that pictures may come from besides the service's own: those of the picture addresses the partner
// configuration names in full. Only foto_intro is such an address; logo and logo_login are file names that the
// pages place under the service (/prod/img/logo/), like the banners and the covers. An origin counts when it is
// https, or http while the service itself is http.
QStringList partnerPictureOrigins(const Json &clientJson, const QString &serviceUrl);

// Whether a page may show a picture from the address: one of the service's origin (serviceUrl) or of the others.
bool isAllowedPictureAddress(const QUrl &url, const QString &serviceUrl, const QStringList &otherOrigins);

// Whether an address the service chose (a banner's link) may be handed to the desktop: an absolute https
// address with a host and no user name or password; http as well while the service itself is http.
bool isOpenableServiceLink(const QUrl &url, const QString &serviceUrl);

} // namespace elumira
