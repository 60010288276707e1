#pragma once
// A start-issue selector (计划开始期号N, 找公式期号组合框): an editable combo box with the entries
// "最近20期", "最近40期", "最近100期", which the start-issue conversion turns into the issue that
// many draws back (the empty text with too few draws). Any other text is an issue as typed.

#include "draws/drawtable.h"

#include <QComboBox>

namespace ql::ui {

class StartIssueBox : public QComboBox {
    Q_OBJECT
public:
    explicit StartIssueBox(const engine::draws::DrawTable &draws, QWidget *parent = nullptr);

    // The conversion on the text shown; picking an entry runs it too.
    void resolve();
    // A new history: the first entry, converted.
    void reset();

private:
    const engine::draws::DrawTable &m_draws;
};

} // namespace ql::ui
