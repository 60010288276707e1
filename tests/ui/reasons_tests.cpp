// Online failures keep the windows' fixed texts and put their reasons one click away: behind
// the "取回数据错" box's details button and the start window's status, and in qingluan.log in
// the program's home, with time, kind and address. The log keeps one old copy past its cap.

#include "localservers.h"
#include "windowtest.h"

#include "ui/app/programlog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

using namespace ql::ui;

class ReasonsTests : public WindowTest {
    Q_OBJECT

    std::unique_ptr<ProgramLog> homeLog;

    // The program's log in its home, installed as the program does; the messages also go on to
    // the test's own handler.
    void installLog()
    {
        homeLog = std::make_unique<ProgramLog>(QDir(homePath()).filePath(ProgramLog::fileName()));
        installProgramLog(homeLog.get(), true);
    }

    QString logText() const
    {
        QFile file(QDir(home->path()).filePath(ProgramLog::fileName()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A line of the log: its time, then the message.
    static QRegularExpression logLine(const QString &message)
    {
        return QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} warning: )")
                + QRegularExpression::escape(message).replace(QStringLiteral("PORT"), QStringLiteral(R"(\d+)"))
                + QLatin1Char('$'),
            QRegularExpression::MultilineOption);
    }

    QLabel *startStatus() { return find<QLabel>(QStringLiteral("开始状态标签"), startWindowShown()); }

    void enterThroughTheStartWindow()
    {
        startWindow();
        QTRY_VERIFY(startWindowShown());
        auto *enter = find<QPushButton>(QStringLiteral("免费登陆开始使用"), startWindowShown());
        QTRY_VERIFY_WITH_TIMEOUT(enter->isEnabled(), 20000);
        QTest::mouseClick(enter, Qt::LeftButton);
        QTRY_COMPARE(entered, std::optional<bool>(true));
    }

private slots:
    void cleanup()
    {
        removeProgramLog();
        homeLog.reset();
        closeWindow();
        gatewayUrl = kNoGateway;
    }

    void aFailedSlotLoadGivesItsReason_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("reason"); // PORT stands for the gateway's port
        QTest::newRow("refused connection")
            << 0 << QString() << QStringLiteral("unreachable: gateway 127.0.0.1:9: connection refused");
        QTest::newRow("not 200") << 500 << QString()
                                 << QStringLiteral(
                                        "not read: gateway 127.0.0.1:PORT: record AD2 not usable (0 rows) after HTTP "
                                        "status 500");
        QTest::newRow("undecodable answer")
            << 200 << QString() << QStringLiteral("not read: gateway 127.0.0.1:PORT: record AD2 not usable (0 rows)");
        QTest::newRow("refusal") << 200 << QStringLiteral("-1")
                                 << QStringLiteral("refused: gateway 127.0.0.1:PORT: refused with -1 (bad token)");
    }

    void aFailedSlotLoadGivesItsReason()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, reason);
        testservers::LocalServer gateway([status, body = body.toStdString()](const testservers::HttpRequest &) {
            return testservers::answer(body, status);
        });
        if (status != 0)
            gatewayUrl = QString::fromStdString(gateway.url(""));
        installLog();
        enterThroughTheStartWindow();

        const QString fixed = QStringLiteral("取回数据错");
        QTRY_VERIFY_WITH_TIMEOUT(messages->texts.contains(fixed), 20000);
        QCOMPARE(messages->texts.count(fixed), 1);
        const QString details = messages->details.value(messages->texts.indexOf(fixed));
        const QRegularExpression line(QStringLiteral("^ad slots: ")
                + QRegularExpression::escape(reason).replace(QStringLiteral("PORT"), QStringLiteral(R"(\d+)"))
                + QLatin1Char('$'),
            QRegularExpression::MultilineOption);
        QVERIFY2(line.match(details).hasMatch(), qPrintable(details));
        QTRY_VERIFY2(logLine(QStringLiteral("ad slots: ") + reason).match(logText()).hasMatch(), qPrintable(logText()));
    }

    void startReadsThatFailSayWhyBehindTheStatus_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("reason");
        // The clock's read uses up the start's few seconds; the pages' read then finds them gone.
        QTest::newRow("timeout") << true
                                 << QStringLiteral(
                                        "start read of the pages: unreachable: gateway 127.0.0.1:PORT: no answer "
                                        "within 8 s");
        QTest::newRow("refusal") << false
                                 << QStringLiteral(
                                        "start read of the pages: refused: gateway 127.0.0.1:PORT: refused with -5 "
                                        "(database error)");
    }

    void startReadsThatFailSayWhyBehindTheStatus()
    {
        QFETCH(bool, silent);
        QFETCH(QString, reason);
        testservers::SilentServer quiet;
        testservers::LocalServer refusing([](const testservers::HttpRequest &) { return testservers::answer("-5"); });
        gatewayUrl = QString::fromStdString(silent ? quiet.url("") : refusing.url(""));
        installLog();
        startWindow();
        QTRY_VERIFY(startWindowShown());
        QTRY_COMPARE_WITH_TIMEOUT(startStatus()->text(), QStringLiteral("初始化完成，请登陆"), 20000);
        // The status keeps its fixed text; the reasons stay behind it.
        const QRegularExpression line(QLatin1Char('^')
                + QRegularExpression::escape(reason).replace(QStringLiteral("PORT"), QStringLiteral(R"(\d+)"))
                + QLatin1Char('$'),
            QRegularExpression::MultilineOption);
        QVERIFY2(line.match(startStatus()->toolTip()).hasMatch(), qPrintable(startStatus()->toolTip()));
        QVERIFY2(logLine(reason).match(logText()).hasMatch(), qPrintable(logText()));
    }

    void theLogKeepsOneOldCopyPastItsCap()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ProgramLog::fileName());
        const QString old = path + QStringLiteral(".1");
        auto line = [](char c) { return QString(39, QLatin1Char(c)); }; // 40 bytes with its end
        auto contents = [](const QString &file) {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(none)");
        };
        {
            ProgramLog log(path, 100);
            QVERIFY(log.isOpen());
            log.write(line('a'));
            log.write(line('b'));
            QCOMPARE(contents(old), QStringLiteral("(none)"));
            log.write(line('c')); // past the cap: a and b become the old copy
            log.write(line('d'));
            log.write(line('e')); // again: the first old copy goes
            QCOMPARE(contents(old), line('c') + QLatin1Char('\n') + line('d') + QLatin1Char('\n'));
        }
        // A restart goes on with the log it finds.
        ProgramLog again(path, 100);
        again.write(line('f'));
        QCOMPARE(contents(path), line('e') + QLatin1Char('\n') + line('f') + QLatin1Char('\n'));

        // A log that cannot be opened only costs the log.
        ProgramLog nowhere(dir.filePath(QStringLiteral("missing/qingluan.log")));
        QVERIFY(!nowhere.isOpen());
        QVERIFY(!nowhere.errorText().isEmpty());
        nowhere.write(line('g'));
    }

    void messagesFromManyThreadsLandAsWholeLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(ProgramLog::fileName());
        ProgramLog log(path, 64 * 1024);
        installProgramLog(&log, false);
        constexpr int kThreads = 4;
        constexpr int kLines = 300;
        {
            std::vector<std::jthread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([t] {
                    for (int i = 0; i < kLines; ++i)
                        qWarning("thread %d line %d of a message long enough to interleave", t, i);
                });
        }
        removeProgramLog();
        QStringList lines;
        for (const QString &name : {path + QStringLiteral(".1"), path}) {
            QFile f(name);
            if (f.open(QIODevice::ReadOnly))
                lines += QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        QVERIFY(!lines.isEmpty());
        const QRegularExpression whole(QStringLiteral(
            R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} warning: thread \d line \d+ of a message long enough to interleave$)"));
        for (const QString &l : lines)
            QVERIFY2(whole.match(l).hasMatch(), qPrintable(l));
        // The lines fill the log once past its cap and fit in the two files: none is lost.
        QCOMPARE(lines.size(), kThreads * kLines);
    }
};

QTEST_MAIN(ReasonsTests)
#include "reasons_tests.moc"
