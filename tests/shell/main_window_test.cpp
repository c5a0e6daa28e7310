// The main window: its create and show handlers, closing with and without open books, and the header buttons.
#include "common/dialogs.h"
#include "common/program_settings.h"
#include "reader/loan_panel.h"
#include "service/lekora_lib.h"
#include "shell/browser_profile.h"
#include "shell/main_window.h"
#include "shell/tchromium.h"
#include "tests/support/capture_server.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

using elumira::Dialogs;
using elumira::RecordingDialogs;
using elumira::TChromium;
using elumira::TFormMain;
using elumira::TLekoraLib;
using elumira::UpdateOffer;
using elumira::test::CaptureServer;
using elumira::test::waitUntil;

namespace {

const QByteArray kConfiguration = R"json({"code":"200","data":{"nama":"Perpustakaan Telmarin",
    "warna_button_login":"#1a7f5a","warna_hover_button_login":"#145c42","logo_login":"logo.png"}})json";

class MainWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ELUMIRA_SERVICE_URL", server.url());
        server.setDefault({200, "OK", "application/json", kConfiguration});
        lekora = std::make_shared<TLekoraLib>(dialogs);
        profile.reset(elumira::createBrowserProfile());
    }
    void TearDown() override
    {
        window.reset();
        profile.reset();
        lekora.reset();
        qunsetenv("ELUMIRA_SERVICE_URL");
    }

    void createWindow()
    {
        window = std::make_unique<TFormMain>(lekora, dialogs, profile.get(), update);
        window->setReleaseOnClose([this] { lekora.reset(); });
        window->resize(1200, 800);
    }

    QString currentUrl(TChromium *view) { return view->url().toLocalFile(); }
    // The window of a member logged in, its header shown, the loan panel a small window under its button.
    void showLoggedInWithTheLoanPanelUnpinned()
    {
        elumira::programSettings().setValue(QLatin1String(TFormMain::kLoanPanelDockedKey), false);
        createWindow();
        window->memberLoggedIn();
        window->PanelHeader->show();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    CaptureServer server;
    RecordingDialogs dialogs;
    UpdateOffer update;
    std::shared_ptr<TLekoraLib> lekora;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<TFormMain> window;
};

TEST_F(MainWindowTest, layout_hasItsCaptionButtonsAndViews)
{
    createWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("e-Lumira Telmarin"));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->PanelHeader->height(), 41);
    EXPECT_EQ(window->PanelToolbar->height(), 71);
    const struct
    {
        QToolButton *button;
        char16_t glyph;
        const char *hint;
    } buttons[] = {
        {window->btnLibrary, 0xF00A, "Daftar Buku"},
        {window->btnReader, 0xF02D, "Reader Buku"},
        {window->btnLoans, 0xF5DA, "Pinjaman Saya"},
        {window->btnHelp, 0xF059, "Bantuan"},
        {window->btnAbout, 0xF05A, "Tentang Aplikasi"},
    };
    for (const auto &b : buttons) {
        EXPECT_EQ(b.button->text(), QString(QChar(b.glyph))) << b.hint;
        // The glyph comes from the icon font, not from a fallback font drawing an empty box.
        EXPECT_TRUE(QFontMetrics(b.button->font()).inFont(QChar(b.glyph))) << b.hint;
        EXPECT_EQ(QFontInfo(b.button->font()).family(), QStringLiteral("Font Awesome 5 Free")) << b.hint;
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
        // A screen reader reads the hint, not the private-use glyph.
        EXPECT_EQ(b.button->accessibleName(), QString::fromUtf8(b.hint));
        EXPECT_EQ(b.button->size(), QSize(32, 32));
    }
    EXPECT_EQ(window->panelBrowser->count(), 7);
    EXPECT_EQ(window->browserViews().size(), 7);
    EXPECT_EQ(window->PageControl1->count(), 3);
}

TEST_F(MainWindowTest, show_configurationAccepted_loadsTheLogInPageIntoChromium1)
{
    createWindow();
    EXPECT_EQ(window->AnnotState.HighlightColor, 0x00FFFF);
    EXPECT_EQ(window->AnnotState.RectColor, 0x0000FF);
    EXPECT_EQ(window->AnnotState.InkColor, 0xFF0000);
    window->show();
    // Before any log-in, not even the first frame shows the header.
    EXPECT_FALSE(window->PanelHeader->isVisible());
    EXPECT_TRUE(waitUntil([this] { return currentUrl(window->Chromium1).endsWith(QLatin1String("/login.html")); }));
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_FALSE(window->PanelHeader->isVisible());
    EXPECT_EQ(window->panelBrowser->currentWidget(), window->Chromium1);
    EXPECT_TRUE(window->CurrentTask.isNull());
}

TEST_F(MainWindowTest, show_configurationRefused_showsTheErrorAndKeepsTheLoadingPage)
{
    server.setDefault({200, "OK", "application/json", R"({"code":"500","msg":"Mitra tidak dikenal"})"});
    createWindow();
    window->show();
    ASSERT_TRUE(waitUntil([this] { return !dialogs.boxes().isEmpty(); }));
    EXPECT_EQ(dialogs.boxes().first().kind, Dialogs::Kind::Error);
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Error : Mitra tidak dikenal"));
    QTest::qWait(300);
    EXPECT_TRUE(waitUntil([this] { return currentUrl(window->Chromium1).endsWith(QLatin1String("/loading.html")); }))
        << currentUrl(window->Chromium1).toStdString();
    EXPECT_EQ(dialogs.boxes().size(), 1);
}

TEST_F(MainWindowTest, show_loadingPageMissing_asksForARestart)
{
    createWindow();
    QDir(lekora->DataPath()).removeRecursively();
    dialogs.scriptAnswers({Dialogs::Answer::Cancel});
    window->show();
    ASSERT_TRUE(waitUntil([this] { return !dialogs.boxes().isEmpty(); }));
    EXPECT_EQ(dialogs.boxes().first().text, QStringLiteral("Harap mulai ulang aplikasi ini"));
    EXPECT_EQ(dialogs.boxes().first().buttons, Dialogs::Buttons::OkCancel);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, show_updateAccepted_startsTheUpdaterAndCloses)
{
    update.accepted = true;
    update.url = QStringLiteral("https://unduh.contoh.id/elumira-2.1.0.tar.gz");
    createWindow();
    QString started;
    window->setUpdaterLauncher([&started](const QString &url) {
        started = url;
        return true;
    });
    const QString dataPath = lekora->DataPath();
    window->show();
    ASSERT_TRUE(waitUntil([this] { return !window->isVisible(); }));
    EXPECT_EQ(started, update.url);
    EXPECT_FALSE(QDir(dataPath).exists());
    EXPECT_FALSE(currentUrl(window->Chromium1).endsWith(QLatin1String("/login.html")));
}

TEST_F(MainWindowTest, close_withNoBookOpen_goesThroughWhateverWidgetsTheTabsHold)
{
    createWindow();
    window->show();
    const QString dataPath = lekora->DataPath();
    // What a tab holds is no book: a bar or any other widget left in it keeps nobody in.
    new QLabel(QStringLiteral("buku"), window->TabSheet2);
    EXPECT_FALSE(window->holdsBook());

    EXPECT_TRUE(window->close());
    EXPECT_TRUE(window->Closing);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
    EXPECT_EQ(lekora, nullptr);
    EXPECT_FALSE(QDir(dataPath).exists());

    // A page message still on its way finds the window closed and the service client gone: nothing happens.
    window->ProcessMessageReceived(window->Chromium1, elumira::ProcessMessage(QStringLiteral("loadKategori")));
    EXPECT_TRUE(window->Chromium4->url().isEmpty() || window->Chromium4->url() == QUrl(QStringLiteral("about:blank")));
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(MainWindowTest, headerButtons_switchSurfacesAndKeepTheFrontView)
{
    createWindow();
    window->show();
    window->ShowBrowserView(window->Chromium4);
    // Nobody logged in: the reader stays out of reach.
    window->btnReader->click();
    EXPECT_EQ(window->frontSurface(), window->panelBrowser);
    window->memberLoggedIn();
    window->btnReader->click();
    EXPECT_EQ(window->frontSurface(), window->PanelReader);
    window->btnLibrary->click();
    EXPECT_EQ(window->frontSurface(), window->panelBrowser);
    EXPECT_EQ(window->panelBrowser->currentWidget(), window->Chromium4);

    // The help button has no action.
    window->btnHelp->click();
    EXPECT_EQ(window->frontSurface(), window->panelBrowser);
    EXPECT_EQ(window->panelBrowser->currentWidget(), window->Chromium4);
    EXPECT_TRUE(dialogs.boxes().isEmpty());
}

TEST_F(MainWindowTest, fullScreen_isEnteredAndLeftByKeyInEveryPartOfTheWindow)
{
    createWindow();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->ShowBrowserView(window->Chromium4);
    window->memberLoggedIn();
    struct Part
    {
        const char *name;
        QToolButton *button; // the header button that brings it forward
        QWidget *surface;
    };
    const Part parts[] = {
        {"the reader", window->btnReader, window->PanelReader},
        {"the library", window->btnLibrary, window->panelBrowser},
    };
    for (const Part &part : parts) {
        SCOPED_TRACE(part.name);
        part.button->click();
        ASSERT_EQ(window->frontSurface(), part.surface);
        // The keys go where the focus is, as a keyboard's do: in the library, the page's own view.
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focus, Qt::Key_F11);
        EXPECT_TRUE(window->isFullScreen());
        focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_FALSE(window->isFullScreen());
        QTest::keyClick(focus, Qt::Key_F11);
        EXPECT_TRUE(window->isFullScreen());
        QTest::keyClick(focus, Qt::Key_F11);
        EXPECT_FALSE(window->isFullScreen());
    }
    // Into full screen in the reader, out of it in the library.
    window->btnReader->click();
    QTest::keyClick(window.get(), Qt::Key_F11);
    ASSERT_TRUE(window->isFullScreen());
    window->btnLibrary->click();
    window->Chromium4->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
    EXPECT_FALSE(window->isFullScreen());
}

// Every text a screen reader finds from the application down, as it walks the accessible tree. The pages inside
// the web views are left out: their tree is the web engine's own, built without the type information a sanitizer
// build checks every call against.
QStringList accessibleTexts(QAccessibleInterface *node, int depth = 0)
{
    QStringList texts;
    if (!node || depth > 40)
        return texts;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Value})
        if (const QString text = node->text(kind); !text.isEmpty())
            texts << text;
    if (qobject_cast<QWebEngineView *>(node->object()))
        return texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << accessibleTexts(node->child(i), depth + 1);
    return texts;
}

TEST_F(MainWindowTest, loanPanel_asASmallWindow_isInTheAccessibleTreeWithItsLines)
{
    ASSERT_NO_FATAL_FAILURE(showLoggedInWithTheLoanPanelUnpinned());
    QAccessibleInterface *application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    const QString countLine = QStringLiteral("0 dari 3 buku sedang dipinjam");
    EXPECT_FALSE(accessibleTexts(application).contains(countLine)) << "closed, it is not there";

    QTest::mouseClick(window->btnLoans, Qt::LeftButton);
    elumira::TLoanPanel *panel = window->loanPanel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(panel->isWindow());
    const QStringList texts = accessibleTexts(application);
    EXPECT_TRUE(texts.contains(countLine)) << texts.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Sematkan di samping")));
    // From its line up, the tree leads back to the application through the window, as a screen reader climbs it.
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(panel->countLabel());
    int steps = 0;
    while (node && node->object() != qApp && steps++ < 20) {
        QAccessibleInterface *parent = node->parent();
        ASSERT_NE(parent, nullptr);
        EXPECT_GE(parent->indexOfChild(node), 0)
            << node->text(QAccessible::Name).toStdString() << " in " << parent->text(QAccessible::Name).toStdString()
            << " role " << parent->role();
        node = parent;
    }
    EXPECT_EQ(node, application);
    window->btnLoansClick();
    elumira::programSettings().remove(QLatin1String(TFormMain::kLoanPanelDockedKey));
}

TEST_F(MainWindowTest, aboutButton_showsTheAboutWindow)
{
    createWindow();
    QWidget about;
    window->setAboutWindow(&about);
    window->show();
    window->btnAbout->click();
    EXPECT_TRUE(about.isVisible());
}

TEST_F(MainWindowTest, loanPanel_opensUnderItsButtonOrBesideThePages_andTheMembersChoiceIsKept)
{
    ASSERT_NO_FATAL_FAILURE(showLoggedInWithTheLoanPanelUnpinned());
    elumira::TLoanPanel *panel = window->loanPanel();
    QToolButton *place = panel->placeButton();

    // A small window under the header button, which the button closes again.
    QTest::mouseClick(window->btnLoans, Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->countLabel()->text(), QStringLiteral("0 dari 3 buku sedang dipinjam"));
    EXPECT_EQ(panel->list()->count(), 0);
    EXPECT_NEAR(panel->mapToGlobal(QPoint(0, 0)).y(), window->btnLoans->mapToGlobal(QPoint(0, window->btnLoans->height())).y(), 4);
    EXPECT_EQ(place->toolTip(), QStringLiteral("Sematkan di samping"));
    EXPECT_EQ(place->accessibleName(), place->toolTip());

    // Pinned beside the pages: part of the window, right of them, and kept.
    QTest::mouseClick(place, Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isWindow());
    EXPECT_EQ(panel->window(), window.get());
    EXPECT_GE(panel->geometry().left(), window->PanelReader->parentWidget()->geometry().right());
    EXPECT_EQ(place->toolTip(), QStringLiteral("Lepas dari samping"));
    EXPECT_TRUE(elumira::programSettings().value(QLatin1String(TFormMain::kLoanPanelDockedKey)).toBool());
    QTest::mouseClick(window->btnLoans, Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());

    // The next start finds it where the member left it; unpinned, it is a small window again.
    window.reset();
    createWindow();
    window->memberLoggedIn();
    window->PanelHeader->show();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    panel = window->loanPanel();
    EXPECT_TRUE(window->loanPanelDocked());
    EXPECT_FALSE(panel->isVisible());
    QTest::mouseClick(window->btnLoans, Qt::LeftButton);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isWindow());
    QTest::mouseClick(panel->placeButton(), Qt::LeftButton);
    EXPECT_TRUE(panel->isWindow());
    EXPECT_FALSE(elumira::programSettings().value(QLatin1String(TFormMain::kLoanPanelDockedKey)).toBool());
    elumira::programSettings().remove(QLatin1String(TFormMain::kLoanPanelDockedKey));
}

} // namespace
