#pragma once
// The 24 advertisement slots in their four frames (分组框7, 分组框3, 外形框8, 外形框19) and the
// link 超级链接 "广告联系客服". Until the loader's answer comes, and for an expired entry,
// a slot has the vacant look: the program's picture and the contact address.

#include <QWidget>

#include <array>

class QLabel;

namespace ql::online {
struct SlotLoad;
}

namespace ql::ui {

class AdSlot;

class AdSlotsPanel : public QWidget {
    Q_OBJECT
public:
    explicit AdSlotsPanel(QWidget *parent = nullptr);

    // Every slot not filled yet links here, and so does 广告联系客服.
    void setContactAddress(const QString &address);
    void apply(const online::SlotLoad &load);
    AdSlot *slot(int number) const { return m_slots.at(static_cast<std::size_t>(number - 1)); }

signals:
    // A picture was clicked, or the contact link: the address to open in the web browser.
    void linkOpened(const QString &address);

private:
    std::array<AdSlot *, 24> m_slots {};
    QLabel *m_contact = nullptr;
    QString m_contactAddress;
};

} // namespace ql::ui
