// A main window on real views against the demo library service, and helpers to drive its pages.
#pragma once

#include "common/dialogs.h"
#include "common/json_read.h"
#include "common/process_message.h"
#include "demo/control.h"
#include "demo/service.h"
#include "shell/main_window.h"

#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace elumira {
class TPdfControl;
}

namespace elumira::test {

class MainWindowOnDemo : public ::testing::Test
{
protected:
    static constexpr const char *kEmail = "sekar.ayuningtyas@telmarin.example";
    static constexpr const char *kPassword = "Baca2024";

    // Starts the demo service, the service client and the main window, and waits for the log-in page.
    void SetUp() override;
    void TearDown() override;

    // Whether the view has loaded the data-folder file (and, when given, shows the title).
    static bool showing(TChromium *view, const char *file, const char *title = nullptr);
    // Waits until the view has the file fully loaded.
    static bool waitShowing(TChromium *view, const char *file, int timeoutMs = 30000);
    // Clicks the first element matching the selector, once the page has fully loaded.
    static bool click(TChromium *view, const QString &selector);

    void send(const QString &name, const QList<ProcessMessage::Argument> &arguments = {}, TChromium *sender = nullptr);
    size_t requestsTo(const char *path) const;
    void addFault(const char *path, std::optional<int> status, const std::string &body);
    QWidget *front() const;
    // For a failure message when a book's detail page did not come: what the detail view shows, the detail answer
    // the client holds, the requests the service saw for it, and the message boxes.
    std::string detailState() const;

    // Logs in through the log-in page, as the member would, and waits for the home page.
    void logIn(const char *email = kEmail, const char *password = kPassword);
    // Opens a demo book from its detail page, as the member would: the book's detail, then "BACA". Gives the
    // book's view once it is open in tab, null (with the test's failure recorded) when it never opened.
    TPdfControl *openFromDetail(const QString &id, QWidget *tab);

    QTemporaryDir books;
    std::unique_ptr<demo::Service> service;
    RecordingDialogs dialogs;
    UpdateOffer update;
    std::shared_ptr<TLekoraLib> lekora;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<TFormMain> window;
};

} // namespace elumira::test
