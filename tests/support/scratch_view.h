// A browser view of its own over a scratch folder, for tests of the view and of the pages' bridge: the files a
// test writes there are loaded into it, and the messages its pages send are recorded.
#pragma once

#include "common/process_message.h"
#include "shell/browser_profile.h"
#include "shell/tchromium.h"
#include "tests/support/test_support.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QSize>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <memory>

namespace elumira::test {

// Loads an address into a view and waits until the load has finished well; false when it did not in time.
inline bool loadAndWait(TChromium &view, const QUrl &url, int timeoutMs = 30000)
{
    // The connection ends with this call, so a later load cannot write to the flag once it is gone.
    bool loaded = false;
    QObject scope;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &scope, [&loaded](bool ok) { loaded = ok; });
    view.loadUrl(url);
    return waitUntil([&loaded] { return loaded; }, timeoutMs);
}

// A shown view of the given size with a profile of its own, whose own pages are those of the scratch folder.
class ScratchView
{
public:
    explicit ScratchView(QSize size) : profile(createBrowserProfile()), view(std::make_unique<TChromium>(profile.get()))
    {
        view->setPageFolder(folder.path());
        view->resize(size);
        view->show();
        QObject::connect(view.get(), &TChromium::processMessageReceived,
                         [this](const ProcessMessage &message) { messages.append(message); });
    }
    ~ScratchView()
    {
        // The view goes before the profile it renders with.
        view.reset();
        profile.reset();
    }

    // Writes a file into the scratch folder; gives its address, empty when it could not be written.
    QUrl write(const QString &fileName, const QByteArray &content)
    {
        const QString path = folder.filePath(fileName);
        QFile file(path);
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            return {};
        return QUrl::fromLocalFile(path);
    }

    QTemporaryDir folder;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<TChromium> view;
    QList<ProcessMessage> messages;
};

} // namespace elumira::test
