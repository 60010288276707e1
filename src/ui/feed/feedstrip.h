#pragma once
// The strip above the draw records: the lottery choice, 手动更新, the countdown and the next
// check time (编辑框5). A view: the main window connects it to the draw feed.

#include "draws/lotterykind.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ql::ui {

class FeedStrip : public QFrame {
    Q_OBJECT
public:
    explicit FeedStrip(QWidget *parent = nullptr);

    engine::draws::LotteryKind lottery() const;
    // Selects a lottery without it counting as the user's pick.
    void selectLottery(engine::draws::LotteryKind kind);
    QString nextCheckText() const;

    void setLoading(bool loading);
    void setCountdown(const QString &text);
    // Every write counts as a change of the box, also one that writes the same time again.
    void writeNextCheck(const QString &text);

signals:
    // The user picked a lottery (also the one already shown).
    void lotteryPicked(engine::draws::LotteryKind kind);
    void manualUpdateClicked();
    // 编辑框5 was written or edited.
    void nextCheckChanged();

private:
    QComboBox *m_lottery;
    QPushButton *m_update;
    QLabel *m_countdown;
    QLineEdit *m_nextCheck;
};

} // namespace ql::ui
