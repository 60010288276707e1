/*
 * An editable combo box of the engine's start selectors, whose text the held draw table turns into
 * a start issue on picking, reset or resolve; the table is kept by reference and must outlive the
 * box.
 */
#include "ui/common/startissuebox.h"

#include "ui/common/qtext.h"

namespace ql::ui {

StartIssueBox::StartIssueBox(const engine::draws::DrawTable &draws, QWidget *parent)
    : QComboBox(parent)
    , m_draws(draws)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    for (const engine::draws::StartSelector &s : engine::draws::startSelectors())
        addItem(fromGbk(s.text));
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
    // Needed when the index was already 0 but the user typed over it, since setCurrentIndex alone
    // then leaves the typed text.
    setEditText(itemText(0));
    resolve();
}

} // namespace ql::ui
