/*
 * Base behaviour for window tests. startWindow makes the temporary home and writes a config naming
 * gatewayUrl unless one is already there. It then builds the session and the main window and
 * records started() in `entered`. enterWindow adds the click on the start window's enter button
 * and drops the one gateway error it expects. MessageLog records each box's title, text and
 * details, then either runs the box's continuation or holds it. closeWindow tears everything down,
 * the window first.
 */
#include "windowtest.h"

#include "ui/common/messages.h"
#include "ui/plantabs/planrunner.h"

#include "draws/drawfile.h"
#include "platform/paths.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

MessageLog::MessageLog()
{
    ql::ui::Messages::setHandler(
        [this](const QString &title, const QString &text, const QString &boxDetails, std::function<void()> then) {
            titles.append(title);
            texts.append(text);
            details.append(boxDetails);
            if (!then)
                return;
            // While holdBoxes is set, the box counts as open: its continuation waits for
            // closeHeldBoxes, so the test can look at the program mid-dialog.
            if (holdBoxes)
                m_held.push_back(std::move(then));
            else
                then();
        });
}

void MessageLog::closeHeldBoxes()
{
    // The list is moved out before any continuation runs. A continuation that shows another held
    // box then adds to a fresh m_held instead of the vector being walked.
    auto held = std::move(m_held);
    m_held.clear();
    for (auto &then : held)
        then();
}

MessageLog::~MessageLog()
{
    ql::ui::Messages::setHandler(nullptr);
}

ql::ui::Services WindowTest::offlineServices()
{
    ql::ui::Services s;
    s.fetchers = [](const std::atomic<bool> *, std::chrono::milliseconds) {
        return [](const std::string &) { return std::string(); };
    };
    s.clock = ql::engine::text::localNow;
    return s;
}

QString WindowTest::homePath()
{
    if (!home)
        home = std::make_unique<QTemporaryDir>();
    return home->path();
}

void WindowTest::startWindow(ql::ui::Services services)
{
    messages = std::make_unique<MessageLog>();
    const auto paths = ql::platform::resolveProgramPaths(homePath());
    QFile config(paths.configPath());
    // A config the test already wrote into the home is kept as it is.
    if (!config.exists() && config.open(QIODevice::WriteOnly))
        config.write(QStringLiteral("[gateway]\nurl=%1\nsite_url=%1\n").arg(gatewayUrl).toUtf8());
    config.close();
    session = std::make_unique<ql::ui::Session>(paths);
    window = std::make_unique<ql::ui::MainWindow>(*session, std::move(services));
    // Cleared so that an outcome from an earlier start is not taken for this one.
    entered.reset();
    // Only started(true) shows the main window; started(false) leaves it hidden.
    QObject::connect(window.get(), &ql::ui::MainWindow::started, window.get(), [this](bool e) {
        entered = e;
        if (e)
            window->show();
    });
    window->start();
}

void WindowTest::enterWindow(ql::ui::Services services)
{
    startWindow(std::move(services));
    QTRY_VERIFY(startWindowShown());
    auto *enter = find<QPushButton>(QStringLiteral("免费登陆开始使用"), startWindowShown());
    QTRY_VERIFY(enter->isEnabled());
    QTest::mouseClick(enter, Qt::LeftButton);
    QTRY_COMPARE(entered, std::optional<bool>(true));
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The refused port makes the slot loader report "取回数据错". It is removed at the same index from
    // all three lists so that they stay aligned for the test's own checks.
    if (gatewayUrl == kNoGateway) {
        const QString noSlots = QStringLiteral("取回数据错");
        QTRY_VERIFY(messages->texts.contains(noSlots));
        const auto at = messages->texts.indexOf(noSlots);
        messages->texts.removeAt(at);
        messages->titles.removeAt(at);
        messages->details.removeAt(at);
    }
}

void WindowTest::enterWithHistory()
{
    enterWindow();
    // A failed QTRY in enterWindow returns early, so draws are loaded only when entering worked.
    if (!QTest::currentTestFailed())
        fillDraws(QStringLiteral("cqssc-history.txt"), 361);
}

QString WindowTest::positionMask(const QString &suffix) const
{
    QString mask;
    for (const QString &name :
        {QStringLiteral("万"), QStringLiteral("千"), QStringLiteral("百"), QStringLiteral("十"), QStringLiteral("个")})
        mask += find<QCheckBox>(QStringLiteral("选择框") + name + suffix)->isChecked() ? QLatin1Char('1')
                                                                                       : QLatin1Char('0');
    return mask;
}

QWidget *WindowTest::startWindowShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("StartWindow") && w->isVisible())
            return w;
    return nullptr;
}

void WindowTest::waitForPlanRuns()
{
    auto *runner = find<ql::ui::PlanRunner>(QStringLiteral("planRunner"));
    // Waits up to 20 seconds for the runner to finish.
    QTRY_VERIFY_WITH_TIMEOUT(!runner->running(), 20000);
}

// The window was built on the session and the session on the home's paths, so they go in that
// order. The message handler is removed last.
void WindowTest::closeWindow()
{
    window.reset();
    session.reset();
    home.reset();
    messages.reset();
}

void WindowTest::missing(const QString &name)
{
    qFatal("no control named %s", qPrintable(name));
}

void WindowTest::fillDraws(const QString &dataFile, int last)
{
    auto lines = ql::engine::draws::readDrawFile(
        (qEnvironmentVariable("QL_DATA_DIR") + QStringLiteral("/draws/") + dataFile).toStdString());
    if (!lines)
        qFatal("cannot read %s", qPrintable(dataFile));
    const size_t skip = lines->size() > static_cast<size_t>(last) ? lines->size() - static_cast<size_t>(last) : 0;
    // Unlike the free fillDraws, which adds draws one at a time, this replaces the whole table
    // with the kept range in one step.
    session->draws().replaceDraws({lines->begin() + static_cast<long>(skip), lines->end()});
}

void WindowTest::saveScreenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}
