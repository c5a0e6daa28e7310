// The dispatcher: what the main window does for each message of the library pages.
#include "shell/main_window.h"

#include "common/dialogs.h"
#include "pages/listing_pages.h"
#include "pages/page_writer.h"
#include "reader/reader_panel.h"
#include "service/http_client.h"
#include "service/lekora_lib.h"
#include "shell/page_access.h"
#include "shell/tchromium.h"

#include <QDesktopServices>
#include <QFile>
#include <QLoggingCategory>

namespace elumira {

namespace {

// With QtInfoMsg as the default, debug output of this category is off unless logging rules enable
// it.
Q_LOGGING_CATEGORY(lcDispatch, "elumira.dispatch", QtInfoMsg)

const char kBookLimit[] = "Anda melebihi batas baca sebanyak 3 Buku";

} // namespace

// Navigates the view away to the loading page, replacing its document. coverWithLoadingPage
// instead runs a script over the current document and leaves it in place.
void TFormMain::showLoadingPage(TChromium *view)
{
    view->loadUrl(QUrl::fromLocalFile(loadingPagePath()));
}

namespace {

// The cover script, called with true (cover) or false (uncover).
QString coverScript(bool show)
{
    // The script is read from resources once, on the first call; a missing resource ends the
    // program with qFatal. It is trimmed so that appending "(true);" or "(false);" calls it
    // directly, giving "<script text>(true);".
    static const QString function = [] {
        QFile file(QStringLiteral(":/shell/loading_cover.js"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The loading cover script is missing from the program");
        return QString::fromUtf8(file.readAll()).trimmed();
    }();
    return function + (show ? QStringLiteral("(true);") : QStringLiteral("(false);"));
}

} // namespace

void TFormMain::coverWithLoadingPage(TChromium *view)
{
    view->runScript(coverScript(true));
}

void TFormMain::uncover(TChromium *view)
{
    view->runScript(coverScript(false));
}

// Shows the log-in page file from the data folder in Chromium1.
void TFormMain::loadLoginPage()
{
    Chromium1->loadUrl(pages::pageUrl(m_lekora.DataPath(), QString::fromLatin1(pages::kLoginPageFile)));
}

// Looks up the handler by message name and returns its result; the Closing check comes first so
// that no handler runs once closing was granted.
bool TFormMain::ProcessMessageReceived(TChromium *sender, const ProcessMessage &message)
{
    // A message still on its way when closing was granted finds the service client gone.
    if (Closing)
        return false;
    const auto &handlers = messageHandlers();
    const auto handler = handlers.constFind(message.name());
    // A name that is none of the pages' messages does nothing.
    return handler != handlers.constEnd() && (*handler)(*this, sender, message);
}

const QHash<QString, TFormMain::MessageHandler> &TFormMain::messageHandlers()
{
    // Every message of the library pages, in the order of the pages' message table.
    static const QHash<QString, MessageHandler> handlers = [] {
        // window.*view is read when the message arrives, so the handler always shows the view the
        // member currently points to.
        const auto show = [](TChromium *TFormMain::*view) {
            return [view](TFormMain &window, TChromium *, const ProcessMessage &) {
                window.ShowBrowserView(window.*view);
                return false;
            };
        };
        // Each chart message opens page 1 of its type in Chromium6, with the loading page shown
        // first.
        const auto chart = [](const char *type) {
            return [type](TFormMain &window, TChromium *, const ProcessMessage &) {
                // Page workers cannot be stopped half-way; the task held before is released and runs to its end.
                window.ShowBrowserView(window.Chromium6);
                window.showLoadingPage(window.Chromium6);
                window.startChart(QLatin1String(type), 1);
                return false;
            };
        };
        // The page to load comes from argument 0 of the message.
        const auto moreChart = [](const char *type) {
            return [type](TFormMain &window, TChromium *, const ProcessMessage &message) {
                window.onLoadMoreChart(QLatin1String(type), message.getInt(0));
                return false;
            };
        };
        // The content id is argument 0; the origin tag is fixed by the message name and handed on
        // to DetailDone.
        const auto detail = [](const char *from) {
            return [from](TFormMain &window, TChromium *, const ProcessMessage &message) {
                // A request still under way is not waited for: starting this one makes its answer irrelevant.
                window.startDetail(message.getString(0), QLatin1String(from));
                return false;
            };
        };
        // Of all the handlers in this table, only onLogin returns true.
        const std::pair<const char *, MessageHandler> table[] = {
            {"login", &TFormMain::onLogin},
            {"logout", &TFormMain::onLogout},
            {"account",
             [](TFormMain &window, TChromium *, const ProcessMessage &) {
                 window.m_dialogs.information(QStringLiteral("Under Construction"));
                 return false;
             }},
            {"register",
             [](TFormMain &window, TChromium *, const ProcessMessage &) {
                 // A registration or forgot-password window that does not exist is skipped
                 // silently.
                 if (window.m_registration)
                     window.m_registration->show();
                 return false;
             }},
            {"forgotPass",
             [](TFormMain &window, TChromium *, const ProcessMessage &) {
                 if (window.m_forgotPassword)
                     window.m_forgotPassword->show();
                 return false;
             }},
            {"loadMore", &TFormMain::onLoadMore},
            {"homeDetail", &TFormMain::onHomeDetail},
            {"loadKategori",
             [](TFormMain &window, TChromium *, const ProcessMessage &) {
                 window.showLoadingPage(window.Chromium4);
                 window.ShowBrowserView(window.Chromium4);
                 // The category page is rendered by pages::renderCategoryHtmlFile directly, not
                 // through startPageTask.
                 pages::renderCategoryHtmlFile(window.m_lekora, *window.Chromium4, window.m_dialogs);
                 return false;
             }},
            {"changeDept",
             [](TFormMain &window, TChromium *, const ProcessMessage &message) {
                 pages::renderDept(window.m_lekora, *window.Chromium4, window.m_dialogs, message.getString(0));
                 return false;
             }},
            {"kategoriKonten", &TFormMain::onKategoriKonten},
            {"subKategoriKonten", &TFormMain::onSubKategoriKonten},
            {"topChart", chart("topRead")},
            {"loadMoreChart", moreChart("topRead")},
            {"lastRead", chart("lastRead")},
            {"loadMoreLastRead", moreChart("lastRead")},
            {"lastView", chart("lastView")},
            {"loadMoreLastView", moreChart("lastView")},
            {"detail", detail("home")},
            {"detailFromSection", detail("homeSection")},
            {"detailFromCategory", detail("category")},
            {"detailFromChart", detail("chart")},
            {"detailFromSearch", detail("search")},
            {"back", show(&TFormMain::Chromium1)},
            {"backToSection", show(&TFormMain::Chromium2)},
            {"backToCategory", show(&TFormMain::Chromium5)},
            {"backKategori", show(&TFormMain::Chromium4)},
            {"backToChart", show(&TFormMain::Chromium6)},
            {"backToSearch", show(&TFormMain::Chromium7)},
            {"searching", &TFormMain::onSearching},
            {"openBanner",
             [](TFormMain &window, TChromium *, const ProcessMessage &message) {
                 // The address is the service's choice: only a web address goes to the desktop, never a file,
                 // a share, another program's scheme or a script.
                 const QUrl url(message.getString(0));
                 // Only the scheme is logged, cut to 40 characters, so the rest of the address
                 // stays out of the log.
                 if (!isOpenableServiceLink(url, serviceUrl())) {
                     qCInfo(lcDispatch, "did not open a banner's address that is no web address (scheme \"%s\")",
                            qPrintable(url.scheme().left(40)));
                     return false;
                 }
                 // m_openUrl, when set, takes the place of the desktop call.
                 if (window.m_openUrl)
                     window.m_openUrl(url);
                 else
                     QDesktopServices::openUrl(url);
                 return false;
             }},
            {"baca", &TFormMain::onBaca},
            {"bacaSection", &TFormMain::onBacaSection},
            {"bacaKalimat", &TFormMain::onBacaKalimat},
        };
        // QHash::insert replaces an existing value, so a name listed twice would keep only its
        // later handler.
        QHash<QString, MessageHandler> byName;
        for (const auto &[name, handler] : table)
            byName.insert(QLatin1String(name), handler);
        return byName;
    }();
    return handlers;
}

bool TFormMain::onLogin(TChromium *sender, const ProcessMessage &message)
{
    // Chromium1 is brought to the front before the fields are checked, so the error dialog appears
    // over the log-in page.
    ShowBrowserView(Chromium1);
    const QString username = message.getString(0);
    const QString password = message.getString(1);
    if (username.isEmpty() || password.isEmpty()) {
        m_dialogs.error(QStringLiteral("Nama Pengguna Dan Kata Sandi Wajib Diisi"));
        return false;
    }
    // The button is disabled on the log-in page before the loading page replaces it.
    sender->runScript(QStringLiteral("document.getElementById(\"btnLogin\").disabled = true;"));
    showLoadingPage(Chromium1);
    // Name and password are captured by value into the worker; LoginDone receives whatever
    // LoginRequest answers.
    startPageTask(QStringLiteral("Login"),
                  [username, password](const TLekoraLib &lekora) {
                      // LoginWork
                      return lekora.LoginRequest(username, password);
                  },
                  [this](Json answer) { LoginDone(std::move(answer)); });
    return true;
}

// Two gates come before any request: a held book refuses the log-out, and a cancelled confirmation
// ends it. Pending page requests are abandoned before the log-out task starts.
bool TFormMain::onLogout(TChromium *, const ProcessMessage &)
{
    // The next member on this computer must find none of this member's books, notes or loans.
    if (holdsBook()) {
        m_dialogs.warning(QStringLiteral("Harap kembalikan terlebih dahulu semua buku yang anda baca sebelum keluar."));
        return false;
    }
    if (!m_dialogs.confirmOkCancel(QStringLiteral("Keluar dari akun anda?")))
        return false;
    // Not kept in CurrentTask. A page request still under way belongs to the session that ends here: its
    // answer must not put a page of that session in place of the log-in page.
    abandonPageRequests();
    startTask(QStringLiteral("logout"),
              [](const TLekoraLib &lekora) {
                  // LogoutWork
                  return lekora.Logoutrequest();
              },
              [this](Json answer) { LogoutDone(std::move(answer)); });
    return false;
}

bool TFormMain::onLoadMore(TChromium *sender, const ProcessMessage &)
{
    // Once all home items are loaded, the More button of the sending page is hidden and nothing is
    // requested.
    if (HomeLoaded >= HomeCount) {
        sender->runScript(QStringLiteral("$(\"#btnMore\").hide()"));
        return false;
    }
    Chromium1->runScript(QStringLiteral("$(\"#btnMore\").hide();"));
    // HomePage moves forward before the request. If it is abandoned, with HomePage 2 raised to 3,
    // Chromium1 not reloaded and HomePage still 3, it goes back to 2 and the button returns; after
    // a reload nothing changes.
    HomePage += 1;
    startPageTask(
        QStringLiteral("HomeContent"),
        [page = HomePage](const TLekoraLib &lekora) {
            // HomeWork
            return lekora.HomeRequest(page);
        },
        [this](Json answer) { HomeDone(std::move(answer), false); },
        // Given up for a newer request: the home page, when still the same, gets its More button back and
        // the next "loadMore" asks for the same page again.
        [this, page = HomePage, loads = Chromium1->loadCount()] {
            if (Closing || Chromium1->loadCount() != loads || HomePage != page)
                return;
            HomePage -= 1;
            Chromium1->runScript(QStringLiteral("$(\"#btnMore\").show();"));
        });
    return false;
}

// Argument 0 is the home section id, argument 1 the title passed on to HomeDetailDone.
bool TFormMain::onHomeDetail(TChromium *, const ProcessMessage &message)
{
    ShowBrowserView(Chromium2);
    showLoadingPage(Chromium2);
    startPageTask(QStringLiteral("HomeDetail"),
                  [id_homepage = message.getString(0)](const TLekoraLib &lekora) {
                      // HomeDetailWork
                      return lekora.HomeDetailRequest(id_homepage);
                  },
                  [this, judul = message.getString(1)](Json answer) { HomeDetailDone(std::move(answer), judul); });
    return false;
}

// Department id and category id come from arguments 0 and 1; the name for the result page comes
// from argument 3.
bool TFormMain::onKategoriKonten(TChromium *, const ProcessMessage &message)
{
    ShowBrowserView(Chromium5);
    showLoadingPage(Chromium5);
    startPageTask(QStringLiteral("CategoryContentRequest"),
                  [id_dept = message.getString(0), id_kategori = message.getString(1)](const TLekoraLib &lekora) {
                      // CategoryContentWork
                      return lekora.CategoryContentRequest(id_dept, id_kategori);
                  },
                  [this, nama = message.getString(3)](Json answer) { CategoryContentDone(std::move(answer), nama); });
    return false;
}

bool TFormMain::onSubKategoriKonten(TChromium *, const ProcessMessage &message)
{
    showLoadingPage(Chromium5);
    ShowBrowserView(Chromium5);
    // Same task name as onKategoriKonten, but the worker asks for subcategory content, and the
    // loading page is set before the view is brought forward.
    startPageTask(QStringLiteral("CategoryContentRequest"),
                  [id_dept = message.getString(0), id_sub_kategori = message.getString(1)](const TLekoraLib &lekora) {
                      // SubCategoryContentWork
                      return lekora.SubCategoryContentRequest(id_dept, id_sub_kategori);
                  },
                  [this, nama = message.getString(3)](Json answer) { SubCategoryContentDone(std::move(answer), nama); });
    return false;
}

// The button is hidden at once; only an abandoned request brings it back, and only when Chromium6
// has not loaded another page since.
void TFormMain::onLoadMoreChart(const QString &type, int page)
{
    Chromium6->runScript(QStringLiteral("$(\"#btnMore\").hide()"));
    // Given up for a newer request: the chart page, when still the same, gets its More button back.
    startChart(type, page, [this, loads = Chromium6->loadCount()] {
        if (!Closing && Chromium6->loadCount() == loads)
            Chromium6->runScript(QStringLiteral("$(\"#btnMore\").show()"));
    });
}

// The checks run in order: an empty keyword, then a search still busy, then the three-letter
// minimum for a sentence search. Field "Kalimat" with keyword "ab" gives a warning and leaves
// SearchBusy as it was.
bool TFormMain::onSearching(TChromium *, const ProcessMessage &message)
{
    const QString keyword = message.getString(0);
    const QString field = message.getString(1);
    if (keyword.isEmpty()) {
        m_dialogs.warning(QStringLiteral("Kata Kunci Pencarian Wajib Diisi"));
        return false;
    }
    if (SearchBusy) {
        m_dialogs.information(QStringLiteral("Harap Tunggu..Sedang Memproses Pencarian Sebelumnya"));
        return false;
    }
    const bool sentence = field == QLatin1String("Kalimat");
    if (sentence && keyword.size() < 3) {
        m_dialogs.warning(QStringLiteral("Minimal masukkan 3-huruf"));
        return false;
    }
    // Only a sentence search replaces SentenceKeyword, which onBacaKalimat later hands to the
    // book.
    if (sentence)
        SentenceKeyword = keyword;
    const FrontView origin = showLoadingFor(Chromium7);
    // Busy from the moment the search is started, so a second search cannot slip in before its worker runs.
    SearchBusy = true;
    const int page = message.getInt(2);
    startPageTask(
        QStringLiteral("SearchRequest"),
        [field, keyword, page, sentence](const TLekoraLib &lekora) {
            // SearchWork
            return sentence ? lekora.SearchKalimatRequest(keyword, page) : lekora.SearchContentRequest(field, keyword, page);
        },
        [this, field, keyword, page, origin](Json answer) { SearchDone(std::move(answer), field, keyword, page, origin); },
        [this] { SearchBusy = false; });
    return false;
}

// At three or more open books, the limit warning is shown and true is returned.
bool TFormMain::bookLimitReached()
{
    if (OpenBookCount < 3)
        return false;
    m_dialogs.warning(QString::fromLatin1(kBookLimit));
    return true;
}

bool TFormMain::onBaca(TChromium *, const ProcessMessage &)
{
    if (bookLimitReached())
        return false;
    // The detail page waits under the loading page, as the member left it, until the opening ends.
    const FrontView origin = showLoadingFor(Chromium3);
    BookOpening opening;
    // With no stored detail answer, the book is opened from an empty object.
    opening.detail = m_lekora.DetailContentJson() ? *m_lekora.DetailContentJson() : Json::object();
    // giveBack brings back the view that was in front before the loading page.
    opening.giveBack = [this, origin] { returnTo(origin); };
    openBookFile(std::move(opening));
    return false;
}

bool TFormMain::onBacaSection(TChromium *, const ProcessMessage &message)
{
    if (bookLimitReached())
        return false;
    // No loading page is shown here; the view in front when the message arrives is captured as the
    // origin.
    startPageTask(QStringLiteral("detail"),
                  [id_konten = message.getString(0)](const TLekoraLib &lekora) {
                      return lekora.DetailContentRequest(id_konten);
                  },
                  [this, origin = frontView()](Json answer) { BookFromChartDone(std::move(answer), origin); });
    return false;
}

bool TFormMain::onBacaKalimat(TChromium *, const ProcessMessage &message)
{
    if (bookLimitReached())
        return false;
    // A page that is not a whole number goes no further.
    bool ok = false;
    // Argument 1 is trimmed first, so " 12 " gives 12, while "12a" fails and nothing more happens.
    const int page = message.getString(1).trimmed().toInt(&ok);
    if (!ok)
        return false;
    // SentencePage is set before the request runs, whatever its answer turns out to be.
    SentencePage = page;
    const FrontView origin = showLoadingFor(Chromium3);
    startPageTask(QStringLiteral("detail"),
                  [id_konten = message.getString(0)](const TLekoraLib &lekora) {
                      return lekora.DetailContentRequest(id_konten);
                  },
                  [this, page, keyword = SentenceKeyword, origin](Json answer) {
                      BookFromSentenceDone(std::move(answer), page, keyword, origin);
                  });
    return false;
}

void TFormMain::startChart(const QString &type, int page, std::function<void()> abandoned)
{
    startPageTask(
        QStringLiteral("chartContentRequest"),
        [type, page](const TLekoraLib &lekora) {
            // ChartWork
            return lekora.ChartContentRequest(type, page);
        },
        [this, type, page](Json answer) { ChartDone(std::move(answer), type, page); }, std::move(abandoned));
}

void TFormMain::startDetail(const QString &id_konten, const QString &from)
{
    // The detail request covers Chromium3 with the loading page and remembers the view to return
    // to; a detail request already under way is not waited for.
    const FrontView origin = showLoadingFor(Chromium3);
    startPageTask(
        QStringLiteral("detail"),
        [id_konten](const TLekoraLib &lekora) {
            // DetailWork
            return lekora.DetailContentRequest(id_konten);
        },
        [this, from, origin](Json answer) { DetailDone(std::move(answer), from, origin); });
}

void TFormMain::openBookFile(BookOpening opening)
{
    // The opening, with its detail and giveBack, is handed to m_reader as a whole.
    m_reader->openBook(std::move(opening));
}

} // namespace elumira
