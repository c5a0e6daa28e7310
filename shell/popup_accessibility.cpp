#include "shell/popup_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QWidget>

#include <mutex>

namespace elumira {

namespace {

// Set on a part of the window that opens as a popup over it, before anything asks for its accessible interface.
const char *const kPopupProperty = "accessiblePopup";

// The main window, with the popups it has open after its own children.
class WindowWithPopups : public QAccessibleWidget
{
public:
    explicit WindowWithPopups(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return QAccessibleWidget::childCount() + int(popups().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QList<QWidget *> open = popups();
        return index - own < open.size() ? QAccessible::queryAccessibleInterface(open[index - own]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int own = QAccessibleWidget::indexOfChild(child);
        if (own >= 0 || !child)
            return own;
        const qsizetype popup = popups().indexOf(qobject_cast<QWidget *>(child->object()));
        return popup < 0 ? -1 : QAccessibleWidget::childCount() + int(popup);
    }

private:
    // The popups open over this window: those of its own parts, in the order Qt keeps its windows.
    QList<QWidget *> popups() const
    {
        QList<QWidget *> open;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->windowType() == Qt::Popup && window->isVisible() && window->parentWidget() &&
                window->parentWidget()->window() == widget() && window->property(kPopupProperty).toBool())
                open.append(window);
        }
        return open;
    }
};

// A part of the window that opens as a popup of it at times: a window then, a group of the window otherwise;
// its parent is the window either way.
class PopupOfWindow : public QAccessibleWidget
{
public:
    explicit PopupOfWindow(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}

    QAccessible::Role role() const override
    {
        return widget()->isWindow() ? QAccessible::Window : QAccessible::Grouping;
    }

    // As a window, the window it opens over, which lists it among its children; as a part, its own parent.
    QAccessibleInterface *parent() const override
    {
        if (QWidget *owner = widget()->parentWidget())
            return QAccessible::queryAccessibleInterface(widget()->isWindow() ? owner->window() : owner);
        return QAccessibleWidget::parent();
    }
};

// Qt asks with every class name of an object, the most derived first. Only objects of the classes named here are
// touched: others may be of classes whose type the program cannot see (the web engine's own items).
QAccessibleInterface *popupAccessibility(const QString &className, QObject *object)
{
    if (!object)
        return nullptr;
    if (className == QLatin1String("elumira::TFormMain"))
        return new WindowWithPopups(static_cast<QWidget *>(object));
    if ((className == QLatin1String("elumira::TLoanPanel") || className == QLatin1String("QFrame"))
        && object->property(kPopupProperty).toBool())
        return new PopupOfWindow(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void installPopupAccessibility()
{
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(popupAccessibility); });
}

} // namespace elumira
