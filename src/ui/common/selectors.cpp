/*
 * Runs the engine's start-issue conversion on a combo box's text through GBK and back, and
 * rewrites the text only when the result differs.
 */
#include "ui/common/selectors.h"

#include "ui/common/qtext.h"

#include <QComboBox>

namespace ql::ui {

void resolveSelector(QComboBox *selector, const engine::draws::DrawTable &table)
{
    const QString resolved = fromGbk(table.resolveStartIssue(toGbk(selector->currentText())));
    if (resolved != selector->currentText())
        selector->setEditText(resolved);
}

}  // namespace ql::ui
