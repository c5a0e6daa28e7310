// The main window: layout, create, show and close handlers, and switching between the two surfaces.
#include "shell/main_window.h"

#include "annotations/annot_books.h"
#include "annotations/annot_settings.h"
#include "annotations/notes.h"
#include "annotations/sticky_notes.h"
#include "annotations/text_copy.h"
#include "common/dialogs.h"
#include "common/private_files.h"
#include "common/program_settings.h"
#include "pages/login_page.h"
#include "pages/page_writer.h"
#include "reader/loan_panel.h"
#include "reader/pdf_control.h"
#include "reader/reader_panel.h"
#include "resources/glyph_button.h"
#include "resources/program_resources.h"
#include "service/http_client.h"
#include "service/lekora_lib.h"
#include "shell/page_access.h"
#include "shell/popup_accessibility.h"
#include "shell/tchromium.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QProcess>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

#include <sys/stat.h>

namespace elumira {

namespace {

QToolButton *headerButton(QWidget *parent, const char *name, char16_t glyph, const char *hint)
{
    QToolButton *button = glyphButton(parent, name, glyph, 16, hint);
    button->setFixedSize(32, 32);
    return button;
}

} // namespace

TFormMain::TFormMain(const std::shared_ptr<TLekoraLib> &lekora, Dialogs &dialogs, QWebEngineProfile *profile,
                     const UpdateOffer &update, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      m_lekora(*lekora),
      m_lekoraShared(lekora),
      m_dialogs(dialogs),
      m_update(update),
      m_startUpdater(&TFormMain::startUpdater)
{
    installPopupAccessibility();
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("e-Lumira Telmarin"));
    setFont(QFont(QStringLiteral("Segoe UI")));
    registerIconFont();
    buildWindow(profile);
    FormCreate();
}

TFormMain::~TFormMain()
{
    // The reader goes first, while the window's state it refers to (the search flag, the open-book count) is
    // still there.
    delete m_reader;
    m_reader = nullptr;
}

void TFormMain::buildWindow(QWebEngineProfile *profile)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PanelHeader = new QWidget(this);
    PanelHeader->setObjectName(QStringLiteral("PanelHeader"));
    PanelHeader->setFixedHeight(41);
    PanelHeader->setAutoFillBackground(true);
    PanelHeader->setBackgroundRole(QPalette::Button);
    auto *header = new QHBoxLayout(PanelHeader);
    header->setContentsMargins(4, 4, 4, 4);
    header->setSpacing(4);
    btnLibrary = headerButton(PanelHeader, "btnLibrary", 0xF00A, "Daftar Buku");
    btnReader = headerButton(PanelHeader, "btnReader", 0xF02D, "Reader Buku");
    btnHelp = headerButton(PanelHeader, "btnHelp", 0xF059, "Bantuan");
    btnAbout = headerButton(PanelHeader, "btnAbout", 0xF05A, "Tentang Aplikasi");
    btnLoans = headerButton(PanelHeader, "btnLoans", 0xF5DA, "Pinjaman Saya");
    header->addWidget(btnLibrary);
    header->addWidget(btnReader);
    header->addWidget(btnLoans);
    header->addStretch(1);
    header->addWidget(btnHelp);
    header->addWidget(btnAbout);
    connect(btnLibrary, &QToolButton::clicked, this, &TFormMain::btnLibraryClick);
    connect(btnReader, &QToolButton::clicked, this, &TFormMain::btnReaderClick);
    connect(btnAbout, &QToolButton::clicked, this, &TFormMain::btnAboutClick);
    connect(btnLoans, &QToolButton::clicked, this, &TFormMain::btnLoansClick);
    layout->addWidget(PanelHeader);
    // The header belongs to a member who has logged in: it starts hidden, so that the window's first frame
    // already has the page's full height and the view is not laid out and drawn again when it goes.
    PanelHeader->hide();

    m_surfaces = new QStackedWidget(this);
    // The pages, and the loan panel beside them when the member docks it there.
    m_body = new QHBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    m_body->addWidget(m_surfaces, 1);
    layout->addLayout(m_body, 1);

    panelBrowser = new QStackedWidget(m_surfaces);
    panelBrowser->setObjectName(QStringLiteral("panelBrowser"));
    TChromium **views[] = {&Chromium1, &Chromium2, &Chromium3, &Chromium4, &Chromium5, &Chromium6, &Chromium7};
    int number = 1;
    for (TChromium **view : views) {
        *view = new TChromium(profile, panelBrowser);
        (*view)->setObjectName(QStringLiteral("Chromium%1").arg(number++));
        panelBrowser->addWidget(*view);
    }
    m_surfaces->addWidget(panelBrowser);

    PanelReader = new QWidget(m_surfaces);
    PanelReader->setObjectName(QStringLiteral("PanelReader"));
    auto *reader = new QVBoxLayout(PanelReader);
    reader->setContentsMargins(0, 0, 0, 0);
    reader->setSpacing(0);
    PanelToolbar = new QWidget(PanelReader);
    PanelToolbar->setObjectName(QStringLiteral("PanelToolbar"));
    PanelToolbar->setFixedHeight(71);
    reader->addWidget(PanelToolbar);
    PageControl1 = new QTabWidget(PanelReader);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->tabBar()->hide();
    QWidget **sheets[] = {&TabSheet1, &TabSheet2, &TabSheet3};
    number = 1;
    for (QWidget **sheet : sheets) {
        *sheet = new QWidget(PageControl1);
        (*sheet)->setObjectName(QStringLiteral("TabSheet%1").arg(number));
        PageControl1->addTab(*sheet, QStringLiteral("TabSheet%1").arg(number++));
    }
    reader->addWidget(PageControl1, 1);
    m_surfaces->addWidget(PanelReader);

    ReaderHost host;
    host.showLoginPage = [this] {
        ShowBrowserView(Chromium1);
        loadLoginPage();
        nobodyLoggedIn();
    };
    host.showDownloadProgress = [this](qint64 received, qint64 total) {
        Chromium3->runScript(QStringLiteral("window.showDownloadProgress && window.showDownloadProgress(%1, %2);")
                                 .arg(received)
                                 .arg(total));
    };
    // A book whose opening ends after the member's session did stays out of sight with the others.
    host.showReader = [this] {
        if (m_loggedIn)
            btnReaderClick();
    };
    host.closing = [this] { return Closing; };
    host.showBookInfo = [this](QWidget *sheet) {
        if (m_showBookInfo)
            m_showBookInfo(sheet);
    };
    host.showAnnotSettings = [this] { m_annotSettings->showWindow(); };
    host.showLibrary = [this] { btnLibraryClick(); };
    host.keepUnsavedNotes = [this](TPdfControl *view) {
        if (m_sticky)
            m_sticky->keepFor(view);
    };
    m_reader = new TReaderPanel(m_lekoraShared, m_dialogs, PanelToolbar, PageControl1, {TabSheet1, TabSheet2, TabSheet3},
                                OpenBookCount, SearchBusy, std::move(host), this);
    connect(m_reader->toolbar().btnReturn, &QToolButton::clicked, this, &TFormMain::btnReturnClick);
    connect(m_reader, &TReaderPanel::viewCreated, this,
            [this](TPdfControl *view) { connect(view, &TPdfControl::OnKeyUp, this, &TFormMain::PDFViewKeyUp); });

    m_annotBooks = std::make_unique<AnnotBooks>(*m_reader);
    m_sticky = std::make_unique<TFormSticky>(*m_annotBooks, m_dialogs);
    m_notes = std::make_unique<TFormNotes>(*m_annotBooks, m_dialogs);
    m_annotSettings = std::make_unique<TFormAnnotSettings>(AnnotState, m_dialogs);
    m_annotTools = std::make_unique<TAnnotTools>(*m_annotBooks, m_dialogs, AnnotState, *m_sticky, *m_notes);
    connect(m_reader, &TReaderPanel::viewCreated, m_annotTools.get(), &TAnnotTools::attach);
    m_annotExport = std::make_unique<AnnotExport>(*m_annotBooks, m_dialogs);
    connect(m_reader->toolbar().btnAnnotExport, &QToolButton::clicked, this, [this] { m_annotExport->btnAnnotExportClick(); });
    m_loanPanel = new TLoanPanel(*m_reader, this);
    m_loanPanelDocked = programSettings().value(QLatin1String(kLoanPanelDockedKey)).toBool();
    placeLoanPanel();
    connect(m_loanPanel, &TLoanPanel::placeToggled, this, &TFormMain::moveLoanPanel);
    // A book chosen in the small window closes it; the docked panel stays.
    connect(m_loanPanel, &TLoanPanel::bookChosen, this, [this] {
        if (!m_loanPanelDocked)
            m_loanPanel->hide();
    });
    m_surfaces->setCurrentWidget(panelBrowser);
}

void TFormMain::moveLoanPanel()
{
    m_loanPanelDocked = !m_loanPanelDocked;
    programSettings().setValue(QLatin1String(kLoanPanelDockedKey), m_loanPanelDocked);
    placeLoanPanel();
    m_loanPanel->show();
}

void TFormMain::placeLoanPanel()
{
    m_loanPanel->hide();
    if (m_loanPanelDocked) {
        m_loanPanel->setParent(this, Qt::Widget);
        m_loanPanel->setFixedWidth(300);
        m_body->addWidget(m_loanPanel);
    } else {
        m_body->removeWidget(m_loanPanel);
        m_loanPanel->setParent(this, Qt::Popup);
        // The click outside that closes the small window does nothing else: a click on the header button then
        // closes it instead of opening it again.
        m_loanPanel->setAttribute(Qt::WA_NoMouseReplay);
        m_loanPanel->setMinimumWidth(320);
        m_loanPanel->setMaximumWidth(QWIDGETSIZE_MAX);
        m_loanPanel->resize(340, 260);
        placeLoanPopup();
    }
    m_loanPanel->placeButton()->setToolTip(m_loanPanelDocked ? QStringLiteral("Lepas dari samping")
                                                             : QStringLiteral("Sematkan di samping"));
    m_loanPanel->placeButton()->setAccessibleName(m_loanPanel->placeButton()->toolTip());
}

void TFormMain::placeLoanPopup()
{
    // Under the header button, kept inside the window.
    QPoint at = btnLoans->mapToGlobal(QPoint(0, btnLoans->height() + 2));
    const QRect window(mapToGlobal(QPoint(0, 0)), size());
    at.setX(std::max(window.left(), std::min(at.x(), window.right() - m_loanPanel->width())));
    m_loanPanel->move(at);
}

void TFormMain::btnLoansClick()
{
    if (m_loanPanel->isVisible() || !m_loggedIn) {
        m_loanPanel->hide();
        return;
    }
    m_loanPanel->refresh();
    if (!m_loanPanelDocked)
        placeLoanPopup();
    m_loanPanel->show();
}

QList<TChromium *> TFormMain::browserViews() const
{
    return {Chromium1, Chromium2, Chromium3, Chromium4, Chromium5, Chromium6, Chromium7};
}

QWidget *TFormMain::frontSurface() const
{
    return m_surfaces->currentWidget();
}

QString TFormMain::loadingPagePath() const
{
    return m_lekora.DataPath() + QStringLiteral("/loading.html");
}

void TFormMain::FormCreate()
{
    try {
        // The process messages of the views reach the dispatcher; their context menus are emptied by the
        // views themselves.
        for (TChromium *view : browserViews()) {
            connect(view, &TChromium::processMessageReceived, this,
                    [this, view](const ProcessMessage &message) { ProcessMessageReceived(view, message); });
            view->setPageFolder(m_lekora.DataPath());
        }
        // Pictures come from the service and from the places its partner configuration names.
        const QStringList pictureOrigins = partnerPictureOrigins(m_lekora.getClientJson(), serviceUrl());
        for (TChromium *view : browserViews())
            view->setPictureOrigins(pictureOrigins);

        Closing = false;
        SearchBusy = false;
        HomePage = 0;
        SentencePage = 0;
        OpenBookCount = 0;
        AnnotState.AnnotPressed = false;

        Chromium1->loadUrl(QUrl::fromLocalFile(loadingPagePath()));

        AnnotState.HighlightColor = 0x00FFFF;
        AnnotState.RectColor = 0x0000FF;
        AnnotState.InkColor = 0xFF0000;
        m_created = true;
    } catch (const std::exception &error) {
        m_dialogs.warning(QStringLiteral("Startup Error : ") + QString::fromUtf8(error.what()));
        m_created = false;
    }
}

void TFormMain::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Runs once the window is on screen, as the window's own show handler.
    QTimer::singleShot(0, this, &TFormMain::FormShow);
}

void TFormMain::FormShow()
{
    if (!m_created) {
        close();
        return;
    }
    if (m_update.accepted) {
        m_startUpdater(m_update.url);
        close();
        return;
    }

    ShowBrowserView(Chromium1);
    Chromium1->setFocus();

    if (!QFile::exists(loadingPagePath())) {
        if (m_dialogs.confirmOkCancel(QStringLiteral("Harap mulai ulang aplikasi ini")))
            close();
        return;
    }

    // The window's creation already asked for the waiting animation; asking again would only start it over.
    if (Chromium1->loadTarget() != QUrl::fromLocalFile(loadingPagePath()))
        Chromium1->loadUrl(QUrl::fromLocalFile(loadingPagePath()));
    PanelHeader->hide();

    // The configuration is checked off the UI thread so the waiting animation keeps turning; the page itself
    // is written and loaded back on the UI thread.
    const Json configuration = m_lekora.ClientJson() ? *m_lekora.ClientJson() : Json::object();
    CurrentTask = runTask<Json>(
        QStringLiteral("LoginPageTask"), this, [configuration] { return configuration; },
        [this](Json checked) {
            CurrentTask.release();
            if (Closing)
                return;
            if (hasCode(checked, "200"))
                pages::renderLoginHtmlFile(m_lekora, *Chromium1, m_dialogs);
            else
                m_dialogs.error(QStringLiteral("Error : ") + jsonText(checked, "msg"));
        });
}

bool TFormMain::holdsBook() const
{
    return m_reader->holdsBook();
}

void TFormMain::endAtOnce()
{
    if (Closing)
        return;
    m_reader->keepWorkForLater();
    letGo();
}

void TFormMain::letGo()
{
    Closing = true;
    CurrentTask.release();
    // Requests still waiting on the service give up, so they neither keep the program from ending nor hold
    // the service client (and its data folder) past the run.
    m_lekora.cancelRequests();
    if (m_releaseOnClose) {
        auto release = std::move(m_releaseOnClose);
        m_releaseOnClose = nullptr;
        release();
    }
}

void TFormMain::memberLoggedIn()
{
    m_loggedIn = true;
    m_reader->memberLoggedIn(m_lekora.UserId());
}

void TFormMain::nobodyLoggedIn()
{
    m_loggedIn = false;
    PanelHeader->hide();
    m_loanPanel->hide();
    if (m_surfaces->currentWidget() == PanelReader)
        ShowBrowserView(Chromium1);
    if (!m_reader->holdsBook())
        return;
    m_reader->nobodyLoggedIn();
    // A note being written goes into its book and every book's work into its journal; the windows that show a
    // book's notes and details close, so that whoever sits down next sees nothing of them.
    m_reader->keepWorkForLater();
    if (m_notes)
        m_notes->close();
    if (m_showBookInfo)
        m_showBookInfo(nullptr);
}

bool TFormMain::FormCloseQuery()
{
    // With nobody logged in, the books in the reader cannot be returned from this computer: the program ends
    // and their work waits in their member's journals.
    if (holdsBook()) {
        if (m_loggedIn) {
            m_dialogs.warning(QStringLiteral(
                "Harap kembalikan terlebih dahulu semua buku yang anda baca sebelum menutup aplikasi ini"));
            return false;
        }
        m_reader->keepWorkForLater();
    }
    letGo();
    return true;
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (Closing || FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TFormMain::ShowBrowserView(TChromium *view)
{
    m_surfaces->setCurrentWidget(panelBrowser);
    view->bringToFront();
}

TFormMain::FrontView TFormMain::frontView() const
{
    return {m_surfaces->currentWidget(), qobject_cast<TChromium *>(panelBrowser->currentWidget())};
}

TFormMain::FrontView TFormMain::showLoadingFor(TChromium *view)
{
    const FrontView front = frontView();
    if (front.surface == panelBrowser && front.view == view)
        coverWithLoadingPage(view);
    else
        showLoadingPage(view);
    ShowBrowserView(view);
    return front;
}

void TFormMain::returnTo(const FrontView &front)
{
    if (front.view) {
        uncover(front.view);
        front.view->bringToFront();
    }
    m_surfaces->setCurrentWidget(front.surface ? front.surface : panelBrowser);
}

void TFormMain::btnLibraryClick()
{
    m_surfaces->setCurrentWidget(panelBrowser);
    panelBrowser->setFocus();
}

void TFormMain::btnReaderClick()
{
    // The books in the reader belong to a logged-in member: nobody else reaches them.
    if (!m_loggedIn)
        return;
    m_surfaces->setCurrentWidget(PanelReader);
}

void TFormMain::btnReturnClick()
{
    m_reader->btnReturnClick();
}

void TFormMain::PDFViewKeyUp(TPdfControl *Sender, int Key, Qt::KeyboardModifiers Shift)
{
    elumira::PDFViewKeyUp(*m_reader, m_dialogs, Sender, Key, Shift);
}

void TFormMain::btnAboutClick()
{
    if (m_about) {
        m_about->show();
        m_about->raise();
    }
}

bool TFormMain::startUpdater(const QString &url)
{
    // The updater installs for everyone on the computer: it starts with the account's own umask, not the program's.
    const mode_t programs = ::umask(accountUmask());
    const bool started =
        QProcess::startDetached(QCoreApplication::applicationDirPath() + QStringLiteral("/updater"), {url});
    ::umask(programs);
    return started;
}

} // namespace elumira
