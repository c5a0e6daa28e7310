// The log lines of one category while a recorder exists, for tests of what the program writes to its log.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <mutex>
#include <utility>

namespace elumira::test {

// One recorder at a time. Lines of other categories go on to the handler installed before.
class LogRecorder
{
public:
    explicit LogRecorder(QByteArray category)
    {
        const std::lock_guard lock(s_lock);
        s_category = std::move(category);
        s_lines.clear();
        s_previous = qInstallMessageHandler(record);
    }
    ~LogRecorder() { qInstallMessageHandler(s_previous); }

    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;

    // The lines recorded since the last call, each as "warning: text" (or "info: ", "debug: ", ...).
    QStringList take()
    {
        const std::lock_guard lock(s_lock);
        return std::exchange(s_lines, {});
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            const std::lock_guard lock(s_lock);
            if (s_category == context.category) {
                s_lines.append(QLatin1String(kindOf(type)) + QStringLiteral(": ") + message);
                return;
            }
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static const char *kindOf(QtMsgType type)
    {
        switch (type) {
        case QtDebugMsg:
            return "debug";
        case QtInfoMsg:
            return "info";
        case QtWarningMsg:
            return "warning";
        case QtCriticalMsg:
            return "critical";
        case QtFatalMsg:
            return "fatal";
        }
        return "?";
    }

    static inline std::mutex s_lock;
    static inline QByteArray s_category;
    static inline QStringList s_lines;
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace elumira::test
