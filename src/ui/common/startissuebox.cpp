#include "ui/common/startissuebox.h"

#include "ui/common/qtext.h"

namespace ql::ui {

StartIssueBox::StartIssueBox(const engine::draws::DrawTable &draws, QWidget *parent)
    : QComboBox(parent)
    , m_draws(draws)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    addItems({QStringLiteral("最近20期"), QStringLiteral("最近40期"), QStringLiteral("最近100期")});
    connect(this, &QComboBox::activated, this, &StartIssueBox::resolve);
}

void StartIssueBox::resolve()
{
    const QString resolved = fromGbk(m_draws.resolveStartIssue(toGbk(currentText())));
    if (resolved != currentText())
        setEditText(resolved);
}

void StartIssueBox::reset()
{
    setCurrentIndex(0);
    setEditText(itemText(0));
    resolve();
}

} // namespace ql::ui
