// The program's start-up: browser engine, splash and service client, version check, windows, message loop.
#pragma once

#include "shell/main_window.h"

#include <memory>

class QWebEngineProfile;

namespace elumira {

class Dialogs;
class TFormAbout;
class TFormBookmark;
class TFormInfoBuku;
class TFormForgotPass;
class TFormRegistrasi;
class TFormSplash;

class ElumiraProgram
{
public:
    explicit ElumiraProgram(Dialogs &dialogs);
    ~ElumiraProgram();

    // Starts the program and runs it until the main window closes, the version check ends it or endAtOnce is
    // called. Returns the exit code.
    int run();

    // The desktop ends the program (log-out, shutdown): every open book's work goes to its journal, requests give
    // up, and every event loop ends, a box's included; run() then returns 0 wherever the start-up had got to, and
    // the data folder goes with the program as after an ordinary close.
    void endAtOnce();
    bool ending() const { return m_ending; }

    TFormSplash *splash() const { return m_splash.get(); }
    TFormMain *mainWindow() const { return m_main.get(); }
    TFormAbout *aboutWindow() const { return m_about.get(); }
    TFormRegistrasi *registrationWindow() const { return m_registration.get(); }
    TFormForgotPass *forgotPasswordWindow() const { return m_forgotPassword.get(); }
    TFormBookmark *bookmarkWindow() const { return m_bookmark.get(); }
    TFormInfoBuku *bookInfoWindow() const { return m_bookInfo.get(); }
    const UpdateOffer &updateOffer() const { return m_update; }

private:
    Dialogs &m_dialogs;
    UpdateOffer m_update;
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<TFormSplash> m_splash;
    std::unique_ptr<TFormAbout> m_about;
    std::unique_ptr<TFormInfoBuku> m_bookInfo;
    std::unique_ptr<TFormBookmark> m_bookmark;
    std::unique_ptr<TFormForgotPass> m_forgotPassword;
    std::unique_ptr<TFormRegistrasi> m_registration;
    std::unique_ptr<TFormMain> m_main;
    bool m_ending = false;
};

} // namespace elumira
